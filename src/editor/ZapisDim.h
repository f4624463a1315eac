// Saving a documentation without a window: the editor's values in, the
// parameters of NOWY_DIM out, and the check that every text can be stored
// in the database's code page.
#pragma once

#include "ElemInst.h"

#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace trelix::zapis {

// What the editor holds when "Zapisz" is pressed, as its controls give it.
struct DaneDim {
    int id = 0; // 0 for a new documentation

    QString nazwisko, imie, miasto, kodP, ulica, tel, kom, mail, nip;
    int przetwDan = -1; // consent item index, -1 none
    QString nrRej, model, vin, przeszkol;
    int idMarka = 0;
    QString kat;
    // Number boxes as typed: not a number (empty included) gives 0.
    QString rokP, pojemn, ilZaw, ilCyl, stanL;
    int ruz = -1, gener = -1, dataPR = -1;

    std::array<int, kLiczbaSlotow> slot{}; // chosen IDs, 0 none
    QString nrZbr, nrProtZbr, nrZbr2, nrProtZbr2;

    // Emission boxes' values (-1 = not applicable): gas, then petrol.
    double coJ = 0, hcJ = 0, coW = 0, hcW = 0, lambda = 0;
    double coJB = 0, hcJB = 0, coPB = 0, hcPB = 0, lPB = 0;

    QString uwagi1, uwagi2;
    QString osMont, osMontStan;
    bool kontrolaPdMI = false, kontrolaPdMIW = false, kontrolaPoMI = false;
    bool brakBledow = false, bledy = false; // the two diagnostics buttons
    QString errBenz, uwagiBenz;
};

// The workshop's side of a save: company profile and the logged-in user.
struct Profil {
    QString kodZ, fMiejsc, dataITS, nrITS, werD;
    QString upowazniony;
};

// A tank only on the second place moves to the first: tank, multivalve,
// housing, number and protocol; the second place is left empty. Nothing
// changes when tank 1 is chosen or tank 2 is not.
void przeniesDrugiZbiornik(DaneDim& d);

// Number box text as the procedure takes it: 0 when it is not an integer.
int liczba(const QString& tekst);
// "TRX2402D" + the dictionary version without its points.
QString wersja(const QString& werD);
// ITS date (at most 10 characters), a blank, the ITS number trimmed.
QString its(const QString& dataITS, const QString& nrITS);
// A gas measurement as fixed point with four decimals, in the text form
// the server converts exactly ("-1.0000", "0.2500").
QString stalyPrzecinek(double v);

// Every input parameter of NOWY_DIM by name (upper case), after moving the
// second tank (przeniesDrugiZbiornik on a copy).
QVariantMap parametry(const DaneDim& d, const Profil& p);

// A text parameter whose value holds a character the database cannot
// store: the field as the user knows it and the character (two code units
// for a character outside the basic plane).
struct ZnakSpoza {
    QString parametr;
    QString pole;
    QString znak;
};
// The first such parameter in declaration order; nullopt when all fit.
std::optional<ZnakSpoza> znakSpoza(const QVariantMap& parametry);
// The message of a refused save for it.
QString komunikat(const ZnakSpoza& z);

// Declaration order of NOWY_DIM's inputs.
const QStringList& nazwyParametrow();

} // namespace trelix::zapis
