// Upgrading databases of the older program versions: every version reaches
// the schema of a fresh database (compared with one made by trelix-mkdb)
// with its rows kept and the new columns filled as each step says; only the
// steps a version lacks run; a failed upgrade runs again to the end; the
// library's entry points report failures instead of throwing; the real
// program starts on a version-1200 database. Embedded and through the
// server.
#include "OpisSchematu.h"
#include "StaraBaza.h"
#include "common/Stanowisko.h"
#include "common/TestDb.h"
#include "DemoDb.h"

#include "db/Migracje.h"
#include "db/Schema.h"
#include "migrate/Migracja.h"

#include <QDir>
#include <QLibrary>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace trelix;

namespace {

// Tools and libraries are looked up beside the test executable, so they have to be built into the
// same directory.
QString bin(const QString& nazwa)
{
    return QCoreApplication::applicationDirPath() + u'/' + nazwa;
}

// Reads the schema version stored in SYS.VP through an attachment of its own, which closes on
// return. This makes it usable right after an upgrade call that threw.
int vp(const db::ConnectParams& p)
{
    db::Attachment att = test::attach(p);
    return test::jedna(att, QStringLiteral("SELECT VP FROM SYS")).toInt();
}

// RDB$FORMAT of a table changes when its structure is altered, so comparing it before and after an
// upgrade shows whether the upgrade touched DIM.
int formatDim(db::Attachment& att)
{
    return test::jedna(att, QStringLiteral("SELECT RDB$FORMAT FROM RDB$RELATIONS "
                                           "WHERE RDB$RELATION_NAME = 'DIM'"))
        .toInt();
}

// Each row becomes one string with its fields joined by "/" and NULL written as "null"; a row (1,
// NULL) gives "1/null". Unlike dopisz, values are not simplified, so tests compare the exact text.
QStringList kolumna(db::Attachment& att, const QString& sql)
{
    db::Transaction tra(att);
    tra.start();
    db::Statement q(tra, sql);
    db::ResultSet rs = q.open();
    QStringList out;
    while (rs.next()) {
        QStringList pola;
        for (int i = 0; i < rs.count(); ++i)
            pola.append(rs.field(i).isNull() ? QStringLiteral("null") : rs.field(i).asString());
        out.append(pola.join(u'/'));
    }
    rs.close();
    tra.commit();
    return out;
}

// Rewrites the system-scope settings that the library entry point is expected to read. clear()
// first removes the keys left by the previous case. A null string leaves its key out, while an
// empty but non-null one (QString("")) writes the key with an empty value, and biblioteka tests
// both.
void ustawInstalacje(const QString& path, const QString& dataPath)
{
    QSettings reg(QSettings::SystemScope, QStringLiteral("Velgora"), QStringLiteral("Trelix"));
    reg.clear();
    if (!path.isNull())
        reg.setValue(QStringLiteral("Path"), path);
    if (!dataPath.isNull())
        reg.setValue(QStringLiteral("DataPath"), dataPath);
    reg.sync();
}

} // namespace

// m_swiezy is the description of the reference database. It is filled once in initTestCase, and
// every upgrade test compares its result with it.
class TstMigracja : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void bezIstniejacychKolumn_data();
    void bezIstniejacychKolumn();
    void doWersjiBiezacej_data();
    void doWersjiBiezacej();
    void pojemnosc_data();
    void pojemnosc();
    void bezKolumnyPojemnosci();
    void powtorzeniePoBledzie();
    void biblioteka();
    void programNaStarejBazie();

private:
    db::ConnectParams stara(const QString& nazwa, const starabaza::Opcje& o);

    test::TestDb m_db;
    QTemporaryDir m_ustawienia;
    QStringList m_swiezy;
};

// Has to finish before any other slot, since they all rely on m_swiezy. setPath points
// system-scope settings into a temporary directory, so ustawInstalacje never touches the machine's
// real settings. An existing user makes addUser throw DbError, which is swallowed so the setup can
// run again against the same server.
void TstMigracja::initTestCase()
{
    TRELIX_REQUIRE_DB(m_db);
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, m_ustawienia.path());
    if (test::serverMode()) {
        // Old databases are the program user's own (the upgrade alters
        // them as that user), so the test server lets it create some.
        db::ConnectParams sysdba;
        sysdba.user = QStringLiteral("SYSDBA");
        sysdba.password = test::sysdbaPassword();
        try {
            db::addUser(test::serverName(), sysdba.user, sysdba.password, db::kDbUser,
                        db::kDbPassword);
        } catch (const db::DbError&) {
            // already there
        }
        sysdba.database = test::serverName() + u':' +
                          qEnvironmentVariable("TRELIX_TEST_SERVER_DIR") +
                          QStringLiteral("/security3.fdb");
        db::Attachment sec = test::attach(sysdba);
        sec.executeImmediate(QStringLiteral("GRANT CREATE DATABASE TO USER TRELIX"));
        sec.close();
    }
    // The reference: a fresh database as the program's tool writes it.
    const db::ConnectParams swieza = m_db.paramsFor(QStringLiteral("swieza.fdb"));
    // The reference is made by the tool itself rather than by the test's own code. It gets two
    // minutes, and its standard error becomes the failure message.
    QProcess mkdb;
    mkdb.start(bin(QStringLiteral("trelix-mkdb")), {swieza.database});
    QVERIFY(mkdb.waitForFinished(120000));
    QVERIFY2(mkdb.exitCode() == 0, mkdb.readAllStandardError().constData());
    db::Attachment att = test::attach(swieza);
    m_swiezy = test::opisSchematu(att);
    // Guards against a reference so short, for instance an empty schema, that matching it would
    // prove little.
    QVERIFY(m_swiezy.size() > 200);
}

// utworz gets a default-constructed attachment, which dodajPrzyklad then uses to add the sample
// rows for o.wersja. The attachment is closed before returning, so every test attaches afresh.
db::ConnectParams TstMigracja::stara(const QString& nazwa, const starabaza::Opcje& o)
{
    const db::ConnectParams p = m_db.paramsFor(nazwa);
    db::Attachment att;
    starabaza::utworz(att, p, o);
    starabaza::dodajPrzyklad(att, o.wersja);
    att.close();
    return p;
}

// Each row gives a statement, the columns already in the table and the expected result. ADD
// clauses for existing columns are dropped, and names match regardless of case ("Zbiornik2"
// against "ZBIORNIKI2" is not the point; "Zbiornik2" against "ZBIORNIK2" is). An empty result
// means every clause was dropped. Statements that are not ADD come back unchanged even when their
// column exists.
void TstMigracja::bezIstniejacychKolumn_data()
{
    QTest::addColumn<QString>("instrukcja");
    QTest::addColumn<QStringList>("sa");
    QTest::addColumn<QString>("wynik");
    QTest::newRow("one new column") << "ALTER TABLE DIM ADD RUZ SMALLINT" << QStringList{"ID"}
                                    << "ALTER TABLE DIM ADD RUZ SMALLINT";
    QTest::newRow("its column is there")
        << "ALTER TABLE DIM ADD RUZ SMALLINT" << QStringList{"ID", "RUZ"} << QString();
    QTest::newRow("names in any case") << "ALTER TABLE DIM ADD Zbiornik2 INTEGER"
                                       << QStringList{"ZBIORNIK2"} << QString();
    // COJB and LPB exist, so only the HCJB and ERRBENZ clauses remain, still joined by ",\n" after
    // the "ALTER TABLE DIM" line.
    QTest::newRow("several, some there")
        << "ALTER TABLE DIM\nADD COJB NUMERIC(5,2),\nADD HCJB SMALLINT,\nADD LPB NUMERIC(5,2),\n"
           "ADD ERRBENZ VARCHAR(40) CHARACTER SET WIN1250 COLLATE PXW_PLK"
        << QStringList{"COJB", "LPB"}
        << "ALTER TABLE DIM\nADD HCJB SMALLINT,\nADD ERRBENZ VARCHAR(40) CHARACTER SET WIN1250 "
           "COLLATE PXW_PLK";
    QTest::newRow("several, all there")
        << "ALTER TABLE DIM\nADD COJB NUMERIC(5,2),\nADD HCJB SMALLINT"
        << QStringList{"COJB", "HCJB"} << QString();
    QTest::newRow("not an ADD") << "alter table DIM alter RUZ position 21" << QStringList{"RUZ"}
                                << "alter table DIM alter RUZ position 21";
    QTest::newRow("type change") << "ALTER TABLE ECU ALTER COLUMN NAZWA TYPE VARCHAR(50)"
                                 << QStringList{"NAZWA"}
                                 << "ALTER TABLE ECU ALTER COLUMN NAZWA TYPE VARCHAR(50)";
}

void TstMigracja::bezIstniejacychKolumn()
{
    QFETCH(QString, instrukcja);
    QFETCH(QStringList, sa);
    QFETCH(QString, wynik);
    QCOMPARE(migrate::bezIstniejacychKolumn(instrukcja, QSet<QString>(sa.begin(), sa.end())),
             wynik);
}

// There is one row per older version. Versions 1200 to 1204 expect ustawione and kontroleKroku in
// the petrol and check columns; 1601 and later expect wlasneB and wlasneK. RUZ/GENER is "2/3" for
// 1200, "1/2" for 1201 and "1/5" for the rest.
void TstMigracja::doWersjiBiezacej_data()
{
    QTest::addColumn<int>("wersja");
    // What the rows hold afterwards: RUZ/GENER, the five petrol values,
    // the four checks.
    QTest::addColumn<QString>("ruzGener");
    QTest::addColumn<QString>("benzyna");
    QTest::addColumn<QString>("kontrole");
    const QString ustawione = QStringLiteral("-1/-1/-1/-1/-1");
    const QString kontroleKroku = QStringLiteral("1/1/0/1");
    const QString wlasneB = QStringLiteral("0.25/0.5/10/20/1.01");
    const QString wlasneK = QStringLiteral("0/0/1/0");
    QTest::newRow("1200") << 1200 << "2/3" << ustawione << kontroleKroku;
    QTest::newRow("1201") << 1201 << "1/2" << ustawione << kontroleKroku;
    QTest::newRow("1204") << 1204 << "1/5" << ustawione << kontroleKroku;
    QTest::newRow("1601") << 1601 << "1/5" << wlasneB << wlasneK;
    QTest::newRow("2202") << 2202 << "1/5" << wlasneB << wlasneK;
    QTest::newRow("2401") << 2401 << "1/5" << wlasneB << wlasneK;
}

void TstMigracja::doWersjiBiezacej()
{
    QFETCH(int, wersja);
    QFETCH(QString, ruzGener);
    QFETCH(QString, benzyna);
    QFETCH(QString, kontrole);
    starabaza::Opcje o;
    o.wersja = wersja;
    // Each version gets its own file, so the rows never share a database.
    const db::ConnectParams p = stara(QStringLiteral("v%1.fdb").arg(wersja), o);
    int formatPrzed = 0;
    {
        db::Attachment att = test::attach(p);
        formatPrzed = formatDim(att);
    }

    QCOMPARE(migrate::zmienWersje(p.database), db::kSchemaVersion);

    db::Attachment att = test::attach(p);
    QCOMPARE(test::jedna(att, QStringLiteral("SELECT VP FROM SYS")).toInt(), 2402);
    const QStringList opis = test::opisSchematu(att);
    QVERIFY2(opis == m_swiezy, qPrintable(test::roznica(opis, m_swiezy)));
    // A version that had the second tank gets no change of DIM at all.
    QCOMPARE(formatDim(att) == formatPrzed, wersja >= 2401);

    // The old rows, kept, with the new columns as the steps fill them.
    QCOMPARE(kolumna(att, QStringLiteral("SELECT NAZWISKO, IMIE, MIASTO FROM DIM ORDER BY ID")),
             (QStringList{"Żółkiewska/Łucja/Łódź", "Kowalski/Jan/Gdańsk",
                          "Ślęzak/Mścisław/Częstochowa"}));
    for (const QString& w : kolumna(att, QStringLiteral("SELECT RUZ, GENER FROM DIM")))
        QCOMPARE(w, ruzGener);
    // Brings the numeric text to a canonical form before comparing: "-1.00" becomes "-1", trailing
    // zeros after the point are removed and then a bare trailing point is removed. So "10.00"
    // becomes "10." and then "10", "0.250" becomes "0.25", and "1.01" stays as it is.
    for (const QString& w : kolumna(att, QStringLiteral("SELECT COJB, COPB, HCJB, HCPB, LPB FROM DIM")))
        QCOMPARE(w.split(u'/').replaceInStrings(QStringLiteral("-1.00"), QStringLiteral("-1"))
                     .replaceInStrings(QRegularExpression(QStringLiteral("(\\.\\d*?)0+$")), QStringLiteral("\\1"))
                     .replaceInStrings(QRegularExpression(QStringLiteral("\\.$")), QString())
                     .join(u'/'),
                 benzyna);
    for (const QString& w : kolumna(att, QStringLiteral("SELECT KONTROLAPDMI, KONTROLAPDMIW, "
                                                        "KONTROLAPDMIDS, KONTROLAPOMI FROM DIM")))
        QCOMPARE(w, kontrole);
    QCOMPARE(kolumna(att, QStringLiteral("SELECT V FROM ZBIORNIKI ORDER BY ID")),
             (QStringList{"60.0", "45.0"}));

    // The procedure takes the second tank, as the program's user.
    {
        db::Transaction tra(att);
        tra.start();
        // Runs the procedure through the program user's attachment. The id returned in NOK must
        // lie past the three sample rows.
        db::Procedure nowy(tra, QStringLiteral("NOWY_DIM"));
        nowy.set(QStringLiteral("NID"), 0);
        nowy.set(QStringLiteral("CNAZWISKO"), QStringLiteral("Łukasiewicz"));
        nowy.set(QStringLiteral("NZBIORNIK2"), 2);
        nowy.set(QStringLiteral("CNRZBR2"), QStringLiteral("ZB2-Ł"));
        const int id = nowy.execute()[QStringLiteral("NOK")].asInt();
        tra.commit();
        QVERIFY2(id > 3, qPrintable(QString::number(id)));
        // Reading through V_DIM checks that the view joins the tank name for ZBIORNIK2 = 2.
        QCOMPARE(kolumna(att, QStringLiteral("SELECT NAZWISKO, ZBIORNIK2, NRZBR2, ZBIORNIKNAZ2 "
                                             "FROM V_DIM WHERE ID = %1")
                                  .arg(id)),
                 QStringList{"Łukasiewicz/2/ZB2-Ł/Toroid 600/45 l wewnętrzny"});
    }
    // Text columns added by the upgrade sort by Polish rules: Ł between L
    // and M, not after every plain letter.
    att.executeImmediate(QStringLiteral("UPDATE DIM SET NRZBR2 = CASE ID WHEN 1 THEN 'Mazur' "
                                        "WHEN 2 THEN 'Łata' WHEN 3 THEN 'Lis' ELSE NRZBR2 END"));
    // The sorted order only comes out as "Lis", "Łata", "Mazur" if the new column has a Polish
    // collation.
    QCOMPARE(kolumna(att, QStringLiteral("SELECT NRZBR2 FROM DIM WHERE ID <= 3 ORDER BY NRZBR2")),
             (QStringList{"Lis", "Łata", "Mazur"}));
}

// Rows for the type of ZBIORNIKI.V in a version-1201 database. 214748364 as INTEGER is accepted,
// while 300000000 as INTEGER and any DOUBLE PRECISION value are refused.
void TstMigracja::pojemnosc_data()
{
    QTest::addColumn<QString>("typ");
    QTest::addColumn<QString>("wartosc"); // of the second tank, as SQL
    QTest::addColumn<QString>("wynik");   // V of the second tank after; empty when refused
    QTest::newRow("INTEGER") << "INTEGER" << "45" << "45.0";
    QTest::newRow("INTEGER, largest that fits") << "INTEGER" << "214748364" << "214748364.0";
    QTest::newRow("SMALLINT") << "SMALLINT" << "45" << "45.0";
    QTest::newRow("NUMERIC(4,1)") << "NUMERIC(4,1)" << "45.5" << "45.5";
    QTest::newRow("already NUMERIC(5,1)") << "NUMERIC(5,1)" << "45.5" << "45.5";
    QTest::newRow("INTEGER too large") << "INTEGER" << "300000000" << "";
    QTest::newRow("DOUBLE PRECISION") << "DOUBLE PRECISION" << "45.25" << "";
}

void TstMigracja::pojemnosc()
{
    QFETCH(QString, typ);
    QFETCH(QString, wartosc);
    QFETCH(QString, wynik);
    starabaza::Opcje o;
    o.wersja = 1201;
    o.typPojemnosci = typ;
    // Every row uses the same file name. The scope guard drops the database on every way out of
    // the function, so the next row can create it again.
    const db::ConnectParams p = stara(QStringLiteral("v.fdb"), o);
    auto usun = qScopeGuard([&] {
        db::Attachment a = test::attach(p);
        a.drop();
    });
    {
        db::Attachment att = test::attach(p);
        att.executeImmediate(QStringLiteral("UPDATE ZBIORNIKI SET V = %1 WHERE ID = 2").arg(wartosc));
    }
    // In a refused case the upgrade throws BladMigracji before anything changes. VP stays 1201 and
    // the second tank's row is still there.
    if (wynik.isEmpty()) {
        // Refused before anything changed: the version and the values stay.
        QVERIFY_THROWS_EXCEPTION(migrate::BladMigracji, migrate::zmienWersje(p.database));
        QCOMPARE(vp(p), 1201);
        db::Attachment att = test::attach(p);
        QCOMPARE(kolumna(att, QStringLiteral("SELECT V FROM ZBIORNIKI WHERE ID = 2")).size(), 1);
        return;
    }
    QCOMPARE(migrate::zmienWersje(p.database), 2402);
    db::Attachment att = test::attach(p);
    QCOMPARE(kolumna(att, QStringLiteral("SELECT V FROM ZBIORNIKI ORDER BY ID")),
             (QStringList{"60.0", wynik}));
    const QStringList opis = test::opisSchematu(att);
    QVERIFY2(opis == m_swiezy, qPrintable(test::roznica(opis, m_swiezy)));
}

// "-" as typPojemnosci is expected to leave ZBIORNIKI.V out. The upgrade is expected to throw
// DbError naming Z.V, with VP stopping at 2202: the steps before the view were committed and are
// kept.
void TstMigracja::bezKolumnyPojemnosci()
{
    // No ZBIORNIKI.V: the type change has nothing to do and the version
    // moves on; the current view needs the column, so the upgrade stops
    // there with the server's message.
    starabaza::Opcje o;
    o.wersja = 1201;
    o.typPojemnosci = QStringLiteral("-");
    const db::ConnectParams p = stara(QStringLiteral("bezv.fdb"), o);
    try {
        migrate::zmienWersje(p.database);
        QFAIL("the view without ZBIORNIKI.V was accepted");
    } catch (const db::DbError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("Z.V")), qPrintable(e.message()));
    }
    QCOMPARE(vp(p), 2202);
}

// An uncommitted UPDATE on another attachment makes the upgrade fail with DbError. Afterwards VP
// is still 1200, yet DIM already has RUZ, so the second run starts on a table that the first run
// partly changed.
void TstMigracja::powtorzeniePoBledzie()
{
    starabaza::Opcje o;
    o.wersja = 1200;
    const db::ConnectParams p = stara(QStringLiteral("blad.fdb"), o);

    // Another workstation holds a change of a documentation: the first
    // step's UPDATE of every row meets it and fails.
    db::Attachment inne = test::attach(p);
    db::Transaction zmiana(inne);
    zmiana.start();
    db::Statement(zmiana, QStringLiteral("UPDATE DIM SET NAZWISKO = NAZWISKO WHERE ID = 2")).execute();
    QVERIFY_THROWS_EXCEPTION(db::DbError, migrate::zmienWersje(p.database));
    {
        db::Attachment att = test::attach(p);
        QCOMPARE(test::jedna(att, QStringLiteral("SELECT VP FROM SYS")).toInt(), 1200);
        QCOMPARE(test::jedna(att, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE "
                                                 "RDB$RELATION_NAME='DIM' AND RDB$FIELD_NAME='RUZ'"))
                     .toInt(),
                 1);
    }
    // Until this rollback releases the row, a second upgrade would fail the same way.
    zmiana.rollback();

    // Once it is gone, the next start finishes the job from there.
    QCOMPARE(migrate::zmienWersje(p.database), 2402);
    db::Attachment att = test::attach(p);
    // DISTINCT collapses the rows to the single "2/3" that every version-1200 row gets.
    QCOMPARE(kolumna(att, QStringLiteral("SELECT DISTINCT RUZ, GENER FROM DIM")), QStringList{"2/3"});
    const QStringList opis = test::opisSchematu(att);
    QVERIFY2(opis == m_swiezy, qPrintable(test::roznica(opis, m_swiezy)));
    // inne is closed only at the end, after its transaction was rolled back.
    inne.close();
}

// QLibrary adds the platform's suffix to the name. The function pointer types have to match the
// library's exports, because resolve() checks only the names.
void TstMigracja::biblioteka()
{
    QLibrary lib(bin(QStringLiteral("libTrelix01")));
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    using VerDLLFn = qint16 (*)();
    using ZmWersjeFn = bool (*)(quint32);
    const auto verDll = reinterpret_cast<VerDLLFn>(lib.resolve("VerDLL"));
    const auto zmWersje = reinterpret_cast<ZmWersjeFn>(lib.resolve("ZmWersje"));
    QVERIFY(verDll && zmWersje);
    QCOMPARE(verDll(), qint16(2402));

    starabaza::Opcje o;
    o.wersja = 2202;
    const db::ConnectParams p = stara(QStringLiteral("lib.fdb"), o);

    // No program folder recorded: no upgrade, even with the database named.
    ustawInstalacje(QString(), p.database);
    QVERIFY(!zmWersje(0));
    ustawInstalacje(QString(""), p.database);
    QVERIFY(!zmWersje(0));
    QCOMPARE(vp(p), 2202);
    // No database named, or none there: false, not an exception.
    ustawInstalacje(QStringLiteral("/opt/trelix/"), QString());
    QVERIFY(!zmWersje(0));
    ustawInstalacje(QStringLiteral("/opt/trelix/"), m_db.paramsFor(QStringLiteral("brak.fdb")).database);
    QVERIFY(!zmWersje(0));

    // Another workstation still uses the procedure that the upgrade
    // re-creates: refused, and the next start finishes.
    ustawInstalacje(QStringLiteral("/opt/trelix/"), p.database);
    {
        db::Attachment inne = test::attach(p);
        db::Transaction tra(inne);
        tra.start();
        db::Procedure nowy(tra, QStringLiteral("NOWY_DIM"));
        nowy.set(QStringLiteral("NID"), 0);
        nowy.set(QStringLiteral("CNAZWISKO"), QStringLiteral("Inne stanowisko"));
        QVERIFY(nowy.execute()[QStringLiteral("NOK")].asInt() > 0);
        QVERIFY(!zmWersje(0));
        QCOMPARE(vp(p), 2202);
        tra.commit();
    }
    QVERIFY(zmWersje(0));
    QCOMPARE(vp(p), 2402);
    db::Attachment att = test::attach(p);
    const QStringList opis = test::opisSchematu(att);
    QVERIFY2(opis == m_swiezy, qPrintable(test::roznica(opis, m_swiezy)));
    att.close();
    // The attachment is closed before unloading the library.
    lib.unload();
}

// Copies 25 demo records into a version-1200 database and starts the program helper with "lista"
// and settings naming that database. It expects "lista 25" on standard output and VP 2402
// afterwards, so the program must have upgraded the database when it started.
void TstMigracja::programNaStarejBazie()
{
    // A demo workshop's rows in a version-1200 database, and the real
    // program with the real library beside it.
    const db::ConnectParams zrodloP = m_db.create(QStringLiteral("demo.fdb"));
    db::Attachment zrodlo = test::attach(zrodloP);
    demo::fillDatabase(zrodlo);
    demo::addRecords(zrodlo, 25);
    const db::ConnectParams p = m_db.paramsFor(QStringLiteral("trelix1200.fdb"));
    {
        db::Attachment att;
        starabaza::Opcje o;
        starabaza::utworz(att, p, o);
        // The block ends att, so the old database is closed before the program starts.
        starabaza::przepisz(zrodlo, att, 1200);
    }
    zrodlo.close();

    const test::Stanowisko inst(
        QStringLiteral("Path=%1/\nDataPath=%2\n")
            .arg(QFileInfo(QStringLiteral(PROGRAM_HELPER)).absolutePath(), p.database));
    QProcess prog;
    prog.setProcessEnvironment(inst.srodowisko());
    prog.start(QStringLiteral(PROGRAM_HELPER), {QStringLiteral("lista")});
    QVERIFY(prog.waitForStarted());
    QByteArray wyjscie;
    // Reads until "lista" or "komunikat" appears, or until 60 s pass with no new output. The extra
    // read afterwards picks up anything that arrived in the last moment.
    while (!wyjscie.contains("lista") && !wyjscie.contains("komunikat") &&
           prog.waitForReadyRead(60000))
        wyjscie += prog.readAllStandardOutput();
    wyjscie += prog.readAllStandardOutput();
    // The helper is killed whatever it printed. waitForFinished lets its standard error still be
    // read for the failure message.
    prog.kill();
    prog.waitForFinished();
    QVERIFY2(wyjscie.contains("lista 25"),
             (wyjscie + prog.readAllStandardError()).constData());
    QCOMPARE(vp(p), 2402);
}

QTEST_GUILESS_MAIN(TstMigracja)
#include "tst_migracja.moc"
