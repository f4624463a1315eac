#include "GlTrelix.h"

#include "ui_GlTrelix.h"

#include "DimListDelegate.h"
#include "DimListModel.h"
#include "DimListRules.h"
#include "EdytorDim.h"
#include "ElemInst.h"
#include "ComboBoxKB.h"
#include "FnpNumericEdit.h"
#include "RadioGroup.h"
#include "ReguleEdytora.h"
#include "SlotEdit.h"
#include "Walidacja.h"
#include "ZapisDim.h"

#include "app/UDb.h"
#include "db/Numbering.h"
#include "db/Sql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFontDatabase>
#include <QGroupBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QRegularExpressionValidator>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionTab>
#include <QToolButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTabBar>
#include <QTableView>

namespace trelix {

namespace {

const QString kZmianaDim = QStringLiteral("ZmianaDIM");
constexpr int kWysokoscWiersza = 17;

// Component slots loaded from the row: slot, name column, ID column. The
// tanks (17, 18) follow their tank chain.
struct SlotWiersza {
    int slot;
    const char* nazwa;
    const char* id;
};
const SlotWiersza kSlotyWiersza[] = {
    {sRedukt, "REDUKTNAZ", "REDUKT"},
    {sElZaw, "ZAWGAZNAZ", "ELZAWLPG"},
    {sZFiltr, "ZFILTRNAZ", "ZFILTR"},
    {sECU, "ECUNAZ", "ECU"},
    {sPrzelS, "PRZELSNAZ", "PRZELS"},
    {sSCG, "SCGNAZ", "SCG"},
    {sSTG, "STGNAZ", "STG"},
    {sWtrysk, "WTRYSKNAZ", "WTRYSK"},
    {sWtrMag, "WTRMAGNAZ", "WTRMAG"},
    {sFiltrFl, "FILTRFLNAZ", "FILTRFL"},
    {sPrzewGaz, "PRZEWGAZNAZ", "PRZEWGAZ"},
    {sPrzewLPG, "PRZEWLPGNAZ", "PRZEWLPG"},
    {sWieloz1, "WIELOZNAZ", "WIELOZ"},
    {sObWiel1, "OBWIELNAZ", "OBWIEL"},
    {sZawB, "ZAWBNAZ", "ZAWB"},
    {sWlewG, "WLEWGNAZ", "WLEWG"},
    {sWieloz2, "WIELOZNAZ2", "WIELOZ2"},
    {sObWiel2, "OBWIELNAZ2", "OBWIEL2"},
};

// The LPG group: its slot column and heading (336 wide from left 241) cover
// the producer column in show mode (455 wide from left 122).
constexpr int kKolumnaSlotow = 241;
constexpr int kSzerSlotow = 336;
constexpr int kKolumnaProducentow = 122;
constexpr int kSzerSlotowPokaz = 455;

// Group captions in bold blue; the controls inside keep the page's font
// and colours.
void pogrubNiebieski(QGroupBox* g)
{
    const QFont zwykly = g->font();
    const QPalette paleta = g->palette();
    for (QWidget* w : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Set explicitly, so that they no longer follow the group's font.
        QFont f = zwykly;
        f.setBold(zwykly.bold());
        w->setFont(f);
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, paleta.color(QPalette::WindowText));
        w->setPalette(p);
    }
    QFont f = zwykly;
    f.setBold(true);
    g->setFont(f);
    QPalette p = paleta;
    p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    g->setPalette(p);
}

// The tank tabs: captions centred on one line, blue on the active tab,
// black and 4 pixels lower on the others, on the tab's own background.
class StylZakladekZbiornika : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption* opt, QPainter* p,
                     const QWidget* w) const override
    {
        if (element == CE_TabBarTabLabel) {
            if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(opt)) {
                const bool aktywna = tab->state & State_Selected;
                QRect r = tab->rect;
                if (!aktywna)
                    r.translate(0, 4);
                p->save();
                p->setPen(aktywna ? QColor(0, 0, 255) : QColor(0, 0, 0));
                p->drawText(r, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, tab->text);
                p->restore();
                return;
            }
        }
        QProxyStyle::drawControl(element, opt, p, w);
    }
};

void ustawTekst(QLineEdit* e, const QString& t)
{
    e->setText(t);
    e->setCursorPosition(0);
}

// Both radio buttons unchecked (they are exclusive while one is checked).
void odznacz(QRadioButton* a, QRadioButton* b)
{
    a->setAutoExclusive(false);
    b->setAutoExclusive(false);
    a->setChecked(false);
    b->setChecked(false);
    a->setAutoExclusive(true);
    b->setAutoExclusive(true);
}

// Base colour of a box (the required colour and its variants).
void kolorTla(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

} // namespace

struct TFrame1::Lista {
    DimListModel* model = nullptr;       // child of the frame
    DimListDelegate* delegate = nullptr; // child of the frame
    QPointer<QLineEdit> EFiltr;          // the main window's search box
    // Holds the search text until the main window hands over its box
    // (never shown).
    QLineEdit wlasnyFiltr;
    std::function<int()> rg1;
    QStringList zdarzenia{kZmianaDim};
    std::unique_ptr<db::EventListener> ibvnts1;
    TFDbf* zdarzeniaDbf = nullptr;

    // The search text the open list was opened with. EFiltrChange may be
    // bound to the box's change twice (here and by the main window): the
    // second call finds the list already showing that search.
    QString szukanyListy;

    int otwarcia = 0; // OpenDim runs that reached the database
    bool sprawdzenieZaplanowane = false;

    QLineEdit* filtr() const
    {
        return EFiltr ? EFiltr.data() : const_cast<QLineEdit*>(&wlasnyFiltr);
    }
};

TFrame1::TFrame1(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFrame1>()), d(std::make_unique<Lista>())
{
    ui->setupUi(this);
    // The pages are switched from code only.
    ui->pg1->tabBar()->hide();
    ui->pg1->setCurrentWidget(ui->ts1);

    d->model = new DimListModel(this);
    d->delegate = new DimListDelegate(this);
    QTableView* g = ui->GDb1;
    g->setModel(d->model);
    g->setItemDelegate(d->delegate);

    QHeaderView* tytuly = g->horizontalHeader();
    tytuly->setSectionsClickable(true);
    tytuly->setHighlightSections(false);
    tytuly->setSortIndicatorShown(false);
    tytuly->setStretchLastSection(false);
    tytuly->setMinimumSectionSize(10);
    tytuly->setSectionResizeMode(QHeaderView::Interactive);
    tytuly->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tytuly->setFixedHeight(kWysokoscWiersza);
    const QList<DimListModel::Kolumna>& k = DimListModel::kolumny();
    for (int i = 0; i < k.size(); ++i)
        g->setColumnWidth(i, k.at(i).szerokosc);

    // The row indicator: a narrow header column marking the current row.
    QHeaderView* wskaznik = g->verticalHeader();
    wskaznik->setMinimumSectionSize(10);
    wskaznik->setDefaultSectionSize(kWysokoscWiersza);
    wskaznik->setSectionResizeMode(QHeaderView::Fixed);
    wskaznik->setSectionsClickable(false);
    wskaznik->setFixedWidth(12);

    // The selected row keeps its colours when the grid loses the focus.
    QPalette p = g->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    g->setPalette(p);

    g->installEventFilter(this);
    connect(tytuly, &QHeaderView::sectionClicked, this,
            [this](int column) { zObsluga([&] { GDb1TitleBtnClick(column); }); });
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onCurrentRowChanged(current.row()); });
    // Raised while the grid paints or scrolls: shown once that is over.
    connect(
        d->model, &DimListModel::fetchFailed, this,
        [this](const QString& message) { pokaz(message, true); }, Qt::QueuedConnection);
    connect(&d->wlasnyFiltr, &QLineEdit::textChanged, this, &TFrame1::EFiltrChange);

    InicjujEdytor();
}

TFrame1::~TFrame1()
{
    // The listener and the open cursor belong to the data module's
    // connection, which outlives the frame.
    d->ibvnts1.reset();
    d->model->close();
}

void TFrame1::Inicjuj(TFDbf* dbf)
{
    TFDbf* nowy = dbf ? dbf : FDbf;
    if (nowy != m_dbf) {
        // A list or listener of another connection cannot stay.
        d->ibvnts1.reset();
        d->model->close();
    }
    m_dbf = nowy;
    cOrder = QStringLiteral("NAZWISKO");
    lEdycja = false;
    lNowy = false;

    // Pick lists: producers and the slot table, tank types, makes,
    // fitters. Without a connection only the fitters can be filled.
    const bool baza = m_dbf && m_dbf->IBDB1.isOpen();
    if (baza) {
        m_elem->setTransakcja(&m_dbf->IBT1);
        m_elem->Inicjuj({{sRedukt, ui->EProdRedukt},
                         {sECU, ui->EProdECU},
                         {sSCG, ui->EProdSCG},
                         {sWtrysk, ui->EProdWtrysk},
                         {sFiltrFl, ui->EProdFiltrFL},
                         {sElZaw, ui->EProdZawGaz},
                         {sPrzelS, ui->eProdPrzelS}});
    }

    {
        const QSignalBlocker b1(ui->EZbTyp1);
        const QSignalBlocker b2(ui->EZbTyp2);
        ui->EZbTyp1->clear();
        ui->EZbTyp2->clear();
        aTypZbr.clear();
        if (baza) {
            db::Statement q(m_dbf->IBT1, db::sql::selectTypyZbiornikow());
            db::ResultSet rs = q.open();
            while (rs.next()) {
                const QString nazwa = rs.field(1).asString();
                aTypZbr.append(TaProd{rs.field(0).asInt(), int(aTypZbr.size()),
                                      nazwa.left(TaProd::kDlugoscNazwy)});
                ui->EZbTyp1->addItem(nazwa);
                ui->EZbTyp2->addItem(nazwa);
            }
        }
        ui->EZbTyp1->setCurrentIndex(-1);
        ui->EZbTyp2->setCurrentIndex(-1);
    }

    d->zdarzenia = QStringList{kZmianaDim};
    d->model->setOrder(cOrder);

    {
        const QSignalBlocker b(ui->EMarka);
        ui->EMarka->clear();
        aMarki.clear();
        if (baza) {
            db::Statement q(m_dbf->IBT1, db::sql::selectMarki());
            db::ResultSet rs = q.open();
            while (rs.next()) {
                const QString marka = rs.field(1).asString();
                aMarki.append(TaProd{rs.field(0).asInt(), int(aMarki.size()),
                                     marka.left(TaProd::kDlugoscNazwy)});
                ui->EMarka->addItem(marka);
            }
        }
        ui->EMarka->setCurrentIndex(-1);
    }

    {
        const QSignalBlocker b(ui->EOsMont);
        ui->EOsMont->clear();
        for (const TMonter& m : DaneFirmy.Monter)
            if (!m.Nazwisko.isEmpty())
                ui->EOsMont->addItem(m.Nazwisko);
        ui->EOsMont->setCurrentIndex(-1);
        ui->EOsMont->setEditText(QString());
    }
}

void TFrame1::setListControls(QLineEdit* EFiltr, std::function<int()> rg1Index)
{
    d->EFiltr = EFiltr;
    d->rg1 = std::move(rg1Index);
    if (EFiltr)
        connect(EFiltr, &QLineEdit::textChanged, this, &TFrame1::EFiltrChange,
                Qt::UniqueConnection);
}

void TFrame1::setWhere(const QString& code)
{
    // Empty and "0" are the only condition codes the program has; both
    // mean no base condition. Text given here never becomes SQL.
    Q_UNUSED(code);
    cWhere.clear();
}

QString TFrame1::szukany() const
{
    return lista::wielkie(d->filtr()->text());
}

void TFrame1::setSzukany(const QString& text)
{
    d->filtr()->setText(text);
}

template <typename F> void TFrame1::zObsluga(F&& f)
{
    try {
        f();
    } catch (const db::DbError& e) {
        pokaz(e.message(), true);
    } catch (const std::exception& e) {
        pokaz(QString::fromUtf8(e.what()), true);
    }
}

void TFrame1::pokaz(const QString& text, bool blad)
{
    if (Komunikat) {
        Komunikat(text, blad);
        return;
    }
    QMessageBox box(blad ? QMessageBox::Critical : QMessageBox::Information,
                    QStringLiteral("Trelix"), QString(text).replace(u'\r', u'\n'), QMessageBox::Ok,
                    window());
    box.exec();
}

bool TFrame1::isListOpen() const
{
    return d->model->isOpen();
}

void TFrame1::OpenDim()
{
    if (lEdycja || !m_dbf)
        return;
    ++d->otwarcia;
    QTableView* g = ui->GDb1;
    int id = isListOpen() ? currentId() : 0;
    const int kolumna = qMax(0, g->currentIndex().column());

    // The after-scroll handler sees the reopened list once, not every step
    // of reopening it.
    std::function<void()> poPrzewinieciu = std::move(AfterScroll);
    AfterScroll = nullptr;
    auto przywroc = qScopeGuard([&] {
        if (!AfterScroll)
            AfterScroll = std::move(poPrzewinieciu);
    });

    d->model->close();

    db::sql::ListFilter f;
    f.where = cWhere;
    f.search = szukany();
    f.order = cOrder;
    const int rg1 = d->rg1 ? d->rg1() : 0;
    if (rg1 == 1) {
        f.currentYearOnly = true;
        f.year = QDate::currentDate().year();
    } else {
        id = 0; // every documentation: the list starts on its first row
    }
    d->delegate->setSearch(f.search);
    // The first read fills the grid's screen and one row below it, so the
    // grid does not ask for more before it has painted.
    const int ekran = g->viewport()->height() / kWysokoscWiersza + 2;
    d->model->open(m_dbf->IBT1, db::sql::listQuery(f), cOrder,
                   g->isVisible() ? qMax(2, ekran) : DimListModel::kPaczka);
    d->szukanyListy = f.search;

    int wiersz = id > 0 ? d->model->locate(id) : -1;
    if (wiersz < 0 && d->model->rowCount() > 0)
        wiersz = 0;
    if (wiersz >= 0) {
        const QModelIndex ix = d->model->index(wiersz, kolumna);
        g->setCurrentIndex(ix);
        g->scrollTo(ix);
    }

    przywroc.dismiss();
    AfterScroll = std::move(poPrzewinieciu);
    if (AfterScroll)
        AfterScroll();
    if (showsList())
        g->setFocus();
    GDb1GetCellParams();
}

void TFrame1::EFiltrChange()
{
    QLineEdit* e = d->filtr();
    if (e == d->EFiltr)
        e->setVisible(!e->text().isEmpty());
    if (isListOpen() && szukany() == d->szukanyListy)
        return; // the list shows this search already
    zObsluga([this] { OpenDim(); });
}

void TFrame1::GDb1TitleBtnClick(int column)
{
    const QList<DimListModel::Kolumna>& k = DimListModel::kolumny();
    if (column < 0 || column >= k.size())
        return;
    const QString pole = k.at(column).pole;
    if (pole.compare(cOrder, Qt::CaseInsensitive) == 0)
        return; // already ordered by it: nothing changes
    cOrder = pole;
    d->model->setOrder(cOrder);
    const int przed = d->otwarcia;
    setSzukany(QString()); // reopens the list when there was a search text
    if (d->otwarcia == przed)
        OpenDim();
}

bool TFrame1::GDb1KeyPress(QKeyEvent* event)
{
    const lista::ZmianaSzukania z =
        lista::klawiszSzukania(szukany(), event->key(), event->text(), int(event->modifiers()));
    if (!z.pochloniety && !z.zmiana)
        return false; // navigation and other keys are the grid's
    // The grid keeps the focus after every key but Escape, also when
    // reopening the list failed.
    auto fokus = qScopeGuard([&] {
        if (!z.escape)
            ui->GDb1->setFocus();
    });
    if (z.zmiana)
        setSzukany(z.tekst);
    return z.pochloniety;
}

void TFrame1::GDb1GetCellParams()
{
    const QString s = szukany();
    if (s.isEmpty() || !isListOpen())
        return;
    const int row = ui->GDb1->currentIndex().row();
    if (row < 0)
        return;
    if (!lista::szukanyPasuje(s, d->model->keyAt(row)))
        setSzukany(QString());
}

void TFrame1::onCurrentRowChanged(int row)
{
    d->model->setIndicatorRow(row);
    if (AfterScroll)
        AfterScroll();
    // The search check may reopen the list: not from inside the selection
    // change that is being reported.
    if (!d->sprawdzenieZaplanowane && !szukany().isEmpty()) {
        d->sprawdzenieZaplanowane = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                d->sprawdzenieZaplanowane = false;
                if (!lEdycja)
                    zObsluga([this] { GDb1GetCellParams(); });
            },
            Qt::QueuedConnection);
    }
}

bool TFrame1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->GDb1 && event->type() == QEvent::KeyPress) {
        bool pochloniety = false;
        zObsluga([&] { pochloniety = GDb1KeyPress(static_cast<QKeyEvent*>(event)); });
        if (pochloniety)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFrame1::registerEvents()
{
    if (!m_dbf)
        return;
    if (d->ibvnts1 && d->zdarzeniaDbf != m_dbf)
        d->ibvnts1.reset();
    if (!d->ibvnts1) {
        d->ibvnts1 = std::make_unique<db::EventListener>(m_dbf->IBDB1, d->zdarzenia);
        d->zdarzeniaDbf = m_dbf;
        connect(d->ibvnts1.get(), &db::EventListener::fired, this,
                [this](const QString& name, int) { ibvnts1EventAlert(name); });
    }
    // Registering again (the window shown again after a backup) keeps the
    // one registration.
    d->ibvnts1->start();
}

void TFrame1::unregisterEvents()
{
    if (d->ibvnts1)
        d->ibvnts1->stop();
}

void TFrame1::ibvnts1EventAlert(const QString& name)
{
    if (name != kZmianaDim || lEdycja || !isListOpen())
        return;
    zObsluga([this] { OpenDim(); });
}

bool TFrame1::isEmpty() const
{
    return d->model->rowCount() == 0;
}

int TFrame1::currentId() const
{
    return d->model->idAt(ui->GDb1->currentIndex().row());
}

int TFrame1::currentStat() const
{
    return d->model->statAt(ui->GDb1->currentIndex().row());
}

QVariant TFrame1::currentField(const QString& name) const
{
    const int row = ui->GDb1->currentIndex().row();
    if (row < 0 || row >= d->model->rowCount())
        return {};
    return d->model->fullRow(row).pole(name);
}

QString TFrame1::NrDokWRoku()
{
    if (!m_dbf)
        return {};
    const int rok = QDate::currentDate().year();
    // One increment reads and writes the counter under its row lock, so a
    // retry always obtains a number no other workstation holds. Another
    // workstation numbering at the same moment makes the write fail at
    // once (the transactions do not wait); it is simply tried again.
    for (int proba = 1; proba <= kProbyNumeru; ++proba) {
        if (ProbaNumeru)
            ProbaNumeru(proba);
        try {
            return db::formatNumberInYear(db::nextNumberInYear(m_dbf->IBT2, rok));
        } catch (const db::DbError&) {
        }
    }
    try {
        m_dbf->IBT2.rollback();
    } catch (const db::DbError&) {
        // The transaction is gone either way.
    }
    pokaz(QStringLiteral("Baza zajęta - spróbuj zapisać później"), false);
    return {};
}

bool TFrame1::showsList() const
{
    return ui->pg1->currentWidget() == ui->ts1;
}

QTableView* TFrame1::grid() const
{
    return ui->GDb1;
}

DimListModel* TFrame1::listModel() const
{
    return d->model;
}

DimListDelegate* TFrame1::listDelegate() const
{
    return d->delegate;
}

// ------------------------------------------------------------ editor page

void TFrame1::InicjujEdytor()
{
    ui->pg2->setCurrentIndex(0);
    // The editor does not hold the window's size up: below its natural
    // size its controls are squeezed (the window can still be made small).
    ui->pg2->setMinimumSize(400, 300);
    // Lists size themselves by a few characters instead of their longest
    // item, so the tank group fits beside the LPG group at the default
    // window size; the emission boxes keep room for "00,00".
    // A condensed face where the system has one: the page was laid out for
    // a narrower font than the usual Linux sans.
    if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Condensed"))) {
        QFont f = ui->ts2->font();
        f.setFamily(QStringLiteral("DejaVu Sans Condensed"));
        ui->ts2->setFont(f);
    }
    for (QComboBox* c : ui->ts2->findChildren<QComboBox*>()) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(6);
    }
    for (TFnpNumericEdit* e : ui->ts2->findChildren<TFnpNumericEdit*>())
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000,00")) + 12);
    ui->pc1->setCurrentIndex(0);
    ui->pc1->tabBar()->setStyle(new StylZakladekZbiornika(ui->pc1->tabBar()->style()));
    for (QGroupBox* g : {ui->grpWlasciciel, ui->grpPojazd, ui->grpDokumentacja, ui->grpMonter,
                         ui->grpLPG, ui->grpZbiornik})
        pogrubNiebieski(g);

    // The heading of the slot column covers the producers' heading in
    // show mode, as the slots cover the producer lists.
    ui->lblNazwaEl->setAutoFillBackground(true);
    ui->ENrRej->setValidator(new edytor::WielkieLitery(ui->ENrRej));
    ui->ERokP->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui->ERokP));
    ui->EDataDim->setDate(QDate::currentDate());

    ui->btnZapisz->hide();
    ui->btnAnuluj->hide();
    ui->btnKopOsP->hide();
    connect(ui->btnZapisz, &QPushButton::clicked, this, [this] { btnZapiszClick(); });
    connect(ui->btnAnuluj, &QPushButton::clicked, this,
            [this] { zObsluga([this] { btnAnulujClick(); }); });

    m_elem = new ElemInst(this);
    m_elem->Blad = [this](const QString& tekst) { pokaz(tekst, true); };
    for (SlotEdit* box : ui->ts2->findChildren<SlotEdit*>())
        m_elem->podlacz(box);
    m_reguly = std::make_unique<ReguleEdytora>(
        ui->ts2, *m_elem, [this]() -> const QVector<TaProd>& { return aTypZbr; }, this);
    m_reguly->podlacz();

    StatusPoEdycji = [this] { StatusWgKompletnosci(); };

    // The page starts as it is shown outside editing.
    const bool edycja = lEdycja;
    lEdycja = false;
    const QSignalBlocker blokada(this);
    PrzelKontrol();
    lEdycja = edycja;
}

bool TFrame1::wejdz(int tag, bool wstecz)
{
    const edytor::Tryb t = edytor::wejscie(tag, showsList(), wstecz);
    lTblStart = t.lTblStart;
    ui->pg1->setCurrentWidget(ui->ts2);
    lNowy = t.lNowy;
    lEdycja = t.lEdycja;
    if (t.doListy) {
        ui->pg1->setCurrentWidget(ui->ts1);
        ui->GDb1->setFocus();
        return false;
    }
    Edycja();
    return true;
}

void TFrame1::Edycja()
{
    if (lEdycja) {
        ui->btnAnuluj->show();
        ui->btnZapisz->show();
        ui->btnKopOsP->show();
    }
    // The tank rules fill their lists for the mode being entered.
    m_reguly->trybEdycji = lEdycja;
    if (lNowy)
        zerujEdytor();
    else
        wczytajWiersz();

    // In every mode: no producer restricts the pickers of this record.
    m_elem->zerujProducentow();
    m_reguly->EGenerChange();
    PrzelKontrol();
    ui->pc1->setCurrentWidget(ui->ts11);
}

void TFrame1::zerujEdytor()
{
    for (QLineEdit* e : {ui->ENazwisko, ui->EImie, ui->EKodP, ui->EMiasto, ui->EUlica, ui->ENip,
                         ui->ETel, ui->ETelKom, ui->EMail, ui->ENrRej, ui->EModel, ui->EPojemn,
                         ui->EIlCyl, ui->EIlZaw, ui->EVin, ui->ERokP, ui->EStanL, ui->EPrzeszkol})
        e->clear();
    ui->mmo1->clear();
    ui->mmo2->clear();
    ui->rgPrzetwDan->setItemIndex(-1);
    ui->rgDataPR->setItemIndex(-1);
    ui->EMarka->setCurrentIndex(-1);
    ui->EKat->setCurrentIndex(-1);
    ui->EOsMont->setCurrentIndex(-1);
    ui->EOsMont->setEditText(QString());
    ui->ERUZ->setCurrentIndex(2);
    ui->EGener->setCurrentIndex(0);
    kolorTla(ui->EVin, regula::kKolorWymagany);

    for (SlotEdit* box : ui->ts2->findChildren<SlotEdit*>())
        box->clear();
    for (TElemInst& e : m_elem->aElemInst)
        e.ID = 0;

    for (int n : {1, 2}) {
        auto* typ = n == 1 ? ui->EZbTyp1 : ui->EZbTyp2;
        typ->setCurrentIndex(-1);
        m_reguly->EZbTyp1Change(n);
    }
    for (QLineEdit* e : {ui->EZbNr1, ui->EZbNr2, ui->ENrProtZB1, ui->ENrProtZB2})
        e->clear();

    for (TFnpNumericEdit* e : {ui->ECOJal, ui->EHCJal, ui->ECOPodw, ui->EHCPodw, ui->ELamPodw,
                               ui->eCOJB, ui->eHCJB, ui->eCOPB, ui->eHCPB, ui->eLPB})
        e->setValue(0);

    for (QLineEdit* e : {ui->EOsMontStan, ui->EKodZ, ui->ENrPoj, ui->EWRoku})
        e->clear();
    ui->EDataDim->setDate(QDate::currentDate());

    for (QCheckBox* c : {ui->cbKontrolaPdMI, ui->cbKontrolaPdMIW, ui->cbKontrolaPoMI})
        c->setChecked(false);
    odznacz(ui->rbKontrolaPdMIDS0, ui->rbKontrolaPdMIDS1);
    ui->EErrBenz->clear();
    ui->EUwagiBenz->clear();
}

void TFrame1::wczytajWiersz()
{
    auto pole = [this](const char* nazwa) { return currentField(QLatin1String(nazwa)); };
    auto tekst = [&](const char* nazwa) { return pole(nazwa).toString(); };

    const std::pair<TFnpNumericEdit*, const char*> pomiary[] = {
        {ui->ECOJal, "COJ"},      {ui->EHCJal, "HCJ"}, {ui->ECOPodw, "COW"}, {ui->EHCPodw, "HCW"},
        {ui->ELamPodw, "LAMBDA"}, {ui->eCOJB, "COJB"}, {ui->eHCJB, "HCJB"},  {ui->eCOPB, "COPB"},
        {ui->eHCPB, "HCPB"},      {ui->eLPB, "LPB"}};
    for (const auto& [e, k] : pomiary)
        e->setValue(edytor::pomiar(pole(k)));

    ustawTekst(ui->ENazwisko, tekst("NAZWISKO"));
    ustawTekst(ui->EImie, tekst("IMIE"));
    ustawTekst(ui->EKodP, tekst("KODP"));
    ustawTekst(ui->EMiasto, tekst("MIASTO"));
    ustawTekst(ui->EUlica, tekst("ULICA"));
    ustawTekst(ui->ENip, tekst("NIP"));
    ustawTekst(ui->ETel, tekst("TEL"));
    ustawTekst(ui->ETelKom, tekst("KOM"));
    ustawTekst(ui->EMail, tekst("MAIL"));

    ustawTekst(ui->ENrRej, tekst("NRREJ"));
    // A make that is not among the list's entries keeps the previous one.
    const int marka = edytor::indeksMarki(aMarki, pole("IDMARKA").toInt());
    if (marka >= 0)
        ui->EMarka->setCurrentIndex(marka);
    ustawTekst(ui->EModel, tekst("MODEL"));
    QStringList kategorie;
    for (int i = 0; i < ui->EKat->count(); ++i)
        kategorie << ui->EKat->itemText(i);
    const int kat = edytor::ostatniRowny(kategorie, tekst("KAT"));
    if (kat >= 0)
        ui->EKat->setCurrentIndex(kat);
    const int ruz = edytor::indeksPozycji(pole("RUZ"), ui->ERUZ->count());
    if (ruz >= 0)
        ui->ERUZ->setCurrentIndex(ruz);
    const int gener = edytor::indeksPozycji(pole("GENER"), ui->EGener->count());
    if (gener >= 0)
        ui->EGener->setCurrentIndex(gener);

    const QString vin = tekst("VIN");
    ustawTekst(ui->EVin, vin);
    kolorTla(ui->EVin,
             !vin.isEmpty() && vin.size() != 17 ? regula::kKolorVin : regula::kKolorWymagany);

    ui->ERokP->setText(edytor::liczbaLubPusty(pole("ROKP")));
    ui->EPojemn->setText(edytor::liczbaLubPusty(pole("POJEMN")));
    ui->EIlZaw->setText(edytor::liczbaLubPusty(pole("ILZAW")));
    ui->EIlCyl->setText(edytor::liczbaLubPusty(pole("ILCYL")));
    // Choosing another period runs the period rule; the same one nothing.
    ui->rgDataPR->setItemIndex(edytor::wyborGrupy(pole("DATAPR"), ui->rgDataPR->items().size()));
    ui->EStanL->setText(edytor::liczbaLubPusty(pole("STANL")));
    ustawTekst(ui->EPrzeszkol, tekst("PRZESZKOL"));
    ui->rgPrzetwDan->setItemIndex(
        edytor::wyborGrupy(pole("PRZETWDAN"), ui->rgPrzetwDan->items().size()));

    QHash<int, SlotEdit*> sloty;
    for (SlotEdit* box : ui->ts2->findChildren<SlotEdit*>())
        sloty.insert(box->tag(), box);
    for (const SlotWiersza& sw : kSlotyWiersza) {
        if (SlotEdit* box = sloty.value(sw.slot))
            ustawTekst(box, tekst(sw.nazwa));
        m_elem->aElemInst[size_t(sw.slot)].ID = pole(sw.id).toInt();
    }
    m_elem->aElemInst[size_t(sECU2)].ID = 0;

    wczytajZbiornik(1);
    wczytajZbiornik(2);

    ustawTekst(ui->EZbNr1, tekst("NRZBR"));
    ustawTekst(ui->EZbNr2, tekst("NRZBR2"));
    ustawTekst(ui->ENrProtZB1, tekst("NRPROTZBR"));
    ustawTekst(ui->ENrProtZB2, tekst("NRPROTZBR2"));
    ui->mmo1->setPlainText(tekst("UWAGI1"));
    ui->mmo2->setPlainText(tekst("UWAGI2"));

    const QString monter = tekst("OSMONT");
    {
        // Loading is no choice of the user: the fitter rule does not run.
        const QSignalBlocker b(ui->EOsMont);
        if (lEdycja) {
            QStringList monterzy;
            for (int i = 0; i < ui->EOsMont->count(); ++i)
                monterzy << ui->EOsMont->itemText(i);
            ui->EOsMont->setCurrentIndex(edytor::ostatniRowny(monterzy, monter));
        }
        ui->EOsMont->setEditText(monter);
    }
    ustawTekst(ui->EOsMontStan, tekst("OSMONTSTAN"));
    ustawTekst(ui->EKodZ, tekst("KODZ"));
    ustawTekst(ui->ENrPoj, tekst("NRPOJ"));
    ustawTekst(ui->EWRoku, tekst("WROKU"));
    const QDate data = pole("DATADIM").toDate();
    ui->EDataDim->setDate(data.isValid() ? data : QDate::currentDate());

    ui->cbKontrolaPdMI->setChecked(edytor::zaznaczony(pole("KONTROLAPDMI")));
    ui->cbKontrolaPdMIW->setChecked(edytor::zaznaczony(pole("KONTROLAPDMIW")));
    ustawTekst(ui->EUwagiBenz, tekst("UWAGIBENZ"));
    const edytor::Diagnostyka dg = edytor::diagnostyka(pole("KONTROLAPDMIDS"));
    if (dg.brakBledow)
        ui->rbKontrolaPdMIDS0->setChecked(true);
    else if (dg.bledy)
        ui->rbKontrolaPdMIDS1->setChecked(true);
    else
        odznacz(ui->rbKontrolaPdMIDS0, ui->rbKontrolaPdMIDS1);
    ustawTekst(ui->EErrBenz, tekst("ERRBENZ"));
    ui->cbKontrolaPoMI->setChecked(edytor::zaznaczony(pole("KONTROLAPOMI")));
}

void TFrame1::wczytajZbiornik(int n)
{
    const bool drugi = n == 2;
    TComboBoxKB* typ = drugi ? ui->EZbTyp2 : ui->EZbTyp1;
    TComboBoxKB* sr = drugi ? ui->EZbSr2 : ui->EZbSr1;
    TComboBoxKB* poj = drugi ? ui->EZbPoj2 : ui->EZbPoj1;
    SlotEdit* nazwa = drugi ? ui->EZbNazwa2 : ui->eZbNazwa1;
    auto pole = [&](const char* k) {
        return currentField(QLatin1String(k) + (drugi ? QStringLiteral("2") : QString()));
    };
    auto pozycje = [](QComboBox* cb) {
        QStringList l;
        for (int i = 0; i < cb->count(); ++i)
            l << cb->itemText(i);
        return l;
    };

    for (QComboBox* cb : {static_cast<QComboBox*>(typ), static_cast<QComboBox*>(sr),
                          static_cast<QComboBox*>(poj)}) {
        cb->setCurrentIndex(-1);
        if (cb->isEditable())
            cb->setEditText(QString());
    }
    // Loading opens no picker: when the capacity fits several tanks, the
    // row's own tank is set below anyway. PrzelKontrol switches the box
    // back afterwards.
    nazwa->setShowMode(true);
    const int t = edytor::indeksWgId(aTypZbr, pole("ZBTYP").toInt());
    if (t >= 0)
        typ->setCurrentIndex(t);
    // The type rule fills the diameters (and runs the rules below it).
    m_reguly->EZbTyp1Change(n);
    const int d = edytor::pozycjaLiczby(pozycje(sr), pole("ZBD").toString());
    if (d >= 0) {
        sr->setCurrentIndex(d);
        m_reguly->EZbSr1Change(n);
        const int v = edytor::pozycjaLiczby(pozycje(poj), pole("ZBV").toString());
        if (v >= 0) {
            poj->setCurrentIndex(v);
            m_reguly->EZbPoj1Change(n);
        }
    }
    // The row's tank stands, whatever the look-up found, and so does its
    // multivalve: the look-up may have found another tank of the same
    // size first and dropped a multivalve that does not fit that one.
    ustawTekst(nazwa, pole("ZBIORNIKNAZ").toString());
    m_elem->aElemInst[size_t(drugi ? sZbiornik2 : sZbiornik1)].ID = pole("ZBIORNIK").toInt();
    SlotEdit* wieloz = drugi ? ui->EWieloz2 : ui->EWieloz1;
    ustawTekst(wieloz, pole("WIELOZNAZ").toString());
    m_elem->aElemInst[size_t(drugi ? sWieloz2 : sWieloz1)].ID = pole("WIELOZ").toInt();
}

void TFrame1::PrzelKontrol()
{
    const bool ro = !lEdycja;
    m_reguly->trybEdycji = lEdycja;
    QWidget* strona = ui->ts2;

    for (QLineEdit* e : strona->findChildren<QLineEdit*>()) {
        if (auto* slot = qobject_cast<SlotEdit*>(e)) {
            slot->setShowMode(ro);
            continue;
        }
        QWidget* rodzic = e->parentWidget();
        if (qobject_cast<QComboBox*>(rodzic) || qobject_cast<QAbstractSpinBox*>(rodzic))
            continue; // the edit part of a list or date box
        e->setReadOnly(ro || e->property("tag").toInt() == 9);
    }
    for (QPlainTextEdit* m : strona->findChildren<QPlainTextEdit*>())
        m->setReadOnly(ro);
    for (TRadioGroup* g : strona->findChildren<TRadioGroup*>())
        g->setReadOnly(ro);
    // The tank types: a plain box in show mode (no list opens), a list
    // while editing.
    for (TComboBoxKB* cb : {ui->EZbTyp1, ui->EZbTyp2}) {
        cb->setReadOnly(ro);
        cb->setAttribute(Qt::WA_TransparentForMouseEvents, ro);
        cb->setFocusPolicy(ro ? Qt::NoFocus : Qt::StrongFocus);
    }
    for (QCheckBox* c : strona->findChildren<QCheckBox*>())
        c->setEnabled(!ro);
    for (QRadioButton* r : {ui->rbKontrolaPdMIDS0, ui->rbKontrolaPdMIDS1})
        r->setEnabled(!ro);

    // The LPG group: in show mode the slots cover the producer column.
    for (QWidget* w : ui->grpLPG->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (ro && w->width() == kSzerSlotow)
            w->setGeometry(kKolumnaProducentow, w->y(), kSzerSlotowPokaz, w->height());
        else if (!ro && w->width() == kSzerSlotowPokaz)
            w->setGeometry(kKolumnaSlotow, w->y(), kSzerSlotow, w->height());
        if (w->width() == kSzerSlotowPokaz)
            w->raise();
    }

    emit trybEdycji(lEdycja);
}

zapis::DaneDim TFrame1::daneZapisu() const
{
    zapis::DaneDim d;
    d.id = lNowy ? 0 : currentId();
    d.nazwisko = ui->ENazwisko->text();
    d.imie = ui->EImie->text();
    d.miasto = ui->EMiasto->text();
    d.kodP = ui->EKodP->text();
    d.ulica = ui->EUlica->text();
    d.tel = ui->ETel->text();
    d.kom = ui->ETelKom->text();
    d.mail = ui->EMail->text();
    d.nip = ui->ENip->text();
    d.przetwDan = ui->rgPrzetwDan->itemIndex();
    d.nrRej = ui->ENrRej->text();
    d.model = ui->EModel->text();
    d.vin = ui->EVin->text();
    d.przeszkol = ui->EPrzeszkol->text();
    // No make chosen: none (0).
    const int marka = ui->EMarka->currentIndex();
    d.idMarka = marka >= 0 && marka < aMarki.size() ? aMarki.at(marka).ID : 0;
    d.kat = ui->EKat->currentIndex() >= 0 ? ui->EKat->currentText() : QString();
    d.rokP = ui->ERokP->text();
    d.pojemn = ui->EPojemn->text();
    d.ilZaw = ui->EIlZaw->text();
    d.ilCyl = ui->EIlCyl->text();
    d.stanL = ui->EStanL->text();
    d.ruz = ui->ERUZ->currentIndex();
    d.gener = ui->EGener->currentIndex();
    d.dataPR = ui->rgDataPR->itemIndex();

    for (int i = 0; i < kLiczbaSlotow; ++i)
        d.slot[size_t(i)] = m_elem->aElemInst[size_t(i)].ID;
    d.slot[size_t(sECU2)] = 0;
    d.nrZbr = ui->EZbNr1->text();
    d.nrProtZbr = ui->ENrProtZB1->text();
    d.nrZbr2 = ui->EZbNr2->text();
    d.nrProtZbr2 = ui->ENrProtZB2->text();

    // An emptied box counts as 0; any other text that is no number stops
    // the save.
    auto pomiar = [](const TFnpNumericEdit* e, const char* pole) {
        if (e->text().trimmed().isEmpty())
            return 0.0;
        try {
            return e->value();
        } catch (const NumericConversionError&) {
            throw std::invalid_argument(QStringLiteral("Pole „%1” nie zawiera poprawnej liczby.")
                                            .arg(QString::fromUtf8(pole))
                                            .toStdString());
        }
    };
    d.coJ = pomiar(ui->ECOJal, "CO bieg jałowy (LPG)");
    d.hcJ = pomiar(ui->EHCJal, "HC bieg jałowy (LPG)");
    d.coW = pomiar(ui->ECOPodw, "CO obroty podwyższone (LPG)");
    d.hcW = pomiar(ui->EHCPodw, "HC obroty podwyższone (LPG)");
    d.lambda = pomiar(ui->ELamPodw, "Lambda (LPG)");
    d.coJB = pomiar(ui->eCOJB, "CO bieg jałowy (benzyna)");
    d.hcJB = pomiar(ui->eHCJB, "HC bieg jałowy (benzyna)");
    d.coPB = pomiar(ui->eCOPB, "CO obroty podwyższone (benzyna)");
    d.hcPB = pomiar(ui->eHCPB, "HC obroty podwyższone (benzyna)");
    d.lPB = pomiar(ui->eLPB, "Lambda (benzyna)");

    d.uwagi1 = ui->mmo1->toPlainText();
    d.uwagi2 = ui->mmo2->toPlainText();
    d.osMont = ui->EOsMont->currentText();
    d.osMontStan = ui->EOsMontStan->text();
    d.kontrolaPdMI = ui->cbKontrolaPdMI->isChecked();
    d.kontrolaPdMIW = ui->cbKontrolaPdMIW->isChecked();
    d.kontrolaPoMI = ui->cbKontrolaPoMI->isChecked();
    d.brakBledow = ui->rbKontrolaPdMIDS0->isChecked();
    d.bledy = ui->rbKontrolaPdMIDS1->isChecked();
    d.errBenz = ui->EErrBenz->text();
    d.uwagiBenz = ui->EUwagiBenz->text();
    return d;
}

void TFrame1::btnZapiszClick()
{
    if (!lEdycja || !m_dbf)
        return;
    zapis::DaneDim dane;
    try {
        dane = daneZapisu();
    } catch (const std::invalid_argument& e) {
        pokaz(QString::fromStdString(e.what()), true);
        return;
    }
    const zapis::Profil profil{DaneFirmy.KodZ,  DaneFirmy.FMiejsc, DaneFirmy.DataITS,
                               DaneFirmy.NrITS, DaneFirmy.WerD,    cUpowazniony};
    const QVariantMap parametry = zapis::parametry(dane, profil);
    // Nothing is stored in place of a character the code page lacks.
    if (const std::optional<zapis::ZnakSpoza> z = zapis::znakSpoza(parametry)) {
        pokaz(zapis::komunikat(*z), true);
        return;
    }

    db::Transaction& t = m_dbf->IBT2;
    bool zapisany = false;
    try {
        if (t.isActive())
            t.rollback();
        t.start();
        int nOK = -1;
        {
            db::Procedure p(t, QStringLiteral("NOWY_DIM"));
            for (auto it = parametry.cbegin(); it != parametry.cend(); ++it)
                p.set(it.key(), it.value());
            nOK = p.execute().field(QStringLiteral("NOK")).asInt();
        }
        if (nOK < 0) {
            t.rollback();
            pokaz(QStringLiteral("Błąd zapisu do bazy"), true);
            return;
        }
        t.commit();
        zapisany = true;
        // The row exists now: a later failure must not leave a new
        // documentation open for a second insert.
        lEdycja = false;
        lNowy = false;
        pokazWiersz(nOK);
        PrzelKontrol();
        btnAnulujClick();
    } catch (const std::exception&) {
        try {
            if (t.isActive())
                t.rollback();
        } catch (const db::DbError&) {
        }
        if (zapisany && !ui->btnZapisz->isHidden()) {
            lEdycja = false;
            lNowy = false;
            ui->btnAnuluj->hide();
            ui->btnZapisz->hide();
            ui->btnKopOsP->hide();
            if (lTblStart)
                ui->pg1->setCurrentWidget(ui->ts1);
            PrzelKontrol();
        }
        pokaz(QStringLiteral("Błąd dostępu do bazy"), true);
    }
}

void TFrame1::pokazWiersz(int id)
{
    OpenDim();
    int wiersz = d->model->locate(id);
    if (wiersz < 0 && !szukany().isEmpty()) {
        // The search text hides the saved row: the whole list again.
        setSzukany(QString());
        if (isListOpen())
            wiersz = d->model->locate(id);
    }
    if (wiersz < 0)
        return;
    QTableView* g = ui->GDb1;
    const QModelIndex ix = d->model->index(wiersz, qMax(0, g->currentIndex().column()));
    g->setCurrentIndex(ix);
    g->scrollTo(ix);
}

void TFrame1::StatusWgKompletnosci()
{
    if (!m_dbf || !isListOpen() || isEmpty())
        return;
    const int stat = currentStat();
    if (stat != 0 && stat != 1)
        return;
    const int id = currentId();
    const bool kompletny = KplDane([this](const QString& k) { return currentField(k); }).isEmpty();
    if (kompletny == (stat == 1))
        return;
    db::Transaction& t = m_dbf->IBT2;
    try {
        if (t.isActive())
            t.rollback();
        t.start();
        db::Statement q(t, db::sql::updateDimStat(kompletny ? 1 : 0, id));
        q.execute();
        t.commit();
    } catch (...) {
        try {
            if (t.isActive())
                t.rollback();
        } catch (const db::DbError&) {
        }
        throw;
    }
}

void TFrame1::NowyZKopii()
{
    lNowy = true;
    for (QLineEdit* e : {ui->EKodZ, ui->ENrPoj, ui->EWRoku})
        e->clear();
    ui->EDataDim->setDate(QDate::currentDate());
}

void TFrame1::btnAnulujClick()
{
    lEdycja = false;
    lNowy = false;
    ui->btnAnuluj->hide();
    ui->btnZapisz->hide();
    ui->btnKopOsP->hide();
    if (lTblStart) {
        ui->pg1->setCurrentWidget(ui->ts1);
        ui->GDb1->setFocus();
    } else {
        Edycja();
    }
    PrzelKontrol();
    if (StatusPoEdycji)
        StatusPoEdycji();
}

void TFrame1::setGlify(const QIcon& zapisz, const QIcon& anuluj)
{
    ui->btnZapisz->setIcon(zapisz);
    ui->btnAnuluj->setIcon(anuluj);
}

bool TFrame1::showsEditor() const
{
    return ui->pg1->currentWidget() == ui->ts2;
}

QWidget* TFrame1::edytor() const
{
    return ui->ts2;
}

ElemInst& TFrame1::elem() const
{
    return *m_elem;
}

ReguleEdytora& TFrame1::reguly() const
{
    return *m_reguly;
}

} // namespace trelix
