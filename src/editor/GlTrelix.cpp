#include "GlTrelix.h"

#include "ui_GlTrelix.h"

#include "DimListDelegate.h"
#include "DimListModel.h"
#include "DimListRules.h"

#include "app/UDb.h"
#include "db/Numbering.h"
#include "db/Sql.h"

#include <QDate>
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
    d->zdarzenia = QStringList{kZmianaDim};
    d->model->setOrder(cOrder);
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

} // namespace trelix
