// The message box of the program's windows: shows a session message
// (Komunikat) over a window.
#pragma once

#include "session/Komunikat.h"

class QWidget;

namespace trelix {

// A modal message box over `rodzic`'s window; "\r" breaks the lines.
void pokazOkno(QWidget* rodzic, const Komunikat& k);

// A Komunikator that shows message boxes over `rodzic`'s window.
Komunikator komunikatorOkna(QWidget* rodzic);

// A modal question over `rodzic`'s window, one button per answer.
int pytajOkno(QWidget* rodzic, const Komunikat& k, const QStringList& odpowiedzi);
Pytacz pytaczOkna(QWidget* rodzic);

} // namespace trelix
