// The documentation list behind the grid GDb1, read a window of rows at a
// time wherever the grid looks, so a list of any length opens, reopens on
// any row and jumps to its end or its middle as fast as one screen of rows.
//
// The list is ordered by its ordering column, ties broken by ID; a row's
// key is that value and its ID. The rows read are one unbroken stretch of
// the list (the segment): reading on forwards or backwards from its first
// or last key (db::sql::listWindowParts) extends it as the grid scrolls,
// and a row far from it starts a new one there.
//
// Where the segment lies. A row's place in the list is the number of rows
// before it, and Firebird counts them only by reading every one. While DIM
// is small (kDokladnieDo IDs) the places are exact: the list is counted
// and a far row's key is read at its place (listKeyAtQuery). Beyond that
// places are estimates: a sample of the list (listSampleQuery, one per
// opening with the same filter) gives the list's length and a key near any
// place, and a reopening keeps the current row where it was on the screen.
// Estimates are put right as soon as the segment reaches the first or the
// last row of the list: the rows before it or the length then change
// (queued, never while the grid paints) and rowsShifted tells the grid how
// far to move to keep showing the same rows. Nothing is ever shown twice
// or left out when scrolling: the segment is exact in itself.
//
// Until someone goes past the rows read (the grid's fetchMore at the
// bottom, Ctrl+End) the list is as long as the rows known.
//
// What a read row keeps: its ID, its status and the texts the grid and the
// search need (the seven shown columns and the row's search key), packed as
// UTF-8 into shared blocks, about 100 bytes a row. The other 120 columns of
// the view are not kept. The whole current row is read again by its ID when
// someone asks for a column the list does not keep (fullRow), which is one
// indexed look-up; the last row read is cached until the list is reopened.
// The current row (the indicator's) is kept when a far jump starts a new
// segment, so the frame still knows it.
#pragma once

#include "db/Fb.h"
#include "db/Sql.h"
#include "session/Dokumentacja.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace trelix {

class DimListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Roles {
        IdRole = Qt::UserRole + 1, // int
        StatRole,                  // int
        KeyRole,                   // QString, the row's search key
        FieldRole,                 // QString, the result column of the grid column
    };

    struct Kolumna {
        QString pole;  // result column, upper case
        QString tytul; // title
        int szerokosc; // pixels (at least the title's width is used)
    };
    // The grid's columns in order.
    static const QList<Kolumna>& kolumny();
    // The longest search that can find a row: the longest column a search
    // looks in.
    static int najdluzszeSzukanie();
    // Rows read per window; the first window fills a screen of the grid.
    static constexpr int kPaczka = 48;

    explicit DimListModel(QObject* parent = nullptr);
    ~DimListModel() override;

    // Opens the list `f` in `tra` and reads its first `first` rows; its
    // length is found later (fetchMore, lastRow). The filter's order is the
    // column the rows are keyed on for the search (NRDOK keys on code,
    // number and year without blanks). Database errors are thrown; the
    // model is then closed and empty.
    void open(db::Transaction& tra, const db::sql::ListFilter& f, int first = kPaczka);
    void close();
    bool isOpen() const;
    QString order() const { return m_order; }
    void setOrder(const QString& order);

    // Where a row was before the list was reopened: it is shown there again
    // (see locate).
    struct Miejsce {
        int wiersz = -1;           // its row
        int wierszy = 0;           // the rows of the list then
        bool dlugosc = false;      // wierszy was the list's length (counted or estimated)
        db::sql::ListFilter filtr; // of the list then: elsewhere the row is not put there
        int gora = -1;             // the first row on the screen then
        int ekran = 0;             // rows the screen holds
    };
    Miejsce miejsce(int row) const;

    // The row whose ID is `id`, reading the rows around it; -1 when the
    // list does not hold it. `bylo`, when given, is where the row was
    // before reopening: on a large DIM the row is put there again rather
    // than counted. Database errors are thrown.
    int locate(int id, const Miejsce* bylo = nullptr);
    // The last (first) row of the whole list, read; -1 for an empty list.
    // Database errors are thrown.
    int lastRow();
    int firstRow();
    // Every row's place is exact (not an estimate).
    bool exactPlaces() const { return m_przedDokladny; }

    int idAt(int row) const;
    int statAt(int row) const;
    QString keyAt(int row) const;
    QString textAt(int row, int column) const;
    // Rows read and kept now.
    int fetchedRows() const { return int(m_seg.size()); }
    // Every row of the list is read.
    bool fetchedAll() const { return m_poczatekListy && m_koniecListy; }

    // DIM with at most this many IDs has exact places; beyond it places are
    // estimated. For tests, which estimate on small lists.
    static constexpr int kDokladnieDo = 5000;
    void setExactUpTo(int ids) { m_dokladnieDo = ids; }

    // The whole documentation of a row (the list statement's columns: NRDOK
    // and all of V_DIM), read again from the database by the row's ID. Its
    // id is 0 when the row is gone. Database errors are thrown.
    const Dokumentacja& fullRow(int row);

    // The row marked by the indicator in the vertical header.
    void setIndicatorRow(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

signals:
    // Reading further rows failed; the list stays as far as it was read.
    void fetchFailed(const QString& message);
    // `delta` rows were added before the rows read (negative: removed),
    // as an estimate was put right; the grid moves as far to show the same
    // rows.
    void rowsShifted(int delta);

private:
    struct Wiersz {
        qint32 id;
        qint16 stat;
        quint8 flagi;     // kPustyKlucz, kPrzypiety
        quint16 blok;     // block of the texts
        quint32 poczatek; // offset of the first text in the block
        quint16 dl[8];    // UTF-8 lengths: seven shown columns, then the key
    };
    static constexpr quint8 kPustyKlucz = 2; // the ordering column is NULL
    static constexpr quint8 kPrzypiety = 4;  // texts in m_pinTeksty
    static constexpr int kTeksty = 8;
    static constexpr int kBlok = 1 << 18;
    // Rows read per window beyond the one asked for, and how far from the
    // segment a row is still reached by reading on from it.
    static constexpr int kOkno = 64;
    static constexpr int kDaleko = 3 * kOkno;
    // Stretches of IDs the sample looks at.
    static constexpr int kProby = 128;

    struct Probka {
        std::vector<db::sql::ListKey> klucze; // in the list's order (as far as the client can tell)
        double wierszy = 0;                   // the list's estimated length
        qint64 zakres = 0;                    // IDs of DIM, lowest to the generator's value
    };

    const Wiersz* wiersz(int row) const;
    bool zapewnij(int row) const;
    void doczytaj(int row);
    // Starts a new segment holding `row` (the current row is kept).
    void skok(int row);
    void wyczyscSegment();
    // The ID of the list's first (last) row, read once an opening; 0 for
    // an empty list.
    int idSkraju(bool pierwszy);
    // Reads the window of `ile` rows on one side of `k` (without a key: from
    // the first or the last row), `pomin` rows on, and adds its rows before
    // (Before) or after the segment; returns the rows it gave.
    int wczytaj(db::sql::ListStep krok, const db::sql::ListKey* k, int ile, int pomin = 0);
    std::vector<Wiersz> wiersze(const QString& sql, int ile);
    void dolacz(const std::vector<Wiersz>& w, bool wstecz);
    db::sql::ListKey klucz(const Wiersz& w) const;
    std::optional<db::sql::ListKey> kluczZ(const QString& sql);
    int liczba(const QString& sql);
    const Probka& probka();
    bool dokladnie();
    // The list's length: counted, or estimated from the sample.
    int dlugosc();
    // Puts the model in line with what the segment found (its start, the
    // list's end); queued while the grid paints.
    void wyrownaj();
    void wyrownajPozniej() const;
    void ustawDlugosc(int n);
    // Another stretch of rows stands at the places now: the grid reads
    // every row again.
    void wszystkoZmienione();
    QString text(const Wiersz& w, int k) const;
    void wyczysc();

    db::Transaction* m_tra = nullptr;
    db::sql::ListFilter m_filtr;
    QString m_order;
    int m_generacja = 0; // opening; queued work belongs to one
    bool m_wCzytaniu = false;
    mutable bool m_wyrownanie = false; // queued

    // The segment: m_seg[i] is row m_przed + i.
    std::deque<Wiersz> m_seg;
    int m_przed = 0;
    bool m_przedDokladny = true;  // m_przed is the rows before it, not an estimate
    bool m_poczatekListy = false; // m_seg.front() is the list's first row
    bool m_koniecListy = false;   // m_seg.back() is the list's last row
    std::vector<std::unique_ptr<char[]>> m_bloki;
    quint32 m_zajete = kBlok; // bytes used in the last block

    int m_n = 0;            // rows of the model
    bool m_dlugosc = false; // m_n is the list's length (counted or estimated)

    std::optional<Wiersz> m_pin; // the current row, outside the segment
    int m_pinWiersz = -1;
    QByteArray m_pinTeksty;

    int m_idPierwszego = -1;
    int m_idOstatniego = -1;

    std::optional<Probka> m_probka;
    db::sql::ListFilter m_filtrProbki;
    int m_dokladnieDo = kDokladnieDo;

    Dokumentacja m_pelny;
    int m_indicator = -1;
};

} // namespace trelix
