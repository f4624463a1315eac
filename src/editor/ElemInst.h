// The component slots of the editor: one slot per component kind (21), each
// with its dictionary table, the chosen component and the producer filter
// of its picker; the producer lists; the picker query; the look-up of a
// typed name; and the picker button of a slot box. The frame owns one
// ElemInst and wires its slot boxes and producer lists to it.
#pragma once

#include "TaProd.h"

#include "session/Dokumentacja.h"
#include "session/Komunikat.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

class QComboBox;

namespace trelix {

namespace db {
class Transaction;
}

class SlotEdit;
class TFWyswZest;

struct TElemInst {
    QString Tabela; // dictionary table of the slot
    int ID = 0;     // chosen component; 0 = none
    int IdProd = 0; // producer filter of the picker; 0 = none
    // The look-up of the typed name failed (the database could not be
    // asked): ID says nothing about the text in the box until it is
    // looked up again. Cleared whenever ID is set.
    bool doSprawdzenia = false;
};

// kLiczbaSlotow and the slot numbers (SlotElementu) come with the
// documentation record.

// Dictionary table of a slot; empty outside 0..20.
QString tabelaSlotu(int slot);
// Slots with a producer list: 0 to 4, 8 and 11.
bool maListeProducentow(int slot);
// Slots whose picker honours the producer filter: 0 to 6, 8 and 11.
bool filtrujePoProducencie(int slot);
// Tank of a tank slot (17 -> 1, 18 -> 2), otherwise 0.
int zbiornikSlotu(int slot);
// Tank of a multivalve slot (7 -> 1, 19 -> 2), otherwise 0.
int zbiornikWielozaworu(int slot);

// What a tank's tab shows: the ID of the chosen tank type (0 when none),
// the diameter and capacity texts as the lists hold them.
struct DaneZbiornika {
    int typ = 0;
    QString srednica;
    QString pojemnosc;
};

// Everything besides the slot itself that narrows a picker.
struct WarunkiWyboru {
    QString cDopWielZ;                     // multivalve kinds that fit tank 1
    QString cDopWielZ2;                    // ... tank 2
    std::array<DaneZbiornika, 2> zbiornik; // tank 1, tank 2
};

// A diameter or capacity text as the statement needs it: blanks trimmed,
// a decimal comma turned into a point; nullopt when the result is not a
// plain number.
std::optional<QString> liczbaZbiornika(const QString& tekst);

// The picker query of a slot (EReduktButtonClick), or nullopt when the
// picker must not open: a tank whose capacity is empty, or whose diameter
// or capacity is not a number.
std::optional<QString> zapytanieWyboru(int slot, const TElemInst& elem, const WarunkiWyboru& w);

class ElemInst : public QObject
{
    Q_OBJECT
public:
    explicit ElemInst(QObject* parent = nullptr);
    ~ElemInst() override;

    // The read transaction every query runs in; the data module's IBT1
    // when not set.
    void setTransakcja(db::Transaction* tra) { m_tra = tra; }
    db::Transaction& transakcja() const;

    std::array<TElemInst, kLiczbaSlotow> aElemInst;

    // Producer lists (index 0 of each combo box is the empty entry, so the
    // first producer has Ind 1). The two hose lists stay empty.
    QVector<TaProd> aProdRedukt, aProdECU, aProdSCG, aProdWtrysk, aProdFiltrFL, aProdZawGaz,
        aProdPrzelS, aProdPrzewGaz, aProdPrzewLPG;
    // The producer array of a slot; null for slots without one.
    QVector<TaProd>* producenci(int slot);

    // Multivalve kinds that fit the tank of tank 1 / tank 2 (WielZ of the
    // chosen tank). Set by the tank rules and by a tank chosen in the
    // picker.
    QString cDopWielZ, cDopWielZ2;

    // The tank tabs, read when a tank picker opens (tank 1 or 2). Without
    // it a tank picker does not open.
    std::function<DaneZbiornika(int zbiornik)> Zbiornik;
    WarunkiWyboru warunki() const;

    // Sets every slot's table and clears every ID and filter; fills the
    // producer lists of slots 0-4, 8 and 11 from their tables into the
    // given combo boxes (slot -> combo box) and binds each box's changes to
    // its slot's filter.
    void Inicjuj(const QHash<int, QComboBox*>& listyProducentow);

    // Number of producer rows of a table's active components.
    int LiczProducentow(const QString& tabela);
    // Fills the array and the combo box with the producers of a table's
    // active components (an empty item first, each name in full in the box
    // and cut to 60 characters in the array), selects the empty item and
    // resets the slot: table, ID 0, filter 0.
    void WczytajProducentow(QVector<TaProd>& a, const QString& tabela, int slot, QComboBox* cb);

    // A producer list changed to `index`: the slot's filter becomes the ID
    // of entry index - 1, or 0 for the empty entry (index below 1). The
    // chosen component stays.
    void zmianaProducenta(int slot, int index);
    void EProdReduktChange(int index) { zmianaProducenta(sRedukt, index); }
    void EProdECUChange(int index) { zmianaProducenta(sECU, index); }
    void EProdSCGChange(int index) { zmianaProducenta(sSCG, index); }
    void EProdWtryskChange(int index) { zmianaProducenta(sWtrysk, index); }
    void EProdFiltrFLChange(int index) { zmianaProducenta(sFiltrFl, index); }
    void EProdZawGazChange(int index) { zmianaProducenta(sElZaw, index); }
    void eProdPrzelSChange(int index) { zmianaProducenta(sPrzelS, index); }
    // Every bound producer list back on its empty entry, every filter 0.
    void zerujProducentow();

    // The picker query of a slot in the current state (nullopt: do not open).
    std::optional<QString> zapytanie(int slot) const;

    // The picker button of a slot box: opens the picker by the box and, on
    // "Koniec" or a double click, puts the chosen name into the box and its
    // ID into the slot; a chosen tank also sets that tank's multivalve list
    // and emits zbiornikWybrany. Database errors are thrown.
    void EReduktButtonClick(SlotEdit* box);

    // ID of the active component of the slot's table named exactly `nazwa`
    // (for multivalves: one that fits the slot's tank), 0 when there is
    // none. Database errors are thrown.
    int IdPoNazwie(int slot, const QString& nazwa);
    // Leaving a slot box: the slot's ID := IdPoNazwie(its text); the text
    // stays as typed. Database errors are thrown, and the slot is left
    // empty and marked doSprawdzenia.
    void EReduktExit(SlotEdit* box);
    // Sets a slot's component (0 none) as chosen, not typed.
    void ustawId(int slot, int id);

    // Binds a slot box's button and its leaving (not for the multivalve
    // boxes, which take no typed names) to the handlers above; a database
    // error there goes to the komunikator.
    void podlacz(SlotEdit* box);

    // Shows the picker and returns its result; exec() unless replaced
    // (tests drive the window themselves).
    std::function<int(TFWyswZest&)> PokazWybor;
    // Reports an error of a bound handler; a message box over the slot box
    // unless set.
    Komunikator komunikator;

signals:
    // A tank was chosen in the picker: the frame unlocks the multivalve box
    // of that tank (1 or 2).
    void zbiornikWybrany(int zbiornik);

private:
    template <typename F> void zObsluga(QWidget* okno, F&& f);

    db::Transaction* m_tra = nullptr;
    QHash<int, QPointer<QComboBox>> m_listy;
    QHash<int, QMetaObject::Connection> m_polaczenia;
};

} // namespace trelix
