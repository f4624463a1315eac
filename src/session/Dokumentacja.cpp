/*
 * Maps every column name to a typed field of Dokumentacja through one table, kKolumny, whose
 * entries hold a name, a getter and a setter built from member pointers. zWiersza walks the table
 * in order and gives each setter the row's value for that name. pole looks a column up by its
 * upper-case name in a hash built once from the same table. kolumny lists the names in table
 * order, so a position in that list is also an index into kKolumny.
 */
#include "Dokumentacja.h"

#include <QHash>

#include <cmath>

namespace trelix {

namespace {

// ------------------------------------------------ conversions from a row

bool pusta(const QVariant& v)
{
    // Invalid covers a column the row lacks; null covers SQL NULL.
    return !v.isValid() || v.isNull();
}

void z(QString& pole, const QVariant& v)
{
    // A text field takes any value in its string form.
    pole = v.toString();
}

// A number column; a value that is no number leaves the default.
void z(int& pole, const QVariant& v)
{
    bool ok = false;
    // Reads as an integer first; a value outside the int range goes on to the double path.
    const qint64 n = v.toLongLong(&ok);
    if (ok && n >= INT_MIN && n <= INT_MAX) {
        pole = int(n);
        return;
    }
    // Handles values that do not read as integers: the text "12.7" fails toLongLong, reads as 12.7
    // and is truncated to 12. NaN, infinity and values out of range leave the field unchanged.
    const double d = v.toDouble(&ok);
    if (ok && std::isfinite(d) && d >= INT_MIN && d <= INT_MAX)
        pole = int(d);
}

void z(double& pole, const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // NaN and infinity leave the field as it was.
    if (ok && std::isfinite(d))
        pole = d;
}

void z(QDate& pole, const QVariant& v)
{
    // A value that does not convert gives an invalid QDate.
    pole = v.toDate();
}

// ------------------------------------------------ the column table

struct Kolumna {
    const char* nazwa;
    // Returns the field as a QVariant of the field's own type.
    QVariant (*czytaj)(const Dokumentacja&);
    void (*ustaw)(Dokumentacja&, const QVariant&); // NULL gives the empty value
};

// NULL reads as the empty value of the field's type: "", 0, no date (as
// the data layer reads NULL), not as a fresh record's "nothing chosen".
template <typename T> void z(T& pole, const QVariant& v, bool)
{
    // NULL is cleared here to the type's empty value. A non-null value that is no number keeps
    // whatever the field held, which in zWiersza is a fresh record's default, for example -1 for
    // ruz.
    if (pusta(v))
        pole = T{};
    else
        z(pole, v);
}

template <auto M> QVariant pobierz(const Dokumentacja& d)
{
    // M is a pointer to a data member, so there is one template instance per column.
    return QVariant::fromValue(d.*M);
}
template <auto M> void wstaw(Dokumentacja& d, const QVariant& v)
{
    z(d.*M, v, true);
}

// A slot's ID, name and homologation number.
enum Czesc { Id, Nazwa, Homologacja };
template <int S, Czesc C> QVariant pobierzSlot(const Dokumentacja& d)
{
    // S is a SlotElementu index, and C picks which of the component's three columns is read.
    const Skladnik& s = d.slot(S);
    if constexpr (C == Id)
        return s.id;
    else if constexpr (C == Nazwa)
        return s.nazwa;
    else
        return s.homologacja;
}
template <int S, Czesc C> void wstawSlot(Dokumentacja& d, const QVariant& v)
{
    Skladnik& s = d.slot(S);
    if constexpr (C == Id)
        z(s.id, v, true);
    else if constexpr (C == Nazwa)
        z(s.nazwa, v, true);
    else
        z(s.homologacja, v, true);
}

template <int N, auto M> QVariant pobierzTyp(const Dokumentacja& d)
{
    // N picks the first or the second tank type.
    return QVariant::fromValue(d.typZbiornika[N].*M);
}
template <int N, auto M> void wstawTyp(Dokumentacja& d, const QVariant& v)
{
    z(d.typZbiornika[N].*M, v, true);
}

// POLE ties a column to a direct member. KOL_SLOT expands to three entries (ID, name,
// homologation) for one slot, and TYP to one member of a typZbiornika entry.
#define POLE(nazwa, m)                                                                             \
    {                                                                                              \
        nazwa, &pobierz<&Dokumentacja::m>, &wstaw<&Dokumentacja::m>                                \
    }
#define KOL_SLOT(id, naz, homol, s)                                                                \
    {id, &pobierzSlot<s, Id>, &wstawSlot<s, Id>},                                                  \
        {naz, &pobierzSlot<s, Nazwa>, &wstawSlot<s, Nazwa>},                                       \
    {                                                                                              \
        homol, &pobierzSlot<s, Homologacja>, &wstawSlot<s, Homologacja>                            \
    }
#define TYP(nazwa, n, m)                                                                           \
    {                                                                                              \
        nazwa, &pobierzTyp<n, &TypZbiornika::m>, &wstawTyp<n, &TypZbiornika::m>                    \
    }

// Every column of V_DIM in the view's order, then the list's NRDOK.
const Kolumna kKolumny[] = {
    POLE("ID", id),
    POLE("NAZWISKO", nazwisko),
    POLE("IMIE", imie),
    POLE("MIASTO", miasto),
    POLE("KODP", kodP),
    POLE("ULICA", ulica),
    POLE("TEL", tel),
    POLE("KOM", kom),
    POLE("MAIL", mail),
    POLE("NIP", nip),
    POLE("NRREJ", nrRej),
    POLE("IDMARKA", idMarka),
    POLE("MARKA", marka),
    POLE("MODEL", model),
    POLE("KAT", kat),
    POLE("VIN", vin),
    POLE("ROKP", rokP),
    POLE("POJEMN", pojemn),
    POLE("ILZAW", ilZaw),
    POLE("ILCYL", ilCyl),
    POLE("MOC", moc),
    POLE("RUZ", ruz),
    POLE("DATAPR", dataPR),
    POLE("STANL", stanL),
    POLE("KODZ", kodZ),
    POLE("NRPOJ", nrPoj),
    POLE("WROKU", wRoku),
    POLE("DATADIM", dataDim),
    POLE("PRZYG", przyg),
    POLE("MIEJDIM", miejDim),
    POLE("PRZESZKOL", przeszkol),
    POLE("PRZETWDAN", przetwDan),
    KOL_SLOT("REDUKT", "REDUKTNAZ", "REDUKTHOMOL", sRedukt),
    TYP("ZBTYP", 0, typ),
    TYP("ZBD", 0, d),
    TYP("ZBV", 0, v),
    KOL_SLOT("ZBIORNIK", "ZBIORNIKNAZ", "ZBIORNIKHOMOL", sZbiornik1),
    POLE("NRZBR", nrZbr),
    POLE("NRPROTZBR", nrProtZbr),
    KOL_SLOT("WIELOZ", "WIELOZNAZ", "WIELOZHOMOL", sWieloz1),
    KOL_SLOT("OBWIEL", "OBWIELNAZ", "OBWIELHOMOL", sObWiel1),
    TYP("ZBTYP2", 1, typ),
    TYP("ZBD2", 1, d),
    TYP("ZBV2", 1, v),
    KOL_SLOT("ZBIORNIK2", "ZBIORNIKNAZ2", "ZBIORNIKHOMOL2", sZbiornik2),
    POLE("NRZBR2", nrZbr2),
    POLE("NRPROTZBR2", nrProtZbr2),
    KOL_SLOT("WIELOZ2", "WIELOZNAZ2", "WIELOZHOMOL2", sWieloz2),
    KOL_SLOT("OBWIEL2", "OBWIELNAZ2", "OBWIELHOMOL2", sObWiel2),
    KOL_SLOT("ZAWB", "ZAWBNAZ", "ZAWBHOMOL", sZawB),
    KOL_SLOT("WLEWG", "WLEWGNAZ", "WLEWGHOMOL", sWlewG),
    KOL_SLOT("ELZAWLPG", "ZAWGAZNAZ", "ZAWGAZHOMOL", sElZaw),
    KOL_SLOT("ZFILTR", "ZFILTRNAZ", "ZFILTRHOMOL", sZFiltr),
    KOL_SLOT("ECU", "ECUNAZ", "ECUHOMOL", sECU),
    KOL_SLOT("PRZELS", "PRZELSNAZ", "PRZELSHOMOL", sPrzelS),
    KOL_SLOT("SCG", "SCGNAZ", "SCGHOMOL", sSCG),
    KOL_SLOT("STG", "STGNAZ", "STGHOMOL", sSTG),
    KOL_SLOT("WTRYSK", "WTRYSKNAZ", "WTRYSKHOMOL", sWtrysk),
    KOL_SLOT("WTRMAG", "WTRMAGNAZ", "WTRMAGHOMOL", sWtrMag),
    KOL_SLOT("FILTRFL", "FILTRFLNAZ", "FILTRFLHOMOL", sFiltrFl),
    KOL_SLOT("PRZEWGAZ", "PRZEWGAZNAZ", "PRZEWGAZHOMOL", sPrzewGaz),
    KOL_SLOT("PRZEWLPG", "PRZEWLPGNAZ", "PRZEWLPGHOMOL", sPrzewLPG),
    POLE("COJ", coJ),
    POLE("HCJ", hcJ),
    POLE("COW", coW),
    POLE("HCW", hcW),
    POLE("LAMBDA", lambda),
    POLE("VER", ver),
    POLE("UWAGI1", uwagi1),
    POLE("UWAGI2", uwagi2),
    POLE("STAT", stat),
    POLE("ITS", its),
    POLE("OSMONT", osMont),
    POLE("OSMONTSTAN", osMontStan),
    POLE("GENER", gener),
    POLE("COJB", coJB),
    POLE("COPB", coPB),
    POLE("HCJB", hcJB),
    POLE("HCPB", hcPB),
    POLE("LPB", lPB),
    POLE("KONTROLAPDMI", kontrolaPdMI),
    POLE("KONTROLAPDMIW", kontrolaPdMIW),
    POLE("KONTROLAPDMIDS", kontrolaPdMIDS),
    POLE("KONTROLAPOMI", kontrolaPoMI),
    POLE("ERRBENZ", errBenz),
    POLE("UWAGIBENZ", uwagiBenz),
    POLE("NRDOK", nrDok),
};

#undef POLE
#undef KOL_SLOT
#undef TYP

const QHash<QString, const Kolumna*>& wgNazwy()
{
    // Built once, on first use. Its keys are the table's upper-case names, which is why pole()
    // upper-cases its argument.
    static const QHash<QString, const Kolumna*> h = [] {
        QHash<QString, const Kolumna*> m;
        for (const Kolumna& k : kKolumny)
            m.insert(QString::fromLatin1(k.nazwa), &k);
        return m;
    }();
    return h;
}

} // namespace

Dokumentacja Dokumentacja::zWiersza(const PoleDim& pole)
{
    Dokumentacja d;
    const QStringList& nazwy = kolumny(); // made once, not per row
    for (qsizetype i = 0; i < nazwy.size(); ++i)
        kKolumny[i].ustaw(d, pole(nazwy.at(i)));
    return d;
}

QVariant Dokumentacja::pole(const QString& kolumna) const
{
    // An unknown name gives a null pointer from value(), and so an invalid QVariant.
    const Kolumna* k = wgNazwy().value(kolumna.toUpper());
    return k ? k->czytaj(*this) : QVariant();
}

const QStringList& Dokumentacja::kolumny()
{
    // A static local, so the list is built only once.
    static const QStringList l = [] {
        QStringList n;
        for (const Kolumna& k : kKolumny)
            n << QString::fromLatin1(k.nazwa);
        return n;
    }();
    return l;
}

} // namespace trelix
