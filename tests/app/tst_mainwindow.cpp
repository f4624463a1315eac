// The main window and the user information form: enabling of the record
// actions, the list filter, the remembered size, closing, the toolbar and
// menus, the profile shown to the user, and the pictures with their README.
#include "app/Ikony.h"
#include "session/UDb.h"
#include "app/UGl.h"
#include "backup/UArchiw.h"
#include "app/UserInfo.h"
#include "common/DemoSesja.h"
#include "common/TestDb.h"
#include "db/Schema.h"
#include "DemoDb.h"
#include "editor/DimListModel.h"
#include "editor/GlTrelix.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedWidget>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>

using namespace trelix;

namespace {

// Checks the main window and the user information form at two levels: rules called directly (which
// actions a record status enables, when the ITS data is shown, the window title, reading saved
// settings) and windows built on a demo database created once in initTestCase. init deletes the
// ini file before every test, so each window starts from defaults unless the test writes settings
// itself. Window tests call pokaz to show the window and wait for the list to open, and
// stronaEdytora to switch the frame to its editor page. Picture tests compare the Ikony images
// with their files and with the README table in TRELIX_IKONY_DIR.
const QStringList kAkcjeRekordu = {"actEdtDim",  "actPokazDim", "actKplDane", "actSendDim",
                                   "actDrukDim", "actDrkKontr", "actAnuluj",  "actKopiuj"};
// Actions expected enabled whatever the list holds; wlaczone(QWidget) lists them first, so with an
// empty list its result equals this list in this order.
const QStringList kAkcjeZawsze = {"actKoniec",   "actAktual", "actKopia",
                                  "actOdtwDane", "actInfo",   "actNowyDim"};

QStringList wlaczone(const StanAkcji& s)
{
    QStringList out;
    // Same order as kAkcjeRekordu: flag i is reported under name i, so the two must change
    // together.
    const bool flagi[] = {s.edtDim,  s.pokazDim, s.kplDane, s.sendDim,
                          s.drukDim, s.drkKontr, s.anuluj,  s.kopiuj};
    for (int i = 0; i < kAkcjeRekordu.size(); ++i)
        if (flagi[i])
            out << kAkcjeRekordu.at(i);
    return out;
}

QStringList wlaczone(const QWidget& w)
{
    QStringList out;
    // A name with no QAction in the widget is not reported, the same as a disabled action.
    for (const QString& n : kAkcjeZawsze + kAkcjeRekordu)
        if (const QAction* a = w.findChild<QAction*>(n); a && a->isEnabled())
            out << n;
    return out;
}

// Object names of a widget's actions, "|" for a separator.
QStringList nazwyAkcji(const QWidget* w)
{
    QStringList out;
    for (const QAction* a : w->actions())
        out << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    return out;
}

// Texts of a menu's entries, "-" for a separator.
QStringList tekstyMenu(const QMenu* m)
{
    QStringList out;
    for (const QAction* a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// One row of the pictures' README: file column and "Used for" column.
struct WierszIkony {
    QString plik, uzycie;
};

// The README's table by index; rows are "index  file  use", the columns
// apart by two or more blanks.
QMap<int, WierszIkony> tabelaIkon()
{
    // Maps the index column to its row; a missing or unreadable README gives an empty map, which
    // the size check in iconMapping then fails.
    QMap<int, WierszIkony> out;
    QFile f(QStringLiteral(TRELIX_IKONY_DIR "/README"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    // Two or more blanks separate the columns, so one blank may sit inside a column: in a row with
    // index 9, file x-office-document.png + tick and then the use, the file column keeps its +
    // tick.
    static const QRegularExpression wiersz(QStringLiteral("^(\\d+) {2,}(\\S.*?) {2,}(\\S.*)$"));
    for (const QString& linia : QString::fromUtf8(f.readAll()).split(u'\n')) {
        // Lines are trimmed first, so indented rows match too; a repeated index keeps the later
        // row.
        const QRegularExpressionMatch m = wiersz.match(linia.trimmed());
        if (m.hasMatch())
            out.insert(m.captured(1).toInt(), {m.captured(2), m.captured(3)});
    }
    return out;
}

QImage argb(const QImage& img)
{
    // Both sides of every image comparison are brought to one format, so QImage equality compares
    // pixels rather than failing on a format difference.
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Tests of the window need the demo database.
#define WYMAGAJ_BAZY()                                                                             \
    do {                                                                                           \
        if (!m_brakBazy.isEmpty())                                                                 \
            QSKIP(qPrintable(m_brakBazy));                                                         \
    } while (0)

// Run by QTEST_MAIN in the order the slots are declared, which is why the backup test, ending with
// the program's exit, is declared last.
class TstMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void printingLeavesTheListOnTheRecord_data();
    void printingLeavesTheListOnTheRecord();

    // plain rules
    void enablingByStatus_data();
    void enablingByStatus();
    void itsRule_data();
    void itsRule();
    void title_data();
    void title();
    void settingsRead_data();
    void settingsRead();

    // the user information form
    void userInfoShowsProfile_data();
    void userInfoShowsProfile();
    void pictures();

    // the window on a demo database
    void firstStartWithoutIni();
    void settingsSurviveRestart();
    void actionsFollowCurrentRecord_data();
    void actionsFollowCurrentRecord();
    void searchBoxUpperCaseEmptiesList();
    void yearFilterClick_data();
    void yearFilterClick();
    void endingTheProgram_data();
    void endingTheProgram();
    void shownAgainOpensListAgain();
    void comesBackFromMinimised();
    void toolbarAndMenus();
    void actionAttributes_data();
    void actionAttributes();
    void iconMapping_data();
    void iconMapping();

    // Last: it ends with the program's closing message (QCoreApplication::exit).
    void backupAndRestoreFromTheWindow();

private:
    // The ini path comes from the session's installation, so it needs m_dbf; it is called only
    // after WYMAGAJ_BAZY or init's null check.
    QString iniFile() const { return m_dbf->instalacja().iniFile(); }
    void ustawStat(int stat);
    // Shows the window and waits until the list has been opened; with
    // `przewiniecia`, counts the list's after-scroll calls from then on.
    bool pokaz(TFormGl& w, int* przewiniecia = nullptr);
    // Switches the frame to its editor page, as editing does.
    bool stronaEdytora(TFormGl& w, bool edycja);

    test::DemoSesja m_fx;
    db::ConnectParams m_params;
    TFDbf* m_dbf = nullptr;
    // Empty when the database was built; then m_dbf is set, and the printing and backup tests
    // check m_dbf directly.
    QString m_brakBazy;
};

void TstMainWindow::initTestCase()
{
    // A failure only records the reason: window tests skip through WYMAGAJ_BAZY, while the rule
    // and picture tests still run.
    if (!m_fx.utworz(3)) {
        m_brakBazy = m_fx.unavailable();
        return;
    }
    m_params = m_fx.params();
    m_dbf = &m_fx.sesja();
}

void TstMainWindow::init()
{
    // Without a database there is no ini path to delete.
    if (m_dbf)
        QFile::remove(iniFile());
}

void TstMainWindow::cleanupTestCase()
{
    m_dbf = nullptr;
    m_fx.zamknij();
}

void TstMainWindow::ustawStat(int stat)
{
    db::Attachment att = test::attach(m_params);
    // Sets STAT on every DIM row through a separate attachment, so whichever record the list lands
    // on has that status.
    att.executeImmediate(QStringLiteral("UPDATE DIM SET STAT=%1").arg(stat));
}

bool TstMainWindow::pokaz(TFormGl& w, int* przewiniecia)
{
    // Count the list's after-scroll calls: the first one tells that the
    // showing steps have opened the list.
    auto licznik = std::make_shared<int>(0);
    auto poprzedni = w.frame()->AfterScroll;
    // The earlier AfterScroll is kept and called, so the counting adds to the frame's own handler
    // instead of replacing it.
    w.frame()->AfterScroll = [licznik, poprzedni] {
        ++*licznik;
        if (poprzedni)
            poprzedni();
    };
    w.show();
    w.activateWindow();
    // False if the window never became active or the list never scrolled.
    if (!QTest::qWaitForWindowActive(&w) || !QTest::qWaitFor([&] { return *licznik > 0; }))
        return false;
    if (przewiniecia) {
        // keep counting from here on
        *przewiniecia = 0;
        // From here on counts into the caller's int, which must outlive the window.
        w.frame()->AfterScroll = [przewiniecia, poprzedni] {
            ++*przewiniecia;
            if (poprzedni)
                poprzedni();
        };
    }
    return true;
}

bool TstMainWindow::stronaEdytora(TFormGl& w, bool edycja)
{
    // ts2 is the editor page; without it the frame cannot be switched and false is returned.
    QWidget* ts2 = w.frame()->findChild<QWidget*>(QStringLiteral("ts2"));
    if (!ts2)
        return false;
    // The page sits either in the tab widget pg1 or directly in a stacked widget; either way it is
    // made current.
    if (auto* pg1 = w.frame()->findChild<QTabWidget*>(QStringLiteral("pg1")))
        pg1->setCurrentWidget(ts2);
    else if (auto* stos = qobject_cast<QStackedWidget*>(ts2->parentWidget()))
        stos->setCurrentWidget(ts2);
    w.frame()->lEdycja = edycja;
    // True once the list is no longer shown, so the caller can tell the switch took effect.
    return !w.frame()->showsList();
}

// ------------------------------------------------------------ plain rules

void TstMainWindow::enablingByStatus_data()
{
    // brak is true for an empty list, where every record action is off whatever the status; zawsze
    // holds the three actions on for every status.
    QTest::addColumn<bool>("brak");
    QTest::addColumn<int>("stat");
    QTest::addColumn<QStringList>("wlaczone");
    const QStringList zawsze = {"actPokazDim", "actKplDane", "actDrkKontr"};
    QTest::newRow("empty list") << true << 1 << QStringList();
    QTest::newRow("0 incomplete") << false << 0 << zawsze + QStringList{"actEdtDim"};
    QTest::newRow("1 complete") << false << 1 << zawsze + QStringList{"actEdtDim", "actSendDim"};
    QTest::newRow("2 sent") << false << 2 << zawsze + QStringList{"actDrukDim", "actAnuluj"};
    QTest::newRow("3") << false << 3 << zawsze + QStringList{"actDrukDim", "actAnuluj"};
    QTest::newRow("4 cancelled") << false << 4 << zawsze + QStringList{"actDrukDim", "actKopiuj"};
    // the status is taken as a byte
    QTest::newRow("257 is 1") << false << 257 << zawsze + QStringList{"actEdtDim", "actSendDim"};
}

void TstMainWindow::enablingByStatus()
{
    QFETCH(bool, brak);
    QFETCH(int, stat);
    QFETCH(QStringList, wlaczone);
    // The leading :: picks the file's helper, which the fetched variable of the same name hides.
    QStringList got = ::wlaczone(stanAkcji(brak, stat));
    // Sorted on both sides, since only the set of enabled actions matters here.
    got.sort();
    wlaczone.sort();
    QCOMPARE(got, wlaczone);
}

void TstMainWindow::itsRule_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("nr");
    QTest::addColumn<QString>("kodZ");
    QTest::addColumn<bool>("pokaz");
    // The rows expect the ITS data shown when the date is not blank and either the number sorts
    // above 0 as text or the code begins with GD-00 in upper case.
    const QString d = QStringLiteral("2023-05-15");
    QTest::newRow("no date, number 12") << ""
                                        << "12"
                                        << "DEMO-001" << false;
    QTest::newRow("no date, GD-00 code") << ""
                                         << "12"
                                         << "GD-001" << false;
    QTest::newRow("blank date") << "          "
                                << "12"
                                << "DEMO-001" << false;
    QTest::newRow("number 12") << d << "12"
                               << "DEMO-001" << true;
    QTest::newRow("number 0") << d << "0"
                              << "DEMO-001" << false;
    QTest::newRow("number 0, GD-00 code") << d << "0"
                                          << "GD-001" << true;
    QTest::newRow("no number") << d << ""
                               << "DEMO-001" << false;
    QTest::newRow("no number, GD-00 code") << d << ""
                                           << "GD-001" << true;
    // character by character: a longer text beginning with 0 is greater
    QTest::newRow("number 0123") << d << "0123"
                                 << "DEMO-001" << true;
    // A leading blank sorts below 0, so the padded number is not above 0.
    QTest::newRow("padded number") << d << "  12"
                                   << "DEMO-001" << false;
    QTest::newRow("GD-01 code") << d << "0"
                                << "GD-011" << false;
    // The GD-00 check is case sensitive.
    QTest::newRow("lower-case gd-00") << d << "0"
                                      << "gd-001" << false;
}

void TstMainWindow::itsRule()
{
    QFETCH(QString, data);
    QFETCH(QString, nr);
    QFETCH(QString, kodZ);
    QFETCH(bool, pokaz);
    QCOMPARE(pokazITS(data, nr, kodZ), pokaz);
}

void TstMainWindow::title_data()
{
    QTest::addColumn<int>("wersja");
    QTest::addColumn<QString>("tytul");
    // A trailing zero of the version is dropped: 2410 gives V.24.1 and 2500 gives V.25.
    QTest::newRow("program") << db::kSchemaVersion << "Trelix V.24.02";
    QTest::newRow("trailing zero dropped") << 2410 << "Trelix V.24.1";
    QTest::newRow("whole") << 2500 << "Trelix V.25";
}

void TstMainWindow::title()
{
    QFETCH(int, wersja);
    QFETCH(QString, tytul);
    QCOMPARE(tytulOkna(wersja), tytul);
}

void TstMainWindow::settingsRead_data()
{
    QTest::addColumn<QString>("tresc");
    QTest::addColumn<int>("fRok");
    QTest::addColumn<int>("fSzer");
    QTest::addColumn<int>("fWys");
    // Any missing or unreadable value falls back to 0 for fRok and 1076 by 705 for the size.
    QTest::newRow("no file") << QString() << 0 << 1076 << 705;
    QTest::newRow("other sections only") << "[baza]\npath=x.fdb\n" << 0 << 1076 << 705;
    QTest::newRow("stored") << "[fg]\nfRok=1\nfSzer=900\nfWys=640\n" << 1 << 900 << 640;
    QTest::newRow("unreadable") << "[fg]\nfRok=tak\nfSzer=szeroko\nfWys=\n" << 0 << 1076 << 705;
    // A size of 0 or below falls back to the default while fRok stays as read.
    QTest::newRow("no size") << "[fg]\nfRok=1\nfSzer=0\nfWys=-20\n" << 1 << 1076 << 705;
    // fRok is kept within 0 and 1: 7 becomes 1 and -1 becomes 0.
    QTest::newRow("choice beyond the group") << "[fg]\nfRok=7\n" << 1 << 1076 << 705;
    QTest::newRow("negative choice") << "[fg]\nfRok=-1\n" << 0 << 1076 << 705;
}

void TstMainWindow::settingsRead()
{
    QFETCH(QString, tresc);
    QFETCH(int, fRok);
    QFETCH(int, fSzer);
    QFETCH(int, fWys);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Trelix.ini"));
    // A null tresc means no file at all, which differs from an empty file.
    if (!tresc.isNull()) {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(tresc.toUtf8());
    }
    const UstawieniaOkna u = czytajUstawieniaOkna(ini);
    QCOMPARE(u.fRok, fRok);
    QCOMPARE(u.fSzer, fSzer);
    QCOMPARE(u.fWys, fWys);
}

// ------------------------------------------------------------ user information

void TstMainWindow::userInfoShowsProfile_data()
{
    QTest::addColumn<QString>("kodZ");
    QTest::addColumn<QString>("nrITS");
    // its tells whether the ITS date and number are expected filled; the rows follow the same rule
    // as itsRule.
    QTest::addColumn<bool>("its");
    QTest::newRow("numbered entry") << "DEMO-001"
                                    << "0123" << true;
    QTest::newRow("number 0") << "DEMO-001"
                              << "0" << false;
    QTest::newRow("number 0, GD-00 code") << "GD-00123"
                                          << "0" << true;
}

void TstMainWindow::userInfoShowsProfile()
{
    QFETCH(QString, kodZ);
    QFETCH(QString, nrITS);
    QFETCH(bool, its);
    CichyStartupUi ui;
    // A session with no database behind it; the form is shown from DaneFirmy, filled from the demo
    // profile.
    TFDbf sesja(Instalacja{}, ui);
    sesja.DaneFirmy = test::profilDemo();
    sesja.DaneFirmy.KodZ = kodZ;
    sesja.DaneFirmy.NrITS = nrITS;

    TFUserInfo dlg(sesja);
    // left on the second tab: showing opens it on the first again
    auto* pc1 = dlg.findChild<QTabWidget*>(QStringLiteral("pc1"));
    QVERIFY(pc1);
    QCOMPARE(pc1->count(), 2);
    QCOMPARE(pc1->tabText(0), QStringLiteral("Dane ogólne"));
    QCOMPARE(pc1->tabText(1), QStringLiteral("Monterzy"));
    pc1->setCurrentIndex(1);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(pc1->currentIndex(), 0);

    QCOMPARE(dlg.windowTitle(), QStringLiteral("Informacja o użytkowniku"));
    QCOMPARE(dlg.size(), QSize(515, 522));
    QVERIFY(dlg.windowFlags() & Qt::WindowStaysOnTopHint);

    auto pole = [&](const char* name) {
        auto* e = dlg.findChild<QLineEdit*>(QString::fromLatin1(name));
        // A missing box yields a no-NAME text, so the comparison fails naming the box.
        return e ? e->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    };
    const demo::Profile& p = demo::demoProfile();
    QCOMPARE(pole("ZmAd"), QStringLiteral("Zakład montażu"));
    QCOMPARE(pole("UserID"), kodZ);
    QCOMPARE(pole("UserName"), p.name);
    QCOMPARE(pole("AddMiasto"), p.town);
    QCOMPARE(pole("AddUlica"), p.street);
    QCOMPARE(pole("AddKod"), p.postCode);
    QCOMPARE(pole("AddPoczta"), p.postOffice);
    QCOMPARE(pole("ENIP"), p.nip);
    QCOMPARE(pole("eDataAS"), p.analyserDate);
    QCOMPARE(pole("EDataITS"), its ? p.itsDate : QString());
    QCOMPARE(pole("ENumerITS"), its ? nrITS : QString());
    // Four authorised persons and eight fitters, each fitter with a name box MTn and a position
    // box MTnS.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(pole(qPrintable(QStringLiteral("Upow%1").arg(i + 1))), p.users[i].authorised);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(pole(qPrintable(QStringLiteral("MT%1").arg(i + 1))), p.fitters[i].name);
        QCOMPARE(pole(qPrintable(QStringLiteral("MT%1S").arg(i + 1))), p.fitters[i].position);
    }
    // the fitters' boxes are found by name in any letter case
    QCOMPARE(poleWgNazwy(&dlg, QStringLiteral("mt3s")),
             dlg.findChild<QLineEdit*>(QStringLiteral("MT3S")));
    // With eight fitters there is no MT9.
    QVERIFY(!poleWgNazwy(&dlg, QStringLiteral("MT9")));

    // nothing can be changed; OK is the default button and closes it
    for (const QLineEdit* e : dlg.findChildren<QLineEdit*>())
        QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
    // Texts of all labels and group box titles, searched for each caption below.
    const QStringList labels = [&] {
        QStringList l;
        for (const QLabel* x : dlg.findChildren<QLabel*>())
            l << x->text();
        for (const QGroupBox* g : dlg.findChildren<QGroupBox*>())
            l << g->title();
        return l;
    }();
    for (const char* t : {"Miejscowość", "Ulica i numer", "Kod", "Poczta", "NIP", "Dane adresowe",
                          "Osoby upoważnione do podpisania DIM", "Data wpisu i nr na liście ITS",
                          "LPG - silniki benzynowe", "Data ważności legalizacji analizatora spalin",
                          "Imię i nazwisko montera", "Stanowisko"})
        QVERIFY2(labels.contains(QString::fromUtf8(t)), t);
    auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("btnOK"));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());
    QVERIFY(!ok->icon().isNull());
    // Return on the dialog presses the default OK, which accepts and hides it.
    QTest::keyClick(&dlg, Qt::Key_Return);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

void TstMainWindow::pictures()
{
    // Each picture must exist, be a kRozmiar square and have more than 40 pixels with alpha above
    // 128.
    for (int i = 0; i < Ikony::kLiczba; ++i) {
        const QPixmap p = Ikony::obraz(i);
        QVERIFY2(!p.isNull(), qPrintable(QString::number(i)));
        QCOMPARE(p.size(), QSize(Ikony::kRozmiar, Ikony::kRozmiar));
        // something is drawn
        const QImage img = p.toImage();
        int opaque = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                opaque += qAlpha(img.pixel(x, y)) > 128;
        QVERIFY2(opaque > 40, qPrintable(QString::number(i)));
    }
    // Indexes outside 0 to kLiczba-1 give a null icon.
    QVERIFY(Ikony::ikona(-1).isNull());
    QVERIFY(Ikony::ikona(Ikony::kLiczba).isNull());
    // 9 is a picture of its own, not the plain document under it
    QVERIFY(Ikony::obraz(9).toImage() != Ikony::obraz(11).toImage());
}

// ------------------------------------------------------------ the window

void TstMainWindow::firstStartWithoutIni()
{
    WYMAGAJ_BAZY();
    // init removed the ini file, so this start uses the defaults.
    QVERIFY(!QFile::exists(iniFile()));
    {
        // In a block so the window is destroyed before its saved settings are read.
        TFormGl w(*m_dbf);
        QCOMPARE(w.windowTitle(), QStringLiteral("Trelix V.24.02"));
        QCOMPARE(w.size(), QSize(1076, 705));
        QCOMPARE(w.rg1Index(), 0);
        auto* wszystkie = w.findChild<QRadioButton*>(QStringLiteral("rbWszystkie"));
        QVERIFY(wszystkie);
        QCOMPARE(wszystkie->text(), QStringLiteral("wszystkie"));
        QVERIFY(wszystkie->isChecked());
        QVERIFY(!w.lAktualizacja);
        auto* tmr1 = w.findChild<QTimer*>(QStringLiteral("tmr1"));
        QVERIFY(tmr1 && tmr1->isActive());
        // tmr1 is already running at 40 ms once the window is built, before it is shown.
        QCOMPARE(tmr1->interval(), 40);
        QVERIFY(pokaz(w));
        // Closing writes the settings, read back here as text: fRok 0 and the default size.
        QVERIFY(w.close());
    }
    QSettings ini(iniFile(), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("fg/fRok")).toString(), QStringLiteral("0"));
    QCOMPARE(ini.value(QStringLiteral("fg/fSzer")).toString(), QStringLiteral("1076"));
    QCOMPARE(ini.value(QStringLiteral("fg/fWys")).toString(), QStringLiteral("705"));
}

void TstMainWindow::settingsSurviveRestart()
{
    WYMAGAJ_BAZY();
    {
        QSettings ini(iniFile(), QSettings::IniFormat);
        // A key of another section, written first to show that saving the window settings keeps
        // it.
        ini.setValue(QStringLiteral("baza/RSerw"), 1);
    }
    {
        TFormGl w(*m_dbf);
        QVERIFY(pokaz(w));
        w.findChild<QRadioButton*>(QStringLiteral("rbBiezacyRok"))->click();
        QCOMPARE(w.rg1Index(), 1);
        // The new choice and size are saved by the time the window is destroyed at the end of the
        // block.
        w.resize(900, 640);
    }
    {
        QSettings ini(iniFile(), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("fg/fRok")).toInt(), 1);
        QCOMPARE(ini.value(QStringLiteral("fg/fSzer")).toInt(), 900);
        QCOMPARE(ini.value(QStringLiteral("fg/fWys")).toInt(), 640);
        // the other sections stay
        QCOMPARE(ini.value(QStringLiteral("baza/RSerw")).toInt(), 1);
    }
    // A third window reads them back at construction, before it is shown.
    TFormGl w(*m_dbf);
    QCOMPARE(w.rg1Index(), 1);
    QVERIFY(w.findChild<QRadioButton*>(QStringLiteral("rbBiezacyRok"))->isChecked());
    QCOMPARE(w.size(), QSize(900, 640));
}

void TstMainWindow::actionsFollowCurrentRecord_data()
{
    QTest::addColumn<int>("stat");
    QTest::addColumn<QStringList>("wlaczone");
    // The window adds the always-enabled actions to the record actions that enablingByStatus
    // checks.
    const QStringList zawsze =
        kAkcjeZawsze + QStringList{"actPokazDim", "actKplDane", "actDrkKontr"};
    QTest::newRow("0") << 0 << zawsze + QStringList{"actEdtDim"};
    QTest::newRow("1") << 1 << zawsze + QStringList{"actEdtDim", "actSendDim"};
    QTest::newRow("2") << 2 << zawsze + QStringList{"actDrukDim", "actAnuluj"};
    QTest::newRow("4") << 4 << zawsze + QStringList{"actDrukDim", "actKopiuj"};
}

void TstMainWindow::actionsFollowCurrentRecord()
{
    WYMAGAJ_BAZY();
    QFETCH(int, stat);
    QFETCH(QStringList, wlaczone);
    // Every record gets this status, so the current one has it.
    ustawStat(stat);
    TFormGl w(*m_dbf);
    QVERIFY(pokaz(w));
    QVERIFY(!w.frame()->isEmpty());
    QCOMPARE(w.frame()->currentStat(), stat);
    QStringList got = ::wlaczone(w);
    got.sort();
    wlaczone.sort();
    QCOMPARE(got, wlaczone);
}

void TstMainWindow::searchBoxUpperCaseEmptiesList()
{
    WYMAGAJ_BAZY();
    ustawStat(1);
    TFormGl w(*m_dbf);
    QVERIFY(pokaz(w));
    auto* e = w.findChild<QLineEdit*>(QStringLiteral("EFiltr"));
    auto* l = w.findChild<QLabel*>(QStringLiteral("lblEFiltr"));
    QVERIFY(e && l);
    QCOMPARE(l->text(), QStringLiteral("Znajdź:"));
    QVERIFY(e->isHidden());
    QVERIFY(l->isHidden());

    // typed letters become capitals; no surname begins with them, so the
    // list empties and every record action goes off
    QTest::keyClicks(e, QStringLiteral("qx"));
    QCOMPARE(e->text(), QStringLiteral("QX"));
    // insert bypasses key events, yet ż still comes out as Ż, so upper-casing follows the text
    // rather than the keys.
    e->insert(QStringLiteral("ż"));
    QCOMPARE(e->text(), QStringLiteral("QXŻ"));
    QVERIFY(w.frame()->isEmpty());
    // Compared without sorting: wlaczone lists kAkcjeZawsze first, so with an empty list the
    // result equals it in order.
    QCOMPARE(::wlaczone(w), kAkcjeZawsze);
    QVERIFY(!e->isHidden());
    QVERIFY(!l->isHidden());

    // emptied again: the records are back, and the box and its label hide
    e->clear();
    QVERIFY(!w.frame()->isEmpty());
    // actSendDim is back because every record has status 1.
    QVERIFY(::wlaczone(w).contains(QStringLiteral("actSendDim")));
    QVERIFY(e->isHidden());
    QVERIFY(l->isHidden());
}

void TstMainWindow::yearFilterClick_data()
{
    QTest::addColumn<bool>("edytor");
    QTest::addColumn<int>("wybor");
    QTest::addColumn<bool>("przeladowana");
    // With the list shown the click takes effect and reloads the list; with the editor shown it is
    // ignored and nothing reloads.
    QTest::newRow("list shown") << false << 1 << true;
    QTest::newRow("editor shown") << true << 0 << false;
}

void TstMainWindow::yearFilterClick()
{
    WYMAGAJ_BAZY();
    QFETCH(bool, edytor);
    QFETCH(int, wybor);
    QFETCH(bool, przeladowana);
    int przewiniecia = 0; // outlives the window that counts into it
    TFormGl w(*m_dbf);
    QVERIFY(pokaz(w, &przewiniecia));
    auto* rg1 = w.findChild<QGroupBox*>(QStringLiteral("rg1"));
    QVERIFY(rg1);
    QCOMPARE(rg1->title(), QStringLiteral(" pokaż dokumentacje "));
    auto* rok = w.findChild<QRadioButton*>(QStringLiteral("rbBiezacyRok"));
    QVERIFY(rok);
    QCOMPARE(rok->text(), QStringLiteral("z bieżącego roku"));
    if (edytor)
        QVERIFY(stronaEdytora(w, true));

    QTest::mouseClick(rok, Qt::LeftButton);
    QCOMPARE(w.rg1Index(), wybor);
    QCOMPARE(rok->isChecked(), wybor == 1);
    // A reload shows as at least one after-scroll call counted since pokaz.
    QCOMPARE(przewiniecia > 0, przeladowana);
    // the reloaded list gets the focus
    if (!edytor)
        QVERIFY(w.frame()->grid() && w.frame()->grid()->hasFocus());
    // Cleared so the window is destroyed as one not being edited.
    w.frame()->lEdycja = false;
}

void TstMainWindow::endingTheProgram_data()
{
    QTest::addColumn<bool>("koniec"); // "Koniec programu", or closing the window
    QTest::addColumn<bool>("edycja");
    QTest::addColumn<bool>("konczy");
    // Koniec programu ends the program even while editing; closing the window does so only when
    // not editing.
    QTest::newRow("Koniec programu") << true << false << true;
    QTest::newRow("Koniec programu while editing") << true << true << true;
    QTest::newRow("closing") << false << false << true;
    QTest::newRow("closing while editing") << false << true << false;
}

void TstMainWindow::endingTheProgram()
{
    WYMAGAJ_BAZY();
    QFETCH(bool, koniec);
    QFETCH(bool, edycja);
    QFETCH(bool, konczy);
    TFormGl w(*m_dbf);
    QVERIFY(pokaz(w));
    if (edycja)
        QVERIFY(stronaEdytora(w, true));

    // The program's main loop ends with 0 when told to terminate; 99 means
    // it was still running half a second later.
    QObject straz;
    // Queued so the action runs inside the event loop that exec below starts.
    QTimer::singleShot(0, &w, [&] {
        if (koniec)
            w.findChild<QAction*>(QStringLiteral("actKoniec"))->trigger();
        else
            w.close();
    });
    // Tied to the local straz, so the guard timer goes with it when the test returns and cannot
    // end a later test's loop.
    QTimer::singleShot(500, &straz, [] { QCoreApplication::exit(99); });
    // exec returns 0 when the window ended the program and 99 when the guard fired, as closing
    // while editing does.
    QCOMPARE(QApplication::exec() == 0, konczy);
    if (!koniec)
        QCOMPARE(w.isVisible(), !konczy);
    w.frame()->lEdycja = false;
}

void TstMainWindow::shownAgainOpensListAgain()
{
    WYMAGAJ_BAZY();
    ustawStat(2);
    TFormGl w(*m_dbf);
    QVERIFY(pokaz(w));
    // hidden while a backup runs, deaf to the change event; meanwhile the
    // records changed
    w.hide();
    // No change event reaches the frame now, so only showing the window again can bring in the new
    // status.
    w.frame()->unregisterEvents();
    ustawStat(1);
    // Showing again reopens the list, which now reads status 1 and enables sending.
    QVERIFY(pokaz(w));
    QCOMPARE(w.frame()->currentStat(), 1);
    QVERIFY(w.findChild<QAction*>(QStringLiteral("actSendDim"))->isEnabled());
}

void TstMainWindow::comesBackFromMinimised()
{
    WYMAGAJ_BAZY();
    TFormGl w(*m_dbf);
    QVERIFY(pokaz(w));
    w.showMinimized();
    // Minimising and restoring take effect asynchronously, hence QTRY.
    QTRY_VERIFY(w.isMinimized());
    w.przywroc();
    QTRY_VERIFY(!w.isMinimized());
    QVERIFY(w.isVisible());
}

void TstMainWindow::toolbarAndMenus()
{
    WYMAGAJ_BAZY();
    TFormGl w(*m_dbf);
    auto* tb = w.findChild<QToolBar*>(QStringLiteral("acttb1"));
    QVERIFY(tb);
    // Icon-only buttons, so every toolbar action but the separators must have an icon.
    QCOMPARE(tb->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QCOMPARE(nazwyAkcji(tb),
             (QStringList{"actKoniec", "|", "actPokazDim", "actNowyDim", "actEdtDim", "|",
                          "actKplDane", "|", "actSendDim", "actDrukDim", "|", "actInfo"}));
    for (const QAction* a : tb->actions())
        QVERIFY2(a->isSeparator() || !a->icon().isNull(), qPrintable(a->objectName()));

    auto* mb = w.findChild<QMenuBar*>(QStringLiteral("actMB1"));
    QVERIFY(mb);
    // actMB1 must be the window's own menu bar.
    QCOMPARE(w.menuBar(), mb);
    QStringList tytuly;
    for (const QAction* a : mb->actions())
        tytuly << a->text();
    QCOMPARE(tytuly, (QStringList{"&Program", "&Dokumentacja"}));
    // Menu 0 is Program and menu 1 is Dokumentacja; each is checked for action names and shown
    // texts, separators included.
    const QList<QAction*> menu = mb->actions();
    QCOMPARE(nazwyAkcji(menu[0]->menu()),
             (QStringList{"actAktual", "|", "actKopia", "actOdtwDane", "|", "actKoniec"}));
    QCOMPARE(tekstyMenu(menu[0]->menu()),
             (QStringList{"&Sprawdź aktualizację", "-", "K&opia bazy danych",
                          "O&dtwarzanie danych z kopii", "-", "&Koniec programu"}));
    QCOMPARE(nazwyAkcji(menu[1]->menu()),
             (QStringList{"actNowyDim", "actEdtDim", "actPokazDim", "actKplDane", "actSendDim",
                          "actDrukDim", "actDrkKontr", "|", "actAnuluj", "actKopiuj"}));
    QCOMPARE(tekstyMenu(menu[1]->menu()),
             (QStringList{"&Nowa dokumentacja", "&Edycja dokumentacji", "&Pokaż szczegóły",
                          "&Sprawdź poprawność danych", "&Wyślij dokumentację", "W&ydrukuj DIM",
                          "&Drukuj kartę kontroli", "-", "&Anuluj dokumentację",
                          "&Kopiuj do nowej dokumentacji"}));
}

void TstMainWindow::actionAttributes_data()
{
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<QString>("kategoria");
    QTest::addColumn<QString>("podpowiedz");
    QTest::addColumn<int>("obraz"); // -1: none
    QTest::addColumn<int>("tag");   // -1: none
    const QString p = QStringLiteral("Program"), d = QStringLiteral("Dokumentacja");
    // An empty tip skips the tip checks; -1 in obraz or tag means no icon or no tag property.
    QTest::newRow("actKoniec") << "actKoniec" << p << "Zakończ program" << 0 << -1;
    QTest::newRow("actAktual") << "actAktual" << p << "" << -1 << -1;
    QTest::newRow("actKopia") << "actKopia" << p << "" << 14 << 0;
    QTest::newRow("actOdtwDane") << "actOdtwDane" << p << "" << 15 << 1;
    QTest::newRow("actInfo") << "actInfo" << p << "" << 16 << -1;
    QTest::newRow("actNowyDim") << "actNowyDim" << d << "Utwórz nową dokumentację" << 1 << 0;
    QTest::newRow("actEdtDim") << "actEdtDim" << d << "Zmień dokumentację" << 2 << 1;
    QTest::newRow("actPokazDim") << "actPokazDim" << d << "pokaż szczegóły" << 5 << 2;
    QTest::newRow("actKplDane") << "actKplDane" << d << "sprawdź poprawność danych" << 9 << -1;
    QTest::newRow("actSendDim") << "actSendDim" << d << "wyślij dokumentację do wydruku" << 7 << -1;
    QTest::newRow("actDrukDim") << "actDrukDim" << d << "wydrukuj DIM" << 8 << -1;
    QTest::newRow("actDrkKontr") << "actDrkKontr" << d << "" << -1 << -1;
    QTest::newRow("actAnuluj") << "actAnuluj" << d << "" << 12 << -1;
    QTest::newRow("actKopiuj") << "actKopiuj" << d << "" << 13 << -1;
}

void TstMainWindow::actionAttributes()
{
    WYMAGAJ_BAZY();
    QFETCH(QString, nazwa);
    QFETCH(QString, kategoria);
    QFETCH(QString, podpowiedz);
    QFETCH(int, obraz);
    QFETCH(int, tag);
    TFormGl w(*m_dbf);
    auto* a = w.findChild<QAction*>(nazwa);
    QVERIFY(a);
    QCOMPARE(a->property("category").toString(), kategoria);
    if (!podpowiedz.isEmpty()) {
        QCOMPARE(a->toolTip(), podpowiedz);
        QCOMPARE(a->statusTip(), podpowiedz);
    }
    QCOMPARE(a->icon().isNull(), obraz < 0);
    if (obraz >= 0) {
        QCOMPARE(a->property("imageIndex").toInt(), obraz);
        // The icon at 24 pixels must equal the picture with that index.
        QCOMPARE(a->icon().pixmap(24).toImage(), Ikony::obraz(obraz).toImage());
    }
    // An action without a tag must not carry the property at all.
    QCOMPARE(a->property("tag").isValid(), tag >= 0);
    if (tag >= 0)
        QCOMPARE(a->property("tag").toInt(), tag);
}

// Every picture: its file, the README's row, and the control that shows it.
void TstMainWindow::iconMapping_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("plik");   // README's file column
    QTest::addColumn<QString>("uzycie"); // README's "Used for" column begins so
    QTest::addColumn<QString>("gdzie");  // action or button; "" for a spare picture

    // Row names join the index and the place, as in 9 actKplDane.
    auto r = [](int i, const char* plik, const char* uzycie, const char* gdzie) {
        QTest::addRow("%d %s", i, gdzie) << i << QString::fromUtf8(plik)
                                         << QString::fromUtf8(uzycie) << QString::fromUtf8(gdzie);
    };
    r(0, "system-log-out.png", "Koniec programu", "actKoniec");
    r(1, "document-new.png", "Nowa dokumentacja", "actNowyDim");
    r(2, "accessories-text-editor.png", "Edycja dokumentacji", "actEdtDim");
    r(3, "document-save.png", "Zapisz", "btnZapisz");
    r(4, "cross", "Anuluj", "btnAnuluj");
    r(5, "document-properties.png", "Pokaż szczegóły", "actPokazDim");
    // Picture 6 is on actPokazDim only after the action is triggered on a shown window, which also
    // changes its text.
    r(6, "go-previous.png", "Pokaż widok listy", "actPokazDim, details shown");
    r(7, "mail-send-receive.png", "Wyślij dokumentację", "actSendDim");
    r(8, "document-print.png", "Wydrukuj DIM", "actDrukDim");
    // A file followed by + tick has something drawn on it: Ikony::plik still names the .png, but
    // its pixels are not compared with the file.
    r(9, "x-office-document.png + tick", "Sprawdź poprawność danych", "actKplDane");
    // An empty place marks a spare picture that nothing in the window uses.
    r(10, "help-browser.png", "(spare)", "");
    r(11, "tick", "OK buttons", "btnOK of TFUserInfo");
    r(12, "process-stop.png", "Anuluj dokumentację", "actAnuluj");
    r(13, "edit-copy.png", "Kopiuj do nowej dokumentacji", "actKopiuj");
    r(14, "package-x-generic.png", "Kopia bazy danych", "actKopia");
    r(15, "edit-undo.png", "Odtwarzanie danych z kopii", "actOdtwDane");
    r(16, "system-users.png", "Informacja o użytkowniku", "actInfo");
}

void TstMainWindow::iconMapping()
{
    QFETCH(int, index);
    QFETCH(QString, plik);
    QFETCH(QString, uzycie);
    QFETCH(QString, gdzie);
    // Tied to the rows of iconMapping_data, so a new picture needs a new row there.
    QCOMPARE(Ikony::kLiczba, 17); // one row above for each picture

    // The README says what the code does.
    const QMap<int, WierszIkony> readme = tabelaIkon();
    QCOMPARE(readme.size(), Ikony::kLiczba);
    QVERIFY(readme.contains(index));
    QCOMPARE(readme[index].plik, plik);
    QVERIFY2(readme[index].uzycie.startsWith(uzycie), qPrintable(readme[index].uzycie));
    QCOMPARE(readme[index].uzycie.contains(QLatin1String("spare")), gdzie.isEmpty());
    // First word of the file column: cross and tick are not .png files, so Ikony::plik must be
    // empty for them.
    const QString zPliku = plik.section(u' ', 0, 0);
    QCOMPARE(Ikony::plik(index), zPliku.endsWith(QLatin1String(".png")) ? zPliku : QString());

    // The picture is the file as it is, unless something is drawn on it.
    const QImage obraz = argb(Ikony::obraz(index).toImage());
    // Only a plain .png name is compared pixel by pixel; a picture with something drawn on it
    // differs from its file.
    if (!plik.contains(u' ') && plik.endsWith(QLatin1String(".png"))) {
        const QImage z(QStringLiteral(TRELIX_IKONY_DIR "/") + plik);
        QVERIFY(!z.isNull());
        QCOMPARE(obraz, argb(z));
    }

    // Everything above runs without the database; only the checks of the window are skipped.
    WYMAGAJ_BAZY();
    TFormGl w(*m_dbf);
    if (gdzie.isEmpty()) {
        // nothing in the window shows a spare picture
        for (const QAction* a : w.findChildren<QAction*>())
            QVERIFY2(a->property("imageIndex") != QVariant(index), qPrintable(a->objectName()));
        return;
    }
    QIcon ikona;
    // btnOK belongs to TFUserInfo, so that form is built and shown to read its button.
    if (gdzie.startsWith(QLatin1String("btnOK"))) {
        TFUserInfo dlg(*m_dbf);
        dlg.show();
        auto* b = dlg.findChild<QPushButton*>(QStringLiteral("btnOK"));
        QVERIFY(b);
        ikona = b->icon();
    } else if (gdzie.startsWith(QLatin1String("btn"))) {
        auto* b = w.findChild<QPushButton*>(gdzie);
        QVERIFY(b);
        ikona = b->icon();
    } else {
        // The action name is the part before any comma.
        auto* a = w.findChild<QAction*>(gdzie.section(u',', 0, 0));
        QVERIFY(a);
        if (gdzie.contains(u',')) {
            // Triggered on a shown window, the action switches to its second state; its text must
            // then be row 6's use and its picture index 6.
            QVERIFY(pokaz(w));
            a->trigger();
            QCOMPARE(a->text(), uzycie);
        }
        QCOMPARE(a->property("imageIndex").toInt(), index);
        ikona = a->icon();
    }
    QVERIFY(!ikona.isNull());
    // The control's icon at kRozmiar must equal the picture itself.
    QCOMPARE(argb(ikona.pixmap(Ikony::kRozmiar).toImage()), obraz);
}

void TstMainWindow::printingLeavesTheListOnTheRecord_data()
{
    QTest::addColumn<QString>("akcja");
    QTest::newRow("DIM") << "actDrukDim";
    QTest::newRow("control card") << "actDrkKontr";
}

void TstMainWindow::printingLeavesTheListOnTheRecord()
{
    // The same skip as WYMAGAJ_BAZY, written out.
    if (!m_dbf)
        QSKIP(qPrintable(m_brakBazy));
    QFETCH(QString, akcja);
    // Status 2 enables printing the DIM; the control card is enabled for every status.
    ustawStat(2);
    QTemporaryDir dir;
    const QString plik = dir.filePath(QStringLiteral("wydruk.pdf"));
    TFormGl w(*m_dbf);
    QStringList komunikaty;
    w.komunikator = [&](const Komunikat& k) { komunikaty << k.tekst; };
    // The print dialog hook sends the output to a PDF file in the temporary directory and returns
    // true, as if confirmed.
    w.dialogDruku = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(plik);
        return true;
    };
    QVERIFY(pokaz(w));
    // Moves to the second row, so the check below shows printing did not move the list to another
    // record.
    w.frame()->grid()->setCurrentIndex(w.frame()->listModel()->index(1, 0));
    const int id = w.frame()->currentId();
    auto* a = w.findChild<QAction*>(akcja);
    QVERIFY(a->isEnabled());
    a->trigger();
    // A PDF over 1000 bytes shows something was printed; on failure the collected messages tell
    // why.
    QVERIFY2(QFileInfo(plik).size() > 1000, qPrintable(komunikaty.join(u'|')));
    QVERIFY(w.frame()->isListOpen());
    QCOMPARE(w.frame()->currentId(), id);
}

void TstMainWindow::backupAndRestoreFromTheWindow()
{
    if (!m_dbf)
        QSKIP(qPrintable(m_brakBazy));
    QTemporaryDir dir;
    const QString arch = dir.filePath(QStringLiteral("Trelix.arch"));
    TFormGl w(*m_dbf);
    QStringList komunikaty;
    w.komunikator = [&](const Komunikat& k) { komunikaty << k.tekst; };
    // Every question is answered with 0.
    w.pytacz = [](const Komunikat&, const QStringList&) { return 0; };
    // Through a server the administrator's password is asked for.
    w.hasloAdministratora = [] { return std::optional<QString>(test::sysdbaPassword()); };
    bool widoczneWDialogu = true;
    // Called with the backup dialog: records whether the window was visible or the database open
    // meanwhile, feeds the archive path to both file dialogs, runs the archive step and closes the
    // dialog.
    w.pokazArchiwizacje = [&](TFArchiw& d) {
        widoczneWDialogu = w.isVisible() || m_dbf->IBDB1.isOpen();
        d.dlgS1 = [&] { return arch; };
        d.dlgO1 = [&] { return arch; };
        d.show();
        d.btnArchClick();
        d.btnKoniecClick();
    };
    QVERIFY(pokaz(w));
    const int id = w.frame()->currentId();
    const QString nazwisko = w.frame()->currentField(QStringLiteral("NAZWISKO")).toString();

    w.findChild<QAction*>(QStringLiteral("actKopia"))->trigger();
    QVERIFY(!widoczneWDialogu); // hidden, the database closed meanwhile
    QCOMPARE(komunikaty, QStringList{QStringLiteral("Kopia bazy wykonana pomyślnie")});
    QVERIFY(w.isVisible());
    // The list reopens once the window is back, possibly later, hence QTRY.
    QTRY_VERIFY(w.frame()->isListOpen());

    db::Attachment a = test::attach(m_params);
    // A change made after the copy, through a separate attachment closed again before restoring.
    a.executeImmediate(QStringLiteral("UPDATE DIM SET NAZWISKO='PO KOPII' WHERE ID=%1").arg(id));
    a.close();
    komunikaty.clear();
    w.findChild<QAction*>(QStringLiteral("actOdtwDane"))->trigger();
    QCOMPARE(komunikaty, QStringList{QStringLiteral("Baza danych odtworzona")});
    QVERIFY(w.isVisible());
    QTRY_VERIFY(w.frame()->isListOpen() && w.frame()->currentId() == id);
    // The restore brings back the surname the record had when copied.
    QCOMPARE(w.frame()->currentField(QStringLiteral("NAZWISKO")).toString(), nazwisko);

    // An archive of an older database: restored, then the program closes.
    const QString stare = dir.filePath(QStringLiteral("2401.arch"));
    // VP is lowered before copying so the archive holds a lower value than the live database, and
    // raised again after the copy.
    m_dbf->IBDB1.executeImmediate(QStringLiteral("UPDATE SYS SET VP=2401"));
    m_dbf->IBDB1.close();
    // Copied with the server's administrator account in server mode, otherwise with the test's own
    // connection.
    const kopia::Baza administrator{
        m_params.database, test::serverMode() ? QStringLiteral("SYSDBA") : m_params.user,
        test::serverMode() ? test::sysdbaPassword() : m_params.password};
    QCOMPARE(int(kopia::utworzKopie(administrator, stare, dir.path(), kopia::Okno{})),
             int(kopia::WynikKopii::Wykonana));
    m_dbf->IBDB1.open(m_params);
    m_dbf->IBDB1.executeImmediate(QStringLiteral("UPDATE SYS SET VP=2402"));
    komunikaty.clear();
    w.pokazArchiwizacje = [&](TFArchiw& d) {
        d.dlgO1 = [&] { return stare; };
        d.show();
        d.btnArchClick();
        d.btnKoniecClick();
    };
    w.findChild<QAction*>(QStringLiteral("actOdtwDane"))->trigger();
    QCOMPARE(komunikaty,
             (QStringList{QStringLiteral("Baza danych odtworzona"),
                          QStringLiteral("Program zostanie zamknięty - uruchom go ponownie")}));
    QVERIFY(!w.isVisible());
    // Puts VP back in the database just restored from the older archive.
    m_dbf->IBDB1.executeImmediate(QStringLiteral("UPDATE SYS SET VP=2402"));
}

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
