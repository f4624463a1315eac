// Trelix: one copy per user session, the data module, the login, the main
// window; the downloaded updater is started on the way out.
#include "Haslo.h"
#include "SingleInstance.h"
#include "UDb.h"
#include "UGl.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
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
        } catch (const std::exception& e) {
            QMessageBox::critical(activeWindow(), QStringLiteral("Trelix"),
                                  QString::fromUtf8(e.what()).replace(u'\r', u'\n'));
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    TrelixApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velgora"));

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
    auto dbf = std::make_unique<TFDbf>(Instalacja::fromEnvironment(), startupUi);
    FDbf = dbf.get();
    if (!dbf->DataModuleCreate())
        return 1;

    {
        TPasswordDlg login;
        if (login.exec() != QDialog::Accepted)
            return 0;
    }

    bool updater = false;
    int rc = 0;
    {
        TFormGl main;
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
