/*
 * Implements the list rules that need no window: how typed keys change the search text, how row
 * keys are built and matched, how far a key prefix reaches into the shown cell text, and the
 * header and cell colours. Typed text and row keys both pass through the same locale-aware
 * upper-casing (wielkie), so they are compared in one case. Every function is stateless and works
 * only on its arguments.
 */
#include "DimListRules.h"

#include <QLocale>

namespace trelix::lista {

QString wielkie(const QString& s)
{
    return QLocale().toUpper(s);
}

ZmianaSzukania klawiszSzukania(const QString& szukany, int key, const QString& text, int modifiers)
{
    ZmianaSzukania z;
    z.tekst = szukany;
    if (key == Qt::Key_Escape) {
        z.escape = true;
        z.pochloniety = true;
        // Escape is always swallowed, but reports a change only when there was text to clear.
        z.zmiana = !szukany.isEmpty();
        z.tekst.clear();
        return z;
    }
    if (key == Qt::Key_Backspace) {
        z.pochloniety = true;
        if (!szukany.isEmpty()) {
            z.tekst.chop(1);
            z.zmiana = true;
        }
        return z;
    }
    // Shortcuts (Ctrl+C, Alt+letter) type nothing; Ctrl+Alt is AltGr on
    // some systems and types Polish letters.
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // Ctrl, Alt or Meta make the key a shortcut that is left to the grid, except Ctrl and Alt
    // together: Ctrl+Alt+A still types its text.
    if ((ctrl || alt || (modifiers & Qt::MetaModifier)) && !(ctrl && alt))
        return z;
    if (text.isEmpty())
        return z;
    // One control character anywhere in the key's text rejects the whole text, unconsumed.
    for (const QChar ch : text) {
        // Below 32 and DEL are control codes (Enter, Tab, Delete), not
        // characters to search for.
        if (ch.unicode() < 32 || ch.unicode() == 0x7f || ch.category() == QChar::Other_Control ||
            ch.isNonCharacter())
            return z;
    }
    z.tekst += wielkie(text);
    z.zmiana = true;
    z.pochloniety = true;
    return z;
}

QString kluczWiersza(const QString& order, const QString& wartoscOrder, const QString& kodZ,
                     const QString& nrPoj, const QString& wRoku)
{
    // Only the NRDOK ordering, in any case, builds the key from three parts; every other ordering
    // uses the column's value as it is.
    if (order.compare(QLatin1String("NRDOK"), Qt::CaseInsensitive) == 0)
        return kodZ + nrPoj + wRoku;
    return wartoscOrder;
}

bool szukanyPasuje(const QString& szukany, const QString& klucz)
{
    return szukany.isEmpty() || wielkie(klucz).contains(szukany);
}

int dlugoscDopasowania(const QString& pokazany, const QString& klucz, int n)
{
    // Clamped so j never indexes past the key's end.
    n = qMin(n, int(klucz.size()));
    int i = 0; // in the shown text
    int j = 0; // in the key
    // Shown "AB 12 2020", key "AB122020", n=4: A, B, the skipped blank, 1 and 2 stop the loop with
    // j=4 and i=5, so "AB 12" is highlighted.
    while (j < n && i < pokazany.size()) {
        if (pokazany.at(i) == klucz.at(j))
            ++j;
        else if (pokazany.at(i) != u' ')
            break; // the texts part here: nothing more corresponds
        ++i;
    }
    return i;
}

QColor kolorSzary()
{
    return QColor(221, 221, 221);
}

QColor kolorCzerwony()
{
    return QColor(255, 0, 0);
}

QColor kolorBialy()
{
    return QColor(255, 255, 255);
}

QColor kolorZielony()
{
    return QColor(0, 255, 0);
}

QColor kolorTytulu(const QString& pole, const QString& order)
{
    if (!pole.isEmpty() && pole.compare(order, Qt::CaseInsensitive) == 0)
        return kolorCzerwony();
    return {};
}

KoloryKomorki koloryKomorki(int stat, bool zaznaczony, int wiersz, const QPalette& paleta)
{
    KoloryKomorki k;
    // The selection stays in its active colours when the grid has no focus.
    if (zaznaczony) {
        k.tlo = paleta.color(QPalette::Active, QPalette::Highlight);
        k.tekst = paleta.color(QPalette::Active, QPalette::HighlightedText);
    } else {
        // Odd rows are grey and even rows use the palette's Base.
        k.tlo = wiersz % 2 ? kolorSzary() : paleta.color(QPalette::Active, QPalette::Base);
        k.tekst = paleta.color(QPalette::Active, QPalette::Text);
    }
    // Status 4 is applied over the colours above, so it wins over the selection and the grey rows.
    if (stat == 4) {
        if (zaznaczony) {
            k.tlo = kolorCzerwony();
            k.tekst = kolorBialy();
        } else {
            k.tekst = kolorCzerwony();
        }
    }
    return k;
}

} // namespace trelix::lista
