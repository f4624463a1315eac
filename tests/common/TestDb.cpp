#include "TestDb.h"

#include "db/Schema.h"

#include <QDir>
#include <QFile>

namespace trelix::test {

bool serverMode()
{
    return qEnvironmentVariable("TRELIX_TEST_MODE") == QLatin1String("server");
}

QString serverName()
{
    return serverMode() ? qEnvironmentVariable("TRELIX_TEST_SERVER") : QString();
}

QString sysdbaPassword()
{
    return qEnvironmentVariable("TRELIX_TEST_SYSDBA_PASSWORD");
}

TestDb::TestDb()
{
    // The server process must be able to reach the files.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

QString TestDb::unavailable() const
{
    if (serverMode() && serverName().isEmpty())
        return QStringLiteral("TRELIX_TEST_SERVER is not set (./test.sh starts a server)");
    return {};
}

db::ConnectParams TestDb::paramsFor(const QString& name) const
{
    db::ConnectParams p;
    const QString path = QDir(m_dir.path()).filePath(name);
    p.database = serverMode() ? serverName() + u':' + path : path;
    p.user = db::kDbUser;
    p.password = db::kDbPassword;
    return p;
}

db::ConnectParams TestDb::create(const QString& name)
{
    db::ConnectParams p = paramsFor(name);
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
    const QVariant v = rs.next() ? rs.field(0).value() : QVariant();
    tra.commit();
    return v;
}

} // namespace trelix::test
