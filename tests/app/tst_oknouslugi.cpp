// The main window's "Wyślij dokumentację" and "Anuluj dokumentację" through
// the stand-in central service over verified TLS: a complete documentation
// is sent, shows as sent, is cancelled and copied to a new one.
#include "common/Centrala.h"
#include "common/DemoSesja.h"
#include "common/TestDb.h"

#include "app/UGl.h"
#include "service/CUWebInfo.h"
#include "service/UKomunikat.h"
#include "editor/GlTrelix.h"
#include "session/UDb.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTextBrowser>
#include <QPushButton>
#include <QJsonDocument>

using namespace trelix;
using test::jedna;

// QtTest runs these slots in the order they are declared, and they share one state: the
// certificates in m_dir, the running m_centrala and the demo session. A test changes the service's
// answers only by writing the scenario file, and its scope guard removes that file again.
class TstOknoUslugi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sendCancelAndCopy();
    void noCloseWhileTheServiceIsAsked();
    void newsWhenShown_data();
    void newsWhenShown();
    void closingForTheUpdateSkipsListAndNews();
    void newsWindow();
    void progressPosition_data();
    void progressPosition();

private:
    // m_demo owns the demo session; m_dbf only points at it and is set in initTestCase once the
    // session exists.
    test::DemoSesja m_demo;
    TFDbf* m_dbf = nullptr;
    QTemporaryDir m_dir;
    test::Centrala m_centrala;
};

// The steps run in order: certificates first, then the central service that needs them, then the
// demo session with 3 records, which is pointed at the service.
void TstOknoUslugi::initTestCase()
{
    QProcess certs;
    certs.setProcessChannelMode(QProcess::ForwardedChannels);
    certs.start(QStringLiteral("bash"), {QStringLiteral(CERTS), m_dir.path()});
    // The whole case fails on a timeout after 60 s and also on a nonzero exit, because the service
    // cannot start without the certificates.
    QVERIFY(certs.waitForFinished(60000) && certs.exitCode() == 0);
    QVERIFY(m_centrala.start(m_dir.path(), QStringLiteral("server"), QStringLiteral("central")));
    // A missing demo database skips the test case instead of failing it, but only after the
    // certificates and the service are set up.
    if (!m_demo.utworz(3))
        QSKIP(qPrintable(m_demo.unavailable()));
    m_dbf = &m_demo.sesja();
    // The address uses the port m_centrala actually listens on, and the only CA given is the
    // ca.pem made by the script, so the TLS connection is checked against the generated
    // certificates.
    m_dbf->setUsluga(QStringLiteral("localhost:%1").arg(m_centrala.port()),
                     m_dir.filePath(QStringLiteral("ca.pem")));
    // Every record complete and never numbered.
    m_dbf->IBDB1.executeImmediate(QStringLiteral("UPDATE DIM SET STAT=1, NRPOJ='', WROKU=''"));
}

// Sends the current record, expects STAT 2 and a number in NRPOJ, then cancels it while answering
// both questions. It expects STAT 4 in DIM and a new copy in the editor with the same NAZWISKO.
void TstOknoUslugi::sendCancelAndCopy()
{
    TFormGl w(*m_dbf);
    QStringList komunikaty, pytania;
    w.komunikator = [&](const Komunikat& k) { komunikaty << k.tekst; };
    // The frame gets the window's handler, so messages from either one end up in the same list.
    w.frame()->komunikator = w.komunikator;
    w.pytacz = [&](const Komunikat& k, const QStringList&) {
        pytania << k.tekst;
        return 0; // "Tak" to both: cancel it, and copy it
    };
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // QTRY_ waits because the list opens and fills only after the window is shown.
    QTRY_VERIFY(w.frame()->isListOpen() && !w.frame()->isEmpty());
    const int id = w.frame()->currentId();
    const QString nazwisko = w.frame()->currentField(QStringLiteral("NAZWISKO")).toString();
    auto* wyslij = w.findChild<QAction*>(QStringLiteral("actSendDim"));
    auto* anuluj = w.findChild<QAction*>(QStringLiteral("actAnuluj"));
    // With STAT=1 set by initTestCase the record can be sent but not yet cancelled.
    QVERIFY(wyslij->isEnabled());
    QVERIFY(!anuluj->isEnabled());

    wyslij->trigger();
    // One exact text and nothing else means the send reported no error.
    QCOMPARE(komunikaty,
             QStringList{QStringLiteral("Dokumentacja zaostała zapisana na centralnym serwerze")});
    // The list follows the change: the record shows as sent, and may now
    // be cancelled.
    QTRY_COMPARE(w.frame()->currentStat(), 2);
    // After the refresh the cursor must still be on the same record, and NRPOJ, cleared in
    // initTestCase, must now hold the number the service gave.
    QCOMPARE(w.frame()->currentId(), id);
    QVERIFY(!w.frame()->currentField(QStringLiteral("NRPOJ")).toString().isEmpty());
    QTRY_VERIFY(anuluj->isEnabled());

    komunikaty.clear();
    anuluj->trigger();
    // Two questions are asked, the cancel confirmation and then the offer to copy, and pytacz
    // answers both with 0.
    QCOMPARE(pytania.size(), 2);
    QVERIFY(pytania.first().startsWith(QStringLiteral("Czy na pewno anulować")));
    QVERIFY(pytania.last().startsWith(QStringLiteral("Wyciąg został anulowany")));
    // Cancelling reports through questions only, so no plain message may appear.
    QVERIFY(komunikaty.isEmpty());
    // STAT is read straight from DIM by id, so this check does not depend on the list's refresh
    // while the editor is open.
    QCOMPARE(
        jedna(m_dbf->IBDB1, QStringLiteral("SELECT STAT FROM DIM WHERE ID=%1").arg(id)).toInt(), 4);
    // The copy: a new documentation in the editor with the record's data.
    QVERIFY(w.frame()->lEdycja);
    QVERIFY(w.frame()->lNowy);
    QCOMPARE(w.frame()->edytor()->findChild<QLineEdit*>(QStringLiteral("ENazwisko"))->text(),
             nazwisko);
    // Leaving the new copy through the editor's cancel button brings back the list, which must
    // still show the original record as cancelled.
    w.frame()->btnAnulujClick();
    QTRY_COMPARE(w.frame()->currentStat(), 4);
}

// The scenario delays the dim answer by 1200 ms. A timer at 300 ms tries to close the window
// during that wait; the window must stay visible, and the send ends with the error message.
void TstOknoUslugi::noCloseWhileTheServiceIsAsked()
{
    QFile scen(m_centrala.scenariusz());
    QVERIFY(scen.open(QIODevice::WriteOnly | QIODevice::Truncate));
    scen.write(R"({"dim":{"delayMs":1200,"answer":"0"}})");
    scen.close();
    // The guard removes the scenario on every exit, including a failed QVERIFY, so the delay does
    // not reach later tests.
    auto usun = qScopeGuard([&] { QFile::remove(m_centrala.scenariusz()); });
    // sendCancelAndCopy left one record at STAT 4; setting every record to 1 makes sending
    // possible again.
    m_dbf->IBDB1.executeImmediate(QStringLiteral("UPDATE DIM SET STAT=1"));
    TFormGl w(*m_dbf);
    QStringList komunikaty;
    w.komunikator = [&](const Komunikat& k) { komunikaty << k.tekst; };
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(w.frame()->isListOpen() && !w.frame()->isEmpty());
    // The window is closed while the answer is awaited: it stays.
    bool widoczneMimo = false;
    // 300 ms falls inside the 1200 ms delay. Visibility is read inside the same callback, right
    // after close().
    QTimer::singleShot(300, &w, [&] {
        w.close();
        widoczneMimo = w.isVisible();
    });
    // widoczneMimo is checked as soon as trigger() returns, so the test expects trigger() to
    // process events while it waits for the answer.
    w.findChild<QAction*>(QStringLiteral("actSendDim"))->trigger();
    QVERIFY(widoczneMimo);
    QCOMPARE(komunikaty, QStringList{QStringLiteral("Błąd zapisu dokumentacji !!")});
}

// Each row gives a scenario for the info and infowsw requests and the text the news window must
// show; an empty text means the window is never shown. Of these rows only "7" and "12" lead to a
// shown window.
void TstOknoUslugi::newsWhenShown_data()
{
    QTest::addColumn<QByteArray>("scen");
    QTest::addColumn<QString>("pokazane"); // the window's text; empty: no window
    const QByteArray tresc =
        R"("infowsw":{"answer":"Nowe homologacje: https://velgora.example/h"})";
    QTest::newRow("7") << R"({"info":{"answer":"7"},)" + tresc + "}"
                       << "Nowe homologacje: https://velgora.example/h";
    QTest::newRow("0") << R"({"info":{"answer":"0"},)" + tresc + "}" << QString();
    QTest::newRow("-1") << R"({"info":{"answer":"-1"},)" + tresc + "}" << QString();
    QTest::newRow("empty") << R"({"info":{"answer":""},)" + tresc + "}" << QString();
    QTest::newRow("-100") << R"({"info":{"answer":"-100Brak"},)" + tresc + "}" << QString();
    // info asks for text, but the infowsw request fails with status 500: no window is shown and,
    // as newsWhenShown checks, no message either.
    QTest::newRow("text request fails")
        << QByteArray(R"({"info":{"answer":"7"},"infowsw":{"status":500,"answer":"x"}})")
        << QString();
    // The text arrives as RTF, and the window must show it as the plain text given, with the
    // escaped character turned into its letter.
    QTest::newRow("RTF")
        << QByteArray(
               R"({"info":{"answer":"12"},"infowsw":{"answer":"{\\rtf1\\ansi {\\b Wa\\'bfne}: serwis}"}})")
        << "Ważne: serwis";
}

// The pokazWiadomosc hook takes over showing the window and only records its text. The test checks
// that text, that no message appeared, and the order and bodies of the requests sent from this
// point on.
void TstOknoUslugi::newsWhenShown()
{
    QFETCH(QByteArray, scen);
    QFETCH(QString, pokazane);
    QFile f(m_centrala.scenariusz());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(scen);
    f.close();
    auto usun = qScopeGuard([&] { QFile::remove(m_centrala.scenariusz()); });
    // The firm code must come back in the body of the info request checked below.
    m_dbf->DaneFirmy.KodZ = QStringLiteral("WAW-042");
    // m_centrala keeps the requests of earlier tests too, so only those after przed are looked at.
    const qsizetype przed = m_centrala.zapytania().size();
    TFormGl w(*m_dbf);
    QStringList komunikaty;
    w.komunikator = [&](const Komunikat& k) { komunikaty << k.tekst; };
    QString tekst, id;
    w.pokazWiadomosc = [&](TFWebInfo& okno) {
        tekst = okno.findChild<QTextBrowser*>(QStringLiteral("jvRE"))->toPlainText();
        id = okno.cIdInfo;
    };
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(w.frame()->isListOpen());
    // This waits for at least werp, werd and info. The extra 100 ms gives a possible infowsw
    // request and the hook time to finish before the checks.
    QTRY_VERIFY(m_centrala.zapytania().size() > przed + 2);
    QTest::qWait(100);
    QCOMPARE(tekst, pokazane);
    QVERIFY2(komunikaty.isEmpty(), qPrintable(komunikaty.join(u'|')));
    // The update check first, then the news request as the service reads it.
    const QList<QJsonObject> z = m_centrala.zapytania().mid(przed);
    QStringList operacje;
    for (const QJsonObject& o : z)
        operacje << o.value("oper").toString();
    // Only the first three requests are fixed; a fourth appears only in rows where info leads to a
    // text request.
    QCOMPARE(operacje.mid(0, 3), (QStringList{"werp", "werd", "info"}));
    QCOMPARE(z.at(2).value("body").toString(),
             QStringLiteral("{\"oper\":\"info\",\"kodz\":\"WAW-042\"}"));
    // The text request carries the info answer as cid: for row "7" the body is
    // {"oper":"infowsw","cid":"7"}.
    if (operacje.size() > 3) {
        QCOMPARE(z.at(3).value("body").toString(),
                 QStringLiteral("{\"oper\":\"infowsw\",\"cid\":\"%1\"}")
                     .arg(QString::fromUtf8(QJsonDocument::fromJson(scen)
                                                .object()
                                                .value("info")
                                                .toObject()
                                                .value("answer")
                                                .toString()
                                                .toUtf8())));
    }
}

// The scenario's werp and updattx answers make the window ask about an update. The question
// handler accepts it, and the window sets lAktualizacja, hides itself and leaves the file named in
// plikAktualizacji. Neither the list nor an info request may follow.
void TstOknoUslugi::closingForTheUpdateSkipsListAndNews()
{
    QFile f(m_centrala.scenariusz());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(R"({"werp":{"answer":"24050000000010"},"updattx":{"answer":"0123456789"}})");
    f.close();
    auto usun = qScopeGuard([&] { QFile::remove(m_centrala.scenariusz()); });
    const qsizetype przed = m_centrala.zapytania().size();
    TFormGl w(*m_dbf);
    QStringList pytania;
    w.pytacz = [&](const Komunikat& k, const QStringList&) {
        pytania << k.tekst;
        return 0;
    };
    // Messages are swallowed here; only the single question is counted.
    w.komunikator = [](const Komunikat&) {};
    w.show();
    QTRY_VERIFY(w.lAktualizacja);
    QTRY_VERIFY(!w.isVisible());
    QCOMPARE(pytania.size(), 1);
    QVERIFY(QFile::exists(w.plikAktualizacji));
    // The 200 ms wait gives a late list opening or info request time to happen, so its absence
    // below means something.
    QTest::qWait(200);
    QVERIFY(!w.frame()->isListOpen());
    QStringList operacje;
    for (const QJsonObject& o : m_centrala.zapytania().mid(przed))
        operacje << o.value("oper").toString();
    QVERIFY2(!operacje.contains("info"), qPrintable(operacje.join(u',')));
    // The update file lies outside the scenario guard and is removed here.
    QFile::remove(w.plikAktualizacji);
}

// The news window has no close button and ignores Escape. Of the links clicked, only https and
// mailto reach otworz, in click order, while javascript and file URLs are dropped. BitBtn1 is the
// one way shown to close it.
void TstOknoUslugi::newsWindow()
{
    TFWebInfo okno;
    QList<QUrl> otwarte;
    // otworz replaces the real link opening, so the test can record what would be opened.
    okno.otworz = [&](const QUrl& u) { otwarte << u; };
    okno.ustawTekst(QStringLiteral("Zobacz https://velgora.example/a"));
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    QVERIFY(!(okno.windowFlags() & Qt::WindowCloseButtonHint));
    // Escape does not close it.
    QTest::keyClick(&okno, Qt::Key_Escape);
    QVERIFY(okno.isVisible());
    okno.jvREURLClick(QUrl(QStringLiteral("javascript:alert(1)")));
    okno.jvREURLClick(QUrl(QStringLiteral("file:///etc/passwd")));
    okno.jvREURLClick(QUrl(QStringLiteral("https://velgora.example/a")));
    okno.jvREURLClick(QUrl(QStringLiteral("mailto:biuro@velgora.example")));
    QCOMPARE(otwarte, (QList<QUrl>{QUrl(QStringLiteral("https://velgora.example/a")),
                                   QUrl(QStringLiteral("mailto:biuro@velgora.example"))}));
    // Only this button hides the window, as the earlier Escape press shows.
    okno.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    QVERIFY(!okno.isVisible());
}

// pozycjaPostepu gives a percent from 0 to 100. 500000 of 2000000 gives 25, and 1 of 3 gives 33. A
// total of 0 or below gives 0, more than the total is capped at 100, and 1 of a huge total gives
// 0.
void TstOknoUslugi::progressPosition_data()
{
    QTest::addColumn<qint64>("pobrano");
    QTest::addColumn<qint64>("calosc");
    QTest::addColumn<int>("pozycja");
    QTest::newRow("a quarter") << qint64(500000) << qint64(2000000) << 25;
    QTest::newRow("rounded") << qint64(1) << qint64(3) << 33;
    QTest::newRow("unknown total") << qint64(500) << qint64(0) << 0;
    QTest::newRow("negative total") << qint64(500) << qint64(-1) << 0;
    QTest::newRow("more than announced") << qint64(3000) << qint64(1000) << 100;
    QTest::newRow("huge") << qint64(1) << qint64(9000000000000000000) << 0;
}

void TstOknoUslugi::progressPosition()
{
    QFETCH(qint64, pobrano);
    QFETCH(qint64, calosc);
    QFETCH(int, pozycja);
    QCOMPARE(pozycjaPostepu(pobrano, calosc), pozycja);
}

// QTEST_MAIN creates the QApplication that the widgets in these tests need.
QTEST_MAIN(TstOknoUslugi)
#include "tst_oknouslugi.moc"
