// The layout of the documentation frame at the main window's default size
// (1076 × 705, of which the frame gets 1076 × 635) and at 1920 × 1080, in the
// fonts the set-up installs: every caption shows its whole text, the boxes
// show the whole texts of every demo record (the tank types: every type),
// the long drop-downs open with a few rows, and the list's columns are as
// wide as their titles and contents and fit beside each other.
#include "common/DemoSesja.h"
#include "common/ListaTest.h"

#include "editor/DimListModel.h"
#include "editor/GlTrelix.h"
#include "editor/ReguleEdytora.h"
#include "editor/StronaEdytora.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace trelix;

namespace {

// The frame's share of the main window at its default size.
const QSize kRamka(1076, 635);
const QSize kRamkaDuza(1920, 1010);

QString opis(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// The width the text of a line edit has: its contents less the margins
// Qt keeps at both ends and less a visible button at its end.
int miejsceNaTekst(const QLineEdit* e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth =
        e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    r = r.marginsRemoved(e->textMargins());
    int prawy = r.right() - 2;
    for (const QToolButton* b : e->findChildren<QToolButton*>())
        if (b->isVisibleTo(e))
            prawy = qMin(prawy, b->geometry().left() - 1);
    return prawy - (r.left() + 2) + 1;
}

// The width the text of a drop-down has (without the arrow).
int miejsceNaTekst(const QComboBox* cb)
{
    if (cb->lineEdit())
        return miejsceNaTekst(cb->lineEdit());
    QStyleOptionComboBox opt;
    opt.initFrom(cb);
    opt.rect = cb->rect();
    opt.editable = false;
    opt.frame = cb->hasFrame();
    opt.subControls = QStyle::SC_All;
    const QRect r =
        cb->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, cb);
    return r.width() - 2; // the label is drawn one pixel in from each side
}

// "name: text (needs n, has m)" for each box of the page shown that cuts its text.
QStringList uciete(QWidget* strona, const QSet<QString>& wszystkiePozycje)
{
    QStringList bledy;
    auto sprawdz = [&](const QWidget* w, const QString& tekst, int miejsce) {
        const int potrzeba = w->fontMetrics().horizontalAdvance(tekst);
        if (!tekst.isEmpty() && potrzeba > miejsce)
            bledy << QStringLiteral("%1: „%2” (needs %3, has %4)")
                         .arg(opis(w), tekst)
                         .arg(potrzeba)
                         .arg(miejsce);
    };
    for (QComboBox* cb : strona->findChildren<QComboBox*>()) {
        if (!cb->isVisible())
            continue;
        QStringList teksty{cb->currentText()};
        if (wszystkiePozycje.contains(cb->objectName()))
            for (int i = 0; i < cb->count(); ++i)
                teksty << cb->itemText(i);
        for (const QString& t : teksty)
            sprawdz(cb, t, miejsceNaTekst(cb));
    }
    for (QLineEdit* e : strona->findChildren<QLineEdit*>()) {
        if (!e->isVisible() || qobject_cast<QComboBox*>(e->parentWidget()) ||
            qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
            continue;
        sprawdz(e, e->text(), miejsceNaTekst(e));
    }
    return bledy;
}

} // namespace

class TstUklad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void captionsShowWholeText_data();
    void captionsShowWholeText();
    void boxesShowWholeTexts_data();
    void boxesShowWholeTexts();
    void groupsStayCompactWhenLarge();
    void longDropDownsOpenWithFewRows_data();
    void longDropDownsOpenWithFewRows();
    void listColumnsFitTheirContents();

private:
    template <typename T> T* c(const char* name) const
    {
        return test::kontrolka<T>(m_frm.get(), name);
    }
    // Shows the current row in the mode (2 show, 1 edit) on the tab.
    void pokaz(int tryb, int zakladka, int zbiornik);
    void wroc(int tryb);

    test::DemoSesja m_fx;
    std::unique_ptr<TFrame1> m_frm;
};

void TstUklad::initTestCase()
{
    if (!m_fx.utworz(40))
        QSKIP(qPrintable(m_fx.unavailable()));
    m_fx.sesja().DaneFirmy.Monter[0].Nazwisko = QStringLiteral("Zofia Żółkiewska-Wiśniewska");
    // Every record is looked at in edit mode too: none sent or cancelled.
    m_fx.polacz().executeImmediate(QStringLiteral("UPDATE DIM SET STAT=1 WHERE STAT NOT IN (0,1)"));
}

void TstUklad::cleanupTestCase()
{
    m_frm.reset();
    m_fx.zamknij();
}

void TstUklad::init()
{
    m_frm = std::make_unique<TFrame1>();
    m_frm->resize(kRamka);
    m_frm->komunikator = [](const Komunikat&) {};
    m_frm->reguly().komunikator = [](const Komunikat&) {};
    m_frm->Inicjuj(&m_fx.sesja());
    m_frm->OpenDim();
    m_frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
    QVERIFY(!m_frm->isEmpty());
}

void TstUklad::cleanup()
{
    m_frm.reset();
}

void TstUklad::pokaz(int tryb, int zakladka, int zbiornik)
{
    QVERIFY(m_frm->wejdz(tryb, false));
    c<QTabWidget>("pg2")->setCurrentIndex(zakladka);
    c<QTabWidget>("pc1")->setCurrentIndex(zbiornik);
    QApplication::processEvents();
}

void TstUklad::wroc(int tryb)
{
    if (tryb == 2)
        QVERIFY(!m_frm->wejdz(2, true));
    else
        m_frm->btnAnulujClick();
    QVERIFY(m_frm->showsList());
}

void TstUklad::captionsShowWholeText_data()
{
    QTest::addColumn<int>("tryb");
    QTest::addColumn<int>("zakladka");
    QTest::addColumn<int>("zbiornik");
    for (int tryb : {2, 1}) {
        const char* t = tryb == 2 ? "show" : "edit";
        for (int z = 0; z < 3; ++z)
            QTest::addRow("%s, tab %d", t, z + 1) << tryb << z << 0;
        QTest::addRow("%s, tank 2", t) << tryb << 1 << 1;
    }
}

// Labels, radio buttons and check boxes: as wide as their text needs (a
// word-wrapped label as high as its lines need).
void TstUklad::captionsShowWholeText()
{
    QFETCH(int, tryb);
    QFETCH(int, zakladka);
    QFETCH(int, zbiornik);
    pokaz(tryb, zakladka, zbiornik);
    QStringList bledy;
    int sprawdzone = 0;
    for (QWidget* w : m_frm->stronaEdytora()->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        auto* l = qobject_cast<QLabel*>(w);
        if (!l && !qobject_cast<QRadioButton*>(w) && !qobject_cast<QCheckBox*>(w))
            continue;
        ++sprawdzone;
        const QSize hint = w->sizeHint();
        if (l && l->wordWrap()) {
            if (l->heightForWidth(l->width()) > l->height())
                bledy << QStringLiteral("%1 (%2 high, needs %3)")
                             .arg(opis(w))
                             .arg(l->height())
                             .arg(l->heightForWidth(l->width()));
        } else if (hint.width() > w->width()) {
            bledy << QStringLiteral("%1 (%2 wide, needs %3)")
                         .arg(opis(w))
                         .arg(w->width())
                         .arg(hint.width());
        }
    }
    QVERIFY(sprawdzone > 5);
    QVERIFY2(bledy.isEmpty(), qPrintable(bledy.join(QStringLiteral("; "))));
    wroc(tryb);
}

void TstUklad::boxesShowWholeTexts_data()
{
    QTest::addColumn<int>("tryb");
    QTest::newRow("show") << 2;
    QTest::newRow("edit") << 1;
}

// Every demo record, every tab and both tanks: no box cuts its text; the
// tank types show every type of the list.
void TstUklad::boxesShowWholeTexts()
{
    QFETCH(int, tryb);
    DimListModel* m = m_frm->listModel();
    while (m->canFetchMore())
        m->fetchMore();
    QVERIFY(m->rowCount() >= 40);
    const QSet<QString> wszystkie{QStringLiteral("EZbTyp1"), QStringLiteral("EZbTyp2")};
    QStringList bledy;
    for (int r = 0; r < m->rowCount(); ++r) {
        m_frm->grid()->setCurrentIndex(m->index(r, 0));
        const QString kto = m_frm->currentField(QStringLiteral("NAZWISKO")).toString();
        for (const auto& [zakladka, zbiornik] : {std::pair{0, 0}, {1, 0}, {1, 1}, {2, 0}}) {
            pokaz(tryb, zakladka, zbiornik);
            for (const QString& b : uciete(m_frm->stronaEdytora(), wszystkie))
                bledy << QStringLiteral("%1, tab %2/%3: %4")
                             .arg(kto)
                             .arg(zakladka + 1)
                             .arg(zbiornik + 1)
                             .arg(b);
            wroc(tryb);
        }
    }
    bledy.removeDuplicates();
    QVERIFY2(bledy.isEmpty(), qPrintable(bledy.join(u'\n')));
}

// On a large screen the installation tab keeps its rows together: the
// tanks' rows stay as high as at the default size.
void TstUklad::groupsStayCompactWhenLarge()
{
    pokaz(1, 1, 0);
    const int typ = c<QWidget>("EZbTyp1")->y();
    const int nr = c<QWidget>("EZbNr1")->y();
    const int zawor = c<QWidget>("EZawB")->y();
    const int reduktor = c<QWidget>("ERedukt")->y();
    const int przewody = c<QWidget>("EPrzewLPG")->y();
    wroc(1);
    m_frm->resize(kRamkaDuza);
    pokaz(1, 1, 0);
    QCOMPARE(c<QWidget>("EZbNr1")->y() - c<QWidget>("EZbTyp1")->y(), nr - typ);
    QCOMPARE(c<QWidget>("EZawB")->y() - c<QWidget>("EZbTyp1")->y(), zawor - typ);
    QCOMPARE(c<QWidget>("EPrzewLPG")->y() - c<QWidget>("ERedukt")->y(), przewody - reduktor);
    // And what grows shows whole texts all the same.
    const QStringList bledy = uciete(m_frm->stronaEdytora(), {});
    QVERIFY2(bledy.isEmpty(), qPrintable(bledy.join(u'\n')));
    wroc(1);
}

void TstUklad::longDropDownsOpenWithFewRows_data()
{
    QTest::addColumn<QString>("nazwa");
    for (const char* n : {"EMarka", "EZbTyp1", "EZbTyp2", "EOsMont", "EKat"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

// The list opens with at most its maximum of visible rows (10 to 20), not
// the screen's height, however many items it has.
void TstUklad::longDropDownsOpenWithFewRows()
{
    QFETCH(QString, nazwa);
    pokaz(1, nazwa == QLatin1String("EMarka") || nazwa == QLatin1String("EKat") ? 0 : 1, 0);
    auto* cb = m_frm->edytor()->findChild<QComboBox*>(nazwa);
    QVERIFY(cb);
    QVERIFY(cb->maxVisibleItems() >= 10 && cb->maxVisibleItems() <= 20);
    // Enough items to fill more than that.
    while (cb->count() <= 30)
        cb->addItem(QStringLiteral("pozycja %1").arg(cb->count()));
    cb->showPopup();
    QAbstractItemView* v = cb->view();
    QTRY_VERIFY(v->isVisible());
    const int wiersz = v->sizeHintForRow(0);
    QVERIFY(wiersz > 0);
    const int widoczne = v->viewport()->height() / wiersz;
    cb->hidePopup();
    QVERIFY2(widoczne <= cb->maxVisibleItems() && widoczne >= 10,
             qPrintable(QStringLiteral("%1 rows shown").arg(widoczne)));
    wroc(1);
}

// Each column at least as wide as its title and its loaded cells, and all
// of them beside each other in the grid at the default size.
void TstUklad::listColumnsFitTheirContents()
{
    QTableView* g = m_frm->grid();
    QApplication::processEvents();
    QStringList bledy;
    const int kolumn = m_frm->listModel()->columnCount();
    for (int k = 0; k < kolumn; ++k) {
        const QString tytul = m_frm->listModel()->headerData(k, Qt::Horizontal).toString();
        const int szer = g->columnWidth(k);
        const int potrzeba = qMax(g->horizontalHeader()->sectionSizeHint(k),
                                  static_cast<QAbstractItemView*>(g)->sizeHintForColumn(k));
        if (szer < potrzeba)
            bledy << QStringLiteral("%1: %2 wide, needs %3").arg(tytul).arg(szer).arg(potrzeba);
        const int prawa = g->columnViewportPosition(k) + szer;
        if (prawa > g->viewport()->width())
            bledy << QStringLiteral("%1: ends at %2 of %3")
                         .arg(tytul)
                         .arg(prawa)
                         .arg(g->viewport()->width());
    }
    QVERIFY2(bledy.isEmpty(), qPrintable(bledy.join(QStringLiteral("; "))));
}

QTEST_MAIN(TstUklad)
#include "tst_uklad.moc"
