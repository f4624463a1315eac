// Messages to the user without a window: what is said, under which caption
// and with which picture. Widgets show them in a message box; tests record
// them. Every error that reaches the user becomes a message here.
#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace trelix {

enum class Ikona { Brak, Blad, Ostrzezenie, Informacja, Pytanie };

struct Komunikat {
    QString tekst; // a line break is a single "\r"
    QString tytul = QStringLiteral("Trelix");
    Ikona ikona = Ikona::Brak;
    // In a question: the answer whose button is preselected.
    int domyslna = 0;
};

// The one seam through which messages leave a class: a message box in the
// program, a recorder in tests.
using Komunikator = std::function<void(const Komunikat&)>;

// A question with its answers (the captions of its buttons; the one at
// Komunikat::domyslna preselected): returns the index of the answer chosen, -1 when the
// question was closed without one. A message box in the program, a script
// in tests.
using Pytacz = std::function<int(const Komunikat&, const QStringList& odpowiedzi)>;

// What the user is told when the connection to the database has gone.
QString tekstUtratyPolaczenia();

// The text of an error as the user sees it: the server's own message for a
// database error (a lost connection is told in Polish, as
// tekstUtratyPolaczenia()), otherwise what() read as UTF-8 (our Polish
// messages are UTF-8 in the source on every system).
QString tekstBledu(const std::exception& e);
// The same for whatever was thrown; an unknown exception gets a generic
// Polish text.
QString tekstBledu(std::exception_ptr e);

// Runs f; an error thrown by it is turned into a message with the caption
// and passed to `pokaz` instead of leaving through the caller (a Qt event
// handler must not throw into the event loop). True when f finished.
template <typename F>
bool zObsluga(const Komunikator& pokaz, F&& f, const QString& tytul = QStringLiteral("Trelix"))
{
    try {
        f();
        return true;
    } catch (...) {
        if (pokaz)
            pokaz(Komunikat{tekstBledu(std::current_exception()), tytul, Ikona::Blad});
        return false;
    }
}

} // namespace trelix
