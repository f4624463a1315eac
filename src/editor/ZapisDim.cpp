/*
 * Turns an edited documentation (DaneDim) and a Profil into the named parameters of the save
 * statement and checks their text before saving. parametry copies the record, moves a lone second
 * tank into the first tank's place, converts the numeric texts, formats the gas CO and lambda as
 * four-place fixed-point text and builds the version and ITS texts. znakSpoza then walks the text
 * parameters in kPolaTekstu order for the first character that db::firstUnrepresentable reports,
 * and komunikat turns it into the message shown.
 */
#include "ZapisDim.h"

#include "app/UDb.h"
#include "db/Win1250.h"
#include "editor/NumericEditCore.h"

#include <cmath>

namespace trelix::zapis {

namespace {

// Text parameters and the caption of the field they come from.
struct PoleTekstu {
    const char* parametr;
    const char* pole;
};
// Only these parameters are checked by znakSpoza, and their order decides which field is reported
// when several hold such characters.
const PoleTekstu kPolaTekstu[] = {
    {"CNAZWISKO", "Nazwisko"},
    {"CIMIE", "Imię"},
    {"CMIASTO", "Miejscowość"},
    {"CKODP", "Kod pocztowy"},
    {"CULICA", "Ulica"},
    {"CTEL", "Telefon"},
    {"CKOM", "Tel. kom."},
    {"CMAIL", "e-mail"},
    {"CNIP", "NIP"},
    {"CNRREJ", "Nr rejestracyjny"},
    {"CMODEL", "Model"},
    {"CKAT", "Kategoria pojazdu"},
    {"CVIN", "Nr VIN"},
    {"CKODZ", "Kod zakładu"},
    {"CPRZYG", "Przygotował"},
    {"CMIEJDIM", "Miejsce sporządzenia DIM"},
    {"CPRZESZKOL", "Przeszkolony w zakresie eksploatacji instalacji"},
    {"CNRZBR", "Nr zbiornika 1"},
    {"CNRPROTZBR", "Nr protokołu zbiornika 1"},
    {"CNRZBR2", "Nr zbiornika 2"},
    {"CNRPROTZBR2", "Nr protokołu zbiornika 2"},
    {"CVER", "Wersja"},
    {"BUWAGI1", "Uwagi dotyczące pojazdu"},
    {"BUWAGI2", "Uwagi"},
    {"CITS", "ITS"},
    {"COSMONT", "Imię i nazwisko montera"},
    {"COSMONTSTAN", "Stanowisko montera"},
    {"ERRBENZ", "Zapisane błędy"},
    {"UWAGIBENZ", "Uwagi przed montażem"},
};

} // namespace

const QStringList& nazwyParametrow()
{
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

void przeniesDrugiZbiornik(DaneDim& d)
{
    // Moves only when slot 1 is exactly 0 and slot 2 positive. Example: tank slots 0 and 17 become
    // 17 and 0, with the sWieloz and sObWiel slots and both number texts moved alike and the
    // second set cleared.
    if (d.slot[sZbiornik1] != 0 || d.slot[sZbiornik2] <= 0)
        return;
    d.slot[sZbiornik1] = d.slot[sZbiornik2];
    d.slot[sWieloz1] = d.slot[sWieloz2];
    d.slot[sObWiel1] = d.slot[sObWiel2];
    d.nrZbr = d.nrZbr2;
    d.nrProtZbr = d.nrProtZbr2;
    d.slot[sZbiornik2] = 0;
    d.slot[sWieloz2] = 0;
    d.slot[sObWiel2] = 0;
    d.nrZbr2.clear();
    d.nrProtZbr2.clear();
}

int liczba(const QString& tekst)
{
    bool ok = false;
    // Surrounding blanks are ignored; text that is not a whole number, such as 1.6 or an empty
    // field, gives 0.
    const int n = tekst.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString wersja(const QString& werD)
{
    // Example: werD 2.1.3 gives TRX, then kWersja, then D213.
    return QStringLiteral("TRX") + QString::number(kWersja) + QStringLiteral("D") +
           QString(werD).remove(u'.');
}

QString its(const QString& dataITS, const QString& nrITS)
{
    // The first ten characters of the date, a blank, then the trimmed number; with both empty the
    // result is a single blank.
    return dataITS.left(10) + u' ' + nrITS.trimmed();
}

QString stalyPrzecinek(double v)
{
    const qint64 t = Currency::fromDouble(v).tenThousandths;
    // The magnitude is taken in unsigned arithmetic as -(t+1)+1, which stays in range even for the
    // most negative qint64.
    const quint64 a = t < 0 ? quint64(-(t + 1)) + 1 : quint64(t);
    // Example: -5000 ten-thousandths gives -0.5000, and 10300 gives 1.0300.
    return (t < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 10000) + u'.' +
           QStringLiteral("%1").arg(a % 10000, 4, 10, QLatin1Char('0'));
}

QVariantMap parametry(const DaneDim& wejscie, const Profil& p)
{
    // Works on a copy, so the caller's record keeps its second tank where it was.
    DaneDim d = wejscie;
    przeniesDrugiZbiornik(d);
    // lround rounds halves away from zero: an HC of 2.5 is sent as 3 and -2.5 as -3.
    auto calk = [](double v) { return int(std::lround(v)); };
    auto id = [&](int slot) { return d.slot[size_t(slot)]; };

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
    m["NROKP"] = liczba(d.rokP);
    m["NPOJEMN"] = liczba(d.pojemn);
    m["NILZAW"] = liczba(d.ilZaw);
    m["NILCYL"] = liczba(d.ilCyl);
    m["NSTANL"] = liczba(d.stanL);
    m["NRUZ"] = d.ruz;
    m["NGENER"] = d.gener;
    m["NDATAPR"] = d.dataPR;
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

    // The gas CO and lambda go as fixed-point text, while the petrol COJB, COPB and LPB go as
    // plain doubles and the HC values as whole numbers.
    m["NCOJ"] = stalyPrzecinek(d.coJ);
    m["NCOW"] = stalyPrzecinek(d.coW);
    m["NLAMBDA"] = stalyPrzecinek(d.lambda);
    m["NHCJ"] = calk(d.hcJ);
    m["NHCW"] = calk(d.hcW);
    m["COJB"] = d.coJB;
    m["COPB"] = d.coPB;
    m["LPB"] = d.lPB;
    m["HCJB"] = calk(d.hcJB);
    m["HCPB"] = calk(d.hcPB);

    m["CVER"] = wersja(p.werD);
    m["BUWAGI1"] = d.uwagi1;
    m["BUWAGI2"] = d.uwagi2;
    m["CITS"] = its(p.dataITS, p.nrITS);
    m["COSMONT"] = d.osMont;
    m["COSMONTSTAN"] = d.osMontStan;
    m["KONTROLAPDMI"] = d.kontrolaPdMI ? 1 : 0;
    m["KONTROLAPDMIW"] = d.kontrolaPdMIW ? 1 : 0;
    m["KONTROLAPOMI"] = d.kontrolaPoMI ? 1 : 0;
    // 0 for no errors, 1 for errors, -1 when neither is set; KplDane reports -1, and 1 with an
    // empty ERRBENZ, as missing check data.
    m["KONTROLAPDMIDS"] = d.brakBledow ? 0 : d.bledy ? 1 : -1;
    // Sent empty whenever brakBledow is set, whatever errBenz holds.
    m["ERRBENZ"] = d.brakBledow ? QString() : d.errBenz;
    m["UWAGIBENZ"] = d.uwagiBenz;
    return m;
}

std::optional<ZnakSpoza> znakSpoza(const QVariantMap& parametry)
{
    for (const PoleTekstu& p : kPolaTekstu) {
        const QString tekst = parametry.value(QLatin1String(p.parametr)).toString();
        // A negative index means every character of the text can be stored; a parameter absent
        // from the map reads as empty text.
        const qsizetype i = db::firstUnrepresentable(tekst);
        if (i < 0)
            continue;
        // A valid surrogate pair is taken whole, so the message shows the complete character
        // rather than half of it.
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

} // namespace trelix::zapis
