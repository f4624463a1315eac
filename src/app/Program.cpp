#include "Program.h"

#include "HasSys.h"
#include "Haslo.h"
#include "SingleInstance.h"
#include "SygnalyKonca.h"
#include "UGl.h"

#include "editor/GlTrelix.h"
#include "session/UDb.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace trelix {

namespace {

// Runs `f` once the event loop shows the window.
void poPokazaniu(QWidget& w, std::function<void()> f)
{
    if (!f)
        return;
    QTimer::singleShot(0, &w, std::move(f));
}

} // namespace

int uruchomProgram(QApplication& app, const PrzebiegProgramu& przebieg)
{
    Q_UNUSED(app);
    // Before anything else: a signal during start-up ends the program too.
    SygnalyKonca sygnaly;
    QWidget* mainWindow = nullptr;
    TFormGl* glowne = nullptr;
    QObject::connect(&sygnaly, &SygnalyKonca::koniec, [&](int sygnal) {
        // As "Koniec programu": whatever is being edited is not saved;
        // every loop ends, the session closes after them.
        if (glowne && glowne->frame()->lEdycja)
            std::fprintf(stderr,
                         "Trelix: koniec programu na sygnał %s; edytowana dokumentacja nie "
                         "została zapisana.\n",
                         qPrintable(SygnalyKonca::nazwa(sygnal)));
        QCoreApplication::exit(0);
    });

    SingleInstance instance;
    if (!instance.tryBecomePrimary())
        return 0; // the running copy comes to the front instead

    QApplication::setApplicationName(QStringLiteral("Trelix"));

    // A copy started later asks this one to come to the front: the login
    // while it is shown, the main window afterwards.
    QObject::connect(&instance, &SingleInstance::activationRequested, [&mainWindow] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            w = mainWindow;
        if (w)
            przywrocOkno(w);
    });

    WidgetStartupUi startupUi;
    // The session: created first, handed down, freed last.
    auto dbf = std::make_unique<TFDbf>(Instalacja::fromEnvironment(), startupUi);
    const bool polaczono = dbf->DataModuleCreate();
    // The embedded engine, started by the connection, took the signals.
    sygnaly.przejmij();
    if (sygnaly.otrzymany())
        return 0;
    if (!polaczono)
        return 1;

    {
        TPasswordDlg login(*dbf);
        poPokazaniu(login, [&] {
            if (przebieg.poPokazaniuLogowania)
                przebieg.poPokazaniuLogowania(login);
        });
        if (login.exec() != QDialog::Accepted || sygnaly.otrzymany())
            return 0;
    }

    QString updater;
    int rc = 0;
    {
        TFormGl main(*dbf);
        mainWindow = &main;
        glowne = &main;
        main.show();
        poPokazaniu(main, [&] {
            if (przebieg.poPokazaniuOkna)
                przebieg.poPokazaniuOkna(main);
        });
        rc = QApplication::exec();
        mainWindow = nullptr;
        glowne = nullptr;
        if (main.lAktualizacja && !sygnaly.otrzymany())
            updater = main.plikAktualizacji;
    }
    dbf.reset();

    if (!updater.isEmpty()) {
        // The downloaded updater, started without waiting; what it does is
        // the service's business. A failure to start it is not reported.
        QProcess::startDetached(updater, {}, QFileInfo(updater).absolutePath());
    }
    return sygnaly.otrzymany() ? 0 : rc;
}

} // namespace trelix
