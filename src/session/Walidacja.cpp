/*
 * Checks one installation document and builds a text report of what is missing or out of range,
 * with lines split by carriage returns; an empty result means nothing was found. KplDane first
 * collects the codes of missing fields into a fixed array in check order. It then writes them as
 * an indented block, using the texts of tekstyKodow. After that come the engine and vehicle range
 * lines, a blank-line separator, and the exhaust-emission lines, whose limits depend on the
 * registration period dataPR. Last comes one line on the checks before and after fitting.
 */
#include "Walidacja.h"

#include <QDate>

#include <array>
#include <cmath>

namespace trelix {

namespace {

// Texts of the missing-field codes 1..31 (index 0 unused). Codes 24..27
// hold the range messages; they are never collected as missing.
const std::array<QString, 32>& tekstyKodow()
{
    static const std::array<QString, 32> t = {
        QString(),
        QStringLiteral("Nazwisko (I cz. nazwy firmy)"),
        QStringLiteral("Adres - kod pocztowy"),
        QStringLiteral("Adres - miasto"),
        QStringLiteral("Adres - ulica"),
        QStringLiteral("nr rejestracyjny"),
        QStringLiteral("model"),
        QStringLiteral("nr identyfikacyjny VIN"),
        QStringLiteral("kategoria"),
        QStringLiteral("Osoba montująca instalację"),
        QStringLiteral("Nr zbiornika"),
        QStringLiteral("Nr protokołu badania zbiornika"),
        QStringLiteral("Przeszkolony w zakresie eksploatacji instalacji"),
        QStringLiteral("Data pierwszej rejestracji"),
        QStringLiteral("Marka samochodu"),
        QStringLiteral("Stan licznika"),
        QStringLiteral("Reduktor"),
        QStringLiteral("ECU gaz"),
        QStringLiteral("przewody gazowe"),
        QStringLiteral("Zbiornik"),
        QStringLiteral("wielozawór"),
        QStringLiteral("sensor ciśnienia gazu"),
        QStringLiteral("wtryskiwacz"),
        QStringLiteral("filtr fazy lotnej"),
        QStringLiteral("błędna wartość pojemności silnika"),
        QStringLiteral("błędna ilość cylindrów"),
        QStringLiteral("błędna ilość zaworów"),
        QStringLiteral("błędny rok produkcji pojazdu"),
        QStringLiteral("Zgoda na przetwarzanie danych"),
        QStringLiteral("Nr zbiornika 2"),
        QStringLiteral("Nr protokołu badania zbiornika 2"),
        QStringLiteral("wielozawór zbiornika 2"),
    };
    return t;
}

constexpr QChar kCR = QChar(13);
// Only the lines of the missing-field block are indented; range lines follow a bare carriage
// return.
const QString kWciecie = QStringLiteral("            "); // 12 blanks

// Decimal columns keep two places; the value is brought back to them so
// that the limits (3.501, 0.969, ...) split the stored hundredths exactly.
double dziesietna(double v)
{
    // Example: 0.504 gives round(50.4) = 50, so 0.50, which stays under 0.501; 0.506 gives 51, so
    // 0.51, which exceeds it. Infinity and NaN count as 0.
    return std::isfinite(v) ? std::round(v * 100.0) / 100.0 : 0;
}

// Empty once every leading and trailing character of code 32 or below is
// removed.
bool pustyPoObcieciu(const QString& s)
{
    // An empty string, or one made only of blanks and control characters, counts as missing.
    for (const QChar c : s)
        if (c.unicode() > 32)
            return false;
    return true;
}

} // namespace

QString KplDane(const Dokumentacja& d)
{
    // The production-year check then accepts years up to the current calendar year.
    return KplDane(d, QDate::currentDate().year());
}

QString KplDane(const Dokumentacja& d, int biezacyRok)
{
    const auto& teksty = tekstyKodow();

    // 1. Missing fields, in the order of the checks.
    std::array<int, 27> kody{};
    // At most 27 codes can be collected: 12 text fields, 13-16, 17-23, 28 and 29-31. This exactly
    // fills kody, so adding a check needs a larger array.
    int ile = 0;
    auto brak = [&](bool warunek, int kod) {
        if (warunek)
            kody[ile++] = kod;
    };

    const std::array<const QString*, 12> tekstowe = {
        &d.nazwisko, &d.kodP, &d.miasto, &d.ulica, &d.nrRej,     &d.model,
        &d.vin,      &d.kat,  &d.osMont, &d.nrZbr, &d.nrProtZbr, &d.przeszkol,
    };
    // Code i + 1 matches the order of tekstowe and the first twelve texts, so both lists must be
    // changed together.
    for (int i = 0; i < 12; ++i)
        brak(pustyPoObcieciu(*tekstowe[size_t(i)]), i + 1);

    auto id = [&d](int slot) { return d.slot(slot).id; };
    const int dataPr = d.dataPR;
    // A negative dataPR counts as missing. Values 0, 1 and 2 later choose the emission limits.
    brak(dataPr < 0, 13);
    brak(d.idMarka < 1, 14);
    brak(d.stanL < 1, 15);
    brak(id(sRedukt) < 1, 16);

    if (id(sZbiornik2) > 0) {
        // The second tank's numbers count as given even when only blanks.
        brak(d.nrZbr2.isEmpty(), 29);
        brak(d.nrProtZbr2.isEmpty(), 30);
        brak(id(sWieloz2) == 0, 31);
    }

    const int gener = d.gener;
    // Which parts are required depends on the generation. The ECU is needed from generation 2, and
    // the pressure sensor, injector and vapour-phase filter from generation 3.
    if (gener > 1)
        brak(id(sECU) < 1, 17);
    brak(id(sPrzewGaz) < 1, 18);
    brak(id(sZbiornik1) < 1, 19);
    brak(id(sWieloz1) < 1, 20);
    if (gener > 2) {
        brak(id(sSCG) < 1, 21);
        brak(id(sWtrysk) < 1, 22);
        brak(id(sFiltrFl) < 1, 23);
    }
    brak(d.przetwDan < 0, 28);

    QString raport;

    // 2. The missing-field block.
    if (ile > 0 || gener == 0) {
        raport.reserve(64 + ile * 48);
        raport += QStringLiteral("W dokumantacji brak pól:");
        // Generation 0 has no code of its own; it is listed first, even when no other field is
        // missing.
        if (gener == 0) {
            raport += kCR;
            raport += kWciecie;
            raport += QStringLiteral("Generacja instalacji");
        }
        for (int i = 0; i < ile; ++i) {
            raport += kCR;
            raport += kWciecie;
            raport += teksty[kody[i]];
        }
    }

    // 3. Plausible engine and vehicle values.
    auto poza = [&](int v, int od, int do_, int kod) {
        // Range lines are added even when no missing-field block was written. Example: a
        // production year of biezacyRok + 1 appends code 27.
        if (v < od || v > do_) {
            raport += kCR;
            raport += teksty[kod];
        }
    };
    poza(d.pojemn, 400, 9000, 24);
    poza(d.ilCyl, 2, 12, 25);
    poza(d.ilZaw, 4, 48, 26);
    poza(d.rokP, 1950, biezacyRok, 27);

    // 4.
    if (!raport.isEmpty()) {
        // Two carriage returns end the line above and leave a blank line before the emission
        // lines.
        raport += kCR;
        raport += kCR;
    }

    // 5. Exhaust emissions.
    auto linia = [&](bool warunek, const QString& komunikat) {
        if (warunek) {
            raport += komunikat;
            raport += kCR;
        }
    };

    const int hcj = d.hcJ;
    const int hcw = d.hcW;
    const int hcjb = d.hcJB;
    const int hcpb = d.hcPB;
    const double coj = dziesietna(d.coJ);
    const double cow = dziesietna(d.coW);
    const double cojb = dziesietna(d.coJB);
    const double copb = dziesietna(d.coPB);
    const double lambda = dziesietna(d.lambda);
    const double lpb = dziesietna(d.lPB);

    // HC limits and missing-HC checks apply only in period 1. Integer HC values below 0 mean not
    // given.
    const bool okres1 = dataPr == 1;
    linia(hcw > 100 && okres1,
          QStringLiteral("Za duża wartość HC dla podwyższonych obrotów dla gazu"));
    linia(hcpb > 100 && okres1,
          QStringLiteral("Za duża wartość HC dla podwyższonych obrotów dla benzyny"));
    linia(hcw < 0 && okres1, QStringLiteral("Brak HC dla podwyższonych obrotów dla gazu"));
    linia(hcpb < 0 && okres1, QStringLiteral("Brak HC dla podwyższonych obrotów dla benzyny"));
    linia(hcj > 100 && okres1, QStringLiteral("Za duża wartość HC dla biegu jałowego dla gazu"));
    linia(hcjb > 100 && okres1,
          QStringLiteral("Za duża wartość HC dla biegu jałowego dla benzyny"));
    linia(hcj < 0 && okres1, QStringLiteral("Brak HC dla biegu jałowego dla gazu"));
    linia(hcjb < 0 && okres1, QStringLiteral("Brak HC dla biegu jałowego dla benzyny"));

    const bool poOkresie0 = dataPr > 0;
    // Lambda must lie within 0.969..1.031 for every period after 0. Example: a stored 1.04 is
    // reported as too large.
    linia(lambda > 1.031 && poOkresie0, QStringLiteral("Za duża wartość LAMBDA dla gazu"));
    linia(lambda < 0.969 && poOkresie0, QStringLiteral("Za mała wartość LAMBDA dla gazu"));
    linia(lpb > 1.031 && poOkresie0, QStringLiteral("Za duża wartość LAMBDA dla benzyny"));
    linia(lpb < 0.969 && poOkresie0, QStringLiteral("Za mała wartość LAMBDA dla benzyny"));

    // CO limits of the first-registration period; a NaN limit checks nothing.
    double limitJalowy = NAN;
    double limitPodwyzszony = NAN;
    // Comparing with NaN is always false. Periods other than 0..2 therefore skip every CO check,
    // and period 0 skips only the raised-speed ones.
    switch (dataPr) {
    case 0:
        limitJalowy = 3.501;
        break;
    case 1:
        limitJalowy = 0.501;
        limitPodwyzszony = 0.301;
        break;
    case 2:
        limitJalowy = 0.301;
        limitPodwyzszony = 0.201;
        break;
    default:
        break;
    }
    linia(coj > limitJalowy,
          QStringLiteral("Zawartość CO dla biegu jałowego dla gazu zbyt duża !"));
    linia(cojb > limitJalowy,
          QStringLiteral("Zawartość CO dla biegu jałowego dla benzyny zbyt duża !"));
    linia(cow > limitPodwyzszony,
          QStringLiteral("Zawartość CO dla podwyższonych obrotów dla gazu zbyt duża !"));
    linia(copb > limitPodwyzszony,
          QStringLiteral("Zawartość CO dla podwyższonych obrotów dla benzyny zbyt duża !"));

    // In period 0, raised-speed values and HC must be left unset. Any HC of 0 or more, or a CO or
    // lambda above -0.5, produces this line.
    linia(dataPr == 0 && (cow > -0.5 || hcj >= 0 || hcw >= 0 || lambda > -0.5 || copb > -0.5 ||
                          hcjb >= 0 || hcpb >= 0 || lpb > -0.5),
          QStringLiteral(
              "Dla tego pojazdu nie podaje się LAMBDA, HC oraz CO dla obrotów podwyższonych"));
    linia(dataPr == 2 && (hcj >= 0 || hcw >= 0 || hcjb >= 0 || hcpb >= 0),
          QStringLiteral("Dla pojazdu zarejestrowanego po 2004-04-30 nie podaje się HC"));

    // 6. The checks before and after fitting.
    bool kontrolaBrak = d.kontrolaPdMI == 0 || d.kontrolaPdMIW == 0 || d.kontrolaPoMI == 0;
    // The checks count as incomplete when any of the three flags is 0. They also count as
    // incomplete when DS is -1, or when DS is 1 with no petrol error text.
    if (!kontrolaBrak) {
        const int ds = d.kontrolaPdMIDS;
        kontrolaBrak = ds == -1 || (ds == 1 && d.errBenz.isEmpty());
    }
    if (kontrolaBrak)
        raport += QStringLiteral("Brak prawidłowych danych o przeprowadzonej kontroli pojazdu");

    return raport;
}

} // namespace trelix
