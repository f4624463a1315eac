// bench_walidacja [--records N]
//
// Times the completeness check of one documentation over a list row held
// in a map (column look-up by name, any letter case, as the list row does):
// a complete record (empty report) and an incomplete one (every block of
// the report). Prints the median and the worst time per record of several
// rounds and PASS/MISS against 50 µs per record.
#include "session/Walidacja.h"

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QHash>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>

using namespace trelix;

namespace {

constexpr double kLimitUs = 50.0;
constexpr int kRounds = 9;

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
        {"ZBIORNIK2", 4},
        {"NRZBR2", "Z2"},
        {"NRPROTZBR2", "P2"},
        {"WIELOZ2", 2},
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

QVariantMap niekompletny()
{
    QVariantMap w = kompletny();
    w.insert("NAZWISKO", QVariant());
    w.insert("VIN", "   ");
    w.insert("NRZBR2", QString());
    w.insert("ECU", 0);
    w.insert("FILTRFL", -1);
    w.insert("ILCYL", 14);
    w.insert("ROKP", 1900);
    w.insert("DATAPR", 1);
    w.insert("HCW", 150);
    w.insert("HCJ", -1);
    w.insert("LAMBDA", 0.90);
    w.insert("COJ", 0.80);
    w.insert("KONTROLAPDMIDS", 1);
    return w;
}

struct Wynik {
    double median;
    double najgorszy;
    int dlugosc;
};

// The row as the list keeps it: upper-case column names, looked up in any
// letter case.
// zOdczytem: the row read into a Dokumentacja for every check (as the
// figures before the record type measured); otherwise the check of a
// record already read (as the program calls it: the list reads the row
// once).
Wynik zmierz(const QVariantMap& mapa, int rekordy, bool zOdczytem)
{
    QHash<QString, QVariant> wiersz;
    for (auto it = mapa.begin(); it != mapa.end(); ++it)
        wiersz.insert(it.key(), it.value());
    const PoleDim pole = [&wiersz](const QString& kolumna) {
        const auto it = wiersz.constFind(kolumna);
        return it != wiersz.constEnd() ? *it : wiersz.value(kolumna.toUpper());
    };

    QVector<double> czasy;
    qsizetype suma = 0;
    for (int r = 0; r < kRounds; ++r) {
        QElapsedTimer t;
        t.start();
        if (zOdczytem) {
            for (int i = 0; i < rekordy; ++i)
                suma += KplDane(Dokumentacja::zWiersza(pole)).size();
        } else {
            const Dokumentacja d = Dokumentacja::zWiersza(pole);
            for (int i = 0; i < rekordy; ++i)
                suma += KplDane(d).size();
        }
        czasy << double(t.nsecsElapsed()) / 1000.0 / rekordy;
    }
    std::sort(czasy.begin(), czasy.end());
    return {czasy[czasy.size() / 2], czasy.back(), int(suma / (qsizetype(kRounds) * rekordy))};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption optRecords("records", "records per round", "N", "20000");
    parser.addOption(optRecords);
    parser.process(app);
    const int rekordy = std::max(1, parser.value(optRecords).toInt());

    bool ok = true;
    const struct {
        const char* nazwa;
        QVariantMap wiersz;
    } przypadki[] = {{"complete record", kompletny()}, {"incomplete record", niekompletny()}};
    std::printf("KplDane over a map-backed row, %d records x %d rounds\n", rekordy, kRounds);
    for (bool zOdczytem : {true, false}) {
        std::printf("%s\n", zOdczytem ? "row read into the record, then checked"
                                      : "record already read, checked");
        for (const auto& p : przypadki) {
            const Wynik w = zmierz(p.wiersz, rekordy, zOdczytem);
            const bool pass = w.median < kLimitUs;
            ok = ok && pass;
            std::printf("  %-18s median %7.2f us  worst round %7.2f us  report %4d chars  %s (< "
                        "%.0f us)\n",
                        p.nazwa, w.median, w.najgorszy, w.dlugosc, pass ? "PASS" : "MISS",
                        kLimitUs);
        }
    }
    std::printf("%s\n", ok ? "PASS" : "MISS");
    return ok ? 0 : 1;
}
