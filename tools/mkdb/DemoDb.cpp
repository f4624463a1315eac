/*
 * Builds a demo database: it runs a bundled dictionary SQL script, writes an encoded installation
 * profile, then generates pseudo-random installation records through the NOWY_DIM stored
 * procedure. writeDatabase creates the database, fillDatabase runs the script and writes the
 * profile in one transaction, and addRecords then reads the active dictionary IDs and feeds the
 * procedure one record at a time from a seeded generator. Records draw on the profile's users and
 * fitters and on fixed word lists, so a given seed yields the same sequence of values, while the
 * dates are set relative to the current day. addRecords picks only from IDs already in the tables,
 * so the dictionaries must be in place before it runs.
 */
#include "DemoDb.h"

#include "session/funkcje.h"
#include "db/Schema.h"
#include "db/Script.h"
#include "db/Sql.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QMap>

// Kept at global scope because Q_INIT_RESOURCE cannot be used inside a namespace;
// dictionariesScript calls it before opening the resource path.
static void initMkdbResources()
{
    Q_INIT_RESOURCE(mkdb);
}

namespace trelix::demo {

// Used both as the text of profile row 0 and as the encoding key, or key suffix, for every other
// profile row in writeProfile.
const QString kInstallationKey = QStringLiteral("DM7Q2XK9PL4MZ8RT5WB3NJ6HF1VCY0E");

const Profile& demoProfile()
{
    // Built once on first call. The four users and eight fitters are exactly as many as
    // profileRows keeps (rows 10–13 and 14–21), and addRecords also draws record authors and
    // fitters from these lists.
    static const Profile p{
        QStringLiteral("DEMO-001"),
        QStringLiteral("Auto-Gaz Serwis „Demo” Sp. z o.o."),
        QStringLiteral("Łódź"),
        QStringLiteral("ul. Piotrkowska 120"),
        QStringLiteral("90-006"),
        QStringLiteral("Łódź"),
        QStringLiteral("725-100-20-30"),
        QStringLiteral("2023-05-15"),
        QStringLiteral("0123"),
        QStringLiteral("2027-03-31"),
        {
            {QStringLiteral("ADMIN"), QStringLiteral("admin"), QStringLiteral("Jan Kowalski")},
            {QStringLiteral("MONIKA"), QStringLiteral("gaz2024"), QStringLiteral("Monika Nowak")},
            {QStringLiteral("PIOTR"), QStringLiteral("lpg123"), QStringLiteral("Piotr Wiśniewski")},
            {QStringLiteral("SERWIS"), QStringLiteral("serwis"),
             QStringLiteral("Zofia Żółkiewska")},
        },
        {
            {QStringLiteral("Andrzej Kamiński"), QStringLiteral("Mistrz")},
            {QStringLiteral("Tomasz Lewandowski"), QStringLiteral("Monter")},
            {QStringLiteral("Grzegorz Zieliński"), QStringLiteral("Monter")},
            {QStringLiteral("Paweł Szymański"), QString()},
            {QStringLiteral("Łukasz Woźniak"), QStringLiteral("Elektromechanik")},
            {QStringLiteral("Krzysztof Dąbrowski"), QStringLiteral("Praktykant")},
            {QStringLiteral("Marek Kozłowski"), QString()},
            {QStringLiteral("Dariusz Jankowski"), QStringLiteral("Kierownik")},
        },
    };
    return p;
}

namespace {

QString pad(const QString& s, int width)
{
    // Cuts first, then pads, so the result is always exactly width characters: pad("ABCDEFG", 5)
    // gives "ABCDE", and pad("AB", 5) gives "AB" followed by three spaces.
    return s.left(width).leftJustified(width, u' ');
}

} // namespace

// Lays the profile out as fixed-column text rows keyed by SYSU ID. Rows 7–9 are never produced,
// and the trailing field of each row is only cut to its maximum length, not padded.
QMap<int, QString> profileRows(const Profile& p, const QString& installationKey)
{
    QMap<int, QString> rows;
    rows[0] = installationKey;
    rows[1] = p.name.left(80);
    rows[2] = p.town.left(50);
    rows[3] = p.street.left(50);
    // A 6-character post code fills columns 1–6, so the post office name always starts at column 7
    // whatever length the code has.
    rows[4] = pad(p.postCode, 6) + p.postOffice.left(80); // 1-6, 7-86
    rows[5] = pad(p.code, 10) + u' ' + p.nip.left(15);    // 1-10, 12-26
    // Twenty leading spaces keep columns 1–20 of row 6 empty, so the ITS date starts at column 21.
    rows[6] = QString(20, u' ') + pad(p.itsDate, 10) + pad(p.itsNumber, 4) +
              p.analyserDate.left(10); // 21-30, 31-34, 35-44
    // Users beyond the fourth are dropped, because only IDs 10–13 are reserved for them; the
    // fitters loop below likewise stops at eight (IDs 14–21).
    for (int i = 0; i < p.users.size() && i < 4; ++i) {
        const User& u = p.users.at(i);
        rows[10 + i] = pad(u.login, 10) + pad(u.password, 15) + u.authorised.left(30);
    }
    for (int i = 0; i < p.fitters.size() && i < 8; ++i) {
        const Fitter& f = p.fitters.at(i);
        rows[14 + i] = pad(f.name, 40) + f.position.left(80);
    }
    return rows;
}

namespace {

QString dictionariesScript()
{
    initMkdbResources();
    QFile f(QStringLiteral(":/trelix/mkdb/demo_dictionaries.sql"));
    // Fails hard when the resource is absent, so no database is filled without its dictionaries.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("demo dictionaries resource missing");
    return QString::fromUtf8(f.readAll());
}

void writeProfile(db::Transaction& tra)
{
    db::Statement sys(tra, QStringLiteral("INSERT INTO Sys (VP, VD) VALUES (?, ?)"));
    // Records which schema and dictionary versions this database was built with.
    sys.bindAll({db::kSchemaVersion, kDictionaryVersion});
    sys.execute();

    db::Statement ins(tra, QStringLiteral("INSERT INTO SYSU (ID, A) VALUES (?, ?)"));
    // A QMap iterates in ascending key order, so the rows are inserted by increasing ID.
    const QMap<int, QString> rows = profileRows(demoProfile(), kInstallationKey);
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        const int id = it.key();
        // Row 0 uses the fixed cKluczStaly key, user rows 10–13 prefix their own ID to the
        // installation key (row 12 uses "12" followed by the key), and all remaining rows use the
        // installation key alone.
        QString key = kInstallationKey;
        if (id == 0)
            key = cKluczStaly;
        else if (id >= 10 && id <= 13)
            key = QString::number(id) + kInstallationKey;
        ins.bindAll({id, KodujTekst(it.value(), key)});
        ins.execute();
    }
}

// A small deterministic generator, so that the demo data is the same on
// every machine.
class Rng
{
public:
    // The seed is multiplied with 32-bit wraparound and offset by one, so seed 0 starts from state
    // 1. A zero state would make the shifts below return zero forever.
    explicit Rng(unsigned seed) : m_state(seed * 2654435761u + 1) {}
    unsigned next()
    {
        // Three xor-shift steps (13, 17, 5) move the state to its next value; the whole sequence
        // depends only on the seed.
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Maps next() onto lo..hi inclusive by remainder: in(1, 100) gives next() % 100 + 1.
    // chance(30) is true when that draw is 30 or less.
    int in(int lo, int hi) { return lo + int(next() % unsigned(hi - lo + 1)); }
    bool chance(int percent) { return in(1, 100) <= percent; }
    template <typename T> const T& pick(const QList<T>& list)
    {
        return list.at(in(0, int(list.size()) - 1));
    }

private:
    unsigned m_state;
};

const QStringList kSurnames = {
    "Nowak",       "Kowalski",  "Wiśniewski",  "Wójcik",     "Kowalczyk",  "Kamiński",
    "Lewandowski", "Zieliński", "Szymański",   "Woźniak",    "Dąbrowski",  "Kozłowski",
    "Jankowski",   "Mazur",     "Kwiatkowski", "Krawczyk",   "Piotrowski", "Grabowski",
    "Nowakowski",  "Pawłowski", "Michalski",   "Król",       "Wieczorek",  "Jabłoński",
    "Wróbel",      "Majewski",  "Olszewski",   "Stępień",    "Malinowski", "Jaworski",
    "Adamczyk",    "Dudek",     "Nowicki",     "Pająk",      "Górski",     "Sikora",
    "Walczak",     "Baran",     "Rutkowski",   "Michalak",   "Szewczyk",   "Ostrowski",
    "Tomaszewski", "Pietrzak",  "Zalewski",    "Wróblewski", "Jasiński",   "Zając",
    "Żak",         "Śliwa",     "Ćwik",        "Łuczak",     "O'Neill"};
const QStringList kNames = {
    "Jan",    "Anna",    "Piotr",    "Katarzyna", "Krzysztof", "Małgorzata", "Andrzej", "Agnieszka",
    "Tomasz", "Barbara", "Paweł",    "Ewa",       "Michał",    "Elżbieta",   "Marcin",  "Zofia",
    "Łukasz", "Jadwiga", "Grzegorz", "Józef",     "Stanisław", "Urszula",    "Bożena",  "Jerzy"};
const QStringList kCompanies = {"PHU",       "Transport", "Usługi Remontowe", "Taxi",
                                "Hurtownia", "Piekarnia", "Przewozy Osobowe", "Firma Handlowa"};
const QStringList kCompanyNames = {"Żuraw",        "Bałtyk",  "Pod Lipą", "Kaczmarek i Syn",
                                   "Złota Rączka", "Ekspres", "Mazowsze", "Świt"};
struct Town {
    const char* name;
    const char* post;
    const char* plate;
};
const QList<Town> kTowns = {
    {"Łódź", "90-001", "EL"},         {"Warszawa", "00-950", "WA"},
    {"Kraków", "30-001", "KR"},       {"Poznań", "60-001", "PO"},
    {"Wrocław", "50-001", "DW"},      {"Gdańsk", "80-001", "GD"},
    {"Zgierz", "95-100", "EZG"},      {"Pabianice", "95-200", "EPA"},
    {"Skierniewice", "96-100", "ES"}, {"Piotrków Trybunalski", "97-300", "EP"},
    {"Sieradz", "98-200", "ESI"},     {"Kutno", "99-300", "EKU"},
    {"Bełchatów", "97-400", "EBE"},   {"Zduńska Wola", "98-220", "EZD"}};
const QStringList kStreets = {"ul. Piotrkowska", "ul. Główna",   "ul. Polna",   "ul. Leśna",
                              "ul. Słoneczna",   "ul. Krótka",   "ul. Szkolna", "ul. Ogrodowa",
                              "al. Kościuszki",  "ul. Źródłowa", "ul. Łąkowa",  "ul. Żeromskiego"};
const QStringList kModels = {"Corolla", "Astra", "Octavia", "Focus",    "Golf",   "Megane", "Logan",
                             "Punto",   "Civic", "Accent",  "Ceed",     "Yaris",  "Passat", "Fabia",
                             "Clio",    "i30",   "Sandero", "Insignia", "Mondeo", "Superb"};
const QString kVinChars = QStringLiteral("ABCDEFGHJKLMNPRSTUVWXYZ0123456789");

// Returns the table's IDs, filtered to Act=1 unless activeOnly is false. The ORDER BY fixes the
// list order, so rng.pick on the result chooses the same ID for the same draw.
QList<int> ids(db::Transaction& tra, const QString& table, bool activeOnly = true)
{
    QList<int> out;
    db::Statement st(tra, QStringLiteral("SELECT ID FROM %1%2 ORDER BY ID")
                              .arg(table, activeOnly ? QStringLiteral(" WHERE Act=1") : QString()));
    db::ResultSet rs = st.open();
    while (rs.next())
        out.append(rs.field(0).asInt());
    return out;
}

struct Tank {
    int id;
    QList<int> groups;
};

} // namespace

void addRecords(db::Attachment& att, int count, unsigned seed,
                const std::function<void(int done)>& progress)
{
    // Zero or a negative count returns before any transaction is started, and progress is not
    // called.
    if (count <= 0)
        return;
    Rng rng(seed);
    const Profile& prof = demoProfile();
    db::Transaction tra(att);
    tra.start();

    // Maps each component table name to its active IDs; the slots_ table and the NREDUKT and
    // NOBWIEL picks below read from it.
    QHash<QString, QList<int>> dict;
    for (const char* t :
         {"REDUKTORY", "OBZAW", "ZAWB", "WLEWG", "ZAWGAZ", "ZFILTR", "ECU", "PRZELS", "SCG", "STG",
          "WTRYSK", "MGWTRYSK", "FILTRFL", "PRZEWGAZ", "PRZEWLPG"})
        dict.insert(QString::fromLatin1(t), ids(tra, QString::fromLatin1(t)));
    const QList<int> makes = ids(tra, QStringLiteral("MARKA"), false);
    QList<Tank> tanks;
    {
        db::Statement st(tra, QStringLiteral("SELECT ID, WielZ FROM Zbiorniki WHERE Act=1"));
        db::ResultSet rs = st.open();
        while (rs.next()) {
            Tank t{rs["ID"].asInt(), {}};
            // WielZ holds a comma-separated list of group IDs: "3, 5" becomes groups {3, 5}, and
            // empty entries are skipped.
            for (const QString& g : rs["WIELZ"].asString().split(u',', Qt::SkipEmptyParts))
                t.groups.append(g.trimmed().toInt());
            tanks.append(t);
        }
    }
    QHash<int, QList<int>> valvesByGroup;
    {
        db::Statement st(tra, QStringLiteral("SELECT ID, IDP FROM Wieloz WHERE Act=1"));
        db::ResultSet rs = st.open();
        while (rs.next())
            valvesByGroup[rs["IDP"].asInt()].append(rs["ID"].asInt());
    }
    // Collects the valves of every group the tank belongs to and picks one of them; a tank whose
    // groups have no active valve gets 0.
    auto valveFor = [&](const Tank& t) {
        QList<int> fit;
        for (int g : t.groups)
            fit += valvesByGroup.value(g);
        return fit.isEmpty() ? 0 : rng.pick(fit);
    };

    db::Procedure proc(tra, QStringLiteral("NOWY_DIM"));
    db::Statement setDate(tra, QStringLiteral("UPDATE DIM SET DataDim=? WHERE ID=?"));
    const QDate today = QDate::currentDate();
    // Counts numbers per year of the record's date; each counter starts at zero on every call, so
    // the first sent record of a year gets number 1.
    QMap<int, int> lastNumber; // year -> last number given out

    const QString ver = db::tekstWersji(QString::number(kDictionaryVersion));
    // The ITS date, a space and the trimmed ITS number, as stored in every record's CITS.
    const QString its = prof.itsDate + u' ' + prof.itsNumber.trimmed();

    // Every value comes from rng in a fixed order, so inserting, removing or reordering a draw
    // changes every record generated after it.
    for (int n = 0; n < count; ++n) {
        proc.clear();
        proc.set("NID", 0);
        const Town& town = rng.pick(kTowns);
        // Roughly 12% of owners are companies, with a company name, a contact person and a NIP in
        // place of surname and first name.
        const bool company = rng.chance(12);
        if (company) {
            proc.set("CNAZWISKO", rng.pick(kCompanies) + u' ' + rng.pick(kCompanyNames));
            proc.set("CIMIE", QStringLiteral("%1 %2").arg(rng.pick(kNames), rng.pick(kSurnames)));
            proc.set("CNIP", QStringLiteral("%1-%2-%3-%4")
                                 .arg(rng.in(100, 999))
                                 .arg(rng.in(100, 999))
                                 .arg(rng.in(10, 99))
                                 .arg(rng.in(10, 99)));
        } else {
            proc.set("CNAZWISKO", rng.pick(kSurnames));
            proc.set("CIMIE", rng.pick(kNames));
            proc.set("CNIP", QString());
        }
        proc.set("CMIASTO", QString::fromUtf8(town.name));
        proc.set("CKODP", QString::fromLatin1(town.post));
        proc.set("CULICA", QStringLiteral("%1 %2").arg(rng.pick(kStreets)).arg(rng.in(1, 250)));
        proc.set("CTEL", rng.chance(30) ? QStringLiteral("42 %1").arg(rng.in(6000000, 6999999))
                                        : QString());
        proc.set("CKOM", QStringLiteral("%1 %2 %3")
                             .arg(rng.in(500, 799))
                             .arg(rng.in(100, 999))
                             .arg(rng.in(100, 999)));
        proc.set("CMAIL",
                 rng.chance(40) ? QStringLiteral("klient%1@example.pl").arg(n) : QString());
        proc.set(
            "CNRREJ",
            QStringLiteral("%1 %2").arg(QString::fromLatin1(town.plate)).arg(rng.in(10000, 99999)));
        proc.set("NIDMARKA", makes.isEmpty() ? 0 : rng.pick(makes));
        proc.set("CMODEL", rng.pick(kModels));
        proc.set("CKAT", rng.chance(90) ? QStringLiteral("M1") : QStringLiteral("N1"));
        QString vin;
        for (int i = 0; i < 17; ++i)
            vin += kVinChars.at(rng.in(0, int(kVinChars.size()) - 1));
        proc.set("CVIN", vin);
        // The production year runs from 1993 to last year and drives NRUZ, NDATAPR and which
        // emission values apply.
        const int year = rng.in(1993, today.year() - 1);
        proc.set("NROKP", year);
        // Hundreds of cc less 0–2: a draw of 16 and 2 gives 1598.
        proc.set("NPOJEMN", rng.in(9, 30) * 100 - rng.in(0, 2));
        // 4 cylinders with 80% probability; otherwise 3 or 6 with equal chances. NILZAW is then 4
        // or 2 valves per cylinder.
        const int cyl = rng.chance(80) ? 4 : (rng.chance(50) ? 3 : 6);
        proc.set("NILCYL", cyl);
        proc.set("NILZAW", cyl * (rng.chance(70) ? 4 : 2));
        proc.set("NRUZ", year < 1996 ? rng.in(0, 1) : rng.in(1, 3));
        proc.set("NDATAPR", year < 1995 ? 0 : (year < 2004 ? 1 : 2)); // as `period` below
        proc.set("NSTANL", rng.in(20, 380) * 1000 + rng.in(0, 999));
        proc.set("CKODZ", prof.code);
        proc.set("CPRZYG", rng.pick(prof.users).authorised);
        proc.set("CMIEJDIM", prof.town);
        proc.set("CPRZESZKOL", QStringLiteral("%1 %2").arg(rng.pick(kNames), rng.pick(kSurnames)));
        proc.set("NPRZETWDAN", rng.in(0, 1));

        const Tank& t1 = rng.pick(tanks);
        proc.set("NREDUKT", rng.pick(dict["REDUKTORY"]));
        proc.set("NZBIORNIK", t1.id);
        proc.set("CNRZBR", QStringLiteral("%1/%2").arg(rng.in(100000, 999999)).arg(rng.in(18, 26)));
        proc.set("CNRPROTZBR", QStringLiteral("PO-%1").arg(rng.in(1000, 9999)));
        proc.set("NWIELOZ", valveFor(t1));
        proc.set("NOBWIEL", rng.pick(dict["OBZAW"]));
        // About 8% of records get a second tank; the others set its ID fields to 0 and its numbers
        // to empty strings.
        const bool second = rng.chance(8);
        if (second) {
            const Tank& t2 = rng.pick(tanks);
            proc.set("NZBIORNIK2", t2.id);
            proc.set("CNRZBR2",
                     QStringLiteral("%1/%2").arg(rng.in(100000, 999999)).arg(rng.in(18, 26)));
            proc.set("CNRPROTZBR2", QStringLiteral("PO-%1").arg(rng.in(1000, 9999)));
            proc.set("NWIELOZ2", valveFor(t2));
            proc.set("NOBWIEL2", rng.pick(dict["OBZAW"]));
        } else {
            for (const char* k : {"NZBIORNIK2", "NWIELOZ2", "NOBWIEL2"})
                proc.set(QString::fromLatin1(k), 0);
            proc.set("CNRZBR2", QString());
            proc.set("CNRPROTZBR2", QString());
        }
        const struct {
            const char* param;
            const char* table;
        } slots_[] = {{"NZAWB", "ZAWB"},        {"NWLEWG", "WLEWG"},     {"NELZAWLPG", "ZAWGAZ"},
                      {"NZFILTR", "ZFILTR"},    {"NECU", "ECU"},         {"NPRZELS", "PRZELS"},
                      {"NSCG", "SCG"},          {"NSTG", "STG"},         {"NWTRYSK", "WTRYSK"},
                      {"NWTRMAG", "MGWTRYSK"},  {"NFILTRFL", "FILTRFL"}, {"NPRZEWGAZ", "PRZEWGAZ"},
                      {"NPRZEWLPG", "PRZEWLPG"}};
        // An incomplete record misses some components.
        const bool incomplete = rng.chance(15);
        for (const auto& s : slots_)
            proc.set(QString::fromLatin1(s.param),
                     incomplete && rng.chance(30) ? 0
                                                  : rng.pick(dict[QString::fromLatin1(s.table)]));
        // Only what the registration period measures: before 07-1995 CO at
        // idle alone, after 04-2004 no HC; -1 marks what does not apply.
        const int period = year < 1995 ? 0 : (year < 2004 ? 1 : 2);
        // The value argument is evaluated before the lambda runs, so rng draws it even when -1 is
        // stored, keeping the draw sequence the same in every period. A 2010 car (period 2) stores
        // -1 for NHCJ and NHCW but a real NCOW.
        auto measured = [&](bool applies, const QVariant& v) { return applies ? v : QVariant(-1); };
        proc.set("NCOJ", rng.in(1, 30) / 100.0);
        proc.set("NHCJ", measured(period == 1, rng.in(5, 120)));
        proc.set("NCOW", measured(period > 0, rng.in(1, 25) / 100.0));
        proc.set("NHCW", measured(period == 1, rng.in(5, 100)));
        proc.set("NLAMBDA", measured(period > 0, rng.in(97, 103) / 100.0));
        proc.set("CVER", ver);
        proc.set("BUWAGI1", rng.chance(20) ? QStringLiteral("Zbiornik w miejscu koła zapasowego.")
                                           : QString());
        proc.set("BUWAGI2", rng.chance(10) ? QStringLiteral("Wlew gazu pod klapką paliwa; przewody "
                                                            "poprowadzone pod podłogą.")
                                           : QString());
        proc.set("CITS", its);
        const Fitter& f = rng.pick(prof.fitters);
        proc.set("COSMONT", f.name);
        proc.set("COSMONTSTAN", f.position);
        proc.set("NGENER", rng.in(1, 3));
        proc.set("COJB", rng.in(1, 30) / 100.0);
        proc.set("COPB", measured(period > 0, rng.in(1, 25) / 100.0));
        proc.set("HCJB", measured(period == 1, rng.in(5, 120)));
        proc.set("HCPB", measured(period == 1, rng.in(5, 100)));
        proc.set("LPB", measured(period > 0, rng.in(97, 103) / 100.0));
        proc.set("KONTROLAPDMI", 1);
        proc.set("KONTROLAPDMIW", 1);
        const bool errors = rng.chance(10);
        proc.set("KONTROLAPDMIDS", errors ? 1 : 0);
        proc.set("KONTROLAPOMI", incomplete ? 0 : 1);
        proc.set("ERRBENZ", errors ? QStringLiteral("P0171 mieszanka zbyt uboga") : QString());
        proc.set("UWAGIBENZ",
                 rng.chance(10) ? QStringLiteral("Silnik po wymianie rozrządu") : QString());

        // NOK is the ID the procedure returns for the new record; zero or less aborts the whole
        // run with a DbError.
        const int id = proc.execute()["NOK"].asInt();
        if (id <= 0)
            throw db::DbError(QStringLiteral("NOWY_DIM refused demo record %1").arg(n));

        // Status: incomplete records stay 0; complete ones are ready (1),
        // sent (2) or cancelled (4). Sent and cancelled ones carry a number
        // of the year they were made in.
        int stat = 0;
        if (!incomplete) {
            const int r = rng.in(1, 100);
            // A draw of 1–25 marks the record ready, 26–95 sent and 96–100 cancelled, so about 70%
            // of complete records are sent.
            stat = r <= 25 ? 1 : (r <= 95 ? 2 : 4);
        }
        // Sent and cancelled records date up to three years back, others up to 60 days.
        QDate made = today.addDays(-rng.in(0, 3 * 365));
        if (stat < 2)
            made = today.addDays(-rng.in(0, 60));
        // A record cannot predate its car's production year: a car from a given year with a draw
        // falling before that year is moved to 31 December of the car's year, or to today if that
        // day has not come yet.
        if (made.year() < year)
            made = QDate(year, 12, 31) < today ? QDate(year, 12, 31) : today;
        setDate.bindAll({made, id});
        setDate.execute();
        if (stat) {
            db::Statement(tra, db::sql::updateDimStat(stat, id)).execute();
        }
        if (stat >= 2) {
            // The number is stored padded to four digits with the two-digit year: the seventh
            // record made in 2024 gets "0007" and 24.
            const int nr = ++lastNumber[made.year()];
            db::Statement(tra, db::sql::updateDimNumber(QString::number(nr).rightJustified(4, u'0'),
                                                        made.year() % 100, id))
                .execute();
        }
        // Commits every 1000 records so one transaction does not grow with the whole run; for 2500
        // records progress reports 1000, 2000 and then 2500 after the final commit.
        if ((n + 1) % 1000 == 0) {
            tra.commit();
            tra.start();
            if (progress)
                progress(n + 1);
        }
    }
    // Stores the last number used for each year, so numbering continues after the demo records.
    for (auto it = lastNumber.constBegin(); it != lastNumber.constEnd(); ++it) {
        db::Statement st(tra,
                         QStringLiteral("UPDATE OR INSERT INTO NrDok (Rok, Nr) VALUES (?, ?)"));
        st.bindAll({it.key(), it.value()});
        st.execute();
    }
    tra.commit();
    if (progress)
        progress(count);
}

// The dictionary script and the profile rows are committed together, so a failure in either leaves
// neither behind.
void fillDatabase(db::Attachment& att)
{
    db::Transaction tra(att);
    db::runScript(tra, dictionariesScript());
    writeProfile(tra);
    tra.commit();
}

// Creates the database, fills dictionaries and profile, then adds records with the fixed seed
// 2402, so each run generates the same sequence of record values.
void writeDatabase(const db::ConnectParams& params, int records,
                   const std::function<void(int done)>& progress)
{
    db::Attachment att;
    db::createDatabase(att, params);
    fillDatabase(att);
    addRecords(att, records, 2402, progress);
    att.close();
}

} // namespace trelix::demo
