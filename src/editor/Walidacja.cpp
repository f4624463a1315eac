/*
 * Builds the completeness report of one documentation row read through a PoleDim accessor. KplDane
 * first collects the codes of missing fields in the order of its checks, then writes an indented
 * block of their texts, then unindented range messages for engine and vehicle values, emission
 * messages chosen by the DATAPR period, and a closing line about the checks before and after
 * fitting. The helpers read NULL and unreadable values as empty text or 0, so absent columns still
 * go through every check.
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
    // Indexed directly by the codes KplDane stores and by the range checks, so each entry's
    // position is its code; reordering entries changes which message a check prints.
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

// Carriage return, the only line separator used in the report.
constexpr QChar kCR = QChar(13);
// Indents only the lines of the missing-field block.
const QString kWciecie = QStringLiteral("            "); // 12 blanks

// NULL reads as the empty text.
QString tekst(const PoleDim& pole, const QString& kolumna)
{
    return pole(kolumna).toString();
}

// NULL (or anything that is not a number) reads as 0.
qint64 liczba(const PoleDim& pole, const QString& kolumna)
{
    // An integer conversion is tried first; a value that only converts as a double, such as the
    // text 12.7, is truncated toward zero to 12, and an infinite or NaN value reads as 0.
    const QVariant v = pole(kolumna);
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? qint64(d) : 0;
}

// Decimal columns keep two places; the value is brought back to them so
// that the limits (3.501, 0.969, ...) split the stored hundredths exactly.
double dziesietna(const PoleDim& pole, const QString& kolumna)
{
    const QVariant v = pole(kolumna);
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    // Example: a stored 0.96999 becomes 0.97, which is not below the limit 0.969, while 0.96 is.
    return std::round(d * 100.0) / 100.0;
}

// Empty once every leading and trailing character of code 32 or below is
// removed.
bool pustyPoObcieciu(const QString& s)
{
    // Checking every character is the same as trimming both ends: the string is blank only if no
    // character above 32 occurs anywhere in it.
    for (const QChar c : s)
        if (c.unicode() > 32)
            return false;
    return true;
}

} // namespace

QString KplDane(const PoleDim& pole)
{
    return KplDane(pole, QDate::currentDate().year());
}

QString KplDane(const PoleDim& pole, int biezacyRok)
{
    const auto& teksty = tekstyKodow();

    // 1. Missing fields, in the order of the checks.
    std::array<int, 27> kody{};
    // kody holds 27 codes, exactly the most brak calls one pass can make (12 text columns, 4 for
    // DATAPR to REDUKT, 3 for the second tank, ECU, 3 always, 3 above generation 2, PRZETWDAN), so
    // ile never runs past its end.
    int ile = 0;
    auto brak = [&](bool warunek, int kod) {
        if (warunek)
            kody[ile++] = kod;
    };

    static const std::array<QString, 12> kolumnyTekstowe = {
        QStringLiteral("NAZWISKO"), QStringLiteral("KODP"),      QStringLiteral("MIASTO"),
        QStringLiteral("ULICA"),    QStringLiteral("NRREJ"),     QStringLiteral("MODEL"),
        QStringLiteral("VIN"),      QStringLiteral("KAT"),       QStringLiteral("OSMONT"),
        QStringLiteral("NRZBR"),    QStringLiteral("NRPROTZBR"), QStringLiteral("PRZESZKOL"),
    };
    for (int i = 0; i < 12; ++i)
        brak(pustyPoObcieciu(tekst(pole, kolumnyTekstowe[i])), i + 1);

    const qint64 dataPr = liczba(pole, QStringLiteral("DATAPR"));
    // Only a negative DATAPR counts as missing; a NULL reads as 0 and is then treated as period 0
    // by the emission checks.
    brak(dataPr < 0, 13);
    brak(liczba(pole, QStringLiteral("IDMARKA")) < 1, 14);
    brak(liczba(pole, QStringLiteral("STANL")) < 1, 15);
    brak(liczba(pole, QStringLiteral("REDUKT")) < 1, 16);

    // Codes 29 to 31 are collected before 17, so the report lists the second tank's fields ahead
    // of the generation-dependent components.
    if (liczba(pole, QStringLiteral("ZBIORNIK2")) > 0) {
        // The second tank's numbers count as given even when only blanks.
        brak(tekst(pole, QStringLiteral("NRZBR2")).isEmpty(), 29);
        brak(tekst(pole, QStringLiteral("NRPROTZBR2")).isEmpty(), 30);
        brak(liczba(pole, QStringLiteral("WIELOZ2")) == 0, 31);
    }

    const qint64 gener = liczba(pole, QStringLiteral("GENER"));
    // The generation decides what is required: code 17 from generation 2, codes 21 to 23 from
    // generation 3, codes 18 to 20 always.
    if (gener > 1)
        brak(liczba(pole, QStringLiteral("ECU")) < 1, 17);
    brak(liczba(pole, QStringLiteral("PRZEWGAZ")) < 1, 18);
    brak(liczba(pole, QStringLiteral("ZBIORNIK")) < 1, 19);
    brak(liczba(pole, QStringLiteral("WIELOZ")) < 1, 20);
    if (gener > 2) {
        brak(liczba(pole, QStringLiteral("SCG")) < 1, 21);
        brak(liczba(pole, QStringLiteral("WTRYSK")) < 1, 22);
        brak(liczba(pole, QStringLiteral("FILTRFL")) < 1, 23);
    }
    // A NULL PRZETWDAN reads as 0 and counts as given; only a negative value is reported.
    brak(liczba(pole, QStringLiteral("PRZETWDAN")) < 0, 28);

    QString raport;

    // 2. The missing-field block.
    if (ile > 0 || gener == 0) {
        // The block is written even with no missing codes when GENER is 0 (NULL included), and
        // then the generation line comes first.
        raport.reserve(64 + ile * 48);
        raport += QStringLiteral("W dokumantacji brak pól:");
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
    auto poza = [&](const QString& kolumna, qint64 od, qint64 do_, int kod) {
        const qint64 v = liczba(pole, kolumna);
        if (v < od || v > do_) {
            raport += kCR;
            raport += teksty[kod];
        }
    };
    // Each range is inclusive and a NULL reads as 0, so an absent value is reported as out of
    // range. Example: POJEMN 350 adds a CR and the code-24 text with no indent; with no missing
    // block the report then starts with a CR.
    poza(QStringLiteral("POJEMN"), 400, 9000, 24);
    poza(QStringLiteral("ILCYL"), 2, 12, 25);
    poza(QStringLiteral("ILZAW"), 4, 48, 26);
    poza(QStringLiteral("ROKP"), 1950, biezacyRok, 27);

    // 4.
    if (!raport.isEmpty()) {
        // This blank line separates the first part from the emission lines and is written only
        // when the first part produced something.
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

    // Unlike the first part, each emission line ends with its own CR.
    const qint64 hcj = liczba(pole, QStringLiteral("HCJ"));
    const qint64 hcw = liczba(pole, QStringLiteral("HCW"));
    const qint64 hcjb = liczba(pole, QStringLiteral("HCJB"));
    const qint64 hcpb = liczba(pole, QStringLiteral("HCPB"));
    const double coj = dziesietna(pole, QStringLiteral("COJ"));
    const double cow = dziesietna(pole, QStringLiteral("COW"));
    const double cojb = dziesietna(pole, QStringLiteral("COJB"));
    const double copb = dziesietna(pole, QStringLiteral("COPB"));
    const double lambda = dziesietna(pole, QStringLiteral("LAMBDA"));
    const double lpb = dziesietna(pole, QStringLiteral("LPB"));

    // The HC limits and absence checks apply only in period 1; HC is whole, so 100 passes and 101
    // fails, and a negative HC is reported as absent.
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

    // The lambda window 0.969 to 1.031 applies in every period above 0; after rounding, 0.97 and
    // 1.03 pass while 0.96 and 1.04 fail.
    const bool poOkresie0 = dataPr > 0;
    linia(lambda > 1.031 && poOkresie0, QStringLiteral("Za duża wartość LAMBDA dla gazu"));
    linia(lambda < 0.969 && poOkresie0, QStringLiteral("Za mała wartość LAMBDA dla gazu"));
    linia(lpb > 1.031 && poOkresie0, QStringLiteral("Za duża wartość LAMBDA dla benzyny"));
    linia(lpb < 0.969 && poOkresie0, QStringLiteral("Za mała wartość LAMBDA dla benzyny"));

    // CO limits of the first-registration period; a NaN limit checks nothing.
    double limitJalowy = NAN;
    double limitPodwyzszony = NAN;
    // Any comparison with NaN is false, so period 0 checks only idle CO and periods outside 0 to 2
    // check no CO at all. Example: period 1 with COJ 0.50 passes, while 0.51 exceeds 0.501.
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

    // In period 0 a CO or lambda above -0.5 or an HC of 0 or more counts as given and is reported;
    // COJ and COJB are left out, since period 0 has an idle CO limit.
    linia(dataPr == 0 && (cow > -0.5 || hcj >= 0 || hcw >= 0 || lambda > -0.5 || copb > -0.5 ||
                          hcjb >= 0 || hcpb >= 0 || lpb > -0.5),
          QStringLiteral(
              "Dla tego pojazdu nie podaje się LAMBDA, HC oraz CO dla obrotów podwyższonych"));
    // Period 2 rejects any HC of 0 or more.
    linia(dataPr == 2 && (hcj >= 0 || hcw >= 0 || hcjb >= 0 || hcpb >= 0),
          QStringLiteral("Dla pojazdu zarejestrowanego po 2004-04-30 nie podaje się HC"));

    // 6. The checks before and after fitting.
    bool kontrolaBrak = liczba(pole, QStringLiteral("KONTROLAPDMI")) == 0 ||
                        liczba(pole, QStringLiteral("KONTROLAPDMIW")) == 0 ||
                        liczba(pole, QStringLiteral("KONTROLAPOMI")) == 0;
    // A 0 or NULL in any of the three flags already fails; otherwise KONTROLAPDMIDS -1, or 1 with
    // an empty ERRBENZ, fails. This last message has no trailing CR.
    if (!kontrolaBrak) {
        const qint64 ds = liczba(pole, QStringLiteral("KONTROLAPDMIDS"));
        kontrolaBrak = ds == -1 || (ds == 1 && tekst(pole, QStringLiteral("ERRBENZ")).isEmpty());
    }
    if (kontrolaBrak)
        raport += QStringLiteral("Brak prawidłowych danych o przeprowadzonej kontroli pojazdu");

    return raport;
}

} // namespace trelix
