// One documentation record (a row of DIM, with the names and homologation
// numbers that V_DIM adds), as one typed value. Read from a row by one
// reader, written to the parameters of NOWY_DIM by one writer (ZapisDim),
// checked by KplDane, filled into and taken from the editor's controls.
// A new column of DIM is added here, in the column table of
// Dokumentacja.cpp, and where the editor shows it.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>

namespace trelix {

constexpr int kLiczbaSlotow = 21;

// The component slots, one per component kind (the tag of each slot box).
enum SlotElementu : int {
    sRedukt = 0,
    sECU = 1,
    sSCG = 2,
    sWtrysk = 3,
    sFiltrFl = 4,
    sPrzewGaz = 5,
    sPrzewLPG = 6,
    sWieloz1 = 7,
    sElZaw = 8,
    sZFiltr = 9,
    sECU2 = 10, // no column and no control, never chosen
    sPrzelS = 11,
    sSTG = 12,
    sWtrMag = 13,
    sObWiel1 = 14,
    sWlewG = 15,
    sZawB = 16,
    sZbiornik1 = 17,
    sZbiornik2 = 18,
    sWieloz2 = 19,
    sObWiel2 = 20,
};

// Reads a column of a row by name, any letter case; an invalid or null
// QVariant for NULL and for a column the row does not have.
using PoleDim = std::function<QVariant(const QString& column)>;

// A chosen component: its ID in the dictionary (0 none), and what V_DIM
// shows of it.
struct Skladnik {
    int id = 0;
    QString nazwa;
    QString homologacja;
    bool operator==(const Skladnik&) const = default;
};

// What V_DIM shows of a tank's type and size (the tank itself is a slot).
struct TypZbiornika {
    int typ = 0; // ID of the tank type, 0 none
    QString d;   // diameter as stored
    QString v;   // capacity as stored
    bool operator==(const TypZbiornika&) const = default;
};

struct Dokumentacja {
    int id = 0; // 0: a new documentation, no row yet

    // owner
    QString nazwisko, imie, miasto, kodP, ulica, tel, kom, mail, nip;
    int przetwDan = -1; // consent: item index, -1 none

    // vehicle
    QString nrRej;
    int idMarka = 0;
    QString marka; // V_DIM
    QString model, kat, vin;
    int rokP = 0, pojemn = 0, ilZaw = 0, ilCyl = 0, moc = 0;
    int ruz = -1;    // fuel system: item index, -1 none
    int dataPR = -1; // first-registration period: item index, -1 none
    int gener = -1;  // installation generation: item index, -1 none
    int stanL = 0;
    QString przeszkol;

    // the documentation itself
    QString kodZ, nrPoj, wRoku;
    QDate dataDim;
    QString przyg, miejDim, ver, its;
    int stat = 0;
    QString nrDok; // the list's number column (KODZ NRPOJ WROKU)

    // components, by slot; the tanks' slots hold the tanks
    std::array<Skladnik, kLiczbaSlotow> skladnik;
    std::array<TypZbiornika, 2> typZbiornika;
    QString nrZbr, nrProtZbr, nrZbr2, nrProtZbr2;

    // exhaust emissions, -1 where not measured: on gas, then on petrol
    double coJ = 0, coW = 0, lambda = 0;
    int hcJ = 0, hcW = 0;
    double coJB = 0, coPB = 0, lPB = 0;
    int hcJB = 0, hcPB = 0;

    QString uwagi1, uwagi2;
    QString osMont, osMontStan;

    // checks before and after fitting; KONTROLAPDMIDS: 0 no errors stored,
    // 1 errors (ERRBENZ), -1 not answered
    int kontrolaPdMI = 0, kontrolaPdMIW = 0, kontrolaPoMI = 0;
    int kontrolaPdMIDS = -1;
    QString errBenz, uwagiBenz;

    // The one reader: every known column taken from the row. NULL (and a
    // column the row lacks) reads as the data layer reads it: empty text,
    // 0, no date; the "-1 nothing chosen" defaults above are a new
    // record's.
    static Dokumentacja zWiersza(const PoleDim& pole);
    // A column by its V_DIM name (any letter case), typed as the field;
    // invalid for a column it does not know.
    QVariant pole(const QString& kolumna) const;
    // The columns it knows, upper case: V_DIM's in the view's order, then
    // the list's NRDOK.
    static const QStringList& kolumny();

    const Skladnik& slot(int s) const { return skladnik[size_t(s)]; }
    Skladnik& slot(int s) { return skladnik[size_t(s)]; }

    bool operator==(const Dokumentacja&) const = default;
};

} // namespace trelix
