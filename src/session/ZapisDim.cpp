/*
 * Builds the NOWY_DIM input map from a Dokumentacja and the session's workshop profile, then
 * checks that map before any database access: first that every text fits the code page, then that
 * texts fit their declared lengths and numbers fit their column types. Both checks, and the
 * captions in their messages, come from the kPolaTekstu and kPolaLiczb tables, while
 * nazwyParametrow separately lists the full declaration order. Only a map that passes both checks
 * is sent to the procedure in the write transaction. The same file also reads a row back into a
 * Dokumentacja, brings the status in line with KplDane completeness, and draws the yearly document
 * number with retries.
 */
#include "ZapisDim.h"

#include "UDb.h"
#include "Komunikat.h"
#include "Walidacja.h"

#include "db/Numbering.h"
#include "db/Sql.h"
#include "db/Win1250.h"

#include <QDate>
#include <QLocale>

#include <cmath>

namespace trelix::zapis {

namespace {

// Text parameters, the caption of the field they come from and the length
// the procedure declares (0: a blob, no limit here).
struct PoleTekstu {
    const char* parametr;
    const char* pole;
    int dlugosc;
};
// Entry order here decides which field znakSpoza and pozaGranica report when several fail. A
// dlugosc of 0 skips the length check for that blob.
const PoleTekstu kPolaTekstu[] = {
    {"CNAZWISKO", "Nazwisko", 120},
    {"CIMIE", "Imię", 120},
    {"CMIASTO", "Miejscowość", 60},
    {"CKODP", "Kod pocztowy", 6},
    {"CULICA", "Ulica", 60},
    {"CTEL", "Telefon", 15},
    {"CKOM", "Tel. kom.", 15},
    {"CMAIL", "e-mail", 100},
    {"CNIP", "NIP", 13},
    {"CNRREJ", "Nr rejestracyjny", 15},
    {"CMODEL", "Model", 40},
    {"CKAT", "Kategoria pojazdu", 2},
    {"CVIN", "Nr VIN", 40},
    {"CKODZ", "Kod zakładu", 10},
    {"CPRZYG", "Przygotował", 30},
    {"CMIEJDIM", "Miejsce sporządzenia DIM", 30},
    {"CPRZESZKOL", "Przeszkolony w zakresie eksploatacji instalacji", 40},
    {"CNRZBR", "Nr zbiornika 1", 40},
    {"CNRPROTZBR", "Nr protokołu zbiornika 1", 40},
    {"CNRZBR2", "Nr zbiornika 2", 40},
    {"CNRPROTZBR2", "Nr protokołu zbiornika 2", 40},
    {"CVER", "Wersja", 12},
    {"BUWAGI1", "Uwagi dotyczące pojazdu", 0},
    {"BUWAGI2", "Uwagi", 0},
    {"CITS", "ITS", 15},
    {"COSMONT", "Imię i nazwisko montera", 30},
    {"COSMONTSTAN", "Stanowisko montera", 25},
    {"ERRBENZ", "Zapisane błędy", 40},
    {"UWAGIBENZ", "Uwagi przed montażem", 80},
};

// Number parameters a user fills, with their caption and the range of the
// procedure's type (SMALLINT, INTEGER, NUMERIC(5,2)).
struct PoleLiczby {
    const char* parametr;
    const char* pole;
    double min, max;
};
constexpr double kSmallMin = -32768, kSmallMax = 32767;
constexpr double kIntMin = -2147483648.0, kIntMax = 2147483647.0;
// NUMERIC(5,2) holds five digits with two after the point, so its largest magnitude is 999.99.
constexpr double kNum52 = 999.99;
// Entries whose max is kNum52 are compared after rounding to two places; the others are compared
// as given.
const PoleLiczby kPolaLiczb[] = {
    {"NROKP", "Rok produkcji", kSmallMin, kSmallMax},
    {"NPOJEMN", "Pojemność (ccm)", kSmallMin, kSmallMax},
    {"NILZAW", "Ilość zaworów", kSmallMin, kSmallMax},
    {"NILCYL", "Ilość cylindrów", kSmallMin, kSmallMax},
    {"NSTANL", "Stan licznika (km)", kIntMin, kIntMax},
    {"NCOJ", "CO bieg jałowy (LPG)", -kNum52, kNum52},
    {"NHCJ", "HC bieg jałowy (LPG)", kSmallMin, kSmallMax},
    {"NCOW", "CO obroty podwyższone (LPG)", -kNum52, kNum52},
    {"NHCW", "HC obroty podwyższone (LPG)", kSmallMin, kSmallMax},
    {"NLAMBDA", "Lambda (LPG)", -kNum52, kNum52},
    {"COJB", "CO bieg jałowy (benzyna)", -kNum52, kNum52},
    {"HCJB", "HC bieg jałowy (benzyna)", kSmallMin, kSmallMax},
    {"COPB", "CO obroty podwyższone (benzyna)", -kNum52, kNum52},
    {"HCPB", "HC obroty podwyższone (benzyna)", kSmallMin, kSmallMax},
    {"LPB", "Lambda (benzyna)", -kNum52, kNum52},
};

// "znak", "znaki", "znaków" after a number.
QString znaki(qsizetype n)
{
    // Worked cases: 1 gives "1 znak"; 3 and 22 give "znaki"; 12 gives "znaków" because d is 12; 21
    // gives "znaków" because j is 1; 5 gives "znaków".
    const qsizetype j = n % 10, d = n % 100;
    if (n == 1)
        return QStringLiteral("%1 znak").arg(n);
    if (j >= 2 && j <= 4 && (d < 12 || d > 14))
        return QStringLiteral("%1 znaki").arg(n);
    return QStringLiteral("%1 znaków").arg(n);
}

QString liczbaTekst(double v)
{
    QLocale l(QLocale::Polish);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // Whole values are printed without decimals and others with two, using the Polish comma and no
    // grouping: -32768 stays "-32768", and -999.99 becomes "-999,99".
    return l.toString(v, 'f', v == std::trunc(v) ? 0 : 2);
}

} // namespace

std::optional<PozaGranica> pozaGranica(const QVariantMap& parametry)
{
    for (const PoleTekstu& p : kPolaTekstu) {
        // A parameter absent from the map reads as an empty text, so its length is 0. The length
        // is counted in UTF-16 code units.
        const qsizetype n = parametry.value(QLatin1String(p.parametr)).toString().size();
        if (p.dlugosc > 0 && n > p.dlugosc) {
            const QString pole = QString::fromUtf8(p.pole);
            return PozaGranica{
                QLatin1String(p.parametr), pole,
                QStringLiteral("Pole „%1” jest za długie: ma %2, a można zapisać najwyżej %3.")
                    .arg(pole, znaki(n), znaki(p.dlugosc))};
        }
    }
    for (const PoleLiczby& p : kPolaLiczb) {
        bool ok = false;
        // A missing or non-numeric parameter leaves ok false and is reported as out of range. The
        // fixed-point texts from stalyPrzecinek, such as "0.2500", convert here.
        const double v = parametry.value(QLatin1String(p.parametr)).toDouble(&ok);
        // Rounded as the column stores it.
        const double zapisana = p.max == kNum52 ? std::round(v * 100.0) / 100.0 : v;
        // NaN and infinities are rejected. Example for a kNum52 field: 999.996 rounds to 1000.00
        // and is refused, while 999.994 rounds to 999.99 and passes.
        if (ok && std::isfinite(v) && zapisana >= p.min && zapisana <= p.max)
            continue;
        const QString pole = QString::fromUtf8(p.pole);
        return PozaGranica{QLatin1String(p.parametr), pole,
                           QStringLiteral("Pole „%1” ma wartość spoza zakresu: można zapisać "
                                          "liczbę od %2 do %3.")
                               .arg(pole, liczbaTekst(p.min), liczbaTekst(p.max))};
    }
    return std::nullopt;
}

// Copies the text table as it stands, so a blob keeps its dlugosc of 0.
QList<GranicaTekstu> graniceTekstow()
{
    QList<GranicaTekstu> l;
    for (const PoleTekstu& p : kPolaTekstu)
        l.append(GranicaTekstu{QLatin1String(p.parametr), QString::fromUtf8(p.pole), p.dlugosc});
    return l;
}

const QStringList& nazwyParametrow()
{
    // Built once and shared by reference. It also names identifiers and flags that neither check
    // table covers.
    static const QStringList n = {"NID",          "CNAZWISKO",     "CIMIE",          "CMIASTO",
                                  "CKODP",        "CULICA",        "CTEL",           "CKOM",
                                  "CMAIL",        "CNIP",          "CNRREJ",         "NIDMARKA",
                                  "CMODEL",       "CKAT",          "CVIN",           "NROKP",
                                  "NPOJEMN",      "NILZAW",        "NILCYL",         "NRUZ",
                                  "NDATAPR",      "NSTANL",        "CKODZ",          "CPRZYG",
                                  "CMIEJDIM",     "CPRZESZKOL",    "NPRZETWDAN",     "NREDUKT",
                                  "NZBIORNIK",    "CNRZBR",        "CNRPROTZBR",     "NWIELOZ",
                                  "NOBWIEL",      "NZBIORNIK2",    "CNRZBR2",        "CNRPROTZBR2",
                                  "NWIELOZ2",     "NOBWIEL2",      "NZAWB",          "NWLEWG",
                                  "NELZAWLPG",    "NZFILTR",       "NECU",           "NPRZELS",
                                  "NSCG",         "NSTG",          "NWTRYSK",        "NWTRMAG",
                                  "NFILTRFL",     "NPRZEWGAZ",     "NPRZEWLPG",      "NCOJ",
                                  "NHCJ",         "NCOW",          "NHCW",           "NLAMBDA",
                                  "CVER",         "BUWAGI1",       "BUWAGI2",        "CITS",
                                  "COSMONT",      "COSMONTSTAN",   "NGENER",         "COJB",
                                  "COPB",         "HCJB",          "HCPB",           "LPB",
                                  "KONTROLAPDMI", "KONTROLAPDMIW", "KONTROLAPDMIDS", "KONTROLAPOMI",
                                  "ERRBENZ",      "UWAGIBENZ"};
    return n;
}

Profil profil(const TFDbf& s)
{
    const TDaneFirmy& f = s.DaneFirmy;
    return Profil{f.KodZ, f.FMiejsc, f.DataITS, f.NrITS, f.WerD, s.cUpowazniony};
}

void przeniesDrugiZbiornik(Dokumentacja& d)
{
    // The move happens only when tank 1 has id 0 and tank 2 has a positive id. A negative id in
    // tank 2 also leaves everything in place.
    if (d.slot(sZbiornik1).id != 0 || d.slot(sZbiornik2).id <= 0)
        return;
    // Tank, multivalve and housing move together. Each target is overwritten and each source reset
    // to a default Skladnik.
    for (auto [do_, z] : {std::pair{sZbiornik1, sZbiornik2}, std::pair{sWieloz1, sWieloz2},
                          std::pair{sObWiel1, sObWiel2}}) {
        d.slot(do_) = d.slot(z);
        d.slot(z) = Skladnik{};
    }
    d.typZbiornika[0] = d.typZbiornika[1];
    d.typZbiornika[1] = TypZbiornika{};
    d.nrZbr = d.nrZbr2;
    d.nrProtZbr = d.nrProtZbr2;
    d.nrZbr2.clear();
    d.nrProtZbr2.clear();
}

int liczba(const QString& tekst)
{
    bool ok = false;
    // " 42 " gives 42. "4x", an empty text, or a value that overflows int gives 0.
    const int n = tekst.trimmed().toInt(&ok);
    return ok ? n : 0;
}

int calkowita(double v)
{
    // std::lround rounds half away from zero: 2.5 gives 3 and -2.5 gives -3. A non-finite value
    // gives 0.
    return std::isfinite(v) ? int(std::lround(v)) : 0;
}

QString its(const QString& dataITS, const QString& nrITS)
{
    // A date shorter than ten characters is kept whole. The blank is always present, so two empty
    // inputs give " ".
    return dataITS.left(10) + u' ' + nrITS.trimmed();
}

QString stalyPrzecinek(double v)
{
    // Rounded half away from zero to four places, as the box's currency.
    const qint64 t = std::isfinite(v) ? qint64(std::llround(v * 10000.0)) : 0;
    // Written as -(t+1)+1 so the magnitude is formed without negating t itself, which for the most
    // negative qint64 would overflow. Example: -1.0 gives t = -10000 and a = 10000, so the text is
    // "-1.0000".
    const quint64 a = t < 0 ? quint64(-(t + 1)) + 1 : quint64(t);
    // A value that rounds to zero, such as -0.00004, loses its sign and gives "0.0000"; -0.5 gives
    // "-0.5000".
    return (t < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 10000) + u'.' +
           QStringLiteral("%1").arg(a % 10000, 4, 10, QLatin1Char('0'));
}

QVariantMap parametry(const Dokumentacja& wejscie, const Profil& p)
{
    // The move works on a copy, so the caller's documentation keeps the second tank where it was.
    Dokumentacja d = wejscie;
    przeniesDrugiZbiornik(d);
    auto id = [&](int slot) { return d.slot(slot).id; };

    QVariantMap m;
    m["NID"] = d.id;
    m["CNAZWISKO"] = d.nazwisko;
    m["CIMIE"] = d.imie;
    m["CMIASTO"] = d.miasto;
    m["CKODP"] = d.kodP;
    m["CULICA"] = d.ulica;
    m["CTEL"] = d.tel;
    m["CKOM"] = d.kom;
    m["CMAIL"] = d.mail;
    m["CNIP"] = d.nip;
    m["NPRZETWDAN"] = d.przetwDan;
    m["CNRREJ"] = d.nrRej;
    m["CMODEL"] = d.model;
    m["CVIN"] = d.vin;
    m["CPRZESZKOL"] = d.przeszkol;
    m["NIDMARKA"] = d.idMarka;
    m["CKAT"] = d.kat;
    m["NROKP"] = d.rokP;
    m["NPOJEMN"] = d.pojemn;
    m["NILZAW"] = d.ilZaw;
    m["NILCYL"] = d.ilCyl;
    m["NSTANL"] = d.stanL;
    m["NRUZ"] = d.ruz;
    m["NGENER"] = d.gener;
    m["NDATAPR"] = d.dataPR;
    // The workshop code, the place of drafting and the preparer come from the profile, not from
    // the documentation.
    m["CKODZ"] = p.kodZ;
    m["CPRZYG"] = p.upowazniony;
    m["CMIEJDIM"] = p.fMiejsc;

    m["NREDUKT"] = id(sRedukt);
    m["NECU"] = id(sECU);
    m["NSCG"] = id(sSCG);
    m["NWTRYSK"] = id(sWtrysk);
    m["NFILTRFL"] = id(sFiltrFl);
    m["NPRZEWGAZ"] = id(sPrzewGaz);
    m["NPRZEWLPG"] = id(sPrzewLPG);
    m["NWIELOZ"] = id(sWieloz1);
    m["NELZAWLPG"] = id(sElZaw);
    m["NZFILTR"] = id(sZFiltr);
    m["NPRZELS"] = id(sPrzelS);
    m["NSTG"] = id(sSTG);
    m["NWTRMAG"] = id(sWtrMag);
    m["NOBWIEL"] = id(sObWiel1);
    m["NWLEWG"] = id(sWlewG);
    m["NZAWB"] = id(sZawB);
    m["NZBIORNIK"] = id(sZbiornik1);
    m["NZBIORNIK2"] = id(sZbiornik2);
    m["NWIELOZ2"] = id(sWieloz2);
    m["NOBWIEL2"] = id(sObWiel2);

    m["CNRZBR"] = d.nrZbr;
    m["CNRPROTZBR"] = d.nrProtZbr;
    m["CNRZBR2"] = d.nrZbr2;
    m["CNRPROTZBR2"] = d.nrProtZbr2;

    // Only the three LPG gas values are sent as fixed-point text; the petrol values and the HC
    // readings go in as the documentation holds them.
    m["NCOJ"] = stalyPrzecinek(d.coJ);
    m["NCOW"] = stalyPrzecinek(d.coW);
    m["NLAMBDA"] = stalyPrzecinek(d.lambda);
    m["NHCJ"] = d.hcJ;
    m["NHCW"] = d.hcW;
    m["COJB"] = d.coJB;
    m["COPB"] = d.coPB;
    m["LPB"] = d.lPB;
    m["HCJB"] = d.hcJB;
    m["HCPB"] = d.hcPB;

    m["CVER"] = db::tekstWersji(p.werD);
    m["BUWAGI1"] = d.uwagi1;
    m["BUWAGI2"] = d.uwagi2;
    m["CITS"] = its(p.dataITS, p.nrITS);
    m["COSMONT"] = d.osMont;
    m["COSMONTSTAN"] = d.osMontStan;
    m["KONTROLAPDMI"] = d.kontrolaPdMI;
    m["KONTROLAPDMIW"] = d.kontrolaPdMIW;
    m["KONTROLAPOMI"] = d.kontrolaPoMI;
    m["KONTROLAPDMIDS"] = d.kontrolaPdMIDS;
    // Errors are stored only when the diagnostics found some.
    m["ERRBENZ"] = d.kontrolaPdMIDS == 0 ? QString() : d.errBenz;
    m["UWAGIBENZ"] = d.uwagiBenz;
    return m;
}

std::optional<ZnakSpoza> znakSpoza(const QVariantMap& parametry)
{
    for (const PoleTekstu& p : kPolaTekstu) {
        const QString tekst = parametry.value(QLatin1String(p.parametr)).toString();
        const qsizetype i = db::firstUnrepresentable(tekst);
        if (i < 0)
            continue;
        // A surrogate pair is reported whole so the message shows the real character. A lone high
        // surrogate at the end of the text is reported as one unit.
        const qsizetype n = tekst.at(i).isHighSurrogate() && i + 1 < tekst.size() &&
                                    tekst.at(i + 1).isLowSurrogate()
                                ? 2
                                : 1;
        return ZnakSpoza{QLatin1String(p.parametr), QString::fromUtf8(p.pole), tekst.mid(i, n)};
    }
    return std::nullopt;
}

QString komunikat(const ZnakSpoza& z)
{
    return QStringLiteral("Pole „%1” zawiera znak „%2”, którego nie można zapisać w bazie danych.")
        .arg(z.pole, z.znak);
}

// ------------------------------------------------ with the database

WynikZapisu zapisz(TFDbf& sesja, const Dokumentacja& d)
{
    // Both checks run before the transaction is opened, so a refused save touches no database
    // state.
    const QVariantMap par = parametry(d, profil(sesja));
    // Nothing is stored in place of a character the code page lacks.
    if (const std::optional<ZnakSpoza> z = znakSpoza(par))
        return {WynikZapisu::ZnakSpoza, 0, komunikat(*z)};
    // Nor anything the procedure would refuse or cut.
    if (const std::optional<PozaGranica> g = pozaGranica(par))
        return {WynikZapisu::PozaGranica, 0, g->komunikat};
    try {
        // commit is reached only after a non-negative NOK; every early return and exception leaves
        // without it.
        db::ZapisWTransakcji zapis(sesja.IBT2);
        int nOK = -1;
        {
            db::Procedure p(zapis.transakcja(), QStringLiteral("NOWY_DIM"));
            // QVariantMap iterates in key order, not in declaration order, so each parameter is
            // set by its name.
            for (auto it = par.cbegin(); it != par.cend(); ++it)
                p.set(it.key(), it.value());
            // NOK carries both outcomes: a negative value is a refusal, and otherwise it is the
            // row's id returned to the caller.
            nOK = p.execute().field(QStringLiteral("NOK")).asInt();
        }
        if (nOK < 0)
            return {WynikZapisu::Odmowa, 0, QStringLiteral("Błąd zapisu do bazy")};
        zapis.commit();
        return {WynikZapisu::Zapisany, nOK, QString()};
    } catch (const db::DbError& e) {
        // A lost connection gets its own message. Every other database failure gets the generic
        // text, as does any other std::exception.
        return {WynikZapisu::BladBazy, 0,
                e.connectionLost() ? tekstUtratyPolaczenia()
                                   : QStringLiteral("Błąd dostępu do bazy")};
    } catch (const std::exception&) {
        return {WynikZapisu::BladBazy, 0, QStringLiteral("Błąd dostępu do bazy")};
    }
}

std::optional<Dokumentacja> czytaj(TFDbf& sesja, int id)
{
    // Read in IBT1, the read transaction. No row means the documentation no longer exists.
    db::Statement q(sesja.IBT1, db::sql::listRowQuery(id));
    db::ResultSet rs = q.open();
    if (!rs.next())
        return std::nullopt;
    return zWiersza(rs);
}

Dokumentacja zWiersza(const db::Row& r)
{
    // Looked up by column name. A column the row lacks, such as NRDOK, gives an invalid QVariant
    // instead of failing.
    return Dokumentacja::zWiersza([&r](const QString& k) {
        const int i = r.indexOf(k);
        return i < 0 ? QVariant() : r.field(i).value();
    });
}

int statusWgKompletnosci(TFDbf& sesja, const Dokumentacja& d)
{
    // Statuses other than 0 and 1 are returned unchanged, without touching the database.
    if (d.stat != 0 && d.stat != 1)
        return d.stat;
    const bool kompletny = KplDane(d).isEmpty();
    // Example: stat 1 with a non-empty KplDane report gives kompletny false against true, so the
    // status is rewritten to 0.
    if (kompletny == (d.stat == 1))
        return d.stat;
    const int nowy = kompletny ? 1 : 0;
    db::ZapisWTransakcji zapis(sesja.IBT2);
    // Written only over the status it was read with: a status another
    // workstation set meanwhile (sent, cancelled) stands.
    db::Statement(zapis.transakcja(), db::sql::updateDimStat(nowy, d.id, d.stat)).execute();
    // Read back after the conditional update. If another workstation changed the status, the
    // update matched nothing and its status is returned; a vanished row returns d.stat.
    db::Statement q(zapis.transakcja(), db::sql::selectDimStat(d.id));
    db::ResultSet rs = q.open();
    const int teraz = rs.next() ? rs.field(0).asInt() : d.stat;
    rs.close();
    zapis.commit();
    return teraz;
}

std::optional<QString> NrDokWRoku(TFDbf& sesja, const std::function<void(int)>& proba)
{
    // The year is taken from the local date at the moment of the call.
    const int rok = QDate::currentDate().year();
    // One increment reads and writes the counter under its row lock, so a
    // retry always obtains a number no other workstation holds. Another
    // workstation numbering at the same moment makes the write fail at
    // once (the transactions do not wait); it is simply tried again.
    for (int n = 1; n <= kProbyNumeru; ++n) {
        // proba hears each attempt number from 1 to kProbyNumeru before that attempt runs.
        if (proba)
            proba(n);
        try {
            // A DbError is swallowed and the next attempt starts at once, with no delay between
            // tries.
            return db::formatNumberInYear(db::nextNumberInYear(sesja.IBT2, rok));
        } catch (const db::DbError&) {
        }
    }
    try {
        // The rollback itself may throw, so its error is swallowed and nullopt is still returned.
        sesja.IBT2.rollback();
    } catch (const db::DbError&) {
        // The transaction is gone either way.
    }
    return std::nullopt;
}

} // namespace trelix::zapis
