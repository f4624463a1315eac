// TPasswordDlg: the login dialog shown once at start-up, and the account
// check behind it.
#pragma once

#include "session/UDb.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TPasswordDlg;
}

namespace trelix {

struct WynikLogowania {
    bool ok = false;
    QString upowazniony; // of the matching user with the lowest number
};

// Checks a typed user name and password against the four accounts (users
// 1..4 at indexes 0..3). An empty user name never matches. A user matches
// when the stored login with only a-z turned into A-Z equals the typed name
// exactly and the stored password equals the typed one exactly (letter case
// counts). When several users match, the lowest number wins.
WynikLogowania sprawdzLogin(const std::array<TUzytkownik, 4>& users, const QString& uzytkownik,
                            const QString& haslo);

class TPasswordDlg : public QDialog
{
    Q_OBJECT
public:
    // Checks the accounts of the session's profile and stores the
    // authorised person there.
    explicit TPasswordDlg(TFDbf& sesja, QWidget* parent = nullptr);
    ~TPasswordDlg() override;

    // Shows a failure to the user; a message box unless replaced (tests
    // record the message instead).
    Komunikator komunikator;

    static inline const QString cBlednyLogin = QStringLiteral("Błędna nazwa użytkownika lub hasło");

public slots:
    // Checks the accounts of the profile; on success sets cUpowazniony and
    // closes with Accepted, otherwise shows the message and closes with
    // Rejected.
    void OKBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Sees the keys of every control first; true when the key was used.
    bool FormKeyPress(QObject* watched, QKeyEvent* key);
    void PasswordEnter();
    void PasswordExit();
    void wysrodkuj();

    std::unique_ptr<Ui::TPasswordDlg> ui;
    TFDbf& m_sesja;
};

} // namespace trelix
