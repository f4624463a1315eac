// The schema's procedure, view, event and counter on real databases.
#include "common/TestDb.h"
#include "db/Fb.h"
#include "db/Numbering.h"
#include "db/Schema.h"
#include "db/Script.h"
#include "db/Sql.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <thread>

using namespace trelix;
using namespace trelix::db;

namespace {

// A record as the editor would save it: every parameter of NOWY_DIM.
void fillRecord(Procedure& p, int id)
{
    // The Procedure is cleared first, so values left from an earlier call do not carry over.
    p.clear();
    // NID 0 asks for a new record. An existing ID saves over that record, as save() and the tests
    // below show.
    p.set("NID", id);
    const QStringList inputs = p.inputNames();
    for (const QString& n : inputs) {
        if (n == QLatin1String("NID"))
            continue;
        // Defaults go by the first letter: names starting with C (except COJB and COPB) or with B
        // get an empty text, and every other input gets 0.
        if (n.startsWith(u'C') && n != QLatin1String("COJB") && n != QLatin1String("COPB"))
            p.set(n, QString());
        else if (n.startsWith(u'B'))
            p.set(n, QString());
        else
            p.set(n, 0);
    }
    // These fixed values override the defaults. ERRBENZ and UWAGIBENZ start with neither C nor B,
    // so they are set to empty text here.
    p.set("CNAZWISKO", QStringLiteral("Żółkiewski"));
    p.set("CIMIE", QStringLiteral("Łucja"));
    p.set("CKODZ", QStringLiteral("DEMO-001"));
    p.set("CMIEJDIM", QStringLiteral("Łódź"));
    p.set("CVER", QStringLiteral("TRX2402D2411"));
    p.set("CITS", QStringLiteral("2023-05-15 123"));
    p.set("NCOJ", 0.12);
    p.set("COJB", -1);
    p.set("BUWAGI1", QStringLiteral("Zbiornik w bagażniku"));
    p.set("ERRBENZ", QString());
    p.set("UWAGIBENZ", QString());
    p.set("KONTROLAPDMIDS", -1);
}

int save(Transaction& tra, int id, const std::function<void(Procedure&)>& change = {})
{
    Procedure p(tra, QStringLiteral("NOWY_DIM"));
    fillRecord(p, id);
    // change runs after fillRecord, so it can override any value fillRecord set.
    if (change)
        change(p);
    // NOK is the result: the new ID for an insert, the given ID when saving over, and -2 when the
    // body fails, as failingBodyReturnsMinusTwo checks.
    return p.execute()["NOK"].asInt();
}

int count(Transaction& tra, const QString& sql)
{
    Statement st(tra, sql);
    ResultSet rs = st.open();
    // -1 means the query returned no row at all. numbering uses this to show that no row exists
    // yet.
    return rs.next() ? rs.field(0).asInt() : -1;
}

} // namespace

class TstSchema : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shape_data();
    void shape();
    void insertSetsServerColumns();
    void updateKeepsFirstSaveColumns();
    void updateOfUnknownIdChangesNothing();
    void failingBodyReturnsMinusTwo();
    void overlongTextRefusedByServer();
    void viewWithoutSecondTank();
    void indexesBroughtInLine();
    void selectivitiesWorkedOut_data();
    void selectivitiesWorkedOut();
    void inactiveComponentStillNamed();
    void changeEventPosted_data();
    void changeEventPosted();
    void listQuerySearchIsLiteral_data();
    void listQuerySearchIsLiteral();
    void numbering();
    void concurrentNumberingNeverRepeats();
    void numberingFromTwoProcesses();

private:
    test::TestDb m_fx;
    ConnectParams m_p;
    // Opened once in initTestCase and shared: most tests run their transactions on it, while the
    // listener and numbering tests attach separately.
    Attachment m_att;
};

void TstSchema::initTestCase()
{
    TRELIX_REQUIRE_DB(m_fx);
    m_p = m_fx.create();
    m_att.open(m_p);
    Transaction tra(m_att);
    // The lookup rows the tests refer to by ID 1. The Zbiorniki row is active (Act = 1), while the
    // Reduktory row has Act = 0, which inactiveComponentStillNamed relies on.
    runScript(tra, QStringLiteral(
                       "INSERT INTO Marka (ID, Marka) VALUES (1, 'ŠKODA')^"
                       "INSERT INTO TypZbr (ID, Nazwa, Act) VALUES (1, 'Cylindryczny', 1)^"
                       "INSERT INTO Zbiorniki (ID, Nazwa, Homol, Act, Typ, D, V, WielZ, Indeks) "
                       "VALUES (1, 'Cylinder 300/42,5', 'E20 67R-01 0001', 1, 1, 300, 42.5, "
                       "'1,3', 'CYL-300')^"
                       "INSERT INTO Reduktory (ID, Nazwa, Homol, Act, IdProd) "
                       "VALUES (1, 'Reduktor wycofany', 'E8 67R-01 0002', 0, 1)^"));
    tra.commit();
}

void TstSchema::shape_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("expected");
    // V_DIM is expected to have DIM's 79 columns plus 47 more, and NOWY_DIM to have 74 inputs.
    QTest::newRow("DIM columns")
        << "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='DIM'" << 79;
    QTest::newRow("V_DIM columns")
        << "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='V_DIM'" << 79 + 47;
    QTest::newRow("NOWY_DIM inputs")
        << "SELECT COUNT(*) FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$PROCEDURE_NAME='NOWY_DIM' "
           "AND RDB$PARAMETER_TYPE=0"
        << 74;
    // RDB$FIELD_POSITION counts from 0 while the row names count from 1, so "at 21" expects 20 and
    // "last" expects 78 out of 79.
    QTest::newRow("RUZ at 21")
        << "SELECT RDB$FIELD_POSITION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='DIM' "
           "AND RDB$FIELD_NAME='RUZ'"
        << 20;
    QTest::newRow("ZBIORNIK2 at 38")
        << "SELECT RDB$FIELD_POSITION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='DIM' "
           "AND RDB$FIELD_NAME='ZBIORNIK2'"
        << 37;
    QTest::newRow("UWAGIBENZ last")
        << "SELECT RDB$FIELD_POSITION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='DIM' "
           "AND RDB$FIELD_NAME='UWAGIBENZ'"
        << 78;
    // RDB$PARAMETER_NUMBER also counts from 0: 73 is the last of NOWY_DIM's 74 inputs.
    QTest::newRow("UWAGIBENZ last parameter")
        << "SELECT RDB$PARAMETER_NUMBER FROM RDB$PROCEDURE_PARAMETERS WHERE "
           "RDB$PROCEDURE_NAME='NOWY_DIM' AND RDB$PARAMETER_NAME='UWAGIBENZ'"
        << 73;
    // The joins match each column's character set and collation ID to a collation, so only columns
    // using PXW_PLK are counted.
    QTest::newRow("text columns in WIN1250 with Polish collation")
        << "SELECT COUNT(*) FROM RDB$RELATION_FIELDS RF "
           "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME=RF.RDB$FIELD_SOURCE "
           "JOIN RDB$COLLATIONS C ON C.RDB$CHARACTER_SET_ID=F.RDB$CHARACTER_SET_ID "
           " AND C.RDB$COLLATION_ID=RF.RDB$COLLATION_ID "
           "WHERE RF.RDB$RELATION_NAME='DIM' AND F.RDB$FIELD_TYPE=37 "
           " AND C.RDB$COLLATION_NAME='PXW_PLK'"
        << 29; // every VARCHAR column of DIM
}

void TstSchema::shape()
{
    QFETCH(QString, sql);
    QFETCH(int, expected);
    TRELIX_REQUIRE_DB(m_fx);
    Transaction tra(m_att);
    QCOMPARE(count(tra, sql), expected);
}

void TstSchema::insertSetsServerColumns()
{
    TRELIX_REQUIRE_DB(m_fx);
    Transaction tra(m_att);
    const int id = save(tra, 0);
    QVERIFY(id > 0);
    // A second insert in the same transaction gets a larger ID.
    QVERIFY(save(tra, 0) > id); // the generator moves on
    Statement st(tra, sql::selectDim(id));
    ResultSet rs = st.open();
    QVERIFY(rs.next());
    // STAT, NRPOJ and WROKU are not among the values fillRecord sets, yet STAT reads 0 and NRPOJ
    // is not null but empty. MOC, by contrast, stays null.
    QCOMPARE(rs["STAT"].asInt(), 0);
    QVERIFY(!rs["NRPOJ"].isNull());
    QCOMPARE(rs["NRPOJ"].asString(), QString());
    QCOMPARE(rs["WROKU"].asString(), QString());
    QCOMPARE(rs["DATADIM"].asDate(), QDate::currentDate());
    QVERIFY(rs["MOC"].isNull());
    QCOMPARE(rs["NAZWISKO"].asString(), QStringLiteral("Żółkiewski"));
    // NCOJ = 0.12 is read back through COJ as the exact text "0.12".
    QCOMPARE(rs["COJ"].asString(), QStringLiteral("0.12"));
    QCOMPARE(rs["COJB"].asDouble(), -1.0);
    QCOMPARE(rs["UWAGI1"].asString(), QStringLiteral("Zbiornik w bagażniku"));
    QCOMPARE(rs["KONTROLAPDMIDS"].asInt(), -1);
    rs.close();
    // This test commits, so its two records stay in the shared database.
    tra.commit();
}

void TstSchema::updateKeepsFirstSaveColumns()
{
    TRELIX_REQUIRE_DB(m_fx);
    Transaction tra(m_att);
    const int id = save(tra, 0);
    // STAT and the number are set directly with SQL, so saving over the record can be checked
    // against them.
    Statement(tra, sql::updateDimStat(1, id)).execute();
    Statement(tra, sql::updateDimNumber(QStringLiteral("0007"), 24, id)).execute();
    // The second save passes new values for the first-save columns as well as for editable ones.
    const int again = save(tra, id, [](Procedure& p) {
        p.set("CKODZ", QStringLiteral("INNY-999"));
        p.set("CMIEJDIM", QStringLiteral("Kraków"));
        p.set("CVER", QStringLiteral("TRX9999D9999"));
        p.set("CITS", QStringLiteral("2000-01-01 9"));
        p.set("CNAZWISKO", QStringLiteral("Nowak"));
        p.set("NZBIORNIK2", 1);
    });
    QCOMPARE(again, id);
    Statement st(tra, sql::selectDim(id));
    ResultSet rs = st.open();
    QVERIFY(rs.next());
    // KODZ, MIEJDIM, VER and ITS keep the first save's values, and STAT, NRPOJ and WROKU are not
    // reset by saving over the record.
    QCOMPARE(rs["KODZ"].asString(), QStringLiteral("DEMO-001"));
    QCOMPARE(rs["MIEJDIM"].asString(), QStringLiteral("Łódź"));
    QCOMPARE(rs["VER"].asString(), QStringLiteral("TRX2402D2411"));
    QCOMPARE(rs["ITS"].asString(), QStringLiteral("2023-05-15 123"));
    QCOMPARE(rs["STAT"].asInt(), 1);
    QCOMPARE(rs["NRPOJ"].asString(), QStringLiteral("0007"));
    QCOMPARE(rs["WROKU"].asString(), QStringLiteral("24"));
    // the editable columns did change
    QCOMPARE(rs["NAZWISKO"].asString(), QStringLiteral("Nowak"));
    QCOMPARE(rs["ZBIORNIK2"].asInt(), 1);
    rs.close();
    tra.commit();
}

void TstSchema::updateOfUnknownIdChangesNothing()
{
    TRELIX_REQUIRE_DB(m_fx);
    Transaction tra(m_att);
    const int before = count(tra, QStringLiteral("SELECT COUNT(*) FROM DIM"));
    // An ID that does not exist is returned as NOK unchanged, and no row is inserted.
    QCOMPARE(save(tra, 987654), 987654);
    QCOMPARE(count(tra, QStringLiteral("SELECT COUNT(*) FROM DIM")), before);
    QCOMPARE(count(tra, QStringLiteral("SELECT COUNT(*) FROM DIM WHERE ID=987654")), 0);
    tra.rollback();
}

void TstSchema::failingBodyReturnsMinusTwo()
{
    TRELIX_REQUIRE_DB(m_fx);
    // A private copy with a trigger that makes the insert fail inside the
    // procedure body.
    ConnectParams p = m_fx.create(QStringLiteral("failing.fdb"));
    Attachment att;
    // Creating the exception and the trigger needs the owner, which in server mode is SYSDBA.
    if (test::serverMode()) {
        ConnectParams sys = p;
        sys.user = QStringLiteral("SYSDBA");
        sys.password = test::sysdbaPassword();
        att.open(sys);
    } else {
        att.open(p);
    }
    att.executeImmediate(QStringLiteral("CREATE EXCEPTION E_TEST 'refused by test trigger'"));
    att.executeImmediate(
        QStringLiteral("CREATE TRIGGER DIM_FAIL FOR DIM BEFORE INSERT OR UPDATE AS "
                       "BEGIN IF (NEW.NAZWISKO = 'FAIL') THEN EXCEPTION E_TEST; END"));
    Transaction tra(att);
    // A normal save still works with the trigger in place.
    const int ok = save(tra, 0);
    QVERIFY(ok > 0);
    // The trigger's exception is raised inside NOWY_DIM's body, yet save returns -2 instead of
    // throwing, for an insert and for saving over an existing record alike.
    QCOMPARE(save(tra, 0, [](Procedure& pr) { pr.set("CNAZWISKO", QStringLiteral("FAIL")); }), -2);
    QCOMPARE(save(tra, ok, [](Procedure& pr) { pr.set("CNAZWISKO", QStringLiteral("FAIL")); }), -2);
    // Even after a commit, the database holds only the first record, and no row has NAZWISKO
    // 'FAIL'.
    tra.commit();
    Transaction check(att);
    QCOMPARE(count(check, QStringLiteral("SELECT COUNT(*) FROM DIM")), 1);
    QCOMPARE(count(check, QStringLiteral("SELECT COUNT(*) FROM DIM WHERE NAZWISKO='FAIL'")), 0);
}

void TstSchema::overlongTextRefusedByServer()
{
    TRELIX_REQUIRE_DB(m_fx);
    // The parameters have the columns' own lengths, so an over-long text
    // never reaches the body: the server refuses the call, nothing is kept.
    Transaction tra(m_att);
    const int before = count(tra, QStringLiteral("SELECT COUNT(*) FROM DIM"));
    try {
        // The three-character text is refused, so CKAT's declared length is shorter than that.
        save(tra, 0, [](Procedure& p) { p.set("CKAT", QStringLiteral("M1X")); });
        QFAIL("over-long text accepted");
    } catch (const DbError& e) {
        QVERIFY2(e.contains(QStringLiteral("string right truncation")), qPrintable(e.message()));
    }
    // The refused call left the row count unchanged.
    QCOMPARE(count(tra, QStringLiteral("SELECT COUNT(*) FROM DIM")), before);
    tra.rollback();
}

void TstSchema::viewWithoutSecondTank()
{
    TRELIX_REQUIRE_DB(m_fx);
    Transaction tra(m_att);
    // NZBIORNIK 1 matches the Zbiorniki row, NZBIORNIK2 0 matches none, and NIDMARKA 1 matches the
    // Marka row.
    const int id = save(tra, 0, [](Procedure& p) {
        p.set("NZBIORNIK", 1);
        p.set("NZBIORNIK2", 0);
        p.set("NIDMARKA", 1);
    });
    sql::ListFilter f;
    // The filter refers to the view by the alias v and limits the list to this one record.
    f.where = QStringLiteral(" WHERE v.ID=") + QString::number(id);
    Statement st(tra, sql::listQuery(f));
    ResultSet rs = st.open();
    QVERIFY(rs.next());
    QCOMPARE(rs["MARKA"].asString(), QStringLiteral("ŠKODA"));
    QCOMPARE(rs["ZBIORNIKNAZ"].asString(), QStringLiteral("Cylinder 300/42,5"));
    // V = 42.5 is read back as the exact text "42.5".
    QCOMPARE(rs["ZBV"].asString(), QStringLiteral("42.5"));
    QCOMPARE(rs["ZBD"].asInt(), 300);
    // With no second tank, every column of the second set is null rather than empty.
    for (const char* c : {"ZBTYP2", "ZBD2", "ZBV2", "ZBIORNIKNAZ2", "ZBIORNIKHOMOL2", "WIELOZNAZ2"})
        QVERIFY2(rs[QString::fromLatin1(c)].isNull(), c);
    // The expected value is KODZ followed by two blanks, as KODZ||' '||NRPOJ||' '||WROKU gives
    // when NRPOJ and WROKU are empty.
    QCOMPARE(rs["NRDOK"].asString(), QStringLiteral("DEMO-001  "));
    // The filter leaves exactly one row.
    QVERIFY(!rs.next());
    rs.close();
    tra.commit();
}

namespace {

QString indeksy(Attachment& att)
{
    // The names of all non-system indexes, trimmed, sorted and joined by commas into one value, so
    // two states of the index set can be compared as strings.
    return test::jedna(att, QStringLiteral(
                                "SELECT LIST(N, ',') FROM (SELECT TRIM(RDB$INDEX_NAME) N FROM "
                                "RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1)"))
        .toString();
}

// Who may change the tables of a database the test made: its owner, who
// through the server is SYSDBA.
ConnectParams wlasciciel(ConnectParams p)
{
    // Outside server mode the parameters are returned unchanged.
    if (test::serverMode()) {
        p.user = QStringLiteral("SYSDBA");
        p.password = test::sysdbaPassword();
    }
    return p;
}

} // namespace

// A database of this version made by an earlier build has the list's old
// single-column indexes and none of the (column, ID) ones: they are
// brought in line with the schema, once.
void TstSchema::indexesBroughtInLine()
{
    // A new database, opened as its owner so that its indexes can be dropped and created.
    Attachment att = test::attach(wlasciciel(m_fx.create(QStringLiteral("indeksy.fdb"))));
    // The index set of a fresh database is kept as the target state.
    const QString swieze = indeksy(att);
    // Three current indexes are dropped and two single-column ones created, so the set differs
    // from the fresh one.
    for (const char* n : {"DIM_NAZWISKO_ID", "DIM_NAZWISKO_ID_D", "DIM_NRDOK_ID"})
        att.executeImmediate(QStringLiteral("DROP INDEX ") + QLatin1String(n));
    att.executeImmediate(QStringLiteral("CREATE INDEX DIM_NAZWISKO ON DIM (NAZWISKO)"));
    att.executeImmediate(
        QStringLiteral("CREATE INDEX DIM_NRDOK ON DIM COMPUTED BY (KODZ||' '||NRPOJ||' '||WROKU)"));
    QVERIFY(indeksy(att) != swieze);

    // The expected 5 equals the three dropped indexes plus the two extra ones. A second call finds
    // nothing left to change.
    QCOMPARE(uzgodnijIndeksy(att), 5);
    QCOMPARE(indeksy(att), swieze);
    QCOMPARE(uzgodnijIndeksy(att), 0);
    // drop removes the database file, so each run starts from a new file.
    att.drop();
}

void TstSchema::selectivitiesWorkedOut_data()
{
    QTest::addColumn<int>("wiersze");
    QTest::addColumn<bool>("przeliczone");
    // Half of kWierszeStatystyk rows is expected to be left alone, and three times that many to be
    // worked out again.
    QTest::newRow("small table left alone") << kWierszeStatystyk / 2 << false;
    QTest::newRow("table grown from empty") << 3 * kWierszeStatystyk << true;
}

// Indexes made on the empty table have no selectivity; once DIM has grown
// they are worked out again, once.
void TstSchema::selectivitiesWorkedOut()
{
    QFETCH(int, wiersze);
    QFETCH(bool, przeliczone);
    Attachment att = test::attach(wlasciciel(m_fx.create(QStringLiteral("statystyki.fdb"))));
    // The rows are inserted after the indexes exist, with IDs taken from GEN_DIM, so PK_DIM keeps
    // the selectivity it had on the empty table.
    att.executeImmediate(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
            "INSERT INTO DIM (ID, NAZWISKO) VALUES (GEN_ID(GEN_DIM, 1), 'N' || :i); i = i + 1; "
            "END END")
            .arg(wiersze));
    auto selektywnosc = [&att] {
        return test::jedna(att, QStringLiteral("SELECT RDB$STATISTICS FROM RDB$INDICES "
                                               "WHERE RDB$INDEX_NAME = 'PK_DIM'"))
            .toDouble();
    };
    // Right after the fill, PK_DIM's stored selectivity is still 0.
    QCOMPARE(selektywnosc(), 0.0);
    const int n = odswiezStatystyki(att);
    QCOMPARE(n > 0, przeliczone);
    if (przeliczone)
        QVERIFY2(qAbs(selektywnosc() * wiersze - 1.0) < 0.01,
                 qPrintable(QString::number(selektywnosc())));
    else
        QCOMPARE(selektywnosc(), 0.0);
    // A second call changes nothing, whichever row ran.
    QCOMPARE(odswiezStatystyki(att), 0); // in line now
    att.drop();
}

void TstSchema::inactiveComponentStillNamed()
{
    TRELIX_REQUIRE_DB(m_fx);
    Transaction tra(m_att);
    // NREDUKT 1 points at the Reduktory row with Act = 0.
    const int id = save(tra, 0, [](Procedure& p) { p.set("NREDUKT", 1); });
    Statement st(tra, QStringLiteral("SELECT REDUKTNAZ, REDUKTHOMOL FROM V_DIM WHERE ID=") +
                          QString::number(id));
    ResultSet rs = st.open();
    QVERIFY(rs.next());
    // The view still gives the inactive row's name and its Homol value.
    QCOMPARE(rs["REDUKTNAZ"].asString(), QStringLiteral("Reduktor wycofany"));
    QCOMPARE(rs["REDUKTHOMOL"].asString(), QStringLiteral("E8 67R-01 0002"));
    rs.close();
    // ...but no list offers it
    QCOMPARE(count(tra, QStringLiteral("SELECT COUNT(*) FROM Reduktory WHERE Act=1")), 0);
    tra.rollback();
}

void TstSchema::changeEventPosted_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("insert") << "insert";
    QTest::newRow("save over") << "update";
    QTest::newRow("status") << "stat";
    QTest::newRow("number") << "number";
}

void TstSchema::changeEventPosted()
{
    QFETCH(QString, change);
    TRELIX_REQUIRE_DB(m_fx);
    int id = 0;
    {
        Transaction tra(m_att);
        id = save(tra, 0);
        tra.commit();
    }
    // A separate attachment listens for ZmianaDIM, while the change itself runs on m_att.
    Attachment listen = test::attach(m_p);
    EventListener ev(listen, {QStringLiteral("ZmianaDIM")});
    QSignalSpy spy(&ev, &EventListener::fired);
    ev.start();
    QTest::qWait(50);
    Transaction tra(m_att);
    if (change == QLatin1String("insert"))
        save(tra, 0);
    else if (change == QLatin1String("update"))
        save(tra, id);
    else if (change == QLatin1String("stat"))
        Statement(tra, sql::updateDimStat(1, id)).execute();
    else
        Statement(tra, sql::updateDimNumber(QStringLiteral("0001"), 26, id)).execute();
    // 100 ms without a commit must deliver nothing.
    QTest::qWait(100);
    QCOMPARE(spy.count(), 0); // nothing before the commit
    tra.commit();
    // QTRY_COMPARE waits until exactly one event has arrived after the commit.
    QTRY_COMPARE(spy.count(), 1);
    // The first argument of fired is the event's name.
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("ZmianaDIM"));
}

void TstSchema::listQuerySearchIsLiteral_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("found");
    // In every row where found is true, the search is a prefix of the surname or number,
    // upper-cased where needed. '%', '_' and a quote are matched as plain characters.
    QTest::newRow("quote") << "O'NEILL"
                           << "O'NE"
                           << "NAZWISKO" << true;
    QTest::newRow("quote breaks nothing") << "KOWALSKI"
                                          << "X' OR '1'='1"
                                          << "NAZWISKO" << false;
    QTest::newRow("percent is literal") << "KOWALSKI"
                                        << "%"
                                        << "NAZWISKO" << false;
    QTest::newRow("percent found") << "100% GAZ"
                                   << "100%"
                                   << "NAZWISKO" << true;
    QTest::newRow("underscore is literal") << "AXB"
                                           << "A_"
                                           << "NAZWISKO" << false;
    QTest::newRow("backslash") << "A\\B"
                               << "A\\"
                               << "NAZWISKO" << true;
    QTest::newRow("polish upper case") << "Żółć"
                                       << "ŻÓŁ"
                                       << "NAZWISKO" << true;
    // With NRPOJ "0042", the text "DEMO-0010042" matches the number written without blanks, while
    // the same number written with a blank does not.
    QTest::newRow("by number without blanks") << "NUMEROWANY"
                                              << "DEMO-0010042"
                                              << "NRDOK" << true;
    QTest::newRow("by number, blanks do not match") << "NUMEROWANY"
                                                    << "DEMO-001 0042"
                                                    << "NRDOK" << false;
}

void TstSchema::listQuerySearchIsLiteral()
{
    QFETCH(QString, surname);
    QFETCH(QString, search);
    QFETCH(QString, order);
    QFETCH(bool, found);
    TRELIX_REQUIRE_DB(m_fx);
    Transaction tra(m_att);
    // A record with the row's surname, numbered 0042 for year 25.
    const int id = save(tra, 0, [&](Procedure& p) { p.set("CNAZWISKO", surname); });
    Statement(tra, sql::updateDimNumber(QStringLiteral("0042"), 25, id)).execute();
    sql::ListFilter f;
    f.search = search;
    f.order = order;
    // The WHERE clause limits the list to the new record, so whether a row comes back depends on
    // the search alone.
    f.where = QStringLiteral(" WHERE v.ID=") + QString::number(id);
    Statement st(tra, sql::listQuery(f));
    ResultSet rs = st.open();
    QCOMPARE(rs.next(), found);
    rs.close();
    // Rolled back, so the records saved here never stay in the shared database.
    tra.rollback();
}

void TstSchema::numbering()
{
    TRELIX_REQUIRE_DB(m_fx);
    Transaction tra(m_att);
    // count returns -1: year 2031 has no row yet.
    QCOMPARE(count(tra, sql::selectNrDok(2031)), -1); // no row yet
    QCOMPARE(nextNumberInYear(tra, 2031), 1);
    QCOMPARE(count(tra, sql::selectNrDok(2031)), 1); // the row (year, 1) exists
    QCOMPARE(nextNumberInYear(tra, 2031), 2);
    // The counter is set to 9999 directly, so the next number is 10000. That already has five
    // digits, so it is formatted without padding, while 1 becomes "0001".
    Statement(tra, sql::updateNrDok(9999, 2031)).execute();
    QCOMPARE(formatNumberInYear(nextNumberInYear(tra, 2031)), QStringLiteral("10000"));
    QCOMPARE(formatNumberInYear(1), QStringLiteral("0001"));
    QCOMPARE(formatNumberInYear(2), QStringLiteral("0002"));
    // Rolled back, so year 2031 stays unused.
    tra.rollback();
}

void TstSchema::concurrentNumberingNeverRepeats()
{
    TRELIX_REQUIRE_DB(m_fx);
    // Two workstations number the same year at the same time; each retries
    // on a lock conflict, as the program does.
    constexpr int perStation = 40;
    // Each thread appends only to its own list and counter, indexed by k, so the two threads never
    // write the same object.
    QList<int> got[2];
    int conflicts[2] = {0, 0};
    auto station = [&](int k) {
        // Each thread opens its own attachment and transaction; nothing is shared between threads
        // except the database.
        Attachment att = test::attach(m_p);
        Transaction tra(att);
        // i only moves on after a successful commit, so each station ends with exactly perStation
        // numbers however many attempts fail.
        for (int i = 0; i < perStation;) {
            try {
                tra.start();
                const int n = nextNumberInYear(tra, 2032);
                // Yielding between taking a number and committing gives the other thread a chance
                // to collide.
                std::this_thread::yield();
                tra.commit();
                got[k].append(n);
                ++i;
            } catch (const DbError&) {
                ++conflicts[k];
                tra.rollback();
            }
        }
    };
    std::thread a(station, 0), b(station, 1);
    a.join();
    b.join();
    QList<int> all = got[0] + got[1];
    std::sort(all.begin(), all.end());
    QCOMPARE(all.size(), 2 * perStation);
    // Sorted, the 80 numbers must be exactly 1 to 80: none repeated and none skipped, since year
    // 2032 is used nowhere else.
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(all.at(i), i + 1); // every number once, none skipped
    qInfo("lock conflicts retried: %d", conflicts[0] + conflicts[1]);
}

void TstSchema::numberingFromTwoProcesses()
{
    if (!test::serverMode())
        QSKIP("two processes share a database through the server only");
    TRELIX_REQUIRE_DB(m_fx);
    constexpr int perStation = 60;
    QProcess w[2];
    for (QProcess& p : w) {
        // The worker is expected next to the test binary and gets the database, year 2033 and the
        // count as arguments.
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/numbering_worker"),
                {m_p.database, QStringLiteral("2033"), QString::number(perStation)});
        QVERIFY(p.waitForStarted());
    }
    for (QProcess& p : w) {
        // Each worker must first report "ready"; both are then sent "go", so they start numbering
        // at about the same time.
        QVERIFY(p.waitForReadyRead(10000));
        QCOMPARE(p.readLine().trimmed(), QByteArray("ready"));
    }
    for (QProcess& p : w)
        p.write("go\n");
    QList<int> all;
    for (QProcess& p : w) {
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // Every non-blank line of a worker's output is one number it took.
        const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
        for (const QByteArray& l : lines)
            if (!l.trimmed().isEmpty())
                all.append(l.trimmed().toInt());
    }
    std::sort(all.begin(), all.end());
    QCOMPARE(all.size(), 2 * perStation);
    // The 120 numbers must be exactly 1 to 120, none repeated and none skipped.
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(all.at(i), i + 1);
}

// QTEST_MAIN supplies main(), which runs the slots of TstSchema in declaration order.
QTEST_MAIN(TstSchema)
#include "tst_schema.moc"
