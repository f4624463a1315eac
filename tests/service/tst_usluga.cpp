// The texts of the central service's requests without a network: the
// escaping of values, the query of an XML request, the JSON body of a
// documentation, numbers in answers, and which message a failed request
// becomes.
#include "service/KlientUslugi.h"
#include "service/Wysylka.h"

#include <QDate>
#include <QLocale>
#include <QTest>

using namespace trelix;
using namespace trelix::usluga;

class TstUsluga : public QObject
{
    Q_OBJECT
private slots:
    void formHttps_data();
    void formHttps();
    void isNumber_data();
    void isNumber();
    void numberOfAnAnswer_data();
    void numberOfAnAnswer();
    void xmlQuery_data();
    void xmlQuery();
    void xmlQueryWrapper();
    void jsonText_data();
    void jsonText();
    void documentationBody();
    void valuesAsAPolishWorkstationWritesThem();
    void transportMessages_data();
    void transportMessages();
    void cancellationRequest();
};

void TstUsluga::formHttps_data()
{
    QTest::addColumn<QString>("wej");
    QTest::addColumn<QString>("wyj");
    // FormHttps replaces only the angle brackets, with the *lt* and *gt* markers. Quotes,
    // ampersands and the per cent sign stay as they are, and empty input gives empty output.
    QTest::newRow("both signs") << "<5%>"
                                << "*lt*5%*gt*";
    QTest::newRow("quotes and ampersands pass") << "\"A&B\""
                                                << "\"A&B\"";
    QTest::newRow("empty") << ""
                           << "";
}

void TstUsluga::formHttps()
{
    QFETCH(QString, wej);
    QFETCH(QString, wyj);
    QCOMPARE(FormHttps(wej), wyj);
}

void TstUsluga::isNumber_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<bool>("liczba");
    // IsNumber accepts an optional minus and digits, and a decimal comma is allowed too. A decimal
    // point, trailing letters, a trailing line break or an empty string all make the text not a
    // number.
    QTest::newRow("12") << "12" << true;
    QTest::newRow("-5") << "-5" << true;
    QTest::newRow("0") << "0" << true;
    QTest::newRow("decimal comma") << "1,5" << true;
    QTest::newRow("decimal point") << "1.5" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("12a") << "12a" << false;
    // A failure answer from the service starts with "-100" and then its message, so IsNumber must
    // reject the whole text. Otherwise it would be taken for a number.
    QTest::newRow("-100 and a message") << "-100Błąd" << false;
    QTest::newRow("line break after") << "1\n" << false;
}

void TstUsluga::isNumber()
{
    QFETCH(QString, tekst);
    QFETCH(bool, liczba);
    QCOMPARE(IsNumber(tekst), liczba);
}

void TstUsluga::numberOfAnAnswer_data()
{
    QTest::addColumn<QString>("odp");
    QTest::addColumn<int>("liczba"); // INT_MIN: not an integer
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("-5") << "-5" << -5;
    // The expected value shows that only the first four characters are read as the answer's
    // number: "12345" yields 1234 and the fifth digit is lost.
    QTest::newRow("12345 counts as 1234") << "12345" << 1234;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("decimal comma") << "1,5" << INT_MIN;
    QTest::newRow("text") << "abc" << INT_MIN;
}

void TstUsluga::numberOfAnAnswer()
{
    QFETCH(QString, odp);
    QFETCH(int, liczba);
    // value_or folds an empty optional into the same int column that the rows fill. Text that is
    // not an integer, such as "1,5", then compares equal to INT_MIN.
    QCOMPARE(liczbaOdpowiedzi(odp).value_or(INT_MIN), liczba);
}

void TstUsluga::xmlQuery_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QByteArray>("zapytanie");
    // zakodujXml converts the text to windows-1250 bytes and percent-encodes them with uppercase
    // hex. A space becomes %20, not "+", and "+" itself becomes %2B, so the receiver cannot
    // confuse the two.
    QTest::newRow("space and plus") << "a b+c" << QByteArray("a%20b%2Bc");
    // A non-ASCII letter becomes one windows-1250 byte and so a single escape, never a multi-byte
    // UTF-8 sequence.
    QTest::newRow("Polish letter as its windows-1250 byte") << "ą" << QByteArray("%B9");
    QTest::newRow("euro sign, byte 128") << "€" << QByteArray("%80");
    // A tab is removed entirely. CR and LF, in the next row, are kept as %0D and %0A.
    QTest::newRow("tab dropped") << "a\tb" << QByteArray("ab");
    QTest::newRow("line breaks") << "a\r\nb" << QByteArray("a%0D%0Ab");
    QTest::newRow("ampersand, per cent, hash") << "&%#" << QByteArray("%26%25%23");
    // Quotes and angle brackets are encoded, but "=" stays bare, as in the unreserved-character
    // row below.
    QTest::newRow("markup") << "<a x=\"1\">" << QByteArray("%3Ca%20x=%221%22%3E");
    QTest::newRow("characters a URL may not carry")
        << "[\\]^`{|}" << QByteArray("%5B%5C%5D%5E%60%7B%7C%7D");
    QTest::newRow("kept as they are")
        << "a/b?c=d:e@f!$'()*,;-._~" << QByteArray("a/b?c=d:e@f!$'()*,;-._~");
}

void TstUsluga::xmlQuery()
{
    QFETCH(QString, xml);
    QFETCH(QByteArray, zapytanie);
    QCOMPARE(zakodujXml(xml), zapytanie);
}

void TstUsluga::xmlQueryWrapper()
{
    // zapytanieXml wraps the fragment in an XML declaration naming windows-1250, an export element
    // and a wersja element. It then encodes the whole string through zakodujXml, which is why the
    // expected text shows the same escapes as the rows above.
    QCOMPARE(zapytanieXml(QStringLiteral("<oper>x</oper>")),
             QByteArray("%3C?xml%20version=%221.0%22%20encoding=%22windows-1250%22?%3E%3Cexport%3E"
                        "%3Cwersja%3E2402%3C/wersja%3E%3Coper%3Ex%3C/oper%3E%3C/export%3E"));
}

void TstUsluga::jsonText_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QString>("json");
    QTest::newRow("quote") << "15\" felgi"
                           << "15\\\" felgi";
    QTest::newRow("backslash") << "C:\\dane"
                               << "C:\\\\dane";
    QTest::newRow("line break") << "a\r\nb"
                                << "a\\r\\nb";
    QTest::newRow("other control") << QString(QChar(1)) << "\\u0001";
    QTest::newRow("tab") << "a\tb"
                         << "a\\tb";
    // Every quote in the value gets a backslash, so text that tries to close the string and add a
    // "stat" key stays inside one JSON string value.
    QTest::newRow("injection stays a value") << "x\",\"stat\":\"2"
                                             << "x\\\",\\\"stat\\\":\\\"2";
    QTest::newRow("Polish letters pass") << "Łódź"
                                         << "Łódź";
}

void TstUsluga::jsonText()
{
    QFETCH(QString, tekst);
    QFETCH(QString, json);
    QCOMPARE(jsonTekst(tekst), json);
}

void TstUsluga::documentationBody()
{
    // zapytanieDim emits "oper":"dim" first and then the columns in the order given, with
    // lowercased keys. The ID column does not appear in the body. Every value is written as a JSON
    // string.
    const QList<QPair<QString, QVariant>> wiersz = {
        {"ID", 17},
        {"NAZWISKO", QStringLiteral("Żółć \"Ęą\"")},
        {"MODEL", QStringLiteral("A<4>")},
        {"UWAGI", QStringLiteral("C:\\x\r\ndruga linia")},
        {"IMIE", QVariant()},
        {"CO", 12.5},
        {"DATAMONT", QDate(2026, 3, 7)},
        {"STAT", 1},
        {"NRPOJ", QStringLiteral("0007")},
        {"WROKU", QStringLiteral("26")},
    };
    // Each value passes through FormHttps before JSON escaping, so "A<4>" becomes "A*lt*4*gt*". A
    // null QVariant becomes "", 12.5 becomes "12,5", and "0007" keeps its leading zeros because it
    // is text.
    QCOMPARE(zapytanieDim(wiersz),
             QStringLiteral("{\"oper\":\"dim\",\"nazwisko\":\"Żółć \\\"Ęą\\\"\",\"model\":"
                            "\"A*lt*4*gt*\",\"uwagi\":\"C:\\\\x\\r\\ndruga linia\",\"imie\":"
                            "\"\",\"co\":\"12,5\",\"datamont\":\"7.03.2026\",\"stat\":\"1\","
                            "\"nrpoj\":\"0007\",\"wroku\":\"26\"}"));
}

void TstUsluga::valuesAsAPolishWorkstationWritesThem()
{
    // Whatever this workstation's regional settings are.
    const QLocale przed;
    // A US English default locale would write 1234.25 as "1,234.25". Getting "1234,25" therefore
    // shows that tekstWartosci uses a fixed Polish style and ignores the default locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The scope guard restores the previous default even when a QCOMPARE below fails and returns
    // early, so later tests keep their locale.
    auto przywroc = qScopeGuard([&] { QLocale::setDefault(przed); });
    QCOMPARE(tekstWartosci(1234.25), QStringLiteral("1234,25"));
    QCOMPARE(tekstWartosci(0.1), QStringLiteral("0,1"));
    // A date is written with no leading zero on the day, a two-digit month and a four-digit year,
    // joined by dots. A date-time adds a space and zero-padded HH:mm.
    QCOMPARE(tekstWartosci(QDate(2026, 12, 1)), QStringLiteral("1.12.2026"));
    QCOMPARE(tekstWartosci(QDateTime(QDate(2026, 12, 1), QTime(8, 5))),
             QStringLiteral("1.12.2026 08:05"));
    QCOMPARE(tekstWartosci(42), QStringLiteral("42"));
    // A null QVariant yields a null QString, not the text of some default value.
    QCOMPARE(tekstWartosci(QVariant()), QString());
}

void TstUsluga::transportMessages_data()
{
    QTest::addColumn<int>("blad");
    QTest::addColumn<bool>("czas");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("odp");
    // Each expected answer is "-100" followed by one of the fixed messages. A caller sees the
    // failure prefix first, and IsNumber rejects the whole text.
    const QString brakSieci = QStringLiteral("-100") + komunikatBrakSieci();
    const QString polaczenie = QStringLiteral("-100") + komunikatPolaczenia();
    const QString czas = QStringLiteral("-100") + komunikatCzasu();
    // Host not found and an unknown network error both map to the no-network message. Refused and
    // remotely closed connections map to the connection message.
    QTest::newRow("host not found")
        << int(QNetworkReply::HostNotFoundError) << false << 0 << brakSieci;
    QTest::newRow("network unreachable")
        << int(QNetworkReply::UnknownNetworkError) << false << 0 << brakSieci;
    QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << false << 0
                             << polaczenie;
    QTest::newRow("closed by the peer")
        << int(QNetworkReply::RemoteHostClosedError) << false << 0 << polaczenie;
    // OperationCanceledError is reported as a time-out when the flag says our own timer aborted
    // the request.
    QTest::newRow("our time-out") << int(QNetworkReply::OperationCanceledError) << true << 0
                                  << czas;
    // For an HTTP error, the error text passed in is used as the message after "-100".
    QTest::newRow("HTTP 500") << int(QNetworkReply::InternalServerError) << false << 500
                              << "-100tekst błędu";
    // An SSL handshake failure wraps the passed error text inside the certificate message.
    QTest::newRow("certificate") << int(QNetworkReply::SslHandshakeFailedError) << false << 0
                                 << QStringLiteral("-100") +
                                        komunikatCertyfikatu(QStringLiteral("tekst błędu"));
}

void TstUsluga::transportMessages()
{
    QFETCH(int, blad);
    QFETCH(bool, czas);
    QFETCH(int, status);
    QFETCH(QString, odp);
    // odpowiedzBledu takes the Qt network error, its error text, whether our own timer fired, and
    // the HTTP status, and returns the answer string the caller will see.
    QCOMPARE(odpowiedzBledu(QNetworkReply::NetworkError(blad), QStringLiteral("tekst błędu"), czas,
                            status),
             odp);
}

void TstUsluga::cancellationRequest()
{
    DoAnulowania d;
    d.kodZ = QStringLiteral("WAW&1");
    d.nrPoj = QStringLiteral("0012");
    d.wRoku = QStringLiteral("26");
    // The cancellation request is a plain XML fragment: the anuluj operation, then a dim element
    // holding KODZ, NRPOJ and WROKU. Here "&" is escaped as the XML entity &amp;, not with the
    // FormHttps markers.
    QCOMPARE(zapytanieAnulowania(d),
             QStringLiteral("<oper>anuluj</oper><dim><KODZ>WAW&amp;1</KODZ><NRPOJ>0012</NRPOJ>"
                            "<WROKU>26</WROKU></dim>"));
}

// QTEST_GUILESS_MAIN runs the tests on a QCoreApplication, which is enough here because nothing
// opens a window.
QTEST_GUILESS_MAIN(TstUsluga)
#include "tst_usluga.moc"
