// One run of the program after the application object exists: one copy
// per user session, the data module, the login, the main window, the
// updater on the way out; SIGTERM, SIGINT and SIGHUP end it in order.
#pragma once

#include <functional>

class QApplication;
class QDialog;

namespace trelix {

class TFormGl;

struct PrzebiegProgramu {
    // Called once the login window is shown, and once the main window is
    // (the program leaves them empty; tests act there as a user would).
    std::function<void(QDialog&)> poPokazaniuLogowania;
    std::function<void(TFormGl&)> poPokazaniuOkna;
};

// The program's exit status.
int uruchomProgram(QApplication& app, const PrzebiegProgramu& przebieg = {});

} // namespace trelix
