/*
 * Shows a borderless picker over the rows of a given SQL query and records the row that is current
 * when it closes. WyborModel keeps the statement and result set open and reads them kPaczka rows
 * at a time, on opening and whenever the view asks through canFetchMore and fetchMore, and
 * releases the cursor once the result set ends. TFWyswZest opens the model in the caller's
 * transaction, sizes and places itself from the rows first read, and in done copies the current
 * row into its public fields before closing the model.
 */
#include "WyswZest.h"
#include "ui_WyswZest.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

#include <stdexcept>

namespace trelix {

// Example: gorny 500, owner top 30 and a 239-high picker give y 532; 339 is less than 532, so the
// top is 293 and the picker's bottom meets y. With gorny 100, y is 132 and the top is 126 plus the
// owner's height.
QPoint polozenieWyboru(const QRect& owner, int lewy, int gorny, const QSize& rozmiar)
{
    const int y = owner.top() + gorny + 2;
    const int top = rozmiar.height() + 100 < y ? y - rozmiar.height() : y + owner.height() - 6;
    return {owner.left() + lewy + 6, top};
}

// ------------------------------------------------------------------ model

WyborModel::WyborModel(QObject* parent) : QAbstractTableModel(parent) {}

WyborModel::~WyborModel() = default;

void WyborModel::open(db::Transaction& tra, const QString& sql)
{
    // close drops any earlier cursor and rows in its own reset before the new one begins.
    close();
    beginResetModel();
    try {
        m_stmt = std::make_unique<db::Statement>(tra, sql);
        m_rs = std::make_unique<db::ResultSet>(m_stmt->open());
        m_id = m_rs->indexOf(QStringLiteral("ID"));
        m_nazwa = m_rs->indexOf(QStringLiteral("NAZWA"));
        m_homol = m_rs->indexOf(QStringLiteral("HOMOL"));
        m_indeks = m_rs->indexOf(QStringLiteral("INDEKS"));
        m_wielZ = m_rs->indexOf(QStringLiteral("WIELZ"));
        m_koniec = false;
        czytaj(kPaczka);
    } catch (...) {
        m_rs.reset();
        m_stmt.reset();
        m_wiersze.clear();
        m_koniec = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

void WyborModel::close()
{
    // Skips the reset when nothing is held; setting m_koniec makes canFetchMore report no more
    // rows.
    if (!m_rs && !m_stmt && m_wiersze.empty())
        return;
    beginResetModel();
    m_rs.reset();
    m_stmt.reset();
    m_wiersze.clear();
    m_koniec = true;
    endResetModel();
}

void WyborModel::czytaj(int ile)
{
    // Needs an open result set; a negative column index, for a column the query lacks, gives empty
    // text or an ID of 0.
    auto tekst = [this](int i) { return i >= 0 ? m_rs->field(i).asString() : QString(); };
    for (int n = 0; n < ile; ++n) {
        // Rows are appended without notifying views; the callers wrap this in a model reset or in
        // fetchMore's insert.
        if (!m_rs->next()) {
            m_koniec = true;
            // The rows stay; the cursor is not needed any more.
            m_rs.reset();
            m_stmt.reset();
            return;
        }
        Wiersz w;
        w.id = m_id >= 0 ? m_rs->field(m_id).asInt() : 0;
        w.nazwa = tekst(m_nazwa);
        w.homol = tekst(m_homol);
        w.indeks = tekst(m_indeks);
        w.wielZ = tekst(m_wielZ);
        m_wiersze.push_back(std::move(w));
    }
}

int WyborModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_wiersze.size());
}

int WyborModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant WyborModel::data(const QModelIndex& index, int role) const
{
    // A name or number wider than its column shows in full as a tool tip.
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const Wiersz& w = m_wiersze.at(size_t(index.row()));
    switch (index.column()) {
    case kIndeks:
        return w.indeks;
    case kNazwa:
        return w.nazwa;
    case kHomol:
        return w.homol;
    }
    return {};
}

QVariant WyborModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case kIndeks:
        return QStringLiteral("INDEKS");
    case kNazwa:
        return QStringLiteral("Nazwa");
    case kHomol:
        return QStringLiteral("Homologacja");
    }
    return {};
}

bool WyborModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_koniec;
}

void WyborModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_koniec)
        return;
    // Read first, then announce exactly the rows that arrived.
    const int przed = rowCount();
    czytaj(kPaczka);
    const int po = rowCount();
    if (po == przed)
        return;
    // czytaj appends straight into m_wiersze, but views must get beginInsertRows before the rows
    // exist, so the new rows are moved out, the vector cut back and then refilled inside the
    // insert. Example: 64 rows plus 20 read gives an insert of rows 64 to 83.
    std::vector<Wiersz> nowe(std::make_move_iterator(m_wiersze.begin() + przed),
                             std::make_move_iterator(m_wiersze.end()));
    m_wiersze.resize(size_t(przed));
    beginInsertRows(QModelIndex(), przed, po - 1);
    for (Wiersz& w : nowe)
        m_wiersze.push_back(std::move(w));
    endInsertRows();
}

// ----------------------------------------------------------------- window

TFWyswZest::TFWyswZest(QWidget* owner, int lewy, int gorny, const QString& sql, bool zbiornik,
                       db::Transaction* tra)
    : QDialog(owner ? owner->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      ui(std::make_unique<Ui::TFWyswZest>())
{
    ui->setupUi(this);
    setWindowTitle(QString());

    QPalette pal = ui->Panel1->palette();
    pal.setColor(QPalette::Window, QColor(192, 220, 192));
    ui->Panel1->setPalette(pal);
    ui->Panel1->setAutoFillBackground(true);

    m_model = new WyborModel(this);
    QTableView* g = ui->dbG1;
    g->setModel(m_model);
    QHeaderView* v = g->verticalHeader();
    v->setMinimumSectionSize(kWysWiersza);
    v->setDefaultSectionSize(kWysWiersza);
    v->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* h = g->horizontalHeader();
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->setStretchLastSection(false);
    g->setColumnWidth(WyborModel::kNazwa, kSzerNazwy);
    g->setColumnWidth(WyborModel::kHomol, kSzerHomol);
    // Only tank pickers show INDEKS, and they are widened by the same kPoszerzenieZbiornika below.
    if (zbiornik) {
        g->setColumnHidden(WyborModel::kIndeks, false);
        g->setColumnWidth(WyborModel::kIndeks, kPoszerzenieZbiornika);
    } else {
        g->setColumnHidden(WyborModel::kIndeks, true);
    }
    connect(g, &QTableView::doubleClicked, this, [this](const QModelIndex& ix) {
        if (ix.isValid())
            accept();
    });

    // An exception from here or from open ends the constructor, so no dialog is created.
    if (!tra)
        throw std::logic_error("TFWyswZest: no read transaction");
    m_model->open(*tra, sql);

    // The approval column as wide as its title and the rows read, the
    // window wider by as much.
    const int homol =
        qMax(kSzerHomol,
             qMax(h->sectionSizeHint(WyborModel::kHomol),
                  static_cast<QAbstractItemView*>(g)->sizeHintForColumn(WyborModel::kHomol)));
    // sizeHintForColumn is reached through QAbstractItemView, where it is public, because
    // QTableView declares its override protected; it measures only the rows read so far.
    g->setColumnWidth(WyborModel::kHomol, homol);
    // Example: an approval column needing 150 adds 42 to 415, giving 457, or 587 for a tank.
    const int szer = kSzerokosc + (homol - kSzerHomol) + (zbiornik ? kPoszerzenieZbiornika : 0);
    setFixedSize(szer, kWysokosc);

    if (owner) {
        const QPoint p = polozenieWyboru(owner->geometry(), lewy, gorny, size());
        move(p);
    }
    // With the first row current, Koniec chooses it even when the user never moves the cursor.
    if (m_model->rowCount() > 0)
        g->setCurrentIndex(m_model->index(0, WyborModel::kNazwa));
    g->setFocus();
}

TFWyswZest::~TFWyswZest() = default;

QTableView* TFWyswZest::grid() const
{
    return ui->dbG1;
}

QAbstractButton* TFWyswZest::btnKoniec() const
{
    return ui->btnKoniec;
}

QAbstractButton* TFWyswZest::btnAnuluj() const
{
    return ui->btnAnuluj;
}

void TFWyswZest::czytajBiezacy()
{
    nIdElem = 0;
    cNazwaElem.clear();
    cHomolElem.clear();
    cWielZElem.clear();
    int row = ui->dbG1->currentIndex().row();
    // With no current row the first row is read, as long as the list is not empty.
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    if (row < 0 || row >= m_model->rowCount())
        return;
    const WyborModel::Wiersz& w = m_model->wiersz(row);
    nIdElem = w.id;
    cNazwaElem = w.nazwa;
    cHomolElem = w.homol;
    cWielZElem = w.wielZ;
}

void TFWyswZest::done(int r)
{
    // The flag makes the row be read only once, even if done is reached again, and the row must be
    // read before close empties the model.
    if (!m_odczytany) {
        m_odczytany = true;
        czytajBiezacy();
        m_model->close();
    }
    QDialog::done(r);
}

} // namespace trelix
