// Trelix: the application object, Qt's Polish texts, and one run of the
// program (Program.h).
#include "Program.h"
#include "TlumaczenieQt.h"

#include "editor/OknoKomunikatu.h"

#include <QApplication>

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
    return uruchomProgram(app);
}
