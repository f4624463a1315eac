// The program as a child process for the tests that end it with a signal
// or start it on a workstation of their own: the real run, with the login
// typed in as a user would and, when asked, a documentation opened for
// editing with a change typed into it. It says on standard output where it
// stopped: "logowanie", "okno", "edycja", or "lista N" (the main window
// with N rows in its list, all of them read).
//
// Before the login, the prompt for the server administrator's password is
// answered with PROGRAM_HELPER_SYSDBA (cancelled when that is not set) and
// said as "haslo sysdba"; a start-up message is said as "komunikat: TEXT"
// and closed, so a start that fails ends instead of waiting for a click.
//
//   program_helper logowanie|okno|edycja|lista
#include "common/ListaTest.h"
#include "DemoDb.h"

#include "app/HasSys.h"
#include "app/Program.h"
#include "app/UGl.h"
#include "editor/GlTrelix.h"
#include "session/ZapisDim.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QTableView>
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

    // The start-up's dialogs, until the login shows.
    QTimer startowe;
    startowe.setInterval(20);
    QObject::connect(&startowe, &QTimer::timeout, [] {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* haslo = qobject_cast<TFHasSys*>(w)) {
            powiedz("haslo sysdba");
            const QString sysdba = qEnvironmentVariable("PROGRAM_HELPER_SYSDBA");
            if (sysdba.isEmpty()) {
                haslo->reject();
                return;
            }
            haslo->findChild<QLineEdit*>(QStringLiteral("EHaslo"))->setText(sysdba);
            haslo->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
            powiedz((QStringLiteral("komunikat: ") + box->text().replace(u'\n', u' '))
                        .toUtf8()
                        .constData());
            box->done(QMessageBox::Ok);
        }
    });
    startowe.start();

    PrzebiegProgramu p;
    p.poPokazaniuLogowania = [&](QDialog& d) {
        startowe.stop();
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
        if (etap == QLatin1String("lista")) {
            QAbstractItemModel* m = w.frame()->grid()->model();
            while (m->canFetchMore({}))
                m->fetchMore({});
            powiedz(qPrintable(QStringLiteral("lista %1").arg(m->rowCount())));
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
