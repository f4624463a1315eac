// SIGTERM, SIGINT and SIGHUP end the program as "Koniec programu" does, at
// the login window and in the main window, also while a documentation is
// being edited: exit status 0, the edit not saved (and said so), the
// database connection gone, the one-copy channel removed. The program runs
// as a child process on a demo database, embedded or through the server.
#include "common/Stanowisko.h"
#include "common/TestDb.h"
#include "DemoDb.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace trelix;

class TstSygnaly : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void endsInOrder_data();
    void endsInOrder();

private:
    test::TestDb m_db;
    std::unique_ptr<test::Stanowisko> m_inst;
    db::ConnectParams m_params;
};

void TstSygnaly::initTestCase()
{
    TRELIX_REQUIRE_DB(m_db);
    m_params = m_db.create(QStringLiteral("trelix.fdb"));
    db::Attachment att = test::attach(m_params);
    demo::fillDatabase(att);
    demo::addRecords(att, 20);
    att.close();

    // The installation the child finds: its settings beside the helper.
    m_inst = std::make_unique<test::Stanowisko>(
        QStringLiteral("Path=%1/\nDataPath=%2\n")
            .arg(QFileInfo(QStringLiteral(PROGRAM_HELPER)).absolutePath(), m_params.database));
}

void TstSygnaly::endsInOrder_data()
{
    QTest::addColumn<QString>("etap");
    QTest::addColumn<int>("sygnal");
    QTest::newRow("login, SIGTERM") << "logowanie" << SIGTERM;
    QTest::newRow("login, SIGINT") << "logowanie" << SIGINT;
    QTest::newRow("main window, SIGTERM") << "okno" << SIGTERM;
    QTest::newRow("main window, SIGHUP") << "okno" << SIGHUP;
    QTest::newRow("editing, SIGTERM") << "edycja" << SIGTERM;
    QTest::newRow("editing, SIGINT") << "edycja" << SIGINT;
}

void TstSygnaly::endsInOrder()
{
    QFETCH(QString, etap);
    QFETCH(int, sygnal);
    QProcess p;
    p.setProcessEnvironment(m_inst->srodowisko());
    p.start(QStringLiteral(PROGRAM_HELPER), {etap});
    QVERIFY(p.waitForStarted());
    auto zabij = qScopeGuard([&] {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
    });

    // Where it was asked to stop, with its one-copy channel open.
    QByteArray wyjscie;
    while (!wyjscie.contains('\n') && p.state() == QProcess::Running)
        if (p.waitForReadyRead(30000))
            wyjscie += p.readAllStandardOutput();
        else
            break;
    QCOMPARE(QString::fromUtf8(wyjscie).trimmed(), etap);
    const QString kanal = m_inst->kanal();
    QVERIFY(QFileInfo::exists(kanal));

    ::kill(pid_t(p.processId()), sygnal);
    QVERIFY2(p.waitForFinished(20000), "the program did not end");
    const QString bledy = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 0, qPrintable(bledy));
    zabij.dismiss();

    const bool edycja = etap == QLatin1String("edycja");
    QCOMPARE(bledy.contains(QStringLiteral("edytowana dokumentacja nie została zapisana")), edycja);
    QVERIFY(!QFileInfo::exists(kanal));
    // Nothing of the program is left on the database, and nothing typed
    // was saved.
    db::Attachment att = test::attach(m_params);
    QCOMPARE(test::jedna(att, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE "
                                             "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                                             "MON$SYSTEM_FLAG = 0"))
                 .toInt(),
             0);
    QCOMPARE(test::jedna(att, QStringLiteral("SELECT COUNT(*) FROM DIM WHERE NAZWISKO='NIE "
                                             "ZAPISANO'"))
                 .toInt(),
             0);
    att.close();
}

QTEST_GUILESS_MAIN(TstSygnaly)
#include "tst_sygnaly.moc"
