// The scanner capture in the main window: keys sent to the editor's
// controls while a new documentation is edited, and where Enter typed by
// hand moves the focus; a double click or Enter on a list row shows it.
#include "session/UDb.h"
#include "app/UGl.h"
#include "certificate/KodDowodu.h"
#include "common/DemoSesja.h"
#include "common/TestDb.h"
#include "db/Schema.h"
#include "DemoDb.h"
#include "editor/FnpNumericEdit.h"
#include "editor/GlTrelix.h"
#include "editor/StronaEdytora.h"
#include "editor/RadioGroup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace trelix;

// Drives a main window on the demo database through the editor of a new documentation and checks
// how the scanner capture splits keys. Quick bursts go into the window's cCzytnik buffer instead
// of the focused box, keys typed with pauses longer than the capture's timer reach the box, and a
// whole burst ended by Enter is written into the editor's controls by their object names.
// initTestCase builds the database once; init opens a fresh window for each test, waits for the
// list, enters a new documentation and pauses; cleanup drops the editing flag before destroying
// the window. Every test starts with WYMAGAJ_OKNA, so all are skipped when the database could not
// be built.
class TstCzytnikOkno : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void polaEdytora_data();
    void polaEdytora();
    void skanNieZostajeWPolu();
    void pisanieRecznePrzechodzi();
    void backspacePrzechodzi();
    void enterRecznyPrzenosiFokus();
    void poleLiczboweZachowujeCztery();
    void zbiornikWJednejLinii();
    void zbiornikWLiniach();
    void pozaEdycjaBezPrzechwytywania();
    void dowodWypelniaEdytor();
    void kazdaKontrolkaCzytnikaIstnieje();
    void wejscieWEdycjeNaPierwszePole_data();
    void wejscieWEdycjeNaPierwszePole();
    void enterNigdyNaPrzyciski();
    void enterWUwagachNieZapisuje();
    void enterNaPrzyciskuPoTabulatorzeZapisuje();
    void wierszListyPokazujeSzczegoly_data();
    void wierszListyPokazujeSzczegoly();

private:
    // Looks up an editor box by object name; the result is null when no QLineEdit has that name,
    // so callers that dereference it rely on the name being right.
    QLineEdit* pole(const QString& nazwa) const
    {
        return m_okno->frame()->edytor()->findChild<QLineEdit*>(nazwa);
    }
    // A pause longer than the capture's timer.
    static void pauza() { QTest::qWait(3 * Czytnik::kCzasMs); }

    // Owns the demo database for the whole run; m_dbf points into it and stays valid until
    // cleanupTestCase closes it.
    test::DemoSesja m_fx;
    db::ConnectParams m_params;
    TFDbf* m_dbf = nullptr;
    // Rebuilt by init for each test function and data row, and destroyed by cleanup.
    std::unique_ptr<TFormGl> m_okno;
    // Empty when the database was built; otherwise the reason QSKIP reports in every test.
    QString m_brakBazy;
};

// Shared guard: skips the test when the database is missing and fails it when init produced no
// window; the do-while(0) lets the macro stand as one statement after an if.
#define WYMAGAJ_OKNA()                                                                             \
    do {                                                                                           \
        if (!m_brakBazy.isEmpty())                                                                 \
            QSKIP(qPrintable(m_brakBazy));                                                         \
        QVERIFY(m_okno);                                                                           \
    } while (0)

void TstCzytnikOkno::initTestCase()
{
    // On failure only the reason is kept and initTestCase still passes, so each test reports a
    // skip instead of the whole run failing.
    if (!m_fx.utworz(3)) {
        m_brakBazy = m_fx.unavailable();
        return;
    }
    m_params = m_fx.params();
    m_dbf = &m_fx.sesja();
}

void TstCzytnikOkno::init()
{
    // Without a database there is no session to build a window on; the test bodies then skip
    // through WYMAGAJ_OKNA.
    if (!m_brakBazy.isEmpty())
        return;
    m_okno = std::make_unique<TFormGl>(*m_dbf);
    // Messages raised by the window are dropped, so no message box waits for an answer during a
    // test.
    m_okno->komunikator = [](const Komunikat&) {};
    m_okno->show();
    m_okno->activateWindow();
    // The capture works on an active window with its list opened; each QVERIFY here fails the test
    // early if that never happens.
    QVERIFY(QTest::qWaitForWindowActive(m_okno.get()));
    QVERIFY(QTest::qWaitFor([this] { return m_okno->frame()->isListOpen(); }));
    QVERIFY(m_okno->frame()->wejdz(0, false)); // a new documentation
    QVERIFY(m_okno->frame()->lEdycja);
    QVERIFY(m_okno->frame()->showsEditor());
    // Waits longer than the capture's timer, so nothing from entering the editor can join the
    // test's first keys.
    pauza();
}

void TstCzytnikOkno::cleanup()
{
    if (m_okno) {
        // The editing flag is cleared before the window is destroyed, so it is torn down as a
        // window that is not being edited.
        m_okno->frame()->lEdycja = false;
        m_okno.reset();
    }
}

void TstCzytnikOkno::cleanupTestCase()
{
    m_dbf = nullptr;
    m_fx.zamknij();
}

void TstCzytnikOkno::polaEdytora_data()
{
    QTest::addColumn<QString>("nazwa");
    // lista marks the two controls that are combo boxes; the other twelve names must be
    // QLineEdits.
    QTest::addColumn<bool>("lista");
    for (const char* n : {"ENazwisko", "EKodP", "EMiasto", "EUlica", "EModel", "ENrRej", "ERokP",
                          "EVin", "EPojemn", "EZbNr1", "ENrProtZB1", "EIlCyl"})
        QTest::newRow(n) << QString::fromLatin1(n) << false;
    QTest::newRow("EMarka") << "EMarka" << true;
    QTest::newRow("EKat") << "EKat" << true;
}

void TstCzytnikOkno::polaEdytora()
{
    // Every control the capture writes is found by its name.
    WYMAGAJ_OKNA();
    QFETCH(QString, nazwa);
    QFETCH(bool, lista);
    QWidget* ed = m_okno->frame()->edytor();
    if (lista)
        QVERIFY(ed->findChild<QComboBox*>(nazwa));
    else
        QVERIFY(pole(nazwa));
    // The date radio group and the tab widget are needed in every row, so they are checked
    // whatever the row.
    QVERIFY(ed->findChild<QWidget*>(QStringLiteral("rgDataPR")));
    QVERIFY(ed->findChild<QTabWidget*>(QStringLiteral("pg2")));
}

void TstCzytnikOkno::skanNieZostajeWPolu()
{
    WYMAGAJ_OKNA();
    QLineEdit* e = pole(QStringLiteral("EModel"));
    e->setText(QStringLiteral("ASTRA"));
    e->setFocus();
    // Eight keys sent with no pause form a scan: the box keeps its earlier text and all eight
    // characters wait in cCzytnik.
    QTest::keyClicks(e, QStringLiteral("ABCDEFGH"));
    QCOMPARE(e->text(), QStringLiteral("ASTRA"));
    QCOMPARE(m_okno->cCzytnik, QStringLiteral("ABCDEFGH"));
    // Once the capture's timer runs out with no Enter, the buffer is dropped and nothing is
    // written anywhere.
    pauza();
    QCOMPARE(m_okno->cCzytnik, QString());
}

void TstCzytnikOkno::pisanieRecznePrzechodzi()
{
    WYMAGAJ_OKNA();
    QLineEdit* e = pole(QStringLiteral("EModel"));
    e->clear();
    e->setFocus();
    // A pause after every key makes each one a separate keystroke, so all five reach the box and
    // the buffer stays empty.
    for (QChar z : QStringLiteral("CORSA")) {
        QTest::keyClick(e, z.toLatin1());
        pauza();
    }
    QCOMPARE(e->text(), QStringLiteral("CORSA"));
    QCOMPARE(m_okno->cCzytnik, QString());
}

void TstCzytnikOkno::backspacePrzechodzi()
{
    WYMAGAJ_OKNA();
    QLineEdit* e = pole(QStringLiteral("EModel"));
    e->setText(QStringLiteral("ASTRA"));
    e->setFocus();
    // Cursor at the end, so the Backspace below deletes the last A: ASTRA becomes ASTR.
    e->end(false);
    QTest::keyClicks(e, QStringLiteral("ABCDEFGH"));
    // Backspace reaches the box even in the middle of a burst and leaves the eight characters
    // already in the buffer untouched.
    QTest::keyClick(e, Qt::Key_Backspace);
    QCOMPARE(e->text(), QStringLiteral("ASTR"));
    QCOMPARE(m_okno->cCzytnik, QStringLiteral("ABCDEFGH"));
}

void TstCzytnikOkno::enterRecznyPrzenosiFokus()
{
    WYMAGAJ_OKNA();
    QLineEdit* e = pole(QStringLiteral("EModel"));
    e->clear();
    e->setFocus();
    QVERIFY(e->hasFocus());
    // Two quick keys followed by Enter are not taken as a scan: they end up in the box, the buffer
    // is cleared, and Enter moves the focus off the box.
    QTest::keyClicks(e, QStringLiteral("ab"));
    QTest::keyClick(e, Qt::Key_Return);
    QCOMPARE(e->text(), QStringLiteral("ab"));
    QVERIFY(!e->hasFocus());
    QCOMPARE(m_okno->cCzytnik, QString());
}

void TstCzytnikOkno::poleLiczboweZachowujeCztery()
{
    // Only plain edit boxes and the keyboard combo boxes get their text
    // back: a numeric box keeps the first four characters of a scan.
    WYMAGAJ_OKNA();
    // Builds a fresh numeric box on the editor and focuses it; maximum value and length are raised
    // so neither limits the eight digits sent below.
    auto nowe = [this] {
        auto* e = new TFnpNumericEdit(m_okno->frame()->edytor());
        e->setMaxValue(1e9);
        e->setMaxLength(20);
        e->show();
        e->setFocus();
        return e;
    };
    TFnpNumericEdit* reczne = nowe();
    QVERIFY(reczne->hasFocus());
    // Reference text: four digits typed into a numeric box, checked by containment because the box
    // may format them.
    QTest::keyClicks(reczne, QStringLiteral("1234"));
    const QString cztery = reczne->text();
    QVERIFY2(cztery.contains(QStringLiteral("1234")), qPrintable(cztery));
    // Ends the first burst before the second box is fed.
    pauza();
    TFnpNumericEdit* skan = nowe();
    QVERIFY(skan->hasFocus());
    QTest::keyClicks(skan, QStringLiteral("12345678"));
    // Of the eight scanned digits the numeric box keeps the first four, so its text equals the
    // reference built from 1234.
    QCOMPARE(skan->text(), cztery);
}

void TstCzytnikOkno::zbiornikWJednejLinii()
{
    WYMAGAJ_OKNA();
    QLineEdit* e = pole(QStringLiteral("ENazwisko"));
    e->setText(QStringLiteral("NOWAK"));
    e->setFocus();
    // Numbers longer than their boxes let the user type are filled whole.
    const QString nr = QStringLiteral("ZBR-0001-2024-ABCDEFGHIJKLMNO");
    const QString prot = QStringLiteral("P-7/2024/ODBIOR/ZBIORNIKA/0001/XYZ");
    // One line holding the whole tank record, fields separated by |: the number is third and the
    // protocol fifth, and Enter ends the scan while the focused box keeps NOWAK.
    QTest::keyClicks(e, QStringLiteral("ZZ:A|B|%1|C|%2").arg(nr, prot));
    QTest::keyClick(e, Qt::Key_Return);
    QCOMPARE(e->text(), QStringLiteral("NOWAK"));
    QCOMPARE(pole(QStringLiteral("EZbNr1"))->text(), nr);
    QCOMPARE(pole(QStringLiteral("ENrProtZB1"))->text(), prot);
    QTabWidget* pg2 = m_okno->frame()->edytor()->findChild<QTabWidget*>(QStringLiteral("pg2"));
    // Filling the tank fields also brings their tab, tsInstalacja, to the front.
    QCOMPARE(pg2->currentWidget()->objectName(), QStringLiteral("tsInstalacja"));
    QCOMPARE(m_okno->cCzytnik, QString());
}

void TstCzytnikOkno::zbiornikWLiniach()
{
    WYMAGAJ_OKNA();
    QLineEdit* e = pole(QStringLiteral("ENazwisko"));
    e->setText(QStringLiteral("NOWAK"));
    e->setFocus();
    // The same kind of record sent as five lines, each ended by Enter; the third line must land in
    // EZbNr1 and the fifth in ENrProtZB1.
    const QStringList linie{"ZB:TYP", "PRODUCENT", "NR-777", "2024", "PROT-9"};
    for (const QString& l : linie) {
        // Keys go to whichever widget has the focus now, since an Enter can move it between lines.
        QTest::keyClicks(QApplication::focusWidget(), l);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(e->text(), QStringLiteral("NOWAK"));
    QCOMPARE(pole(QStringLiteral("EZbNr1"))->text(), QStringLiteral("NR-777"));
    QCOMPARE(pole(QStringLiteral("ENrProtZB1"))->text(), QStringLiteral("PROT-9"));
    QCOMPARE(m_okno->cCzytnik, QString());
}

void TstCzytnikOkno::pozaEdycjaBezPrzechwytywania()
{
    WYMAGAJ_OKNA();
    QLineEdit* e = pole(QStringLiteral("EModel"));
    e->clear();
    e->setFocus();
    m_okno->frame()->lEdycja = false; // the flag alone: the box stays editable
    // With the flag off the capture stays out of the way: the burst of eight lands in the box as
    // typed.
    QTest::keyClicks(e, QStringLiteral("ABCDEFGH"));
    QCOMPARE(e->text(), QStringLiteral("ABCDEFGH"));
    QCOMPARE(m_okno->cCzytnik, QString());
}

void TstCzytnikOkno::dowodWypelniaEdytor()
{
    WYMAGAJ_OKNA();
    QWidget* ed = m_okno->frame()->edytor();
    auto* marka = ed->findChild<QComboBox*>(QStringLiteral("EMarka"));
    auto* kat = ed->findChild<QComboBox*>(QStringLiteral("EKat"));
    auto* rg = ed->findChild<TRadioGroup*>(QStringLiteral("rgDataPR"));
    QVERIFY(marka && kat && rg);
    QVERIFY(marka->count() > 1 && kat->count() > 0);
    // A make spelt in a to z only, so that lower case still matches.
    int m = marka->count() - 1;
    auto ascii = [](const QString& t) {
        for (QChar c : t)
            if (c.unicode() > 127)
                return false;
        return !t.isEmpty();
    };
    // Walks down from the last make to the first all-ASCII one; the loop stops at index 0 without
    // checking it, which the QVERIFY below covers.
    while (m > 0 && !ascii(marka->itemText(m)))
        --m;
    QVERIFY(ascii(marka->itemText(m)));
    const int k = kat->count() - 1;

    // 66 empty fields joined by | give 65 separators; only the fields set below carry data, each
    // value distinct so the comparisons further down show where it landed.
    QStringList f(66);
    f[0] = "XXC1";
    f[7] = "WE 4711K";
    f[8] = marka->itemText(m).toLower(); // matched whatever the case
    f[12] = "PUNTO";
    f[13] = "ZFA19900001234567";
    f[27] = "KOWALSKI JAN";
    f[32] = "02-495";
    f[33] = "WARSZAWA";
    f[35] = "LIPOWA";
    f[36] = "5";
    f[42] = kat->itemText(k);
    // 1599 and 5 joined by the locale's decimal point, so the value parses whatever the locale;
    // EPojemn is expected to show it rounded, as 1600.
    f[48] = QStringLiteral("1599") + QLocale().decimalPoint() + QStringLiteral("5");
    f[51] = "1995-06-30";
    f[56] = "1994";
    // test::kodDowodu turns the joined record into the text typed below as the scan.
    const QString kod = test::kodDowodu(f.join(QLatin1Char('|')));

    // A VIN marked as of the wrong length before the scan.
    QLineEdit* vin = pole(QStringLiteral("EVin"));
    vin->setText(QStringLiteral("ZFA1990000123"));
    QPalette rozowy = vin->palette();
    rozowy.setColor(QPalette::Base, QColor(255, 153, 153));
    // Pink base colour before the scan; afterwards the VIN box must be back to 240, 240, 176.
    vin->setPalette(rozowy);

    QLineEdit* imie = pole(QStringLiteral("EImie"));
    imie->setText(QStringLiteral("PIOTR"));
    imie->setFocus();
    QTest::keyClicks(imie, kod);
    // The scan is typed into EImie, which keeps PIOTR: scanned data is written into the named
    // controls, not into the focused box.
    QTest::keyClick(imie, Qt::Key_Return);

    QCOMPARE(imie->text(), QStringLiteral("PIOTR"));
    QCOMPARE(pole(QStringLiteral("ENazwisko"))->text(), QStringLiteral("KOWALSKI JAN"));
    QCOMPARE(pole(QStringLiteral("EKodP"))->text(), QStringLiteral("02-495"));
    QCOMPARE(pole(QStringLiteral("EMiasto"))->text(), QStringLiteral("WARSZAWA"));
    // Fields 35 and 36 are joined with one blank into the street box.
    QCOMPARE(pole(QStringLiteral("EUlica"))->text(), QStringLiteral("LIPOWA 5"));
    // Compared in upper case because the make was scanned in lower case and matched to the list
    // entry.
    QCOMPARE(marka->currentText().toUpper(), marka->itemText(m).toUpper());
    QCOMPARE(pole(QStringLiteral("EModel"))->text(), QStringLiteral("PUNTO"));
    QCOMPARE(pole(QStringLiteral("ENrRej"))->text(), QStringLiteral("WE 4711K"));
    QCOMPARE(pole(QStringLiteral("ERokP"))->text(), QStringLiteral("1994"));
    QCOMPARE(rg->itemIndex(), 0);
    QCOMPARE(vin->text(), QStringLiteral("ZFA19900001234567"));
    QCOMPARE(vin->palette().color(QPalette::Base), QColor(240, 240, 176)); // no warning left
    QCOMPARE(pole(QStringLiteral("EPojemn"))->text(), QStringLiteral("1600"));
    QCOMPARE(kat->currentText(), kat->itemText(k));
    auto* pg2 = ed->findChild<QTabWidget*>(QStringLiteral("pg2"));
    // After this scan the editor shows tsDaneRej and puts the focus on EIlCyl.
    QCOMPARE(pg2->currentWidget()->objectName(), QStringLiteral("tsDaneRej"));
    QCOMPARE(QApplication::focusWidget(), pole(QStringLiteral("EIlCyl")));
    QCOMPARE(m_okno->cCzytnik, QString());
}

// The capture writes into the editor by name: every name it uses is there
// (the window refuses to start otherwise).
void TstCzytnikOkno::kazdaKontrolkaCzytnikaIstnieje()
{
    WYMAGAJ_OKNA();
    // kontrolkiCzytnika supplies the names; a missing one is named in the failure message.
    for (const QString& n : kontrolkiCzytnika())
        QVERIFY2(m_okno->frame()->edytor()->findChild<QWidget*>(n), qPrintable(n));
}

void TstCzytnikOkno::wejscieWEdycjeNaPierwszePole_data()
{
    // tag is the argument passed to wejdz, 0 for a new documentation and 1 for editing as the row
    // names say; poZapisie first saves and opens the saved record's details.
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("poZapisie");
    QTest::newRow("new documentation") << 0 << false;
    QTest::newRow("editing") << 1 << false;
    QTest::newRow("editing after a save") << 1 << true;
}

void TstCzytnikOkno::wejscieWEdycjeNaPierwszePole()
{
    WYMAGAJ_OKNA();
    QFETCH(int, tag);
    QFETCH(bool, poZapisie);
    TFrame1* frm = m_okno->frame();
    auto* pg2 = frm->edytor()->findChild<QTabWidget*>(QStringLiteral("pg2"));
    if (poZapisie) {
        pole(QStringLiteral("ENazwisko"))->setText(QStringLiteral("FOKUS"));
        frm->edytor()->findChild<QPushButton*>(QStringLiteral("btnZapisz"))->setFocus();
        // Saved with the focus on the save button; afterwards the window is no longer editing.
        frm->btnZapiszClick();
        QVERIFY(!frm->lEdycja);
        QVERIFY(frm->wejdz(2, false)); // details of the saved one
    } else {
        // Cancel leaves the new documentation, so the next wejdz starts from the list.
        frm->btnAnulujClick();
    }
    // Tab 2 is chosen so the check below shows that entering the editor goes back to tab 0.
    pg2->setCurrentIndex(2); // left on another tab
    QVERIFY(frm->wejdz(tag, false));
    QVERIFY(frm->lEdycja);
    QCOMPARE(pg2->currentIndex(), 0);
    // The focus may be set after wejdz returns, hence the wait before comparing.
    QVERIFY(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }));
    QCOMPARE(QApplication::focusWidget(), pole(QStringLiteral("ENazwisko")));
}

void TstCzytnikOkno::enterNigdyNaPrzyciski()
{
    WYMAGAJ_OKNA();
    QWidget* ed = m_okno->frame()->edytor();
    auto* pg2 = ed->findChild<QTabWidget*>(QStringLiteral("pg2"));
    QWidget* pierwsze = QApplication::focusWidget();
    QCOMPARE(pierwsze, pole(QStringLiteral("ENazwisko")));
    // Collects every tab index on which a field got the focus.
    QSet<int> zakladki;
    int krokow = 0;
    // Around every tab and back to the first field, one field at a time.
    do {
        QWidget* f = QApplication::focusWidget();
        QVERIFY(f);
        // At each step the focus must be on a field inside the editor, never on a push button, and
        // on the current tab.
        QVERIFY2(ed->isAncestorOf(f), qPrintable(f->objectName()));
        QVERIFY2(!qobject_cast<QPushButton*>(f), qPrintable(f->objectName()));
        QVERIFY(pg2->currentWidget()->isAncestorOf(f));
        zakladki.insert(pg2->currentIndex());
        QTest::keyClick(f, Qt::Key_Return);
        // Enter moves on without saving, so the window stays in editing.
        QVERIFY(m_okno->frame()->lEdycja);
        pauza();
    } while (QApplication::focusWidget() != pierwsze && ++krokow < 300);
    // More than 20 steps shows many fields were visited, fewer than 300 that the round closed, and
    // the tab count that every tab was reached.
    QVERIFY(krokow > 20);
    QVERIFY(krokow < 300);
    QCOMPARE(zakladki.size(), pg2->count());
}

void TstCzytnikOkno::enterWUwagachNieZapisuje()
{
    WYMAGAJ_OKNA();
    auto* mmo1 = m_okno->frame()->edytor()->findChild<QPlainTextEdit*>(QStringLiteral("mmo1"));
    QVERIFY(mmo1);
    mmo1->setFocus();
    QTest::keyClicks(mmo1, QStringLiteral("uwaga"));
    // Return in the multi-line note box is followed by a pause so the capture passes it on; the
    // focus must then not be on a button.
    QTest::keyClick(mmo1, Qt::Key_Return);
    pauza();
    QWidget* f = QApplication::focusWidget();
    QVERIFY(f && !qobject_cast<QPushButton*>(f));
    // A Space next is typed into the field; nothing is saved.
    QTest::keyClick(f, Qt::Key_Space);
    pauza();
    // Still editing with the editor shown: neither Return nor Space saved the documentation.
    QVERIFY(m_okno->frame()->lEdycja);
    QVERIFY(m_okno->frame()->showsEditor());
}

void TstCzytnikOkno::enterNaPrzyciskuPoTabulatorzeZapisuje()
{
    WYMAGAJ_OKNA();
    pole(QStringLiteral("ENazwisko"))->setText(QStringLiteral("TABULATOR"));
    auto* zapisz = m_okno->frame()->edytor()->findChild<QPushButton*>(QStringLiteral("btnZapisz"));
    // Focus given as by Tab, unlike the moves made by Enter in the editor.
    zapisz->setFocus(Qt::TabFocusReason);
    QVERIFY(zapisz->hasFocus());
    QTest::keyClick(zapisz, Qt::Key_Return);
    // Enter on a button reached this way saves, which ends editing.
    QVERIFY(!m_okno->frame()->lEdycja);
}

void TstCzytnikOkno::wierszListyPokazujeSzczegoly_data()
{
    // dwuklik selects a double click on the row; otherwise Enter is pressed on the grid.
    QTest::addColumn<bool>("dwuklik");
    QTest::newRow("double click") << true;
    QTest::newRow("Enter") << false;
}

void TstCzytnikOkno::wierszListyPokazujeSzczegoly()
{
    WYMAGAJ_OKNA();
    QFETCH(bool, dwuklik);
    TFrame1* frm = m_okno->frame();
    // Cancel leaves the new documentation and returns to the list.
    frm->btnAnulujClick();
    QVERIFY(frm->showsList());
    QTableView* g = frm->grid();
    // Row 1, column 1: a cell of the list's second row.
    const QModelIndex ix = g->model()->index(1, 1);
    g->setCurrentIndex(ix);
    g->setFocus();
    // Surname of the selected row, read before opening it so the editor's box can be compared with
    // it.
    const QString nazwisko = frm->currentField(QStringLiteral("NAZWISKO")).toString();
    if (dwuklik) {
        // The first click of the two, then the second as a double click.
        const QPoint p = g->visualRect(ix).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
    } else
        QTest::keyClick(g, Qt::Key_Return);
    // The details are shown in the editor without entering editing.
    QVERIFY(frm->showsEditor());
    QVERIFY(!frm->lEdycja);
    QCOMPARE(pole(QStringLiteral("ENazwisko"))->text(), nazwisko);
}

QTEST_MAIN(TstCzytnikOkno)
#include "tst_czytnikokno.moc"
