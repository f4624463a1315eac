// A workshop whose database lives on a Firebird server, set up the way the
// README tells an administrator to: trelix-mkdb creates the database through
// the server as SYSDBA, and every workstation's Trelix.conf holds nothing
// but DataPath (host/port:path). The server does not know the program's user
// yet. The first workstation asks for the administrator's password and adds
// the user to the server named in DataPath, on its port; a second
// workstation, started while the first one runs, logs in without asking.
// Both show the whole documentation list. Each program is a process of its
// own with its own settings, runtime and temporary folders.
#include "common/Stanowisko.h"
#include "common/TestDb.h"

#include "db/Fb.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace trelix;

namespace {

const int kRekordy = 25;

// One workstation with the program running on it.
struct Stanowisko {
    test::Stanowisko miejsce;
    QProcess program;

    explicit Stanowisko(const QString& dataPath)
        : miejsce(QStringLiteral("DataPath=%1\n").arg(dataPath))
    {
    }
    ~Stanowisko()
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }
    QString confFile() const { return miejsce.confFile(); }

    void uruchom(const QString& sysdba)
    {
        QProcessEnvironment env = miejsce.srodowisko();
        env.remove(QStringLiteral("PROGRAM_HELPER_SYSDBA"));
        if (!sysdba.isEmpty())
            env.insert(QStringLiteral("PROGRAM_HELPER_SYSDBA"), sysdba);
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(PROGRAM_HELPER), {QStringLiteral("lista")});
    }

    // What the program said until it showed its list, or said a message,
    // or ended; one entry a line.
    QStringList doListy()
    {
        QStringList linie;
        QByteArray bufor;
        while (program.state() != QProcess::NotRunning || program.bytesAvailable()) {
            if (!program.bytesAvailable() && !program.waitForReadyRead(60000))
                break;
            bufor += program.readAllStandardOutput();
            qsizetype nl;
            while ((nl = bufor.indexOf('\n')) >= 0) {
                linie << QString::fromUtf8(bufor.left(nl));
                bufor.remove(0, nl + 1);
                if (linie.last().startsWith(QLatin1String("lista")) ||
                    linie.last().startsWith(QLatin1String("komunikat")))
                    return linie;
            }
        }
        if (!bufor.isEmpty())
            linie << QString::fromUtf8(bufor);
        return linie;
    }

    // Ends the program as the system does at shutdown; its exit status.
    int zakoncz()
    {
        ::kill(pid_t(program.processId()), SIGTERM);
        if (!program.waitForFinished(20000))
            return -1;
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }
};

db::ConnectParams jakoSysdba(const QString& database)
{
    db::ConnectParams p;
    p.database = database;
    p.user = QStringLiteral("SYSDBA");
    p.password = test::sysdbaPassword();
    p.charset = QStringLiteral("WIN1250");
    return p;
}

} // namespace

class TstStanowiska : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void dwaStanowiskaNaSerwerze();

private:
    test::TestDb m_db;
    QString m_dataPath;
};

void TstStanowiska::initTestCase()
{
    TRELIX_REQUIRE_DB(m_db);
    if (!test::serverMode())
        QSKIP("only through a server");
    m_dataPath = m_db.paramsFor(QStringLiteral("trelix.fdb")).database;

    // The administrator creates the database through the server.
    QProcess mkdb;
    mkdb.start(QStringLiteral(TRELIX_MKDB),
               {m_dataPath, QStringLiteral("--demo-records"), QString::number(kRekordy),
                QStringLiteral("--user"), QStringLiteral("SYSDBA"), QStringLiteral("--password"),
                test::sysdbaPassword()});
    QVERIFY(mkdb.waitForFinished(120000));
    QVERIFY2(mkdb.exitStatus() == QProcess::NormalExit && mkdb.exitCode() == 0,
             mkdb.readAllStandardError().constData());
    QVERIFY(QFile::exists(QDir(m_db.dir()).filePath(QStringLiteral("trelix.fdb"))));

    // The server forgets the program's user, as a new server never knew it.
    db::Attachment att = test::attach(jakoSysdba(m_dataPath));
    QCOMPARE(
        test::jedna(att, QStringLiteral("SELECT MON$OWNER FROM MON$DATABASE")).toString().trimmed(),
        QStringLiteral("SYSDBA"));
    if (test::jedna(att, QStringLiteral("SELECT COUNT(*) FROM SEC$USERS WHERE "
                                        "SEC$USER_NAME = 'TRELIX'"))
            .toInt() > 0)
        att.executeImmediate(QStringLiteral("DROP USER TRELIX"));
    att.close();
}

void TstStanowiska::cleanupTestCase()
{
    // The other server tests expect the program's user on the server.
    if (!test::serverMode())
        return;
    try {
        db::addUser(test::serverName(), QStringLiteral("SYSDBA"), test::sysdbaPassword(),
                    db::kDbUser, db::kDbPassword);
    } catch (const db::DbError&) {
        // there already
    }
}

void TstStanowiska::dwaStanowiskaNaSerwerze()
{
    // The first workstation: the prompt comes once, the list follows.
    Stanowisko pierwsze(m_dataPath);
    pierwsze.uruchom(test::sysdbaPassword());
    QCOMPARE(pierwsze.doListy().join(u'|'), QStringLiteral("haslo sysdba|lista %1").arg(kRekordy));
    {
        db::Attachment att = test::attach(jakoSysdba(m_dataPath));
        QCOMPARE(test::jedna(att, QStringLiteral("SELECT COUNT(*) FROM SEC$USERS WHERE "
                                                 "SEC$USER_NAME = 'TRELIX'"))
                     .toInt(),
                 1);
        att.close();
    }
    // The first start recorded the program folder; the server's name stays.
    {
        QSettings conf(pierwsze.confFile(), QSettings::IniFormat);
        QCOMPARE(conf.value(QStringLiteral("DataPath")).toString(), m_dataPath);
        QVERIFY(!conf.value(QStringLiteral("Path")).toString().isEmpty());
    }

    // The second workstation beside it: no prompt.
    Stanowisko drugie(m_dataPath);
    drugie.uruchom(QString());
    QCOMPARE(drugie.doListy().join(u'|'), QStringLiteral("lista %1").arg(kRekordy));

    // Both are on the database as the program's user, through the server.
    {
        db::Attachment att = test::attach(jakoSysdba(m_dataPath));
        QCOMPARE(test::jedna(att, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE "
                                                 "MON$USER = 'TRELIX' AND MON$REMOTE_PROTOCOL "
                                                 "IS NOT NULL"))
                     .toInt(),
                 2);
        att.close();
    }
    QCOMPARE(drugie.zakoncz(), 0);
    QCOMPARE(pierwsze.zakoncz(), 0);
}

QTEST_GUILESS_MAIN(TstStanowiska)
#include "tst_stanowiska.moc"
