#include "GlTrelix.h"

#include "ui_GlTrelix.h"
#include "ui_StronaEdytora.h"

#include "DimListDelegate.h"
#include "DimListModel.h"
#include "DimListRules.h"
#include "EdytorDim.h"
#include "ElemInst.h"
#include "OknoKomunikatu.h"
#include "ReguleEdytora.h"
#include "StronaEdytora.h"
#include "StronaListy.h"

#include "db/Sql.h"
#include "session/UDb.h"
#include "session/Walidacja.h"
#include "session/ZapisDim.h"

#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>

namespace trelix {

namespace {

const QString kZmianaDim = QStringLiteral("ZmianaDIM");
constexpr int kWysokoscWiersza = StronaListy::kWysokoscWiersza;

} // namespace

struct TFrame1::Lista {
    QPointer<QLineEdit> EFiltr; // the main window's search box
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

    int otwarcia = 0;           // OpenDim runs that reached the database
    bool zmianaWEdycji = false; // a change event came while editing
    bool sprawdzenieZaplanowane = false;
    bool zdarzeniaWlaczone = false;  // registerEvents() without unregisterEvents()
    bool zgloszonoZdarzenia = false; // the user was told the list stopped following changes

    QLineEdit* filtr() const
    {
        return EFiltr ? EFiltr.data() : const_cast<QLineEdit*>(&wlasnyFiltr);
    }
};

TFrame1::TFrame1(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFrame1>()), d(std::make_unique<Lista>())
{
    ui->setupUi(this);
    m_lista = ui->stronaListy;
    m_edytor = ui->stronaEdytora;
    // The pages are switched from code only.
    ui->pg1->tabBar()->hide();
    ui->pg1->setCurrentWidget(ui->ts1);

    QTableView* g = m_lista->grid();
    g->installEventFilter(this);
    connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { zObsluga([&] { GDb1TitleBtnClick(column); }); });
    connect(g, &QTableView::doubleClicked, this, [this](const QModelIndex& ix) {
        if (ix.isValid())
            emit pokazSzczegoly();
    });
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onCurrentRowChanged(current.row()); });
    // Raised while the grid paints or scrolls: shown once that is over.
    connect(
        m_lista->model(), &DimListModel::fetchFailed, this,
        [this](const QString& message) { pokaz(message, true); }, Qt::QueuedConnection);
    // Rows added or removed above the ones read as the list's length was
    // put right: the grid keeps showing the same rows.
    connect(m_lista->model(), &DimListModel::rowsShifted, this, [this](int delta) {
        QTableView* g = m_lista->grid();
        g->doItemsLayout(); // the scroll bar's range takes in the rows now
        if (g->verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
            delta *= g->verticalHeader()->defaultSectionSize();
        QScrollBar* sb = g->verticalScrollBar();
        sb->setValue(sb->value() + delta);
    });
    // A search holds no more than the longest column it looks in (a
    // longer one finds nothing, and the server refuses a very long one).
    d->wlasnyFiltr.setMaxLength(DimListModel::najdluzszeSzukanie());
    connect(&d->wlasnyFiltr, &QLineEdit::textChanged, this, &TFrame1::EFiltrChange);

    // The editor page's messages (its slots' and rules' too) are the
    // frame's.
    komunikator = komunikatorOkna(this);
    pytacz = pytaczOkna(this);
    m_edytor->komunikator = [this](const Komunikat& k) { pokaz(k); };
    connect(m_edytor, &StronaEdytora::zapiszKlik, this, [this] { btnZapiszClick(); });
    connect(m_edytor, &StronaEdytora::anulujKlik, this,
            [this] { zObsluga([this] { btnAnulujClick(); }); });
    StatusPoEdycji = [this] { StatusWgKompletnosci(); };
}

TFrame1::~TFrame1()
{
    // The listener and the open cursor belong to the data module's
    // connection, which outlives the frame.
    d->ibvnts1.reset();
    m_lista->model()->close();
}

void TFrame1::Inicjuj(TFDbf* dbf)
{
    if (dbf != m_dbf) {
        // A list or listener of another connection cannot stay.
        d->ibvnts1.reset();
        m_lista->model()->close();
        if (m_dbf)
            disconnect(m_dbf, nullptr, this, nullptr);
        if (dbf)
            connect(dbf, &TFDbf::polaczenieWznowione, this, &TFrame1::poWznowieniuPolaczenia);
    }
    m_dbf = dbf;
    if (m_dbf)
        m_dbf->IBDB1.ping(); // see OpenDim
    cOrder = QStringLiteral("NAZWISKO");
    lEdycja = false;
    lNowy = false;
    d->zdarzenia = QStringList{kZmianaDim};
    m_lista->model()->setOrder(cOrder);
    m_edytor->Inicjuj(dbf);
}

void TFrame1::setListControls(QLineEdit* EFiltr, std::function<int()> rg1Index)
{
    d->EFiltr = EFiltr;
    d->rg1 = std::move(rg1Index);
    if (EFiltr)
        EFiltr->setMaxLength(DimListModel::najdluzszeSzukanie());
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
    trelix::zObsluga([this](const Komunikat& k) { pokaz(k); }, std::forward<F>(f));
}

void TFrame1::pokaz(const QString& text, bool blad)
{
    pokaz(Komunikat{text, QStringLiteral("Trelix"), blad ? Ikona::Blad : Ikona::Informacja});
}

void TFrame1::pokaz(const Komunikat& k)
{
    if (komunikator)
        komunikator(k);
}

bool TFrame1::isListOpen() const
{
    return m_lista->model()->isOpen();
}

void TFrame1::OpenDim(bool zachowajWiersz)
{
    if (lEdycja || !m_dbf)
        return;
    // A connection that went unnoticed is found gone now, and the list is
    // read on a new one.
    m_dbf->IBDB1.ping();
    ++d->otwarcia;
    d->zmianaWEdycji = false;
    QTableView* g = m_lista->grid();
    int id = isListOpen() ? currentId() : 0;
    const int kolumna = qMax(0, g->currentIndex().column());
    // Rows the grid's screen holds, the last one perhaps in part.
    const int ekran = g->viewport()->height() / kWysokoscWiersza + 1;
    // Where the row is on the screen: a large list reopens it there.
    DimListModel::Miejsce bylo = m_lista->model()->miejsce(g->currentIndex().row());
    bylo.gora = g->rowAt(0);
    bylo.ekran = ekran;

    // The after-scroll handler sees the reopened list once, not every step
    // of reopening it.
    std::function<void()> poPrzewinieciu = std::move(AfterScroll);
    AfterScroll = nullptr;
    auto przywroc = qScopeGuard([&] {
        if (!AfterScroll)
            AfterScroll = std::move(poPrzewinieciu);
    });

    m_lista->model()->close();

    db::sql::ListFilter f;
    f.where = cWhere;
    f.search = szukany();
    f.order = cOrder;
    f.tiesWithoutIdIndex = m_dbf->statystykiNieaktualne();
    const int rg1 = d->rg1 ? d->rg1() : 0;
    if (rg1 == 1) {
        f.currentYearOnly = true;
        f.year = QDate::currentDate().year();
    } else if (!zachowajWiersz) {
        id = 0; // every documentation: the list starts on its first row
    }
    m_lista->delegate()->setSearch(f.search);
    // The first read fills the grid's screen and one row below it, so the
    // grid does not ask for more before it has painted.
    m_lista->model()->open(m_dbf->IBT1, f,
                           g->isVisible() ? qMax(2, ekran + 1) : DimListModel::kPaczka);
    d->szukanyListy = f.search;

    int wiersz = id > 0 ? m_lista->model()->locate(id, &bylo) : -1;
    if (wiersz < 0 && m_lista->model()->rowCount() > 0)
        wiersz = 0;
    if (wiersz >= 0) {
        const QModelIndex ix = m_lista->model()->index(wiersz, kolumna);
        // The row where it was on the screen, the screen as it was.
        if (wiersz == bylo.wiersz && bylo.gora >= 0 && wiersz >= bylo.gora &&
            g->verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
            g->doItemsLayout();
            g->verticalScrollBar()->setValue(bylo.gora);
        }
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
    m_lista->model()->setOrder(cOrder);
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
            m_lista->grid()->setFocus();
    });
    if (z.zmiana)
        setSzukany(z.tekst);
    return z.pochloniety;
}

void TFrame1::GDb1NaKoniec(bool koniec)
{
    if (!isListOpen())
        return;
    DimListModel* m = m_lista->model();
    const int wiersz = koniec ? m->lastRow() : m->firstRow();
    if (wiersz < 0)
        return;
    QTableView* g = m_lista->grid();
    const QModelIndex ix = m->index(wiersz, qMax(0, g->currentIndex().column()));
    g->setCurrentIndex(ix);
    g->scrollTo(ix);
}

void TFrame1::GDb1GetCellParams()
{
    const QString s = szukany();
    if (s.isEmpty() || !isListOpen())
        return;
    const int row = m_lista->grid()->currentIndex().row();
    if (row < 0)
        return;
    if (!lista::szukanyPasuje(s, m_lista->model()->keyAt(row)))
        setSzukany(QString());
}

void TFrame1::onCurrentRowChanged(int row)
{
    m_lista->model()->setIndicatorRow(row);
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
    if (watched == m_lista->grid() && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            !(k->modifiers() & ~Qt::KeypadModifier)) {
            if (!isEmpty() && m_lista->grid()->currentIndex().isValid())
                emit pokazSzczegoly();
            return true;
        }
        // Ctrl+Home and Ctrl+End: the first and the last row of the whole
        // list, in the current column.
        if ((k->key() == Qt::Key_Home || k->key() == Qt::Key_End) &&
            (k->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            zObsluga([&] { GDb1NaKoniec(k->key() == Qt::Key_End); });
            return true;
        }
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
        connect(d->ibvnts1.get(), &db::EventListener::ended, this, &TFrame1::zdarzeniaPrzerwane,
                Qt::QueuedConnection);
    }
    d->zdarzeniaWlaczone = true;
    // Registering again (the window shown again after a backup) keeps the
    // one registration.
    d->ibvnts1->start();
}

void TFrame1::unregisterEvents()
{
    d->zdarzeniaWlaczone = false;
    if (d->ibvnts1)
        d->ibvnts1->stop();
}

void TFrame1::zdarzeniaPrzerwane(const QString& message, bool utraconoPolaczenie)
{
    if (!d->zdarzeniaWlaczone || !d->ibvnts1 || d->ibvnts1->isActive())
        return;
    // With the connection gone the registration comes back with it, at
    // the next action (poWznowieniuPolaczenia); no message until then.
    if (utraconoPolaczenie || (m_dbf && m_dbf->IBDB1.isLost()))
        return;
    QString blad = message;
    try {
        d->ibvnts1->start();
        return;
    } catch (const std::exception& e) {
        blad = tekstBledu(e);
    }
    if (d->zgloszonoZdarzenia)
        return;
    d->zgloszonoZdarzenia = true;
    pokaz(Komunikat{QStringLiteral("Lista dokumentacji przestała śledzić zmiany wprowadzane na "
                                   "innych stanowiskach; odświeży się przy zmianie wyszukiwania, "
                                   "porządku lub po zapisie.\r\r%1")
                        .arg(blad),
                    QStringLiteral("Trelix"), Ikona::Ostrzezenie});
}

void TFrame1::poWznowieniuPolaczenia()
{
    // Nobody asked for this: a failure (the connection gone again before
    // this came) is told by the next action, which attaches again and
    // brings this here once more.
    try {
        if (d->zdarzeniaWlaczone)
            registerEvents();
        // Changes made elsewhere while the connection was gone were not
        // reported: the list catches up, now or once editing ends.
        if (lEdycja)
            d->zmianaWEdycji = true;
        else if (isListOpen())
            OpenDim(true);
    } catch (const std::exception&) {
    }
}

void TFrame1::ibvnts1EventAlert(const QString& name)
{
    if (name != kZmianaDim || !isListOpen())
        return;
    if (lEdycja) {
        d->zmianaWEdycji = true; // refreshed once editing ends
        return;
    }
    // Another workstation's change: the user's row stays current.
    zObsluga([this] { OpenDim(true); });
}

bool TFrame1::isEmpty() const
{
    return m_lista->model()->rowCount() == 0;
}

int TFrame1::currentId() const
{
    return m_lista->model()->idAt(m_lista->grid()->currentIndex().row());
}

int TFrame1::currentStat() const
{
    return m_lista->model()->statAt(m_lista->grid()->currentIndex().row());
}

const Dokumentacja* TFrame1::wiersz() const
{
    const int row = m_lista->grid()->currentIndex().row();
    if (row < 0 || row >= m_lista->model()->rowCount())
        return nullptr;
    return &m_lista->model()->fullRow(row);
}

Dokumentacja TFrame1::biezaca() const
{
    const Dokumentacja* w = wiersz();
    return w ? *w : Dokumentacja{};
}

QVariant TFrame1::currentField(const QString& name) const
{
    const Dokumentacja* w = wiersz();
    return w ? w->pole(name) : QVariant();
}

QString TFrame1::NrDokWRoku()
{
    if (!m_dbf)
        return {};
    if (const std::optional<QString> nr = zapis::NrDokWRoku(*m_dbf, ProbaNumeru))
        return *nr;
    pokaz(QStringLiteral("Baza zajęta - spróbuj zapisać później"), false);
    return {};
}

bool TFrame1::showsList() const
{
    return ui->pg1->currentWidget() == ui->ts1;
}

QTableView* TFrame1::grid() const
{
    return m_lista->grid();
}

DimListModel* TFrame1::listModel() const
{
    return m_lista->model();
}

DimListDelegate* TFrame1::listDelegate() const
{
    return m_lista->delegate();
}

// ------------------------------------------------------------ editor page

bool TFrame1::wejdz(int tag, bool wstecz, bool kopia)
{
    const edytor::Tryb t = edytor::wejscie(tag, showsList(), wstecz);
    if (m_dbf)
        m_dbf->IBDB1.ping(); // see OpenDim
    if (!t.doListy && !t.lNowy) {
        // The list may be older than another workstation's change.
        const std::optional<Dokumentacja> teraz = biezacaZBazy();
        QString odmowa;
        if (!teraz)
            odmowa = QStringLiteral("Tej dokumentacji już nie ma: usunięto ją na innym "
                                    "stanowisku. Lista została odświeżona.");
        else if (t.lEdycja && !kopia && !zapis::edytowalna(teraz->stat))
            odmowa = QStringLiteral("Tej dokumentacji nie można już edytować: na innym "
                                    "stanowisku została w międzyczasie wysłana lub anulowana. "
                                    "Lista została odświeżona.");
        if (!odmowa.isEmpty()) {
            pokaz(Komunikat{odmowa, QStringLiteral("Trelix"), Ikona::Ostrzezenie});
            if (m_dbf && !lEdycja)
                OpenDim(true);
            return false;
        }
    }
    lTblStart = t.lTblStart;
    ui->pg1->setCurrentWidget(ui->ts2);
    lNowy = t.lNowy;
    lEdycja = t.lEdycja;
    if (t.doListy) {
        ui->pg1->setCurrentWidget(ui->ts1);
        m_lista->grid()->setFocus();
        return false;
    }
    Edycja();
    // Typing starts in the first field, never on "Zapisz".
    if (lEdycja)
        m_edytor->naPierwszePole();
    return true;
}

void TFrame1::Edycja()
{
    if (lEdycja)
        m_edytor->pokazPrzyciski(true);
    // The tank rules fill their lists for the mode being entered.
    m_edytor->reguly().trybEdycji = lEdycja;
    m_wczytana.reset();
    if (lNowy) {
        m_edytor->zeruj();
    } else {
        // As stored now; a row gone meanwhile shows as the list had it.
        const Dokumentacja dok = biezacaZBazy().value_or(biezaca());
        m_edytor->setForms(dok, lEdycja);
        if (lEdycja)
            m_wczytana = dok;
    }

    // In every mode: no producer restricts the pickers of this record.
    m_edytor->elem().zerujProducentow();
    m_edytor->reguly().EGenerChange();
    PrzelKontrol();
    m_edytor->naPoczatek();
}

bool TFrame1::doNastepnegoPola(QWidget* od)
{
    return showsEditor() && m_edytor->doNastepnegoPola(od);
}

void TFrame1::PrzelKontrol()
{
    m_edytor->PrzelKontrol(lEdycja);
    emit trybEdycji(lEdycja);
}

Dokumentacja TFrame1::dokumentacja() const
{
    Dokumentacja d = m_edytor->dokumentacja();
    d.id = lNowy ? 0 : currentId();
    return d;
}

void TFrame1::btnZapiszClick()
{
    if (!lEdycja || !m_dbf)
        return;
    Dokumentacja dane;
    m_dbf->IBDB1.ping(); // see OpenDim
    try {
        // A name typed while the connection was gone is looked up now.
        m_edytor->sprawdzNieudaneSloty();
        dane = dokumentacja();
    } catch (const std::exception& e) {
        pokaz(tekstBledu(e), true);
        return;
    }
    if (!lNowy && !moznaZapisac())
        return;
    const zapis::WynikZapisu w = zapis::zapisz(*m_dbf, dane);
    if (w.stan != zapis::WynikZapisu::Zapisany) {
        // Everything typed stays, and so does edit mode.
        pokaz(w.komunikat, true);
        return;
    }
    // The row exists now: a later failure must not leave a new
    // documentation open for a second insert.
    lEdycja = false;
    lNowy = false;
    try {
        pokazWiersz(w.id);
        PrzelKontrol();
        btnAnulujClick();
    } catch (const std::exception&) {
        if (!m_edytor->ui->btnZapisz->isHidden())
            koniecEdycji();
        pokaz(QStringLiteral("Błąd dostępu do bazy"), true);
    }
}

std::optional<Dokumentacja> TFrame1::biezacaZBazy()
{
    if (!m_dbf || !isListOpen() || isEmpty())
        return biezaca();
    return zapis::czytaj(*m_dbf, currentId());
}

bool TFrame1::moznaZapisac()
{
    std::optional<Dokumentacja> teraz;
    try {
        teraz = biezacaZBazy();
    } catch (const std::exception& e) {
        pokaz(tekstBledu(e), true);
        return false;
    }
    if (!teraz) {
        pokaz(Komunikat{QStringLiteral("Tej dokumentacji już nie ma: usunięto ją na innym "
                                       "stanowisku. Nie można jej zapisać; wpisane dane są "
                                       "nadal w oknie."),
                        QStringLiteral("Trelix"), Ikona::Ostrzezenie});
        return false;
    }
    if (!zapis::edytowalna(teraz->stat)) {
        pokaz(Komunikat{QStringLiteral("Tej dokumentacji nie można już zapisać: na innym "
                                       "stanowisku została w międzyczasie wysłana lub "
                                       "anulowana."),
                        QStringLiteral("Trelix"), Ikona::Ostrzezenie});
        return false;
    }
    if (!m_wczytana || *teraz == *m_wczytana)
        return true;
    const int odp =
        pytacz ? pytacz(Komunikat{QStringLiteral("Dokumentacja została zmieniona na innym "
                                                 "stanowisku po otwarciu jej tutaj do "
                                                 "edycji.\r\rZapisać mimo to? Zmiany z "
                                                 "innego stanowiska zostaną zastąpione.\r"
                                                 "Wczytać ją ponownie? Zmiany wpisane tutaj "
                                                 "zostaną porzucone."),
                                  QStringLiteral("Trelix"), Ikona::Pytanie},
                        {QStringLiteral("Zapisz mimo to"), QStringLiteral("Wczytaj ponownie"),
                         QStringLiteral("Anuluj")})
               : -1;
    if (odp == 0)
        return true;
    if (odp == 1)
        Edycja(); // the stored documentation, still in edit mode
    return false;
}

void TFrame1::odswiezPoEdycji()
{
    if (!d->zmianaWEdycji || lEdycja)
        return;
    d->zmianaWEdycji = false;
    if (isListOpen())
        OpenDim(true);
}

void TFrame1::koniecEdycji()
{
    lEdycja = false;
    lNowy = false;
    m_edytor->pokazPrzyciski(false);
    if (lTblStart)
        ui->pg1->setCurrentWidget(ui->ts1);
    PrzelKontrol();
}

void TFrame1::pokazWiersz(int id)
{
    OpenDim();
    int wiersz = m_lista->model()->locate(id);
    if (wiersz < 0 && !szukany().isEmpty()) {
        // The search text hides the saved row: the whole list again.
        setSzukany(QString());
        if (isListOpen())
            wiersz = m_lista->model()->locate(id);
    }
    if (wiersz < 0)
        return;
    QTableView* g = m_lista->grid();
    const QModelIndex ix = m_lista->model()->index(wiersz, qMax(0, g->currentIndex().column()));
    g->setCurrentIndex(ix);
    g->scrollTo(ix);
}

void TFrame1::StatusWgKompletnosci()
{
    if (!m_dbf || !isListOpen() || isEmpty())
        return;
    zapis::statusWgKompletnosci(*m_dbf, biezaca());
}

void TFrame1::NowyZKopii()
{
    lNowy = true;
    m_edytor->bezNumeru();
}

void TFrame1::btnAnulujClick()
{
    lEdycja = false;
    lNowy = false;
    m_edytor->pokazPrzyciski(false);
    if (lTblStart) {
        ui->pg1->setCurrentWidget(ui->ts1);
        m_lista->grid()->setFocus();
    } else {
        Edycja();
    }
    PrzelKontrol();
    if (StatusPoEdycji)
        StatusPoEdycji();
    odswiezPoEdycji();
}

void TFrame1::setGlify(const QIcon& zapisz, const QIcon& anuluj)
{
    m_edytor->setGlify(zapisz, anuluj);
}

bool TFrame1::showsEditor() const
{
    return ui->pg1->currentWidget() == ui->ts2;
}

QWidget* TFrame1::edytor() const
{
    return ui->ts2;
}

StronaEdytora* TFrame1::stronaEdytora() const
{
    return m_edytor;
}

ElemInst& TFrame1::elem() const
{
    return m_edytor->elem();
}

ReguleEdytora& TFrame1::reguly() const
{
    return m_edytor->reguly();
}

} // namespace trelix
