// The program as a child process for the tests that end it with a signal:
// the real run, with the login typed in as a user would and, when asked,
// a documentation opened for editing with a change typed into it. It says
// on standard output where it stopped: "logowanie", "okno" or "edycja".
//
//   program_helper logowanie|okno|edycja
#include "common/ListaTest.h"
#include "DemoDb.h"

#include "app/Program.h"
#include "app/UGl.h"
#include "editor/GlTrelix.h"
#include "session/ZapisDim.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMetaObject>
#include <QTimer>

#include <cstdio>

using namespace trelix;

namespace {

void powiedz(const char* etap)
{
    std::printf("%s\n", etap);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velgora"));
    const QString etap = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    PrzebiegProgramu p;
    p.poPokazaniuLogowania = [&](QDialog& d) {
        if (etap == QLatin1String("logowanie")) {
            powiedz("logowanie");
            return;
        }
        const demo::User& u = demo::demoProfile().users.first();
        QString login = u.login;
        for (QChar& c : login)
            if (c >= u'a' && c <= u'z')
                c = c.toUpper();
        d.findChild<QLineEdit*>(QStringLiteral("EUzyt"))->setText(login);
        d.findChild<QLineEdit*>(QStringLiteral("Password"))->setText(u.password);
        QMetaObject::invokeMethod(&d, "OKBtnClick");
    };
    std::function<void(TFormGl&)> wOknie;
    wOknie = [&](TFormGl& w) {
        // The window's showing steps (the service asked, the list opened)
        // come first.
        if (!w.frame()->isListOpen()) {
            QTimer::singleShot(20, &w, [&] { wOknie(w); });
            return;
        }
        if (etap != QLatin1String("edycja")) {
            powiedz("okno");
            return;
        }
        TFrame1* frm = w.frame();
        if (!test::idzDoWiersza(frm, [frm] { return zapis::edytowalna(frm->currentStat()); }) ||
            !frm->wejdz(1, false)) {
            powiedz("brak dokumentacji do edycji");
            return;
        }
        frm->edytor()
            ->findChild<QLineEdit*>(QStringLiteral("ENazwisko"))
            ->setText(QStringLiteral("NIE ZAPISANO"));
        powiedz("edycja");
    };
    p.poPokazaniuOkna = [&](TFormGl& w) { wOknie(w); };
    return uruchomProgram(app, p);
}
