#include "DimListModel.h"

#include "DimListRules.h"

#include "db/Sql.h"
#include "session/Komunikat.h"
#include "session/ZapisDim.h"

#include <QBrush>
#include <QCollator>
#include <QLocale>

#include <algorithm>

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

void DimListModel::wyczyscSegment()
{
    m_seg.clear();
    m_seg.shrink_to_fit();
    m_bloki.clear();
    m_zajete = kBlok;
    m_przed = 0;
    m_poczatekListy = false;
    m_koniecListy = false;
}

void DimListModel::wyczysc()
{
    ++m_generacja;
    m_tra = nullptr;
    m_idPierwszego = -1;
    m_idOstatniego = -1;
    wyczyscSegment();
    m_przedDokladny = true;
    m_n = 0;
    m_dlugosc = false;
    m_pin.reset();
    m_pinWiersz = -1;
    m_pinTeksty.clear();
    m_wyrownanie = false;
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

namespace {

bool tenSamFiltr(const db::sql::ListFilter& a, const db::sql::ListFilter& b)
{
    return a.where == b.where && a.search == b.search &&
           a.order.compare(b.order, Qt::CaseInsensitive) == 0 &&
           a.currentYearOnly == b.currentYearOnly && (!a.currentYearOnly || a.year == b.year);
}

} // namespace

void DimListModel::open(db::Transaction& tra, const db::sql::ListFilter& f, int first)
{
    beginResetModel();
    wyczysc();
    if (m_probka && !tenSamFiltr(f, m_filtrProbki))
        m_probka.reset();
    m_filtr = f;
    m_order = f.order;
    try {
        m_tra = &tra;
        const int n = qMax(1, first);
        // One row more tells whether the list goes on.
        const int got = wczytaj(db::sql::ListStep::After, nullptr, n + 1);
        m_poczatekListy = true;
        m_koniecListy = got <= n;
        m_n = got;
        m_dlugosc = m_koniecListy;
    } catch (...) {
        wyczysc();
        endResetModel();
        throw;
    }
    endResetModel();
}

const DimListModel::Wiersz* DimListModel::wiersz(int row) const
{
    if (row < 0 || row >= m_n)
        return nullptr;
    if (m_pin && row == m_pinWiersz && (row < m_przed || row >= m_przed + int(m_seg.size())))
        return &*m_pin;
    if (!zapewnij(row))
        return nullptr;
    if (m_pin && row == m_pinWiersz && (row < m_przed || row >= m_przed + int(m_seg.size())))
        return &*m_pin;
    const int i = row - m_przed;
    if (i < 0 || i >= int(m_seg.size()))
        return nullptr;
    return &m_seg[size_t(i)];
}

db::sql::ListKey DimListModel::klucz(const Wiersz& w) const
{
    db::sql::ListKey k;
    k.id = w.id;
    // The ordering value: the shown number (its parts, never NULL), or the
    // key of the other columns.
    const bool nrDok = m_order.compare(QLatin1String("NRDOK"), Qt::CaseInsensitive) == 0;
    k.null = !nrDok && (w.flagi & kPustyKlucz);
    k.value = text(w, nrDok ? 6 : 7);
    return k;
}

namespace {

// Where listQuery's columns are in a result.
struct Kolumny {
    int ix[7];
    int id, stat, kodZ, nrPoj, wRoku, order, nrDok = -1;
};

} // namespace

std::vector<DimListModel::Wiersz> DimListModel::wiersze(const QString& sql, int ile)
{
    db::Statement st(*m_tra, sql);
    db::ResultSet rs = st.open();
    Kolumny c;
    const QList<Kolumna>& k = kolumny();
    for (int i = 0; i < k.size(); ++i) {
        c.ix[i] = rs.indexOf(k.at(i).pole);
        if (k.at(i).pole == QLatin1String("NRDOK"))
            c.nrDok = i;
    }
    c.id = rs.indexOf(QStringLiteral("ID"));
    c.stat = rs.indexOf(QStringLiteral("STAT"));
    c.kodZ = rs.indexOf(QStringLiteral("KODZ"));
    c.nrPoj = rs.indexOf(QStringLiteral("NRPOJ"));
    c.wRoku = rs.indexOf(QStringLiteral("WROKU"));
    c.order = rs.indexOf(m_order);
    auto tekst = [&rs](int i) { return i < 0 ? QString() : rs.field(i).asString(); };

    std::vector<Wiersz> wynik;
    QByteArray t[kTeksty];
    while (int(wynik.size()) < ile && rs.next()) {
        for (int i = 0; i < 7; ++i)
            t[i] = tekst(c.ix[i]).toUtf8();
        // The number from its parts, a missing part as empty, as the list's
        // key compares it.
        if (c.nrDok >= 0)
            t[c.nrDok] = (tekst(c.kodZ) + u' ' + tekst(c.nrPoj) + u' ' + tekst(c.wRoku)).toUtf8();
        t[7] = lista::kluczWiersza(m_order, tekst(c.order), tekst(c.kodZ), tekst(c.nrPoj),
                                   tekst(c.wRoku))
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
        w.id = c.id < 0 ? 0 : qint32(rs.field(c.id).asInt64());
        w.stat = c.stat < 0 ? 0 : qint16(rs.field(c.stat).asInt64());
        w.flagi = c.order >= 0 && rs.field(c.order).isNull() ? kPustyKlucz : 0;
        w.blok = quint16(m_bloki.size() - 1);
        w.poczatek = m_zajete;
        char* p = m_bloki.back().get() + m_zajete;
        for (int i = 0; i < kTeksty; ++i) {
            w.dl[i] = quint16(t[i].size());
            std::memcpy(p, t[i].constData(), size_t(t[i].size()));
            p += t[i].size();
        }
        m_zajete += quint32(razem);
        wynik.push_back(w);
    }
    rs.close();
    return wynik;
}

void DimListModel::dolacz(const std::vector<Wiersz>& w, bool wstecz)
{
    for (const Wiersz& x : w) {
        if (wstecz) {
            m_seg.push_front(x);
            --m_przed;
        } else {
            m_seg.push_back(x);
        }
    }
}

int DimListModel::wczytaj(db::sql::ListStep krok, const db::sql::ListKey* k, int ile, int pomin)
{
    const bool wstecz = krok == db::sql::ListStep::Before;
    std::vector<Wiersz> w;
    // The parts one after the other, until the window is full: the later
    // ones (the rows with a NULL ordering value among them) are rarely
    // needed, and a part walks its index range only as far as it reads.
    const QStringList czesci = db::sql::listWindowParts(m_filtr, krok, k, ile + pomin);
    for (int i = 0; i < czesci.size(); ++i) {
        // A later part walks the index from the key's value on, through
        // every row tied with it, before it finds a row or none: not run
        // when the rows so far end at the list's last (first) row.
        if (i > 0 && (w.empty() ? k->id : w.back().id) == idSkraju(wstecz))
            break;
        const QString& sql = czesci.at(i);
        std::vector<Wiersz> czesc = wiersze(sql, ile + pomin - int(w.size()));
        w.insert(w.end(), czesc.begin(), czesc.end());
        if (int(w.size()) >= ile + pomin)
            break;
    }
    if (pomin > 0)
        w.erase(w.begin(), w.begin() + qMin(int(w.size()), pomin));
    dolacz(w, wstecz);
    return int(w.size());
}

int DimListModel::idSkraju(bool pierwszy)
{
    int& id = pierwszy ? m_idPierwszego : m_idOstatniego;
    if (id < 0) {
        const std::optional<db::sql::ListKey> k =
            kluczZ(db::sql::listKeyAtQuery(m_filtr, 0, !pierwszy));
        id = k ? k->id : 0;
    }
    return id;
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

namespace {

// The order of two keys as far as the client can tell (the server's
// collation decides the list; this only places estimates): NULL first,
// then the value, then the ID.
bool przed(const db::sql::ListKey& a, const db::sql::ListKey& b, const QCollator& c)
{
    if (a.null != b.null)
        return a.null;
    if (!a.null) {
        const int r = c.compare(a.value, b.value);
        if (r != 0)
            return r < 0;
    }
    return a.id < b.id;
}

QCollator porownanie()
{
    QCollator c{QLocale(QLocale::Polish, QLocale::Poland)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

} // namespace

const DimListModel::Probka& DimListModel::probka()
{
    if (m_probka)
        return *m_probka;
    Probka p;
    db::Statement st(*m_tra, db::sql::listSampleQuery(m_filtr, kProby));
    db::ResultSet rs = st.open();
    qint64 luki = 0, krok = 0, ostatnia = -1;
    while (rs.next()) {
        if (rs.field(0).isNull()) {
            p.zakres = rs.field(4).asInt64();
            krok = rs.field(5).asInt64();
            continue;
        }
        db::sql::ListKey k;
        k.id = int(rs.field(0).asInt64());
        k.null = rs.field(1).isNull();
        k.value = rs.field(1).asString();
        p.klucze.push_back(k);
        luki += rs.field(2).asInt64();
        ostatnia = qMax(ostatnia, rs.field(3).asInt64());
    }
    rs.close();
    // The share of IDs that are rows of the list: each stretch that held
    // one looked at its IDs up to it, each that held none at all of its
    // IDs. The stretches after the last that held one are left out (IDs
    // not given yet, where the range was widened). Times the IDs up to the
    // end of that stretch.
    const qint64 trafione = qint64(p.klucze.size());
    const double obejrzane = double(luki + trafione + (ostatnia + 1 - trafione) * krok);
    p.wierszy = obejrzane > 0 ? double(trafione) / obejrzane * double((ostatnia + 1) * krok) : 0;
    const QCollator c = porownanie();
    std::sort(
        p.klucze.begin(), p.klucze.end(),
        [&c](const db::sql::ListKey& a, const db::sql::ListKey& b) { return przed(a, b, c); });
    m_probka = std::move(p);
    m_filtrProbki = m_filtr;
    return *m_probka;
}

bool DimListModel::dokladnie()
{
    return probka().zakres <= m_dokladnieDo;
}

int DimListModel::dlugosc()
{
    if (m_dlugosc)
        return m_n;
    const int znane = m_przed + int(m_seg.size());
    if (m_koniecListy)
        return znane;
    if (dokladnie())
        return qMax(liczba(db::sql::listCountQuery(m_filtr)), znane);
    // An estimate, at least one row beyond those known (the list goes on).
    return qMax(int(qMin(probka().wierszy + 0.5, 2.0e9)), znane + 1);
}

void DimListModel::ustawDlugosc(int n)
{
    if (n > m_n) {
        beginInsertRows(QModelIndex(), m_n, n - 1);
        m_n = n;
        endInsertRows();
    } else if (n < m_n) {
        beginRemoveRows(QModelIndex(), n, m_n - 1);
        m_n = n;
        if (m_pinWiersz >= n)
            m_pin.reset();
        if (m_indicator >= n)
            m_indicator = -1;
        endRemoveRows();
    }
}

void DimListModel::wyrownajPozniej() const
{
    if (m_wyrownanie)
        return;
    m_wyrownanie = true;
    const int g = m_generacja;
    auto* self = const_cast<DimListModel*>(this);
    QMetaObject::invokeMethod(
        self,
        [self, g] {
            if (self->m_generacja == g && self->m_wyrownanie)
                self->wyrownaj();
        },
        Qt::QueuedConnection);
}

void DimListModel::wyrownaj()
{
    m_wyrownanie = false;
    if (!m_tra || m_seg.empty())
        return;
    // The start: the segment begins the list, or rows are still before it
    // (at least a window's worth, so the grid can scroll up to them).
    int delta = 0;
    if (m_poczatekListy)
        delta = -m_przed;
    else if (m_przed < 1)
        delta = kOkno - m_przed;
    if (delta > 0) {
        beginInsertRows(QModelIndex(), 0, delta - 1);
    } else if (delta < 0) {
        beginRemoveRows(QModelIndex(), 0, -delta - 1);
        if (m_pin && m_pinWiersz < -delta)
            m_pin.reset();
        if (m_indicator >= 0 && m_indicator < -delta)
            m_indicator = -1;
    }
    if (delta != 0) {
        m_przed += delta;
        m_n += delta;
        if (m_pin)
            m_pinWiersz += delta;
        if (m_indicator >= 0)
            m_indicator += delta;
        if (delta > 0)
            endInsertRows();
        else
            endRemoveRows();
        emit rowsShifted(delta);
    }
    if (m_poczatekListy)
        m_przedDokladny = true; // counted from the list's first row now
    // The end: the list ends with the segment, or goes on beyond the rows.
    const int koniec = m_przed + int(m_seg.size());
    if (m_koniecListy)
        ustawDlugosc(koniec);
    else if (koniec >= m_n)
        ustawDlugosc(m_dlugosc ? koniec + kOkno : koniec);
}

bool DimListModel::zapewnij(int row) const
{
    if (row >= m_przed && row < m_przed + int(m_seg.size()))
        return true;
    auto* self = const_cast<DimListModel*>(this);
    if (!m_tra || m_wCzytaniu)
        return false;
    self->m_wCzytaniu = true;
    QString blad;
    try {
        self->doczytaj(row);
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
    return row >= m_przed && row < m_przed + int(m_seg.size());
}

void DimListModel::doczytaj(int row)
{
    using db::sql::ListStep;
    const int a = m_przed, b = m_przed + int(m_seg.size());
    if (!m_seg.empty() && row >= b && row < b + kDaleko) {
        // Just after the segment: read on from its last row.
        if (m_koniecListy) {
            wyrownajPozniej(); // the list is shorter than the model
            return;
        }
        const db::sql::ListKey k = klucz(m_seg.back());
        const int ile = row - b + kOkno;
        if (wczytaj(ListStep::After, &k, ile) < ile)
            m_koniecListy = true;
        if (m_koniecListy || m_przed + int(m_seg.size()) >= m_n)
            wyrownajPozniej();
        return;
    }
    if (!m_seg.empty() && row < a && row >= a - kDaleko) {
        // Just before it: read on backwards from its first row.
        if (m_poczatekListy) {
            wyrownajPozniej(); // fewer rows before it than the model has
            return;
        }
        const db::sql::ListKey k = klucz(m_seg.front());
        const int ile = a - row + kOkno;
        if (wczytaj(ListStep::Before, &k, ile) < ile)
            m_poczatekListy = true;
        if (m_poczatekListy && m_przed == 0)
            m_przedDokladny = true; // the estimate was right
        else if (m_poczatekListy || m_przed < 1)
            wyrownajPozniej();
        return;
    }
    skok(row);
}

void DimListModel::skok(int row)
{
    using db::sql::ListStep;
    // The current row stays known while the segment moves away from it.
    if (m_indicator >= m_przed && m_indicator < m_przed + int(m_seg.size()) && m_indicator != row) {
        const Wiersz& w = m_seg[size_t(m_indicator - m_przed)];
        quint32 dl = 0;
        for (quint16 d : w.dl)
            dl += d;
        m_pin = w;
        m_pin->flagi |= kPrzypiety;
        m_pin->poczatek = 0;
        m_pinWiersz = m_indicator;
        m_pinTeksty = QByteArray(m_bloki[w.blok].get() + w.poczatek, qsizetype(dl));
    }
    wyczyscSegment();
    const bool dokl = dokladnie();
    const bool blizejKonca = m_dlugosc && row >= m_n - kDaleko && m_n - row <= row;
    if (!blizejKonca && (row < kDaleko || (dokl && !m_dlugosc))) {
        // Near the top (or a small list not counted): from the first row.
        m_przed = 0;
        const int ile = row + kOkno;
        m_koniecListy = wczytaj(ListStep::After, nullptr, ile) < ile;
        m_poczatekListy = true;
        m_przedDokladny = true;
    } else if (blizejKonca) {
        // Near the end: the last rows, backwards.
        const int ile = m_n - row + kOkno;
        m_przed = m_n;
        const int got = wczytaj(ListStep::Before, nullptr, ile);
        m_koniecListy = true;
        m_poczatekListy = got < ile;
        m_przedDokladny = m_poczatekListy || (dokl && m_dlugosc);
    } else if (dokl) {
        // The key at the window's place, counted from the nearer end.
        const int od = qMax(0, row - kOkno / 4);
        const bool odKonca = od > m_n / 2;
        const std::optional<db::sql::ListKey> k =
            kluczZ(db::sql::listKeyAtQuery(m_filtr, odKonca ? m_n - 1 - od : od, odKonca));
        m_przed = od;
        if (k)
            m_koniecListy = wczytaj(ListStep::AtOrAfter, &*k, kOkno) < kOkno;
        m_przedDokladny = true;
        m_poczatekListy = od == 0;
    } else {
        // A sample key at about the window's place, and the rows from it.
        const Probka& p = probka();
        const int od = qMax(0, row - kOkno / 4);
        const int s = int(p.klucze.size());
        // The sample's j-th key is at about (j + 1) / (s + 1) of the list.
        const double naKlucz = double(m_n) / double(s + 1);
        const int j = s > 0 ? qMin(s - 1, int(double(od + 1) / naKlucz) - 1) : -1;
        m_przed = od;
        m_przedDokladny = false;
        if (j < 0) {
            // Before the first sample key: from the first row, skipping.
            const int got = wczytaj(ListStep::After, nullptr, kOkno, od);
            m_koniecListy = got < kOkno;
        } else {
            const int pomin = qBound(0, od - int(double(j + 1) * naKlucz), int(2 * naKlucz) + 1);
            const int got = wczytaj(ListStep::AtOrAfter, &p.klucze[size_t(j)], kOkno, pomin);
            m_koniecListy = got < kOkno;
        }
        if (m_seg.empty()) {
            // Nothing from there on: the list is shorter than thought; the
            // last rows instead.
            m_przed = m_n;
            const int got = wczytaj(ListStep::Before, nullptr, kOkno);
            m_koniecListy = true;
            m_poczatekListy = got < kOkno;
        }
    }
    if (m_koniecListy || m_poczatekListy || m_przed < 1 || m_przed + int(m_seg.size()) > m_n)
        wyrownajPozniej();
}

QString DimListModel::text(const Wiersz& w, int k) const
{
    quint32 off = w.poczatek;
    for (int i = 0; i < k; ++i)
        off += w.dl[i];
    const char* base = (w.flagi & kPrzypiety) ? m_pinTeksty.constData() : m_bloki[w.blok].get();
    return QString::fromUtf8(base + off, w.dl[k]);
}

DimListModel::Miejsce DimListModel::miejsce(int row) const
{
    Miejsce m;
    m.wiersz = row;
    m.wierszy = m_n;
    m.dlugosc = m_dlugosc;
    m.filtr = m_filtr;
    return m;
}

int DimListModel::locate(int id, const Miejsce* bylo)
{
    using db::sql::ListStep;
    if (!m_tra || id == 0)
        return -1;
    if (bylo && !tenSamFiltr(bylo->filtr, m_filtr))
        bylo = nullptr; // another list: its places say nothing of this one
    for (size_t i = 0; i < m_seg.size(); ++i)
        if (m_seg[i].id == id)
            return m_przed + int(i);
    if (m_poczatekListy && m_koniecListy)
        return -1; // every row is read
    const std::optional<db::sql::ListKey> k = kluczZ(db::sql::listKeyOfQuery(m_filtr, id));
    if (!k)
        return -1;
    // Where it goes: counted on a small DIM; otherwise where it was, or
    // where the sample puts its key.
    int row = 0;
    bool dokladny = false;
    if (dokladnie()) {
        row = liczba(db::sql::listCountBeforeQuery(m_filtr, *k));
        dokladny = true;
    } else if (bylo && bylo->wiersz >= 0) {
        row = bylo->wiersz;
    } else {
        const Probka& p = probka();
        const QCollator c = porownanie();
        const auto it = std::lower_bound(
            p.klucze.begin(), p.klucze.end(), *k,
            [&c](const db::sql::ListKey& a, const db::sql::ListKey& b) { return przed(a, b, c); });
        const double j = double(it - p.klucze.begin());
        row = int(j / double(p.klucze.size() + 1) * p.wierszy);
    }
    const int stareN = m_n;
    const bool staraDlugosc = m_dlugosc;
    wyczyscSegment();
    m_pin.reset();
    // The rows of the screen around it: as the screen was, when it is
    // known, or a window either side (one row more tells whether the
    // list goes on).
    int przedNim = kPaczka, odNiego = kPaczka;
    if (bylo && bylo->gora >= 0 && bylo->ekran > 0 && bylo->wiersz >= bylo->gora &&
        bylo->wiersz < bylo->gora + bylo->ekran) {
        przedNim = qMin(kPaczka, bylo->wiersz - bylo->gora);
        odNiego = qMin(kPaczka, bylo->gora + bylo->ekran - bylo->wiersz);
    }
    if (dokladny)
        przedNim = qMin(przedNim, row);
    const int gotPrzed = dokladny && row == 0 ? 0 : wczytaj(ListStep::Before, &*k, przedNim + 1);
    m_poczatekListy = gotPrzed <= przedNim;
    const int gotPo = wczytaj(ListStep::AtOrAfter, &*k, odNiego + 1);
    m_koniecListy = gotPo <= odNiego;
    if (gotPo == 0 || m_seg[size_t(gotPrzed)].id != id) {
        // Gone meanwhile: the list from its top.
        wyczyscSegment();
        beginResetModel();
        m_przed = 0;
        const int got = wczytaj(ListStep::After, nullptr, kPaczka + 1);
        m_poczatekListy = true;
        m_koniecListy = got <= kPaczka;
        m_n = got;
        m_dlugosc = m_koniecListy;
        m_przedDokladny = true;
        endResetModel();
        return -1;
    }
    // Place the row: the rows read before it are just before it.
    if (m_poczatekListy) {
        row = gotPrzed;
        dokladny = true;
    }
    m_przed = row - gotPrzed;
    if (!m_poczatekListy && m_przed < 1) {
        // More rows before it than its estimated place leaves room for.
        row += kOkno - m_przed;
        m_przed = kOkno;
    }
    m_przedDokladny = dokladny;
    int n;
    bool dlugosc;
    if (m_koniecListy) {
        n = m_przed + int(m_seg.size());
        dlugosc = true;
    } else if (bylo && bylo->dlugosc) {
        n = qMax(bylo->wierszy, m_przed + int(m_seg.size()) + 1);
        dlugosc = true;
    } else if (staraDlugosc) {
        n = qMax(stareN, m_przed + int(m_seg.size()) + 1);
        dlugosc = true;
    } else {
        n = m_przed + int(m_seg.size());
        dlugosc = false;
    }
    ustawDlugosc(n);
    m_dlugosc = dlugosc;
    wszystkoZmienione();
    return row;
}

int DimListModel::lastRow()
{
    if (!m_tra)
        return -1;
    if (!m_koniecListy) {
        const int n = dlugosc();
        if (!m_dlugosc || n != m_n) {
            ustawDlugosc(n);
            m_dlugosc = true;
        }
        if (m_n == 0)
            return -1;
        skok(m_n - 1);
    }
    if (m_wyrownanie)
        wyrownaj();
    wszystkoZmienione();
    return m_n - 1;
}

int DimListModel::firstRow()
{
    if (!m_tra)
        return -1;
    if (!(m_poczatekListy && m_przed == 0 && !m_seg.empty())) {
        skok(0);
        if (m_wyrownanie)
            wyrownaj();
        wszystkoZmienione();
    }
    return m_n > 0 ? 0 : -1;
}

void DimListModel::wszystkoZmienione()
{
    emit dataChanged(index(0, 0), index(qMax(0, m_n - 1), columnCount() - 1));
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
    if (m_pin && row != m_pinWiersz)
        m_pin.reset(); // no longer the current row
    const int old = m_indicator;
    m_indicator = row;
    if (old >= 0 && old < rowCount())
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < rowCount() && row != old)
        emit headerDataChanged(Qt::Vertical, row, row);
}

int DimListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_n;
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
    return !parent.isValid() && m_tra && !m_dlugosc && !m_koniecListy;
}

void DimListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        ustawDlugosc(dlugosc());
        m_dlugosc = true;
    } catch (const std::exception& e) {
        // Called by the grid while it scrolls: nothing may be thrown
        // through it. The list stays as long as it was read.
        emit fetchFailed(tekstBledu(e));
    }
}

} // namespace trelix
