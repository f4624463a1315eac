/*
 * Sets up test databases and controls the test server. Environment variables choose embedded or
 * server mode. The server helpers run the fbserver.sh script, kill and gfix through run. TestDb
 * makes databases in its temporary folder, as SYSDBA when going through a server. attach, jedna
 * and zapiszDim are shortcuts used on those databases.
 */
#include "TestDb.h"

#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace trelix::test {

bool serverMode()
{
    return qEnvironmentVariable("TRELIX_TEST_MODE") == QLatin1String("server");
}

QString serverName()
{
    // Empty in embedded mode even when TRELIX_TEST_SERVER is set, so paths get no server prefix.
    return serverMode() ? qEnvironmentVariable("TRELIX_TEST_SERVER") : QString();
}

QString sysdbaPassword()
{
    return qEnvironmentVariable("TRELIX_TEST_SYSDBA_PASSWORD");
}

namespace {

QString serverDir()
{
    return qEnvironmentVariable("TRELIX_TEST_SERVER_DIR");
}

// Runs a tool with its output shown on failure; the system's client
// configuration, not a private server's.
bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without FIREBIRD the tools read the system's client configuration.
    env.remove(QStringLiteral("FIREBIRD"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // After 60 seconds the tool is killed and reaped so that no process is left behind.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        qWarning("%s did not end", qPrintable(program));
        return false;
    }
    // A crash or a non-zero exit prints the tool's merged output.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s %s: %s", qPrintable(program), qPrintable(args.join(u' ')),
                 p.readAll().constData());
        return false;
    }
    return true;
}

QString fbserverScript()
{
    return QStringLiteral(TRELIX_SOURCE_DIR "/tools/fbserver.sh");
}

} // namespace

QString serverControlUnavailable()
{
    if (!serverMode())
        return QStringLiteral("only through a server");
    if (serverDir().isEmpty() || serverName().isEmpty())
        return QStringLiteral("TRELIX_TEST_SERVER_DIR is not set (./test.sh starts the server)");
    return {};
}

bool stopServer(bool kill)
{
    const QString dir = serverDir();
    // A plain stop goes through the script; a kill reads the PID the server wrote to server.pid.
    if (!kill)
        return run(QStringLiteral("bash"), {fbserverScript(), QStringLiteral("stop"), dir});
    QFile f(dir + QStringLiteral("/server.pid"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pid = f.readAll().trimmed();
    if (pid.isEmpty() ||
        !run(QStringLiteral("kill"), {QStringLiteral("-KILL"), QString::fromLatin1(pid)}))
        return false;
    // Gone when its process entry is (or is only a zombie of a parent
    // that is not ours).
    for (int i = 0; i < 100; ++i) {
        // The state letter follows the last ") " because the command name in parentheses may
        // itself contain spaces or parentheses; for example "1234 (fbserver) Z ..." gives "Z".
        QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray s = stat.readAll();
        const qsizetype z = s.lastIndexOf(") ");
        if (z >= 0 && s.mid(z + 2, 1) == "Z")
            return true;
        QThread::msleep(50);
    }
    // Still running after 100 checks 50 ms apart, about 5 seconds.
    return false;
}

bool restartServer()
{
    return run(QStringLiteral("bash"), {fbserverScript(), QStringLiteral("restart"), serverDir()});
}

bool shutDownDatabase(const db::ConnectParams& p, bool online)
{
    // "-shut full -force 0" shuts down at once, forcing connections off; "-online" reopens the
    // database.
    QStringList args{QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                     sysdbaPassword()};
    if (online)
        args << QStringLiteral("-online");
    else
        args << QStringLiteral("-shut") << QStringLiteral("full") << QStringLiteral("-force")
             << QStringLiteral("0");
    args << p.database;
    return run(QStringLiteral("gfix"), args);
}

TestDb::TestDb()
{
    // The server process must be able to reach the files.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

QString TestDb::unavailable() const
{
    // Embedded mode always works; only a server run without a server name is refused.
    if (serverMode() && serverName().isEmpty())
        return QStringLiteral("TRELIX_TEST_SERVER is not set (./test.sh starts a server)");
    return {};
}

db::ConnectParams TestDb::paramsFor(const QString& name) const
{
    db::ConnectParams p;
    const QString path = QDir(m_dir.path()).filePath(name);
    // In server mode the path gets the server prefix, e.g. "host/port:" followed by the temporary
    // folder's file.
    p.database = serverMode() ? serverName() + u':' + path : path;
    p.user = db::kDbUser;
    p.password = db::kDbPassword;
    return p;
}

db::ConnectParams TestDb::create(const QString& name)
{
    db::ConnectParams p = paramsFor(name);
    // The owner differs from the returned parameters only in server mode; callers always attach as
    // the program's user.
    db::ConnectParams owner = p;
    if (serverMode()) {
        // Through the server the program's user may not create databases:
        // SYSDBA creates it, the schema grants TRELIX what it needs.
        owner.user = QStringLiteral("SYSDBA");
        owner.password = sysdbaPassword();
        try {
            db::addUser(serverName(), owner.user, owner.password, db::kDbUser, db::kDbPassword);
        } catch (const db::DbError&) {
            // Already there from an earlier test.
        }
    }
    db::Attachment att;
    // The creating attachment is closed at once; callers open their own with the returned
    // parameters.
    db::createDatabase(att, owner);
    att.close();
    return p;
}

db::Attachment attach(const db::ConnectParams& p)
{
    db::Attachment a;
    a.open(p);
    return a;
}

QVariant jedna(db::Attachment& att, const QString& sql)
{
    db::Transaction tra(att);
    tra.start();
    db::Statement q(tra, sql);
    db::ResultSet rs = q.open();
    // With no row the result is an invalid QVariant; the transaction is committed either way.
    const QVariant v = rs.next() ? rs.field(0).value() : QVariant();
    tra.commit();
    return v;
}

int zapiszDim(db::Procedure& p, const QMap<QString, QVariant>& pola)
{
    p.clear();
    p.set(QStringLiteral("NID"), 0);
    for (const QString& n : p.inputNames()) {
        if (n == QLatin1String("NID"))
            continue;
        // Inputs starting with C (except COJB and COPB) or B, plus ERRBENZ and UWAGIBENZ, get an
        // empty text; all others get 0.
        if ((n.startsWith(u'C') && n != QLatin1String("COJB") && n != QLatin1String("COPB")) ||
            n.startsWith(u'B') || n == QLatin1String("ERRBENZ") || n == QLatin1String("UWAGIBENZ"))
            p.set(n, QString());
        else
            p.set(n, 0);
    }
    p.set(QStringLiteral("CKODZ"), QStringLiteral("DEMO-001"));
    p.set(QStringLiteral("CVER"), QStringLiteral("TRX2402D2411"));
    // The given fields are set last, so they override the defaults, CKODZ and CVER included.
    for (auto it = pola.constBegin(); it != pola.constEnd(); ++it)
        p.set(it.key(), it.value());
    // NOK carries the new record's ID; zero or a negative value means the procedure refused it.
    const int id = p.execute()[QStringLiteral("NOK")].asInt();
    if (id <= 0)
        throw db::DbError(QStringLiteral("NOWY_DIM refused the record"));
    return id;
}

int zapiszDim(db::Transaction& tra, const QMap<QString, QVariant>& pola)
{
    // The procedure is prepared again on each call.
    db::Procedure p(tra, QStringLiteral("NOWY_DIM"));
    return zapiszDim(p, pola);
}

} // namespace trelix::test
