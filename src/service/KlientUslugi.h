// The requests to the central service: a JSON text posted to /getdata
// (SendDane) and an XML document carried in the query of a GET of
// /trelix.php (SendHttpsK, SendHTTPS). Answers are text; one beginning
// "-100" is a failure whose message follows. Every failure of the
// transport (name, connection, TLS, HTTP status, time-out) becomes such an
// answer, so no request lets an error escape.
//
// A request blocks its caller in a local event loop that keeps the windows
// painting but takes no user input; only one is under way at a time.
#pragma once

#include "session/Komunikat.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <optional>

namespace trelix {

class TFDbf;

namespace usluga {

// The program's version as the service knows it (hundredths: 24.02).
constexpr int kWersjaProgramu = 2402;

// The transport messages (answers replacing a failed request).
QString komunikatBrakSieci();                           // no network, unknown host
QString komunikatPolaczenia();                          // refused, closed by the service
QString komunikatCzasu();                               // no answer in time
QString komunikatCertyfikatu(const QString& szczegoly); // TLS not verified

// The answer replacing a failed request. `tls`: the service's identity
// could not be verified; `czas`: our time-out ended it.
QString odpowiedzBledu(QNetworkReply::NetworkError blad, const QString& tekst, bool czas,
                       int statusHttp);

// '<' -> "*lt*", '>' -> "*gt*"; nothing else changes.
QString FormHttps(const QString& sWej);

// True when the whole text is a decimal number as a Polish workstation
// writes it ("12", "-5", "0", "12,5"); the empty text and "12a" are not.
bool IsNumber(const QString& tekst);

// The integer read from the first four characters of an answer (the
// service's status convention): "12345" -> 1234, "-5" -> -5; nullopt when
// they do not read as an integer ("1,5").
std::optional<int> liczbaOdpowiedzi(const QString& odpowiedz);

// The query text of an XML request: the XML in windows-1250, a space as
// "%20", '+' "%2B", '&' "%26", CR "%0D", LF "%0A", '%' "%25", '#' "%23",
// bytes from 128 up as "%XX", a tab dropped; besides, every byte a URL may
// not carry raw (controls, '"', '<', '>', '[', '\', ']', '^', '`', '{',
// '|', '}') is percent-encoded. Throws db::EncodingError for a character
// windows-1250 lacks.
QByteArray zakodujXml(const QString& xml);
// The whole query of an XML request: the declaration, <export>,
// <wersja>kWersjaProgramu</wersja>, the caller's elements, </export>,
// encoded as above.
QByteArray zapytanieXml(const QString& elementy);

// Where the service lives and whom to trust.
struct UstawieniaUslugi {
    QString host;             // "host" or "host:port", no scheme or path
    QString caFile;           // authorities trusted besides the system's
    int limitCzasuMs = 30000; // a request without progress for this long ends
};
UstawieniaUslugi ustawieniaSesji(const TFDbf& sesja);

class KlientUslugi : public QObject
{
    Q_OBJECT
public:
    explicit KlientUslugi(const UstawieniaUslugi& u, QObject* parent = nullptr);
    ~KlientUslugi() override;

    // Posts cDane (UTF-8) to /getdata. A "-100…" answer shows its message
    // (at most 255 characters) when lDrKom and comes back as "-100".
    QString SendDane(const QString& cDane, bool lDrKom);
    // The XML request's answer trimmed, or the transport message; the
    // failure rule not applied.
    QString SendHttpsK(const QString& cXML);
    // SendHttpsK, then the failure rule as in SendDane.
    QString SendHTTPS(const QString& cXML, bool lDrKom);
    // GET of "https://" + host + path into bytes (the updater download);
    // false with the transport message in `blad` on failure.
    bool pobierz(const QString& sciezka, QByteArray& dane, QString& blad);

    // A request is under way (the main window refuses to close meanwhile).
    bool zajety() const { return m_zajety; }

    // Where the failure rule shows messages; a message box in the program.
    Komunikator komunikator;

    const UstawieniaUslugi& ustawienia() const { return m_u; }
    // https://host + path
    QString adres(const QString& sciezka) const;

signals:
    // Progress of the request under way (bytes so far, total or -1).
    void postep(qint64 odebrano, qint64 calosc);

private:
    struct Wynik {
        bool ok = false;
        QByteArray dane;
        QByteArray typ;         // Content-Type of the answer
        QString odpowiedzBledu; // "-100…" when !ok
    };
    Wynik wykonaj(const QNetworkRequest& r, const QByteArray* tresc);
    QNetworkRequest zadanie(const QUrl& url) const;
    QString regulaBledu(const QString& odpowiedz, bool lDrKom);

    UstawieniaUslugi m_u;
    QNetworkAccessManager idhtp1;
    QSslConfiguration m_tls;
    bool m_zajety = false;
};

} // namespace usluga
} // namespace trelix
