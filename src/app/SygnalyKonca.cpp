#include "SygnalyKonca.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace trelix {

#ifdef Q_OS_UNIX
namespace {

// The writing end of the pipe the handler reports through, and its
// reading end; -1 while no object exists.
int s_pisz = -1;
int s_czytaj = -1;

constexpr int kSygnaly[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void naSygnal(int sygnal)
{
    // Only what is safe in a handler: one byte into a non-blocking pipe.
    const int zapamietane = errno;
    const unsigned char c = static_cast<unsigned char>(sygnal);
    if (s_pisz >= 0) {
        const ssize_t n = ::write(s_pisz, &c, 1);
        (void)n; // a full pipe already holds a signal to act on
    }
    errno = zapamietane;
}

} // namespace
#endif

SygnalyKonca::SygnalyKonca(QObject* parent) : QObject(parent)
{
#ifdef Q_OS_UNIX
    int fd[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fd) != 0)
        return; // the signals keep their defaults: they still end the program
    s_czytaj = fd[0];
    s_pisz = fd[1];
    m_notifier = new QSocketNotifier(s_czytaj, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SygnalyKonca::odczytaj);
    przejmij();
#endif
}

SygnalyKonca::~SygnalyKonca()
{
#ifdef Q_OS_UNIX
    if (!m_notifier)
        return;
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int s : kSygnaly)
        ::sigaction(s, &sa, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(s_pisz);
    ::close(s_czytaj);
    s_pisz = s_czytaj = -1;
#endif
}

void SygnalyKonca::przejmij()
{
#ifdef Q_OS_UNIX
    if (!m_notifier)
        return;
    struct sigaction sa = {};
    sa.sa_handler = naSygnal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kSygnaly)
        ::sigaction(s, &sa, nullptr);
#endif
}

QString SygnalyKonca::nazwa(int sygnal)
{
#ifdef Q_OS_UNIX
    switch (sygnal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        break;
    }
#endif
    return QStringLiteral("sygnał %1").arg(sygnal);
}

void SygnalyKonca::odczytaj()
{
#ifdef Q_OS_UNIX
    unsigned char c = 0;
    int pierwszy = 0;
    while (::read(s_czytaj, &c, 1) == 1) {
        if (!pierwszy)
            pierwszy = c;
    }
    if (!pierwszy || m_sygnal)
        return; // one ending is enough
    m_sygnal = pierwszy;
    emit koniec(m_sygnal);
#endif
}

} // namespace trelix
