// Trelix: one copy per user session, the data module, the login, the main
// window; the downloaded updater is started on the way out.
#include "HasSys.h"
#include "Haslo.h"
#include "SingleInstance.h"
#include "TlumaczenieQt.h"
#include "UGl.h"

#include "editor/OknoKomunikatu.h"
#include "session/UDb.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <memory>

using namespace trelix;

namespace {

// Errors no handler caught end up here instead of ending the program.
class TrelixApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            pokazOkno(activeWindow(), Komunikat{tekstBledu(std::current_exception()),
                                                QStringLiteral("Trelix"), Ikona::Blad});
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    TrelixApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velgora"));
    // Qt's own buttons and menus in Polish; English when the file is missing.
    wczytajTlumaczenieQt(app);

    SingleInstance instance;
    if (!instance.tryBecomePrimary())
        return 0; // the running copy comes to the front instead

    QApplication::setApplicationName(QStringLiteral("Trelix"));

    // A copy started later asks this one to come to the front: the login
    // while it is shown, the main window afterwards.
    QWidget* mainWindow = nullptr;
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
    if (!dbf->DataModuleCreate())
        return 1;

    {
        TPasswordDlg login(*dbf);
        if (login.exec() != QDialog::Accepted)
            return 0;
    }

    bool updater = false;
    int rc = 0;
    {
        TFormGl main(*dbf);
        mainWindow = &main;
        main.show();
        rc = app.exec();
        mainWindow = nullptr;
        updater = main.lAktualizacja;
    }
    dbf.reset();

    if (updater) {
        // Started without waiting; a failure to start it is not reported.
        const QString file =
            Instalacja::fromEnvironment().tempFolder + QStringLiteral("updattx.exe");
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    }
    return rc;
}
