// Rules of the documentation list that need no window: how keys typed into
// the grid change the search text, when the search text no longer fits the
// selected row, which part of a cell shows the match, and the list colours.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

namespace trelix::lista {

// --- incremental search

// What a key typed into the grid does to the search text.
struct ZmianaSzukania {
    bool zmiana = false;      // the search text changes (to `tekst`)
    bool pochloniety = false; // the grid must not see the key
    bool escape = false;      // the key was Escape (the grid keeps its focus as it is)
    QString tekst;            // the new search text
};

// Escape empties the text, Backspace drops its last character, a
// printable character (code 32 or above) is upper-cased and appended;
// other keys and shortcuts (Ctrl or Alt alone) leave the text alone.
// `key` is a Qt::Key, `text` the key's text, `modifiers` Qt::KeyboardModifiers.
ZmianaSzukania klawiszSzukania(const QString& szukany, int key, const QString& text, int modifiers);

// Locale-aware upper case, as used for typed text and for row keys.
QString wielkie(const QString& s);

// The key text of a row: the value of the ordering column, or, when the
// list is ordered by number, the workshop code, number and year joined
// without blanks (the form the number is searched in).
QString kluczWiersza(const QString& order, const QString& wartoscOrder, const QString& kodZ,
                     const QString& nrPoj, const QString& wRoku);

// True while the selected row still contains the search text (anywhere in
// its upper-cased key); an empty search text always fits.
bool szukanyPasuje(const QString& szukany, const QString& klucz);

// How many leading characters of the shown cell text correspond to the
// first `n` characters of the key. The shown number carries blanks between
// its parts that the key has not; they are skipped, not counted.
int dlugoscDopasowania(const QString& pokazany, const QString& klucz, int n);

// --- colours

QColor kolorSzary();    // every other row: 221,221,221
QColor kolorCzerwony(); // 255,0,0
QColor kolorBialy();    // 255,255,255
QColor kolorZielony();  // matched prefix: 0,255,0

// Title text of a column: red for the ordering column, otherwise invalid
// (the header's own colour).
QColor kolorTytulu(const QString& pole, const QString& order);

struct KoloryKomorki {
    QColor tlo;
    QColor tekst;
};

// A cell of a row with status `stat`: cancelled documentations (4) are red,
// or white on red when selected; other rows use the selection colours of
// the palette, or the plain and light grey backgrounds in turn.
KoloryKomorki koloryKomorki(int stat, bool zaznaczony, int wiersz, const QPalette& paleta);

} // namespace trelix::lista
