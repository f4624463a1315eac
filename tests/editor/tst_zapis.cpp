// Saving a documentation from the editor: the parameters of NOWY_DIM built
// from the editor's values, and the save flows of TFrame1 on a demo
// database (new, complete and emptied again, refused by the procedure,
// only the second tank filled, copy to a new documentation, cancel of a
// new one, texts the database cannot store).
#include "common/ListaTest.h"
#include "common/DemoSesja.h"
#include "common/TestDb.h"
#include "DemoDb.h"

#include "session/UDb.h"
#include "app/UGl.h"
#include "db/Fb.h"
#include "db/Schema.h"
#include "editor/DimListModel.h"
#include "editor/ElemInst.h"
#include "editor/FnpNumericEdit.h"
#include "editor/GlTrelix.h"
#include "session/Walidacja.h"
#include "session/ZapisDim.h"
#include "editor/LimitWpisywania.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

using namespace trelix;
using namespace trelix::db;

namespace {

using test::jedna;

// Runs a one-value query through test::jedna and turns the result into an int. The callers use it
// for COUNT, ID and STAT queries. A value that cannot be converted gives 0, as QVariant::toInt
// does.
int liczba(Attachment& att, const QString& sql)
{
    return jedna(att, sql).toInt();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. init and cleanup wrap each case,
// so every database case starts on a fresh TFrame1 built by nowaRamka over the shared demo
// session. The cases without a window only call zapis functions. Cases that change the demo
// database leave their rows changed for the cases after them.
class TstZapis : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // parameters without a window
    void secondTankMoved_data();
    void secondTankMoved();
    void conversions_data();
    void conversions();
    void diagnostics_data();
    void diagnostics();

    // save flows on a database
    void newAlmostEmptyIsIncomplete();
    void completeThenEmptied();
    void savedValuesReachTheRow();
    void refusedByProcedure_data();
    void refusedByProcedure();
    void failureAfterCommitEndsEditing();
    void onlySecondTankSavedAsFirst();
    void copyToNewDocumentation();
    void copyActionOfMainWindow();
    void cancelOfNewLeavesDatabase();
    void unrepresentableRefused_data();
    void unrepresentableRefused();
    void longStoredTextsSavedWhole_data();
    void longStoredTextsSavedWhole();
    void typingLimitsWithinTheProcedure_data();
    void typingLimitsWithinTheProcedure();
    void valuesTheProcedureCannotTakeRefused_data();
    void valuesTheProcedureCannotTakeRefused();
    void changedOnAnotherWorkstation_data();
    void changedOnAnotherWorkstation();
    void sentOnAnotherWorkstation_data();
    void sentOnAnotherWorkstation();

private:
    // Finds a control of the current frame by object name. It is valid only while m_frm holds a
    // frame, so it cannot be used after m_frm.reset().
    template <typename T> T* c(const char* name) const
    {
        return test::kontrolka<T>(m_frm.get(), name);
    }
    QLineEdit* e(const char* name) const { return c<QLineEdit>(name); }
    // Hands the predicate to test::idzDoWiersza together with the current frame. The callers wrap
    // the bool it returns in QVERIFY, so a case stops when no row matches.
    bool idzDo(const std::function<bool()>& pasuje);
    void nowaRamka(TFDbf* dbf);

    // Demo database and session opened once in initTestCase and shared by all cases of the class.
    test::DemoSesja m_demo;
    // Also the guard object passed to TRELIX_REQUIRE_DB, and the factory of the private copy in
    // refusedByProcedure.
    test::TestDb m_fx; // private databases of single cases
    CichyStartupUi m_start;
    // Points into m_demo's session. It stays null when initTestCase skips, and init tests it
    // before building a frame.
    TFDbf* m_dbf = nullptr;
    std::unique_ptr<TFrame1> m_frm;
    // Texts the frame reports through komunikator. A save that succeeds must leave this list
    // empty.
    QStringList m_komunikaty;
    // Texts of the questions the frame asks through pytacz. changedOnAnotherWorkstation counts
    // them.
    QStringList m_pytania;
    // Answer index pytacz returns. It stays -1 until changedOnAnotherWorkstation sets it, and it
    // is not reset between cases.
    int m_odpowiedz = -1;
};

void TstZapis::initTestCase()
{
    // If the demo cannot be created, QSKIP in initTestCase skips every case of the class.
    if (!m_demo.utworz(40))
        QSKIP(qPrintable(m_demo.unavailable()));
    m_dbf = &m_demo.sesja();
    // These profile values are the ones conversions and the save cases expect back. For example,
    // DataITS "2024-03-15X" and NrITS " 0123 " must reach the ITS column as "2024-03-15 0123".
    m_dbf->DaneFirmy.KodZ = QStringLiteral("WAW-042");
    m_dbf->DaneFirmy.FMiejsc = QStringLiteral("Łódź");
    m_dbf->DaneFirmy.DataITS = QStringLiteral("2024-03-15X");
    m_dbf->DaneFirmy.NrITS = QStringLiteral(" 0123 ");
    m_dbf->DaneFirmy.WerD = QStringLiteral("24.11");
    m_dbf->cUpowazniony = QStringLiteral("Anna Żak");
}

void TstZapis::cleanupTestCase()
{
    // The frame is destroyed before the session it was initialised with is closed.
    m_frm.reset();
    m_dbf = nullptr;
    m_demo.zamknij();
}

void TstZapis::nowaRamka(TFDbf* dbf)
{
    // The hooks are set before Inicjuj and OpenDim. Anything the frame reports from then on lands
    // in m_komunikaty or m_pytania instead of a dialog.
    m_komunikaty.clear();
    m_frm = std::make_unique<TFrame1>();
    m_frm->resize(1076, 640);
    m_frm->komunikator = [this](const Komunikat& k) { m_komunikaty << k.tekst; };
    m_pytania.clear();
    // Records the question and answers with m_odpowiedz. The list of choices is ignored.
    m_frm->pytacz = [this](const Komunikat& k, const QStringList&) {
        m_pytania << k.tekst;
        return m_odpowiedz;
    };
    m_frm->Inicjuj(dbf);
    m_frm->OpenDim();
}

void TstZapis::init()
{
    // When initTestCase skipped, no frame is built.
    if (m_dbf)
        nowaRamka(m_dbf);
}

void TstZapis::cleanup()
{
    // refusedByProcedure also resets the frame itself, because its frame uses a TFDbf that lives
    // on that function's stack.
    m_frm.reset();
}

bool TstZapis::idzDo(const std::function<bool()>& pasuje)
{
    return test::idzDoWiersza(m_frm.get(), pasuje);
}

// ------------------------------------------------------------ parameters

void TstZapis::secondTankMoved_data()
{
    QTest::addColumn<int>("zb1");
    QTest::addColumn<int>("zb2");
    QTest::addColumn<bool>("przeniesiony");
    // A move happens only when tank 1 is empty and tank 2 is set. With zb1=0 and zb2=7, the tank 2
    // ids 7, 21 and 22 and the texts N2 and P2 go out under the first tank's parameter names.
    QTest::newRow("only tank 2: moved") << 0 << 7 << true;
    QTest::newRow("both tanks: kept") << 5 << 7 << false;
    QTest::newRow("only tank 1: kept") << 5 << 0 << false;
    QTest::newRow("no tank: kept") << 0 << 0 << false;
}

// Tank 1's slot ids are 11 and 12 and tank 2's are 21 and 22. The moved case can then tell which
// tank a value came from.
void TstZapis::secondTankMoved()
{
    QFETCH(int, zb1);
    QFETCH(int, zb2);
    QFETCH(bool, przeniesiony);
    Dokumentacja d;
    d.slot(sZbiornik1).id = zb1;
    d.slot(sWieloz1).id = zb1 ? 11 : 0;
    d.slot(sObWiel1).id = zb1 ? 12 : 0;
    d.nrZbr = zb1 ? QStringLiteral("N1") : QString();
    d.nrProtZbr = zb1 ? QStringLiteral("P1") : QString();
    d.slot(sZbiornik2).id = zb2;
    d.slot(sWieloz2).id = zb2 ? 21 : 0;
    d.slot(sObWiel2).id = zb2 ? 22 : 0;
    d.nrZbr2 = zb2 ? QStringLiteral("N2") : QString();
    d.nrProtZbr2 = zb2 ? QStringLiteral("P2") : QString();
    // The reducer is set in every row, so it checks that moving the tank leaves the other slots
    // alone.
    d.slot(sRedukt).id = 99;

    const QVariantMap m = zapis::parametry(d, {});
    if (przeniesiony) {
        QCOMPARE(m["NZBIORNIK"].toInt(), zb2);
        QCOMPARE(m["NWIELOZ"].toInt(), 21);
        QCOMPARE(m["NOBWIEL"].toInt(), 22);
        QCOMPARE(m["CNRZBR"].toString(), QStringLiteral("N2"));
        QCOMPARE(m["CNRPROTZBR"].toString(), QStringLiteral("P2"));
        // After a move, the second tank's parameters must be zero or empty, not a copy of the
        // first tank's.
        for (const char* k : {"NZBIORNIK2", "NWIELOZ2", "NOBWIEL2"})
            QCOMPARE(m[k].toInt(), 0);
        QVERIFY(m["CNRZBR2"].toString().isEmpty());
        QVERIFY(m["CNRPROTZBR2"].toString().isEmpty());
    } else {
        QCOMPARE(m["NZBIORNIK"].toInt(), zb1);
        QCOMPARE(m["NZBIORNIK2"].toInt(), zb2);
        QCOMPARE(m["NWIELOZ2"].toInt(), zb2 ? 21 : 0);
        QCOMPARE(m["CNRZBR2"].toString(), zb2 ? QStringLiteral("N2") : QString());
    }
    QCOMPARE(m["NREDUKT"].toInt(), 99);
    // Every input of the procedure, nothing else.
    QStringList klucze = m.keys();
    QStringList nazwy = zapis::nazwyParametrow();
    // QVariantMap::keys is already sorted, but the list from nazwyParametrow may not be. Both are
    // sorted before they are compared.
    klucze.sort();
    nazwy.sort();
    QCOMPARE(klucze, nazwy);
}

void TstZapis::conversions_data()
{
    // The expected value is a QVariant. Rows holding a double are compared as numbers and all
    // other rows as text.
    QTest::addColumn<QString>("parametr");
    QTest::addColumn<QVariant>("oczekiwany");
    QTest::newRow("year: plain") << "NROKP" << QVariant(2011);
    QTest::newRow("capacity: blanks around") << "NPOJEMN" << QVariant(1598);
    QTest::newRow("valves: not a number") << "NILZAW" << QVariant(0);
    QTest::newRow("cylinders: empty") << "NILCYL" << QVariant(0);
    QTest::newRow("odometer: decimal text") << "NSTANL" << QVariant(0);
    // The CO values reach the procedure as four-decimal text. For example, 0.12345 gives "0.1235"
    // and -1 gives "-1.0000".
    QTest::newRow("CO idle: four decimals") << "NCOJ" << QVariant("0.1235");
    QTest::newRow("CO raised: not applicable") << "NCOW" << QVariant("-1.0000");
    QTest::newRow("lambda") << "NLAMBDA" << QVariant("1.0000");
    // calkowita rounds: 12.5 becomes 13 and 7.4 becomes 7, and -1 stays -1 for "not applicable".
    QTest::newRow("HC idle: rounded up") << "NHCJ" << QVariant(13);
    QTest::newRow("HC raised: not applicable") << "NHCW" << QVariant(-1);
    QTest::newRow("HC petrol: rounded down") << "HCJB" << QVariant(7);
    QTest::newRow("CO petrol: floating") << "COJB" << QVariant(0.75);
    // The version is the frame from tekstWersji followed by WerD without its points: "24.11" gives
    // the suffix "2411".
    QTest::newRow("version without points") << "CVER" << QVariant("TRX2402D2411");
    // The ITS date keeps only its date part, drops the trailing X and is joined by one space to
    // the trimmed number " 0123 ".
    QTest::newRow("ITS: date cut, number trimmed") << "CITS" << QVariant("2024-03-15 0123");
    QTest::newRow("prepared by: logged-in user") << "CPRZYG" << QVariant("Anna Żak");
    QTest::newRow("workshop code") << "CKODZ" << QVariant("WAW-042");
    QTest::newRow("town of the documentation") << "CMIEJDIM" << QVariant("Łódź");
    QTest::newRow("new: ID 0") << "NID" << QVariant(0);
}

void TstZapis::conversions()
{
    QFETCH(QString, parametr);
    QFETCH(QVariant, oczekiwany);
    // The number boxes' texts and the HC values as the editor takes them.
    Dokumentacja d;
    // zapis::liczba accepts blanks around a whole number (" 1598 " gives 1598). Text with letters,
    // an empty string and "12,5" all give 0.
    d.rokP = zapis::liczba(QStringLiteral("2011"));
    d.pojemn = zapis::liczba(QStringLiteral(" 1598 "));
    d.ilZaw = zapis::liczba(QStringLiteral("16a"));
    d.ilCyl = zapis::liczba(QString());
    d.stanL = zapis::liczba(QStringLiteral("12,5"));
    d.coJ = 0.12345;
    d.coW = -1;
    d.lambda = 1;
    d.hcJ = zapis::calkowita(12.5);
    d.hcW = zapis::calkowita(-1);
    d.hcJB = zapis::calkowita(7.4);
    d.coJB = 0.75;
    // The fields are in the same order and carry the same values as the company data set in
    // initTestCase. The profile-based rows expect them back.
    const zapis::Profil p{QStringLiteral("WAW-042"),     QStringLiteral("Łódź"),
                          QStringLiteral("2024-03-15X"), QStringLiteral(" 0123 "),
                          QStringLiteral("24.11"),       QStringLiteral("Anna Żak")};
    const QVariant v = zapis::parametry(d, p).value(parametr);
    // A double in the row (COJB 0.75) is compared as a number. Ints and strings are compared
    // through toString, so 13 and "0.1235" both match.
    if (oczekiwany.typeId() == QMetaType::Double)
        QCOMPARE(v.toDouble(), oczekiwany.toDouble());
    else
        QCOMPARE(v.toString(), oczekiwany.toString());
    // A dictionary version not read yet still gives the version's frame.
    QCOMPARE(db::tekstWersji(QString()), QStringLiteral("TRX2402D"));
}

void TstZapis::diagnostics_data()
{
    QTest::addColumn<bool>("brak");
    QTest::addColumn<bool>("bledy");
    QTest::addColumn<int>("kod");
    QTest::addColumn<QString>("errBenz");
    // Only "no errors" drops ERRBENZ. Both recorded errors and nothing checked keep the typed
    // code.
    QTest::newRow("no errors: text dropped") << true << false << 0 << QString();
    QTest::newRow("errors recorded") << false << true << 1 << QStringLiteral("P0171");
    QTest::newRow("nothing checked") << false << false << -1 << QStringLiteral("P0171");
}

void TstZapis::diagnostics()
{
    QFETCH(bool, brak);
    QFETCH(bool, bledy);
    Dokumentacja d;
    // The two buttons become one code: "no errors" gives 0, "errors" gives 1, and neither gives
    // -1.
    d.kontrolaPdMIDS = brak ? 0 : bledy ? 1 : -1; // the two buttons
    d.errBenz = QStringLiteral("P0171");
    d.kontrolaPdMIW = 1;
    const QVariantMap m = zapis::parametry(d, {});
    QTEST(m["KONTROLAPDMIDS"].toInt(), "kod");
    QTEST(m["ERRBENZ"].toString(), "errBenz");
    // KONTROLAPDMI is never set on d, so 0 is expected. KONTROLAPDMIW passes its 1 through
    // unchanged.
    QCOMPARE(m["KONTROLAPDMI"].toInt(), 0);
    QCOMPARE(m["KONTROLAPDMIW"].toInt(), 1);
}

// ------------------------------------------------------------ save flows

void TstZapis::newAlmostEmptyIsIncomplete()
{
    TRELIX_REQUIRE_DB(m_fx);
    // The count taken before the save proves that exactly one row is inserted.
    const int przed = liczba(m_dbf->IBDB1, "SELECT COUNT(*) FROM DIM");
    // Tag 0 opens a new documentation. The data rows name tag 1 editing, and the later cases use
    // tag 2 to show a row.
    QVERIFY(m_frm->wejdz(0, false));
    e("ENazwisko")->setText(QStringLiteral("PRAWIEPUSTY"));
    m_frm->btnZapiszClick();
    QVERIFY2(m_komunikaty.isEmpty(), qPrintable(m_komunikaty.join(u'|')));
    // After a save from the list, editing and the new flag are off, the list is shown, and the
    // write transaction IBT2 is closed.
    QVERIFY(!m_frm->lEdycja);
    QVERIFY(!m_frm->lNowy);
    QVERIFY(m_frm->showsList());
    QVERIFY(!m_dbf->IBT2.isActive());
    QCOMPARE(liczba(m_dbf->IBDB1, "SELECT COUNT(*) FROM DIM"), przed + 1);
    const int id = liczba(m_dbf->IBDB1, "SELECT ID FROM DIM WHERE NAZWISKO='PRAWIEPUSTY'");
    QVERIFY(id > 0);
    // The list stands on the saved row.
    QCOMPARE(m_frm->currentId(), id);
    // With only a name, the row is saved with STAT 0. VER and PRZYG come from the profile, not
    // from the editor.
    QCOMPARE(liczba(m_dbf->IBDB1, QStringLiteral("SELECT STAT FROM DIM WHERE ID=%1").arg(id)), 0);
    QCOMPARE(
        jedna(m_dbf->IBDB1, QStringLiteral("SELECT VER FROM DIM WHERE ID=%1").arg(id)).toString(),
        QStringLiteral("TRX2402D2411"));
    QCOMPARE(
        jedna(m_dbf->IBDB1, QStringLiteral("SELECT PRZYG FROM DIM WHERE ID=%1").arg(id)).toString(),
        QStringLiteral("Anna Żak"));
}

void TstZapis::completeThenEmptied()
{
    TRELIX_REQUIRE_DB(m_fx);

    // The case looks for an editable row that KplDane finds nothing to report on. Saving it
    // unchanged must then raise STAT from 0 to 1.
    QVERIFY(idzDo([&] {
        const int s = m_frm->currentStat();
        return (s == 0 || s == 1) && KplDane(m_frm->biezaca()).isEmpty();
    }));
    const int id = m_frm->currentId();
    // STAT is forced to 0 straight in the database. OpenDim then reloads the list so the frame
    // sees the lowered status.
    m_dbf->IBDB1.executeImmediate(QStringLiteral("UPDATE DIM SET STAT=0 WHERE ID=%1").arg(id));
    m_frm->OpenDim();
    QVERIFY(idzDo([&] { return m_frm->currentId() == id; }));
    const QString stat = QStringLiteral("SELECT STAT FROM DIM WHERE ID=%1").arg(id);

    // Entered from the details: the editor shows the saved row afterwards.
    QVERIFY(m_frm->wejdz(2, false));
    QVERIFY(m_frm->wejdz(1, false));
    m_frm->btnZapiszClick();
    QVERIFY2(m_komunikaty.isEmpty(), qPrintable(m_komunikaty.join(u'|')));
    QVERIFY(!m_frm->lEdycja);
    QVERIFY(m_frm->showsEditor());
    QCOMPARE(m_frm->currentId(), id);
    QCOMPARE(liczba(m_dbf->IBDB1, stat), 1);

    // The list still holds the row as it was; the change event reloads it.
    m_frm->OpenDim();
    QVERIFY(idzDo([&] { return m_frm->currentId() == id; }));
    QVERIFY(m_frm->wejdz(1, false));
    e("ENazwisko")->clear();
    // Clearing the name makes the documentation incomplete, so this save must bring STAT back to
    // 0.
    m_frm->btnZapiszClick();
    QVERIFY2(m_komunikaty.isEmpty(), qPrintable(m_komunikaty.join(u'|')));
    QCOMPARE(liczba(m_dbf->IBDB1, stat), 0);
    QVERIFY(e("ENazwisko")->text().isEmpty());
}

void TstZapis::savedValuesReachTheRow()
{
    TRELIX_REQUIRE_DB(m_fx);
    QVERIFY(m_frm->wejdz(0, false));
    e("ENazwisko")->setText(QStringLiteral("WARTOŚCI"));
    e("EPojemn")->setText(QStringLiteral("1598"));
    c<TFnpNumericEdit>("ECOJal")->setValue(0.25);
    // -1 stands for "-", meaning not applicable.
    c<TFnpNumericEdit>("EHCJal")->setValue(-1); // "-": not applicable
    c<TFnpNumericEdit>("eLPB")->setValue(1.02);
    c<QPlainTextEdit>("mmo1")->setPlainText(QStringLiteral("zażółć gęślą jaźń"));
    m_frm->btnZapiszClick();
    QVERIFY2(m_komunikaty.isEmpty(), qPrintable(m_komunikaty.join(u'|')));
    const QString w = QStringLiteral(" FROM DIM WHERE NAZWISKO='WARTOŚCI'");
    QCOMPARE(liczba(m_dbf->IBDB1, "SELECT POJEMN" + w), 1598);
    QCOMPARE(jedna(m_dbf->IBDB1, "SELECT COJ" + w).toDouble(), 0.25);
    QCOMPARE(jedna(m_dbf->IBDB1, "SELECT LPB" + w).toDouble(), 1.02);
    // Whether -1 survives depends on the box. The column holds -1 when brakMinus() is true and 0
    // otherwise.
    QCOMPARE(liczba(m_dbf->IBDB1, "SELECT HCJ" + w),
             c<TFnpNumericEdit>("EHCJal")->brakMinus() ? -1 : 0);
    QCOMPARE(jedna(m_dbf->IBDB1, "SELECT UWAGI1" + w).toString(),
             QStringLiteral("zażółć gęślą jaźń"));
    // KODZ and ITS are never typed. They come from the company profile set in initTestCase.
    QCOMPARE(jedna(m_dbf->IBDB1, "SELECT KODZ" + w).toString(), QStringLiteral("WAW-042"));
    QCOMPARE(jedna(m_dbf->IBDB1, "SELECT ITS" + w).toString(), QStringLiteral("2024-03-15 0123"));
}

void TstZapis::refusedByProcedure_data()
{
    QTest::addColumn<int>("tag");
    // The tag doubles as the wejdz mode, so both a new and an edited documentation meet the
    // refusing trigger.
    QTest::newRow("new documentation") << 0;
    QTest::newRow("edited documentation") << 1;
}

void TstZapis::refusedByProcedure()
{
    TRELIX_REQUIRE_DB(m_fx);
    QFETCH(int, tag);
    // A private copy whose DIM refuses the name FAIL inside the procedure.
    const ConnectParams p = m_fx.create(QStringLiteral("odmowa%1.fdb").arg(tag));
    {
        // The attachment lives only inside this block. The DDL is done before the program's own
        // connection opens the file.
        Attachment att;
        // In server mode the exception and trigger are created as SYSDBA. Otherwise the program's
        // own parameters are used.
        if (test::serverMode()) {
            ConnectParams sys = p;
            sys.user = QStringLiteral("SYSDBA");
            sys.password = test::sysdbaPassword();
            att.open(sys);
        } else {
            att.open(p);
        }
        demo::fillDatabase(att);
        // Three demo records are added, so the counts below start at 3.
        demo::addRecords(att, 3);
        att.executeImmediate(QStringLiteral("CREATE EXCEPTION E_TEST 'refused by test trigger'"));
        // Through the server the program's user needs the right to raise it.
        att.executeImmediate(QStringLiteral("GRANT USAGE ON EXCEPTION E_TEST TO PUBLIC"));
        att.executeImmediate(
            QStringLiteral("CREATE TRIGGER DIM_FAIL FOR DIM BEFORE INSERT OR UPDATE AS "
                           "BEGIN IF (NEW.NAZWISKO = 'FAIL') THEN EXCEPTION E_TEST; END"));
    }
    // A separate session over the private file. Its frame must be reset before this dbf is
    // destroyed at the end of the function.
    TFDbf dbf(Instalacja{}, m_start);
    dbf.IBDB1.open(p);
    nowaRamka(&dbf);
    // wejdz(1) below edits the current row, so the list must not be empty.
    QVERIFY(!m_frm->isEmpty());
    const int id = m_frm->currentId();
    const QString nazwisko =
        jedna(dbf.IBDB1, QStringLiteral("SELECT NAZWISKO FROM DIM WHERE ID=%1").arg(id)).toString();

    QVERIFY(m_frm->wejdz(tag, false));
    e("ENazwisko")->setText(QStringLiteral("FAIL"));
    e("EModel")->setText(QStringLiteral("Wpisany model"));
    m_frm->btnZapiszClick();
    // The procedure's refusal shows exactly one message. The typed values, the mode and the stored
    // row all stay as they were.
    QCOMPARE(m_komunikaty, QStringList{QStringLiteral("Błąd zapisu do bazy")});
    // Everything typed is still there, editing goes on.
    QVERIFY(m_frm->lEdycja);
    QCOMPARE(m_frm->lNowy, tag == 0);
    QVERIFY(m_frm->showsEditor());
    QVERIFY(!e("ENazwisko")->isReadOnly());
    QCOMPARE(e("ENazwisko")->text(), QStringLiteral("FAIL"));
    QCOMPARE(e("EModel")->text(), QStringLiteral("Wpisany model"));
    QVERIFY(!dbf.IBT2.isActive());
    QCOMPARE(liczba(dbf.IBDB1, "SELECT COUNT(*) FROM DIM"), 3);
    QCOMPARE(
        jedna(dbf.IBDB1, QStringLiteral("SELECT NAZWISKO FROM DIM WHERE ID=%1").arg(id)).toString(),
        nazwisko);

    // Corrected, the same editor saves.
    e("ENazwisko")->setText(QStringLiteral("POPRAWIONY"));
    m_komunikaty.clear();
    m_frm->btnZapiszClick();
    QVERIFY2(m_komunikaty.isEmpty(), qPrintable(m_komunikaty.join(u'|')));
    QVERIFY(!m_frm->lEdycja);
    // Once corrected, a new documentation adds a fourth row, while an edit keeps three rows and
    // renames the existing one.
    QCOMPARE(liczba(dbf.IBDB1, "SELECT COUNT(*) FROM DIM"), tag == 0 ? 4 : 3);
    QCOMPARE(liczba(dbf.IBDB1, "SELECT COUNT(*) FROM DIM WHERE NAZWISKO='POPRAWIONY'"), 1);
    // The frame is destroyed here, while the dbf it uses still exists.
    m_frm.reset();
}

void TstZapis::failureAfterCommitEndsEditing()
{
    TRELIX_REQUIRE_DB(m_fx);
    // The status follow-up fails once the row is written: the row stays,
    // and the editor must not stay open on a new documentation that a
    // second "Zapisz" would insert again.
    m_frm->StatusPoEdycji = [] { throw DbError(QStringLiteral("lock conflict")); };
    const int ile = liczba(m_dbf->IBDB1, "SELECT COUNT(*) FROM DIM");
    QVERIFY(m_frm->wejdz(0, false));
    e("ENazwisko")->setText(QStringLiteral("PORAZCOMMIT"));
    m_frm->btnZapiszClick();
    // The failure is reported as an access error, not as a save error. The new row still counts.
    QCOMPARE(m_komunikaty, QStringList{QStringLiteral("Błąd dostępu do bazy")});
    QCOMPARE(liczba(m_dbf->IBDB1, "SELECT COUNT(*) FROM DIM"), ile + 1);
    QVERIFY(!m_frm->lEdycja);
    QVERIFY(!m_frm->lNowy);
    QVERIFY(!m_dbf->IBT2.isActive());
    // With editing ended, this click must not insert the documentation a second time.
    m_frm->btnZapiszClick(); // nothing to save outside editing
    QCOMPARE(liczba(m_dbf->IBDB1, "SELECT COUNT(*) FROM DIM WHERE NAZWISKO='PORAZCOMMIT'"), 1);
}

void TstZapis::onlySecondTankSavedAsFirst()
{
    TRELIX_REQUIRE_DB(m_fx);
    // The ids are the first active tank and the first active row of the table behind the second
    // multivalve slot. The database must have both.
    const int zb = liczba(m_dbf->IBDB1, "SELECT FIRST 1 ID FROM ZBIORNIKI WHERE ACT=1 ORDER BY ID");
    const int wz =
        liczba(m_dbf->IBDB1,
               QStringLiteral("SELECT FIRST 1 ID FROM %1 WHERE ACT=1").arg(tabelaSlotu(sWieloz2)));
    QVERIFY(zb > 0 && wz > 0);
    QVERIFY(m_frm->wejdz(0, false));
    e("ENazwisko")->setText(QStringLiteral("DRUGIZBIORNIK"));
    // The tank is placed only in the second-tank slots of the editor's element instances. The
    // first tank stays empty.
    m_frm->elem().aElemInst[sZbiornik2].ID = zb;
    m_frm->elem().aElemInst[sWieloz2].ID = wz;
    e("EZbNr2")->setText(QStringLiteral("ZB-2"));
    e("ENrProtZB2")->setText(QStringLiteral("PR-2"));
    m_frm->btnZapiszClick();
    QVERIFY2(m_komunikaty.isEmpty(), qPrintable(m_komunikaty.join(u'|')));
    const QString w = QStringLiteral(" FROM DIM WHERE NAZWISKO='DRUGIZBIORNIK'");
    QCOMPARE(liczba(m_dbf->IBDB1, "SELECT ZBIORNIK" + w), zb);
    QCOMPARE(liczba(m_dbf->IBDB1, "SELECT WIELOZ" + w), wz);
    // COALESCE turns NULL second-tank columns into 0 or empty text, so both NULL and 0 pass as
    // "not set".
    QCOMPARE(liczba(m_dbf->IBDB1, "SELECT COALESCE(ZBIORNIK2,0)+COALESCE(WIELOZ2,0)" + w), 0);
    QCOMPARE(jedna(m_dbf->IBDB1, "SELECT NRZBR||'/'||NRPROTZBR" + w).toString(),
             QStringLiteral("ZB-2/PR-2"));
    QCOMPARE(
        jedna(m_dbf->IBDB1, "SELECT COALESCE(NRZBR2,'')||COALESCE(NRPROTZBR2,'')" + w).toString(),
        QString());

    // Shown again: the tank is on the first tab, the second is empty.
    QVERIFY(m_frm->wejdz(2, false));
    QVERIFY(!e("eZbNazwa1")->text().isEmpty());
    QCOMPARE(e("EZbNr1")->text(), QStringLiteral("ZB-2"));
    QVERIFY(e("EZbNazwa2")->text().isEmpty());
    QVERIFY(e("EZbNr2")->text().isEmpty());
}

void TstZapis::copyToNewDocumentation()
{
    TRELIX_REQUIRE_DB(m_fx);
    // The case prefers a row with a tank and a vehicle number, so clearing NRPOJ is visible. If
    // there is none, any row with a tank is used.
    QVERIFY(idzDo([this] {
                return m_frm->currentField("ZBIORNIK").toInt() > 0 &&
                       !m_frm->currentField("NRPOJ").toString().isEmpty();
            }) ||
            idzDo([this] { return m_frm->currentField("ZBIORNIK").toInt() > 0; }));
    const int zrodlo = m_frm->currentId();
    // The source row is snapshotted as one string. COALESCE keeps a NULL column from turning the
    // whole concatenation into NULL.
    const QString kolumny = QStringLiteral(
        "NAZWISKO||'|'||COALESCE(NRREJ,'')||'|'||COALESCE(VIN,'')||'|'||COALESCE(ZBIORNIK,0)||'|'||"
        "COALESCE(REDUKT,0)||'|'||COALESCE(COJ,0)||'|'||COALESCE(NRZBR,'')||'|'||STAT||'|'||"
        "COALESCE(NRPOJ,'')||'|'||COALESCE(DATADIM,'')");
    const QString przed =
        jedna(m_dbf->IBDB1,
              QStringLiteral("SELECT %1 FROM DIM WHERE ID=%2").arg(kolumny).arg(zrodlo))
            .toString();
    const int ile = liczba(m_dbf->IBDB1, "SELECT COUNT(*) FROM DIM");

    // The third argument of wejdz marks the copy action's way in. NowyZKopii then turns the loaded
    // row into a new documentation.
    QVERIFY(m_frm->wejdz(1, false, true)); // the copy action's way in
    m_frm->NowyZKopii();
    QVERIFY(m_frm->lNowy);
    // The copy clears the workshop code and the vehicle number in the editor.
    QVERIFY(e("EKodZ")->text().isEmpty());
    QVERIFY(e("ENrPoj")->text().isEmpty());
    m_frm->btnZapiszClick();
    QVERIFY2(m_komunikaty.isEmpty(), qPrintable(m_komunikaty.join(u'|')));
    QCOMPARE(liczba(m_dbf->IBDB1, "SELECT COUNT(*) FROM DIM"), ile + 1);
    const int nowy = m_frm->currentId();
    QVERIFY(nowy != zrodlo);
    // The copy is inserted as a new row with the highest id, and the frame moves to it.
    QCOMPARE(liczba(m_dbf->IBDB1, "SELECT MAX(ID) FROM DIM"), nowy);
    auto kol = [&](const char* k, int id) {
        return jedna(
            m_dbf->IBDB1,
            QStringLiteral("SELECT %1 FROM DIM WHERE ID=%2").arg(QLatin1String(k)).arg(id));
    };
    // These columns are copied as they are, while NRPOJ, DATADIM and KODZ are expected to differ
    // from the source.
    for (const char* k :
         {"NAZWISKO", "NRREJ", "VIN", "ZBIORNIK", "WIELOZ", "REDUKT", "COJ", "NRZBR", "IDMARKA"})
        QCOMPARE(kol(k, nowy), kol(k, zrodlo));
    QVERIFY(kol("NRPOJ", nowy).toString().isEmpty());
    QCOMPARE(kol("DATADIM", nowy).toDate(), QDate::currentDate());
    // The box was cleared, but KODZ is filled from the profile on save.
    QCOMPARE(kol("KODZ", nowy).toString(), QStringLiteral("WAW-042"));
    // The source is untouched.
    QCOMPARE(jedna(m_dbf->IBDB1,
                   QStringLiteral("SELECT %1 FROM DIM WHERE ID=%2").arg(kolumny).arg(zrodlo))
                 .toString(),
             przed);
}

void TstZapis::copyActionOfMainWindow()
{
    TRELIX_REQUIRE_DB(m_fx);
    // The main window builds its own frame, so the case's frame is dropped first.
    m_frm.reset();
    // A documentation cancelled at the service: the copy action is on.
    const int zrodlo = liczba(m_dbf->IBDB1, "SELECT MIN(ID) FROM DIM WHERE ZBIORNIK>0");
    m_dbf->IBDB1.executeImmediate(QStringLiteral("UPDATE DIM SET STAT=4 WHERE ID=%1").arg(zrodlo));
    const QString nazwisko =
        jedna(m_dbf->IBDB1, QStringLiteral("SELECT NAZWISKO FROM DIM WHERE ID=%1").arg(zrodlo))
            .toString();
    const int ile = liczba(m_dbf->IBDB1, "SELECT COUNT(*) FROM DIM");

    TFormGl w(*m_dbf);
    TFrame1* f = w.frame();
    QStringList komunikaty;
    w.komunikator = [&](const Komunikat& k) { komunikaty << k.tekst; };
    f->OpenDim();
    DimListModel* m = f->listModel();
    // All rows are fetched first, so locate can find the source id however far down the list it
    // is.
    while (m->canFetchMore())
        m->fetchMore();
    const int wiersz = m->locate(zrodlo);
    QVERIFY(wiersz >= 0);
    f->grid()->setCurrentIndex(m->index(wiersz, 0));
    auto* kopiuj = w.findChild<QAction*>(QStringLiteral("actKopiuj"));
    QVERIFY(kopiuj && kopiuj->isEnabled());

    kopiuj->trigger();
    QVERIFY(f->lEdycja);
    QVERIFY(f->lNowy);
    // While editing, the copy action must be disabled along with the others.
    QVERIFY(!kopiuj->isEnabled()); // every action off while editing
    auto ed = [&](const char* n) { return f->edytor()->findChild<QLineEdit*>(QLatin1String(n)); };
    QCOMPARE(ed("ENazwisko")->text(), nazwisko);
    // The copy leaves the workshop code, the vehicle number and EWRoku empty, and sets the date to
    // today.
    for (const char* n : {"EKodZ", "ENrPoj", "EWRoku"})
        QVERIFY2(ed(n)->text().isEmpty(), n);
    QCOMPARE(f->edytor()->findChild<QDateEdit*>(QStringLiteral("EDataDim"))->date(),
             QDate::currentDate());
    QVERIFY(!ed("eZbNazwa1")->text().isEmpty());

    f->btnZapiszClick();
    QVERIFY2(komunikaty.isEmpty(), qPrintable(komunikaty.join(u'|')));
    QVERIFY(!f->lEdycja);
    QCOMPARE(liczba(m_dbf->IBDB1, "SELECT COUNT(*) FROM DIM"), ile + 1);
    const int nowy = f->currentId();
    QVERIFY(nowy > zrodlo);
    QCOMPARE(jedna(m_dbf->IBDB1, QStringLiteral("SELECT NAZWISKO FROM DIM WHERE ID=%1").arg(nowy))
                 .toString(),
             nazwisko);
    // The subquery subtracts the source's tank from the copy's tank. 0 means the copy got the same
    // tank.
    QCOMPARE(liczba(m_dbf->IBDB1,
                    QStringLiteral("SELECT ZBIORNIK-(SELECT ZBIORNIK FROM DIM WHERE ID=%1) FROM "
                                   "DIM WHERE ID=%2")
                        .arg(zrodlo)
                        .arg(nowy)),
             0);
    // Copying does not touch the source's STAT 4.
    QCOMPARE(liczba(m_dbf->IBDB1, QStringLiteral("SELECT STAT FROM DIM WHERE ID=%1").arg(zrodlo)),
             4);
}

void TstZapis::cancelOfNewLeavesDatabase()
{
    TRELIX_REQUIRE_DB(m_fx);
    // The snapshot lists every row's id, status and name in id order. Any insert or status change
    // alters the string.
    const QString wszystko = QStringLiteral(
        "SELECT LIST(ID||':'||STAT||':'||NAZWISKO, ',') FROM (SELECT * FROM DIM ORDER BY ID)");
    // The current documentation's status already matches its completeness.
    m_frm->StatusWgKompletnosci();
    const QString przed = jedna(m_dbf->IBDB1, wszystko).toString();
    QVERIFY(m_frm->wejdz(0, false));
    e("ENazwisko")->setText(QStringLiteral("ANULOWANY"));
    // Cancelling a new documentation returns to the list with no transaction left open and no row
    // written.
    m_frm->btnAnulujClick();
    QVERIFY(!m_frm->lEdycja);
    QVERIFY(!m_frm->lNowy);
    QVERIFY(m_frm->showsList());
    QVERIFY(!m_dbf->IBT2.isActive());
    QCOMPARE(jedna(m_dbf->IBDB1, wszystko).toString(), przed);
}

void TstZapis::unrepresentableRefused_data()
{
    QTest::addColumn<QString>("kontrolka");
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QString>("komunikat");
    // The message names the field's label and the first character that cannot be stored.
    QTest::newRow("Cyrillic in the name")
        << "ENazwisko" << QStringLiteral("КОWALSKI")
        << QStringLiteral("Pole „Nazwisko” zawiera znak „К”, którego nie można zapisać w bazie "
                          "danych.");
    QTest::newRow("emoji in the remarks")
        << "mmo1" << QStringLiteral("ok 🚗 ok")
        << QStringLiteral("Pole „Uwagi dotyczące pojazdu” zawiera znak „🚗”, którego nie można "
                          "zapisać w bazie danych.");
    QTest::newRow("Greek in the second tank's number")
        << "EZbNr2" << QStringLiteral("ZB-Ω1")
        << QStringLiteral("Pole „Nr zbiornika 2” zawiera znak „Ω”, którego nie można zapisać w "
                          "bazie danych.");
}

void TstZapis::unrepresentableRefused()
{
    TRELIX_REQUIRE_DB(m_fx);
    QFETCH(QString, kontrolka);
    QFETCH(QString, tekst);
    QFETCH(QString, komunikat);
    // Each text is tried on a new documentation (tag 0) and on an edited one (tag 1). The cancel
    // at the end of each pass returns to the list before the next wejdz.
    for (int tag : {0, 1}) {
        m_komunikaty.clear();
        // The fingerprint holds the row count and a hash of the name and second-tank number
        // columns. An insert or a write to either changes it.
        const QString wszystko = QStringLiteral(
            "SELECT COUNT(*)||':'||LIST(HASH(NAZWISKO||COALESCE(NRZBR2,'')), ',') "
            "FROM (SELECT * FROM DIM ORDER BY ID)");
        const QString przed = jedna(m_dbf->IBDB1, wszystko).toString();
        QVERIFY(m_frm->wejdz(tag, false));
        // The model is typed next to the bad text, to check that the other typed values survive
        // the refusal.
        e("EModel")->setText(QStringLiteral("Wpisany"));
        QWidget* w = m_frm->edytor()->findChild<QWidget*>(kontrolka);
        QVERIFY(w);
        // The remarks box is a QPlainTextEdit and the other fields are QLineEdits.
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->setPlainText(tekst);
        else
            qobject_cast<QLineEdit*>(w)->setText(tekst);
        m_frm->btnZapiszClick();
        QCOMPARE(m_komunikaty, QStringList{komunikat});
        QVERIFY(m_frm->lEdycja);
        QCOMPARE(m_frm->lNowy, tag == 0);
        QCOMPARE(e("EModel")->text(), QStringLiteral("Wpisany"));
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            QCOMPARE(m->toPlainText(), tekst);
        else
            QCOMPARE(qobject_cast<QLineEdit*>(w)->text(), tekst);
        // The refusal comes before anything is written: no transaction stays open and the
        // fingerprint is unchanged.
        QVERIFY(!m_dbf->IBT2.isActive());
        QCOMPARE(jedna(m_dbf->IBDB1, wszystko).toString(), przed);
        m_frm->btnAnulujClick();
    }
}

void TstZapis::longStoredTextsSavedWhole_data()
{
    QTest::addColumn<QString>("kolumna");
    QTest::addColumn<QString>("kontrolka");
    QTest::addColumn<int>("dlugosc");
    // Columns longer than what their box lets the user type.
    QTest::newRow("surname") << "NAZWISKO"
                             << "ENazwisko" << 110;
    QTest::newRow("first name") << "IMIE"
                                << "EImie" << 120;
    QTest::newRow("tank 1 number") << "NRZBR"
                                   << "EZbNr1" << 35;
    QTest::newRow("tank 2 number") << "NRZBR2"
                                   << "EZbNr2" << 40;
    QTest::newRow("tank 1 protocol") << "NRPROTZBR"
                                     << "ENrProtZB1" << 38;
    QTest::newRow("tank 2 protocol") << "NRPROTZBR2"
                                     << "ENrProtZB2" << 31;
}

void TstZapis::longStoredTextsSavedWhole()
{
    TRELIX_REQUIRE_DB(m_fx);
    QFETCH(QString, kolumna);
    QFETCH(QString, kontrolka);
    QFETCH(int, dlugosc);
    // The row used is whichever one the freshly opened list stands on.
    const int id = m_frm->currentId();
    QString tekst;
    // The text repeats the alphabet, so its length can be read at once. For example, 27 characters
    // end in "…ZA".
    for (int i = 0; i < dlugosc; ++i)
        tekst += QChar(u'A' + i % 26);
    // The text goes straight into the column, past the box's typing limit.
    m_dbf->IBDB1.executeImmediate(
        QStringLiteral("UPDATE DIM SET %1='%2' WHERE ID=%3").arg(kolumna, tekst).arg(id));
    m_frm->OpenDim();
    QVERIFY(idzDo([&] { return m_frm->currentId() == id; }));
    // Shown whole, in show mode and for editing.
    QVERIFY(m_frm->wejdz(2, false));
    QCOMPARE(e(qPrintable(kontrolka))->text(), tekst);
    // Show mode is left before edit mode is entered.
    m_frm->btnAnulujClick();
    QVERIFY(m_frm->wejdz(1, false));
    QCOMPARE(e(qPrintable(kontrolka))->text(), tekst);
    // Saved unchanged: nothing cut.
    m_frm->btnZapiszClick();
    QVERIFY2(m_komunikaty.isEmpty(), qPrintable(m_komunikaty.join(u'|')));
    QCOMPARE(
        jedna(m_dbf->IBDB1, QStringLiteral("SELECT %1 FROM DIM WHERE ID=%2").arg(kolumna).arg(id))
            .toString(),
        tekst);
}

void TstZapis::typingLimitsWithinTheProcedure_data()
{
    QTest::addColumn<QString>("kontrolka");
    QTest::addColumn<QString>("parametr");
    // Each pair links an editor box to the procedure input its text reaches.
    const std::pair<const char*, const char*> pary[] = {
        {"ENazwisko", "CNAZWISKO"},
        {"EImie", "CIMIE"},
        {"EKodP", "CKODP"},
        {"EMiasto", "CMIASTO"},
        {"EUlica", "CULICA"},
        {"ENip", "CNIP"},
        {"ETel", "CTEL"},
        {"ETelKom", "CKOM"},
        {"EMail", "CMAIL"},
        {"ENrRej", "CNRREJ"},
        {"EModel", "CMODEL"},
        {"EVin", "CVIN"},
        {"EPrzeszkol", "CPRZESZKOL"},
        {"EZbNr1", "CNRZBR"},
        {"ENrProtZB1", "CNRPROTZBR"},
        {"EZbNr2", "CNRZBR2"},
        {"ENrProtZB2", "CNRPROTZBR2"},
        {"EUwagiBenz", "UWAGIBENZ"},
        {"EErrBenz", "ERRBENZ"},
        {"EOsMont", "COSMONT"},
    };
    for (const auto& [k, p] : pary)
        QTest::newRow(k) << QString::fromLatin1(k) << QString::fromLatin1(p);
}

void TstZapis::typingLimitsWithinTheProcedure()
{
    TRELIX_REQUIRE_DB(m_fx);
    QFETCH(QString, kontrolka);
    QFETCH(QString, parametr);
    QWidget* w = m_frm->edytor()->findChild<QWidget*>(kontrolka);
    QVERIFY(w);
    auto* pole = qobject_cast<QLineEdit*>(w);
    // Editable combo boxes are checked through their line edit.
    if (auto* cb = qobject_cast<QComboBox*>(w))
        pole = cb->lineEdit();
    QVERIFY(pole);
    int dlugosc = -1;
    // The procedure's length for the parameter comes from graniceTekstow. A parameter missing
    // there leaves -1 and fails the check.
    for (const zapis::GranicaTekstu& g : zapis::graniceTekstow())
        if (g.parametr == parametr)
            dlugosc = g.dlugosc;
    QVERIFY(dlugosc > 0);
    const int limit = limitWpisywania(pole);
    // The typing limit must be positive and at most the stored length. The message shows the box,
    // its limit and the length.
    QVERIFY2(limit > 0 && limit <= dlugosc,
             qPrintable(QStringLiteral("%1: %2 > %3").arg(kontrolka).arg(limit).arg(dlugosc)));
    // The user can type no more than that.
    QVERIFY(m_frm->wejdz(0, false));
    pole->setFocus();
    pole->clear();
    // The case types five characters more than the limit. With a limit of 30, 35 key presses must
    // leave exactly 30 characters.
    QTest::keyClicks(pole, QString(limit + 5, u'7'));
    QCOMPARE(pole->text().size(), limit);
    m_frm->btnAnulujClick();
}

void TstZapis::valuesTheProcedureCannotTakeRefused_data()
{
    QTest::addColumn<QString>("kontrolka");
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QString>("komunikat");
    // setText and setEditText bypass typing, so the check in the save itself must catch these
    // values.
    QTest::newRow("fitter longer than 30")
        << "EOsMont" << QString(31, u'M')
        << QStringLiteral("Pole „Imię i nazwisko montera” jest za długie: ma 31 znaków, a można "
                          "zapisać najwyżej 30 znaków.");
    // 99999 is outside -32768..32767, the range the message gives for capacity.
    QTest::newRow("capacity 99999")
        << "EPojemn" << QStringLiteral("99999")
        << QStringLiteral("Pole „Pojemność (ccm)” ma wartość spoza zakresu: można zapisać liczbę "
                          "od -32768 do 32767.");
}

void TstZapis::valuesTheProcedureCannotTakeRefused()
{
    TRELIX_REQUIRE_DB(m_fx);
    QFETCH(QString, kontrolka);
    QFETCH(QString, tekst);
    QFETCH(QString, komunikat);
    // The fingerprint of the row count and name hashes must stay the same after the refusal.
    const QString wszystko =
        QStringLiteral("SELECT COUNT(*)||':'||LIST(HASH(NAZWISKO), ',') "
                       "FROM (SELECT * FROM DIM ORDER BY ID)");
    const QString przed = jedna(m_dbf->IBDB1, wszystko).toString();
    // Tag 1 edits an existing row, so a write would show up as a change of that row.
    QVERIFY(m_frm->wejdz(1, false));
    QWidget* w = m_frm->edytor()->findChild<QWidget*>(kontrolka);
    if (auto* cb = qobject_cast<QComboBox*>(w))
        cb->setEditText(tekst);
    else
        qobject_cast<QLineEdit*>(w)->setText(tekst);
    m_frm->btnZapiszClick();
    QCOMPARE(m_komunikaty, QStringList{komunikat});
    // After the refusal, editing goes on with no transaction open.
    QVERIFY(m_frm->lEdycja);
    QVERIFY(!m_dbf->IBT2.isActive());
    QCOMPARE(jedna(m_dbf->IBDB1, wszystko).toString(), przed);
    m_frm->btnAnulujClick();
}

void TstZapis::changedOnAnotherWorkstation_data()
{
    // The value is what pytacz returns, and the index of the chosen answer: 0 overwrite, 1 reload,
    // 2 back to editing, -1 question closed.
    QTest::addColumn<int>("odpowiedz");
    QTest::newRow("overwrite") << 0;
    QTest::newRow("reload") << 1;
    QTest::newRow("back to editing") << 2;
    QTest::newRow("question closed") << -1;
}

void TstZapis::changedOnAnotherWorkstation()
{
    TRELIX_REQUIRE_DB(m_fx);
    QFETCH(int, odpowiedz);
    // Only a row that zapis::edytowalna accepts can be opened for editing.
    QVERIFY(idzDo([this] { return zapis::edytowalna(m_frm->currentStat()); }));
    const int id = m_frm->currentId();
    auto kolumna = [&](const char* k) {
        return jedna(m_dbf->IBDB1,
                     QStringLiteral("SELECT %1 FROM DIM WHERE ID=%2").arg(QLatin1String(k)).arg(id))
            .toString();
    };
    const QString nazwisko = kolumna("NAZWISKO");
    const QString model = kolumna("MODEL");
    // The text carries the data row's answer. Each row's UPDATE then stores a model that differs
    // from what an earlier row left behind.
    const QString inny = QStringLiteral("Z INNEGO STANOWISKA %1").arg(odpowiedz);
    QVERIFY(m_frm->wejdz(1, false));
    e("ENazwisko")->setText(QStringLiteral("MOJE ZMIANY"));
    // Meanwhile another workstation saves the same documentation.
    m_dbf->IBDB1.executeImmediate(
        QStringLiteral("UPDATE DIM SET MODEL='%1' WHERE ID=%2").arg(inny).arg(id));
    m_odpowiedz = odpowiedz;
    m_frm->btnZapiszClick();
    // The save asks exactly one question and shows no message.
    QCOMPARE(m_pytania.size(), 1);
    QVERIFY2(m_pytania.first().startsWith(
                 QStringLiteral("Dokumentacja została zmieniona na innym stanowisku")),
             qPrintable(m_pytania.first()));
    switch (odpowiedz) {
    // Overwrite writes this workstation's whole documentation. The model loaded into the editor
    // replaces the other workstation's model.
    case 0: // this workstation's documentation, whole
        QVERIFY(!m_frm->lEdycja);
        QCOMPARE(kolumna("NAZWISKO"), QStringLiteral("MOJE ZMIANY"));
        QCOMPARE(kolumna("MODEL"), model);
        break;
    // Reload fills the editor with the stored row and keeps editing. The name typed before is
    // lost.
    case 1: // the stored one, still being edited; nothing written
        QVERIFY(m_frm->lEdycja);
        QCOMPARE(e("ENazwisko")->text(), nazwisko);
        QCOMPARE(e("EModel")->text(), inny);
        QCOMPARE(kolumna("NAZWISKO"), nazwisko);
        // Saved now, it asks no more.
        m_frm->btnZapiszClick();
        QCOMPARE(m_pytania.size(), 1);
        QVERIFY(!m_frm->lEdycja);
        QCOMPARE(kolumna("MODEL"), inny);
        break;
    // Both "back to editing" and a closed question keep the typed values and write nothing. The
    // cancel leaves editing.
    default: // nothing written, everything typed still there
        QVERIFY(m_frm->lEdycja);
        QCOMPARE(e("ENazwisko")->text(), QStringLiteral("MOJE ZMIANY"));
        QCOMPARE(kolumna("NAZWISKO"), nazwisko);
        QCOMPARE(kolumna("MODEL"), inny);
        m_frm->btnAnulujClick();
    }
    QVERIFY(m_komunikaty.isEmpty());
}

void TstZapis::sentOnAnotherWorkstation_data()
{
    QTest::addColumn<bool>("wTrakcie"); // sent while this one edits it
    QTest::newRow("before the edit action") << false;
    QTest::newRow("while it is edited") << true;
}

void TstZapis::sentOnAnotherWorkstation()
{
    TRELIX_REQUIRE_DB(m_fx);
    QFETCH(bool, wTrakcie);
    // Each data row leaves its row at status 2, so the second data row picks another documentation
    // with status 1.
    QVERIFY(idzDo([this] { return m_frm->currentStat() == 1; }));
    const int id = m_frm->currentId();
    // STAT 2 and a marker model play a send done on another workstation.
    auto wyslij = [&] {
        m_dbf->IBDB1.executeImmediate(
            QStringLiteral("UPDATE DIM SET STAT=2, MODEL='WYSLANY' WHERE ID=%1").arg(id));
    };
    auto stat = [&] {
        return liczba(m_dbf->IBDB1, QStringLiteral("SELECT STAT FROM DIM WHERE ID=%1").arg(id));
    };
    if (!wTrakcie) {
        wyslij(); // the list still shows it as complete
        // The list still holds status 1, but wejdz reads the row again, refuses with one message
        // and updates the list to status 2.
        QVERIFY(!m_frm->wejdz(1, false));
        QVERIFY(!m_frm->lEdycja);
        QCOMPARE(m_komunikaty.size(), 1);
        QVERIFY2(m_komunikaty.first().contains(QStringLiteral("nie można już edytować")),
                 qPrintable(m_komunikaty.first()));
        QCOMPARE(m_frm->currentId(), id);
        QCOMPARE(m_frm->currentStat(), 2); // the list read it again
    } else {
        QVERIFY(m_frm->wejdz(1, false));
        // With the name cleared the documentation is incomplete. Cancelling is then expected to
        // want status 0, which must not overwrite the sent status.
        e("ENazwisko")->clear(); // incomplete now: cancel would want status 0
        wyslij();
        // The save is refused with one message. Editing stays open and the other workstation's
        // model is not overwritten.
        m_frm->btnZapiszClick();
        QCOMPARE(m_komunikaty.size(), 1);
        QVERIFY(m_frm->lEdycja);
        QCOMPARE(jedna(m_dbf->IBDB1, QStringLiteral("SELECT MODEL FROM DIM WHERE ID=%1").arg(id))
                     .toString(),
                 QStringLiteral("WYSLANY"));
        m_frm->btnAnulujClick();
    }
    // In both rows the sent status 2 remains at the end.
    QCOMPARE(stat(), 2);
}

// QTEST_MAIN provides main for this class. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TstZapis)
#include "tst_zapis.moc"
