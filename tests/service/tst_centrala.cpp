// Sending and cancelling through the stand-in central service over
// verified TLS: every answer of both tables with the status and message it
// leaves, what the requests carry, and every way a request can fail.
#include "common/Centrala.h"
#include "common/DemoSesja.h"
#include "common/TestDb.h"

#include "service/KlientUslugi.h"
#include "service/Wysylka.h"
#include "session/UDb.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace trelix;
using namespace trelix::usluga;
using test::jedna;

// Test functions share one demo session, one service, one client made on first use and a counter
// handing each row a record of its own.
class TstCentrala : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void sending_data();
    void sending();
    void cancelling_data();
    void cancelling();
    void transportFailures_data();
    void transportFailures();
    void untrustedServiceIsNeverAnswered_data();
    void untrustedServiceIsNeverAnswered();

private:
    // Replaces the service's scenario file; the answers take effect for the requests that follow.
    void scenariusz(const QByteArray& json);
    KlientUslugi& klient();
    // A complete record of the demo, with or without its number.
    int rekord(int stat, const QString& nrPoj);

    test::DemoSesja m_demo;
    TFDbf* m_dbf = nullptr;
    QTemporaryDir m_dir;
    test::Centrala m_centrala;
    // Made lazily by klient(), after initTestCase has set the service address on the session.
    std::unique_ptr<KlientUslugi> m_klient;
    // Gathers the texts shown by the client and by the callbacks; init() empties it for every row.
    QStringList m_komunikaty;
    // How many DIM rows rekord() has taken so far; the next call takes the following one in ID
    // order.
    int m_nastepny = 0;
};

void TstCentrala::initTestCase()
{
    QProcess certs;
    certs.setProcessChannelMode(QProcess::ForwardedChannels);
    certs.start(QStringLiteral("bash"), {QStringLiteral(CERTS), m_dir.path()});
    QVERIFY(certs.waitForFinished(60000) && certs.exitCode() == 0);
    // Started without an updater: sending and cancelling need none.
    QVERIFY(m_centrala.start(m_dir.path(), QStringLiteral("server"), QStringLiteral("central")));
    if (!m_demo.utworz(20))
        QSKIP(qPrintable(m_demo.unavailable()));
    m_dbf = &m_demo.sesja();
    m_dbf->setUsluga(QStringLiteral("localhost:%1").arg(m_centrala.port()),
                     m_dir.filePath(QStringLiteral("ca.pem")));
}

void TstCentrala::init()
{
    // Runs before every data row, so each row starts with no messages and an empty scenario, the
    // service's default answers.
    m_komunikaty.clear();
    scenariusz("{}");
}

void TstCentrala::scenariusz(const QByteArray& json)
{
    QFile f(m_centrala.scenariusz());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(json);
}

KlientUslugi& TstCentrala::klient()
{
    if (!m_klient) {
        // The shared client sends its messages to m_komunikaty, the same list the operation
        // callbacks fill, so tests compare both together.
        m_klient = std::make_unique<KlientUslugi>(ustawieniaSesji(*m_dbf));
        m_klient->komunikator = [this](const Komunikat& k) { m_komunikaty << k.tekst; };
    }
    return *m_klient;
}

int TstCentrala::rekord(int stat, const QString& nrPoj)
{
    // Each case a record of its own.
    ++m_nastepny;
    // ROWS n TO n picks the n-th record by ID, so no two rows of any test function change the same
    // record.
    const int id =
        jedna(m_dbf->IBDB1,
              QStringLiteral("SELECT ID FROM DIM ORDER BY ID ROWS %1 TO %1").arg(m_nastepny))
            .toInt();
    // Sets the status, the number (an empty string when none) and WROKU '26', which the cancel XML
    // later carries.
    m_dbf->IBDB1.executeImmediate(
        QStringLiteral("UPDATE DIM SET STAT=%1, NRPOJ='%2', WROKU='26' WHERE ID=%3")
            .arg(stat)
            .arg(nrPoj)
            .arg(id));
    return id;
}

void TstCentrala::sending_data()
{
    QTest::addColumn<QByteArray>("scen");
    QTest::addColumn<int>("wynik");
    QTest::addColumn<int>("stat");
    QTest::addColumn<QString>("komunikat"); // empty: none
    const QString zapisana =
        QStringLiteral("Dokumentacja zaostała zapisana na centralnym serwerze");
    const QString blad = QStringLiteral("Błąd zapisu dokumentacji !!");
    // An empty scenario gives the default answer: registered, STAT 2.
    QTest::newRow("registered") << QByteArray("{}") << int(Wynik::Zapisana) << 2 << zapisana;
    QTest::newRow("12345 counts as 1234")
        << QByteArray(R"({"dim":{"answer":"12345"}})") << int(Wynik::Zapisana) << 2 << zapisana;
    // A duplicate still leaves STAT 2, with its own message.
    QTest::newRow("duplicate") << QByteArray(R"({"dim":{"answer":"-5"}})") << int(Wynik::Duplikat)
                               << 2 << "Dokumentacja jest duplikatem !";
    // "0" and "-7" both count as a write error and leave STAT at 1.
    QTest::newRow("0") << QByteArray(R"({"dim":{"answer":"0"}})") << int(Wynik::BladZapisu) << 1
                       << blad;
    QTest::newRow("-7") << QByteArray(R"({"dim":{"answer":"-7"}})") << int(Wynik::BladZapisu) << 1
                        << blad;
    // A non-numeric answer, like a decimal one, is ignored without a message and changes nothing.
    QTest::newRow("not a number") << QByteArray(R"({"dim":{"answer":"OK"}})")
                                  << int(Wynik::Zignorowane) << 1 << QString();
    QTest::newRow("decimal is no status")
        << QByteArray(R"({"dim":{"answer":"1,5"}})") << int(Wynik::Zignorowane) << 1 << QString();
    // After "-100" the rest of the answer is shown as the message.
    QTest::newRow("service's own failure")
        << QByteArray(R"({"dim":{"answer":"-100Serwis chwilowo nieczynny"}})")
        << int(Wynik::Przerwane) << 1 << "Serwis chwilowo nieczynny";
}

void TstCentrala::sending()
{
    QFETCH(QByteArray, scen);
    QFETCH(int, wynik);
    QFETCH(int, stat);
    QFETCH(QString, komunikat);
    scenariusz(scen);
    // A record with STAT 1 and no number, so the send must number it before it leaves.
    const int id = rekord(1, QString());
    const qsizetype przed = m_centrala.zapytania().size();

    // The message callback given here and the client's komunikator both write to m_komunikaty, so
    // the comparison below counts messages from either.
    QCOMPARE(int(wyslijDim(*m_dbf, klient(), id,
                           [this](const Komunikat& k) { m_komunikaty << k.tekst; })),
             wynik);
    QCOMPARE(m_komunikaty, komunikat.isEmpty() ? QStringList() : QStringList{komunikat});
    QCOMPARE(
        jedna(m_dbf->IBDB1, QStringLiteral("SELECT STAT FROM DIM WHERE ID=%1").arg(id)).toInt(),
        stat);

    // What left: the stored row, numbered before it left, as the client's
    // headers announce.
    const QList<QJsonObject> z = m_centrala.zapytania();
    // Exactly one request per send.
    QCOMPARE(z.size(), przed + 1);
    const QJsonObject ostatnie = z.last();
    QCOMPARE(ostatnie.value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(ostatnie.value("target").toString(), QStringLiteral("/getdata"));
    const QJsonObject h = ostatnie.value("headers").toObject();
    QCOMPARE(h.value("Content-Type").toString(), QStringLiteral("text/html,application/json"));
    QCOMPARE(h.value("User-Agent").toString(), QStringLiteral("Trel-E"));
    const QString numer =
        jedna(m_dbf->IBDB1, QStringLiteral("SELECT NRPOJ FROM DIM WHERE ID=%1").arg(id)).toString();
    // A string comparison: any four-digit number from 0001 up passes.
    QVERIFY(numer >= QLatin1String("0001"));
    m_dbf->IBT1.commit();
    // The row as it was when it left: complete, not yet sent.
    QString wiersz = zapytanieDim(wierszDim(*m_dbf, id));
    wiersz.replace(QStringLiteral("\"stat\":\"2\""), QStringLiteral("\"stat\":\"1\""));
    QCOMPARE(ostatnie.value("body").toString(), wiersz);
    const QJsonObject body =
        QJsonDocument::fromJson(ostatnie.value("body").toString().toUtf8()).object();
    QCOMPARE(body.value("nrpoj").toString(), numer);
    // The body carries the number but never the database ID.
    QVERIFY(!body.contains("id"));
}

void TstCentrala::cancelling_data()
{
    QTest::addColumn<QByteArray>("scen");
    // 0 means Yes and 1 means No, as the declined row shows.
    QTest::addColumn<QList<int>>("odpowiedzi"); // to the cancel question, then the copy offer
    QTest::addColumn<int>("wynik");
    QTest::addColumn<int>("stat");
    QTest::addColumn<QStringList>("komunikaty");
    QTest::addColumn<bool>("kopia");
    const QStringList blad{QStringLiteral("Błąd zapisu dokumentacji !!")};
    // Declined: nothing is sent, STAT stays 2 and the result is Przerwane.
    QTest::newRow("declined") << QByteArray("{}") << QList<int>{1} << int(Wynik::Przerwane) << 2
                              << QStringList() << false;
    QTest::newRow("0: sendable again")
        << QByteArray(R"({"anuluj":{"answer":"0"}})") << QList<int>{0} << int(Wynik::Cofnieta) << 1
        << QStringList{"Została anulowana wysyłka dokumentacji do centralnego serwera"} << false;
    // Answer "1" cancels with STAT 4 and then offers a copy; the second scripted answer decides
    // whether the copy callback runs.
    QTest::newRow("1, copied") << QByteArray(R"({"anuluj":{"answer":"1"}})") << QList<int>{0, 0}
                               << int(Wynik::Anulowana) << 4 << QStringList() << true;
    QTest::newRow("1, not copied") << QByteArray(R"({"anuluj":{"answer":"1"}})") << QList<int>{0, 1}
                                   << int(Wynik::Anulowana) << 4 << QStringList() << false;
    // Any other number, or none, is a write error that leaves STAT 2.
    QTest::newRow("other number") << QByteArray(R"({"anuluj":{"answer":"7"}})") << QList<int>{0}
                                  << int(Wynik::BladZapisu) << 2 << blad << false;
    QTest::newRow("not a number") << QByteArray(R"({"anuluj":{"answer":"nie"}})") << QList<int>{0}
                                  << int(Wynik::BladZapisu) << 2 << blad << false;
    QTest::newRow("service's own failure")
        << QByteArray(R"({"anuluj":{"answer":"-100Brak dokumentacji"}})") << QList<int>{0}
        << int(Wynik::Przerwane) << 2 << QStringList{"Brak dokumentacji"} << false;
}

void TstCentrala::cancelling()
{
    QFETCH(QByteArray, scen);
    QFETCH(QList<int>, odpowiedzi);
    QFETCH(int, wynik);
    QFETCH(int, stat);
    QFETCH(QStringList, komunikaty);
    QFETCH(bool, kopia);
    scenariusz(scen);
    DoAnulowania d;
    d.id = rekord(2, QStringLiteral("0042"));
    d.stat = 2;
    // The non-ASCII letter is compared later inside XML declared windows-1250.
    d.kodZ = QStringLiteral("WAW-ą42");
    d.nrPoj = QStringLiteral("0042");
    d.wRoku = QStringLiteral("26");
    const qsizetype przed = m_centrala.zapytania().size();
    QList<int> pytania;
    bool skopiowano = false;
    const Wynik w = anulujDim(
        *m_dbf, klient(), d, [this](const Komunikat& k) { m_komunikaty << k.tekst; },
        [&](const Komunikat& k, const QStringList& o) {
            // Records which answer each question preselects; past the scripted answers -1 is
            // returned.
            pytania << k.domyslna;
            return odpowiedzi.value(pytania.size() - 1, -1);
        },
        [&] { skopiowano = true; });
    QCOMPARE(int(w), wynik);
    QCOMPARE(m_komunikaty, komunikaty);
    QCOMPARE(skopiowano, kopia);
    // Exactly as many questions as scripted answers: the copy offer comes only after a "1" answer.
    QCOMPARE(pytania.size(), odpowiedzi.size());
    // "Nie" preselected before cancelling, "Tak" for the copy.
    QCOMPARE(pytania.value(0), 1);
    if (pytania.size() > 1)
        QCOMPARE(pytania.value(1), 0);
    QCOMPARE(
        jedna(m_dbf->IBDB1, QStringLiteral("SELECT STAT FROM DIM WHERE ID=%1").arg(d.id)).toInt(),
        stat);
    const QList<QJsonObject> z = m_centrala.zapytania();
    // Only a Yes to the first question sends anything.
    if (odpowiedzi.value(0) != 0) {
        QCOMPARE(z.size(), przed); // declined: nothing sent
        return;
    }
    QCOMPARE(z.size(), przed + 1);
    QVERIFY(z.last().value("target").toString().startsWith(QLatin1String("/trelix.php?srcx=")));
    // The whole cancel document is compared: program version 2402, operation anuluj, and the
    // record's KODZ, NRPOJ and WROKU.
    QCOMPARE(z.last().value("xml").toString(),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?><export><wersja>2402"
                            "</wersja><oper>anuluj</oper><dim><KODZ>WAW-ą42</KODZ><NRPOJ>0042"
                            "</NRPOJ><WROKU>26</WROKU></dim></export>"));
}

void TstCentrala::transportFailures_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QByteArray>("scen");
    QTest::addColumn<QString>("komunikat"); // what the user is shown: the start is enough
    QTest::addColumn<int>("rodzaj");        // 0 SendDane, 1 SendHTTPS

    // Takes a free local port and closes it at once, so nothing listens there.
    QTcpServer wolny;
    QVERIFY(wolny.listen(QHostAddress::LocalHost));
    const QString zamkniety = QStringLiteral("localhost:%1").arg(wolny.serverPort());
    wolny.close();
    QTest::newRow("nothing listens") << zamkniety << QByteArray("{}") << komunikatPolaczenia() << 0;
    // The .invalid top-level name is reserved and never resolves.
    QTest::newRow("unknown host") << "trelix-brak.invalid" << QByteArray("{}")
                                  << komunikatBrakSieci() << 0;
    // A 4000 ms delay outlasts the 1500 ms limit set in transportFailures.
    QTest::newRow("time-out") << QString() << QByteArray(R"({"dim":{"delayMs":4000}})")
                              << komunikatCzasu() << 0;
    QTest::newRow("time-out, XML")
        << QString() << QByteArray(R"({"anuluj":{"delayMs":4000}})") << komunikatCzasu() << 1;
    // A status of 500 fails even with a well-formed answer; its message text isn't fixed, only
    // that it is not empty.
    QTest::newRow("HTTP 500") << QString() << QByteArray(R"({"dim":{"status":500,"answer":"1"}})")
                              << QString() << 0;
    QTest::newRow("HTTP 500, XML")
        << QString() << QByteArray(R"({"anuluj":{"status":500,"answer":"0"}})") << QString() << 1;
    QTest::newRow("dropped connection")
        << QString() << QByteArray(R"({"dim":{"drop":true}})") << QString() << 0;
}

void TstCentrala::transportFailures()
{
    QFETCH(QString, host);
    QFETCH(QByteArray, scen);
    QFETCH(QString, komunikat);
    QFETCH(int, rodzaj);
    scenariusz(scen);
    UstawieniaUslugi u = ustawieniaSesji(*m_dbf);
    if (!host.isEmpty())
        u.host = host;
    // A short limit keeps the delay rows quick and below the service's 4000 ms delay.
    u.limitCzasuMs = 1500;
    KlientUslugi k(u);
    k.komunikator = [this](const Komunikat& kk) { m_komunikaty << kk.tekst; };
    // rodzaj picks the JSON request or the XML one; true asks the client to tell the user about a
    // failure.
    const QString odp = rodzaj == 0
                            ? k.SendDane(QStringLiteral("{\"oper\":\"dim\",\"kodz\":\"T\"}"), true)
                            : k.SendHTTPS(QStringLiteral("<oper>anuluj</oper>"), true);
    // A failure, never an answer; told once.
    QCOMPARE(odp, QStringLiteral("-100"));
    // Told once: the single message comes from the client's komunikator.
    QCOMPARE(m_komunikaty.size(), 1);
    if (!komunikat.isEmpty())
        QCOMPARE(m_komunikaty.first(), komunikat);
    QVERIFY(!m_komunikaty.first().isEmpty());
    // Nothing is said without being asked to.
    m_komunikaty.clear();
    // The same failure again with false must return "-100" and add no message.
    const QString cicho = rodzaj == 0 ? k.SendDane(QStringLiteral("{\"oper\":\"dim\"}"), false)
                                      : k.SendHTTPS(QStringLiteral("<oper>anuluj</oper>"), false);
    QCOMPARE(cicho, QStringLiteral("-100"));
    QVERIFY(m_komunikaty.isEmpty());
}

void TstCentrala::untrustedServiceIsNeverAnswered_data()
{
    QTest::addColumn<QString>("cert");
    QTest::addColumn<QString>("host");
    // Both certificates come from the certificate script's directory: one from an unknown
    // authority, one issued for another host.
    QTest::newRow("unknown authority") << "untrusted"
                                       << "localhost";
    QTest::newRow("another host's certificate") << "wrong-host"
                                                << "localhost";
}

void TstCentrala::untrustedServiceIsNeverAnswered()
{
    QFETCH(QString, cert);
    QFETCH(QString, host);
    test::Centrala inna;
    // A second service on its own port, serving the chosen certificate.
    QVERIFY(inna.start(m_dir.path(), cert, cert + QStringLiteral("-test")));
    UstawieniaUslugi u = ustawieniaSesji(*m_dbf);
    u.host = QStringLiteral("%1:%2").arg(host).arg(inna.port());
    KlientUslugi k(u);
    k.komunikator = [this](const Komunikat& kk) { m_komunikaty << kk.tekst; };
    QCOMPARE(k.SendDane(QStringLiteral("{\"oper\":\"dim\"}"), true), QStringLiteral("-100"));
    QCOMPARE(m_komunikaty.size(), 1);
    // Only the text before the first '\r' of the certificate message for an empty argument is
    // required as the start.
    QVERIFY2(m_komunikaty.first().startsWith(komunikatCertyfikatu(QString()).section(u'\r', 0, 0)),
             qPrintable(m_komunikaty.first()));
    // The request never reached the service.
    QVERIFY(inna.zapytania().isEmpty());
}

QTEST_MAIN(TstCentrala)
#include "tst_centrala.moc"
