// TFrame1: the documentation frame, both the record list (page ts1) and the
// editor of one record (page ts2). The list reads the data module's view
// query in its read transaction and refreshes on the database's change
// event.
#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QTableView;

namespace Ui {
class TFrame1;
}

namespace trelix {

class TFDbf;

class TFrame1 : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame1(QWidget* parent = nullptr);
    ~TFrame1() override;

    // Binds the frame to the data module (FDbf unless given) and resets the
    // list state: ordering by NAZWISKO, the event list "ZmianaDIM".
    void Inicjuj(TFDbf* dbf = nullptr);

    // The main window's search box EFiltr and its rg1 choice (0 all, 1 the
    // current year), read by OpenDim.
    void setListControls(QLineEdit* EFiltr, std::function<int()> rg1Index);

    // property Where: empty or "0" gives no base condition.
    void setWhere(const QString& code);
    QString where() const { return cWhere; }

    void OpenDim();
    void EFiltrChange();

    // Registers / unregisters the change event of the list.
    void registerEvents();
    void unregisterEvents();

    // The after-scroll handler of the list (IBQdimAfterScroll of the main
    // window): called after every move of the current row and once after
    // the list is opened.
    std::function<void()> AfterScroll;

    // Current row of the list.
    bool isEmpty() const;
    int currentId() const;
    int currentStat() const;
    // A column of the current row by name (any letter case); invalid when
    // the list is empty or the column is unknown.
    QVariant currentField(const QString& name) const;

    // The next number of the current year, for sending: at least four
    // digits, or empty when the counter stayed busy. Runs in the write
    // transaction, which the caller has started and commits.
    QString NrDokWRoku();

    bool showsList() const;
    QTableView* grid() const;

    bool lEdycja = false;
    QString cOrder;

public slots:
    void ibvnts1EventAlert(const QString& name);

private:
    struct Lista;
    std::unique_ptr<Ui::TFrame1> ui;
    std::unique_ptr<Lista> d;
    TFDbf* m_dbf = nullptr;
    QString cWhere;
};

} // namespace trelix
