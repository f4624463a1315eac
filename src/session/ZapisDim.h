// Saving a documentation without a window: the parameters of NOWY_DIM from
// a Dokumentacja, the check that every text can be stored in the
// database's code page, the save itself in the write transaction, the
// status that follows completeness, and the yearly number. Sending and
// printing call these as the editor does.
#pragma once

#include "Dokumentacja.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace trelix {
class TFDbf;
namespace db {
class Row;
}
} // namespace trelix

namespace trelix::zapis {

// The workshop's side of a save: company profile and the logged-in user.
struct Profil {
    QString kodZ, fMiejsc, dataITS, nrITS, werD;
    QString upowazniony;
};

// The profile of the session: its workshop and the logged-in user.
Profil profil(const TFDbf& sesja);

// A tank only on the second place moves to the first: tank, multivalve,
// housing, their type and size, number and protocol; the second place is
// left empty. Nothing changes when tank 1 is chosen or tank 2 is not.
void przeniesDrugiZbiornik(Dokumentacja& d);

// Number box text as the procedure takes it: 0 when it is not an integer.
int liczba(const QString& tekst);
// An HC measurement as its integer column takes it: rounded half away from
// zero.
int calkowita(double v);
// ITS date (at most 10 characters), a blank, the ITS number trimmed.
QString its(const QString& dataITS, const QString& nrITS);
// A gas measurement as fixed point with four decimals, in the text form
// the server converts exactly ("-1.0000", "0.2500").
QString stalyPrzecinek(double v);

// Every input parameter of NOWY_DIM by name (upper case), after moving the
// second tank (przeniesDrugiZbiornik on a copy).
QVariantMap parametry(const Dokumentacja& d, const Profil& p);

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

// A parameter whose value the procedure cannot take: a text longer than
// it declares, a number outside its type's range. The field as the user
// knows it and the message of the refused save.
struct PozaGranica {
    QString parametr;
    QString pole;
    QString komunikat;
};
// The first such parameter (texts first, in declaration order); nullopt
// when all fit.
std::optional<PozaGranica> pozaGranica(const QVariantMap& parametry);

// The length each text parameter may have (0: a blob, not limited here).
struct GranicaTekstu {
    QString parametr;
    QString pole;
    int dlugosc;
};
QList<GranicaTekstu> graniceTekstow();

// Declaration order of NOWY_DIM's inputs.
const QStringList& nazwyParametrow();

// ------------------------------------------------ with the database

// How a save ended.
struct WynikZapisu {
    enum Stan {
        Zapisany,    // written and committed; id is the row's
        Odmowa,      // the procedure refused (a negative NOK); nothing written
        ZnakSpoza,   // a text the database cannot hold; nothing sent
        PozaGranica, // too long or out of range for the procedure; nothing sent
        BladBazy,    // the server failed; nothing written
    };
    Stan stan = BladBazy;
    int id = 0;
    QString komunikat; // what the user is told, empty when saved
};

// NOWY_DIM in the session's write transaction, committed. A new
// documentation has id 0. Never throws for the database's failures; the
// transaction is rolled back whenever nothing was written.
WynikZapisu zapisz(TFDbf& sesja, const Dokumentacja& d);

// The documentation with this ID as the list shows it (V_DIM and NRDOK),
// read in the read transaction; nullopt when it is gone. Database errors
// are thrown.
std::optional<Dokumentacja> czytaj(TFDbf& sesja, int id);
// The documentation in the current row of a cursor or statement (the
// columns of V_DIM, and NRDOK when the row has it).
Dokumentacja zWiersza(const db::Row& r);

// The status follows completeness (KplDane): 0 and complete becomes 1,
// 1 and incomplete becomes 0, other statuses stay. Written and committed in
// the write transaction when it changes, and only over the status `d` was
// read with (another workstation may have sent it meanwhile); returns the
// status the row has now. Database errors are thrown with the transaction
// rolled back.
int statusWgKompletnosci(TFDbf& sesja, const Dokumentacja& d);

// Statuses in which a documentation may still be edited: 0 (incomplete)
// and 1 (complete); sent, cancelled and others may not.
inline bool edytowalna(int stat)
{
    return stat == 0 || stat == 1;
}

// Attempts of NrDokWRoku before it gives up.
constexpr int kProbyNumeru = 11;
// The next number of the current year, for sending: at least four digits.
// Runs in the write transaction, which the caller has started and commits.
// A counter held by another workstation is tried again up to kProbyNumeru
// times (`proba` is told each attempt's number, from 1); then the write
// transaction is rolled back and nullopt returned.
std::optional<QString> NrDokWRoku(TFDbf& sesja, const std::function<void(int)>& proba = {});

} // namespace trelix::zapis
