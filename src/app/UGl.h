// TFormGl: the program's main window. It hosts the documentation frame
// `frm` (record list and editor), carries the menu bar, the toolbar and the
// actions, keeps its size and the list filter in the ini file and enables
// the record actions from the status of the current record.
#pragma once

#include "certificate/Czytnik.h"
#include "session/Komunikat.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <optional>
#include <memory>

class QAction;
class QPrinter;
class QKeyEvent;
class QTimer;

namespace trelix {
class TFArchiw;
class TFWebInfo;
} // namespace trelix
namespace trelix::usluga {
class KlientUslugi;
}
namespace trelix::druk {
struct Dokument;
}

namespace Ui {
class TFormGl;
}

namespace trelix {

class TFrame1;
class TFDbf;

// Which record actions fit the current row of the list.
struct StanAkcji {
    bool edtDim = false;
    bool pokazDim = false;
    bool kplDane = false;
    bool sendDim = false;
    bool drukDim = false;
    bool drkKontr = false;
    bool anuluj = false;
    bool kopiuj = false;
    bool operator==(const StanAkcji&) const = default;
};

// Without records every record action is off. Otherwise, with the status
// taken as a byte: details, check and control card on; print from 2 up;
// cancel at 2 and 3; copy at 4; send at 1; edit below 2.
StanAkcji stanAkcji(bool brakRekordow, int stat);

// "Trelix V." followed by wersja / 100 as a decimal number with a full
// stop (2402 gives "Trelix V.24.02").
QString tytulOkna(int wersja);

// The window's settings, section "fg" of Trelix.ini.
struct UstawieniaOkna {
    static constexpr int kSzerokosc = 1076;
    static constexpr int kWysokosc = 705;
    int fRok = 0; // rg1: 0 all records, 1 the current year
    int fSzer = kSzerokosc;
    int fWys = kWysokosc;
    bool operator==(const UstawieniaOkna&) const = default;
};

// Reads section "fg"; missing or unreadable values give the defaults, a
// size that is not positive gives the default size, fRok is 0 or 1.
UstawieniaOkna czytajUstawieniaOkna(const QString& iniFile);
// Writes fRok, fSzer and fWys; false when the file could not be written.
bool zapiszUstawieniaOkna(const QString& iniFile, const UstawieniaOkna& u);

class TFormGl : public QMainWindow
{
    Q_OBJECT
public:
    // The main window of the session: its frame, dialogs and actions work
    // on the session's database and profile.
    explicit TFormGl(TFDbf& sesja, QWidget* parent = nullptr);
    ~TFormGl() override;

    TFrame1* frame() const;
    // rg1's choice: 0 "wszystkie", 1 "z bieżącego roku".
    int rg1Index() const;

    // Set by the update check when the updater has been downloaded; read
    // by the program block after the main loop.
    bool lAktualizacja = false;
    // The downloaded updater the program starts on its way out.
    QString plikAktualizacji;
    // Messages of the window and its frame: message boxes unless replaced.
    Komunikator komunikator;
    // Questions of the window's actions: message boxes unless replaced.
    Pytacz pytacz;
    // Where to print: the print dialog unless replaced (tests print to a
    // PDF file without asking).
    std::function<bool(QPrinter&)> dialogDruku;
    // The server administrator's password for a backup through a server
    // (the TFHasSys prompt unless replaced); nullopt: cancelled.
    std::function<std::optional<QString>()> hasloAdministratora;
    // Runs the backup dialog (exec() unless replaced: tests drive it).
    std::function<void(TFArchiw&)> pokazArchiwizacje;
    // Shows the news window (exec() unless replaced: tests read it).
    std::function<void(TFWebInfo&)> pokazWiadomosc;
    // The central service's client of the session (made on first use).
    usluga::KlientUslugi& klient();
    // Scanner capture: the burst collected so far and the focused
    // control's text before it.
    QString cCzytnik;
    QString cTmp;

public slots:
    // A later copy of the program asks this one to come to the front:
    // restore it when minimised, show, raise and activate it.
    void przywroc();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void IBQdimAfterScroll();
    void rg1Click(int index);
    void tmr1Timer();

    void actKoniecExecute();
    void actAktualExecute();
    void actKopiaExecute(QAction* sender);
    void actInfoExecute();
    void actNowyDimExecute(QAction* sender);
    // The show action's caption, hint and picture: back-to-list state
    // (wstecz) or details state.
    void ustawPokaz(bool wstecz);
    // Every action off while editing; back on, then enabled by status.
    void PrzelAkcje(bool lEdycja);
    void actKplDaneExecute();
    void actSendDimExecute();
    void actDrukDimExecute();
    void actDrkKontrExecute();
    void actAnulujExecute();
    void actKopiujExecute();

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();

    // The update check (lPytaj: with questions shown). Runs silently each
    // time the window is shown, before the list is opened.
    void SprawdzAktualizacje(bool lPytaj);
    // Asks the central service for news for this workshop and shows them.
    // The last step of showing the window.
    void SprawdzWiadomosci();

    // What the actions whose work is not in this version say.
    void funkcjaNiedostepna();
    // Prints the selected record's document through the print dialog.
    void drukuj(const druk::Dokument& d);
    void polaczAkcje();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The key preview of the scanner capture: true when the key is kept
    // from the focused control.
    bool FormKeyPress(QWidget* fokus, QKeyEvent* event);
    void wykonajCzytnik(const Czytnik::Decyzja& d, QWidget* fokus);

    std::unique_ptr<Ui::TFormGl> ui;
    TFDbf& m_sesja;
    QTimer* tmr1 = nullptr;
    Czytnik m_czytnik;
    bool m_klepsydra = false; // the capture's hourglass cursor is shown
    QString m_iniFile;
    int m_rg1Wybor = 0;
    std::unique_ptr<usluga::KlientUslugi> m_klient;
};

} // namespace trelix
