// The field rules of the editor page on a small page built here with the
// form's control names: owner texts, post-code typing, production year and
// first-registration period with the emission boxes, VIN, generation,
// fitter, diagnostics, and the tank chain type -> diameter -> capacity ->
// tank on the demo dictionaries (picker, several tanks, no tank, tank 2 on
// its own, multivalve dropped).
#include "common/DemoSesja.h"
#include "common/TestDb.h"

#include "DemoDb.h"

#include "session/UDb.h"
#include "db/Fb.h"
#include "db/Sql.h"
#include "editor/ComboBoxKB.h"
#include "editor/ElemInst.h"
#include "editor/FnpNumericEdit.h"
#include "editor/RadioGroup.h"
#include "editor/ReguleEdytora.h"
#include "editor/SlotEdit.h"
#include "editor/WyswZest.h"

#include <QApplication>
#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using namespace trelix;
using namespace trelix::db;

namespace {

// The three period texts are the items of rgDataPR in this order, so a period index of 0, 1 or 2
// in the tests means the first, second or third text, and -1 means no item chosen.
const QString kDo1995 = QStringLiteral("do 30-06-1995");
const QString kMiedzy = QStringLiteral("między 01-07-1995 a 30-04-2004");
const QString kPo2004 = QStringLiteral("po 30-04-2004");

// Demo multivalves: one of kind 1 and one of kind 2.
const QString kWielozawor1 = QStringLiteral("Wielozawór cylindryczny WC-0° Gazomex");  // IDP 1
// The kind 2 text is paired with ID 10 in multivalveAfterTankChange_data, and the kind 1 text with
// ID 1, so a case can check that text and ID are dropped or kept together.
const QString kWielozawor2 = QStringLiteral("Wielozawór cylindryczny WC-90° Gazomex"); // IDP 2

// The editor page's controls that the rules use, named as on the form.
QWidget* zbudujStrone(const QVector<TaProd>& typy)
{
    // The caller owns the returned root (here through m_root). Every control is parented to it
    // through the layout, so resetting m_root deletes the whole page.
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("ts2"));
    auto* lay = new QVBoxLayout(root);
    // dodaj both names a widget and adds it to the layout. Lookups by object name under root, such
    // as p<T>(), find only controls added this way, so each name must match exactly, including
    // case.
    const auto dodaj = [&](QWidget* w, const char* nazwa) {
        w->setObjectName(QString::fromLatin1(nazwa));
        lay->addWidget(w);
    };
    // These plain text boxes have no length limit, so ownerTexts and copyOwner can put in texts of
    // any length.
    for (const char* n : {"ENazwisko", "EImie", "EMiasto", "EUlica", "EPrzeszkol", "EVin",
                          "EErrBenz", "EOsMontStan"})
        dodaj(new QLineEdit, n);
    // The limit of 6 is room for two digits, the dash and three digits, e.g. "12-345". That is why
    // the "seventh character dropped" row ends at six characters.
    auto* kod = new QLineEdit;
    kod->setMaxLength(6);
    dodaj(kod, "EKodP");
    // With 4 characters at most, "2x0-0 5" in yearKeys can only end as four digits.
    auto* rok = new QLineEdit;
    rok->setMaxLength(4);
    dodaj(rok, "ERokP");
    dodaj(new QPushButton, "btnKopOsP");

    // The empty first item makes index 0 the "empty" row of generation_data. Items 1 to 3 are the
    // rows that follow.
    auto* gener = new TComboBoxKB;
    gener->addItems({QString(), QStringLiteral("I generacja"), QStringLiteral("II generacja"),
                     QStringLiteral("IV generacja")});
    dodaj(gener, "EGener");
    auto* mont = new TComboBoxKB;
    mont->setEditable(true);
    // The box is editable so fitter() can type a name into its line edit.
    dodaj(mont, "EOsMont");

    // Both tanks get the same type list in m_typy order, so indeksTypu() gives an index that fits
    // either combo. Index -1 leaves a tank with no type at the start of each case.
    for (int n = 1; n <= 2; ++n) {
        auto* typ = new TComboBoxKB;
        for (const TaProd& t : typy)
            typ->addItem(t.Nazwa);
        typ->setCurrentIndex(-1);
        dodaj(typ, n == 1 ? "EZbTyp1" : "EZbTyp2");
        // Diameter and capacity are editable so wybierzZbiornik can put in texts that are not list
        // items, such as "200 OR 1=1".
        auto* sr = new TComboBoxKB;
        sr->setEditable(true);
        dodaj(sr, n == 1 ? "EZbSr1" : "EZbSr2");
        auto* poj = new TComboBoxKB;
        poj->setEditable(true);
        dodaj(poj, n == 1 ? "EZbPoj1" : "EZbPoj2");
    }
    // Each slot box is tagged with its slot constant. Tank 1's box is named with a lower-case "e",
    // unlike tank 2's, and every lookup of it uses that spelling.
    const std::array<std::pair<const char*, int>, 8> sloty = {{{"eZbNazwa1", sZbiornik1},
                                                               {"EZbNazwa2", sZbiornik2},
                                                               {"EWieloz1", sWieloz1},
                                                               {"EWieloz2", sWieloz2},
                                                               {"EECU", sECU},
                                                               {"EWtrysk", sWtrysk},
                                                               {"ESCG", sSCG},
                                                               {"EFiltrFl", sFiltrFl}}};
    for (const auto& [nazwa, slot] : sloty) {
        auto* s = new SlotEdit;
        s->setTag(slot);
        dodaj(s, nazwa);
    }
    // The items are in period order, which fixes the meaning of the indexes used by yearOnLeaving
    // and period.
    auto* rg = new TRadioGroup;
    rg->setItems({kDo1995, kMiedzy, kPo2004});
    rg->setColumns(2);
    dodaj(rg, "rgDataPR");
    // The two diagnostics buttons are given no group, so the automatic exclusivity of radio
    // buttons under the same parent ties them together.
    dodaj(new QRadioButton(QStringLiteral("brak zapisanych błędów")), "rbKontrolaPdMIDS0");
    dodaj(new QRadioButton(QStringLiteral("zapisane błędy")), "rbKontrolaPdMIDS1");
    // There is one numeric box per entry of regula::kNazwyEmisji, named after it. Names containing
    // "HC" (in any case) get 0 decimals and the rest get 2. Every box starts at 0, so a case that
    // sets no value sees 0.
    for (int i = 0; i < regula::kEmisji; ++i) {
        auto* e = new TFnpNumericEdit;
        const QString n = QString::fromLatin1(regula::kNazwyEmisji[size_t(i)]);
        e->setDecimals(n.contains(QLatin1String("HC"), Qt::CaseInsensitive) ? 0 : 2);
        e->setBrakMinus(true);
        e->setValue(0);
        dodaj(e, regula::kNazwyEmisji[size_t(i)]);
    }
    return root;
}

// This reads the background from the widget's own palette, where the rules set it. It is compared
// with regula::kKolorWymagany, regula::kKolorVin or oknaDla().
QColor tlo(const QWidget* w)
{
    return w->palette().color(QPalette::Base);
}

// This is the Base colour the application palette gives this widget. The tests treat it as the
// unmarked colour ("O" in the colour strings).
QColor oknaDla(const QWidget* w)
{
    return QApplication::palette(w).color(QPalette::Base);
}

// The combo's item texts are collected in order, so a whole list can be compared at once,
// including its order.
QStringList pozycje(const QComboBox* cb)
{
    QStringList s;
    for (int i = 0; i < cb->count(); ++i)
        s << cb->itemText(i);
    return s;
}

// A focus-out event goes straight to the widget without moving real focus, so the leaving rule
// runs with the reason the case chooses. The default Tab reason counts as leaving, while
// ActiveWindowFocusReason is checked as not leaving.
void wyjdz(QWidget* w, Qt::FocusReason r = Qt::TabFocusReason)
{
    QFocusEvent e(QEvent::FocusOut, r);
    QCoreApplication::sendEvent(w, &e);
}

// Types a text as keystrokes (any letters, unlike QTest::keyClicks).
void pisz(QWidget* w, const QString& tekst)
{
    // Each character is sent as a press and a release, with Key_unknown and the character as the
    // event text. This way widgets that read the text see letters such as "ń" in "Piotr
    // Zieliński".
    for (const QChar c : tekst) {
        QKeyEvent wcisniety(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &wcisniety);
        QKeyEvent puszczony(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &puszczony);
    }
}

using Wartosci = QList<double>; // the ten emission boxes in regula::Emisja order

} // namespace

// init() gives each case a fresh page, ElemInst and ReguleEdytora, so no values, colours or
// messages carry over between cases or data rows. Cases that need the demo dictionaries skip when
// m_bezBazy holds a reason.
class TstReguly : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void ownerTexts_data();
    void ownerTexts();
    void copyOwner_data();
    void copyOwner();
    void postCodeTyping_data();
    void postCodeTyping();
    void yearKeys();

    void yearOnLeaving_data();
    void yearOnLeaving();
    void period_data();
    void period();
    void periodRuleAlone_data();
    void periodRuleAlone();

    void vin_data();
    void vin();
    void generation_data();
    void generation();
    void fitter_data();
    void fitter();
    void diagnostics();

    void tankLists();
    void tankChain_data();
    void tankChain();
    void tankChainByTheUser();
    void secondTankOnItsOwn();
    void multivalveAfterTankChange_data();
    void multivalveAfterTankChange();

private:
    // A missing name stops the whole run through qFatal instead of failing one case, because the
    // caller would otherwise dereference a null pointer.
    template <typename T> T* p(const char* nazwa) const
    {
        auto* w = m_root->findChild<T*>(QString::fromLatin1(nazwa));
        if (!w)
            qFatal("no control %s", nazwa);
        return w;
    }
    // This returns box i in regula::Emisja order, the same order as the Wartosci lists.
    TFnpNumericEdit* emisja(int i) const
    {
        return p<TFnpNumericEdit>(regula::kNazwyEmisji[size_t(i)]);
    }
    // Entries missing from w read as 0 through QList::value, so a short list sets the remaining
    // boxes to 0.
    void ustawWartosci(const Wartosci& w);
    Wartosci wartosci() const;
    // Tank n: type by its ID, then diameter and capacity chosen from the
    // lists when there, typed otherwise; each step runs its rule.
    void wybierzZbiornik(int n, int typ, const QString& d, const QString& v);
    // Besides the rules' flag, both tank name boxes are put in show mode when not editing, as in
    // tankChain's show rows.
    void trybEdycji(bool edycja);
    // The result is the position of the type with this ID in m_typy, which is also its index in
    // both type combos. It is -1 when there is no such type, and that leaves the combo with no
    // choice.
    int indeksTypu(int id) const;
    // This answers in place of the picker dialog. It records what was listed and accepts row
    // m_wybierz, or rejects when that row does not exist.
    int picker(TFWyswZest& d);

    test::DemoSesja m_fx;
    // This is non-empty only when the demo session could not be created. The tank cases skip with
    // it as the reason, and the cases without a database still run.
    QString m_bezBazy;
    TFDbf* m_dbf = nullptr;
    // The tank types are read once for the whole run. The page builder and the rules both read
    // this same vector.
    QVector<TaProd> m_typy;

    std::unique_ptr<QWidget> m_root;
    std::unique_ptr<ElemInst> m_elem;
    std::unique_ptr<ReguleEdytora> m_r;
    QStringList m_komunikaty;
    // These are the widgets the rules asked to focus, in order. yearOnLeaving checks whether the
    // year box is among them.
    QList<QWidget*> m_fokus;

    // what the picker saw, and the row it chooses
    int m_pokazan = 0;
    // These are the IDs of every row shown to the picker, appended on each call, so two calls
    // would list both sets.
    QList<int> m_lista;
    // This is the row the picker accepts. Any value at or past the row count makes it cancel, as
    // the 99 in "four, picker cancelled" does.
    int m_wybierz = 0;
};

// When the demo session cannot be created, only the reason is kept. m_dbf stays null, so init()
// sets no transaction and the tank cases skip.
void TstReguly::initTestCase()
{
    if (!m_fx.utworz(0)) {
        m_bezBazy = m_fx.unavailable();
        return;
    }
    m_dbf = &m_fx.sesja();
    // Each TaProd gets the ID from column 0, its own position in m_typy (the size before append),
    // and the name from column 1. For example, the third row read gets position 2.
    Statement q(m_dbf->IBT1, sql::selectTypyZbiornikow());
    ResultSet rs = q.open();
    while (rs.next())
        m_typy.append(TaProd{rs.field(0).asInt(), int(m_typy.size()), rs.field(1).asString()});
    rs.close();
    // The read runs on IBT1, the same transaction the rules are given in init(), and it is
    // committed once the rows are read.
    m_dbf->IBT1.commit();
}

void TstReguly::cleanupTestCase()
{
    // m_dbf points into the session that m_fx owns, so it is cleared before that session is
    // closed.
    m_dbf = nullptr;
    m_fx.zamknij();
}

void TstReguly::init()
{
    // The order is fixed: the page comes first, then ElemInst, then the rules, which are built
    // from both of them. The transaction is only given when a session exists.
    m_root.reset(zbudujStrone(m_typy));
    m_elem = std::make_unique<ElemInst>();
    if (m_dbf)
        m_elem->setTransakcja(&m_dbf->IBT1);
    // Every picker call of ElemInst goes to picker(). ElemInst's messages are all recorded with
    // the "Błąd: " prefix.
    m_elem->PokazWybor = [this](TFWyswZest& d) { return picker(d); };
    m_elem->komunikator = [this](const Komunikat& k) {
        m_komunikaty << QStringLiteral("Błąd: ") + k.tekst;
    };
    // The rules get the tank types through a function returning m_typy by reference, so they read
    // the list loaded in initTestCase.
    m_r = std::make_unique<ReguleEdytora>(m_root.get(), *m_elem,
                                          [this]() -> const QVector<TaProd>& { return m_typy; });
    // Errors of the rules are marked as the slots' errors are.
    m_r->komunikator = [this](const Komunikat& k) {
        // Only messages with the error icon get the "Błąd: " prefix. Other messages are recorded
        // as they are, which is the form the expected lists in the data rows are written in.
        m_komunikaty << (k.ikona == Ikona::Blad ? QStringLiteral("Błąd: ") + k.tekst : k.tekst);
    };
    m_r->UstawFokus = [this](QWidget* w) { m_fokus << w; };
    // The callbacks are set before podlacz(), and the lists are cleared after it. Anything
    // reported while the rules attach is therefore dropped, and each case starts with nothing
    // recorded.
    m_r->podlacz();
    m_komunikaty.clear();
    m_fokus.clear();
    // The picker state is reset so m_pokazan and m_lista count only this case's calls.
    m_pokazan = 0;
    m_lista.clear();
    m_wybierz = 0;
}

void TstReguly::cleanup()
{
    // Cleanup runs in reverse order of creation: the rules and ElemInst, which were given the
    // page's controls, are destroyed before the page itself.
    m_r.reset();
    m_elem.reset();
    m_root.reset();
}

void TstReguly::ustawWartosci(const Wartosci& w)
{
    for (int i = 0; i < regula::kEmisji; ++i)
        emisja(i)->setValue(w.value(i));
}

// The values are read back in regula::Emisja order, the same order as the Wartosci rows of
// period_data.
Wartosci TstReguly::wartosci() const
{
    Wartosci w;
    for (int i = 0; i < regula::kEmisji; ++i)
        w << emisja(i)->value();
    return w;
}

void TstReguly::trybEdycji(bool edycja)
{
    // Only the rules' flag and the two tank name boxes follow the mode. The other slot boxes keep
    // whatever the rules set.
    m_r->trybEdycji = edycja;
    for (const char* n : {"eZbNazwa1", "EZbNazwa2"})
        p<SlotEdit>(n)->setShowMode(!edycja);
}

int TstReguly::indeksTypu(int id) const
{
    for (int i = 0; i < m_typy.size(); ++i)
        if (m_typy[i].ID == id)
            return i;
    return -1;
}

void TstReguly::wybierzZbiornik(int n, int typ, const QString& d, const QString& v)
{
    // The tank number is appended to the base name, so n = 2 gives "EZbTyp2". The
    // EZbTyp1Change-style rules take n to pick the tank.
    const auto nazwa = [n](const char* s) { return QByteArray(s) + QByteArray::number(n); };
    auto* cbTyp = p<QComboBox>(nazwa("EZbTyp").constData());
    auto* cbSr = p<QComboBox>(nazwa("EZbSr").constData());
    auto* cbPoj = p<QComboBox>(nazwa("EZbPoj").constData());
    // The text is chosen as a list item when present and typed as edit text when not. Signals are
    // blocked, so only the explicit rule call after it runs, and only once.
    const auto ustaw = [](QComboBox* cb, const QString& t) {
        const QSignalBlocker b(cb);
        const int i = cb->findText(t);
        if (i >= 0)
            cb->setCurrentIndex(i);
        else
            cb->setEditText(t);
    };
    {
        // The type is set with signals blocked, and EZbTyp1Change(n) is called directly. The same
        // happens for the diameter and then the capacity, so each rule runs once, in the order
        // type, diameter, capacity, after its own control already holds the value.
        const QSignalBlocker b(cbTyp);
        cbTyp->setCurrentIndex(indeksTypu(typ));
    }
    m_r->EZbTyp1Change(n);
    ustaw(cbSr, d);
    m_r->EZbSr1Change(n);
    ustaw(cbPoj, v);
    m_r->EZbPoj1Change(n);
}

int TstReguly::picker(TFWyswZest& d)
{
    // fetchMore is repeated until nothing is left, so m_lista holds every row and not just the
    // first batch. The dialog is only accepted after the chosen row is made current in the name
    // column.
    ++m_pokazan;
    WyborModel* m = d.model();
    while (m->canFetchMore())
        m->fetchMore();
    for (int r = 0; r < m->rowCount(); ++r)
        m_lista << m->wiersz(r).id;
    // The dialog is rejected without touching its selection. With four rows and m_wybierz = 99,
    // this is the cancelled case.
    if (m_wybierz >= m->rowCount())
        return QDialog::Rejected;
    d.grid()->setCurrentIndex(m->index(m_wybierz, WyborModel::kNazwa));
    d.done(QDialog::Accepted);
    return QDialog::Accepted;
}

// ------------------------------------------------------------- owner

void TstReguly::ownerTexts_data()
{
    // A row names the box, the text put in it, the focus reason for leaving, and the text expected
    // afterwards.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::addColumn<QString>("expected");

    // Leaving by Tab, mouse or Backtab removes control characters such as tab, CR, LF, \x01 and
    // \x1f. Blanks and Polish letters stay, and leaving by window switch changes nothing.
    QTest::newRow("tab in surname") << "ENazwisko"
                                    << "Kowal\tski" << Qt::TabFocusReason << "Kowalski";
    QTest::newRow("pasted lines in first name")
        << "EImie"
        << "Jan\r\nMaria" << Qt::MouseFocusReason << "JanMaria";
    QTest::newRow("other control characters in town")
        << "EMiasto" << QStringLiteral("\x01Łódź\x1f") << Qt::TabFocusReason << "Łódź";
    QTest::newRow("street: blanks and Polish letters stay")
        << "EUlica"
        << " ul. Źródlana 3 " << Qt::BacktabFocusReason << " ul. Źródlana 3 ";
    QTest::newRow("switching windows is no leaving")
        << "ENazwisko"
        << "A\tB" << Qt::ActiveWindowFocusReason << "A\tB";
}

// The text is set without typing, so only the leaving rule can change it.
void TstReguly::ownerTexts()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(Qt::FocusReason, reason);
    QFETCH(QString, expected);
    auto* e = p<QLineEdit>(box.toLatin1().constData());
    e->setText(text);
    wyjdz(e, reason);
    QCOMPARE(e->text(), expected);
}

// The expected text is "surname first name" joined by one blank, cut to 40 characters and then
// trimmed.
void TstReguly::copyOwner_data()
{
    QTest::addColumn<QString>("nazwisko");
    QTest::addColumn<QString>("imie");
    QTest::addColumn<QString>("expected");
    QTest::newRow("surname and first name") << "Kowalski"
                                            << "Jan"
                                            << "Kowalski Jan";
    QTest::newRow("company name: outer blanks trimmed") << "  Auto-Gaz "
                                                        << ""
                                                        << "Auto-Gaz";
    // 38 "W" plus "ska" is 41 characters. Cut to 40, it loses its last letter and "Anna" never
    // appears.
    const QString dlugie = QString(38, u'W') + QStringLiteral("ska");
    QTest::newRow("cut to 40 before trimming") << dlugie << "Anna" << dlugie.left(40);
    // 39 "x", a blank and "Ewa" cut to 40 is the 39 "x" plus a blank. Trimming the blank leaves
    // exactly the surname.
    QTest::newRow("cut at the blank") << QString(39, u'x') << "Ewa" << QString(39, u'x');
}

// EPrzeszkol is preset to another text, so a click that writes nothing fails the comparison.
void TstReguly::copyOwner()
{
    QFETCH(QString, nazwisko);
    QFETCH(QString, imie);
    QFETCH(QString, expected);
    p<QLineEdit>("ENazwisko")->setText(nazwisko);
    p<QLineEdit>("EImie")->setText(imie);
    p<QLineEdit>("EPrzeszkol")->setText(QStringLiteral("poprzedni"));
    p<QPushButton>("btnKopOsP")->click();
    QCOMPARE(p<QLineEdit>("EPrzeszkol")->text(), expected);
}

void TstReguly::postCodeTyping_data()
{
    // Each row starts from a text and caret, presses the keys, and expects a text and caret. The
    // caret counts positions from 0.
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys"); // '\b' is Backspace
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCaret");

    // Five digits typed into an empty box get a dash added after the second one, which leaves the
    // caret at 6 in "12-345".
    QTest::newRow("five digits") << "" << 0 << "12345"
                                 << "12-345" << 6;
    QTest::newRow("dash after two digits") << "" << 0 << "12-345"
                                           << "12-345" << 6;
    QTest::newRow("dash on two digits") << "12" << 2 << "-"
                                        << "12-" << 3;
    QTest::newRow("letters and blanks dropped") << "" << 0 << "a1 b2x3"
                                                << "12-3" << 4;
    QTest::newRow("seventh character dropped") << "" << 0 << "1234567"
                                               << "12-345" << 6;
    // In a full code a digit overwrites instead of inserting. "9" at caret 0 replaces "1", and the
    // caret moves to 1.
    QTest::newRow("digit at the start overwrites") << "12-345" << 0 << "9"
                                                   << "92-345" << 1;
    // At caret 2, on the dash, "7" skips it and overwrites the "3". The caret ends at 4, after the
    // new digit.
    QTest::newRow("digit before the dash jumps it") << "12-345" << 2 << "7"
                                                    << "12-745" << 4;
    QTest::newRow("dash on the dash stays one") << "12-345" << 2 << "-"
                                                << "12-345" << 3;
    QTest::newRow("overwrite the last digits") << "12-345" << 3 << "98"
                                               << "12-985" << 5;
    QTest::newRow("backspace passes") << "12-3" << 4 << "\b\b"
                                      << "12" << 2;
    // Three backspaces from "12-3" remove "3", the dash and "2", leaving "1". Typing "4" then "5"
    // puts the dash back, giving "14-5" with the caret at 4.
    QTest::newRow("retype after backspace") << "12-3" << 4 << "\b\b\b45"
                                            << "14-5" << 4;
}

void TstReguly::postCodeTyping()
{
    QFETCH(QString, start);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QFETCH(int, expectedCaret);
    auto* e = p<QLineEdit>("EKodP");
    e->setText(start);
    e->setCursorPosition(caret);
    // Characters other than the Backspace marker are sent through toLatin1, which covers the ASCII
    // keys used in the rows.
    for (const QChar c : keys) {
        if (c == u'\b')
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClick(e, c.toLatin1());
    }
    QCOMPARE(e->text(), expected);
    QCOMPARE(e->cursorPosition(), expectedCaret);
}

void TstReguly::yearKeys()
{
    auto* e = p<QLineEdit>("ERokP");
    // Letters, dashes and blanks are refused as they are typed, so only the four digits remain.
    // Backspace still removes the last one.
    QTest::keyClicks(e, QStringLiteral("2x0-0 5"));
    QCOMPARE(e->text(), QStringLiteral("2005"));
    QTest::keyClick(e, Qt::Key_Backspace);
    QCOMPARE(e->text(), QStringLiteral("200"));
}

// ------------------------------------------------------------- year and period

void TstReguly::yearOnLeaving_data()
{
    // okres is the period before leaving (-1 is none), and okresPo is the one expected after.
    // fokus tells whether the rules must ask to focus the year box again.
    QTest::addColumn<QString>("rok");
    QTest::addColumn<int>("okres");
    QTest::addColumn<QStringList>("komunikaty");
    QTest::addColumn<int>("okresPo");
    QTest::addColumn<bool>("fokus");

    // The upper bound follows the current year at run time, so these two rows keep their meaning
    // in any year.
    const QString nastepny = QString::number(QDate::currentDate().year() + 1);
    const QString biezacy = QString::number(QDate::currentDate().year());
    // 1949 is refused and 1950 is accepted. "next year" is refused but still moves the period to
    // the third item, just like the current year.
    QTest::newRow("1949") << "1949" << -1 << QStringList{regula::kZlyRok} << -1 << true;
    QTest::newRow("1950") << "1950" << -1 << QStringList{} << -1 << false;
    QTest::newRow("next year") << nastepny << -1 << QStringList{regula::kZlyRok} << 2 << true;
    QTest::newRow("this year") << biezacy << -1 << QStringList{} << 2 << false;
    QTest::newRow("2005 moves the period") << "2005" << -1 << QStringList{} << 2 << false;
    QTest::newRow("2005 with the first period") << "2005" << 0 << QStringList{} << 2 << false;
    // A 2004 year keeps the second period, while 2005 moves either an empty or a first period to
    // the third.
    QTest::newRow("2004 with the second period") << "2004" << 1 << QStringList{} << 1 << false;
    // 1996 with the first period is reported and sent back for focus, but the period is not moved
    // here. period_data's row with the same inputs expects a move when the period is chosen.
    QTest::newRow("1996 with the first period")
        << "1996" << 0 << QStringList{regula::kRokPoRejestracji} << 0 << true;
    QTest::newRow("1995 with the first period") << "1995" << 0 << QStringList{} << 0 << false;
    // A non-number keeps the period and is reported. An empty year is neither reported nor moved.
    QTest::newRow("not a number") << "19x" << 0 << QStringList{regula::kZlyRok} << 0 << true;
    QTest::newRow("empty") << "" << 1 << QStringList{} << 1 << false;
}

void TstReguly::yearOnLeaving()
{
    QFETCH(QString, rok);
    QFETCH(int, okres);
    QFETCH(QStringList, komunikaty);
    QFETCH(int, okresPo);
    QFETCH(bool, fokus);
    auto* rg = p<TRadioGroup>("rgDataPR");
    rg->setItemIndex(okres);
    m_komunikaty.clear();
    auto* e = p<QLineEdit>("ERokP");
    // The period is chosen before the year is set, so only leaving the year box can change it.
    e->setText(rok);
    wyjdz(e);
    QCOMPARE(m_komunikaty, komunikaty);
    QCOMPARE(rg->itemIndex(), okresPo);
    QCOMPARE(m_fokus.contains(e), fokus);
    QCOMPARE(e->text(), rok); // the text stays
}

void TstReguly::period_data()
{
    QTest::addColumn<QString>("rok");
    // przed and po are the ten boxes before choosing the period and after it. kolory holds one
    // character per box in the same order.
    QTest::addColumn<Wartosci>("przed");
    QTest::addColumn<int>("okres");
    QTest::addColumn<int>("okresPo");
    QTest::addColumn<QStringList>("komunikaty");
    QTest::addColumn<Wartosci>("po");
    // per box: W required colour, O window colour, . not checked
    QTest::addColumn<QString>("kolory");

    //              COJ  HCJ  COP   HCP  LAM   COJB HCJB COPB HCPB LPB
    const Wartosci zera{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // pelne has a value above 0 in every box, and brak has -1 in every box. A -1 is the "not
    // applicable" value, shown as "-".
    const Wartosci pelne{0.5, 120, 0.3, 80, 1.01, 0.6, 150, 0.4, 90, 1.02};
    const Wartosci brak{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

    // The first period sets every box except 0 and 5 to -1, and keeps those two as they are. The
    // message appears only when a value above 0 was removed, so the row with all zeros has none.
    QTest::newRow("first period, HC at idle 120")
        << "1990" << Wartosci{0.5, 120, 0, 0, 0, 0.6, 0, 0, 0, 0} << 0 << 0
        << QStringList{regula::kUsunieteHcLambdaCo}
        << Wartosci{0.5, -1, -1, -1, -1, 0.6, -1, -1, -1, -1} << ".OOOO.OOOO";
    QTest::newRow("first period, all measured")
        << "1990" << pelne << 0 << 0 << QStringList{regula::kUsunieteHcLambdaCo}
        << Wartosci{0.5, -1, -1, -1, -1, 0.6, -1, -1, -1, -1} << ".OOOO.OOOO";
    QTest::newRow("first period, nothing to remove")
        << "1990" << zera << 0 << 0 << QStringList{}
        << Wartosci{0, -1, -1, -1, -1, 0, -1, -1, -1, -1} << ".OOOO.OOOO";
    // Only box 9 holds a value (1.0), and that alone is enough for the message.
    QTest::newRow("first period, lambda on petrol only")
        << "1990" << Wartosci{0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0} << 0 << 0
        << QStringList{regula::kUsunieteHcLambdaCo}
        << Wartosci{0, -1, -1, -1, -1, 0, -1, -1, -1, -1} << ".OOOO.OOOO";
    // The third period sets boxes 1, 3, 6 and 8 to -1 and keeps the rest. Their colours become "W"
    // for boxes 2, 4, 7 and 9.
    QTest::newRow("third period removes HC")
        << "2010" << pelne << 2 << 2 << QStringList{regula::kUsunieteHc}
        << Wartosci{0.5, -1, 0.3, -1, 1.01, 0.6, -1, 0.4, -1, 1.02} << ".OWOW.OWOW";
    // After all -1, the boxes that apply become 0 with no message. Box 5 stays -1 here and in the
    // second period row below.
    QTest::newRow("third period after the first")
        << "2010" << brak << 2 << 2 << QStringList{} << Wartosci{0, -1, 0, -1, 0, -1, -1, 0, -1, 0}
        << ".OWOW.OWOW";
    QTest::newRow("second period after the first")
        << "2000" << brak << 1 << 1 << QStringList{} << Wartosci{0, 0, 0, 0, 0, -1, 0, 0, 0, 0}
        << ".WWWW.WWWW";
    QTest::newRow("second period keeps values")
        << "2000" << pelne << 1 << 1 << QStringList{} << pelne << ".WWWW.WWWW";
    // The year moves the period from the first to the third item. The year message comes before
    // the HC message, in that order.
    QTest::newRow("1996 with the first period moves to the third")
        << "1996" << pelne << 0 << 2 << QStringList{regula::kRokPoRejestracji, regula::kUsunieteHc}
        << Wartosci{0.5, -1, 0.3, -1, 1.01, 0.6, -1, 0.4, -1, 1.02} << ".OWOW.OWOW";
    QTest::newRow("1995 with the first period stays")
        << "1995" << zera << 0 << 0 << QStringList{}
        << Wartosci{0, -1, -1, -1, -1, 0, -1, -1, -1, -1} << ".OOOO.OOOO";
    // 2005 moves a second period to the third item. Only the HC message appears, because pelne had
    // HC values to remove.
    QTest::newRow("2005 with the second period moves without a warning")
        << "2005" << pelne << 1 << 2 << QStringList{regula::kUsunieteHc}
        << Wartosci{0.5, -1, 0.3, -1, 1.01, 0.6, -1, 0.4, -1, 1.02} << ".OWOW.OWOW";
}

void TstReguly::period()
{
    QFETCH(QString, rok);
    QFETCH(Wartosci, przed);
    QFETCH(int, okres);
    QFETCH(int, okresPo);
    QFETCH(QStringList, komunikaty);
    QFETCH(Wartosci, po);
    QFETCH(QString, kolory);

    // The year is set before the period is chosen, since the "1996" and "2005" rows expect it to
    // move the choice.
    p<QLineEdit>("ERokP")->setText(rok);
    ustawWartosci(przed);
    // Every box is disabled first, so the isEnabled check below proves the rule enabled each one.
    for (int i = 0; i < regula::kEmisji; ++i)
        emisja(i)->setEnabled(false);
    auto* rg = p<TRadioGroup>("rgDataPR");
    rg->setItemIndex(okres); // a choice by code runs the rule as a click does
    QCOMPARE(rg->itemIndex(), okresPo);
    QCOMPARE(m_komunikaty, komunikaty);
    QCOMPARE(wartosci(), po);
    for (int i = 0; i < regula::kEmisji; ++i) {
        TFnpNumericEdit* e = emisja(i);
        QVERIFY2(e->isEnabled(), regula::kNazwyEmisji[size_t(i)]);
        if (kolory[i] == u'W')
            QVERIFY2(tlo(e) == regula::kKolorWymagany, regula::kNazwyEmisji[size_t(i)]);
        else if (kolory[i] == u'O')
            QVERIFY2(tlo(e) == oknaDla(e), regula::kNazwyEmisji[size_t(i)]);
    }
    // A not-applicable box shows "-".
    if (po[regula::eHCJal] == -1)
        QCOMPARE(emisja(regula::eHCJal)->text(), QStringLiteral("-"));
}

// Here the rule is called directly with an array, without widgets. okres -1 means no period.
void TstReguly::periodRuleAlone_data()
{
    QTest::addColumn<int>("okres");
    QTest::addColumn<Wartosci>("przed");
    QTest::addColumn<QString>("komunikat");
    QTest::addColumn<Wartosci>("po");

    const double nan = std::nan("");
    // A box holding no number is neither -1 nor above 0: it is only
    // replaced where the period replaces every value.
    QTest::newRow("first period, text that is no number")
        << 0 << Wartosci{nan, nan, 0, 0, 0, 0, 0, 0, 0, 0} << QString()
        << Wartosci{nan, -1, -1, -1, -1, 0, -1, -1, -1, -1};
    // With no period, only box 0 goes from -1 to 0, and every other box keeps its -1.
    QTest::newRow("no period: only CO at idle on gas")
        << -1 << Wartosci{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1} << QString()
        << Wartosci{0, -1, -1, -1, -1, -1, -1, -1, -1, -1};
}

void TstReguly::periodRuleAlone()
{
    QFETCH(int, okres);
    QFETCH(Wartosci, przed);
    QFETCH(QString, komunikat);
    QFETCH(Wartosci, po);
    // The array is zero-initialised and then filled from przed.
    std::array<double, regula::kEmisji> w{};
    for (int i = 0; i < regula::kEmisji; ++i)
        w[size_t(i)] = przed[i];
    const regula::WynikOkresu r = regula::regulaOkresu(okres, w);
    QCOMPARE(r.komunikat, komunikat);
    for (int i = 0; i < regula::kEmisji; ++i) {
        // An entry with no value means the rule leaves that box alone, so the input stands in the
        // comparison. NaN is checked with isnan, since NaN never equals itself.
        const double wynik = r.wartosci[size_t(i)].value_or(przed[i]);
        if (std::isnan(po[i]))
            QVERIFY2(std::isnan(wynik), regula::kNazwyEmisji[size_t(i)]);
        else
            QVERIFY2(wynik == po[i], regula::kNazwyEmisji[size_t(i)]);
    }
}

// ------------------------------------------------------------- vehicle

void TstReguly::vin_data()
{
    // rozowy tells which colour is expected: regula::kKolorVin when true and
    // regula::kKolorWymagany when false.
    QTest::addColumn<QString>("vin");
    QTest::addColumn<QString>("tekstPo");
    QTest::addColumn<bool>("rozowy");
    QTest::addColumn<QStringList>("komunikaty");

    // This is a 17-character sample. left(16) and a trailing "1" give the too-short and too-long
    // rows.
    const QString v17 = QStringLiteral("WVWZZZ1JZXW000001");
    QTest::newRow("17") << v17 << v17 << false << QStringList{};
    QTest::newRow("17 with blanks around") << "  " + v17 + " " << v17 << false << QStringList{};
    QTest::newRow("16") << v17.left(16) << v17.left(16) << true
                        << QStringList{
                               QStringLiteral("Wpisany nr VIN ma długość mniejszą niż 17 znaków!")};
    QTest::newRow("18") << v17 + "1" << v17 + "1" << true
                        << QStringList{
                               QStringLiteral("Wpisany nr VIN ma długość większą niż 17 znaków!")};
    // Blanks alone are trimmed to empty, with no message and the required colour.
    QTest::newRow("blank") << "   "
                           << "" << false << QStringList{};
}

void TstReguly::vin()
{
    QFETCH(QString, vin);
    QFETCH(QString, tekstPo);
    QFETCH(bool, rozowy);
    QFETCH(QStringList, komunikaty);
    auto* e = p<QLineEdit>("EVin");
    {
        // The background is preset to blue, so both expected colours have to be set by the leaving
        // rule.
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, Qt::blue);
        e->setPalette(pal);
    }
    e->setText(vin);
    wyjdz(e);
    QCOMPARE(e->text(), tekstPo);
    QCOMPARE(tlo(e), rozowy ? regula::kKolorVin : regula::kKolorWymagany);
    QCOMPARE(m_komunikaty, komunikaty);
    // Reported once per leaving.
    wyjdz(e);
    // A second leaving with the same text reports again, so the count doubles, and 0 stays 0.
    QCOMPARE(m_komunikaty.size(), 2 * komunikaty.size());
}

void TstReguly::generation_data()
{
    // pozycja is the EGener index chosen, and kolory gives one W or O for each of the four boxes
    // in the order of the nazwy array.
    QTest::addColumn<int>("pozycja");
    QTest::addColumn<QString>("kolory"); // EECU, EWtrysk, ESCG, EFiltrFl
    QTest::newRow("empty") << 0 << "WOOO";
    QTest::newRow("I generacja") << 1 << "OOOO";
    QTest::newRow("II generacja") << 2 << "WOOO";
    QTest::newRow("IV generacja") << 3 << "WWWW";
}

void TstReguly::generation()
{
    QFETCH(int, pozycja);
    QFETCH(QString, kolory);
    auto* gener = p<TComboBoxKB>("EGener");
    // Start from the opposite colours of the expected ones.
    const std::array<const char*, 4> nazwy = {"EECU", "EWtrysk", "ESCG", "EFiltrFl"};
    for (size_t k = 0; k < nazwy.size(); ++k) {
        QWidget* w = p<QWidget>(nazwy[k]);
        QPalette pal = w->palette();
        // Each box starts in the colour opposite to the expected one, so a rule that does nothing
        // fails.
        pal.setColor(QPalette::Base, kolory[int(k)] == u'W' ? Qt::white : regula::kKolorWymagany);
        w->setPalette(pal);
    }
    // The index is set first, and then activated is emitted as the user's choice would do it.
    gener->setCurrentIndex(pozycja);
    emit gener->activated(pozycja); // the user's choice
    for (size_t k = 0; k < nazwy.size(); ++k) {
        QWidget* w = p<QWidget>(nazwy[k]);
        QVERIFY2(tlo(w) == (kolory[int(k)] == u'W' ? regula::kKolorWymagany : oknaDla(w)),
                 nazwy[k]);
    }
}

void TstReguly::fitter_data()
{
    // The rows are matched against monterzy by exact comparison. When two entries have the same
    // name, the later index gives the stanowisko.
    QTest::addColumn<QString>("monter");
    QTest::addColumn<QString>("stanowisko");
    QTest::newRow("one entry") << "Piotr Zieliński"
                               << "Mechanik";
    QTest::newRow("last equal entry wins") << "Jan Nowak"
                                           << "Kierownik";
    QTest::newRow("no match empties") << "Adam Kto"
                                      << "";
    QTest::newRow("case matters") << "jan nowak"
                                  << "";
}

void TstReguly::fitter()
{
    QFETCH(QString, monter);
    QFETCH(QString, stanowisko);
    // Entries 0 and 6 both hold the same name, so typing it must give 6's "Kierownik". Entries not
    // set here keep their defaults.
    m_r->monterzy[0] = {QStringLiteral("Jan Nowak"), QStringLiteral("Monter")};
    m_r->monterzy[2] = {QStringLiteral("Piotr Zieliński"), QStringLiteral("Mechanik")};
    m_r->monterzy[6] = {QStringLiteral("Jan Nowak"), QStringLiteral("Kierownik")};
    // EOsMontStan is preset to "stare", so an expected empty text proves the rule cleared it.
    p<QLineEdit>("EOsMontStan")->setText(QStringLiteral("stare"));
    auto* cb = p<TComboBoxKB>("EOsMont");
    // Typed by the user.
    cb->setFocus();
    cb->lineEdit()->clear();
    // pisz is used so the Polish letter in a name arrives as a key event, like the user's typing.
    pisz(cb->lineEdit(), monter);
    QCOMPARE(p<QLineEdit>("EOsMontStan")->text(), stanowisko);
}

void TstReguly::diagnostics()
{
    auto* err = p<QLineEdit>("EErrBenz");
    // EErrBenz is enabled exactly while rbKontrolaPdMIDS1 is checked, whether the check comes by
    // code, by the other button or by a click.
    auto* rb0 = p<QRadioButton>("rbKontrolaPdMIDS0");
    auto* rb1 = p<QRadioButton>("rbKontrolaPdMIDS1");
    err->setEnabled(false);
    rb1->setChecked(true); // by code, too
    QVERIFY(err->isEnabled());
    rb0->setChecked(true);
    QVERIFY(!err->isEnabled());
    rb1->click();
    QVERIFY(err->isEnabled());
    // A checked auto-exclusive radio button ignores setChecked(false), so exclusivity is turned
    // off first to uncheck it alone.
    rb1->setAutoExclusive(false);
    rb1->setChecked(false);
    QVERIFY(!err->isEnabled());
}

// ------------------------------------------------------------- tanks

void TstReguly::tankLists()
{
    // This and the other tank cases need the demo dictionaries, so they skip with the reason kept
    // in initTestCase.
    if (!m_bezBazy.isEmpty())
        QSKIP(qPrintable(m_bezBazy));
    auto* sr = p<TComboBoxKB>("EZbSr1");
    auto* poj = p<TComboBoxKB>("EZbPoj1");
    trybEdycji(true);
    // Type 1 and diameter 200 are chosen with an empty capacity, so the capacity list is filled
    // but nothing is chosen from it.
    wybierzZbiornik(1, 1, QStringLiteral("200"), QString());
    QCOMPARE(pozycje(sr).first(), QStringLiteral("200"));
    QVERIFY(pozycje(sr).contains(QStringLiteral("244")));
    QCOMPARE(sr->currentText(), QStringLiteral("200"));
    // Inactive tanks (13 at 35,0 is, 14 is not) count only when active.
    QCOMPARE(pozycje(poj), (QStringList{"20,0", "25,0", "28,0", "30,0", "32,0", "35,0"}));
    QVERIFY(!sr->isReadOnly());
    QVERIFY(!poj->isReadOnly());
    QVERIFY(poj->isEditable());
    QCOMPARE(poj->currentText(), QString());

    // The remembered capacity is chosen again under a new diameter when it
    // is there, the text emptied when not.
    {
        const QSignalBlocker b(poj);
        // The capacity is chosen with signals blocked, so EZbSr1Change below is the only rule that
        // runs. It must keep "25,0" under 244 and empty the text under 250.
        poj->setCurrentIndex(poj->findText(QStringLiteral("25,0")));
    }
    {
        const QSignalBlocker b(sr);
        sr->setCurrentIndex(sr->findText(QStringLiteral("244")));
    }
    m_r->EZbSr1Change(1);
    QCOMPARE(poj->currentText(), QStringLiteral("25,0"));
    {
        const QSignalBlocker b(sr);
        sr->setCurrentIndex(sr->findText(QStringLiteral("250")));
    }
    m_r->EZbSr1Change(1);
    QVERIFY(!pozycje(poj).contains(QStringLiteral("25,0")));
    QCOMPARE(poj->currentText(), QString());

    // No type: both lists empty and read-only, the tank empty.
    {
        // The type is cleared with its signals blocked, so the effects come only from the explicit
        // EZbTyp1Change call.
        const QSignalBlocker b(p<QComboBox>("EZbTyp1"));
        p<QComboBox>("EZbTyp1")->setCurrentIndex(-1);
    }
    m_r->EZbTyp1Change(1);
    QCOMPARE(sr->count(), 0);
    QCOMPARE(poj->count(), 0);
    QCOMPARE(sr->currentText(), QString());
    QVERIFY(sr->isReadOnly());
    QVERIFY(poj->isReadOnly());
    QCOMPARE(p<SlotEdit>("eZbNazwa1")->text(), QString());

    // In show mode the rules fill the lists but leave them read-only.
    trybEdycji(false);
    // In show mode a full chain still finds the tank and writes its name, but the lists stay
    // read-only.
    wybierzZbiornik(1, 1, QStringLiteral("200"), QStringLiteral("20,0"));
    QVERIFY(sr->isReadOnly());
    QCOMPARE(p<SlotEdit>("eZbNazwa1")->text(), QStringLiteral("Cylinder 200/20 l TZM"));
}

void TstReguly::tankChain_data()
{
    QTest::addColumn<bool>("edycja");
    QTest::addColumn<int>("typ");
    QTest::addColumn<QString>("d");
    QTest::addColumn<QString>("v");
    // A wybierz past the row count cancels the picker. An empty wLiscie expects the picker never
    // to open.
    QTest::addColumn<int>("wybierz");        // row the picker chooses
    QTest::addColumn<QList<int>>("wLiscie"); // tanks the picker lists; empty: not opened
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<int>("id");
    // dop is the expected cDopWielZ, and wielozaworOtwarty tells whether EWieloz1 should leave
    // show mode and show its button.
    QTest::addColumn<QString>("dop");
    QTest::addColumn<bool>("wielozaworOtwarty");

    const QList<int> nic;
    QTest::newRow("one tank, edit")
        << true << 1 << "200"
        << "20,0" << 0 << nic << "Cylinder 200/20 l TZM" << 1 << "1,2,5" << true;
    QTest::newRow("one tank, show")
        << false << 1 << "200"
        << "20,0" << 0 << nic << "Cylinder 200/20 l TZM" << 1 << "1,2,5" << true;
    QTest::newRow("one active of two")
        << true << 1 << "200"
        << "35,0" << 0 << nic << "Cylinder 200/35 l Karpatia" << 14 << "1" << true;
    // Several: the picker lists exactly the active ones, by name.
    QTest::newRow("three, picker, first row")
        << true << 1 << "200"
        << "28,0" << 0 << QList<int>{5, 6, 4} << "Cylinder 200/28 l Gazomex" << 5 << "1,5" << true;
    QTest::newRow("three, picker, last row")
        << true << 1 << "200"
        << "28,0" << 2 << QList<int>{5, 6, 4} << "Cylinder 200/28 l TZM" << 4 << "1,2,5" << true;
    // With wybierz 99 and four rows, the picker cancels. The name is emptied, the ID becomes 0 and
    // the multivalve box stays closed.
    QTest::newRow("four, picker cancelled")
        << true << 1 << "244"
        << "25,0" << 99 << QList<int>{18, 15, 16, 17} << "" << 0 << "1,2,5" << false;
    // In show mode two matching tanks open no picker, so no tank is set.
    QTest::newRow("two, show mode: no picker") << false << 1 << "200"
                                               << "25,0" << 0 << nic << "" << 0 << "1,2" << false;
    QTest::newRow("none active") << true << 2 << "244"
                                 << "50,0" << 0 << nic << "" << 0 << "" << false;
    // Texts that are no number find no tank: name empty, ID 0 and dop empty, with no message
    // recorded.
    QTest::newRow("typed capacity that is no number")
        << true << 1 << "200"
        << "20;0 or 1=1" << 0 << nic << "" << 0 << "" << false;
    QTest::newRow("typed diameter that is no number")
        << true << 1 << "200 OR 1=1"
        << "20,0" << 0 << nic << "" << 0 << "" << false;
}

void TstReguly::tankChain()
{
    if (!m_bezBazy.isEmpty())
        QSKIP(qPrintable(m_bezBazy));
    QFETCH(bool, edycja);
    QFETCH(int, typ);
    QFETCH(QString, d);
    QFETCH(QString, v);
    QFETCH(int, wybierz);
    QFETCH(QList<int>, wLiscie);
    QFETCH(QString, nazwa);
    QFETCH(int, id);
    QFETCH(QString, dop);
    QFETCH(bool, wielozaworOtwarty);

    trybEdycji(edycja);
    m_wybierz = wybierz;
    // Each value is preset to something the rule never gives (a text, ID 777 and a name), so the
    // expected outcome proves the rule wrote it.
    m_elem->cDopWielZ = QStringLiteral("stare");
    m_elem->aElemInst[sZbiornik1].ID = 777;
    p<SlotEdit>("eZbNazwa1")->setText(QStringLiteral("poprzedni zbiornik"));
    wybierzZbiornik(1, typ, d, v);

    // The picker is expected exactly once when rows are listed and never otherwise.
    QCOMPARE(m_pokazan, wLiscie.isEmpty() ? 0 : 1);
    QCOMPARE(m_lista, wLiscie);
    QCOMPARE(p<SlotEdit>("eZbNazwa1")->text(), nazwa);
    QCOMPARE(m_elem->aElemInst[sZbiornik1].ID, id);
    QCOMPARE(m_elem->cDopWielZ, dop);
    QCOMPARE(p<SlotEdit>("EWieloz1")->isShowMode(), !wielozaworOtwarty);
    QCOMPARE(p<SlotEdit>("EWieloz1")->isButtonVisible(), wielozaworOtwarty);
    QVERIFY2(m_komunikaty.isEmpty(), qPrintable(m_komunikaty.join(u'\n')));
    // Tank 2 untouched.
    QCOMPARE(m_elem->aElemInst[sZbiornik2].ID, 0);
    QCOMPARE(p<QComboBox>("EZbSr2")->count(), 0);
}

void TstReguly::tankChainByTheUser()
{
    if (!m_bezBazy.isEmpty())
        QSKIP(qPrintable(m_bezBazy));
    trybEdycji(true);
    auto* typ = p<TComboBoxKB>("EZbTyp1");
    auto* sr = p<TComboBoxKB>("EZbSr1");
    auto* poj = p<TComboBoxKB>("EZbPoj1");
    const int i = indeksTypu(1);
    // Setting the index by code does not emit activated, so the diameter list stays empty until
    // activated is emitted.
    typ->setCurrentIndex(i); // by code: nothing runs
    QCOMPARE(sr->count(), 0);
    emit typ->activated(i);
    QVERIFY(sr->count() > 0);
    sr->setCurrentIndex(sr->findText(QStringLiteral("200")));
    emit sr->activated(sr->currentIndex());
    QVERIFY(poj->count() > 0);
    // Typed capacity: each key runs the capacity rule.
    poj->setFocus();
    poj->lineEdit()->clear();
    // Each key runs the capacity rule, and the tank is found once the text reads "20,0".
    QTest::keyClicks(poj->lineEdit(), QStringLiteral("20,0"));
    QCOMPARE(p<SlotEdit>("eZbNazwa1")->text(), QStringLiteral("Cylinder 200/20 l TZM"));
    QCOMPARE(m_elem->aElemInst[sZbiornik1].ID, 1);
    // Clearing the type clears everything below it.
    typ->setCurrentIndex(-1);
    // Clearing the type empties the tank name, its ID and the capacity list, and opens no picker.
    emit typ->activated(-1);
    QCOMPARE(p<SlotEdit>("eZbNazwa1")->text(), QString());
    QCOMPARE(m_elem->aElemInst[sZbiornik1].ID, 0);
    QCOMPARE(poj->count(), 0);
    QCOMPARE(m_pokazan, 0);

    // A tank chosen through the picker button unlocks its multivalve box.
    wybierzZbiornik(1, 1, QStringLiteral("200"), QStringLiteral("25,0"));
    QCOMPARE(m_pokazan, 1);
    QVERIFY(!p<SlotEdit>("EWieloz1")->isShowMode());
    p<SlotEdit>("EWieloz1")->setShowMode(true);
    m_elem->EReduktButtonClick(p<SlotEdit>("eZbNazwa1"));
    QCOMPARE(m_pokazan, 2);
    QVERIFY(!p<SlotEdit>("EWieloz1")->isShowMode());
}

void TstReguly::secondTankOnItsOwn()
{
    if (!m_bezBazy.isEmpty())
        QSKIP(qPrintable(m_bezBazy));
    trybEdycji(true);
    wybierzZbiornik(1, 1, QStringLiteral("200"), QStringLiteral("20,0"));
    wybierzZbiornik(2, 2, QStringLiteral("270"), QStringLiteral("60,0"));

    QStringList oczekiwane;
    {
        // The expected diameters come from the same table as the rules' data, so the comparison
        // follows the demo rows.
        Statement q(m_dbf->IBT1, QStringLiteral("SELECT DISTINCT D FROM Zbiorniki WHERE Typ=2 "
                                                "and Act=1 ORDER BY 1"));
        ResultSet rs = q.open();
        while (rs.next())
            oczekiwane << rs.field(0).asString();
    }
    QCOMPARE(pozycje(p<QComboBox>("EZbSr2")), oczekiwane);
    QCOMPARE(p<SlotEdit>("EZbNazwa2")->text(),
             QStringLiteral("Cylinder podwójny 270/60 l Karpatia"));
    QCOMPARE(m_elem->aElemInst[sZbiornik2].ID, 106);
    QCOMPARE(m_elem->cDopWielZ2, QStringLiteral("2"));
    QVERIFY(!p<SlotEdit>("EWieloz2")->isShowMode());
    // Tank 1 kept its own.
    QCOMPARE(m_elem->aElemInst[sZbiornik1].ID, 1);
    QCOMPARE(m_elem->cDopWielZ, QStringLiteral("1,2,5"));

    // Changing tank 1's type leaves tank 2 alone.
    wybierzZbiornik(1, 3, QString(), QString());
    QCOMPARE(m_elem->aElemInst[sZbiornik1].ID, 0);
    QCOMPARE(m_elem->aElemInst[sZbiornik2].ID, 106);
    QCOMPARE(pozycje(p<QComboBox>("EZbSr2")), oczekiwane);
    QCOMPARE(p<QComboBox>("EZbPoj2")->currentText(), QStringLiteral("60,0"));
}

void TstReguly::multivalveAfterTankChange_data()
{
    QTest::addColumn<bool>("edycja");
    // zostaje tells whether the multivalve's text and ID survive the second tank choice, or are
    // both cleared.
    QTest::addColumn<QString>("wielozawor");
    QTest::addColumn<int>("idWielozaworu");
    QTest::addColumn<QString>("v");
    QTest::addColumn<bool>("zostaje");

    QTest::newRow("kind 2 on a tank for kind 1 only")
        << true << kWielozawor2 << 10 << "35,0" << false;
    QTest::newRow("kind 2, picker chooses a tank for kind 1")
        << true << kWielozawor2 << 10 << "30,0" << false; // first row: ID 8, WielZ 1
    QTest::newRow("kind 1 fits every type 1 tank") << true << kWielozawor1 << 1 << "35,0" << true;
    QTest::newRow("show mode, several: the lowest ID decides")
        << false << kWielozawor2 << 10 << "32,0" << true; // ID 10 '1,2'
    // "99,0" matches no tank, so the multivalve is dropped with it.
    QTest::newRow("no tank any more") << true << kWielozawor1 << 1 << "99,0" << false;
}

void TstReguly::multivalveAfterTankChange()
{
    if (!m_bezBazy.isEmpty())
        QSKIP(qPrintable(m_bezBazy));
    QFETCH(bool, edycja);
    QFETCH(QString, wielozawor);
    QFETCH(int, idWielozaworu);
    QFETCH(QString, v);
    QFETCH(bool, zostaje);

    trybEdycji(edycja);
    wybierzZbiornik(1, 1, QStringLiteral("200"), QStringLiteral("20,0")); // WielZ 1,2,5
    auto* wz = p<SlotEdit>("EWieloz1");
    // The multivalve text and ID are set by hand after the first choice, so only the second choice
    // can clear them.
    wz->setText(wielozawor);
    m_elem->aElemInst[sWieloz1].ID = idWielozaworu;

    wybierzZbiornik(1, 1, QStringLiteral("200"), v);
    QCOMPARE(wz->text(), zostaje ? wielozawor : QString());
    QCOMPARE(m_elem->aElemInst[sWieloz1].ID, zostaje ? idWielozaworu : 0);
}

// QTEST_MAIN builds the widget application that the page and its palettes need, and then runs
// every private slot.
QTEST_MAIN(TstReguly)
#include "tst_reguly.moc"
