#include "DimListModel.h"

#include "DimListRules.h"

#include "db/Sql.h"
#include "session/Komunikat.h"
#include "session/ZapisDim.h"

#include <QBrush>

#include <cstring>

namespace trelix {

const QList<DimListModel::Kolumna>& DimListModel::kolumny()
{
    static const QList<Kolumna> k = {
        {QStringLiteral("NAZWISKO"), QStringLiteral("Nazwisko / nazwa firmy"), 230},
        {QStringLiteral("IMIE"), QStringLiteral("Imię / nazwa firmy"), 210},
        {QStringLiteral("MIASTO"), QStringLiteral("Miasto"), 140},
        {QStringLiteral("MARKA"), QStringLiteral("Marka"), 120},
        {QStringLiteral("MODEL"), QStringLiteral("Model"), 100},
        {QStringLiteral("NRREJ"), QStringLiteral("Nr rejestracyjny"), 108},
        {QStringLiteral("NRDOK"), QStringLiteral("Nr dokumentacji"), 118},
    };
    return k;
}

int DimListModel::najdluzszeSzukanie()
{
    int n = 0;
    for (const Kolumna& k : kolumny())
        n = qMax(n, db::sql::listColumnLength(k.pole));
    return n;
}

DimListModel::DimListModel(QObject* parent) : QAbstractTableModel(parent) {}

DimListModel::~DimListModel()
{
    resetCursor();
}

void DimListModel::resetCursor()
{
    // The cursor belongs to the statement: close it before freeing that.
    m_rs.close();
    m_stmt.reset();
    m_end = true;
}

void DimListModel::close()
{
    beginResetModel();
    resetCursor();
    m_tra = nullptr;
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_bloki.clear();
    m_zajete = kBlok;
    m_pelny = Dokumentacja();
    m_indicator = -1;
    endResetModel();
}

bool DimListModel::isOpen() const
{
    return m_tra != nullptr;
}

void DimListModel::setOrder(const QString& order)
{
    m_order = order;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void DimListModel::open(db::Transaction& tra, const QString& sql, const QString& order, int first)
{
    beginResetModel();
    resetCursor();
    m_tra = nullptr;
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_bloki.clear();
    m_zajete = kBlok;
    m_pelny = Dokumentacja();
    m_indicator = -1;
    m_order = order;
    try {
        m_stmt = std::make_unique<db::Statement>(tra, sql);
        m_rs = m_stmt->open();
        m_end = false;
        const QList<Kolumna>& k = kolumny();
        for (int i = 0; i < k.size(); ++i)
            m_ix[i] = m_rs.indexOf(k.at(i).pole);
        m_ixId = m_rs.indexOf(QStringLiteral("ID"));
        m_ixStat = m_rs.indexOf(QStringLiteral("STAT"));
        m_ixKodZ = m_rs.indexOf(QStringLiteral("KODZ"));
        m_ixNrPoj = m_rs.indexOf(QStringLiteral("NRPOJ"));
        m_ixWRoku = m_rs.indexOf(QStringLiteral("WROKU"));
        m_ixOrder = m_rs.indexOf(order);
        m_tra = &tra;
        read(first, m_rows);
    } catch (...) {
        resetCursor();
        m_tra = nullptr;
        m_rows.clear();
        m_bloki.clear();
        m_zajete = kBlok;
        endResetModel();
        throw;
    }
    endResetModel();
}

void DimListModel::read(int count, std::vector<Wiersz>& out)
{
    QByteArray t[kTeksty];
    for (int n = 0; n < count; ++n) {
        if (m_end || !m_rs.next()) {
            // Everything is read: the cursor and its statement go at once.
            resetCursor();
            return;
        }
        auto tekst = [this](int ix) { return ix < 0 ? QString() : m_rs.field(ix).asString(); };
        for (int i = 0; i < 7; ++i)
            t[i] = tekst(m_ix[i]).toUtf8();
        t[7] = lista::kluczWiersza(m_order, tekst(m_ixOrder), tekst(m_ixKodZ), tekst(m_ixNrPoj),
                                   tekst(m_ixWRoku))
                   .toUtf8();
        int razem = 0;
        for (auto& s : t) {
            if (s.size() > 0xffff) // longer than any column of the view
                s.truncate(0xffff);
            razem += int(s.size());
        }
        if (m_bloki.empty() || m_zajete + quint32(razem) > quint32(kBlok)) {
            m_bloki.push_back(std::make_unique<char[]>(size_t(qMax(kBlok, razem))));
            m_zajete = 0;
        }
        Wiersz w{};
        w.id = m_ixId < 0 ? 0 : qint32(m_rs.field(m_ixId).asInt64());
        w.stat = m_ixStat < 0 ? 0 : qint16(m_rs.field(m_ixStat).asInt64());
        w.blok = quint16(m_bloki.size() - 1);
        w.poczatek = m_zajete;
        char* p = m_bloki.back().get() + m_zajete;
        for (int i = 0; i < kTeksty; ++i) {
            w.dl[i] = quint16(t[i].size());
            std::memcpy(p, t[i].constData(), size_t(t[i].size()));
            p += t[i].size();
        }
        m_zajete += quint32(razem);
        out.push_back(w);
    }
}

QString DimListModel::text(const Wiersz& w, int k) const
{
    quint32 off = w.poczatek;
    for (int i = 0; i < k; ++i)
        off += w.dl[i];
    return QString::fromUtf8(m_bloki[w.blok].get() + off, w.dl[k]);
}

bool DimListModel::fetchedAll() const
{
    return m_end;
}

int DimListModel::locate(int id)
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return int(i);
    // Larger batches than the grid's: the row may be far down the list.
    int batch = kPaczka;
    while (!m_end) {
        const size_t from = m_rows.size();
        std::vector<Wiersz> more;
        more.reserve(size_t(batch));
        try {
            read(batch, more);
        } catch (...) {
            resetCursor();
            if (!more.empty()) {
                beginInsertRows(QModelIndex(), int(from), int(from + more.size()) - 1);
                m_rows.insert(m_rows.end(), more.begin(), more.end());
                endInsertRows();
            }
            throw;
        }
        if (more.empty())
            break;
        beginInsertRows(QModelIndex(), int(from), int(from + more.size()) - 1);
        m_rows.insert(m_rows.end(), more.begin(), more.end());
        endInsertRows();
        for (size_t i = from; i < m_rows.size(); ++i)
            if (m_rows[i].id == id)
                return int(i);
        batch = qMin(batch * 2, 4096);
    }
    return -1;
}

int DimListModel::idAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].id : 0;
}

int DimListModel::statAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].stat : 0;
}

QString DimListModel::keyAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? text(m_rows[size_t(row)], 7) : QString();
}

QString DimListModel::textAt(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= 7)
        return {};
    return text(m_rows[size_t(row)], column);
}

const Dokumentacja& DimListModel::fullRow(int row)
{
    const int id = idAt(row);
    if (id == 0 || !m_tra) {
        m_pelny = Dokumentacja();
        return m_pelny;
    }
    if (m_pelny.id == id)
        return m_pelny;
    Dokumentacja d;
    db::Statement st(*m_tra, db::sql::listRowQuery(id));
    db::ResultSet rs = st.open();
    if (rs.next())
        d = zapis::zWiersza(rs);
    rs.close();
    m_pelny = std::move(d);
    return m_pelny;
}

void DimListModel::setIndicatorRow(int row)
{
    const int old = m_indicator;
    m_indicator = row;
    if (old >= 0 && old < rowCount())
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < rowCount() && row != old)
        emit headerDataChanged(Qt::Vertical, row, row);
}

int DimListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DimListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(kolumny().size());
}

QVariant DimListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Wiersz& w = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return text(w, index.column());
    case IdRole:
        return int(w.id);
    case StatRole:
        return int(w.stat);
    case KeyRole:
        return text(w, 7);
    case FieldRole:
        return kolumny().at(index.column()).pole;
    default:
        return {};
    }
}

QVariant DimListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section == m_indicator ? QStringLiteral("\u25B6") : QString();
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    if (section < 0 || section >= kolumny().size())
        return {};
    const Kolumna& k = kolumny().at(section);
    switch (role) {
    case Qt::DisplayRole:
        return k.tytul;
    case Qt::ForegroundRole: {
        const QColor c = lista::kolorTytulu(k.pole, m_order);
        return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    case FieldRole:
        return k.pole;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool DimListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_end;
}

void DimListModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_end)
        return;
    const size_t from = m_rows.size();
    std::vector<Wiersz> more;
    more.reserve(kPaczka);
    QString blad;
    try {
        read(kPaczka, more);
    } catch (const std::exception& e) {
        // Called by the grid while it paints or scrolls: nothing may be
        // thrown through it. The list ends where reading stopped.
        resetCursor();
        blad = tekstBledu(e);
    }
    if (!more.empty()) {
        beginInsertRows(QModelIndex(), int(from), int(from + more.size()) - 1);
        m_rows.insert(m_rows.end(), more.begin(), more.end());
        endInsertRows();
    }
    if (!blad.isEmpty())
        emit fetchFailed(blad);
}

} // namespace trelix
