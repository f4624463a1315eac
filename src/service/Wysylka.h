// Sending a complete documentation to the central service, and cancelling
// one sent: the number of the year given once, the request built from the
// stored row, the service's answer turned into the record's status and a
// message.
#pragma once

#include "session/Komunikat.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

namespace trelix {

class TFDbf;

namespace usluga {

class KlientUslugi;

// A value of the row as the request carries it, as a Polish workstation
// writes it whatever this one's regional settings: NULL as "", a decimal
// with a comma, a date (and time) in Qt's Polish short format.
QString tekstWartosci(const QVariant& v);

// A text as a JSON string's content: '"', '\' and control characters
// escaped as JSON requires.
QString jsonTekst(const QString& s);

// The submission request: {"oper":"dim", then every column but ID in the
// table's order, its name in lower case, its value as tekstWartosci()
// passed through FormHttps, all as strings}; no spaces.
QString zapytanieDim(const QList<QPair<QString, QVariant>>& kolumny);

// Every column of the DIM row in the table's order; empty when the row is
// gone. Read through the session's read transaction.
QList<QPair<QString, QVariant>> wierszDim(TFDbf& sesja, int id);

// The number of a documentation about to be sent: the one it has, or the
// next one of the year written to it now. Taking the number and writing
// it go in one transaction, and the write only lands while the record
// still has none: two workstations sending it at once give it one number.
struct NumerWysylki {
    enum Stan {
        Jest,         // it had one
        Nadany,       // numbered now
        Zajeta,       // the counter stayed locked: nothing sent
        NieDoWysylki, // sent or changed on another workstation meanwhile
        Brak          // the record is gone
    };
    Stan stan = Brak;
    QString nrPoj, wRoku;
};
NumerWysylki numerujDoWysylki(TFDbf& sesja, int id, const std::function<void(int)>& proba = {});

// What the service answered, as the program took it.
enum class Wynik {
    Przerwane,   // not sent (no number, not sendable, transport failure)
    Zignorowane, // an answer that is not a number: nothing happens
    Zapisana,    // STAT 2, registered
    Duplikat,    // STAT 2, the service had it already
    BladZapisu,  // "Błąd zapisu dokumentacji !!"
    Cofnieta,    // cancelled sending: STAT 1 again
    Anulowana    // cancelled: STAT 4
};

// The send action for the documentation with this ID.
Wynik wyslijDim(TFDbf& sesja, KlientUslugi& klient, int id, const Komunikator& pokaz);

// What the cancellation takes from the selected row, read before the
// request leaves.
struct DoAnulowania {
    int id = 0;
    int stat = 0;
    QString kodZ, nrPoj, wRoku;
};
// The cancel action: asks first; on "1" offers the copy to a new
// documentation (`kopiuj`).
Wynik anulujDim(TFDbf& sesja, KlientUslugi& klient, const DoAnulowania& d, const Komunikator& pokaz,
                const Pytacz& pytaj, const std::function<void()>& kopiuj);

// The elements of the cancellation request.
QString zapytanieAnulowania(const DoAnulowania& d);

} // namespace usluga
} // namespace trelix
