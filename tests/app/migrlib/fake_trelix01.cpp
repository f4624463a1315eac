// Stand-ins for the migration library, one build per behaviour:
// FAKE_OK upgrades SYS.VP to 2402 through the installation's DataPath,
// FAKE_WRONG_VERSION reports another version, FAKE_THROWS fails with an
// error, FAKE_FALSE reports that it did not finish.
#include "db/Fb.h"
#include "db/Schema.h"

#include <QSettings>

#include <stdexcept>

extern "C" {

Q_DECL_EXPORT qint16 VerDLL()
{
#ifdef FAKE_WRONG_VERSION
    return 2401;
#else
    return 2402;
#endif
}

Q_DECL_EXPORT bool ZmWersje(quint32)
{
#if defined(FAKE_THROWS)
    throw std::runtime_error("upgrade failed");
#elif defined(FAKE_FALSE)
    return false;
#else
    QSettings reg(QSettings::SystemScope, QStringLiteral("Velgora"), QStringLiteral("Trelix"));
    trelix::db::ConnectParams p;
    p.database = reg.value(QStringLiteral("DataPath")).toString();
    p.user = trelix::db::kDbUser;
    p.password = trelix::db::kDbPassword;
    trelix::db::Attachment att;
    att.open(p);
    att.executeImmediate(QStringLiteral("UPDATE SYS SET VP='2402'"));
    return true;
#endif
}
}
