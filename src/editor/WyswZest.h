// TFWyswZest: the picker of a component slot. A borderless window placed
// just above or below the slot box, listing the active components of the
// slot's kind in a read-only grid; "Koniec" or a double click chooses the
// current row, "Anuluj" leaves the slot as it was. Whatever the result, the
// current row's ID, name and homologation number are read on close.
#pragma once

#include "db/Fb.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

class QAbstractButton;
class QTableView;

namespace Ui {
class TFWyswZest;
}

namespace trelix {

// Top-left corner of the picker. `owner` is the slot box's geometry in its
// parent, `lewy`/`gorny` the screen position of that parent. With
// y = owner's top + gorny + 2 the picker opens above the box (its bottom at
// y) when its height + 100 is less than y, otherwise below it (top at
// y + owner's height - 6); its left is owner's left + lewy + 6.
QPoint polozenieWyboru(const QRect& owner, int lewy, int gorny, const QSize& rozmiar);

// The picker's rows: an open cursor read a batch at a time as the grid
// scrolls, so a dictionary of thousands of rows shows its first screen at
// once. Columns: INDEKS, Nazwa, Homologacja.
class WyborModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Kolumna { kIndeks = 0, kNazwa = 1, kHomol = 2 };
    // Rows read on opening and per further batch.
    static constexpr int kPaczka = 64;

    struct Wiersz {
        int id = 0;
        QString nazwa, homol, indeks;
        QString wielZ; // tanks: the allowed multivalve kinds
    };

    explicit WyborModel(QObject* parent = nullptr);
    ~WyborModel() override;

    // Prepares and opens the statement in `tra` and reads the first batch.
    // Database errors are thrown; the model is then closed and empty.
    void open(db::Transaction& tra, const QString& sql);
    void close();
    bool isOpen() const { return m_rs != nullptr; }
    bool fetchedAll() const { return m_koniec; }

    const Wiersz& wiersz(int row) const { return m_wiersze.at(size_t(row)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

private:
    void czytaj(int ile);

    std::unique_ptr<db::Statement> m_stmt;
    std::unique_ptr<db::ResultSet> m_rs;
    std::vector<Wiersz> m_wiersze;
    bool m_koniec = true;
    int m_id = -1, m_nazwa = -1, m_homol = -1, m_indeks = -1, m_wielZ = -1;
};

class TFWyswZest : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kSzerokosc = 415;
    static constexpr int kWysokosc = 239;
    static constexpr int kPoszerzenieZbiornika = 130; // window, grid and INDEKS column
    static constexpr int kSzerNazwy = 280;
    static constexpr int kSzerHomol = 108; // at least; wider for its title or rows
    static constexpr int kWysWiersza = 17;

    // Places the picker by the owner (the slot box; see polozenieWyboru)
    // and opens `sql` in `tra` (the session's read transaction).
    // `zbiornik` widens the window and shows the INDEKS column. Database
    // errors are thrown from here.
    TFWyswZest(QWidget* owner, int lewy, int gorny, const QString& sql, bool zbiornik,
               db::Transaction* tra);
    ~TFWyswZest() override;

    // Read on close, whatever the result: the current row's ID, Nazwa and
    // Homol (0 and empty when the list is empty).
    int nIdElem = 0;
    QString cNazwaElem;
    QString cHomolElem;
    // For tanks: the current row's list of allowed multivalve kinds.
    QString cWielZElem;

    WyborModel* model() const { return m_model; }
    QTableView* grid() const;
    QAbstractButton* btnKoniec() const;
    QAbstractButton* btnAnuluj() const;

public slots:
    void done(int r) override;

private:
    void czytajBiezacy();

    std::unique_ptr<Ui::TFWyswZest> ui;
    WyborModel* m_model = nullptr;
    bool m_odczytany = false;
};

} // namespace trelix
