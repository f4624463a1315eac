// The editor page of TFrame1 on a demo database: mode entry by the three
// actions' tags, blank defaults for a new documentation, loading a row
// (make 0, zero numbers, the two tanks), the producer filters reset on
// every entry, the read-only switch with the LPG group's slots spanning the
// producer column, and the signal that tells the main window to disable its
// actions.
#include "DemoDb.h"
#include "common/ListaTest.h"
#include "common/DemoSesja.h"
#include "common/TestDb.h"

#include "session/UDb.h"
#include "session/ZapisDim.h"
#include "db/Fb.h"
#include "editor/ComboBoxKB.h"
#include "editor/DimListModel.h"
#include "editor/EdytorDim.h"
#include "editor/ElemInst.h"
#include "editor/FnpNumericEdit.h"
#include "editor/GlTrelix.h"
#include "editor/StronaEdytora.h"
#include "editor/RadioGroup.h"
#include "editor/ReguleEdytora.h"
#include "editor/SlotEdit.h"

#include <QApplication>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QAbstractItemView>
#include <QWheelEvent>

using namespace trelix;
using namespace trelix::db;

namespace {

// Surname written into the zero record by zapiszZerowy; zeroMakeAndNumbersShownEmpty finds that
// row in the list by comparing NAZWISKO with it.
const QString kZera = QStringLiteral("ZEROWY");

// A documentation with make 0 and every number 0, saved as the editor
// saves it.
int zapiszZerowy(Transaction& tra)
{
    // Writes the record through the NOWY_DIM procedure inside the caller's transaction, so the
    // caller decides when it is committed.
    Procedure p(tra, QStringLiteral("NOWY_DIM"));
    // Starts from cleared inputs, and the loop below then gives every input name a value, so none
    // goes to the procedure unset.
    p.clear();
    // The input's name picks its type: names starting with C (except COJB and COPB) or B, and
    // ERRBENZ and UWAGIBENZ, get an empty string, and every other input gets 0. For example,
    // CNAZWISKO is emptied here and COJB becomes 0.
    for (const QString& n : p.inputNames()) {
        if ((n.startsWith(u'C') && n != QLatin1String("COJB") && n != QLatin1String("COPB")) ||
            n.startsWith(u'B') || n == QLatin1String("ERRBENZ") || n == QLatin1String("UWAGIBENZ"))
            p.set(n, QString());
        else
            p.set(n, 0);
    }
    // Overwrites the empty surname from the loop so the row can be told apart from the demo rows.
    p.set("CNAZWISKO", kZera);
    p.set("CKODZ", QStringLiteral("DEMO-001"));
    p.set("CVER", QStringLiteral("TRX2402D2411"));
    // The two choice columns are saved as -1 rather than 0; zeroMakeAndNumbersShownEmpty expects
    // -1 to leave rgPrzetwDan with nothing chosen.
    p.set("NDATAPR", -1);
    p.set("NPRZETWDAN", -1);
    // Returns the NOK output of the procedure; initTestCase requires it to be above 0 before
    // committing.
    return p.execute()["NOK"].asInt();
}

} // namespace

// Qt test object: init builds a fresh TFrame1 on the shared demo session before each test and
// cleanup destroys it, so no test sees another's mode or selections.
class TstEditor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void modeOfAction_data();
    void modeOfAction();
    void entryByTag_data();
    void entryByTag();
    void showTwiceReturnsToList();
    void cancelGoesBackWhereEntered_data();
    void cancelGoesBackWhereEntered();
    void newAfterTwoTankRecordIsBlank();
    void zeroMakeAndNumbersShownEmpty();
    void producerFiltersResetOnEntry_data();
    void producerFiltersResetOnEntry();
    void lpgSlotsWideInShowMode_data();
    void lpgSlotsWideInShowMode();
    void tagNineAlwaysReadOnly();
    void tanksLoadedIndependently();
    void pickListsFilled();
    void everyLookedUpControlExists();
    void missingControlRefused();
    void tankTabStyleStaysOnItsTabBar();
    void showModeChangesNothing_data();
    void showModeChangesNothing();

private:
    // Looks up a control by object name in the current frame through test::kontrolka; it only
    // works between init and cleanup, while m_frm exists.
    template <typename T> T* c(const char* name) const
    {
        return test::kontrolka<T>(m_frm.get(), name);
    }
    // Moves the list to the first row for which `pasuje` holds; false when
    // there is none.
    bool idzDo(const std::function<bool()>& pasuje);
    // Text of a named QLineEdit, used where a field is checked for being empty or for holding a
    // row's value.
    QString txt(const char* name) const { return c<QLineEdit>(name)->text(); }

    // Demo session shared by all tests; m_dbf points into it from initTestCase until
    // cleanupTestCase.
    test::DemoSesja m_fx;
    TFDbf* m_dbf = nullptr;
    std::unique_ptr<TFrame1> m_frm;
    // Texts of every message the frame or its rules report; init clears it, and several tests
    // require it to stay empty.
    QStringList m_komunikaty;
};

void TstEditor::initTestCase()
{
    // Skips the whole test case when the demo session cannot be created, with the fixture's reason
    // as the message.
    if (!m_fx.utworz(40))
        QSKIP(qPrintable(m_fx.unavailable()));
    {
        // The zero record is written and committed inside its own block, so the attachment and
        // transaction end before the session is used by the frames.
        Attachment att = m_fx.polacz();
        Transaction tra(att);
        tra.start();
        QVERIFY(zapiszZerowy(tra) > 0);
        tra.commit();
    }
    m_dbf = &m_fx.sesja();
    // Clears all fitters and names only slots 0 and 3, leaving a gap; pickListsFilled expects
    // exactly these two names in the fitter list, in slot order.
    m_dbf->DaneFirmy.Monter = {};
    m_dbf->DaneFirmy.Monter[0].Nazwisko = QStringLiteral("Jan Montażysta");
    m_dbf->DaneFirmy.Monter[3].Nazwisko = QStringLiteral("Ewa Fachowa");
}

void TstEditor::cleanupTestCase()
{
    // Order matters: the frame goes first because it was initialised with m_dbf, which points into
    // the session closed last.
    m_frm.reset();
    m_dbf = nullptr;
    m_fx.zamknij();
}

void TstEditor::init()
{
    m_komunikaty.clear();
    // A new frame for each test; the fixed size gives the geometry checks in
    // lpgSlotsWideInShowMode the same width in every run.
    m_frm = std::make_unique<TFrame1>();
    m_frm->resize(1076, 640);
    // Both the frame and its rules report into m_komunikaty, so a warning from either one fails
    // the tests that expect silence.
    m_frm->komunikator = [this](const Komunikat& k) { m_komunikaty << k.tekst; };
    m_frm->reguly().komunikator = [this](const Komunikat& k) { m_komunikaty << k.tekst; };
    // Inicjuj hands over the session before OpenDim fills the list; the list must not be empty for
    // idzDo to find a row.
    m_frm->Inicjuj(m_dbf);
    m_frm->OpenDim();
    QVERIFY(!m_frm->isEmpty());
    // A row that may be edited (the demo list has sent and cancelled ones).
    QVERIFY(idzDo([this] { return zapis::edytowalna(m_frm->currentStat()); }));
}

void TstEditor::cleanup()
{
    m_frm.reset();
}

bool TstEditor::idzDo(const std::function<bool()>& pasuje)
{
    // Delegates to the shared helper, which moves the frame's current row; callers then read the
    // row through currentField.
    return test::idzDoWiersza(m_frm.get(), pasuje);
}

void TstEditor::modeOfAction_data()
{
    // Inputs are the action's tag, whether the list was showing, and wstecz; the other three
    // columns are the expected mode flags.
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("naLiscie");
    QTest::addColumn<bool>("wstecz");
    QTest::addColumn<bool>("nowy");
    QTest::addColumn<bool>("edycja");
    QTest::addColumn<bool>("doListy");
    QTest::newRow("new from list") << 0 << true << false << true << true << false;
    QTest::newRow("new from details") << 0 << false << true << true << true << false;
    QTest::newRow("edit") << 1 << true << false << false << true << false;
    QTest::newRow("edit, show action back-to-list") << 1 << false << true << false << true << false;
    QTest::newRow("show") << 2 << true << false << false << false << false;
    // Only this row returns to the list: pressing show again while the details are shown, which is
    // tag 2 with naLiscie false and wstecz true.
    QTest::newRow("show again: back to list") << 2 << false << true << false << false << true;
}

void TstEditor::modeOfAction()
{
    QFETCH(int, tag);
    QFETCH(bool, naLiscie);
    QFETCH(bool, wstecz);
    // edytor::wejscie is checked on its own, without a frame; in every row lTblStart simply
    // mirrors naLiscie.
    const edytor::Tryb t = edytor::wejscie(tag, naLiscie, wstecz);
    QCOMPARE(t.lTblStart, naLiscie);
    QTEST(t.lNowy, "nowy");
    QTEST(t.lEdycja, "edycja");
    QTEST(t.doListy, "doListy");
}

void TstEditor::entryByTag_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("edycja");
    QTest::newRow("0 new") << 0 << true;
    QTest::newRow("1 edit") << 1 << true;
    QTest::newRow("2 show") << 2 << false;
}

void TstEditor::entryByTag()
{
    QFETCH(int, tag);
    QFETCH(bool, edycja);
    // The spy is created before wejdz so the mode signal emitted on entry is caught.
    QSignalSpy tryb(m_frm.get(), &TFrame1::trybEdycji);
    QVERIFY(m_frm->wejdz(tag, false));
    QVERIFY(m_frm->showsEditor());
    QVERIFY(m_frm->lTblStart);
    QCOMPARE(m_frm->lEdycja, edycja);
    QCOMPARE(m_frm->lNowy, tag == 0);
    QVERIFY(!tryb.isEmpty());
    // The last emission carries the edit flag, for example false for tag 2, so the main window
    // keeps its actions only in show mode.
    QCOMPARE(tryb.last().at(0).toBool(), edycja); // main window: all actions off
    // Save and cancel exist only while editing.
    QCOMPARE(c<QPushButton>("btnZapisz")->isVisibleTo(m_frm.get()), edycja);
    QCOMPARE(c<QPushButton>("btnAnuluj")->isVisibleTo(m_frm.get()), edycja);
    // One control of each kind the editor uses (line edit, numeric edit, radio group, slot edit,
    // check box, radio button, combo box) must follow the edit flag.
    QCOMPARE(c<QLineEdit>("ENazwisko")->isReadOnly(), !edycja);
    QCOMPARE(c<TFnpNumericEdit>("ECOJal")->isReadOnly(), !edycja);
    QCOMPARE(c<TRadioGroup>("rgDataPR")->isReadOnly(), !edycja);
    QCOMPARE(c<SlotEdit>("ERedukt")->isButtonVisible(), edycja);
    QCOMPARE(c<QCheckBox>("cbKontrolaPoMI")->isEnabled(), edycja);
    QCOMPARE(c<QRadioButton>("rbKontrolaPdMIDS0")->isEnabled(), edycja);
    QCOMPARE(c<TComboBoxKB>("EZbTyp2")->isReadOnly(), !edycja);
    if (tag == 0) // a loaded row may run the period rule, which can warn
        QVERIFY2(m_komunikaty.isEmpty(), qPrintable(m_komunikaty.join(u'|')));
}

void TstEditor::showTwiceReturnsToList()
{
    // Entering show from the list opens the editor; the second show with wstecz true returns false
    // and lands on the list, not in edit mode.
    QVERIFY(m_frm->wejdz(2, false));
    QVERIFY(m_frm->showsEditor());
    QVERIFY(!m_frm->wejdz(2, true));
    QVERIFY(m_frm->showsList());
    QVERIFY(!m_frm->lEdycja);
    // The show action's caption depends on whether the editor is shown, as given by wygladPokaz.
    QCOMPARE(edytor::wygladPokaz(true).tekst, QStringLiteral("Pokaż widok listy"));
    QCOMPARE(edytor::wygladPokaz(false).tekst, QStringLiteral("Pokaż szcegóły"));
}

void TstEditor::cancelGoesBackWhereEntered_data()
{
    QTest::addColumn<bool>("zListy");
    QTest::newRow("entered from the list") << true;
    QTest::newRow("entered from details") << false;
}

void TstEditor::cancelGoesBackWhereEntered()
{
    QFETCH(bool, zListy);
    // For the details case, show is entered first, so the following edit starts from the details
    // rather than the list.
    if (!zListy)
        QVERIFY(m_frm->wejdz(2, false));
    QVERIFY(m_frm->wejdz(1, false));
    const QString nazwisko = txt("ENazwisko");
    // A change that cancel has to throw away; the original text is kept in nazwisko for the
    // comparison.
    c<QLineEdit>("ENazwisko")->setText(QStringLiteral("ZMIENIONE"));
    // The spy starts after the edit mode was entered, so its last emission comes from cancel and
    // must say editing is over.
    QSignalSpy tryb(m_frm.get(), &TFrame1::trybEdycji);
    int statusy = 0;
    // Counts calls of the status hook; cancel has to call it exactly once.
    m_frm->StatusPoEdycji = [&] { ++statusy; };
    m_frm->btnAnulujClick();
    QVERIFY(!m_frm->lEdycja);
    QVERIFY(!m_frm->lNowy);
    QCOMPARE(m_frm->showsList(), zListy);
    QCOMPARE(tryb.last().at(0).toBool(), false);
    QCOMPARE(statusy, 1);
    QVERIFY(!c<QPushButton>("btnZapisz")->isVisibleTo(m_frm.get()));
    if (!zListy) {
        QCOMPARE(txt("ENazwisko"), nazwisko); // the row again, read-only
        QVERIFY(c<QLineEdit>("ENazwisko")->isReadOnly());
    }
}

void TstEditor::newAfterTwoTankRecordIsBlank()
{
    // First a record with a second tank, shown so that the second tank's fields really hold values
    // that a new documentation would have to clear.
    QVERIFY(idzDo([this] { return m_frm->currentField("ZBIORNIK2").toInt() > 0; }));
    QVERIFY(m_frm->wejdz(2, false));
    QVERIFY(!txt("EZbNazwa2").isEmpty());
    // New with wejdz(0, true) is entered from the details just filled by that record.
    QVERIFY(m_frm->wejdz(0, true));

    QCOMPARE(c<QComboBox>("EZbTyp2")->currentIndex(), -1);
    for (const char* n : {"EZbSr2", "EZbPoj2", "EZbTyp1", "EZbSr1", "EZbPoj1"})
        QVERIFY2(c<QComboBox>(n)->currentText().isEmpty(), n);
    for (const char* n : {"EZbNazwa2", "EWieloz2", "EObWiel2", "EZbNr2", "ENrProtZB2", "eZbNazwa1",
                          "EWieloz1", "ENazwisko", "ENrRej", "EVin", "ERokP", "EKodZ", "ENrPoj",
                          "EOsMontStan", "EErrBenz", "ERedukt"})
        QVERIFY2(txt(n).isEmpty(), n);
    for (int s = 0; s < kLiczbaSlotow; ++s)
        QCOMPARE(m_frm->elem().aElemInst[size_t(s)].ID, 0);
    QCOMPARE(c<QComboBox>("EMarka")->currentIndex(), -1);
    // New documentations have defaults here: ERUZ on its third item and EGener on its first, while
    // make and tank type choose nothing.
    QCOMPARE(c<QComboBox>("ERUZ")->currentIndex(), 2);
    QCOMPARE(c<QComboBox>("EGener")->currentIndex(), 0);
    QCOMPARE(c<TRadioGroup>("rgDataPR")->itemIndex(), -1);
    QCOMPARE(c<TRadioGroup>("rgPrzetwDan")->itemIndex(), -1);
    QCOMPARE(c<TFnpNumericEdit>("ELamPodw")->value(), 0.0);
    QCOMPARE(c<TFnpNumericEdit>("eHCPB")->value(), 0.0);
    QVERIFY(!c<QCheckBox>("cbKontrolaPdMI")->isChecked());
    QVERIFY(!c<QRadioButton>("rbKontrolaPdMIDS0")->isChecked());
    QVERIFY(!c<QRadioButton>("rbKontrolaPdMIDS1")->isChecked());
}

void TstEditor::zeroMakeAndNumbersShownEmpty()
{
    // The row written by zapiszZerowy, whose make column is 0.
    QVERIFY(idzDo([this] { return m_frm->currentField("NAZWISKO").toString() == kZera; }));
    QCOMPARE(m_frm->currentField("IDMARKA").toInt(), 0);
    // Another make selected before: make 0 shows the first of the list.
    c<QComboBox>("EMarka")->setCurrentIndex(3);
    QVERIFY(m_frm->wejdz(1, false));
    QCOMPARE(c<QComboBox>("EMarka")->currentIndex(), 0);
    // Number fields holding 0 are shown empty rather than as "0".
    for (const char* n : {"ERokP", "EPojemn", "EIlCyl", "EIlZaw", "EStanL"})
        QVERIFY2(txt(n).isEmpty(), n);
    // The choice columns saved as -1 choose nothing.
    QCOMPARE(c<TRadioGroup>("rgPrzetwDan")->itemIndex(), -1);
}

void TstEditor::producerFiltersResetOnEntry_data()
{
    QTest::addColumn<int>("tag");
    QTest::newRow("new") << 0;
    QTest::newRow("edit") << 1;
    QTest::newRow("show") << 2;
}

void TstEditor::producerFiltersResetOnEntry()
{
    QFETCH(int, tag);
    // Edit mode first, because the producer lists can only be changed while editing.
    QVERIFY(m_frm->wejdz(1, false));
    auto* prod = c<QComboBox>("EProdRedukt");
    QVERIFY(prod->count() > 1);
    prod->setCurrentIndex(1); // the user narrows the reducers
    // Choosing a producer also writes its ID into the reducer slot, so the reset is checked both
    // on the lists and on the element set.
    QVERIFY(m_frm->elem().aElemInst[sRedukt].IdProd > 0);
    c<QComboBox>("EProdECU")->setCurrentIndex(1);
    // Cancel does not reset the filters by itself; the check below is about the next entry, with
    // each tag.
    m_frm->btnAnulujClick();

    QVERIFY(m_frm->wejdz(tag, false));
    QCOMPARE(prod->currentIndex(), 0);
    QCOMPARE(c<QComboBox>("EProdECU")->currentIndex(), 0);
    for (int s = 0; s < kLiczbaSlotow; ++s)
        QCOMPARE(m_frm->elem().aElemInst[size_t(s)].IdProd, 0);
}

void TstEditor::lpgSlotsWideInShowMode_data()
{
    QTest::addColumn<QString>("nazwa");
    // Every slot line of the LPG group and the element-name label, each tested as its own row.
    for (const char* n : {"ERedukt", "EElZaw", "EZFiltr", "EECU", "EPrzelS", "ESCG", "ESTG",
                          "EWtrysk", "EWtrMag", "EFiltrFl", "EPrzewGaz", "EPrzewLPG", "lblNazwaEl"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TstEditor::lpgSlotsWideInShowMode()
{
    QFETCH(QString, nazwa);
    auto* w = m_frm->edytor()->findChild<QWidget*>(nazwa);
    QVERIFY(w);
    auto* prod = c<QComboBox>("EProdRedukt");
    auto* naglowek = c<QWidget>("lblProducent");
    // The frame must be shown for isVisible and for the layout to give real geometry.
    m_frm->show();
    // Switches pg2 to the tab holding the LPG group and lets pending events run so the layout is
    // applied before positions are read.
    auto naZakladce = [this] {
        c<QTabWidget>("pg2")->setCurrentIndex(1);
        QApplication::processEvents();
    };
    // Two rounds of show, edit and cancel, so a layout that drifts on repeated switches fails in
    // the second round.
    for (int runda = 0; runda < 2; ++runda) {
        // Show mode: from the producer column to the group's end, the
        // producer lists and their heading hidden.
        QVERIFY(m_frm->wejdz(2, false));
        naZakladce();
        QVERIFY(!prod->isVisible());
        QVERIFY(!naglowek->isVisible());
        // In show mode the control starts in the producer column, at EGener's x.
        QCOMPARE(w->x(), c<QWidget>("EGener")->x());
        auto* grupa = c<QWidget>("grpLPG");
        // Gap between the control's right edge and the group's width; edit mode must keep it, so
        // only the left edge moves.
        const int brzeg = grupa->width() - w->geometry().right();
        const int szer = w->width();
        // Edit mode: right of the producer lists, ending where it did.
        QVERIFY(m_frm->wejdz(1, false));
        naZakladce();
        QVERIFY(prod->isVisible());
        QVERIFY(naglowek->isVisible());
        // In edit mode the producer list lies wholly left of the control and sits in the EGener
        // column, and the control narrows.
        QVERIFY(prod->geometry().right() < w->x());
        QCOMPARE(w->x(), c<QWidget>("ERedukt")->x());
        QCOMPARE(prod->x(), c<QWidget>("EGener")->x());
        QVERIFY(w->width() < szer);
        QCOMPARE(grupa->width() - w->geometry().right(), brzeg);
        m_frm->btnAnulujClick();
        naZakladce();
        // Cancel goes back to show mode and the wide layout returns.
        QCOMPARE(w->x(), c<QWidget>("EGener")->x());
        QVERIFY(!prod->isVisible());
    }
    // The pipes have no producer list in either mode.
    QVERIFY(c<QWidget>("EProdPrzewGaz")->isHidden());
    QVERIFY(c<QWidget>("EProdPrzewLPG")->isHidden());
}

void TstEditor::tagNineAlwaysReadOnly()
{
    // Order 2, 0, 1 checks every mode and ends in edit mode, which the EPrzeszkol check relies on.
    for (int tag : {2, 0, 1}) {
        QVERIFY(m_frm->wejdz(tag, false));
        for (const char* n : {"EKodZ", "ENrPoj", "EWRoku", "EOsMontStan"})
            QVERIFY2(c<QLineEdit>(n)->isReadOnly(), n);
    }
    // Editable next to them while editing.
    QVERIFY(!c<QLineEdit>("EPrzeszkol")->isReadOnly());
}

void TstEditor::tanksLoadedIndependently()
{
    // A record whose two tanks are of different types: each tab shows its
    // own tank, not a copy of the other.
    QVERIFY(idzDo([this] {
        return m_frm->currentField("ZBIORNIK2").toInt() > 0 &&
               m_frm->currentField("ZBTYP").toInt() != m_frm->currentField("ZBTYP2").toInt();
    }));
    const int typ1 = m_frm->currentField("ZBTYP").toInt();
    const int typ2 = m_frm->currentField("ZBTYP2").toInt();
    QVERIFY(m_frm->wejdz(2, false));
    // Looks up a tank type's name by ID in the page's type list; an ID not in the list gives an
    // empty string.
    auto nazwaTypu = [this](int id) {
        for (const TaProd& t : m_frm->stronaEdytora()->aTypZbr)
            if (t.ID == id)
                return t.Nazwa;
        return QString();
    };
    QCOMPARE(c<QComboBox>("EZbTyp1")->currentText(), nazwaTypu(typ1));
    QCOMPARE(c<QComboBox>("EZbTyp2")->currentText(), nazwaTypu(typ2));
    QCOMPARE(txt("eZbNazwa1"), m_frm->currentField("ZBIORNIKNAZ").toString());
    QCOMPARE(txt("EZbNazwa2"), m_frm->currentField("ZBIORNIKNAZ2").toString());
    // Slot IDs must equal the stored columns, not only the shown texts.
    QCOMPARE(m_frm->elem().aElemInst[sZbiornik1].ID, m_frm->currentField("ZBIORNIK").toInt());
    QCOMPARE(m_frm->elem().aElemInst[sZbiornik2].ID, m_frm->currentField("ZBIORNIK2").toInt());
    // The stored multivalves stay, also where the tank's look-up while
    // loading found another tank first.
    QCOMPARE(m_frm->elem().aElemInst[sWieloz1].ID, m_frm->currentField("WIELOZ").toInt());
    QCOMPARE(txt("EWieloz1"), m_frm->currentField("WIELOZNAZ").toString());
    QCOMPARE(m_frm->elem().aElemInst[sWieloz2].ID, m_frm->currentField("WIELOZ2").toInt());
    QCOMPARE(txt("EWieloz2"), m_frm->currentField("WIELOZNAZ2").toString());
    QVERIFY(!c<QComboBox>("EZbSr2")->currentText().isEmpty());
    QVERIFY(!c<QComboBox>("EZbPoj2")->currentText().isEmpty());

    // Then a one-tank record: nothing of the second tank stays.
    QVERIFY(idzDo([this] {
        return m_frm->currentField("ZBIORNIK").toInt() > 0 &&
               m_frm->currentField("ZBIORNIK2").toInt() == 0;
    }));
    QVERIFY(m_frm->wejdz(2, false));
    QCOMPARE(c<QComboBox>("EZbTyp2")->currentIndex(), -1);
    QVERIFY(c<QComboBox>("EZbPoj2")->currentText().isEmpty());
    QVERIFY(txt("EZbNazwa2").isEmpty());
    QVERIFY(!txt("eZbNazwa1").isEmpty());
}

void TstEditor::pickListsFilled()
{
    QVERIFY(!m_frm->stronaEdytora()->aMarki.isEmpty());
    // The make list has one item per entry of aMarki, and each entry's Ind equals its position, so
    // an index stands for the same make in both.
    QCOMPARE(c<QComboBox>("EMarka")->count(), m_frm->stronaEdytora()->aMarki.size());
    for (int i = 0; i < m_frm->stronaEdytora()->aMarki.size(); ++i)
        QCOMPARE(m_frm->stronaEdytora()->aMarki.at(i).Ind, i);
    QCOMPARE(c<QComboBox>("EZbTyp1")->count(), m_frm->stronaEdytora()->aTypZbr.size());
    QCOMPARE(c<QComboBox>("EZbTyp2")->count(), m_frm->stronaEdytora()->aTypZbr.size());
    // Only the fitters that have a name, in their order.
    auto* mont = c<QComboBox>("EOsMont");
    // Fitter slots 0 and 3 were named in initTestCase; the empty slots between them are left out.
    QCOMPARE(mont->count(), 2);
    QCOMPARE(mont->itemText(1), QStringLiteral("Ewa Fachowa"));
    // A fitter loaded while editing is also chosen in the list.
    QVERIFY(idzDo([this] { return !m_frm->currentField("OSMONT").toString().isEmpty(); }));
    QVERIFY(m_frm->wejdz(2, false));
    QCOMPARE(mont->currentText(), m_frm->currentField("OSMONT").toString());
}

// The rules find their controls by name: each name they use is there, once.
void TstEditor::everyLookedUpControlExists()
{
    TRELIX_REQUIRE_DB(m_fx);
    // All widgets of the page, searched by name for each control the rules use.
    const QList<QWidget*> wszystkie = m_frm->stronaEdytora()->findChildren<QWidget*>();
    for (const QString& nazwa : ReguleEdytora::kontrolki()) {
        // Names are compared without regard to case; a name matching no widget or more than one
        // fails, naming the control.
        const auto ile = std::count_if(wszystkie.begin(), wszystkie.end(), [&](QWidget* w) {
            return w->objectName().compare(nazwa, Qt::CaseInsensitive) == 0;
        });
        QVERIFY2(ile == 1, qPrintable(nazwa));
    }
}

// A page without one of them is refused when the rules are wired, naming
// the control, instead of a rule that silently never runs.
void TstEditor::missingControlRefused()
{
    // A bare page with no session or frame; removing EVin leaves the rules one control short.
    StronaEdytora strona;
    delete strona.findChild<QWidget*>(QStringLiteral("EVin"));
    ElemInst elem;
    QVector<TaProd> typy;
    // The type list given to the rules is empty; only the wiring is tested, not any rule.
    ReguleEdytora r(&strona, elem, [&]() -> const QVector<TaProd>& { return typy; });
    try {
        // podlacz must throw std::logic_error whose text names the missing control; returning
        // normally fails the test.
        r.podlacz();
        QFAIL("a page without EVin was accepted");
    } catch (const std::logic_error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("EVin")), e.what());
    }
}

// The tank tabs' own look stays on their tab bar: the application's style
// and every other tab bar keep theirs.
void TstEditor::tankTabStyleStaysOnItsTabBar()
{
    // The application's style and its parent are recorded before a frame exists, to compare them
    // while it lives and after it is gone.
    QStyle* aplikacji = QApplication::style();
    QObject* rodzic = aplikacji->parent();
    {
        TFrame1 ramka;
        QCOMPARE(QApplication::style(), aplikacji);
        QCOMPARE(aplikacji->proxy(), aplikacji);
        QCOMPARE(aplikacji->parent(), rodzic);
        auto* pc1 = ramka.edytor()->findChild<QTabWidget*>(QStringLiteral("pc1"));
        auto* pg2 = ramka.edytor()->findChild<QTabWidget*>(QStringLiteral("pg2"));
        QVERIFY(pc1 && pg2);
        // Only pc1's tab bar gets a style of its own; pg2 in the same editor keeps the
        // application's.
        QVERIFY(pc1->tabBar()->style() != aplikacji);
        QCOMPARE(pg2->tabBar()->style(), aplikacji);
        QCOMPARE(pg2->tabBar()->style()->proxy(), aplikacji);
    }
    // The frame gone, the application's style is still alive and its own.
    QCOMPARE(QApplication::style(), aplikacji);
    QCOMPARE(aplikacji->proxy(), aplikacji);
}

void TstEditor::showModeChangesNothing_data()
{
    QTest::addColumn<QString>("lista");
    // Every combo box of the page, tested one per row.
    for (const char* n : {"EMarka", "EKat", "ERUZ", "EGener", "EOsMont", "EZbTyp1", "EZbSr1",
                          "EZbPoj1", "EZbTyp2", "EZbSr2", "EZbPoj2"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TstEditor::showModeChangesNothing()
{
    QFETCH(QString, lista);
    // A record with both tanks, so that every tank list has items.
    QVERIFY(idzDo([this] { return m_frm->currentField("ZBIORNIK2").toInt() > 0; }));
    QVERIFY(m_frm->wejdz(2, false));
    // Shown and waited for, so the mouse and key events below reach a window on screen.
    m_frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
    auto* cb = c<QComboBox>(qPrintable(lista));
    // Selects the tab in either tab widget that holds the box, so it is visible and can take the
    // events.
    for (auto* tabs : {c<QTabWidget>("pg2"), c<QTabWidget>("pc1")})
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(cb))
                tabs->setCurrentIndex(i);
    QVERIFY(cb->isVisible());
    auto* strona = m_frm->edytor()->findChild<StronaEdytora*>();
    QVERIFY(strona);
    // Snapshot of the page's documentation, compared with the one left after all the input below.
    const Dokumentacja przed = strona->dokumentacja();
    const QString tekst = cb->currentText();

    // Clicks on the box and its arrow, the wheel, the keys, typing.
    QTest::mouseClick(cb, Qt::LeftButton, {}, QPoint(cb->width() - 6, cb->height() / 2));
    QTest::mouseClick(cb, Qt::LeftButton, {}, QPoint(6, cb->height() / 2));
    // Neither click, nor showPopup called directly, may open the drop-down list in show mode.
    QVERIFY(!cb->view()->isVisible());
    cb->showPopup();
    QVERIFY(!cb->view()->isVisible());
    // One wheel notch each way (120 units per notch in Qt), sent to the box's centre.
    for (int kierunek : {-120, 120}) {
        const QPoint p(cb->width() / 2, cb->height() / 2);
        QWheelEvent kolo(p, cb->mapToGlobal(p), QPoint(), QPoint(0, kierunek), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(cb, &kolo);
    }
    cb->setFocus();
    QTest::keyClick(cb, Qt::Key_Down);
    QTest::keyClick(cb, Qt::Key_Up);
    // Alt+Down, which opens a combo box's list in Qt, must not open it here either.
    QTest::keyClick(cb, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(!cb->view()->isVisible());
    // Only editable boxes have a line edit to type into.
    if (cb->lineEdit())
        QTest::keyClicks(cb->lineEdit(), QStringLiteral("XYZ"));

    // Text, documentation and messages must all be unchanged: show mode takes no input and warns
    // of nothing.
    QCOMPARE(cb->currentText(), tekst);
    QCOMPARE(strona->dokumentacja(), przed);
    QVERIFY(m_komunikaty.isEmpty());
}

// Creates the application the widget tests need and runs every slot of TstEditor.
QTEST_MAIN(TstEditor)
#include "tst_editor.moc"
