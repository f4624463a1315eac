// The update check: the program's newest version (the updater downloaded
// and started when the program ends) and the newest release of the twenty
// component dictionaries (downloaded and applied in one transaction).
#pragma once

#include "session/Komunikat.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace trelix {

struct Instalacja;
class TFDbf;

namespace usluga {

class KlientUslugi;

// The dictionary tables in the order they are fetched, as the service
// names them; the local table is the name without "TX_".
const QStringList& tabeleSlownikow();

// WerP/WerD: the version divided by 100 with two decimals and a point,
// at most five characters (2402 -> "24.02").
QString tekstWersji(int wersja);

// Reads VP and VD from SYS and fills the profile's WerP and WerD (the
// printed documents carry them); returns {VP, VD}.
QPair<int, int> wypelnijWersje(TFDbf& sesja);

// The program-version answer: the version from the first four characters,
// the updater's size from the next ten. nullopt when it is no number;
// rozmiar 0 when the answer carries no size (no offer then).
struct WersjaProgramu {
    int wersja = 0;
    qint64 rozmiar = 0;
};
std::optional<WersjaProgramu> czytajWersje(const QString& odpowiedz);

// A dictionary script of the service made ready for `tabela` (the local
// name): its statements split at '^', "TX_" taken off the table names
// only. nullopt with the reason in `blad` when it does not begin "DELE"
// or holds a statement other than DELETE, INSERT or UPDATE of that table.
std::optional<QStringList> przygotujSkrypt(const QString& skrypt, const QString& tabela,
                                           QString* blad = nullptr);

// Where the downloaded updater goes: "updattx.exe" in a folder of this
// user only, below the temporary folder (made when missing; empty when it
// cannot be made safely).
QString folderAktualizacji(const Instalacja& inst);
QString plikAktualizacji(const Instalacja& inst);

// What the check needs from the windows.
struct OknaAktualizacji {
    Komunikator pokaz;
    Pytacz pytaj;
    // The progress window: shown/hidden, its text, its bar (0-100), the
    // expected size of a download.
    std::function<void(bool)> postep;
    std::function<void(const QString&)> etykieta;
    std::function<void(int)> pozycja;
    std::function<void(qint64)> rozmiar;
    std::function<void(qint64)> pobrano; // bytes so far
    // The editor's pick lists read again after a dictionary update.
    std::function<void()> odswiezListy;
    // The updater is in place at `plik`: the program ends and starts it.
    std::function<void(const QString& plik)> zakonczDlaAktualizacji;
};

enum class WynikAktualizacji {
    Przerwana,        // the version could not be asked, or below 0
    ProgramPobrany,   // the updater is in place, the program ends
    PobranieNieudane, // the updater's download failed or was not whole
    SlownikiAktualne, // nothing to download
    SlownikiPobrane,  // the twenty dictionaries applied
    SlownikiNieudane  // a dictionary failed: everything rolled back
};

WynikAktualizacji SprawdzAktualizacje(TFDbf& sesja, KlientUslugi& klient, bool lPytaj,
                                      const OknaAktualizacji& okna);

// One dictionary: fetched and run in the session's write transaction.
bool PobierzTabele(TFDbf& sesja, KlientUslugi& klient, const QString& nazwa, bool lPytaj);

} // namespace usluga
} // namespace trelix
