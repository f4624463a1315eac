// The completeness report of one documentation, built from list rows held
// in maps: a complete period-2 record and its variations, compared as whole
// texts wherever the layout (header, indent, breaks) matters.
#include "session/Walidacja.h"

#include <QDate>
#include <QTest>
#include <QVariantMap>

using namespace trelix;

namespace {

using Zmiany = QVariantMap;

const QString CR = QStringLiteral("\r");
const QString WC = QStringLiteral("            "); // 12 blanks
const QString NAGLOWEK = QStringLiteral("W dokumantacji brak pól:");
const QString KONTROLA =
    QStringLiteral("Brak prawidłowych danych o przeprowadzonej kontroli pojazdu");
const QString OKRES0 =
    QStringLiteral("Dla tego pojazdu nie podaje się LAMBDA, HC oraz CO dla obrotów podwyższonych");
const QString OKRES2_HC =
    QStringLiteral("Dla pojazdu zarejestrowanego po 2004-04-30 nie podaje się HC");

// A complete record of period 2 (after 30-04-2004), fourth generation.
QVariantMap kompletny()
{
    return {
        {"NAZWISKO", "KOWALSKI"},
        {"KODP", "00-950"},
        {"MIASTO", "WARSZAWA"},
        {"ULICA", "POLNA 1"},
        {"NRREJ", "WA12345"},
        {"MODEL", "ASTRA"},
        {"VIN", "W0L0AHL3555123456"},
        {"KAT", "M1"},
        {"OSMONT", "JAN NOWAK"},
        {"NRZBR", "Z123"},
        {"NRPROTZBR", "P456"},
        {"PRZESZKOL", "ANNA KOWALSKA"},
        {"DATAPR", 2},
        {"IDMARKA", 7},
        {"STANL", 120000},
        {"REDUKT", 3},
        {"ECU", 4},
        {"PRZEWGAZ", 5},
        {"ZBIORNIK", 6},
        {"WIELOZ", 8},
        {"SCG", 9},
        {"WTRYSK", 10},
        {"FILTRFL", 11},
        {"ZBIORNIK2", 0},
        {"NRZBR2", QVariant()},
        {"NRPROTZBR2", QVariant()},
        {"WIELOZ2", 0},
        {"GENER", 3},
        {"PRZETWDAN", 1},
        {"POJEMN", 1598},
        {"ILCYL", 4},
        {"ILZAW", 16},
        {"ROKP", 2008},
        {"HCJ", -1},
        {"HCW", -1},
        {"HCJB", -1},
        {"HCPB", -1},
        {"COJ", 0.10},
        {"COW", 0.05},
        {"COJB", 0.20},
        {"COPB", 0.10},
        {"LAMBDA", 1.00},
        {"LPB", 1.01},
        {"KONTROLAPDMI", 1},
        {"KONTROLAPDMIW", 1},
        {"KONTROLAPOMI", 1},
        {"KONTROLAPDMIDS", 0},
        {"ERRBENZ", QVariant()},
    };
}

// A period-1 record that passes: HC given and within 100.
Zmiany okres1()
{
    return {{"DATAPR", 1}, {"HCJ", 50},    {"HCW", 40},   {"HCJB", 60},  {"HCPB", 30},
            {"COJ", 0.30}, {"COJB", 0.40}, {"COW", 0.20}, {"COPB", 0.10}};
}

// A period-0 record that passes: only the idle CO values are given.
Zmiany okres0()
{
    return {{"DATAPR", 0}, {"COJ", 2.00},  {"COJB", 3.00}, {"COW", -1},
            {"COPB", -1},  {"LAMBDA", -1}, {"LPB", -1}};
}

Zmiany razem(Zmiany a, const Zmiany& b)
{
    for (auto it = b.begin(); it != b.end(); ++it)
        a.insert(it.key(), it.value());
    return a;
}

// The column reader of the list row: any letter case, invalid for NULL and
// for a column not in the map.
QString raport(const Zmiany& zmiany)
{
    QVariantMap wiersz = kompletny();
    for (auto it = zmiany.begin(); it != zmiany.end(); ++it)
        wiersz.insert(it.key(), it.value());
    return KplDane(Dokumentacja::zWiersza(
        [&wiersz](const QString& kolumna) { return wiersz.value(kolumna.toUpper()); }));
}

QString brakPol(const QStringList& linie)
{
    QString s = NAGLOWEK;
    for (const QString& l : linie)
        s += CR + WC + l;
    return s;
}

} // namespace

class TstWalidacja : public QObject
{
    Q_OBJECT

private slots:
    void calyRaport_data();
    void calyRaport();
    void zakresy_data();
    void zakresy();
    void emisja_data();
    void emisja();
    void brakujacePola_data();
    void brakujacePola();
    void kontrolaPojazdu_data();
    void kontrolaPojazdu();
    void odczytKolumn();
    void biezacyRok();
};

// Whole report texts: the layout of each block and how the blocks join.
void TstWalidacja::calyRaport_data()
{
    QTest::addColumn<Zmiany>("zmiany");
    QTest::addColumn<QString>("oczekiwany");

    QTest::newRow("komplet okres 2") << Zmiany{} << QString();
    QTest::newRow("komplet okres 1") << okres1() << QString();
    QTest::newRow("komplet okres 0") << okres0() << QString();

    QTest::newRow("bez generacji")
        << Zmiany{{"GENER", 0}}
        << NAGLOWEK + CR + WC + QStringLiteral("Generacja instalacji") + CR + CR;
    QTest::newRow("bez generacji i z emisją")
        << Zmiany{{"GENER", 0}, {"HCJ", 10}}
        << NAGLOWEK + CR + WC + QStringLiteral("Generacja instalacji") + CR + CR + OKRES2_HC + CR;
    // GENER 0 stands for the skipped ECU and sensor checks, and comes
    // before the collected fields.
    QTest::newRow("bez generacji, ECU i nazwiska")
        << Zmiany{{"GENER", 0}, {"ECU", 0}, {"SCG", 0}, {"NAZWISKO", QVariant()}}
        << NAGLOWEK + CR + WC + QStringLiteral("Generacja instalacji") + CR + WC +
               QStringLiteral("Nazwisko (I cz. nazwy firmy)") + CR + CR;

    QTest::newRow("tylko zakres") << Zmiany{{"ILCYL", 13}}
                                  << CR + QStringLiteral("błędna ilość cylindrów") + CR + CR;
    QTest::newRow("wszystkie zakresy")
        << Zmiany{{"POJEMN", 0}, {"ILCYL", 0}, {"ILZAW", 0}, {"ROKP", 0}}
        << CR + QStringLiteral("błędna wartość pojemności silnika") + CR +
               QStringLiteral("błędna ilość cylindrów") + CR +
               QStringLiteral("błędna ilość zaworów") + CR +
               QStringLiteral("błędny rok produkcji pojazdu") + CR + CR;
    QTest::newRow("brak pola i zakres")
        << Zmiany{{"VIN", ""}, {"ILZAW", 49}}
        << brakPol({QStringLiteral("nr identyfikacyjny VIN")}) + CR +
               QStringLiteral("błędna ilość zaworów") + CR + CR;

    QTest::newRow("tylko emisja")
        << Zmiany{{"LAMBDA", 1.04}, {"COJ", 0.31}}
        << QStringLiteral("Za duża wartość LAMBDA dla gazu") + CR +
               QStringLiteral("Zawartość CO dla biegu jałowego dla gazu zbyt duża !") + CR;
    QTest::newRow("tylko kontrola") << Zmiany{{"KONTROLAPOMI", 0}} << KONTROLA;

    QTest::newRow("wszystkie bloki")
        << Zmiany{{"KAT", "  "}, {"ROKP", 1949}, {"HCW", 0}, {"KONTROLAPDMIDS", -1}}
        << brakPol({QStringLiteral("kategoria")}) + CR +
               QStringLiteral("błędny rok produkcji pojazdu") + CR + CR + OKRES2_HC + CR + KONTROLA;
}

void TstWalidacja::calyRaport()
{
    QFETCH(Zmiany, zmiany);
    QFETCH(QString, oczekiwany);
    QCOMPARE(raport(zmiany), oczekiwany);
}

// Every range at both ends and one step beyond.
void TstWalidacja::zakresy_data()
{
    QTest::addColumn<QString>("kolumna");
    QTest::addColumn<int>("wartosc");
    QTest::addColumn<QString>("komunikat"); // empty: passes

    const int rok = QDate::currentDate().year();
    const QString poj = QStringLiteral("błędna wartość pojemności silnika");
    const QString cyl = QStringLiteral("błędna ilość cylindrów");
    const QString zaw = QStringLiteral("błędna ilość zaworów");
    const QString rokp = QStringLiteral("błędny rok produkcji pojazdu");
    const struct {
        const char* kol;
        int od, do_;
        QString tekst;
    } zakresy[] = {{"POJEMN", 400, 9000, poj},
                   {"ILCYL", 2, 12, cyl},
                   {"ILZAW", 4, 48, zaw},
                   {"ROKP", 1950, rok, rokp}};
    for (const auto& z : zakresy) {
        const QString k = QString::fromLatin1(z.kol);
        QTest::addRow("%s %d", z.kol, z.od - 1) << k << z.od - 1 << z.tekst;
        QTest::addRow("%s %d", z.kol, z.od) << k << z.od << QString();
        QTest::addRow("%s %d", z.kol, z.do_) << k << z.do_ << QString();
        QTest::addRow("%s %d", z.kol, z.do_ + 1) << k << z.do_ + 1 << z.tekst;
    }
    QTest::newRow("POJEMN NULL") << "POJEMN" << -999 << poj;
}

void TstWalidacja::zakresy()
{
    QFETCH(QString, kolumna);
    QFETCH(int, wartosc);
    QFETCH(QString, komunikat);
    const QVariant v = wartosc == -999 ? QVariant() : QVariant(wartosc);
    QCOMPARE(raport({{kolumna, v}}), komunikat.isEmpty() ? QString() : CR + komunikat + CR + CR);
}

// The emission lines of each period: HC, lambda, CO limits, the period-0
// and period-2 rules; the lines stand in the fixed order of the checks.
void TstWalidacja::emisja_data()
{
    QTest::addColumn<Zmiany>("zmiany");
    QTest::addColumn<QStringList>("linie");

    const Zmiany p0 = okres0();
    const Zmiany p1 = okres1();
    const QString coJG = QStringLiteral("Zawartość CO dla biegu jałowego dla gazu zbyt duża !");
    const QString coJB = QStringLiteral("Zawartość CO dla biegu jałowego dla benzyny zbyt duża !");
    const QString coPG =
        QStringLiteral("Zawartość CO dla podwyższonych obrotów dla gazu zbyt duża !");
    const QString coPB =
        QStringLiteral("Zawartość CO dla podwyższonych obrotów dla benzyny zbyt duża !");
    const QString lgDuza = QStringLiteral("Za duża wartość LAMBDA dla gazu");
    const QString lgMala = QStringLiteral("Za mała wartość LAMBDA dla gazu");
    const QString lbDuza = QStringLiteral("Za duża wartość LAMBDA dla benzyny");
    const QString lbMala = QStringLiteral("Za mała wartość LAMBDA dla benzyny");

    // CO limits: idle and raised speed of every period, at and above.
    QTest::newRow("okres 0 COJ 3.50") << razem(p0, {{"COJ", 3.50}}) << QStringList();
    QTest::newRow("okres 0 COJ 3.51") << razem(p0, {{"COJ", 3.51}}) << QStringList{coJG};
    QTest::newRow("okres 0 COJB 3.51") << razem(p0, {{"COJB", 3.51}}) << QStringList{coJB};
    QTest::newRow("okres 0 COJ -1") << razem(p0, {{"COJ", -1}, {"COJB", -1}}) << QStringList();
    QTest::newRow("okres 1 CO na granicach")
        << razem(p1, {{"COJ", 0.50}, {"COJB", 0.50}, {"COW", 0.30}, {"COPB", 0.30}})
        << QStringList();
    QTest::newRow("okres 1 CO ponad")
        << razem(p1, {{"COJ", 0.51}, {"COJB", 0.51}, {"COW", 0.31}, {"COPB", 0.31}})
        << QStringList{coJG, coJB, coPG, coPB};
    QTest::newRow("okres 1 COJ -1") << razem(p1, {{"COJ", -1}}) << QStringList();
    QTest::newRow("okres 2 CO na granicach")
        << Zmiany{{"COJ", 0.30}, {"COJB", 0.30}, {"COW", 0.20}, {"COPB", 0.20}} << QStringList();
    QTest::newRow("okres 2 CO ponad")
        << Zmiany{{"COJ", 0.31}, {"COJB", 0.31}, {"COW", 0.21}, {"COPB", 0.21}}
        << QStringList{coJG, coJB, coPG, coPB};
    // A decimal column may arrive as its text with two places.
    QTest::newRow("okres 2 CO jako tekst")
        << Zmiany{{"COJ", "0.31"}, {"COW", "0.20"}} << QStringList{coJG};
    QTest::newRow("okres spoza listy, bez CO")
        << Zmiany{{"DATAPR", 5}, {"COJ", 9.99}, {"COW", 9.99}, {"LAMBDA", 1.00}} << QStringList();

    // Lambda, checked after period 0 only.
    QTest::newRow("lambda na granicach")
        << Zmiany{{"LAMBDA", 0.97}, {"LPB", 1.03}} << QStringList();
    QTest::newRow("lambda poza") << Zmiany{{"LAMBDA", 1.04}, {"LPB", 0.96}}
                                 << QStringList{lgDuza, lbMala};
    QTest::newRow("lambda poza odwrotnie")
        << Zmiany{{"LAMBDA", 0.96}, {"LPB", 1.04}} << QStringList{lgMala, lbDuza};
    QTest::newRow("okres 1 lambda nie podana")
        << razem(p1, {{"LAMBDA", -1}}) << QStringList{lgMala};

    // HC of period 1.
    QTest::newRow("okres 1 HC 100")
        << razem(p1, {{"HCJ", 100}, {"HCW", 100}, {"HCJB", 100}, {"HCPB", 100}}) << QStringList();
    QTest::newRow("okres 1 HC 101 i brak")
        << razem(p1, {{"HCJ", 101}, {"HCW", 101}, {"HCJB", -1}, {"HCPB", -1}})
        << QStringList{QStringLiteral("Za duża wartość HC dla podwyższonych obrotów dla gazu"),
                       QStringLiteral("Brak HC dla podwyższonych obrotów dla benzyny"),
                       QStringLiteral("Za duża wartość HC dla biegu jałowego dla gazu"),
                       QStringLiteral("Brak HC dla biegu jałowego dla benzyny")};
    QTest::newRow("okres 1 HC odwrotnie")
        << razem(p1, {{"HCJ", -1}, {"HCW", -1}, {"HCJB", 101}, {"HCPB", 101}})
        << QStringList{QStringLiteral("Za duża wartość HC dla podwyższonych obrotów dla benzyny"),
                       QStringLiteral("Brak HC dla podwyższonych obrotów dla gazu"),
                       QStringLiteral("Za duża wartość HC dla biegu jałowego dla benzyny"),
                       QStringLiteral("Brak HC dla biegu jałowego dla gazu")};
    QTest::newRow("okres 2 HC 500 bez limitu") << Zmiany{{"HCW", 500}} << QStringList{OKRES2_HC};

    // Period 0: nothing at raised speed, no HC, no lambda; 0 is a value.
    QTest::newRow("okres 0 COW 0.00") << razem(p0, {{"COW", 0.0}}) << QStringList{OKRES0};
    QTest::newRow("okres 0 COW -0.50 nie jest wartością")
        << razem(p0, {{"COW", -0.5}}) << QStringList();
    for (const char* k : {"HCJ", "HCW", "HCJB", "HCPB"})
        QTest::addRow("okres 0 %s 0", k) << razem(p0, {{k, 0}}) << QStringList{OKRES0};
    for (const char* k : {"LAMBDA", "LPB", "COPB"})
        QTest::addRow("okres 0 %s 0.00", k) << razem(p0, {{k, 0.0}}) << QStringList{OKRES0};
    QTest::newRow("okres 0 wszystko podane: jedna linia") << razem(p0, {{"COW", 0.1},
                                                                        {"HCJ", 1},
                                                                        {"HCW", 1},
                                                                        {"LAMBDA", 1.0},
                                                                        {"COPB", 0.1},
                                                                        {"HCJB", 1},
                                                                        {"HCPB", 1},
                                                                        {"LPB", 1.0}})
                                                          << QStringList{OKRES0};
    // A NULL period reads as 0: period 0, not a missing field.
    QTest::newRow("okres NULL jak 0")
        << razem(p0, {{"DATAPR", QVariant()}, {"HCJ", 5}}) << QStringList{OKRES0};

    // Period 2: no HC.
    for (const char* k : {"HCJ", "HCW", "HCJB", "HCPB"})
        QTest::addRow("okres 2 %s 0", k) << Zmiany{{k, 0}} << QStringList{OKRES2_HC};
    QTest::newRow("okres 1 HC bez reguły okresu 2") << p1 << QStringList();

    // The full order: CO after lambda, the period rule last.
    QTest::newRow("okres 2 kolejność")
        << Zmiany{{"HCJ", 1}, {"COPB", 0.5}, {"LAMBDA", 0.5}, {"COJ", 0.5}}
        << QStringList{lgMala, coJG, coPB, OKRES2_HC};
}

void TstWalidacja::emisja()
{
    QFETCH(Zmiany, zmiany);
    QFETCH(QStringList, linie);
    QString oczekiwany;
    for (const QString& l : linie)
        oczekiwany += l + CR;
    QCOMPARE(raport(zmiany), oczekiwany);
}

// Missing fields: which count, and the order of the lines.
void TstWalidacja::brakujacePola_data()
{
    QTest::addColumn<Zmiany>("zmiany");
    QTest::addColumn<QStringList>("linie");

    QTest::newRow("NRZBR z odstępów") << Zmiany{{"NRZBR", "  \t "}} << QStringList{"Nr zbiornika"};
    QTest::newRow("NAZWISKO ze znaków sterujących")
        << Zmiany{{"NAZWISKO", QStringLiteral("\x01 \x1f")}}
        << QStringList{"Nazwisko (I cz. nazwy firmy)"};
    QTest::newRow("NAZWISKO z jednego znaku ponad spacją")
        << Zmiany{{"NAZWISKO", QStringLiteral(" ! ")}} << QStringList();
    QTest::newRow("NAZWISKO z twardą spacją wypełnione")
        << Zmiany{{"NAZWISKO", QStringLiteral("\u00a0")}} << QStringList();
    QTest::newRow("drugi zbiornik: numery z odstępów")
        << Zmiany{{"ZBIORNIK2", 12}, {"NRZBR2", "   "}, {"NRPROTZBR2", " "}, {"WIELOZ2", 3}}
        << QStringList();
    QTest::newRow("bez drugiego zbiornika nic o nim")
        << Zmiany{{"ZBIORNIK2", 0}, {"NRZBR2", ""}, {"WIELOZ2", 0}} << QStringList();
    QTest::newRow("drugi zbiornik przed ECU")
        << Zmiany{{"ZBIORNIK2", 12}, {"NRZBR2", ""},   {"NRPROTZBR2", QVariant()},
                  {"WIELOZ2", 0},    {"ECU", 0},       {"STANL", 0},
                  {"FILTRFL", -1},   {"PRZETWDAN", -1}}
        << QStringList{"Stan licznika",
                       "Nr zbiornika 2",
                       "Nr protokołu badania zbiornika 2",
                       "wielozawór zbiornika 2",
                       "ECU gaz",
                       "filtr fazy lotnej",
                       "Zgoda na przetwarzanie danych"};
    QTest::newRow("drugi zbiornik, wielozawór -1 wybrany")
        << Zmiany{{"ZBIORNIK2", 1}, {"NRZBR2", "A"}, {"NRPROTZBR2", "B"}, {"WIELOZ2", -1}}
        << QStringList();
    QTest::newRow("generacja I: bez ECU i sensorów")
        << Zmiany{{"GENER", 1}, {"ECU", 0}, {"SCG", 0}, {"WTRYSK", 0}, {"FILTRFL", 0}}
        << QStringList();
    QTest::newRow("generacja II: ECU tak, sensory nie")
        << Zmiany{{"GENER", 2}, {"ECU", 0}, {"SCG", 0}, {"WTRYSK", 0}, {"FILTRFL", 0}}
        << QStringList{"ECU gaz"};
    QTest::newRow("okres -1 i wybory zerowe")
        << Zmiany{{"DATAPR", -1}, {"IDMARKA", 0}, {"REDUKT", QVariant()}, {"PRZETWDAN", 0}}
        << QStringList{"Data pierwszej rejestracji", "Marka samochodu", "Reduktor"};

    // Every field of the list missing at once, in the order of the checks.
    Zmiany wszystkie;
    for (const char* k : {"NAZWISKO", "KODP", "MIASTO", "ULICA", "NRREJ", "MODEL", "VIN", "KAT",
                          "OSMONT", "NRZBR", "NRPROTZBR", "PRZESZKOL"})
        wszystkie.insert(k, QVariant());
    for (const char* k : {"IDMARKA", "STANL", "REDUKT", "WIELOZ2", "ECU", "PRZEWGAZ", "ZBIORNIK",
                          "WIELOZ", "SCG", "WTRYSK", "FILTRFL"})
        wszystkie.insert(k, 0);
    wszystkie.insert("DATAPR", -1);
    wszystkie.insert("PRZETWDAN", -1);
    wszystkie.insert("ZBIORNIK2", 2);
    wszystkie.insert("NRZBR2", QString());
    wszystkie.insert("NRPROTZBR2", QString());
    QTest::newRow("wszystkie") << wszystkie
                               << QStringList{"Nazwisko (I cz. nazwy firmy)",
                                              "Adres - kod pocztowy",
                                              "Adres - miasto",
                                              "Adres - ulica",
                                              "nr rejestracyjny",
                                              "model",
                                              "nr identyfikacyjny VIN",
                                              "kategoria",
                                              "Osoba montująca instalację",
                                              "Nr zbiornika",
                                              "Nr protokołu badania zbiornika",
                                              "Przeszkolony w zakresie eksploatacji instalacji",
                                              "Data pierwszej rejestracji",
                                              "Marka samochodu",
                                              "Stan licznika",
                                              "Reduktor",
                                              "Nr zbiornika 2",
                                              "Nr protokołu badania zbiornika 2",
                                              "wielozawór zbiornika 2",
                                              "ECU gaz",
                                              "przewody gazowe",
                                              "Zbiornik",
                                              "wielozawór",
                                              "sensor ciśnienia gazu",
                                              "wtryskiwacz",
                                              "filtr fazy lotnej",
                                              "Zgoda na przetwarzanie danych"};
}

void TstWalidacja::brakujacePola()
{
    QFETCH(Zmiany, zmiany);
    QFETCH(QStringList, linie);
    QCOMPARE(raport(zmiany), linie.isEmpty() ? QString() : brakPol(linie) + CR + CR);
}

// The three check flags and the on-board diagnostics.
void TstWalidacja::kontrolaPojazdu_data()
{
    QTest::addColumn<Zmiany>("zmiany");
    QTest::addColumn<bool>("brak");

    QTest::newRow("KONTROLAPDMI 0") << Zmiany{{"KONTROLAPDMI", 0}} << true;
    QTest::newRow("KONTROLAPDMIW 0") << Zmiany{{"KONTROLAPDMIW", 0}} << true;
    QTest::newRow("KONTROLAPOMI NULL") << Zmiany{{"KONTROLAPOMI", QVariant()}} << true;
    QTest::newRow("diagnostyka nie wybrana") << Zmiany{{"KONTROLAPDMIDS", -1}} << true;
    QTest::newRow("zapisane błędy bez kodów")
        << Zmiany{{"KONTROLAPDMIDS", 1}, {"ERRBENZ", ""}} << true;
    QTest::newRow("zapisane błędy, kody NULL")
        << Zmiany{{"KONTROLAPDMIDS", 1}, {"ERRBENZ", QVariant()}} << true;
    QTest::newRow("zapisane błędy z kodami")
        << Zmiany{{"KONTROLAPDMIDS", 1}, {"ERRBENZ", "P0300"}} << false;
    QTest::newRow("zapisane błędy, kod z odstępu")
        << Zmiany{{"KONTROLAPDMIDS", 1}, {"ERRBENZ", " "}} << false;
    QTest::newRow("bez błędów, kody puste")
        << Zmiany{{"KONTROLAPDMIDS", 0}, {"ERRBENZ", ""}} << false;
    QTest::newRow("diagnostyka NULL jak 0") << Zmiany{{"KONTROLAPDMIDS", QVariant()}} << false;
}

void TstWalidacja::kontrolaPojazdu()
{
    QFETCH(Zmiany, zmiany);
    QFETCH(bool, brak);
    QCOMPARE(raport(zmiany), brak ? KONTROLA : QString());
}

// Columns are asked for by name and read in the types the database hands
// back; the check only reads, so the same row gives the same report twice.
void TstWalidacja::odczytKolumn()
{
    QVariantMap wiersz = kompletny();
    wiersz.insert("POJEMN", qlonglong(1598));
    wiersz.insert("HCW", qlonglong(-1));
    wiersz.insert("COJ", QStringLiteral("0.10"));
    wiersz.insert("GENER", QVariant());
    QStringList pytania;
    auto pole = [&](const QString& kolumna) {
        pytania << kolumna;
        return wiersz.value(kolumna.toUpper());
    };
    const QString pierwszy = KplDane(Dokumentacja::zWiersza(pole));
    QCOMPARE(pierwszy, NAGLOWEK + CR + WC + QStringLiteral("Generacja instalacji") + CR + CR);
    QCOMPARE(KplDane(Dokumentacja::zWiersza(pole)), pierwszy);
    // The reader asks for the documentation's columns only, each once.
    QCOMPARE(pytania.size(), 2 * Dokumentacja::kolumny().size());
    for (const QString& k : pytania)
        QVERIFY2(Dokumentacja::kolumny().contains(k.toUpper()), qPrintable(k));
}

// The production year is checked against the year given.
void TstWalidacja::biezacyRok()
{
    QVariantMap wiersz = kompletny();
    wiersz.insert("ROKP", 2030);
    auto pole = [&](const QString& k) { return wiersz.value(k.toUpper()); };
    const Dokumentacja d = Dokumentacja::zWiersza(pole);
    QCOMPARE(KplDane(d, 2030), QString());
    QCOMPARE(KplDane(d, 2029), CR + QStringLiteral("błędny rok produkcji pojazdu") + CR + CR);
}

QTEST_APPLESS_MAIN(TstWalidacja)
#include "tst_walidacja.moc"
