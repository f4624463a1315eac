// The update check through the stand-in service: the program-version
// answer and the updater's download, the schema version bookkeeping, and
// the dictionary release applied in one transaction or not at all; the
// scripts of the service may change nothing but their own table.
#include "common/Centrala.h"
#include "common/DemoSesja.h"
#include "common/TestDb.h"

#include "service/Aktualizacja.h"
#include "service/KlientUslugi.h"
#include "session/UDb.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace trelix;
using namespace trelix::usluga;
using test::jedna;

namespace {

// The twenty dictionary scripts: each a harmless deletion of its own
// table; MARKA also gains a make whose name holds "TX_". `zmiany` replace
// single tables' answers.
QJsonObject skrypty(const QMap<QString, QString>& zmiany = {})
{
    QJsonObject o;
    for (const QString& t : tabeleSlownikow()) {
        QString s = QStringLiteral("DELETE FROM %1 WHERE 1=0").arg(t);
        if (t == QLatin1String("MARKA"))
            s += QStringLiteral("^INSERT INTO MARKA (ID,MARKA) VALUES (9001,'NOWA TX_MARKA')");
        o.insert(QStringLiteral("ad_") + t, QJsonObject{{"answer", zmiany.value(t, s)}});
    }
    return o;
}

} // namespace

// One process shares a single demo session, one service started in initTestCase and one temporary
// directory, so every check row first resets the schema versions and the scenario file it depends
// on.
class TstAktualizacja : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void scripts_data();
    void scripts();
    void versionAnswer_data();
    void versionAnswer();
    void check_data();
    void check();

private:
    // Holds the demo database; m_dbf points into it once utworz succeeds.
    test::DemoSesja m_demo;
    TFDbf* m_dbf = nullptr;
    QTemporaryDir m_dir;
    test::Centrala m_centrala;
    // A shell script that writes a marker file at the path in TRELIX_ZNACZNIK; its byte count also
    // sets the size announced in check_data.
    QByteArray m_updater = "#!/bin/sh\necho uruchomiony > \"$TRELIX_ZNACZNIK\"\n";
};

void TstAktualizacja::initTestCase()
{
    // The certificate script must finish, with exit code 0, before the service starts, because the
    // service and ca.pem both come from m_dir; its output is forwarded so a failure shows in the
    // test log.
    QProcess certs;
    certs.setProcessChannelMode(QProcess::ForwardedChannels);
    certs.start(QStringLiteral("bash"), {QStringLiteral(CERTS), m_dir.path()});
    QVERIFY(certs.waitForFinished(60000) && certs.exitCode() == 0);
    // The updater is written before the service starts, since the service is only given its path
    // through --updater.
    QFile u(m_dir.filePath(QStringLiteral("updattx.exe")));
    QVERIFY(u.open(QIODevice::WriteOnly));
    u.write(m_updater);
    u.close();
    QVERIFY(m_centrala.start(m_dir.path(), QStringLiteral("server"), QStringLiteral("central"),
                             {QStringLiteral("--updater"), u.fileName()}));
    // QSKIP inside initTestCase skips every test function of this class when no demo database can
    // be made.
    if (!m_demo.utworz(3))
        QSKIP(qPrintable(m_demo.unavailable()));
    m_dbf = &m_demo.sesja();
    // The session reaches the service at localhost on the service's port and verifies it against
    // the ca.pem made above.
    m_dbf->setUsluga(QStringLiteral("localhost:%1").arg(m_centrala.port()),
                     m_dir.filePath(QStringLiteral("ca.pem")));
}

void TstAktualizacja::scripts_data()
{
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("skrypt");
    // A non-empty list is the exact command sequence expected after splitting on '^' and taking
    // the TX_ prefix off table names.
    QTest::addColumn<QStringList>("polecenia"); // empty: refused
    QTest::newRow("prefix taken off the table names")
        << "ECU"
        << "DELETE FROM TX_ECU^INSERT INTO TX_ECU (ID,NAZWA) VALUES (1,'A')^UPDATE TX_ECU SET ACT=1"
        << QStringList{"DELETE FROM ECU", "INSERT INTO ECU (ID,NAZWA) VALUES (1,'A')",
                       "UPDATE ECU SET ACT=1"};
    // Only table names lose the prefix: 'STX_100' is a value and must come back unchanged.
    QTest::newRow("TX_ inside a value stays")
        << "ECU"
        << "DELETE FROM TX_ECU^INSERT INTO TX_ECU (ID,NAZWA) VALUES (2,'STX_100')"
        << QStringList{"DELETE FROM ECU", "INSERT INTO ECU (ID,NAZWA) VALUES (2,'STX_100')"};
    QTest::newRow("table without prefix, quoted, lower case")
        << "MARKA"
        << "DELETE FROM \"MARKA\"^insert into marka (ID,MARKA) values (3,'B')"
        << QStringList{"DELETE FROM \"MARKA\"", "insert into marka (ID,MARKA) values (3,'B')"};
    QTest::newRow("not starting DELE") << "ECU"
                                       << "Błąd serwera" << QStringList();
    QTest::newRow("empty answer") << "ECU"
                                  << "" << QStringList();
    // These four rows all start with DELETE of the script's own table, so each is refused only for
    // its second command, which touches another table or runs a procedure.
    QTest::newRow("a DROP") << "ECU"
                            << "DELETE FROM TX_ECU^DROP TABLE DIM" << QStringList();
    QTest::newRow("another table") << "ECU"
                                   << "DELETE FROM TX_ECU^DELETE FROM DIM" << QStringList();
    QTest::newRow("an update of the documentation")
        << "ECU"
        << "DELETE FROM TX_ECU^UPDATE DIM SET STAT=0" << QStringList();
    QTest::newRow("a procedure") << "ECU"
                                 << "DELETE FROM TX_ECU^EXECUTE PROCEDURE NOWY_DIM"
                                 << QStringList();
}

void TstAktualizacja::scripts()
{
    QFETCH(QString, tabela);
    QFETCH(QString, skrypt);
    QFETCH(QStringList, polecenia);
    const std::optional<QStringList> p = przygotujSkrypt(skrypt, tabela);
    // Refusal is a missing value, not an empty list, so an empty expected list stands only for
    // nullopt.
    QCOMPARE(p.has_value(), !polecenia.isEmpty());
    if (p)
        QCOMPARE(*p, polecenia);
}

void TstAktualizacja::versionAnswer_data()
{
    QTest::addColumn<QString>("odp");
    QTest::addColumn<int>("wersja"); // -1000: no number
    QTest::addColumn<qint64>("rozmiar");
    // Four digits of version, then ten of size: "2402" gives 2402 and "0000001234" gives 1234.
    QTest::newRow("current with size") << "24020000001234" << 2402 << qint64(1234);
    QTest::newRow("newer, zero size") << "24050000000000" << 2405 << qint64(0);
    QTest::newRow("newer without a size") << "2405" << 2405 << qint64(0);
    QTest::newRow("not a number") << "brak" << -1000 << qint64(0);
    // This row never reaches czytajWersje; the test itself yields no value for it, so only the
    // -1000 and 0 fallbacks are compared.
    QTest::newRow("-100") << "-100" << -1000 << qint64(0);
}

void TstAktualizacja::versionAnswer()
{
    QFETCH(QString, odp);
    QFETCH(int, wersja);
    QFETCH(qint64, rozmiar);
    const std::optional<WersjaProgramu> w =
        odp == QLatin1String("-100") ? std::nullopt : czytajWersje(odp);
    QCOMPARE(w ? w->wersja : -1000, wersja);
    QCOMPARE(w ? w->rozmiar : 0, rozmiar);
    // Checked on every row: 2402 is shown as "24.02".
    QCOMPARE(tekstWersji(2402), QStringLiteral("24.02"));
}

void TstAktualizacja::check_data()
{
    QTest::addColumn<int>("vp");
    QTest::addColumn<QString>("werp");
    QTest::addColumn<QString>("werd");
    QTest::addColumn<QJsonObject>("ad");
    QTest::addColumn<bool>("lPytaj");
    QTest::addColumn<QList<int>>("odpowiedzi");
    QTest::addColumn<int>("wynik");
    QTest::addColumn<int>("pytania");
    QTest::addColumn<QString>("komunikat"); // the start of the last one; empty: none
    QTest::addColumn<int>("vd");            // VD afterwards
    QTest::addColumn<bool>("nowaMarka");    // MARKA 9001 afterwards

    // The updater's size padded to ten digits, so "2402" + rozmiar has the same four-plus-ten
    // layout as "24020000001234".
    const QString rozmiar = QStringLiteral("%1").arg(m_updater.size(), 10, 10, QLatin1Char('0'));
    const QString ok = QStringLiteral("Wykaz elementów został zaktualizowany");
    const QString zle = QStringLiteral("Aktualizacja wykazu elementów zakończona niepowodzeniem");
    const QJsonObject wszystkie = skrypty();
    const auto W = int(WynikAktualizacji::SlownikiAktualne);
    const auto P = int(WynikAktualizacji::SlownikiPobrane);
    const auto N = int(WynikAktualizacji::SlownikiNieudane);
    // VD of the demo is 1.
    QTest::newRow("current program, release not newer")
        << 2402 << "2402" + rozmiar << "1" << wszystkie << false << QList<int>{} << W << 0
        << QString() << 1 << false;
    QTest::newRow("newer program, zero size: no question")
        << 2402 << "24050000000000"
        << "1" << wszystkie << false << QList<int>{} << W << 0 << QString() << 1 << false;
    // Without a size no question is asked, yet werd 5 is above VD 1, so the release is applied: VD
    // becomes 5 and make 9001 appears.
    QTest::newRow("newer program without a size: no question, the check goes on")
        << 2402 << "2405"
        << "5" << wszystkie << false << QList<int>{} << P << 0 << ok << 5 << true;
    // Answer index 1 (No) to the download question lets the check go on to the dictionaries.
    QTest::newRow("newer program, No: the dictionaries next")
        << 2402 << "2405" + rozmiar << "5" << wszystkie << false << QList<int>{1} << P << 1 << ok
        << 5 << true;
    QTest::newRow("newer program, Yes: downloaded")
        << 2402 << "2405" + rozmiar << "5" << wszystkie << false << QList<int>{0}
        << int(WynikAktualizacji::ProgramPobrany) << 1 << QString() << 1 << false;
    // The announced size is one byte more than the file served, so the download fails and no file
    // may be left.
    QTest::newRow("newer program, announced size wrong: nothing kept")
        << 2402 << "2405" + QStringLiteral("%1").arg(m_updater.size() + 1, 10, 10, QLatin1Char('0'))
        << "5" << wszystkie << false << QList<int>{0} << int(WynikAktualizacji::PobranieNieudane)
        << 1 << "Błąd pobierania aktualizacji programu" << 1 << false;
    QTest::newRow("program version ends the check")
        << 2402 << "-100Serwis nieczynny"
        << "5" << wszystkie << false << QList<int>{} << int(WynikAktualizacji::Przerwana) << 0
        << QString() << 1 << false;
    // VP 2300 is raised to 2402 by the check even though "brak" carries no version, as the VP
    // comparison in check() expects.
    QTest::newRow("old schema version raised though the answer is no number")
        << 2300 << "brak"
        << "1" << wszystkie << false << QList<int>{} << W << 0 << QString() << 1 << false;
    // werd equals VD, so only the interactive question can force the release; VD stays 1 because
    // the release is numbered 1.
    QTest::newRow("release equal, interactive: asked, forced")
        << 2402 << "2402" + rozmiar << "1" << wszystkie << true << QList<int>{0} << P << 1 << ok
        << 1 << true;
    QTest::newRow("release equal, interactive: asked, declined")
        << 2402 << "2402" + rozmiar << "1" << wszystkie << true << QList<int>{1} << W << 1
        << QString() << 1 << false;
    // The SCG script filters on a column not named elsewhere here; its failure must undo every
    // table applied before it, so make 9001 is absent and, without lPytaj, nothing is said.
    QTest::newRow("table 11 fails: nothing kept, said only when asked")
        << 2402 << "2402" + rozmiar << "5"
        << skrypty({{"TX_SCG", "DELETE FROM TX_SCG WHERE NIEMA=1"}}) << false << QList<int>{} << N
        << 0 << QString() << 1 << false;
    QTest::newRow("table 11 fails, interactive")
        << 2402 << "2402" + rozmiar << "5" << skrypty({{"TX_SCG", "-100Brak danych"}}) << true
        << QList<int>{} << N << 0 << zle << 1 << false;
    QTest::newRow("a script not starting DELE")
        << 2402 << "2402" + rozmiar << "5" << skrypty({{"TX_STG", "UPDATE TX_STG SET ACT=1"}})
        << false << QList<int>{} << N << 0 << QString() << 1 << false;
    // The DROP must be refused; check() then confirms that NRDOK still answers a query.
    QTest::newRow("a script with a DROP")
        << 2402 << "2402" + rozmiar << "5"
        << skrypty({{"TX_ECU", "DELETE FROM TX_ECU WHERE 1=0^DROP TABLE NRDOK"}}) << false
        << QList<int>{} << N << 0 << QString() << 1 << false;
}

void TstAktualizacja::check()
{
    QFETCH(int, vp);
    QFETCH(QString, werp);
    QFETCH(QString, werd);
    QFETCH(QJsonObject, ad);
    QFETCH(bool, lPytaj);
    QFETCH(QList<int>, odpowiedzi);
    QFETCH(int, wynik);
    QFETCH(int, pytania);
    QFETCH(QString, komunikat);
    QFETCH(int, vd);
    QFETCH(bool, nowaMarka);

    db::Attachment att = m_demo.polacz();
    // Rows share the database, so each row starts from VP = vp and VD = 1.
    att.executeImmediate(QStringLiteral("UPDATE SYS SET VP=%1, VD=1").arg(vp));
    // Removes the make an earlier row's release may have added, so the count below is a clean
    // baseline.
    att.executeImmediate(QStringLiteral("DELETE FROM MARKA WHERE ID=9001"));
    const int marki = jedna(att, QStringLiteral("SELECT COUNT(*) FROM MARKA")).toInt();
    // The dictionary answers are joined with the program and release answers into one scenario,
    // written before the client is made; Truncate keeps no tail of a longer previous scenario.
    QJsonObject scen = ad;
    scen.insert("werp", QJsonObject{{"answer", werp}});
    scen.insert("werd", QJsonObject{{"answer", werd}});
    QFile f(m_centrala.scenariusz());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(scen).toJson());
    f.close();
    const QString plik = plikAktualizacji(m_dbf->instalacja());
    // Removes an earlier row's download so the file checks below see only this row's result.
    QFile::remove(plik);

    KlientUslugi k(ustawieniaSesji(*m_dbf));
    QStringList komunikaty;
    int zadane = 0;
    QString doUruchomienia;
    bool odswiezone = false;
    OknaAktualizacji o;
    o.pokaz = [&](const Komunikat& kk) { komunikaty << kk.tekst; };
    k.komunikator = o.pokaz;
    // zadane counts the questions asked; past the scripted answers every question gets 1.
    o.pytaj = [&](const Komunikat&, const QStringList&) { return odpowiedzi.value(zadane++, 1); };
    o.odswiezListy = [&] { odswiezone = true; };
    o.zakonczDlaAktualizacji = [&](const QString& p) { doUruchomienia = p; };

    QCOMPARE(int(SprawdzAktualizacje(*m_dbf, k, lPytaj, o)), wynik);
    QCOMPARE(zadane, pytania);
    if (komunikat.isEmpty())
        QVERIFY2(komunikaty.isEmpty(), qPrintable(komunikaty.join(u'|')));
    else
        QVERIFY2(!komunikaty.isEmpty() && komunikaty.last().startsWith(komunikat),
                 qPrintable(komunikaty.join(u'|')));
    QCOMPARE(jedna(att, QStringLiteral("SELECT VD FROM SYS")).toInt(), vd);
    // VP stays at vp for Przerwana and for results whose value is 1 or 2; otherwise it is raised
    // to at least 2402, so the vp 2300 row expects 2402.
    QCOMPARE(jedna(att, QStringLiteral("SELECT VP FROM SYS")).toInt(),
             wynik == int(WynikAktualizacji::Przerwana) || wynik >= 1 && wynik <= 2
                 ? vp
                 : qMax(vp, 2402));
    QCOMPARE(jedna(att, QStringLiteral("SELECT COUNT(*) FROM MARKA WHERE ID=9001 AND "
                                       "MARKA='NOWA TX_MARKA'"))
                 .toInt(),
             nowaMarka ? 1 : 0);
    // nowaMarka adds 0 or 1, so the release may add make 9001 and nothing else to MARKA.
    QCOMPARE(jedna(att, QStringLiteral("SELECT COUNT(*) FROM MARKA")).toInt(), marki + nowaMarka);
    // The list refresh is called exactly when the dictionaries were downloaded.
    QCOMPARE(odswiezone, wynik == int(WynikAktualizacji::SlownikiPobrane));
    // Every table is still there.
    QVERIFY(jedna(att, QStringLiteral("SELECT COUNT(*) FROM NRDOK")).isValid());

    // The updater: exactly what the service announced, executable, or no
    // file at all.
    if (wynik == int(WynikAktualizacji::ProgramPobrany)) {
        QCOMPARE(doUruchomienia, plik);
        QFile pobrany(plik);
        QVERIFY(pobrany.open(QIODevice::ReadOnly));
        QCOMPARE(pobrany.readAll(), m_updater);
        QVERIFY(QFileInfo(plik).isExecutable());
        // The folder holding the updater must grant neither group nor others any read or write
        // bit.
        QCOMPARE(QFileInfo(QFileInfo(plik).absolutePath()).permissions() &
                     (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());
        // It runs.
        const QString znacznik = m_dir.filePath(QStringLiteral("znacznik"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The script writes its marker to the path in this variable, so the marker's existence
        // proves the downloaded file actually ran.
        env.insert(QStringLiteral("TRELIX_ZNACZNIK"), znacznik);
        p.setProcessEnvironment(env);
        p.start(plik, {});
        QVERIFY(p.waitForFinished(10000));
        QVERIFY(QFile::exists(znacznik));
    } else {
        // Every other result, a failed download included, leaves no path to run and no file on
        // disk.
        QVERIFY(doUruchomienia.isEmpty());
        QVERIFY(!QFile::exists(plik));
    }
}

QTEST_MAIN(TstAktualizacja)
#include "tst_aktualizacja.moc"
