// The data layer when the server gives up: a damaged data page makes the
// embedded engine report an internal consistency check, after which every
// call fails; the process must still end normally.
#include "common/TestDb.h"
#include "db/Fb.h"
#include "db/Script.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace trelix;
using namespace trelix::db;

class TstFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void closingAfterFault_data();
    void closingAfterFault();

private:
    // Overwrites a data page of DIM in the middle of the table, keeping its
    // page header so that the engine reads it as DIM's and trips over the
    // records. Returns the page number.
    static int damageDimPage(const ConnectParams& p, const QString& file);

    test::TestDb m_fx;
    ConnectParams m_healthy;
    ConnectParams m_damaged;
    int m_page = 0;
};

void TstFaults::initTestCase()
{
    TRELIX_REQUIRE_DB(m_fx);
    m_healthy = m_fx.create(QStringLiteral("healthy.fdb"));
    Attachment att = test::attach(m_healthy);
    Transaction tra(att);
    runScript(tra, QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                       "WHILE (I <= 1500) DO BEGIN "
                       "INSERT INTO DIM (ID, NAZWISKO, IMIE, MIASTO, ULICA, MODEL, VIN) VALUES "
                       "(:I, 'Wiśniewski-' || :I, 'Grzegorz ' || (:I * 7), 'Łódź ' || (:I * 13), "
                       "'ul. Piotrkowska ' || :I, 'Astra ' || (:I * 3), 'WVWZZZ1JZ' || :I); "
                       "I = I + 1; END END"));
    tra.commit();
    att.close();
    if (test::serverMode())
        return; // the damaged copy is made and read through the file itself

    const QString healthyFile = m_fx.dir() + QStringLiteral("/healthy.fdb");
    const QString damagedFile = m_fx.dir() + QStringLiteral("/damaged.fdb");
    QVERIFY(QFile::copy(healthyFile, damagedFile));
    m_damaged = m_fx.paramsFor(QStringLiteral("damaged.fdb"));
    m_page = damageDimPage(m_healthy, damagedFile);
    QVERIFY(m_page > 0);
}

int TstFaults::damageDimPage(const ConnectParams& p, const QString& file)
{
    Attachment att = test::attach(p);
    const int pageSize =
        test::jedna(att, QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")).toInt();
    const int relation = test::jedna(att, QStringLiteral("SELECT RDB$RELATION_ID FROM "
                                                         "RDB$RELATIONS WHERE "
                                                         "RDB$RELATION_NAME = 'DIM'"))
                             .toInt();
    // RDB$PAGES lists the pointer pages (type 4); each lists the relation's
    // data pages.
    const qint64 pointerPage =
        test::jedna(att, QStringLiteral("SELECT MIN(P.RDB$PAGE_NUMBER) FROM RDB$PAGES P "
                                        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_ID = "
                                        "P.RDB$RELATION_ID WHERE R.RDB$RELATION_NAME = 'DIM' "
                                        "AND P.RDB$PAGE_TYPE = 4"))
            .toLongLong();
    att.close();

    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return -1;
    auto page = [&](qint64 n) {
        f.seek(n * pageSize);
        return f.read(pageSize);
    };
    auto u16 = [](const QByteArray& b, int at) {
        return int(uchar(b.at(at))) | int(uchar(b.at(at + 1))) << 8;
    };
    auto u32 = [&](const QByteArray& b, int at) {
        return qint64(u16(b, at)) | qint64(u16(b, at + 2)) << 16;
    };
    // Pointer page: count at 24, relation at 26, page numbers from 32.
    const QByteArray pp = page(pointerPage);
    if (pp.size() != pageSize || pp.at(0) != 4 || u16(pp, 26) != relation)
        return -1;
    const int count = u16(pp, 24);
    const qint64 target = u32(pp, 32 + 4 * (count / 2));
    // Data page: type 5, relation at 20; the header (24 bytes) stays.
    QByteArray data = page(target);
    if (data.size() != pageSize || data.at(0) != 5 || u16(data, 20) != relation)
        return -1;
    quint32 x = 7;
    for (int i = 24; i < pageSize; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = char(x >> 16);
    }
    f.seek(target * pageSize);
    f.write(data);
    f.close();
    return int(target);
}

void TstFaults::closingAfterFault_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("ending");
    // "close": the attachment closes while a cursor, a statement, an event
    // registration and two transactions are still open; "scope": only the
    // destructors run.
    QTest::newRow("healthy, attachment closed first") << false << "close";
    QTest::newRow("healthy, destructors only") << false << "scope";
    QTest::newRow("damaged page, attachment closed first") << true << "close";
    QTest::newRow("damaged page, destructors only") << true << "scope";
}

void TstFaults::closingAfterFault()
{
    QFETCH(bool, damaged);
    QFETCH(QString, ending);
    TRELIX_REQUIRE_DB(m_fx);
    if (damaged && test::serverMode())
        QSKIP("the page is damaged in the file, which the server may hold in its cache");

    QProcess worker;
    worker.start(QCoreApplication::applicationDirPath() + QStringLiteral("/teardown_worker"),
                 {damaged ? m_damaged.database : m_healthy.database, ending});
    QVERIFY2(worker.waitForFinished(60000), "the worker did not end");
    const QString out = QString::fromLocal8Bit(worker.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(worker.readAllStandardError());
    const QString what = out + err;
    QVERIFY2(worker.exitStatus() == QProcess::NormalExit, qPrintable(what));
    QVERIFY2(worker.exitCode() == 0, qPrintable(what));
    QVERIFY2(out.contains(QStringLiteral("\nend")), qPrintable(what));
    if (damaged) {
        // The fault really happened: the engine gave up on the page.
        QVERIFY2(out.contains(QStringLiteral("internal Firebird consistency check")),
                 qPrintable(what));
    } else {
        QVERIFY2(out.contains(QStringLiteral("rows: 1500")), qPrintable(what));
    }
}

QTEST_GUILESS_MAIN(TstFaults)
#include "tst_faults.moc"
