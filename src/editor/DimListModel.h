// The documentation list behind the grid GDb1: an open cursor over the list
// statement, read a batch at a time as the grid scrolls (canFetchMore /
// fetchMore), so a list of any length opens as fast as its first screen.
//
// What a fetched row keeps: its ID, its status and the texts the grid and
// the search need (the seven shown columns and the row's search key),
// packed as UTF-8 into shared blocks, about 100 bytes a row. The other
// 120 columns of the view are not kept: a list scrolled to its end would
// otherwise hold every column of every row (kilobytes a row, hundreds of
// megabytes for a large workshop). The whole current row is read again by
// its ID when someone asks for a column the list does not keep (fullRow),
// which is one indexed look-up; the last row read is cached until the list
// is reopened.
#pragma once

#include "db/Fb.h"
#include "session/Dokumentacja.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>

#include <memory>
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
    // Rows read per batch; the first batch fills a screen of the grid.
    static constexpr int kPaczka = 48;

    explicit DimListModel(QObject* parent = nullptr);
    ~DimListModel() override;

    // Prepares and opens `sql` (a list statement) in `tra` and reads the
    // first batch. `order` is the column the rows are keyed on for the
    // search (NRDOK keys on code, number and year without blanks).
    // Database errors are thrown; the model is then closed and empty.
    void open(db::Transaction& tra, const QString& sql, const QString& order, int first = kPaczka);
    void close();
    bool isOpen() const;
    QString order() const { return m_order; }
    void setOrder(const QString& order);

    // The row whose ID is `id`, reading further batches until it is found;
    // -1 when the list does not hold it.
    int locate(int id);

    int idAt(int row) const;
    int statAt(int row) const;
    QString keyAt(int row) const;
    QString textAt(int row, int column) const;
    // Rows read so far: every row up to the end once fetchedAll().
    int fetchedRows() const { return int(m_rows.size()); }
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
        quint16 blok;     // block of the texts
        quint32 poczatek; // offset of the first text in the block
        quint16 dl[8];    // UTF-8 lengths: seven shown columns, then the key
    };
    static constexpr int kTeksty = 8;
    static constexpr int kBlok = 1 << 18;

    // Reads up to `count` rows; returns them packed, not yet in m_rows.
    void read(int count, std::vector<Wiersz>& out);
    QString text(const Wiersz& w, int k) const;
    void resetCursor();

    db::Transaction* m_tra = nullptr;
    std::unique_ptr<db::Statement> m_stmt;
    db::ResultSet m_rs;
    bool m_end = true;
    QString m_order;
    // Result column indexes: seven shown columns, ID, STAT, KODZ, NRPOJ,
    // WROKU, the ordering column (-1 when absent).
    int m_ix[7] = {};
    int m_ixId = -1, m_ixStat = -1, m_ixKodZ = -1, m_ixNrPoj = -1, m_ixWRoku = -1, m_ixOrder = -1;

    std::vector<Wiersz> m_rows;
    std::vector<std::unique_ptr<char[]>> m_bloki;
    quint32 m_zajete = kBlok; // bytes used in the last block

    Dokumentacja m_pelny;
    int m_indicator = -1;
};

} // namespace trelix
