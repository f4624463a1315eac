// The data layer against real throw-away databases.
#include "common/TestDb.h"
#include "db/Fb.h"
#include "db/Script.h"
#include "db/Win1250.h"

#include <QSignalSpy>
#include <QTest>

using namespace trelix;
using namespace trelix::db;

// Qt Test runs each private slot as one case; a slot ending in _data fills the rows for the slot
// of the same name, which then runs once per row and reads the row's columns with QFETCH.
class TstFb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void splitScript_data();
    void splitScript();

    void win1250RoundTrip();
    void unrepresentableRefused_data();
    void unrepresentableRefused();

    void nullsReadAsEmpty();
    void fieldsByNameIgnoreCase();
    void bindingKeepsTextOutOfStatement_data();
    void bindingKeepsTextOutOfStatement();
    void blobReadAsText();
    void longTextParameters_data();
    void longTextParameters();
    void numericScaleAndRange();
    void lazyFetch();
    void twoTransactionsOnOneAttachment();
    void updateConflictKeepsServerText();
    void serverErrorTexts_data();
    void serverErrorTexts();
    void attachErrorTexts();
    void procedureNamedParameters();
    void eventReachesOtherAttachmentOnMainThread();
    void rolledBackChangeFiresNothing();
    void addUserThroughServices();

private:
    // One fixture shared by every case: initTestCase builds fb.fdb through it, and the later tests
    // call TRELIX_REQUIRE_DB on it before touching a database.
    test::TestDb m_fx;
    // Connection parameters for fb.fdb as the ordinary test user; every test after initTestCase
    // attaches with these, while only initTestCase's owner copy uses SYSDBA.
    ConnectParams m_p;
};

void TstFb::initTestCase()
{
    TRELIX_REQUIRE_DB(m_fx);
    m_p = m_fx.paramsFor(QStringLiteral("fb.fdb"));
    // In server mode the database is created by SYSDBA, and the GRANT statements in the script
    // below give the TRELIX user the access the other tests need.
    ConnectParams owner = m_p;
    if (test::serverMode()) {
        owner.user = QStringLiteral("SYSDBA");
        owner.password = test::sysdbaPassword();
        try {
            // Any DbError from addUser is swallowed, so setup goes on whether or not the user
            // could be added.
            addUser(test::serverName(), owner.user, owner.password, QStringLiteral("TRELIX"),
                    QStringLiteral("7093kwz"));
        } catch (const DbError&) {
        }
    }
    Attachment att;
    att.create(owner);
    Transaction tra(att);
    // The script ends each statement with '^', so the semicolons inside the trigger and procedure
    // bodies stay part of their statements. The T_EV trigger posts ZmianaT after any insert or
    // update on T; the event tests rely on it. Procedure P is used by procedureNamedParameters,
    // and PB, which returns the octet length of its blob, by longTextParameters.
    runScript(tra,
              QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, "
                             " S VARCHAR(10) CHARACTER SET WIN1250 COLLATE PXW_PLK, N INTEGER, "
                             " M NUMERIC(5,2), D DATE, B BLOB SUB_TYPE 0)^"
                             "CREATE TABLE BIG (ID INTEGER)^"
                             "CREATE TRIGGER T_EV FOR T AFTER INSERT OR UPDATE AS "
                             "BEGIN POST_EVENT 'ZmianaT'; END^"
                             "CREATE PROCEDURE P (A INTEGER, B VARCHAR(20) CHARACTER SET WIN1250) "
                             "RETURNS (R VARCHAR(40) CHARACTER SET WIN1250, N INTEGER) AS "
                             "BEGIN R = B || '-' || A; N = A * 2; END^"
                             "GRANT ALL ON T TO TRELIX^GRANT ALL ON BIG TO TRELIX^"
                             "CREATE PROCEDURE PB (B BLOB SUB_TYPE 0) RETURNS (N INTEGER) AS "
                             "BEGIN N = OCTET_LENGTH(B); END^"
                             "GRANT EXECUTE ON PROCEDURE P TO TRELIX^"
                             "GRANT EXECUTE ON PROCEDURE PB TO TRELIX^"));
    // The tables are committed before the block that fills BIG runs. tra.start() then reuses the
    // same Transaction object after its commit, a pattern the later tests also use.
    tra.commit();
    tra.start();
    // BIG ends with 20000 rows holding IDs 0 to 19999. lazyFetch relies on that exact count and
    // order, and twoTransactionsOnOneAttachment relies on the order too.
    runScript(tra, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
                                  "WHILE (I < 20000) DO BEGIN INSERT INTO BIG VALUES (:I); "
                                  "I = I + 1; END END"));
    tra.commit();
}

void TstFb::splitScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");

    // The last piece counts as a statement even without a closing terminator, and the newline
    // between the pieces does not appear in either result.
    QTest::newRow("last without terminator")
        << "SELECT 1 FROM RDB$DATABASE^\nSELECT 2 FROM RDB$DATABASE"
        << QStringList{"SELECT 1 FROM RDB$DATABASE", "SELECT 2 FROM RDB$DATABASE"};
    // A '^' inside a quoted literal (including one with a doubled quote) or inside a double-quoted
    // identifier must not split the statement.
    QTest::newRow("terminator in text and identifier")
        << "INSERT INTO T VALUES ('a^b', 'it''s ^')^SELECT \"X^Y\" FROM Z^"
        << QStringList{"INSERT INTO T VALUES ('a^b', 'it''s ^')", "SELECT \"X^Y\" FROM Z"};
    // Comments stay in the statement text, but a '^' inside a line comment or a block comment is
    // not a terminator, so the input gives a single statement.
    QTest::newRow("terminator in comments")
        << "-- a ^ comment\nSELECT 1 /* ^ */ FROM R^"
        << QStringList{"-- a ^ comment\nSELECT 1 /* ^ */ FROM R"};
    QTest::newRow("procedure body keeps semicolons")
        << "CREATE PROCEDURE X AS BEGIN A = 1; B = 2; END^"
        << QStringList{"CREATE PROCEDURE X AS BEGIN A = 1; B = 2; END"};
    // Pieces that are blank or hold only a comment are dropped, so the trailing "^^" adds nothing
    // and only one statement is left.
    QTest::newRow("empty and comment-only pieces dropped")
        << "^  ^\n-- only a comment\n^SELECT 1 FROM R^^" << QStringList{"SELECT 1 FROM R"};
    // "SET TERM ; ^" is itself closed by the old '^'. After that ';' ends statements, until "SET
    // TERM ^ ;", which is closed by ';'. The SET TERM commands never appear in the result.
    QTest::newRow("set term switches")
        << "SET TERM ; ^SELECT 1 FROM R;SELECT 2 FROM R;SET TERM ^ ;SELECT 3 FROM R^"
        << QStringList{"SELECT 1 FROM R", "SELECT 2 FROM R", "SELECT 3 FROM R"};
    // An empty script yields an empty list rather than one empty statement.
    QTest::newRow("empty script") << "" << QStringList{};
}

void TstFb::splitScript()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(db::splitScript(script), statements);
}

void TstFb::win1250RoundTrip()
{
    // Every character here, including the typographic quotes and Š, exists in WIN1250, and none
    // needs a surrogate pair, so characters and bytes can be counted one for one.
    const QString polish = QStringLiteral("Zażółć gęślą jaźń ŁÓDŹ „cytat” Š");
    const QByteArray bytes = toWin1250(polish);
    QCOMPARE(bytes.size(), polish.size());
    // Two spot checks pin the byte values of single letters, so a conversion that is merely
    // self-consistent would still be caught.
    QCOMPARE(uchar(toWin1250(QStringLiteral("ą")).at(0)), uchar(0xB9));
    QCOMPARE(uchar(toWin1250(QStringLiteral("Ł")).at(0)), uchar(0xA3));
    QCOMPARE(fromWin1250(bytes), polish);

    // and through the database
    TRELIX_REQUIRE_DB(m_fx);
    Attachment att = test::attach(m_p);
    Transaction tra(att);
    Statement ins(tra, QStringLiteral("INSERT INTO T (ID, S) VALUES (?, ?)"));
    // bindAll fills the parameters in order: 1 goes to ID and the text goes to S.
    ins.bindAll({1, QStringLiteral("Źdźbło ąę")});
    ins.execute();
    Statement sel(tra, QStringLiteral("SELECT S, UPPER(S) U FROM T WHERE ID=1"));
    ResultSet rs = sel.open();
    QVERIFY(rs.next());
    QCOMPARE(rs["S"].asString(), QStringLiteral("Źdźbło ąę"));
    // UPPER runs on the server, over the bytes stored in the WIN1250 column with PXW_PLK
    // collation, so this checks that the server reads those bytes as the same Polish letters.
    QCOMPARE(rs["U"].asString(), QStringLiteral("ŹDŹBŁO ĄĘ"));
    rs.close();
    // The insert is rolled back, so row ID 1 never stays in the shared table T.
    tra.rollback();
}

void TstFb::unrepresentableRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("message"); // the character as typed, its code point
    // The position is an index into the QString: кот fails at 0. In the second row the emoji
    // follows "ab" and is reported at 2, as the whole character with its code point. In the third
    // row € converts, so ¥ is the first failure, at 1.
    QTest::newRow("cyrillic, lower case kept") << QStringLiteral("кот") << 0
                                               << QStringLiteral("Znak \"к\" (U+043A) nie istnieje "
                                                                 "w stronie kodowej WIN1250");
    QTest::newRow("emoji after text, whole")
        << QStringLiteral("ab\U0001F600") << 2
        << QStringLiteral("Znak \"\U0001F600\" (U+1F600) nie istnieje w stronie kodowej WIN1250");
    QTest::newRow("euro is fine, yen is not")
        << QStringLiteral("€¥") << 1
        << QStringLiteral("Znak \"¥\" (U+00A5) nie istnieje w stronie kodowej WIN1250");
}

void TstFb::unrepresentableRefused()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    // firstUnrepresentable gives the index of the first character WIN1250 cannot hold, and that
    // index must match the position stored with the row.
    QCOMPARE(firstUnrepresentable(text), qsizetype(position));
    try {
        toWin1250(text);
        QFAIL("converted");
    } catch (const EncodingError& e) {
        // QTEST compares the message against the "message" column of the current data row.
        QTEST(e.message(), "message");
    }

    TRELIX_REQUIRE_DB(m_fx);
    Attachment att = test::attach(m_p);
    Transaction tra(att);
    Statement ins(tra, QStringLiteral("INSERT INTO T (ID, S) VALUES (?, ?)"));
    // bindAll accepts the text without throwing. The refusal comes from execute, and its position
    // matches the one firstUnrepresentable reports.
    ins.bindAll({2, text});
    try {
        ins.execute();
        QFAIL("an unrepresentable text was stored");
    } catch (const EncodingError& e) {
        QCOMPARE(e.position(), qsizetype(position));
    }
    // Counting ID 2 afterwards proves the refused execute left nothing behind in the transaction.
    Statement cnt(tra, QStringLiteral("SELECT COUNT(*) FROM T WHERE ID=2"));
    ResultSet rs = cnt.open();
    QVERIFY(rs.next());
    QCOMPARE(rs.field(0).asInt(), 0);
    rs.close();
    tra.rollback();
}

void TstFb::nullsReadAsEmpty()
{
    TRELIX_REQUIRE_DB(m_fx);
    Attachment att = test::attach(m_p);
    Transaction tra(att);
    // Only ID is given, so all five other columns, the blob B among them, are null.
    Statement ins(tra, QStringLiteral("INSERT INTO T (ID) VALUES (3)"));
    ins.execute();
    Statement sel(tra, QStringLiteral("SELECT S, N, M, D, B FROM T WHERE ID=3"));
    ResultSet rs = sel.open();
    QVERIFY(rs.next());
    // Every null field, whatever its type, must read as an empty string, 0, 0.0 and an invalid
    // QVariant, while isNull still reports it.
    for (int i = 0; i < rs.count(); ++i) {
        QVERIFY(rs.field(i).isNull());
        QCOMPARE(rs.field(i).asString(), QString());
        QCOMPARE(rs.field(i).asInt(), 0);
        QCOMPARE(rs.field(i).asDouble(), 0.0);
        QVERIFY(!rs.field(i).value().isValid());
    }
    rs.close();
    tra.rollback();
}

void TstFb::fieldsByNameIgnoreCase()
{
    TRELIX_REQUIRE_DB(m_fx);
    Attachment att = test::attach(m_p);
    Transaction tra(att);
    // The unquoted alias NrDok comes back from the server in upper case. The quoted alias "Mixed"
    // keeps its case, yet rs["mixed"] still finds it, so name lookup ignores case on the library
    // side.
    Statement sel(tra, QStringLiteral("SELECT 7 AS NrDok, 'x' AS \"Mixed\" FROM RDB$DATABASE"));
    ResultSet rs = sel.open();
    QVERIFY(rs.next());
    QCOMPARE(rs["nrdok"].asInt(), 7);
    QCOMPARE(rs["NRDOK"].asInt(), 7);
    QCOMPARE(rs["mixed"].asString(), QStringLiteral("x"));
    // indexOf reports a missing name as -1, while field() throws DbError for the same name.
    QCOMPARE(rs.indexOf(QStringLiteral("absent")), -1);
    QVERIFY_THROWS_EXCEPTION(DbError, rs.field(QStringLiteral("absent")));
    // RDB$DATABASE has a single row, so a second next() finds nothing.
    QVERIFY(!rs.next());
}

void TstFb::bindingKeepsTextOutOfStatement_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quote") << QStringLiteral("O'Brien");
    QTest::newRow("statement break") << QStringLiteral("x'); DELETE FROM T; --");
    QTest::newRow("terminator") << QStringLiteral("a^b;c");
    QTest::newRow("percent") << QStringLiteral("50%_");
}

void TstFb::bindingKeepsTextOutOfStatement()
{
    QFETCH(QString, text);
    TRELIX_REQUIRE_DB(m_fx);
    Attachment att = test::attach(m_p);
    Transaction tra(att);
    // 10 characters at most in the column: the server's own check applies
    const QString v = text.left(10);
    Statement ins(tra, QStringLiteral("INSERT INTO T (ID, S) VALUES (?, ?)"));
    ins.bindAll({100, v});
    ins.execute();
    // The same value bound in the WHERE clause must find the row again. The comparison is '=', not
    // LIKE, so '%' and '_' are plain characters. Each row rolls back, so reusing ID 100 never
    // clashes.
    Statement sel(tra, QStringLiteral("SELECT ID FROM T WHERE S=?"));
    sel.bind(0, v);
    ResultSet rs = sel.open();
    QVERIFY(rs.next());
    QCOMPARE(rs["ID"].asInt(), 100);
    rs.close();
    tra.rollback();
}

void TstFb::blobReadAsText()
{
    TRELIX_REQUIRE_DB(m_fx);
    Attachment att = test::attach(m_p);
    Transaction tra(att);
    // The sentence is 39 characters long, so the text is 78000 characters. That is beyond the
    // 16-bit VARCHAR length, yet it goes into blob column B whole.
    const QString longText =
        QStringLiteral("Uwagi: zbiornik pod podłogą bagażnika. ").repeated(2000);
    Statement ins(tra, QStringLiteral("INSERT INTO T (ID, B) VALUES (?, ?)"));
    ins.bindAll({4, longText});
    ins.execute();
    Statement sel(tra, QStringLiteral("SELECT B FROM T WHERE ID=4"));
    ResultSet rs = sel.open();
    QVERIFY(rs.next());
    QCOMPARE(rs["B"].asString(), longText);
    rs.close();
    tra.rollback();
}

// Texts for parameters that are not blobs travel as VARCHAR, whose length
// is a 16-bit word: a longer one is refused before the call instead of
// arriving cut (65,546 bytes used to arrive as 10). Blob parameters take
// any length.
void TstFb::longTextParameters_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("octets");
    QTest::addColumn<QString>("expected"); // whole, server, refused

    // Rows marked "server" pass the library's check and are refused by the server. Rows marked
    // "refused" fail the library's own length check before the call. Rows marked "whole" must
    // arrive complete.
    QTest::newRow("statement text, longest carried") << "varchar" << 65533 << false << "server";
    QTest::newRow("statement text, one byte more") << "varchar" << 65534 << false << "refused";
    QTest::newRow("statement text, 64 KiB") << "varchar" << 65536 << false << "refused";
    QTest::newRow("statement text, 64 KiB + 10") << "varchar" << 65546 << false << "refused";
    QTest::newRow("statement bytes, 64 KiB") << "varchar" << 65536 << true << "refused";
    QTest::newRow("procedure text, longest carried") << "procedure" << 65533 << false << "server";
    QTest::newRow("procedure text, 64 KiB") << "procedure" << 65536 << false << "refused";
    QTest::newRow("statement blob, 64 KiB - 1") << "blob" << 65535 << false << "whole";
    QTest::newRow("statement blob, 64 KiB") << "blob" << 65536 << false << "whole";
    QTest::newRow("statement blob, 200,000") << "blob" << 200000 << false << "whole";
    QTest::newRow("procedure blob, 64 KiB") << "procedure blob" << 65536 << false << "whole";
    QTest::newRow("procedure blob, 200,000") << "procedure blob" << 200000 << false << "whole";
}

void TstFb::longTextParameters()
{
    QFETCH(QString, call);
    QFETCH(int, bytes);
    QFETCH(bool, octets);
    QFETCH(QString, expected);
    TRELIX_REQUIRE_DB(m_fx);
    Attachment att = test::attach(m_p);
    Transaction tra(att);
    // Polish letters are one byte each in WIN1250; the end marks the tail.
    QString text = QStringLiteral("ąęł").repeated(bytes / 3 + 1).left(bytes - 1) + u'Z';
    // When octets is true, the text goes as a QByteArray already converted to WIN1250, and its
    // length is checked the same way.
    const QVariant value = octets ? QVariant(toWin1250(text)) : QVariant(text);

    try {
        if (call == u"varchar") {
            // The CAST target holds 32765 bytes. If the text is accepted, OCTET_LENGTH reports how
            // many bytes actually arrived, and QFAIL shows that number.
            Statement q(tra, QStringLiteral("SELECT OCTET_LENGTH(CAST(? AS VARCHAR(32765) "
                                            "CHARACTER SET WIN1250)) FROM RDB$DATABASE"));
            q.bind(0, value);
            QFAIL(qPrintable(QStringLiteral("accepted as ") + q.execute().field(0).asString() +
                             QStringLiteral(" bytes")));
        } else if (call == u"procedure") {
            // P declares B as VARCHAR(20), so the 65533-byte text reaches the server and is
            // refused there.
            Procedure p(tra, QStringLiteral("P"));
            p.set(QStringLiteral("A"), 1);
            p.set(QStringLiteral("B"), value);
            QFAIL(qPrintable(QStringLiteral("accepted as ") + p.execute().field(0).asString()));
        } else if (call == u"blob") {
            Statement ins(tra, QStringLiteral("INSERT INTO T (ID, B) VALUES (?, ?)"));
            ins.bindAll({300, value});
            ins.execute();
            Statement sel(tra, QStringLiteral("SELECT B FROM T WHERE ID = 300"));
            ResultSet rs = sel.open();
            QVERIFY(rs.next());
            QCOMPARE(rs.field(0).asString(), text);
        } else {
            // This branch covers "procedure blob". PB returns OCTET_LENGTH of its blob, and that
            // must equal the byte count that was sent.
            Procedure p(tra, QStringLiteral("PB"));
            p.set(QStringLiteral("B"), value);
            QCOMPARE(p.execute().field(QStringLiteral("N")).asInt(), bytes);
        }
        QCOMPARE(QStringLiteral("whole"), expected);
    } catch (const LengthError& e) {
        QCOMPARE(QStringLiteral("refused"), expected);
        QCOMPARE(e.length(), qsizetype(bytes));
        // Parameter numbers start at 1 here: the single '?' is parameter 1, and P's B, its second
        // input, is parameter 2.
        QCOMPARE(e.parameter(), call == u"procedure" ? 2 : 1);
        QVERIFY2(e.message().contains(QString::number(bytes)), qPrintable(e.message()));
    } catch (const DbError& e) {
        // The server's own refusal, naming the whole length it received.
        QVERIFY2(expected == u"server", qPrintable(e.message()));
        QVERIFY2(e.contains(QStringLiteral("string right truncation")), qPrintable(e.message()));
        // For the 65533 row, for example, the message must contain "actual 65533".
        QVERIFY2(e.contains(QStringLiteral("actual %1").arg(bytes)), qPrintable(e.message()));
    }
    tra.rollback();
}

void TstFb::numericScaleAndRange()
{
    TRELIX_REQUIRE_DB(m_fx);
    Attachment att = test::attach(m_p);
    Transaction tra(att);
    Statement ins(tra, QStringLiteral("INSERT INTO T (ID, M, D) VALUES (?, ?, ?)"));
    // -0.05 needs the scale of NUMERIC(5,2), and 29 February 2024 is a leap day, so both values
    // would show a shifted scale or date.
    ins.bindAll({5, -0.05, QDate(2024, 2, 29)});
    ins.execute();
    Statement sel(tra, QStringLiteral("SELECT M, D FROM T WHERE ID=5"));
    ResultSet rs = sel.open();
    QVERIFY(rs.next());
    // The text form must be exactly "-0.05", so no binary rounding may show through, and the
    // double must compare equal too.
    QCOMPARE(rs["M"].asString(), QStringLiteral("-0.05"));
    QCOMPARE(rs["M"].asDouble(), -0.05);
    QCOMPARE(rs["D"].asDate(), QDate(2024, 2, 29));
    rs.close();
    // Out of the column's range: the server's own error, nothing stored.
    Statement bad(tra, QStringLiteral("INSERT INTO T (ID, M) VALUES (?, ?)"));
    bad.bindAll({6, 1e8}); // beyond the 32-bit store of NUMERIC(5,2)
    try {
        bad.execute();
        QFAIL("numeric overflow not reported");
    } catch (const DbError& e) {
        // Only the word "numeric" is checked in the server's message.
        QVERIFY2(e.contains(QStringLiteral("numeric")), qPrintable(e.message()));
    }
    tra.rollback();
}

void TstFb::lazyFetch()
{
    TRELIX_REQUIRE_DB(m_fx);
    Attachment att = test::attach(m_p);
    Transaction tra(att);
    Statement sel(tra, QStringLiteral("SELECT ID FROM BIG ORDER BY ID"));
    ResultSet rs = sel.open();
    // Only the first 30 of the 20000 rows are read. ORDER BY makes row i carry ID i.
    for (int i = 0; i < 30; ++i) {
        QVERIFY(rs.next());
        QCOMPARE(rs.field(0).asInt(), i);
    }
    // Closing early is fine, and the transaction stays usable.
    rs.close();
    // After close, next() reports no more rows instead of failing.
    QVERIFY(!rs.next());
    Statement cnt(tra, QStringLiteral("SELECT COUNT(*) FROM BIG"));
    ResultSet all = cnt.open();
    QVERIFY(all.next());
    // The full count shows the early close neither lost rows nor ended the transaction.
    QCOMPARE(all.field(0).asInt(), 20000);
}

void TstFb::twoTransactionsOnOneAttachment()
{
    TRELIX_REQUIRE_DB(m_fx);
    Attachment att = test::attach(m_p);
    // Both transactions share one attachment and are started explicitly before any statement runs.
    Transaction read(att), write(att);
    read.start();
    write.start();
    Statement sel(read, QStringLiteral("SELECT ID FROM BIG ORDER BY ID"));
    ResultSet rs = sel.open();
    QVERIFY(rs.next());
    Statement ins(write, QStringLiteral("INSERT INTO T (ID, S) VALUES (7, 'w')"));
    ins.execute();
    write.commit();
    // read committed: the read transaction sees the committed row at once
    Statement see(read, QStringLiteral("SELECT S FROM T WHERE ID=7"));
    ResultSet r2 = see.open();
    QVERIFY(r2.next());
    QCOMPARE(r2.field(0).asString(), QStringLiteral("w"));
    // The cursor opened before the other transaction committed is still usable afterwards, and its
    // second row has ID 1.
    QVERIFY(rs.next());
    QCOMPARE(rs.field(0).asInt(), 1);
    // write is started again so row 7 can be deleted and committed, leaving T as it was. This test
    // commits instead of rolling back.
    write.start();
    Statement del(write, QStringLiteral("DELETE FROM T WHERE ID=7"));
    del.execute();
    write.commit();
}

void TstFb::updateConflictKeepsServerText()
{
    TRELIX_REQUIRE_DB(m_fx);
    // Two separate attachments, so the two transactions below compete for the same row.
    Attachment a = test::attach(m_p), b = test::attach(m_p);
    {
        Transaction t(a);
        // The scoped transaction commits row 8, so both later transactions see it.
        Statement(t, QStringLiteral("INSERT INTO T (ID, N) VALUES (8, 0)")).execute();
        t.commit();
    }
    Transaction ta(a), tb(b);
    // ta updates row 8 and keeps its change open, so tb's update of the same row must fail.
    Statement(ta, QStringLiteral("UPDATE T SET N=1 WHERE ID=8")).execute();
    try {
        Statement(tb, QStringLiteral("UPDATE T SET N=2 WHERE ID=8")).execute();
        QFAIL("no conflict reported");
    } catch (const DbError& e) {
        // Both the numeric code and the server's own text are checked.
        QVERIFY(e.hasCode(335544336)); // deadlock
        QVERIFY2(e.contains(QStringLiteral("update conflicts with concurrent update")),
                 qPrintable(e.message()));
    }
    // tb is rolled back and ta committed, so row 8 is left in the shared table with N = 1.
    tb.rollback();
    ta.commit();
}

void TstFb::serverErrorTexts_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unknown table") << "SELECT * FROM NO_SUCH_TABLE"
                                   << "Table unknown";
    QTest::newRow("syntax") << "SELEC 1 FROM RDB$DATABASE"
                            << "Token unknown";
    QTest::newRow("unique key") << "INSERT INTO T (ID) VALUES (9)"
                                << "violation of PRIMARY";
}

void TstFb::serverErrorTexts()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    TRELIX_REQUIRE_DB(m_fx);
    Attachment att = test::attach(m_p);
    Transaction tra(att);
    // UPDATE OR INSERT makes sure row 9 exists in this transaction whatever state T is in, so the
    // plain INSERT of the "unique key" row must collide.
    Statement(tra, QStringLiteral("UPDATE OR INSERT INTO T (ID) VALUES (9)")).execute();
    try {
        // The Statement is built inside the try, so an error raised while preparing, as an unknown
        // table or bad syntax may be, is caught the same way as one raised by execute.
        Statement st(tra, sql);
        st.execute();
        QFAIL("no error");
    } catch (const DbError& e) {
        QVERIFY2(e.contains(expected), qPrintable(e.message()));
        // Each server error must carry at least one code as well as its text.
        QVERIFY(!e.codes().isEmpty());
    }
    tra.rollback();
}

void TstFb::attachErrorTexts()
{
    TRELIX_REQUIRE_DB(m_fx);
    // Start-up tells these failures apart by the server's text.
    ConnectParams missing = m_fx.paramsFor(QStringLiteral("no-such.fdb"));
    try {
        test::attach(missing);
        QFAIL("attached a missing file");
    } catch (const DbError& e) {
        QVERIFY2(e.contains(QStringLiteral("I/O error during \"open\" operation")),
                 qPrintable(e.message()));
        QVERIFY2(e.contains(QStringLiteral("No such file or directory")), qPrintable(e.message()));
    }
    // The wrong password is only tried in server mode.
    if (test::serverMode()) {
        ConnectParams wrong = m_p;
        wrong.password = QStringLiteral("not-the-password");
        try {
            test::attach(wrong);
            QFAIL("attached with a wrong password");
        } catch (const DbError& e) {
            QVERIFY2(e.contains(QStringLiteral("user name and password are not defined")),
                     qPrintable(e.message()));
        }
    }
}

void TstFb::procedureNamedParameters()
{
    TRELIX_REQUIRE_DB(m_fx);
    Attachment att = test::attach(m_p);
    Transaction tra(att);
    // The procedure name is given in lower case and still finds P.
    Procedure p(tra, QStringLiteral("p"));
    // inputNames lists the inputs in declaration order and in upper case.
    QCOMPARE(p.inputNames(), (QStringList{"A", "B"}));
    // set takes names in any case and in any order.
    p.set(QStringLiteral("b"), QStringLiteral("Łuk"));
    p.set(QStringLiteral("A"), 21);
    const Row out = p.execute();
    // The body computes R = B || '-' || A, giving "Łuk-21", and N = A * 2 = 42. The output names
    // are also looked up ignoring case.
    QCOMPARE(out["R"].asString(), QStringLiteral("Łuk-21"));
    QCOMPARE(out["n"].asInt(), 42);
    // An input the procedure does not declare is refused with DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, p.set(QStringLiteral("C"), 1));
    tra.rollback();
}

void TstFb::eventReachesOtherAttachmentOnMainThread()
{
    TRELIX_REQUIRE_DB(m_fx);
    Attachment listen = test::attach(m_p), other = test::attach(m_p);
    // Two names are registered, but only ZmianaT is posted, by T_EV, so "Inne" must never appear
    // among the names received.
    EventListener ev(listen, {QStringLiteral("ZmianaT"), QStringLiteral("Inne")});
    QThread* mainThread = QThread::currentThread();
    QThread* seen = nullptr;
    QStringList names;
    // The lambda records the thread it runs in; at the end it is compared with the thread that
    // runs the test.
    connect(&ev, &EventListener::fired, this, [&](const QString& n, int) {
        seen = QThread::currentThread();
        names << n;
    });
    QSignalSpy spy(&ev, &EventListener::fired);
    ev.start();
    // the registration's first answer is not a change
    QTest::qWait(100);
    QCOMPARE(spy.count(), 0);

    // The first round inserts row 10 and the second updates it. Both fire the AFTER INSERT OR
    // UPDATE trigger from the other attachment.
    for (int round = 0; round < 2; ++round) {
        Transaction t(other);
        Statement st(t, QStringLiteral("UPDATE OR INSERT INTO T (ID, N) VALUES (10, ?)"));
        st.bind(0, round);
        st.execute();
        t.commit();
        // each change is delivered, so the registration was renewed
        QTRY_COMPARE(spy.count(), round + 1);
    }
    QCOMPARE(seen, mainThread);
    // Exactly two ZmianaT deliveries: one per commit and nothing for "Inne".
    QCOMPARE(names, (QStringList{"ZmianaT", "ZmianaT"}));
    ev.stop();
}

void TstFb::rolledBackChangeFiresNothing()
{
    TRELIX_REQUIRE_DB(m_fx);
    Attachment listen = test::attach(m_p), other = test::attach(m_p);
    EventListener ev(listen, {QStringLiteral("ZmianaT")});
    QSignalSpy spy(&ev, &EventListener::fired);
    ev.start();
    // A short pause after start, before the change is made.
    QTest::qWait(50);
    Transaction t(other);
    Statement(t, QStringLiteral("UPDATE OR INSERT INTO T (ID, N) VALUES (11, 1)")).execute();
    // The update fires the trigger, but the transaction is rolled back, so no event may be
    // delivered.
    t.rollback();
    // 300 ms gives a late delivery time to show before the count is checked.
    QTest::qWait(300);
    QCOMPARE(spy.count(), 0);
    ev.stop();
    // a stopped listener delivers nothing more
    Transaction t2(other);
    Statement(t2, QStringLiteral("UPDATE OR INSERT INTO T (ID, N) VALUES (11, 2)")).execute();
    // This change is committed after stop, so it would have been delivered to a running listener.
    t2.commit();
    QTest::qWait(200);
    QCOMPARE(spy.count(), 0);
}

void TstFb::addUserThroughServices()
{
    if (!test::serverMode())
        QSKIP("the services run against the test server only");
    TRELIX_REQUIRE_DB(m_fx);
    // The name is "TU" followed by the current milliseconds modulo 100000000, at most eight
    // digits, so separate runs use different names.
    const QString user =
        QStringLiteral("TU%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    addUser(test::serverName(), QStringLiteral("SYSDBA"), test::sysdbaPassword(), user,
            QStringLiteral("pw1"));
    ConnectParams p = m_p;
    p.user = user;
    p.password = QStringLiteral("pw1");
    // Logging in as the new user proves addUser created it with the password given.
    Attachment att = test::attach(p); // the new user can log in
    att.close();
    // twice: the server's own complaint comes back
    try {
        addUser(test::serverName(), QStringLiteral("SYSDBA"), test::sysdbaPassword(), user,
                QStringLiteral("pw1"));
        QFAIL("adding a user twice succeeded");
    } catch (const DbError& e) {
        // Only the presence of a message is checked, not its wording.
        QVERIFY2(!e.message().isEmpty(), "no message");
    }
    // a wrong administrator password gives the text start-up looks for
    try {
        // user + 'X' is a name not added before, so the failure can only come from the wrong
        // SYSDBA password.
        addUser(test::serverName(), QStringLiteral("SYSDBA"), QStringLiteral("wrong"), user + 'X',
                QStringLiteral("pw"));
        QFAIL("wrong SYSDBA password accepted");
    } catch (const DbError& e) {
        QVERIFY2(e.contains(QStringLiteral("user name and password are not defined")),
                 qPrintable(e.message()));
    }
}

// QTEST_MAIN supplies main(), which creates the application object and runs every slot of TstFb in
// declaration order.
QTEST_MAIN(TstFb)
#include "tst_fb.moc"
