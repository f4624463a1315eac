// TFrame1: the documentation frame the main window knows, both the record
// list (page ts1, StronaListy) and the editor of one record (page ts2,
// StronaEdytora). It runs the list (the session's view query in its read
// transaction, refreshed on the database's change event) and the flow
// between the pages: entering a mode, saving, leaving the editor. Saving,
// the status and the yearly number themselves are the session's.
#pragma once

#include "TaProd.h"

#include "session/Dokumentacja.h"
#include "session/Komunikat.h"
#include "session/ZapisDim.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

class QIcon;
class QKeyEvent;
class QLineEdit;
class QTableView;

namespace Ui {
class TFrame1;
}

namespace trelix {

class TFDbf;
class DimListModel;
class DimListDelegate;
class ElemInst;
class ReguleEdytora;
class StronaEdytora;
class StronaListy;

class TFrame1 : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame1(QWidget* parent = nullptr);
    ~TFrame1() override;

    // Binds the frame to the session (none: no database) and resets the
    // list state: ordering by NAZWISKO, the event list "ZmianaDIM"; fills
    // the editor's pick lists. Database errors are thrown.
    void Inicjuj(TFDbf* dbf);

    // The main window's search box EFiltr and its rg1 choice (0 all, 1 the
    // current year), read by OpenDim.
    void setListControls(QLineEdit* EFiltr, std::function<int()> rg1Index);

    // property Where: empty or "0" gives no base condition.
    void setWhere(const QString& code);
    QString where() const { return cWhere; }

    // `zachowajWiersz`: the list is refreshed, not opened anew, and stays on
    // its current row in either filter mode (otherwise "wszystkie" starts
    // on the first row).
    void OpenDim(bool zachowajWiersz = false);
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
    // The documentation of the current row (read again by its ID); id 0
    // when the list is empty.
    Dokumentacja biezaca() const;
    // A column of the current row by name (any letter case); invalid when
    // the list is empty or the column is unknown.
    QVariant currentField(const QString& name) const;

    // The next number of the current year, for sending: at least four
    // digits, or empty when the counter stayed busy ("Baza zajęta - spróbuj
    // zapisać później" is shown). Runs in the write transaction, which the
    // caller has started and commits.
    QString NrDokWRoku();

    bool showsList() const;
    QTableView* grid() const;

    bool lEdycja = false;
    QString cOrder;

    // --- besides the interface above

    // True while the list's query is open (after OpenDim, until the frame
    // or its data module goes).
    bool isListOpen() const;
    // The search text of the list: EFiltr's text, upper case.
    QString szukany() const;
    void setSzukany(const QString& text);

    // Grid events. A click on a column title orders the list by that
    // column; typing into the grid edits the search text (Escape empties
    // it, Backspace drops a character, other characters are appended in
    // upper case); GDb1GetCellParams clears the search when the selected
    // row no longer contains it.
    void GDb1TitleBtnClick(int column);
    bool GDb1KeyPress(QKeyEvent* event);
    void GDb1GetCellParams();
    // Ctrl+End (koniec) and Ctrl+Home: the last or the first row of the
    // whole list becomes current, in the current column.
    void GDb1NaKoniec(bool koniec);

    // Consecutive failed attempts after which NrDokWRoku gives up.
    static constexpr int kProbyNumeru = zapis::kProbyNumeru;
    // Called before each attempt of NrDokWRoku's write with its number,
    // from 1 (tests watch the retries through it).
    std::function<void(int proba)> ProbaNumeru;

    // Every message of the frame, its editor page, component slots and
    // field rules: message boxes unless replaced (tests record them).
    Komunikator komunikator;
    // Its questions (a documentation changed on another workstation):
    // message boxes unless replaced.
    Pytacz pytacz;

    DimListModel* listModel() const;
    DimListDelegate* listDelegate() const;

    // ------------------------------------------------ the editor page (ts2)

    // The editor holds a new documentation that has no row yet.
    bool lNowy = false;
    // The editor was entered from the list page: leaving it returns there.
    bool lTblStart = false;

    // Mode entry of the actions new (tag 0), edit (1) and show (2).
    // `wstecz`: the show action is in its back-to-list state, so tag 2
    // only shows the list again. Returns false in that case, true when the
    // editor page is shown. The record is read again first: one that
    // another workstation has sent or cancelled meanwhile is not opened for
    // editing (unless it is only the source of a copy, `kopia`), and one
    // that is gone is not shown; both are said, the list is refreshed and
    // false returned. Database errors are thrown.
    bool wejdz(int tag, bool wstecz, bool kopia = false);
    // Loads the current row (read again from the database), or blank
    // defaults for a new documentation, then switches the controls
    // (PrzelKontrol). Database errors are thrown.
    void Edycja();
    // Read-only or editable according to lEdycja; emits trybEdycji.
    void PrzelKontrol();
    // "Zapisz": writes the documentation through NOWY_DIM in the write
    // transaction, reopens the list on the saved row and ends editing
    // (btnAnulujClick). A refused or failed save, and a text the database
    // cannot store, leave the editor in edit mode with everything as typed
    // and nothing written; the reason is shown through Komunikat.
    void btnZapiszClick();
    // "Anuluj": ends editing and goes back where the editor was entered
    // from (the list, or the record shown read-only). Database errors are
    // thrown.
    void btnAnulujClick();
    // The status refresh after leaving the editor (completeness check of
    // the current row and STAT kept in step with it); run by
    // btnAnulujClick once the editor is read-only again. Runs
    // StatusWgKompletnosci unless replaced.
    std::function<void()> StatusPoEdycji;
    // The current row's STAT follows its completeness (KplDane): 0 and
    // complete becomes 1, 1 and incomplete becomes 0, other statuses stay.
    // Written and committed in the write transaction; database errors are
    // thrown with the transaction rolled back.
    void StatusWgKompletnosci();

    // The editor's documentation as a save takes it (the second tank not
    // yet moved; the ID of the current row unless new). Throws
    // std::invalid_argument with the Polish message when an emission box
    // holds no number.
    Dokumentacja dokumentacja() const;
    // The copy action after entering edit mode: the loaded documentation
    // becomes a new one, without its number and dated today.
    void NowyZKopii();

    // Glyphs of "Zapisz" and "Anuluj" (the main window's image list).
    void setGlify(const QIcon& zapisz, const QIcon& anuluj);

    bool showsEditor() const;
    // The editor page, its component slots and its field rules.
    QWidget* edytor() const;
    // Enter in a field of the editor: the focus moves on to the next field
    // (never to "Zapisz" or "Anuluj"). False when `od` is no editor field.
    bool doNastepnegoPola(QWidget* od);
    StronaEdytora* stronaEdytora() const;
    ElemInst& elem() const;
    ReguleEdytora& reguly() const;

signals:
    // The editor switched between editing (true) and showing (false): the
    // main window disables every action while editing.
    void trybEdycji(bool lEdycja);
    // A double click or Enter on a row of the list: its details are asked
    // for.
    void pokazSzczegoly();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void ibvnts1EventAlert(const QString& name);

private:
    void onCurrentRowChanged(int row);
    // The whole current row (the list's cached read of it); null when the
    // list has no current row.
    const Dokumentacja* wiersz() const;
    // Reopens the list and makes the row with this ID current (dropping a
    // search text that hides it).
    void pokazWiersz(int id);

    void pokaz(const QString& text, bool blad);
    void pokaz(const Komunikat& k);
    // Runs a list operation from a Qt event: a database error is shown
    // here instead of being thrown through the event loop.
    template <typename F> void zObsluga(F&& f);
    void koniecEdycji();
    // The current documentation as stored now; nullopt when it is gone.
    // Without a database, the list's row.
    std::optional<Dokumentacja> biezacaZBazy();
    // Before an edited documentation is saved: false when it must not be
    // (gone, sent or cancelled meanwhile, or changed on another
    // workstation and the user did not choose to overwrite it).
    bool moznaZapisac();
    // The list missed change events while a record was edited: refreshed
    // once editing ends.
    void odswiezPoEdycji();
    // The session's connection was attached again after it was lost: the
    // event registration and the list are opened on it anew.
    void poWznowieniuPolaczenia();
    // The server ended the event registration and registering again failed.
    void zdarzeniaPrzerwane(const QString& message, bool utraconoPolaczenie);

    struct Lista;
    std::unique_ptr<Ui::TFrame1> ui;
    std::unique_ptr<Lista> d;
    TFDbf* m_dbf = nullptr;
    QString cWhere;
    StronaListy* m_lista = nullptr;    // the list page's contents
    StronaEdytora* m_edytor = nullptr; // the editor page's contents
    // The documentation as it was read when editing began: a save compares
    // the stored one with it.
    std::optional<Dokumentacja> m_wczytana;
};

} // namespace trelix
