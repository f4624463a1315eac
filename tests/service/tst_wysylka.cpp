// Sending and cancelling on a demo database: the number given once before
// the first sending, also when two workstations send the same record at
// the same moment.
#include "common/DemoSesja.h"
#include "common/TestDb.h"

#include "db/Fb.h"
#include "service/Wysylka.h"
#include "session/UDb.h"

#include <QDate>
#include <QSet>
#include <QTest>

#include <barrier>
#include <thread>

using namespace trelix;
using namespace trelix::usluga;
using test::jedna;

class TstWysylka : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void numberBeforeSending_data();
    void numberBeforeSending();
    void twoWorkstationsGiveOneNumber();

private:
    // A complete record without a number; its ID.
    int nowaKompletna();

    // m_demo is the demo database fixture shared by all slots. It is created once in initTestCase.
    test::DemoSesja m_demo;
    // m_dbf points at the fixture's session and is set only when the demo database could be
    // created. Each slot relies on initTestCase having skipped the class otherwise.
    TFDbf* m_dbf = nullptr;
};

void TstWysylka::initTestCase()
{
    // When the demo database cannot be created, the whole class is skipped, with the fixture's
    // reason as the message.
    if (!m_demo.utworz(30))
        QSKIP(qPrintable(m_demo.unavailable()));
    m_dbf = &m_demo.sesja();
}

int TstWysylka::nowaKompletna()
{
    // The record with the lowest ID serves as the template that every new record copies.
    const int id = jedna(m_dbf->IBDB1, QStringLiteral("SELECT MIN(ID) FROM DIM")).toInt();
    // A copy of a demo record, complete and never numbered.
    db::Attachment att = m_demo.polacz();
    // The new ID is one past the current highest ID in DIM, read on the separate attachment.
    const int nowy = jedna(att, QStringLiteral("SELECT MAX(ID)+1 FROM DIM")).toInt();
    QStringList kolumny;
    {
        // The transaction only serves to read the column names, and its block ends before the
        // INSERT runs.
        db::Transaction t(att);
        db::Statement q(t, QStringLiteral("SELECT * FROM DIM WHERE ID=%1").arg(id));
        db::ResultSet rs = q.open();
        for (int i = 0; i < rs.count(); ++i)
            kolumny << rs.name(i);
    }
    QStringList wartosci = kolumny;
    // The value list repeats the column names, so INSERT ... SELECT copies each column from the
    // template. Only the first entry is replaced by the new ID, which requires ID to be the first
    // column of DIM.
    wartosci[0] = QString::number(nowy);
    att.executeImmediate(QStringLiteral("INSERT INTO DIM (%1) SELECT %2 FROM DIM WHERE ID=%3")
                             .arg(kolumny.join(u','), wartosci.join(u','))
                             .arg(id));
    // STAT=1 with empty NRPOJ and WROKU makes the copy a complete record that still awaits its
    // number.
    att.executeImmediate(
        QStringLiteral("UPDATE DIM SET STAT=1, NRPOJ='', WROKU='' WHERE ID=%1").arg(nowy));
    return nowy;
}

void TstWysylka::numberBeforeSending_data()
{
    QTest::addColumn<int>("stat");
    QTest::addColumn<QString>("nrPoj");
    QTest::addColumn<int>("stan");
    QTest::newRow("complete, no number") << 1 << "" << int(NumerWysylki::Nadany);
    QTest::newRow("complete, zeros") << 1 << "0000" << int(NumerWysylki::Nadany);
    QTest::newRow("numbered before") << 1 << "0012" << int(NumerWysylki::Jest);
    QTest::newRow("sent meanwhile") << 2 << "" << int(NumerWysylki::NieDoWysylki);
    QTest::newRow("incomplete") << 0 << "" << int(NumerWysylki::NieDoWysylki);
}

void TstWysylka::numberBeforeSending()
{
    QFETCH(int, stat);
    QFETCH(QString, nrPoj);
    QFETCH(int, stan);
    const int id = nowaKompletna();
    // WROKU is set to '19' so the check below can tell whether numbering rewrote the year part.
    m_dbf->IBDB1.executeImmediate(QStringLiteral("UPDATE DIM SET STAT=%1, NRPOJ='%2', WROKU='19' "
                                                 "WHERE ID=%3")
                                      .arg(stat)
                                      .arg(nrPoj)
                                      .arg(id));
    const int rok = QDate::currentDate().year();
    // The current year's counter is read before numbering, so the expected number can be computed
    // from it.
    const int licznik =
        jedna(m_dbf->IBDB1,
              QStringLiteral("SELECT COALESCE(MAX(NR),0) FROM NRDOK WHERE ROK=%1").arg(rok))
            .toInt();
    const NumerWysylki n = numerujDoWysylki(*m_dbf, id);
    QCOMPARE(int(n.stan), stan);
    const QString zapisany =
        jedna(m_dbf->IBDB1, QStringLiteral("SELECT NRPOJ||'/'||WROKU FROM DIM WHERE ID=%1").arg(id))
            .toString();
    if (stan == NumerWysylki::Nadany) {
        // For example, a counter of 41 gives nrPoj "0042". The stored value is "0042/" followed by
        // the year modulo 100, padded to two digits.
        const QString nr = QString::number(licznik + 1).rightJustified(4, u'0');
        const QString rr = QString::number(rok % 100).rightJustified(2, u'0');
        QCOMPARE(n.nrPoj, nr);
        QCOMPARE(zapisany, nr + u'/' + rr);
    } else {
        // Nothing written, the counter untouched.
        QCOMPARE(zapisany, nrPoj + QStringLiteral("/19"));
        QCOMPARE(
            jedna(m_dbf->IBDB1,
                  QStringLiteral("SELECT COALESCE(MAX(NR),0) FROM NRDOK WHERE ROK=%1").arg(rok))
                .toInt(),
            licznik);
    }
    // No record has ID -1, so numbering it reports Brak.
    QCOMPARE(int(numerujDoWysylki(*m_dbf, -1).stan), int(NumerWysylki::Brak));
}

void TstWysylka::twoWorkstationsGiveOneNumber()
{
    // Two workstations, each with its own connection, press "Wyślij" on
    // the same records at the same moment.
    CichyStartupUi ui;
    Instalacja inst;
    // The second session opens its own connection with the demo parameters. The two threads
    // therefore compete in the database, not over one shared connection.
    TFDbf drugi(inst, ui);
    drugi.IBDB1.open(m_demo.params());
    QList<int> rekordy;
    for (int i = 0; i < 12; ++i)
        rekordy << nowaKompletna();
    const int rok = QDate::currentDate().year();
    const int licznik =
        jedna(m_dbf->IBDB1,
              QStringLiteral("SELECT COALESCE(MAX(NR),0) FROM NRDOK WHERE ROK=%1").arg(rok))
            .toInt();

    QList<NumerWysylki> a(rekordy.size()), b(rekordy.size());
    // The barrier holds both threads until each has arrived for the same record. Each of the
    // twelve records is therefore requested by both workstations together.
    std::barrier start(2);
    // Each thread writes only into its own results list, so the two lists need no locking. They
    // are read after both joins.
    auto stanowisko = [&](TFDbf* s, QList<NumerWysylki>* wyniki) {
        for (int i = 0; i < rekordy.size(); ++i) {
            start.arrive_and_wait();
            (*wyniki)[i] = numerujDoWysylki(*s, rekordy[i]);
        }
    };
    std::thread t1(stanowisko, m_dbf, &a);
    std::thread t2(stanowisko, &drugi, &b);
    t1.join();
    t2.join();

    QSet<QString> numery;
    int nadane = 0;
    for (int i = 0; i < rekordy.size(); ++i) {
        const QString zapisany =
            jedna(m_dbf->IBDB1, QStringLiteral("SELECT NRPOJ FROM DIM WHERE ID=%1").arg(rekordy[i]))
                .toString();
        // However the race ended, every record must hold a number afterwards.
        QVERIFY(!zapisany.isEmpty());
        for (const NumerWysylki& n : {a[i], b[i]}) {
            // Each one sends with the number the record holds, or not at
            // all when the counter stayed locked.
            if (n.stan == NumerWysylki::Zajeta)
                continue;
            // When the counter was not locked, a result is either freshly given or found already
            // present. Its number must equal the one stored in the record.
            QVERIFY2(n.stan == NumerWysylki::Nadany || n.stan == NumerWysylki::Jest,
                     qPrintable(QString::number(n.stan)));
            QCOMPARE(n.nrPoj, zapisany);
        }
        // A record counts once for each workstation that numbered it. The total must equal the
        // record count, so exactly one workstation numbered each record.
        nadane += (a[i].stan == NumerWysylki::Nadany) + (b[i].stan == NumerWysylki::Nadany);
        numery.insert(zapisany);
    }
    QCOMPARE(nadane, rekordy.size()); // one numbering per record
    // The stored numbers must all differ, so no number was handed to two records.
    QCOMPARE(numery.size(), rekordy.size());
    // No number was taken and thrown away.
    QCOMPARE(jedna(m_dbf->IBDB1, QStringLiteral("SELECT MAX(NR) FROM NRDOK WHERE ROK=%1").arg(rok))
                 .toInt(),
             licznik + rekordy.size());
}

QTEST_GUILESS_MAIN(TstWysylka)
#include "tst_wysylka.moc"
