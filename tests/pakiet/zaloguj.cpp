// Preloaded (LD_PRELOAD) into the installed program by test_pakiet.sh, which
// cannot reach into the program otherwise. At the login window it types the
// login and password of TRELIX_ZALOGUJ ("LOGIN:password") and presses OK;
// once the main window is shown it prints "zalogowano" on standard output and
// sends the program SIGTERM, which ends it as "Koniec programu" does (exit
// status 0). A message box on the way is printed as "komunikat: TEXT" and
// ends the program the same way, without "zalogowano".
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>

namespace {

bool jest(const QWidget* w, const char* klasa)
{
    return QByteArray(w->metaObject()->className()).endsWith(klasa);
}

void zakoncz(const QString& tekst)
{
    std::printf("%s\n", qPrintable(tekst));
    std::fflush(stdout);
    std::raise(SIGTERM);
}

void krok()
{
    static bool wpisano = false;
    static bool koniec = false;
    if (koniec)
        return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (auto* m = qobject_cast<QMessageBox*>(w)) {
            koniec = true;
            zakoncz(QStringLiteral("komunikat: ") + m->text().simplified());
            return;
        }
        if (jest(w, "TFormGl")) {
            koniec = true;
            zakoncz(QStringLiteral("zalogowano"));
            return;
        }
        if (jest(w, "TPasswordDlg") && !wpisano) {
            const QStringList dane = qEnvironmentVariable("TRELIX_ZALOGUJ").split(u':');
            auto* login = w->findChild<QLineEdit*>(QStringLiteral("EUzyt"));
            auto* haslo = w->findChild<QLineEdit*>(QStringLiteral("Password"));
            auto* ok = w->findChild<QPushButton*>(QStringLiteral("OKBtn"));
            if (dane.size() != 2 || !login || !haslo || !ok) {
                koniec = true;
                zakoncz(QStringLiteral("komunikat: okno logowania bez pól albo brak TRELIX_ZALOGUJ"));
                return;
            }
            wpisano = true;
            login->setText(dane.at(0));
            haslo->setText(dane.at(1));
            ok->click();
            return;
        }
    }
}

void start()
{
    // Only in the program: the start script and the tools it runs are no
    // Qt applications, and this runs only when a QApplication is made.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* t = new QTimer(QCoreApplication::instance());
    QObject::connect(t, &QTimer::timeout, &krok);
    t->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
