// The documentation list behind the grid GDb1, read a window of rows at a
// time wherever the grid looks, so a list of any length opens, reopens on
// any row and jumps to its end as fast as one screen of rows.
//
// The list is ordered by its ordering column, ties broken by ID; a row's
// key is that value and its ID. A window is read forwards or backwards from
// the key of a row already read (db::sql::listWindowQuery), so scrolling
// reads on from where the grid is. A row far from any row read is reached
// through the key at its place (listKeyAtQuery, counted from the nearer
// end of the list), and a row named by its ID through its key and the
// number of rows before it (locate). Counting rows reads every one of them
// in Firebird, so the whole list is counted only when someone goes past
// the rows known (the grid's fetchMore at the bottom, Ctrl+End): until
// then the list is as long as the rows known.
//
// What a read row keeps: its ID, its status and the texts the grid and the
// search need (the seven shown columns and the row's search key), packed as
// UTF-8 into shared blocks, about 100 bytes a row. The other 120 columns of
// the view are not kept. The whole current row is read again by its ID when
// someone asks for a column the list does not keep (fullRow), which is one
// indexed look-up; the last row read is cached until the list is reopened.
#pragma once

#include "db/Fb.h"
#include "db/Sql.h"
#include "session/Dokumentacja.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>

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

    // Opens the list `f` in `tra` and reads its first `first` rows; the
    // number of rows is counted later (count, fetchMore). The
    // filter's order is the column the rows are keyed on for the search
    // (NRDOK keys on code, number and year without blanks). Database
    // errors are thrown; the model is then closed and empty.
    void open(db::Transaction& tra, const db::sql::ListFilter& f, int first = kPaczka);
    void close();
    bool isOpen() const;
    QString order() const { return m_order; }
    void setOrder(const QString& order);

    // The row whose ID is `id`, reading the rows around it; -1 when the
    // list does not hold it. Database errors are thrown.
    int locate(int id);
    // Counts the rows now when that is not done yet (the list then has
    // every row, read as they are looked at). Database errors are thrown.
    void count();
    bool counted() const { return m_total >= 0; }

    int idAt(int row) const;
    int statAt(int row) const;
    QString keyAt(int row) const;
    QString textAt(int row, int column) const;
    // Rows read so far, wherever they are.
    int fetchedRows() const { return m_wczytane; }
    bool fetchedAll() const;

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

private:
    struct Wiersz {
        qint32 id;
        qint16 stat;
        quint8 flagi;     // kWczytany, kPustyKlucz
        quint16 blok;     // block of the texts
        quint32 poczatek; // offset of the first text in the block
        quint16 dl[8];    // UTF-8 lengths: seven shown columns, then the key
    };
    static constexpr quint8 kWczytany = 1;   // read (or given up: id 0)
    static constexpr quint8 kPustyKlucz = 2; // the ordering column is NULL
    static constexpr int kTeksty = 8;
    static constexpr int kBlok = 1 << 18;
    static constexpr int kStrona = 256; // rows a page
    // Rows read per window beyond the one asked for, and how far from a
    // row already read a row is still reached by reading on from it.
    static constexpr int kOkno = 64;

    const Wiersz* wiersz(int row) const;
    Wiersz& miejsce(int row) const;
    bool wczytany(int row) const;
    // Makes sure the row is read (and the rows around it); false when
    // reading failed (fetchFailed is emitted once it is over).
    bool zapewnij(int row) const;
    void wczytajOkno(int row);
    void oznaczPusty(int row);
    // Reads a window statement into rows from `od` on, forwards or
    // backwards; rows of the range that it did not give are marked read
    // and empty. Returns the rows it gave.
    int wczytaj(const QString& sql, int od, int ile, bool wstecz);
    db::sql::ListKey klucz(int row) const;
    std::optional<db::sql::ListKey> kluczZ(const QString& sql);
    int liczba(const QString& sql);
    void ustawLiczbe(int n);
    void dopiszZnane(int n);
    QString text(const Wiersz& w, int k) const;
    void wyczysc();

    db::Transaction* m_tra = nullptr;
    db::sql::ListFilter m_filtr;
    QString m_order;
    int m_total = -1;    // rows of the list; -1 until counted
    int m_poczatek = 0;  // rows known to be there before the count
    bool m_koniec = false; // the first window reached the end
    int m_wczytane = 0;
    int m_generacja = 0; // opening; the queued count belongs to one
    bool m_wCzytaniu = false;

    mutable std::vector<std::unique_ptr<Wiersz[]>> m_strony;
    mutable std::vector<std::unique_ptr<char[]>> m_bloki;
    mutable quint32 m_zajete = kBlok; // bytes used in the last block

    Dokumentacja m_pelny;
    int m_indicator = -1;
};

} // namespace trelix
