// Running the database server's command-line tools (gfix, gbak) for the
// backup and the restore: found on PATH, started without a shell, the
// credentials in the environment (never on the command line, where every
// user's process list shows them), no standard input (gbak would wait for a
// key forever), their output shown as it comes.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace trelix::kopia {

struct WynikNarzedzia {
    bool uruchomione = false; // the program could be started
    int kod = -1;             // its exit status (0: success)
    bool ok() const { return uruchomione && kod == 0; }
};

// Runs `program` with `argumenty` as the user `uzytkownik`; every piece of
// its output (standard output and error together), decoded in the
// system's character set without splitting a character between pieces,
// goes to `wyjscie`. Blocks in a local event loop that keeps the windows
// painting and takes no user input.
WynikNarzedzia uruchomProg(const QString& program, const QStringList& argumenty,
                           const QString& uzytkownik, const QString& haslo,
                           const std::function<void(const QString&)>& wyjscie);

} // namespace trelix::kopia
