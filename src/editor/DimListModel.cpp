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

DimListModel::~DimListModel() = default;

void DimListModel::wyczysc()
{
    ++m_generacja;
    m_tra = nullptr;
    m_total = -1;
    m_poczatek = 0;
    m_koniec = false;
    m_wczytane = 0;
    m_strony.clear();
    m_strony.shrink_to_fit();
    m_bloki.clear();
    m_zajete = kBlok;
    m_pelny = Dokumentacja();
    m_indicator = -1;
}

void DimListModel::close()
{
    beginResetModel();
    wyczysc();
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

void DimListModel::open(db::Transaction& tra, const db::sql::ListFilter& f, int first)
{
    beginResetModel();
    wyczysc();
    m_filtr = f;
    m_order = f.order;
    try {
        m_tra = &tra;
        const int n = qMax(1, first);
        // One row more tells whether the list goes on.
        m_poczatek = wczytaj(db::sql::listWindowQuery(f, db::sql::ListStep::After, nullptr, n + 1),
                             0, n + 1, false);
        if (m_poczatek <= n) {
            m_koniec = true;
            m_total = m_poczatek;
        }
    } catch (...) {
        wyczysc();
        endResetModel();
        throw;
    }
    endResetModel();
}

DimListModel::Wiersz& DimListModel::miejsce(int row) const
{
    const size_t s = size_t(row / kStrona);
    if (m_strony.size() <= s)
        m_strony.resize(s + 1);
    if (!m_strony[s])
        m_strony[s] = std::make_unique<Wiersz[]>(kStrona); // zeroed: not read
    return m_strony[s][size_t(row % kStrona)];
}

const DimListModel::Wiersz* DimListModel::wiersz(int row) const
{
    if (row < 0 || row >= rowCount() || !zapewnij(row))
        return nullptr;
    const Wiersz& w = miejsce(row);
    return w.id != 0 ? &w : nullptr;
}

bool DimListModel::wczytany(int row) const
{
    const size_t s = size_t(row / kStrona);
    return s < m_strony.size() && m_strony[s] && (m_strony[s][size_t(row % kStrona)].flagi & kWczytany);
}

db::sql::ListKey DimListModel::klucz(int row) const
{
    const Wiersz& w = miejsce(row);
    db::sql::ListKey k;
    k.id = w.id;
    // The ordering value: the shown number (its parts, never NULL), or the
    // key of the other columns.
    const bool nrDok = m_order.compare(QLatin1String("NRDOK"), Qt::CaseInsensitive) == 0;
    k.null = !nrDok && (w.flagi & kPustyKlucz);
    k.value = text(w, nrDok ? 6 : 7);
    return k;
}

int DimListModel::wczytaj(const QString& sql, int od, int ile, bool wstecz)
{
    db::Statement st(*m_tra, sql);
    db::ResultSet rs = st.open();
    int ix[7];
    const QList<Kolumna>& k = kolumny();
    for (int i = 0; i < k.size(); ++i)
        ix[i] = rs.indexOf(k.at(i).pole);
    const int ixId = rs.indexOf(QStringLiteral("ID"));
    const int ixStat = rs.indexOf(QStringLiteral("STAT"));
    const int ixKodZ = rs.indexOf(QStringLiteral("KODZ"));
    const int ixNrPoj = rs.indexOf(QStringLiteral("NRPOJ"));
    const int ixWRoku = rs.indexOf(QStringLiteral("WROKU"));
    const int ixOrder = rs.indexOf(m_order);
    int ixNrDok = -1;
    for (int i = 0; i < k.size(); ++i)
        if (k.at(i).pole == QLatin1String("NRDOK"))
            ixNrDok = i;
    auto tekst = [&rs](int i) { return i < 0 ? QString() : rs.field(i).asString(); };

    QByteArray t[kTeksty];
    int n = 0;
    for (; n < ile; ++n) {
        const int row = wstecz ? od - n : od + n;
        if (row < 0 || !rs.next())
            break;
        for (int i = 0; i < 7; ++i)
            t[i] = tekst(ix[i]).toUtf8();
        // The number from its parts, a missing part as empty, as the list's
        // key compares it.
        if (ixNrDok >= 0)
            t[ixNrDok] = (tekst(ixKodZ) + u' ' + tekst(ixNrPoj) + u' ' + tekst(ixWRoku)).toUtf8();
        t[7] = lista::kluczWiersza(m_order, tekst(ixOrder), tekst(ixKodZ), tekst(ixNrPoj),
                                   tekst(ixWRoku))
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
        Wiersz& w = miejsce(row);
        if (!(w.flagi & kWczytany))
            ++m_wczytane;
        w = Wiersz{};
        w.id = ixId < 0 ? 0 : qint32(rs.field(ixId).asInt64());
        w.stat = ixStat < 0 ? 0 : qint16(rs.field(ixStat).asInt64());
        w.flagi = kWczytany | (ixOrder >= 0 && rs.field(ixOrder).isNull() ? kPustyKlucz : 0);
        w.blok = quint16(m_bloki.size() - 1);
        w.poczatek = m_zajete;
        char* p = m_bloki.back().get() + m_zajete;
        for (int i = 0; i < kTeksty; ++i) {
            w.dl[i] = quint16(t[i].size());
            std::memcpy(p, t[i].constData(), size_t(t[i].size()));
            p += t[i].size();
        }
        m_zajete += quint32(razem);
    }
    rs.close();
    return n;
}

std::optional<db::sql::ListKey> DimListModel::kluczZ(const QString& sql)
{
    db::Statement st(*m_tra, sql);
    db::ResultSet rs = st.open();
    if (!rs.next())
        return std::nullopt;
    db::sql::ListKey k;
    k.id = int(rs.field(0).asInt64());
    k.null = rs.field(1).isNull();
    k.value = rs.field(1).asString();
    rs.close();
    return k;
}

int DimListModel::liczba(const QString& sql)
{
    db::Statement st(*m_tra, sql);
    db::ResultSet rs = st.open();
    const int n = rs.next() ? int(rs.field(0).asInt64()) : 0;
    rs.close();
    return n;
}

void DimListModel::ustawLiczbe(int n)
{
    // Rows known stay where they are; rows a concurrent change added or
    // removed since they were read are found on the next reopening, which
    // that change's event brings.
    const int jest = rowCount();
    n = qMax(n, jest);
    if (n > jest) {
        beginInsertRows(QModelIndex(), jest, n - 1);
        m_total = n;
        endInsertRows();
    } else {
        m_total = n;
    }
}

void DimListModel::dopiszZnane(int n)
{
    if (m_total >= 0 || n <= m_poczatek)
        return;
    beginInsertRows(QModelIndex(), m_poczatek, n - 1);
    m_poczatek = n;
    endInsertRows();
}

void DimListModel::count()
{
    if (!m_tra || m_total >= 0)
        return;
    ustawLiczbe(liczba(db::sql::listCountQuery(m_filtr)));
}

bool DimListModel::zapewnij(int row) const
{
    if (wczytany(row))
        return true;
    auto* self = const_cast<DimListModel*>(this);
    if (!m_tra || m_wCzytaniu)
        return false;
    self->m_wCzytaniu = true;
    QString blad;
    try {
        self->wczytajOkno(row);
    } catch (const std::exception& e) {
        // Asked for while the grid paints: nothing may be thrown through
        // it. The row stays unread and is tried again when looked at.
        blad = tekstBledu(e);
    }
    self->m_wCzytaniu = false;
    if (!blad.isEmpty()) {
        emit self->fetchFailed(blad);
        return false;
    }
    return true;
}

void DimListModel::wczytajOkno(int row)
{
    using db::sql::ListStep;
    const int n = rowCount();
    // A row read shortly before: read on forwards from it.
    for (int r = row - 1; r >= 0 && r >= row - kOkno; --r) {
        if (!wczytany(r))
            continue;
        if (miejsce(r).id == 0)
            break;
        const db::sql::ListKey k = klucz(r);
        const int ile = qMin(row - r + kOkno, n - r - 1);
        const int got = wczytaj(db::sql::listWindowQuery(m_filtr, ListStep::After, &k, ile), r + 1,
                                ile, false);
        for (int i = got; i <= row - r - 1; ++i) // the list ended early: given up
            oznaczPusty(r + 1 + i);
        return;
    }
    // A row read shortly after: read on backwards from it.
    for (int r = row + 1; r < n && r <= row + kOkno; ++r) {
        if (!wczytany(r))
            continue;
        if (miejsce(r).id == 0)
            break;
        const db::sql::ListKey k = klucz(r);
        const int ile = qMin(r - row + kOkno, r);
        const int got = wczytaj(db::sql::listWindowQuery(m_filtr, ListStep::Before, &k, ile), r - 1,
                                ile, true);
        for (int i = got; i <= r - row - 1; ++i)
            oznaczPusty(r - 1 - i);
        return;
    }
    // Far from every row read: the key at the place of a window holding
    // the row, counted from the nearer end, and the window read from it.
    int od = qMax(0, qMin(row - kOkno / 4, n - kOkno));
    const bool odKonca = od > n / 2;
    const std::optional<db::sql::ListKey> k = kluczZ(
        db::sql::listKeyAtQuery(m_filtr, odKonca ? n - 1 - od : od, odKonca));
    int got = 0;
    if (k)
        got = wczytaj(db::sql::listWindowQuery(m_filtr, ListStep::AtOrAfter, &*k, kOkno), od,
                      qMin(kOkno, n - od), false);
    for (int i = od + got; i <= row; ++i)
        if (!wczytany(i))
            oznaczPusty(i);
}

void DimListModel::oznaczPusty(int row)
{
    // A row the count promised that a read did not give (rows removed
    // meanwhile): shown empty, not read again and again while painting.
    miejsce(row).flagi |= kWczytany;
    ++m_wczytane;
}

bool DimListModel::fetchedAll() const
{
    return m_total >= 0 && m_wczytane >= m_total;
}

QString DimListModel::text(const Wiersz& w, int k) const
{
    quint32 off = w.poczatek;
    for (int i = 0; i < k; ++i)
        off += w.dl[i];
    return QString::fromUtf8(m_bloki[w.blok].get() + off, w.dl[k]);
}

int DimListModel::locate(int id)
{
    if (!m_tra || id == 0)
        return -1;
    for (int r = 0, n = rowCount(); r < n; ++r)
        if (wczytany(r) && miejsce(r).id == id)
            return r;
    if (m_koniec)
        return -1; // every row is read
    const std::optional<db::sql::ListKey> k = kluczZ(db::sql::listKeyOfQuery(m_filtr, id));
    if (!k)
        return -1;
    using db::sql::ListStep;
    // Its place is the number of rows before it; the rows after the screen
    // around it stay uncounted until someone scrolls there.
    const int row = liczba(db::sql::listCountBeforeQuery(m_filtr, *k));
    if (m_total >= 0 && row >= m_total)
        return -1; // added since the count: the next reopening shows it
    if (!wczytany(row)) {
        const int przed = qMin(row, kPaczka);
        if (przed > 0 && !wczytany(row - 1))
            wczytaj(db::sql::listWindowQuery(m_filtr, ListStep::Before, &*k, przed), row - 1, przed,
                    true);
        const int ile = m_total >= 0 ? qMin(kPaczka, m_total - row) : kPaczka + 1;
        const int got = wczytaj(db::sql::listWindowQuery(m_filtr, ListStep::AtOrAfter, &*k, ile),
                                row, ile, false);
        if (m_total < 0) {
            if (got < ile)
                ustawLiczbe(row + got); // the window reached the end: counted
            else
                dopiszZnane(row + got);
        }
    }
    return wczytany(row) && miejsce(row).id == id ? row : -1;
}

int DimListModel::idAt(int row) const
{
    const Wiersz* w = wiersz(row);
    return w ? w->id : 0;
}

int DimListModel::statAt(int row) const
{
    const Wiersz* w = wiersz(row);
    return w ? w->stat : 0;
}

QString DimListModel::keyAt(int row) const
{
    const Wiersz* w = wiersz(row);
    return w ? text(*w, 7) : QString();
}

QString DimListModel::textAt(int row, int column) const
{
    if (column < 0 || column >= 7)
        return {};
    const Wiersz* w = wiersz(row);
    return w ? text(*w, column) : QString();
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
    return parent.isValid() ? 0 : (m_total >= 0 ? m_total : m_poczatek);
}

int DimListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(kolumny().size());
}

QVariant DimListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == FieldRole)
        return kolumny().at(index.column()).pole;
    if (role != Qt::DisplayRole && role != IdRole && role != StatRole && role != KeyRole)
        return {};
    const Wiersz* w = wiersz(index.row());
    if (!w)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(*w, index.column());
    case IdRole:
        return int(w->id);
    case StatRole:
        return int(w->stat);
    default:
        return text(*w, 7);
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
    return !parent.isValid() && m_tra && m_total < 0;
}

void DimListModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_tra || m_total >= 0)
        return;
    try {
        count();
    } catch (const std::exception& e) {
        // Called by the grid while it scrolls: nothing may be thrown
        // through it. The list stays as long as it was read.
        ustawLiczbe(m_poczatek);
        emit fetchFailed(tekstBledu(e));
    }
}

} // namespace trelix
