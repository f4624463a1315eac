// One running copy of the program per user session. The first copy holds a
// lock for its whole run (a named mutex on Windows, an flock() on a file in
// the user's runtime folder elsewhere; the system lets go of either when the
// process dies) and listens on a local socket; a later copy finds the lock
// taken, tells the first one through the socket to come to the front, and
// ends.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace trelix {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `nazwa` is the name of the copy's channel; the program uses the
    // default, tests pass names of their own.
    explicit SingleInstance(const QString& nazwa = QStringLiteral("Trelix"),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // True: this is the only copy; it now listens for later copies.
    // False: another copy is running and has been asked to come to the
    // front (when it could be reached within a short wait).
    bool tryBecomePrimary();

    bool isPrimary() const { return m_primary; }

    // Where the channel lives: on Windows the plain name; elsewhere a full
    // socket path in the user's runtime folder ($XDG_RUNTIME_DIR, or a
    // private folder of the user in the temporary folder).
    static QString sciezkaSerwera(const QString& nazwa);

    // What a later copy sends.
    static inline const QByteArray cKomunikat = QByteArrayLiteral("pokaż\n");

signals:
    // A later copy has started and asks this one to come to the front.
    void activationRequested();

private:
    enum class Blokada { Wzieta, Zajeta, Niedostepna };
    Blokada zablokuj();
    bool listen();
    bool powiadomPierwsza();
    void przyjmij();
    void czytaj(QLocalSocket* s);

    QString m_serverName;
    // What the lock is: the mutex handle, or the open lock file.
#ifdef Q_OS_WIN
    void* m_mutex = nullptr;
#else
    int m_lockFd = -1;
#endif
    QLocalServer* m_server = nullptr;
    bool m_primary = false;
};

// Brings a window to the front: restores it when minimised (keeping a
// maximised state), shows, raises and activates it.
void przywrocOkno(QWidget* w);

} // namespace trelix
