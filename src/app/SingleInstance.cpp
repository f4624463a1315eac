#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace trelix {

namespace {

// How long a later copy keeps trying to reach the first one: the first may
// hold the lock but not yet listen when both start at the same moment.
constexpr int kCzasLaczenia = 3000;
// A message longer than this without a line end is not ours.
constexpr qint64 kMaksKomunikat = 256;

#ifndef Q_OS_WIN
// The user's private runtime folder: $XDG_RUNTIME_DIR, or trelix-<uid> in
// the temporary folder, created for the user alone. A folder of that name
// owned by somebody else is not used; the home folder serves then.
QString folderUzytkownika()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QFileInfo(xdg).isDir())
        return xdg;
    const uint uid = ::getuid();
    const QString dir = QDir::tempPath() + QStringLiteral("/trelix-") + QString::number(uid);
    if (!QFileInfo::exists(dir) && QDir().mkpath(dir))
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QFileInfo fi(dir);
    if (fi.isDir() && fi.ownerId() == uid)
        return dir;
    return QDir::homePath();
}
#endif

} // namespace

SingleInstance::SingleInstance(const QString& nazwa, QObject* parent)
    : QObject(parent), m_serverName(sciezkaSerwera(nazwa))
{
}

SingleInstance::~SingleInstance()
{
    // Stop listening before the lock goes, so a copy that takes the lock
    // over never finds this one's socket still answering.
    delete m_server;
    m_server = nullptr;
#ifdef Q_OS_WIN
    if (m_mutex)
        ::CloseHandle(m_mutex);
#else
    if (m_lockFd >= 0)
        ::close(m_lockFd); // lets go of the flock
#endif
}

QString SingleInstance::sciezkaSerwera(const QString& nazwa)
{
#ifdef Q_OS_WIN
    return nazwa;
#else
    return folderUzytkownika() + QLatin1Char('/') + nazwa;
#endif
}

SingleInstance::Blokada SingleInstance::zablokuj()
{
#ifdef Q_OS_WIN
    // A session-local named mutex, initially owned by its creator.
    HANDLE h = ::CreateMutexW(nullptr, TRUE, reinterpret_cast<LPCWSTR>(m_serverName.utf16()));
    if (!h)
        return Blokada::Niedostepna;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(h);
        return Blokada::Zajeta;
    }
    m_mutex = h;
    return Blokada::Wzieta;
#else
    // The file only carries the lock; what it holds does not matter, so a
    // file left by a dead copy stands in nobody's way.
    const QByteArray path = QFile::encodeName(m_serverName + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Blokada::Niedostepna;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? Blokada::Zajeta : Blokada::Niedostepna;
    }
    m_lockFd = fd;
    return Blokada::Wzieta;
#endif
}

bool SingleInstance::tryBecomePrimary()
{
    if (m_primary)
        return true;

    switch (zablokuj()) {
    case Blokada::Wzieta:
        m_primary = true;
        // Whatever socket is left at the name belongs to a copy that died.
        QLocalServer::removeServer(m_serverName);
        listen();
        return true;
    case Blokada::Zajeta:
        powiadomPierwsza();
        return false;
    case Blokada::Niedostepna:
        break;
    }

    // No lock to be had (folder not writable): fall back on the socket
    // alone. Better to run unguarded than not at all.
    qWarning("Trelix: no single-instance lock at %s", qPrintable(m_serverName));
    QLocalSocket s;
    s.connectToServer(m_serverName);
    if (s.waitForConnected(500)) {
        s.write(cKomunikat);
        s.waitForBytesWritten(1000);
        s.disconnectFromServer();
        return false;
    }
    m_primary = true;
    if (!listen()) {
        // Nobody answers at the name: a dead copy's socket.
        QLocalServer::removeServer(m_serverName);
        listen();
    }
    return true;
}

bool SingleInstance::listen()
{
    auto* server = new QLocalServer(this);
    if (!server->listen(m_serverName)) {
        qWarning("Trelix: cannot listen on %s: %s", qPrintable(m_serverName),
                 qPrintable(server->errorString()));
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::przyjmij);
    m_server = server;
    return true;
}

bool SingleInstance::powiadomPierwsza()
{
    const QDeadlineTimer deadline(kCzasLaczenia);
    while (!deadline.hasExpired()) {
        QLocalSocket s;
        s.connectToServer(m_serverName);
        if (s.waitForConnected(250)) {
            s.write(cKomunikat);
            const bool ok = s.waitForBytesWritten(1000);
            s.disconnectFromServer();
            if (s.state() != QLocalSocket::UnconnectedState)
                s.waitForDisconnected(1000);
            return ok;
        }
        QThread::msleep(50);
    }
    return false;
}

void SingleInstance::przyjmij()
{
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket* s = m_server->nextPendingConnection();
        connect(s, &QLocalSocket::readyRead, this, [this, s] { czytaj(s); });
        connect(s, &QLocalSocket::disconnected, this, [this, s] {
            czytaj(s);
            s->deleteLater();
        });
        czytaj(s);
    }
}

void SingleInstance::czytaj(QLocalSocket* s)
{
    while (s->canReadLine()) {
        if (s->readLine(kMaksKomunikat + 1) == cKomunikat)
            emit activationRequested();
    }
    if (s->bytesAvailable() > kMaksKomunikat)
        s->abort();
}

void przywrocOkno(QWidget* w)
{
    if (!w)
        return;
    w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace trelix
