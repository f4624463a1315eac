// The main window's "Wyślij dokumentację" and "Anuluj dokumentację" through
// the stand-in central service over verified TLS: a complete documentation
// is sent, shows as sent, is cancelled and copied to a new one.
#include "common/Centrala.h"
#include "common/DemoSesja.h"
#include "common/TestDb.h"

#include "app/UGl.h"
#include "editor/GlTrelix.h"
#include "session/UDb.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace trelix;
using test::jedna;

class TstOknoUslugi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sendCancelAndCopy();
    void noCloseWhileTheServiceIsAsked();

private:
    test::DemoSesja m_demo;
    TFDbf* m_dbf = nullptr;
    QTemporaryDir m_dir;
    test::Centrala m_centrala;
};

void TstOknoUslugi::initTestCase()
{
    QProcess certs;
    certs.setProcessChannelMode(QProcess::ForwardedChannels);
    certs.start(QStringLiteral("bash"), {QStringLiteral(CERTS), m_dir.path()});
    QVERIFY(certs.waitForFinished(60000) && certs.exitCode() == 0);
    QVERIFY(m_centrala.start(m_dir.path(), QStringLiteral("server"), QStringLiteral("central")));
    if (!m_demo.utworz(3))
        QSKIP(qPrintable(m_demo.unavailable()));
    m_dbf = &m_demo.sesja();
    m_dbf->setUsluga(QStringLiteral("localhost:%1").arg(m_centrala.port()),
                     m_dir.filePath(QStringLiteral("ca.pem")));
    // Every record complete and never numbered.
    m_dbf->IBDB1.executeImmediate(QStringLiteral("UPDATE DIM SET STAT=1, NRPOJ='', WROKU=''"));
}

void TstOknoUslugi::sendCancelAndCopy()
{
    TFormGl w(*m_dbf);
    QStringList komunikaty, pytania;
    w.komunikator = [&](const Komunikat& k) { komunikaty << k.tekst; };
    w.frame()->komunikator = w.komunikator;
    w.pytacz = [&](const Komunikat& k, const QStringList&) {
        pytania << k.tekst;
        return 0; // "Tak" to both: cancel it, and copy it
    };
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(w.frame()->isListOpen() && !w.frame()->isEmpty());
    const int id = w.frame()->currentId();
    const QString nazwisko = w.frame()->currentField(QStringLiteral("NAZWISKO")).toString();
    auto* wyslij = w.findChild<QAction*>(QStringLiteral("actSendDim"));
    auto* anuluj = w.findChild<QAction*>(QStringLiteral("actAnuluj"));
    QVERIFY(wyslij->isEnabled());
    QVERIFY(!anuluj->isEnabled());

    wyslij->trigger();
    QCOMPARE(komunikaty,
             QStringList{QStringLiteral("Dokumentacja zaostała zapisana na centralnym serwerze")});
    // The list follows the change: the record shows as sent, and may now
    // be cancelled.
    QTRY_COMPARE(w.frame()->currentStat(), 2);
    QCOMPARE(w.frame()->currentId(), id);
    QVERIFY(!w.frame()->currentField(QStringLiteral("NRPOJ")).toString().isEmpty());
    QTRY_VERIFY(anuluj->isEnabled());

    komunikaty.clear();
    anuluj->trigger();
    QCOMPARE(pytania.size(), 2);
    QVERIFY(pytania.first().startsWith(QStringLiteral("Czy na pewno anulować")));
    QVERIFY(pytania.last().startsWith(QStringLiteral("Wyciąg został anulowany")));
    QVERIFY(komunikaty.isEmpty());
    QCOMPARE(
        jedna(m_dbf->IBDB1, QStringLiteral("SELECT STAT FROM DIM WHERE ID=%1").arg(id)).toInt(), 4);
    // The copy: a new documentation in the editor with the record's data.
    QVERIFY(w.frame()->lEdycja);
    QVERIFY(w.frame()->lNowy);
    QCOMPARE(w.frame()->edytor()->findChild<QLineEdit*>(QStringLiteral("ENazwisko"))->text(),
             nazwisko);
    w.frame()->btnAnulujClick();
    QTRY_COMPARE(w.frame()->currentStat(), 4);
}

void TstOknoUslugi::noCloseWhileTheServiceIsAsked()
{
    QFile scen(m_centrala.scenariusz());
    QVERIFY(scen.open(QIODevice::WriteOnly | QIODevice::Truncate));
    scen.write(R"({"dim":{"delayMs":1200,"answer":"0"}})");
    scen.close();
    auto usun = qScopeGuard([&] { QFile::remove(m_centrala.scenariusz()); });
    m_dbf->IBDB1.executeImmediate(QStringLiteral("UPDATE DIM SET STAT=1"));
    TFormGl w(*m_dbf);
    QStringList komunikaty;
    w.komunikator = [&](const Komunikat& k) { komunikaty << k.tekst; };
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(w.frame()->isListOpen() && !w.frame()->isEmpty());
    // The window is closed while the answer is awaited: it stays.
    bool widoczneMimo = false;
    QTimer::singleShot(300, &w, [&] {
        w.close();
        widoczneMimo = w.isVisible();
    });
    w.findChild<QAction*>(QStringLiteral("actSendDim"))->trigger();
    QVERIFY(widoczneMimo);
    QCOMPARE(komunikaty, QStringList{QStringLiteral("Błąd zapisu dokumentacji !!")});
    // Afterwards it closes as usual.
    w.close();
    QVERIFY(!w.isVisible());
}

QTEST_MAIN(TstOknoUslugi)
#include "tst_oknouslugi.moc"
