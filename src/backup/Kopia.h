// The database copied into an encrypted archive, and restored from one,
// with the server's own tools: gfix checks and mends, gbak writes and reads
// the image. A failed step is reported and never taken for success; a
// failed restore never costs the database that was there.
#pragma once

#include "session/Komunikat.h"

#include <QString>

#include <functional>

namespace trelix::kopia {

// What the dialog shows: lines of the log, the tools' output as it comes,
// the archive's progress (0-1), messages and questions.
struct Okno {
    std::function<void(const QString&)> linia;
    std::function<void(const QString&)> tekst;
    std::function<void(double)> postep;
    Komunikator pokaz;
    Pytacz pytaj;
};

// The database as the program opens it, and who the tools run as.
struct Baza {
    QString nazwa; // a local path, or "host:path" / "host/port:path"
    QString uzytkownik;
    QString haslo;
};
// Whether the name goes through a server ("host:path"; a drive letter
// "C:\..." is a local path).
bool naSerwerze(const QString& nazwa);

enum class WynikKopii { Przerwana, BrakKatalogu, BladObrazu, BladArchiwum, Wykonana };
// Backup into `archiwum` (chosen by the user). `temp`: the temporary
// folder, below which a private one holds the image.
WynikKopii utworzKopie(const Baza& b, const QString& archiwum, const QString& temp, const Okno& o);

enum class WynikOdtworzenia { BrakPlikow, ZleHaslo, BladArchiwum, BladOdtwarzania, Odtworzona };
// Restore from `archiwum`: the image is restored into a new database
// first and checked; only then does it take the old one's place.
WynikOdtworzenia odtworzKopie(const Baza& b, const QString& archiwum, const QString& temp,
                              const Okno& o);

} // namespace trelix::kopia
