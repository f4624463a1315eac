#pragma once
// What the stand-in answers, independent of HTTP and TLS: the operations of
// /getdata and /trelix.php, the updater file, the scenario that overrides
// answers, the register of documentation numbers and the request log.
// Every member may be called from several threads at once.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class Centrala
{
public:
    struct Ustawienia {
        QString dziennik;     // request log, one JSON object a line
        QString scenariusz;   // optional; re-read on every request
        QString aktualizator; // optional; served as /updattx.exe
    };

    struct Zadanie {
        std::string metoda;
        std::string surowyCel; // as received, before any decoding
        std::string sciezka;   // decoded path, without the query
        std::vector<std::pair<std::string, std::string>> naglowki;
        std::string tresc;
    };

    struct Odpowiedz {
        int status = 200;
        QByteArray tresc;
        std::string typ = "text/plain; charset=utf-8";
        qint64 opoznienieMs = 0; // wait before answering
        bool zerwij = false;     // send the headers and half of the body, then drop
    };

    explicit Centrala(Ustawienia ustawienia);

    // Opens the log for appending; false with *blad when it cannot.
    bool otworz(QString* blad);

    // Decides the answer and writes the request's log line (before any
    // delay, so a client that gives up still finds its request there).
    Odpowiedz obsluz(const Zadanie& zadanie);

    // A request that the HTTP library refused before any handler saw it
    // (a request line it cannot read, a target too long): logged as such.
    void zapiszOdrzucone(const Zadanie& zadanie, int status);

    // Waits ms milliseconds; false when zatrzymaj() cut the wait short.
    bool czekaj(qint64 ms);
    void zatrzymaj();

private:
    struct Regula;
    struct Wynik;

    Wynik getdata(const Zadanie& z);
    Wynik trelixPhp(const Zadanie& z);
    Wynik aktualizator();

    // The scenario's rule for the operation, if any: 0 none, 1 found, -1 the
    // scenario file cannot be used (*blad says why).
    int regula(const QString& oper, Regula* r, QString* blad);
    QString domyslnaWerp() const;

    void zapisz(const Zadanie& z, const Wynik& w, const Odpowiedz& o);

    Ustawienia m_ust;

    std::mutex m_stan;
    QSet<QString> m_zarejestrowane; // KODZ, NRPOJ and WROKU of every registered documentation
    QHash<QString, int> m_licznik;  // requests so far per operation, for "answers"
    QByteArray m_trescScenariusza;  // the counters start again when it changes

    std::mutex m_dziennikMutex;
    QFile m_dziennik;

    std::mutex m_czasMutex;
    std::condition_variable m_czas;
    bool m_stop = false;
};
