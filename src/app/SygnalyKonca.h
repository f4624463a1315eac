// SIGTERM, SIGINT and SIGHUP (the desktop session logging out, Ctrl+C in
// a terminal, a closed terminal) end the program as "Koniec programu"
// does. The handlers only note the signal; the main thread acts on it from
// its event loop, where the database may be touched.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace trelix {

class SygnalyKonca : public QObject
{
    Q_OBJECT
public:
    // Takes over the three signals. One object per program.
    explicit SygnalyKonca(QObject* parent = nullptr);
    ~SygnalyKonca() override;

    // Takes them over again: the embedded database engine puts handlers of
    // its own in place when it starts (they shut the engine down and leave
    // the program running).
    void przejmij();

    // The signal that came (0 none yet).
    int otrzymany() const { return m_sygnal; }
    // "SIGTERM", "SIGINT", "SIGHUP".
    static QString nazwa(int sygnal);

signals:
    // Emitted once, from the event loop.
    void koniec(int sygnal);

private:
    void odczytaj();

    QSocketNotifier* m_notifier = nullptr;
    int m_sygnal = 0;
};

} // namespace trelix
