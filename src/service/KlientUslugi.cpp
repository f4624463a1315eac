/*
 * Carries out every request to the central service over one QNetworkAccessManager and one TLS
 * configuration, and turns every outcome into a text answer. SendDane, SendHttpsK/SendHTTPS and
 * pobierz each build a request through adres and zadanie and pass it to wykonaj. wykonaj blocks in
 * a local event loop until the reply finishes and returns a Wynik; a failure becomes "-100"
 * followed by a message from odpowiedzBledu. regulaBledu can then show that message through
 * komunikator and shorten the answer to "-100". The free helpers prepare texts: the transport
 * messages, FormHttps, IsNumber, liczbaOdpowiedzi and the encoding of XML queries.
 */
#include "KlientUslugi.h"

#include "db/Fb.h"
#include "db/Win1250.h"
#include "session/UDb.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLocale>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QUrl>

namespace trelix::usluga {

// ------------------------------------------------------------- messages

QString komunikatBrakSieci()
{
    return QStringLiteral("Błąd przy próbie nawiązania połączenia internetowego.\r"
                          "Sprawdź połączenie internetowe na swoim komputerze.");
}

QString komunikatPolaczenia()
{
    return QStringLiteral("Błąd przy próbie połączenia z serwerem Velgory\r"
                          "Być może połączenie zostało zablokowane przez firewall/antywirusa");
}

QString komunikatCzasu()
{
    return QStringLiteral("Przekroczony czas oczekiwania na odpowiedź serwera");
}

QString komunikatCertyfikatu(const QString& szczegoly)
{
    return QStringLiteral("Nie można bezpiecznie połączyć się z serwerem Velgory: jego "
                          "certyfikat nie został potwierdzony, więc nic nie zostało wysłane.\r%1")
        .arg(szczegoly);
}

// Precedence: our own time-out wins over everything else, then the mapped network errors. After
// those comes an HTTP status of 400 or more with no error text. Anything else is "-100" followed
// by Qt's error text.
QString odpowiedzBledu(QNetworkReply::NetworkError blad, const QString& tekst, bool czas,
                       int statusHttp)
{
    const QString minus = QStringLiteral("-100");
    if (czas)
        return minus + komunikatCzasu();
    switch (blad) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return minus + komunikatBrakSieci();
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
        return minus + komunikatPolaczenia();
    case QNetworkReply::TimeoutError:
        return minus + komunikatCzasu();
    case QNetworkReply::SslHandshakeFailedError:
        return minus + komunikatCertyfikatu(tekst);
    default:
        break;
    }
    // For example, a status of 503 with an empty text gives "-100Serwer odpowiedział błędem HTTP
    // 503".
    if (statusHttp >= 400 && tekst.isEmpty())
        return minus + QStringLiteral("Serwer odpowiedział błędem HTTP %1").arg(statusHttp);
    return minus + tekst;
}

// --------------------------------------------------------------- texts

QString FormHttps(const QString& sWej)
{
    QString s = sWej;
    s.replace(u'<', QStringLiteral("*lt*"));
    s.replace(u'>', QStringLiteral("*gt*"));
    return s;
}

bool IsNumber(const QString& tekst)
{
    if (tekst.isEmpty() || tekst.trimmed() != tekst)
        return false;
    bool ok = false;
    QLocale pl(QLocale::Polish, QLocale::Poland);
    // The Polish locale reads ',' as the decimal point, so "12,5" passes. With group separators
    // rejected, a grouped thousand is not a number.
    pl.setNumberOptions(QLocale::RejectGroupSeparator);
    pl.toDouble(tekst, &ok);
    return ok;
}

std::optional<int> liczbaOdpowiedzi(const QString& odpowiedz)
{
    bool ok = false;
    // toInt reads in the C locale, so "-100Brak" gives -100 and "1,5" fails. An answer shorter
    // than four characters is read whole.
    const int n = odpowiedz.left(4).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QByteArray zakodujXml(const QString& xml)
{
    const QByteArray bajty = db::toWin1250(xml);
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bajty.size() * 2);
    // The text is encoded to windows-1250 first, so each byte is tested and escaped on its own.
    // For example, byte 0xB9 becomes "%B9".
    for (const char ch : bajty) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == '\t')
            continue;
        // The upper bound of 126 and the exclusion of 32 send spaces, controls and bytes from 127
        // up to percent-encoding. For example, ' ' becomes "%20" and '&' becomes "%26".
        const bool wprost =
            b > 32 && b < 127 && !QByteArrayView("+&%#\"<>[\\]^`{|}").contains(char(b));
        if (wprost) {
            out += char(b);
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

QByteArray zapytanieXml(const QString& elementy)
{
    // The declaration names windows-1250 because zakodujXml produces exactly that encoding. The
    // whole document, declaration included, goes through the same encoding.
    return zakodujXml(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?><export>"
                                     "<wersja>%1</wersja>")
                          .arg(kWersjaProgramu) +
                      elementy + QStringLiteral("</export>"));
}

UstawieniaUslugi ustawieniaSesji(const TFDbf& sesja)
{
    UstawieniaUslugi u;
    u.host = sesja.urlVel();
    u.caFile = sesja.caFile();
    return u;
}

// -------------------------------------------------------------- client

KlientUslugi::KlientUslugi(const UstawieniaUslugi& u, QObject* parent) : QObject(parent), m_u(u)
{
    // The service proves who it is: the system's authorities and those of
    // the file named in the settings, its host name, TLS 1.2 or later. One
    // configuration for every request, so a warm connection is reused.
    m_tls = QSslConfiguration::defaultConfiguration();
    m_tls.setProtocol(QSsl::TlsV1_2OrLater);
    m_tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_u.caFile.isEmpty()) {
        const QList<QSslCertificate> zaufane = QSslCertificate::fromPath(m_u.caFile, QSsl::Pem);
        // The file's authorities are added to the system list, not put in its place. A missing or
        // unreadable file simply adds nothing.
        m_tls.setCaCertificates(m_tls.caCertificates() + zaufane);
    }
    // Redirects are followed, but never from https to plain http.
    idhtp1.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

KlientUslugi::~KlientUslugi() = default;

QString KlientUslugi::adres(const QString& sciezka) const
{
    // The host is put in as it stands, so a "host:port" setting carries its port into the URL.
    return QStringLiteral("https://") + m_u.host + sciezka;
}

QNetworkRequest KlientUslugi::zadanie(const QUrl& url) const
{
    QNetworkRequest r(url);
    r.setRawHeader("Content-Type", "text/html,application/json");
    r.setRawHeader("Accept", "text/html, */*");
    r.setRawHeader("Accept-Encoding", "UTF-8");
    r.setRawHeader("User-Agent", "Trel-E");
    // The time-out ends a transfer that makes no progress for limitCzasuMs (30 s by default). The
    // reply then fails with OperationCanceledError, which wykonaj reads as a time-out.
    r.setTransferTimeout(m_u.limitCzasuMs);
    r.setSslConfiguration(m_tls);
    return r;
}

KlientUslugi::Wynik KlientUslugi::wykonaj(const QNetworkRequest& r, const QByteArray* tresc)
{
    Wynik w;
    // The event loop below can still deliver timers and other events. A second request started
    // from one of them gets this failure at once and does not nest a second loop.
    if (m_zajety) {
        w.odpowiedzBledu = QStringLiteral("-100Poprzednie zapytanie do serwera jeszcze trwa");
        return w;
    }
    m_zajety = true;
    // The wait cursor needs a GUI application, so runs under a plain QCoreApplication skip it.
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (gui)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));

    QPointer<QNetworkReply> reply = tresc ? idhtp1.post(r, *tresc) : idhtp1.get(r);
    connect(reply, &QNetworkReply::downloadProgress, this, &KlientUslugi::postep);
    QEventLoop petla;
    connect(reply, &QNetworkReply::finished, &petla, &QEventLoop::quit);
    // The windows keep painting; clicks and keys wait (no second request,
    // nothing changes under the request).
    if (!reply->isFinished())
        petla.exec(QEventLoop::ExcludeUserInputEvents);

    bool przerwane = false;
    if (!reply->isFinished()) {
        // The program is ending (its event loops were told to end).
        przerwane = true;
        reply->abort();
    }
    // The status and the error are read after any abort, so the abort's error never counts as a
    // time-out, because przerwane is tested first.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError blad = reply->error();
    if (przerwane) {
        w.odpowiedzBledu = QStringLiteral("-100Zapytanie do serwera zostało przerwane");
    } else if (blad == QNetworkReply::NoError && status < 400) {
        w.ok = true;
        w.dane = reply->readAll();
        w.typ = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    } else {
        // Our transfer time-out is the only abort besides the one above.
        const bool czas = blad == QNetworkReply::OperationCanceledError;
        w.odpowiedzBledu = odpowiedzBledu(blad, reply->errorString(), czas, status);
    }
    // deleteLater rather than delete, because the reply may still have queued signals addressed to
    // it.
    reply->deleteLater();

    if (gui)
        QGuiApplication::restoreOverrideCursor();
    // The flag is cleared on every path that got past the busy check, so the client never stays
    // busy.
    m_zajety = false;
    return w;
}

namespace {

// The answer's text in the character set its header names (UTF-8 when it
// names none).
QString tekstOdpowiedzi(const QByteArray& dane, const QByteArray& typ)
{
    // Example: "text/html; charset=windows-1250" gives the name "windows-1250" and decoding
    // through fromWin1250. Any other charset, or none, is read as UTF-8. The search is made on a
    // lowercased copy, which has the same offsets as the original.
    const qsizetype i = typ.toLower().indexOf("charset=");
    if (i >= 0) {
        QByteArray nazwa = typ.mid(i + 8).trimmed();
        if (const qsizetype k = nazwa.indexOf(';'); k >= 0)
            nazwa.truncate(k);
        nazwa = nazwa.trimmed();
        if (nazwa.compare("windows-1250", Qt::CaseInsensitive) == 0)
            return db::fromWin1250(dane.constData(), unsigned(dane.size()));
    }
    return QString::fromUtf8(dane);
}

} // namespace

QString KlientUslugi::regulaBledu(const QString& odpowiedz, bool lDrKom)
{
    // Example: "-100Brak danych" shows "Brak danych" (cut to 255 characters) when lDrKom is set
    // and a komunikator exists, and returns "-100". Any answer without the prefix comes back
    // unchanged.
    if (!odpowiedz.startsWith(QLatin1String("-100")))
        return odpowiedz;
    if (lDrKom && komunikator)
        komunikator(Komunikat{odpowiedz.mid(4, 255), QStringLiteral("Trelix"), Ikona::Blad});
    return QStringLiteral("-100");
}

QString KlientUslugi::SendDane(const QString& cDane, bool lDrKom)
{
    // The JSON is posted as UTF-8, while the XML path uses windows-1250.
    const QByteArray tresc = cDane.toUtf8();
    const Wynik w = wykonaj(zadanie(QUrl(adres(QStringLiteral("/getdata")))), &tresc);
    return regulaBledu(w.ok ? tekstOdpowiedzi(w.dane, w.typ) : w.odpowiedzBledu, lDrKom);
}

QString KlientUslugi::SendHttpsK(const QString& cXML)
{
    QByteArray zapytanie;
    try {
        // A character that windows-1250 cannot encode ends the request before anything is sent,
        // and comes back as a "-100" answer.
        zapytanie = zapytanieXml(cXML);
    } catch (const db::DbError& e) {
        return QStringLiteral("-100") + e.message();
    }
    // StrictMode rejects a host setting that holds characters a URL may not carry. The query is
    // already percent-encoded, so it passes unchanged.
    const QUrl url = QUrl::fromEncoded(
        adres(QStringLiteral("/trelix.php?srcx=")).toUtf8() + zapytanie, QUrl::StrictMode);
    if (!url.isValid())
        return QStringLiteral("-100Błędny adres serwera: ") + m_u.host;
    const Wynik w = wykonaj(zadanie(url), nullptr);
    // The connection stays open for the next request, as for JSON: the
    // twenty dictionary scripts come over one TLS handshake instead of
    // twenty.
    if (!w.ok)
        return w.odpowiedzBledu;
    // Trimming drops line ends around the answer, so comparisons such as "-100" and the
    // four-character status read cleanly.
    return tekstOdpowiedzi(w.dane, w.typ).trimmed();
}

QString KlientUslugi::SendHTTPS(const QString& cXML, bool lDrKom)
{
    return regulaBledu(SendHttpsK(cXML), lDrKom);
}

bool KlientUslugi::pobierz(const QString& sciezka, QByteArray& dane, QString& blad)
{
    // pobierz returns the raw bytes, without decoding by charset and without regulaBledu, so the
    // caller gets the transport message unshortened.
    const Wynik w = wykonaj(zadanie(QUrl(adres(sciezka))), nullptr);
    if (!w.ok) {
        blad = w.odpowiedzBledu;
        return false;
    }
    dane = w.dane;
    return true;
}

} // namespace trelix::usluga
