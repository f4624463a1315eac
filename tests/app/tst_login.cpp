// The account check of the login, and the login dialog driven by keys.
#include "app/Haslo.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace trelix;

using Konta = std::array<TUzytkownik, 4>;
// Checks the login two ways: the function sprawdzLogin against tables of four account slots, and
// the password dialog driven by key events on a session built without a database. The dialog tests
// share init, which fills the session's four accounts from kKontaFirmy, sets cUpowazniony to przed
// and routes every message into m_komunikaty. Each test can then tell a login (dialog accepted,
// cUpowazniony changed) from a refusal (one message, rejected) and a cancel (no message,
// rejected). Declaring the array type as a metatype lets it travel through a QTest data column.
Q_DECLARE_METATYPE(Konta)

namespace {

// Types text the way a keyboard does; letters outside ASCII go as key
// events carrying only their text.
void wpisz(QWidget* w, const QString& text)
{
    // Characters below 0x80 go through keyClick with their Latin-1 code, so the dialog sees real
    // key codes; other letters, such as ł, travel only as the event's text.
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(w, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The accounts the dialog tests log in with.
const Konta kKontaFirmy = {{
    {QStringLiteral("jan"), QStringLiteral("Tajne1"), QStringLiteral("Jan Kowalski")},
    {QString(), QString(), QString()},
    {QStringLiteral("michał"), QStringLiteral("x"), QStringLiteral("Michał Nowak")},
    {QStringLiteral("ADAM"), QStringLiteral("adam"), QStringLiteral("Adam Zieliński")},
}};

} // namespace

class TstLogin : public QObject
{
    Q_OBJECT

private slots:
    void sprawdzLogin_data();
    void sprawdzLogin();

    void init();
    void cleanup();

    void typedLettersBecomeUpperCase_data();
    void typedLettersBecomeUpperCase();
    void upperCasingKeepsCursor();
    void enterMovesOnThenPasswordConfirms_data();
    void enterMovesOnThenPasswordConfirms();
    void enterInUserFieldNeverLogsIn();
    void failedLoginRejectsWithOneMessage_data();
    void failedLoginRejectsWithOneMessage();
    void escapeCancelsSilently_data();
    void escapeCancelsSilently();

private:
    // The dialog's controls found by object name; each is null if its name is not found.
    QLineEdit* uzyt() const { return m_dlg->findChild<QLineEdit*>(QStringLiteral("EUzyt")); }
    QLineEdit* haslo() const { return m_dlg->findChild<QLineEdit*>(QStringLiteral("Password")); }
    QPushButton* ok() const { return m_dlg->findChild<QPushButton*>(QStringLiteral("OKBtn")); }

    CichyStartupUi m_ui;
    std::unique_ptr<TFDbf> m_sesja;
    std::unique_ptr<TPasswordDlg> m_dlg;
    // Text of every message the dialog sent, in order; a failed login must add exactly one.
    QStringList m_komunikaty;
};

void TstLogin::sprawdzLogin_data()
{
    // Each row: four account slots, the typed name and password, the expected result and the
    // authorised person it should report.
    QTest::addColumn<Konta>("konta");
    QTest::addColumn<QString>("uzytkownik");
    QTest::addColumn<QString>("haslo");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("upowazniony");

    auto konto = [](const char* login, const char* haslo, const char* upow) {
        return TUzytkownik{QString::fromUtf8(login), QString::fromUtf8(haslo),
                           QString::fromUtf8(upow)};
    };
    // A default-built account is an empty slot.
    const TUzytkownik pusty;

    // An empty typed name never logs in, even against a slot whose login and password are both
    // empty.
    QTest::newRow("empty name, user with empty login and password")
        << Konta{pusty, pusty, konto("", "", "Pusty"), pusty} << ""
        << "" << false << "";
    QTest::newRow("empty name, empty-login user's password typed")
        << Konta{pusty, konto("", "x", "Pusty"), pusty, pusty} << ""
        << "x" << false << "";
    // The rows expect the stored login upper-cased before comparing, so stored jan or Jan matches
    // typed JAN; the typed name is compared as it is, so typed jan fails.
    QTest::newRow("login stored lower case, typed upper")
        << Konta{konto("jan", "Tajne1", "Jan Kowalski"), pusty, pusty, pusty} << "JAN"
        << "Tajne1" << true << "Jan Kowalski";
    QTest::newRow("login stored mixed case, typed upper")
        << Konta{pusty, konto("Jan", "p", "Jan Kowalski"), pusty, pusty} << "JAN"
        << "p" << true << "Jan Kowalski";
    QTest::newRow("typed name compared exactly, lower case fails")
        << Konta{konto("jan", "p", "Jan Kowalski"), pusty, pusty, pusty} << "jan"
        << "p" << false << "";
    QTest::newRow("trailing blank in typed name fails")
        << Konta{konto("jan", "p", "Jan Kowalski"), pusty, pusty, pusty} << "JAN "
        << "p" << false << "";
    QTest::newRow("digits and signs unchanged")
        << Konta{pusty, pusty, pusty, konto("jan_2.b", "p", "J2")} << "JAN_2.B"
        << "p" << true << "J2";
    // Per these rows the stored ł is not raised to Ł, so michał never matches MICHAŁ while a
    // stored MICHAŁ does.
    QTest::newRow("stored ł never matches the upper-cased name")
        << Konta{konto("michał", "x", "Michał Nowak"), pusty, pusty, pusty} << "MICHAŁ"
        << "x" << false << "";
    QTest::newRow("stored Ł matches")
        << Konta{konto("MICHAŁ", "x", "Michał Nowak"), pusty, pusty, pusty} << "MICHAŁ"
        << "x" << true << "Michał Nowak";
    QTest::newRow("password letter case counts")
        << Konta{konto("jan", "Tajne1", "Jan Kowalski"), pusty, pusty, pusty} << "JAN"
        << "tajne1" << false << "";
    QTest::newRow("another user's password")
        << Konta{konto("jan", "a", "Jan"), konto("ola", "b", "Ola"), pusty, pusty} << "JAN"
        << "b" << false << "";
    // When several slots match, the lower index wins: slot 2 over slot 4 here.
    QTest::newRow("two users match, the lower number wins")
        << Konta{pusty, konto("adam", "x", "Drugi"), konto("jan", "x", "Trzeci"),
                 konto("ADAM", "x", "Czwarty")}
        << "ADAM"
        << "x" << true << "Drugi";
    QTest::newRow("first and fourth match")
        << Konta{konto("adam", "x", "Pierwszy"), pusty, pusty, konto("adam", "x", "Czwarty")}
        << "ADAM"
        << "x" << true << "Pierwszy";
    QTest::newRow("only user four matches")
        << Konta{konto("ola", "x", "Ola"), pusty, pusty, konto("adam", "x", "Czwarty")} << "ADAM"
        << "x" << true << "Czwarty";
    QTest::newRow("unknown user") << Konta{konto("jan", "x", "Jan"), konto("ola", "x", "Ola"),
                                           pusty, pusty}
                                  << "PIOTR"
                                  << "x" << false << "";
}

void TstLogin::sprawdzLogin()
{
    QFETCH(Konta, konta);
    QFETCH(QString, uzytkownik);
    QFETCH(QString, haslo);
    QFETCH(bool, ok);
    QFETCH(QString, upowazniony);

    // Called with the namespace because the test slot has the same name.
    const WynikLogowania w = trelix::sprawdzLogin(konta, uzytkownik, haslo);
    QCOMPARE(w.ok, ok);
    QCOMPARE(w.upowazniony, upowazniony);
}

void TstLogin::init()
{
    // Any dialog still left is destroyed before the session is replaced.
    m_dlg.reset();
    m_sesja = std::make_unique<TFDbf>(Instalacja{}, m_ui);
    m_sesja->DaneFirmy.Uzytkownik = kKontaFirmy;
    // Marker value: a refused or cancelled login must leave it unchanged.
    m_sesja->cUpowazniony = QStringLiteral("przed");
    m_komunikaty.clear();

    m_dlg = std::make_unique<TPasswordDlg>(*m_sesja);
    m_dlg->komunikator = [this](const Komunikat& k) { m_komunikaty << k.tekst; };
    m_dlg->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    // The dialog opens with the focus on the user field, where every test types first.
    QCOMPARE(QApplication::focusWidget(), uzyt());
}

void TstLogin::cleanup()
{
    m_dlg.reset();
}

void TstLogin::typedLettersBecomeUpperCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Typed lower case is shown in capitals, Polish letters included; digits and signs stay as
    // typed.
    QTest::newRow("ASCII") << "jan"
                           << "JAN";
    QTest::newRow("Polish letters") << "michał żółć"
                                    << "MICHAŁ ŻÓŁĆ";
    QTest::newRow("digits and signs stay") << "a1-b_2"
                                           << "A1-B_2";
}

void TstLogin::typedLettersBecomeUpperCase()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    wpisz(uzyt(), typed);
    QCOMPARE(uzyt()->text(), shown);
    // The cursor ends after the last character, so upper-casing did not move it.
    QCOMPARE(uzyt()->cursorPosition(), shown.size());
}

void TstLogin::upperCasingKeepsCursor()
{
    wpisz(uzyt(), QStringLiteral("ac"));
    QTest::keyClick(uzyt(), Qt::Key_Home);
    QTest::keyClick(uzyt(), Qt::Key_Right);
    // Typed in the middle after Home and Right: the cursor stays after the inserted BŁ, at 3 in
    // ABŁC.
    wpisz(uzyt(), QStringLiteral("bł"));
    QCOMPARE(uzyt()->text(), QStringLiteral("ABŁC"));
    QCOMPARE(uzyt()->cursorPosition(), 3);
}

void TstLogin::enterMovesOnThenPasswordConfirms_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("upowazniony");
    QTest::newRow("user 1, login stored lower case") << "jan"
                                                     << "Tajne1"
                                                     << "Jan Kowalski";
    // AdAm is shown as ADAM, which matches slot 4's stored ADAM with password adam.
    QTest::newRow("user 4, typed in mixed case") << "AdAm"
                                                 << "adam"
                                                 << "Adam Zieliński";
}

void TstLogin::enterMovesOnThenPasswordConfirms()
{
    QFETCH(QString, typed);
    QFETCH(QString, password);
    QFETCH(QString, upowazniony);
    QSignalSpy finished(m_dlg.get(), &QDialog::finished);

    wpisz(uzyt(), typed);
    // Return in the user field only moves the focus to the password; the dialog stays open.
    QTest::keyClick(uzyt(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), haslo());
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(finished.count(), 0);

    wpisz(haslo(), password);
    // The password box shows one asterisk per character.
    QCOMPARE(haslo()->displayText(), QString(password.size(), QLatin1Char('*')));
    // Keypad Enter in the password field confirms the same as Return.
    QTest::keyClick(haslo(), Qt::Key_Enter, Qt::KeypadModifier);

    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    QVERIFY(!m_dlg->isVisible());
    // A successful login stores the slot's authorised person in the session.
    QCOMPARE(m_sesja->cUpowazniony, upowazniony);
    QVERIFY(m_komunikaty.isEmpty());
}

// OK takes Enter only while the password has the focus; back in the user
// field Enter moves on again, even with both fields right.
void TstLogin::enterInUserFieldNeverLogsIn()
{
    QSignalSpy finished(m_dlg.get(), &QDialog::finished);
    wpisz(uzyt(), QStringLiteral("jan"));
    QTest::keyClick(uzyt(), Qt::Key_Return);
    wpisz(haslo(), QStringLiteral("Tajne1"));
    // OK is the default button while the password field has the focus.
    QVERIFY(ok()->isDefault());

    // Shift+Tab back to the user field takes the default away from OK.
    QTest::keyClick(haslo(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), uzyt());
    QVERIFY(!ok()->isDefault());

    // So Return here moves to the password again and nothing finishes.
    QTest::keyClick(uzyt(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), haslo());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(m_sesja->cUpowazniony, QStringLiteral("przed"));
}

void TstLogin::failedLoginRejectsWithOneMessage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("password");
    QTest::newRow("password in wrong case") << "jan"
                                            << "tajne1";
    QTest::newRow("unknown user") << "piotr"
                                  << "Tajne1";
    // Typed michał is shown as MICHAŁ, which slot 3's stored michał does not match.
    QTest::newRow("login with ł") << "michał"
                                  << "x";
    // An empty name still moves to the password on Return, and the empty slot of kKontaFirmy does
    // not let it in.
    QTest::newRow("empty name, empty slot") << ""
                                            << "";
}

void TstLogin::failedLoginRejectsWithOneMessage()
{
    QFETCH(QString, typed);
    QFETCH(QString, password);
    QSignalSpy finished(m_dlg.get(), &QDialog::finished);

    wpisz(uzyt(), typed);
    QTest::keyClick(uzyt(), Qt::Key_Return);
    wpisz(haslo(), password);
    QTest::keyClick(haslo(), Qt::Key_Return);

    // Exactly one message, then the dialog finishes rejected with the session untouched.
    QCOMPARE(m_komunikaty, QStringList{QStringLiteral("Błędna nazwa użytkownika lub hasło")});
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QCOMPARE(m_sesja->cUpowazniony, QStringLiteral("przed"));
}

void TstLogin::escapeCancelsSilently_data()
{
    QTest::addColumn<bool>("inPassword");
    // Escape is tried from each of the two fields.
    QTest::newRow("from the user field") << false;
    QTest::newRow("from the password field") << true;
}

void TstLogin::escapeCancelsSilently()
{
    QFETCH(bool, inPassword);
    QSignalSpy finished(m_dlg.get(), &QDialog::finished);

    wpisz(uzyt(), QStringLiteral("jan"));
    QWidget* w = uzyt();
    if (inPassword) {
        QTest::keyClick(uzyt(), Qt::Key_Return);
        wpisz(haslo(), QStringLiteral("Tajne1"));
        w = haslo();
    }
    // Escape rejects without a message and without changing cUpowazniony.
    QTest::keyClick(w, Qt::Key_Escape);

    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QVERIFY(m_komunikaty.isEmpty());
    QCOMPARE(m_sesja->cUpowazniony, QStringLiteral("przed"));
}

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
