// The session without a window: a documentation saved, read back, its
// status following completeness and the yearly number, all on a demo
// database through the session's own transactions.
#include "common/DemoSesja.h"

#include "db/Fb.h"
#include "db/Sql.h"
#include "session/Komunikat.h"
#include "session/Walidacja.h"
#include "session/ZapisDim.h"

#include <QDate>
#include <QTest>

using namespace trelix;
using namespace trelix::db;

namespace {

using test::jedna;

// A documentation with something in every kind of field.
Dokumentacja przyklad(TFDbf& s)
{
    // przyklad fills every kind of field: text with Polish letters, integers, doubles, a
    // multi-line note, and dictionary IDs read from the database.
    Dokumentacja d;
    d.nazwisko = QStringLiteral("ŻÓŁKIEWSKI");
    d.imie = QStringLiteral("Łukasz");
    d.miasto = QStringLiteral("Łódź");
    d.kodP = QStringLiteral("90-001");
    d.ulica = QStringLiteral("Piotrkowska 12");
    d.nrRej = QStringLiteral("EL 12345");
    d.model = QStringLiteral("Yaris");
    d.kat = QStringLiteral("M1");
    d.vin = QStringLiteral("JTDKW923505123456");
    d.rokP = 2009;
    d.pojemn = 1298;
    d.ilZaw = 16;
    d.ilCyl = 4;
    d.stanL = 123456;
    d.ruz = 2;
    d.dataPR = 2;
    d.gener = 3;
    d.przetwDan = 1;
    d.przeszkol = QStringLiteral("Łukasz Żółkiewski");
    d.coJ = 0.12;
    d.coW = 0.05;
    d.lambda = 1.01;
    d.hcJ = -1;
    d.hcW = -1;
    d.coJB = 0.2;
    d.coPB = 0.1;
    d.lPB = 1.0;
    d.hcJB = -1;
    d.hcPB = -1;
    d.uwagi1 = QStringLiteral("Uwagi\r\ndwie linie");
    d.osMont = QStringLiteral("Jan Montażysta");
    d.kontrolaPdMI = 1;
    d.kontrolaPdMIW = 1;
    d.kontrolaPoMI = 1;
    d.kontrolaPdMIDS = 1;
    d.errBenz = QStringLiteral("P0171");
    // Components and a tank of the demo dictionaries.
    s.IBT1.start();
    // pierwszy returns the lowest ID of a table, restricted to rows with Act=1 unless aktywne is
    // false. Marka is read without that filter.
    auto pierwszy = [&s](const QString& tabela, bool aktywne = true) {
        Statement q(s.IBT1, QStringLiteral("SELECT MIN(ID) FROM %1%2")
                                .arg(tabela, aktywne ? QStringLiteral(" WHERE Act=1") : QString()));
        ResultSet rs = q.open();
        return rs.next() ? rs.field(0).asInt() : 0;
    };
    d.idMarka = pierwszy(QStringLiteral("Marka"), false);
    // Only the second tank and second multivalve slots are filled, with the first slots left
    // empty. The save is expected to move them, as secondTankOnlyIsSavedFirst checks.
    const std::pair<int, const char*> sloty[] = {
        {sRedukt, "Reduktory"},    {sECU, "ECU"},         {sSCG, "SCG"},
        {sWtrysk, "Wtrysk"},       {sFiltrFl, "FiltrFl"}, {sPrzewGaz, "PrzewGaz"},
        {sZbiornik2, "Zbiorniki"}, {sWieloz2, "Wieloz"}};
    for (const auto& [slot, tabela] : sloty)
        d.slot(slot).id = pierwszy(QString::fromLatin1(tabela));
    s.IBT1.commit();
    d.nrZbr2 = QStringLiteral("ZB-2/2009");
    d.nrProtZbr2 = QStringLiteral("PR-77");
    return d;
}

} // namespace

class TstSesja : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void savedAndReadBack();
    void secondTankOnlyIsSavedFirst();
    void refusals_data();
    void refusals();
    void limitsAreThoseOfTheProcedure();
    void statusFollowsCompleteness_data();
    void statusFollowsCompleteness();
    void numberOfTheYear();
    void lostConnectionToldInPolish_data();
    void lostConnectionToldInPolish();

private:
    // m_fx is the demo database fixture, created once for all slots.
    test::DemoSesja m_fx;
};

void TstSesja::initTestCase()
{
    if (!m_fx.utworz(10))
        QSKIP(qPrintable(m_fx.unavailable()));
}

void TstSesja::savedAndReadBack()
{
    TRELIX_REQUIRE_SESJA(m_fx);
    TFDbf& s = m_fx.sesja();
    Dokumentacja d = przyklad(s);
    d.slot(sZbiornik1).id = d.slot(sZbiornik2).id; // two tanks: nothing moves
    d.slot(sWieloz1).id = d.slot(sWieloz2).id;
    d.nrZbr = QStringLiteral("ZB-1");
    d.nrProtZbr = QStringLiteral("PR-1");
    const zapis::WynikZapisu w = zapis::zapisz(s, d);
    QCOMPARE(w.stan, zapis::WynikZapisu::Zapisany);
    QVERIFY(w.id > 0);
    // The save must end its write transaction IBT2 itself, whether it committed or rolled back.
    QVERIFY(!s.IBT2.isActive());

    // czytaj reads on IBT1 and leaves it open, so the test commits it after reading.
    const std::optional<Dokumentacja> z = zapis::czytaj(s, w.id);
    QVERIFY(z);
    s.IBT1.commit();
    // Everything the editor gave comes back as it went in; the profile
    // fills the workshop's fields.
    Dokumentacja oczekiwany = d;
    oczekiwany.id = w.id;
    // Every column of Dokumentacja is compared, except the names and homologation data the view
    // adds and the columns filled by the session or the database, which are checked separately
    // below.
    for (const QString& k : Dokumentacja::kolumny()) {
        if (k.endsWith(QLatin1String("NAZ")) || k.endsWith(QLatin1String("HOMOL")) ||
            k.contains(QLatin1String("NAZ2")) || k.contains(QLatin1String("HOMOL2")) ||
            k.startsWith(QLatin1String("ZBTYP")) || k.startsWith(QLatin1String("ZBD")) ||
            k.startsWith(QLatin1String("ZBV")))
            continue; // what the view adds
        if (QStringList{"KODZ", "PRZYG", "MIEJDIM", "VER", "ITS", "DATADIM", "STAT", "NRDOK",
                        "MARKA"}
                .contains(k))
            continue;
        const QVariant a = z->pole(k), b = oczekiwany.pole(k);
        // Doubles are compared within 0.005 rather than exactly, so rounding in storage does not
        // fail the test.
        if (b.typeId() == QMetaType::Double)
            QVERIFY2(qAbs(a.toDouble() - b.toDouble()) < 0.005, qPrintable(k));
        else
            QVERIFY2(a == b, qPrintable(k + u' ' + a.toString() + u'/' + b.toString()));
    }
    // The workshop code, the authorised person and the version text come from the session's
    // profile, not from the editor.
    QCOMPARE(z->kodZ, s.DaneFirmy.KodZ);
    QCOMPARE(z->przyg, s.cUpowazniony);
    QCOMPARE(z->ver, db::tekstWersji(s.DaneFirmy.WerD));
    QVERIFY(!z->slot(sRedukt).nazwa.isEmpty()); // the view's name of the component
    QVERIFY(!z->marka.isEmpty());
}

void TstSesja::secondTankOnlyIsSavedFirst()
{
    TRELIX_REQUIRE_SESJA(m_fx);
    TFDbf& s = m_fx.sesja();
    const Dokumentacja d = przyklad(s);
    const zapis::WynikZapisu w = zapis::zapisz(s, d);
    QCOMPARE(w.stan, zapis::WynikZapisu::Zapisany);
    const std::optional<Dokumentacja> z = zapis::czytaj(s, w.id);
    s.IBT1.commit();
    QVERIFY(z);
    // With only the second tank given, the saved record holds that tank, its multivalve and its
    // number in the first slot. The second slot comes back empty.
    QCOMPARE(z->slot(sZbiornik1).id, d.slot(sZbiornik2).id);
    QCOMPARE(z->slot(sWieloz1).id, d.slot(sWieloz2).id);
    QCOMPARE(z->nrZbr, d.nrZbr2);
    QCOMPARE(z->slot(sZbiornik2).id, 0);
    QVERIFY(z->nrZbr2.isEmpty());
}

void TstSesja::refusals_data()
{
    QTest::addColumn<QString>("pole");
    QTest::addColumn<QString>("wartosc");
    QTest::addColumn<int>("stan");
    QTest::addColumn<QString>("komunikat");
    QTest::newRow("character outside the code page")
        << "nazwisko" << QStringLiteral("ИВАНОВ") << int(zapis::WynikZapisu::ZnakSpoza)
        << QStringLiteral("Pole „Nazwisko” zawiera znak „И”, którego nie można zapisać w bazie "
                          "danych.");
    // The postal code takes at most 6 characters, so a 10-character value is refused before any
    // row is written.
    QTest::newRow("longer than the procedure takes")
        << "kodP" << QStringLiteral("00-0000000") << int(zapis::WynikZapisu::PozaGranica)
        << QStringLiteral("Pole „Kod pocztowy” jest za długie: ma 10 znaków, a można zapisać "
                          "najwyżej 6 znaków.");
    QTest::newRow("fitter over 30 characters")
        << "osMont" << QString(31, u'M') << int(zapis::WynikZapisu::PozaGranica)
        << QStringLiteral("Pole „Imię i nazwisko montera” jest za długie: ma 31 znaków, a można "
                          "zapisać najwyżej 30 znaków.");
    // The workshop town comes from the session's profile, not from the documentation, and is still
    // limited to 30 characters.
    QTest::newRow("workshop town over 30 characters")
        << "FMiejsc" << QStringLiteral("Miejscowość o bardzo długiej nazwie")
        << int(zapis::WynikZapisu::PozaGranica)
        << QStringLiteral("Pole „Miejsce sporządzenia DIM” jest za długie: ma 35 znaków, a można "
                          "zapisać najwyżej 30 znaków.");
    // 99999 lies outside -32768..32767, the range the message reports for the capacity column.
    QTest::newRow("capacity beyond its column")
        << "pojemn" << QStringLiteral("99999") << int(zapis::WynikZapisu::PozaGranica)
        << QStringLiteral("Pole „Pojemność (ccm)” ma wartość spoza zakresu: można zapisać liczbę "
                          "od -32768 do 32767.");
    // A 110-character name is within its limit and must be stored without truncation.
    QTest::newRow("a stored name of 110 characters is whole")
        << "nazwisko" << QString(110, u'N') << int(zapis::WynikZapisu::Zapisany) << QString();
}

void TstSesja::refusals()
{
    TRELIX_REQUIRE_SESJA(m_fx);
    QFETCH(QString, pole);
    QFETCH(QString, wartosc);
    QFETCH(int, stan);
    TFDbf& s = m_fx.sesja();
    // A separate attachment counts DIM rows outside the session's own transactions.
    Attachment att = m_fx.polacz();
    const int przed = jedna(att, QStringLiteral("SELECT COUNT(*) FROM DIM")).toInt();
    Dokumentacja d = przyklad(s);
    // The town belongs to the session's profile. It is saved here and put back right after the
    // save, before any comparison can fail, so later rows see the original value.
    const QString miejsce = s.DaneFirmy.FMiejsc;
    if (pole == QLatin1String("nazwisko"))
        d.nazwisko = wartosc;
    else if (pole == QLatin1String("kodP"))
        d.kodP = wartosc;
    else if (pole == QLatin1String("osMont"))
        d.osMont = wartosc;
    else if (pole == QLatin1String("pojemn"))
        d.pojemn = wartosc.toInt();
    else
        s.DaneFirmy.FMiejsc = wartosc;
    const zapis::WynikZapisu w = zapis::zapisz(s, d);
    s.DaneFirmy.FMiejsc = miejsce;
    QCOMPARE(int(w.stan), stan);
    // QTEST compares the message with the "komunikat" column of the current row.
    QTEST(w.komunikat, "komunikat");
    QVERIFY(!s.IBT2.isActive());
    if (stan == int(zapis::WynikZapisu::Zapisany)) {
        // Saved whole.
        QCOMPARE(
            jedna(att, QStringLiteral("SELECT NAZWISKO FROM DIM WHERE ID=%1").arg(w.id)).toString(),
            wartosc);
        return;
    }
    // A refused save must not leave a row behind.
    QCOMPARE(jedna(att, QStringLiteral("SELECT COUNT(*) FROM DIM")).toInt(), przed);
}

void TstSesja::limitsAreThoseOfTheProcedure()
{
    TRELIX_REQUIRE_SESJA(m_fx);
    Attachment att = m_fx.polacz();
    db::Transaction tra(att);
    tra.start();
    // The procedure's declared parameters are read from the Firebird system tables, together with
    // the type and character length of each parameter's field.
    db::Statement q(
        tra,
        QStringLiteral("SELECT TRIM(P.RDB$PARAMETER_NAME), F.RDB$FIELD_TYPE, "
                       "F.RDB$CHARACTER_LENGTH FROM RDB$PROCEDURE_PARAMETERS P "
                       "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
                       "WHERE P.RDB$PROCEDURE_NAME = 'NOWY_DIM' AND P.RDB$PARAMETER_TYPE = 0"));
    db::ResultSet rs = q.open();
    QMap<QString, int> zadeklarowane; // texts and blobs: length, 0 for a blob
    while (rs.next()) {
        const int typ = rs.field(1).asInt();
        if (typ == 37 || typ == 14) // VARCHAR, CHAR
            zadeklarowane.insert(rs.field(0).asString(), rs.field(2).asInt());
        else if (typ == 261) // BLOB
            zadeklarowane.insert(rs.field(0).asString(), 0);
    }
    tra.commit();
    QMap<QString, int> nasze;
    for (const zapis::GranicaTekstu& g : zapis::graniceTekstow())
        nasze.insert(g.parametr, g.dlugosc);
    // The limit table in zapis must list exactly the procedure's text and blob parameters, with
    // their declared lengths. A parameter added to or removed from the procedure without the same
    // change in the table fails this comparison.
    QCOMPARE(nasze, zadeklarowane);
}

void TstSesja::statusFollowsCompleteness_data()
{
    QTest::addColumn<int>("stat");
    QTest::addColumn<bool>("kompletny");
    QTest::addColumn<int>("wynik");
    QTest::addColumn<int>("wMiedzyczasie"); // set by another workstation after reading; -1 none
    QTest::newRow("0, complete") << 0 << true << 1 << -1;
    QTest::newRow("1, gaps again") << 1 << false << 0 << -1;
    QTest::newRow("0, incomplete") << 0 << false << 0 << -1;
    QTest::newRow("1, complete") << 1 << true << 1 << -1;
    QTest::newRow("sent stays") << 2 << false << 2 << -1;
    QTest::newRow("cancelled stays") << 4 << true << 4 << -1;
    // The record was read as complete while another workstation had already sent it. The status
    // written must stay 2, not become 1.
    QTest::newRow("sent meanwhile, read as complete") << 1 << false << 2 << 2;
    QTest::newRow("cancelled meanwhile, read as incomplete") << 0 << true << 4 << 4;
}

void TstSesja::statusFollowsCompleteness()
{
    TRELIX_REQUIRE_SESJA(m_fx);
    QFETCH(int, stat);
    QFETCH(bool, kompletny);
    QFETCH(int, wynik);
    TFDbf& s = m_fx.sesja();
    Dokumentacja d = przyklad(s);
    // The tank and multivalve move to the first slots and the second slots are cleared. The record
    // is then complete unless the street is cleared below.
    d.slot(sZbiornik1) = d.slot(sZbiornik2);
    d.slot(sWieloz1) = d.slot(sWieloz2);
    d.slot(sZbiornik2) = {};
    d.slot(sWieloz2) = {};
    d.nrZbr = QStringLiteral("ZB-1");
    d.nrProtZbr = QStringLiteral("PR-1");
    if (!kompletny)
        d.ulica.clear();
    const zapis::WynikZapisu w = zapis::zapisz(s, d);
    QCOMPARE(w.stan, zapis::WynikZapisu::Zapisany);
    Attachment att = m_fx.polacz();
    // The status is set on another attachment before reading, so czytaj sees it as the stored
    // status.
    att.executeImmediate(QStringLiteral("UPDATE DIM SET STAT=%1 WHERE ID=%2").arg(stat).arg(w.id));

    std::optional<Dokumentacja> z = zapis::czytaj(s, w.id);
    s.IBT1.commit();
    QVERIFY(z);
    // KplDane lists what is missing, and an empty list means the record is complete.
    QCOMPARE(KplDane(*z).isEmpty(), kompletny);
    QFETCH(int, wMiedzyczasie);
    // A status change after the read stands for another workstation acting in the meantime. The
    // rows use -1 for no such change.
    if (wMiedzyczasie >= 0)
        att.executeImmediate(
            QStringLiteral("UPDATE DIM SET STAT=%1 WHERE ID=%2").arg(wMiedzyczasie).arg(w.id));
    // statusWgKompletnosci both returns and stores the status. 0 and 1 follow completeness, while
    // 2 and 4 stay as they are in the database, even when set after the read.
    QCOMPARE(zapis::statusWgKompletnosci(s, *z), wynik);
    QVERIFY(!s.IBT2.isActive());
    QCOMPARE(jedna(att, QStringLiteral("SELECT STAT FROM DIM WHERE ID=%1").arg(w.id)).toInt(),
             wynik);
}

void TstSesja::numberOfTheYear()
{
    TRELIX_REQUIRE_SESJA(m_fx);
    TFDbf& s = m_fx.sesja();
    const int rok = QDate::currentDate().year();
    Attachment inny = m_fx.polacz();
    {
        Transaction tra(inny);
        tra.start();
        // On another connection, the counter table is emptied, given a row for the current year
        // and set to 41. The next number is therefore 42, padded to four digits as "0042".
        Statement(tra, QStringLiteral("DELETE FROM NrDok")).execute();
        Statement(tra, sql::insertNrDok(rok)).execute();
        Statement(tra, sql::updateNrDok(41, rok)).execute();
        tra.commit();
    }
    // NrDokWRoku works inside IBT2, which the caller must start.
    s.IBT2.start();
    QCOMPARE(zapis::NrDokWRoku(s), std::optional<QString>(QStringLiteral("0042")));
    s.IBT2.commit();

    // Another workstation holds the counter: every attempt fails, the
    // write transaction is rolled back and no number is given.
    Transaction drugi(inny);
    drugi.start();
    // The uncommitted update keeps the year's counter row locked until drugi commits.
    Statement(drugi, sql::updateNrDok(50, rok)).execute();
    int proby = 0;
    s.IBT2.start();
    // The callback receives each attempt's number. After all kProbyNumeru attempts fail, the last
    // value it saw equals that count and no number is returned.
    QCOMPARE(zapis::NrDokWRoku(s, [&](int n) { proby = n; }), std::nullopt);
    QCOMPARE(proby, zapis::kProbyNumeru);
    QVERIFY(!s.IBT2.isActive());
    // Committing releases the counter row so that later tests can number again.
    drugi.commit();
}

void TstSesja::lostConnectionToldInPolish_data()
{
    QTest::addColumn<QString>("serwer");
    QTest::addColumn<qint64>("kod");
    QTest::addColumn<bool>("utracone");
    // What the client library reports when the server goes away, and
    // errors of a working connection, which keep the server's text.
    QTest::newRow("server killed")
        << "Error reading data from the connection." << qint64(335544726) << true;
    QTest::newRow("server gone, writing")
        << "Error writing data to the connection." << qint64(335544727) << true;
    QTest::newRow("server not answering")
        << "Unable to complete network request to host \"127.0.0.1\"." << qint64(335544721) << true;
    QTest::newRow("connection rejected")
        << "connection rejected by remote interface" << qint64(335544421) << true;
    QTest::newRow("database shut down") << "connection shutdown" << qint64(335544856) << true;
    QTest::newRow("attach while shut down")
        << "database /x.fdb shutdown" << qint64(335544528) << true;
    // An update conflict and an error without a code come from a connection that still works, so
    // the server's own text is kept.
    QTest::newRow("update conflict")
        << "deadlock\nupdate conflicts with concurrent update" << qint64(335544336) << false;
    QTest::newRow("no code") << "Brak połączenia z bazą danych" << qint64(0) << false;
}

void TstSesja::lostConnectionToldInPolish()
{
    QFETCH(QString, serwer);
    QFETCH(qint64, kod);
    QFETCH(bool, utracone);
    // A code of 0 in a row means the error carries no code at all.
    const db::DbError e(serwer, kod ? QVector<qint64>{kod} : QVector<qint64>{});
    QCOMPARE(e.connectionLost(), utracone);
    // tekstBledu replaces the server's text with the fixed Polish lost-connection message only
    // when connectionLost is true.
    QCOMPARE(tekstBledu(e), utracone ? tekstUtratyPolaczenia() : serwer);
    QVERIFY(
        tekstUtratyPolaczenia().startsWith(QStringLiteral("Utracono połączenie z bazą danych")));
}

// QTEST_MAIN creates the application object that matches the test's configuration, unlike the
// GUI-less service tests.
QTEST_MAIN(TstSesja)
#include "tst_sesja.moc"
