// The connection to the database server going away in the middle of a
// session: the server killed, stopped, or the database shut down. The user
// is told once in Polish, nothing typed is lost, and the next action after
// the server is back attaches again, with the list following other
// workstations' changes as before. Runs through the test server only: it
// stops and restarts it.
#include "common/DemoSesja.h"
#include "common/ListaTest.h"
#include "common/TestDb.h"

#include "db/Fb.h"
#include "db/Sql.h"
#include "editor/DimListModel.h"
#include "editor/ElemInst.h"
#include "editor/GlTrelix.h"
#include "editor/SlotEdit.h"
#include "session/Komunikat.h"
#include "session/UDb.h"
#include "session/ZapisDim.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace trelix;
using namespace trelix::db;
using test::jedna;

namespace {

enum class Awaria { Zabity, Zatrzymany, BazaZamknieta };

} // namespace

Q_DECLARE_METATYPE(Awaria)

class TstPolaczenie : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void lostThenAttachedAgain_data();
    void lostThenAttachedAgain();
    void lostWithoutReconnectStaysLost();
    void editorKeepsWhatWasTyped_data();
    void editorKeepsWhatWasTyped();
    void listFollowsChangesAgain();

private:
    // Takes the database away the given way / brings it back.
    bool odetnij(Awaria a);
    bool przywroc();
    void nowaRamka();
    template <typename T> T* c(const char* name) const
    {
        return test::kontrolka<T>(m_frm.get(), name);
    }

    test::DemoSesja m_demo;
    TFDbf* m_dbf = nullptr;
    std::unique_ptr<TFrame1> m_frm;
    QStringList m_komunikaty;
    std::optional<Awaria> m_odcieta; // what is to be undone
};

bool TstPolaczenie::odetnij(Awaria a)
{
    m_odcieta = a;
    switch (a) {
    case Awaria::Zabity:
        return test::stopServer(true);
    case Awaria::Zatrzymany:
        return test::stopServer(false);
    case Awaria::BazaZamknieta:
        return test::shutDownDatabase(m_demo.params(), false);
    }
    return false;
}

bool TstPolaczenie::przywroc()
{
    if (!m_odcieta)
        return true;
    const Awaria a = *std::exchange(m_odcieta, std::nullopt);
    return a == Awaria::BazaZamknieta ? test::shutDownDatabase(m_demo.params(), true)
                                      : test::restartServer();
}

void TstPolaczenie::initTestCase()
{
    const QString why = test::serverControlUnavailable();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    if (!m_demo.utworz(30))
        QSKIP(qPrintable(m_demo.unavailable()));
    m_dbf = &m_demo.sesja();
}

void TstPolaczenie::init()
{
    if (!m_dbf)
        QSKIP("no session");
    m_komunikaty.clear();
}

void TstPolaczenie::cleanup()
{
    // The next case (and the other tests of the server) need it back,
    // also after a failed case.
    QVERIFY(przywroc());
    m_frm.reset();
}

void TstPolaczenie::cleanupTestCase()
{
    przywroc();
    m_frm.reset();
    m_dbf = nullptr;
    m_demo.zamknij();
}

void TstPolaczenie::nowaRamka()
{
    m_frm = std::make_unique<TFrame1>();
    m_frm->resize(1076, 640);
    m_frm->komunikator = [this](const Komunikat& k) { m_komunikaty << k.tekst; };
    m_frm->pytacz = [](const Komunikat&, const QStringList&) { return -1; };
    m_frm->Inicjuj(m_dbf);
    m_frm->OpenDim();
    m_frm->registerEvents();
}

void TstPolaczenie::lostThenAttachedAgain_data()
{
    QTest::addColumn<Awaria>("awaria");
    QTest::newRow("server killed") << Awaria::Zabity;
    QTest::newRow("server stopped") << Awaria::Zatrzymany;
    QTest::newRow("database shut down") << Awaria::BazaZamknieta;
}

void TstPolaczenie::lostThenAttachedAgain()
{
    QFETCH(Awaria, awaria);
    Attachment att = m_demo.polacz();
    int ponownie = 0;
    att.setReconnect([&] { ++ponownie; });
    Transaction t(att);
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM DIM");
    const int ile = jedna(att, sql).toInt();
    QVERIFY(ile > 0);
    Statement otwarte(t, sql); // prepared on the connection that goes

    QVERIFY(odetnij(awaria));
    // Every use while the database is away is a lost connection, told in
    // Polish, never the server's English text.
    for (int proba = 0; proba < 2; ++proba) {
        try {
            jedna(att, sql);
            QFAIL("a query went through without the database");
        } catch (const DbError& e) {
            QVERIFY2(e.connectionLost(), qPrintable(e.message()));
            QCOMPARE(tekstBledu(e), tekstUtratyPolaczenia());
        }
        QVERIFY(att.isLost());
    }
    QCOMPARE(ponownie, 0);

    QVERIFY(przywroc());
    QCOMPARE(jedna(att, sql).toInt(), ile);
    QCOMPARE(ponownie, 1);
    QVERIFY(!att.isLost());
    // What was prepared on the old connection is gone and says so; a new
    // statement works.
    QVERIFY_THROWS_EXCEPTION(DbError, otwarte.open());
    Statement nowe(t, sql);
    ResultSet rs = nowe.open();
    QVERIFY(rs.next());
    QCOMPARE(rs.field(0).asInt(), ile);
    t.commit();
    QCOMPARE(ponownie, 1);
}

void TstPolaczenie::lostWithoutReconnectStaysLost()
{
    // Tools and tests that do not ask for it are not attached again
    // behind their back; open() does it.
    Attachment att = m_demo.polacz();
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM DIM");
    QVERIFY(jedna(att, sql).toInt() > 0);
    QVERIFY(odetnij(Awaria::Zabity));
    QVERIFY_THROWS_EXCEPTION(DbError, jedna(att, sql));
    QVERIFY(przywroc());
    try {
        jedna(att, sql);
        QFAIL("attached again without being asked to");
    } catch (const DbError& e) {
        QVERIFY(e.connectionLost());
    }
    att.open(att.params());
    QVERIFY(jedna(att, sql).toInt() > 0);
}

void TstPolaczenie::editorKeepsWhatWasTyped_data()
{
    QTest::addColumn<Awaria>("awaria");
    QTest::newRow("server killed") << Awaria::Zabity;
    QTest::newRow("database shut down") << Awaria::BazaZamknieta;
}

void TstPolaczenie::editorKeepsWhatWasTyped()
{
    QFETCH(Awaria, awaria);
    nowaRamka();
    QVERIFY(test::idzDoWiersza(m_frm.get(), [this] {
        return zapis::edytowalna(m_frm->currentStat()) && m_frm->biezaca().slot(sRedukt).id != 0;
    }));
    const int id = m_frm->currentId();
    const QString tabela = tabelaSlotu(sRedukt);
    const int stary = m_frm->biezaca().slot(sRedukt).id;
    const QVariant inny = jedna(
        m_dbf->IBDB1, QStringLiteral("SELECT FIRST 1 ID FROM %1 WHERE ACT=1 AND ID<>%2 ORDER BY ID")
                          .arg(tabela)
                          .arg(stary));
    QVERIFY(inny.isValid());
    const QString innyNazwa =
        jedna(m_dbf->IBDB1,
              QStringLiteral("SELECT NAZWA FROM %1 WHERE ID=%2").arg(tabela).arg(inny.toInt()))
            .toString();
    QVERIFY(m_frm->wejdz(1, false));
    auto* nazwisko = c<QLineEdit>("ENazwisko");
    nazwisko->setText(QStringLiteral("PO AWARII SERWERA"));

    QVERIFY(odetnij(awaria));
    // A component typed meanwhile cannot be looked up: said once, the
    // text stays in its box.
    auto* reduktor = c<SlotEdit>("ERedukt");
    reduktor->setText(innyNazwa);
    emit reduktor->exited();
    QCOMPARE(m_komunikaty, QStringList{tekstUtratyPolaczenia()});
    m_komunikaty.clear();

    m_frm->btnZapiszClick();
    QCOMPARE(m_komunikaty, QStringList{tekstUtratyPolaczenia()});
    QVERIFY(m_frm->lEdycja);
    QCOMPARE(nazwisko->text(), QStringLiteral("PO AWARII SERWERA"));
    QCOMPARE(reduktor->text(), innyNazwa);

    // Back: the next "Zapisz" attaches again and stores everything shown.
    QVERIFY(przywroc());
    m_komunikaty.clear();
    m_frm->btnZapiszClick();
    QVERIFY2(m_komunikaty.isEmpty(), qPrintable(m_komunikaty.join(u'|')));
    QVERIFY(!m_frm->lEdycja);
    QCOMPARE(jedna(m_dbf->IBDB1, QStringLiteral("SELECT NAZWISKO FROM DIM WHERE ID=%1").arg(id))
                 .toString(),
             QStringLiteral("PO AWARII SERWERA"));
    QCOMPARE(
        jedna(m_dbf->IBDB1, QStringLiteral("SELECT REDUKT FROM DIM WHERE ID=%1").arg(id)).toInt(),
        inny.toInt());
    QCOMPARE(m_frm->currentId(), id);
}

void TstPolaczenie::listFollowsChangesAgain()
{
    nowaRamka();
    QVERIFY(m_frm->listModel()->rowCount() > 0);
    QVERIFY(odetnij(Awaria::Zabity));
    // Nobody asked for anything: nothing is shown.
    QTest::qWait(1500);
    QVERIFY2(m_komunikaty.isEmpty(), qPrintable(m_komunikaty.join(u'|')));

    // An action while the server is away: one Polish message.
    m_frm->setSzukany(QStringLiteral("K"));
    QCOMPARE(m_komunikaty, QStringList{tekstUtratyPolaczenia()});
    m_komunikaty.clear();

    QVERIFY(przywroc());
    m_frm->setSzukany(QString());
    QVERIFY2(m_komunikaty.isEmpty(), qPrintable(m_komunikaty.join(u'|')));
    QVERIFY(m_frm->listModel()->rowCount() > 0);
    QTest::qWait(200); // the registration is renewed from the event loop

    // Another workstation changes the first row: the list shows it again
    // without being asked.
    const int id = m_frm->currentId();
    Attachment inne = m_demo.polacz();
    inne.executeImmediate(
        QStringLiteral("UPDATE DIM SET NAZWISKO='AAA ZMIANA Z INNEGO STANOWISKA' WHERE ID=%1")
            .arg(id));
    QTRY_COMPARE_WITH_TIMEOUT(m_frm->currentField(QStringLiteral("NAZWISKO")).toString(),
                              QStringLiteral("AAA ZMIANA Z INNEGO STANOWISKA"), 5000);
    QVERIFY2(m_komunikaty.isEmpty(), qPrintable(m_komunikaty.join(u'|')));
}

QTEST_MAIN(TstPolaczenie)
#include "tst_polaczenie.moc"
