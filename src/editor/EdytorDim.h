// The editor page's decisions that need no window: which mode an action
// opens, and which item or text a control gets from a column of the
// documentation row.
#pragma once

#include "TaProd.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

namespace trelix::edytor {

// What an action of the editor does with the frame. Tags: 0 new, 1 edit,
// 2 show.
struct Tryb {
    bool lTblStart = false; // entered from the list page
    bool lNowy = false;     // a new documentation, no row yet
    bool lEdycja = false;   // editable
    bool doListy = false;   // the show action in its back-to-list state:
                            // only the list page is shown again
    bool operator==(const Tryb&) const = default;
};

// listaAktywna: the list page is shown; wstecz: the show action is in its
// back-to-list state. A tag outside 0..2 opens nothing new: it is shown
// read-only.
Tryb wejscie(int tag, bool listaAktywna, bool wstecz);

// The caption and hint of the show action, and its picture: the details
// state (shown on the list page) and the back-to-list state.
struct WygladPokaz {
    QString tekst;
    int obraz = 5;
};
WygladPokaz wygladPokaz(bool wstecz);

// A number column as a text box shows it: empty for 0, for NULL and for a
// value that is no number.
QString liczbaLubPusty(const QVariant& v);

// The Ind of the last entry (searching from the end) with this ID; -1 when
// there is none.
int indeksWgId(const QVector<TaProd>& a, int id);
// The make list: ID 0 selects the first entry, else as indeksWgId.
int indeksMarki(const QVector<TaProd>& a, int idMarki);

// The last item equal to `tekst`; -1 when none.
int ostatniRowny(const QStringList& items, const QString& tekst);

// An item index taken from a column: -1 for NULL, no number, or outside
// 0..count-1.
int indeksPozycji(const QVariant& v, int count);

// A choice column of a radio group: -1 (nothing chosen) unless a valid
// item index.
int wyborGrupy(const QVariant& v, int count);

// The check-box columns: checked only for 1.
bool zaznaczony(const QVariant& v);

// The diagnostics column KontrolaPdMIDS: 0 checks the first button, 1 the
// second, anything else neither.
struct Diagnostyka {
    bool brakBledow = false;
    bool bledy = false;
};
Diagnostyka diagnostyka(const QVariant& v);

// An emission column as the numeric box takes it: -1 (not applicable)
// stays, NULL becomes 0.
double pomiar(const QVariant& v);

} // namespace trelix::edytor

namespace trelix::edytor {

// A diameter or capacity of the row in its list: the last item with the
// same text (blanks trimmed, decimal comma or point alike), or else the
// last with the same number; -1 when none.
int pozycjaLiczby(const QStringList& items, const QString& wartosc);

} // namespace trelix::edytor
