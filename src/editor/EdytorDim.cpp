/*
 * Pure helpers that turn an action tag or one column value of the documentation row into what an
 * editor control shows: mode flags, a caption with a picture number, a text, an item index, a
 * check state or a number. Each helper treats an invalid, NULL or non-converting QVariant as the
 * control's empty state (-1, empty text, 0 or false) rather than failing. No state is shared
 * between them.
 */
#include "EdytorDim.h"

namespace trelix::edytor {

Tryb wejscie(int tag, bool listaAktywna, bool wstecz)
{
    Tryb t;
    t.lTblStart = listaAktywna;
    // Tag 0 sets lNowy and lEdycja, tag 1 only lEdycja, and tag 2 only doListy when wstecz is
    // true; any other tag leaves everything but lTblStart false.
    t.lNowy = tag == 0;
    t.lEdycja = tag == 0 || tag == 1;
    t.doListy = tag == 2 && wstecz;
    return t;
}

WygladPokaz wygladPokaz(bool wstecz)
{
    // The text's spelling of the details caption stands.
    if (wstecz)
        return {QStringLiteral("Pokaż widok listy"), 6};
    return {QStringLiteral("Pokaż szcegóły"), 5};
}

QString liczbaLubPusty(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n == 0)
        return {};
    return QString::number(n);
}

int indeksWgId(const QVector<TaProd>& a, int id)
{
    // Walking from the end makes a duplicated ID resolve to its last entry; the result is that
    // entry's Ind, not its position in the vector.
    for (qsizetype i = a.size() - 1; i >= 0; --i)
        if (a.at(i).ID == id)
            return a.at(i).Ind;
    return -1;
}

int indeksMarki(const QVector<TaProd>& a, int idMarki)
{
    // ID 0 picks the first entry instead of searching; an empty list still gives -1.
    if (idMarki == 0)
        return a.isEmpty() ? -1 : 0;
    return indeksWgId(a, idMarki);
}

int ostatniRowny(const QStringList& items, const QString& tekst)
{
    return int(items.lastIndexOf(tekst));
}

int indeksPozycji(const QVariant& v, int count)
{
    if (!v.isValid() || v.isNull())
        return -1;
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok && i >= 0 && i < count ? i : -1;
}

int wyborGrupy(const QVariant& v, int count)
{
    return indeksPozycji(v, count);
}

bool zaznaczony(const QVariant& v)
{
    bool ok = false;
    // The value must convert and equal exactly 1; 2, -1 and NULL all leave the box unchecked.
    return v.isValid() && !v.isNull() && v.toInt(&ok) == 1 && ok;
}

Diagnostyka diagnostyka(const QVariant& v)
{
    Diagnostyka d;
    if (!v.isValid() || v.isNull())
        return d;
    bool ok = false;
    const int n = v.toInt(&ok);
    // For NULL, a non-number, or any value other than 0 and 1, both flags stay false.
    d.brakBledow = ok && n == 0;
    d.bledy = ok && n == 1;
    return d;
}

double pomiar(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Any convertible number passes through unchanged, including -1; only NULL or a failed
    // conversion becomes 0.
    return ok ? d : 0;
}

} // namespace trelix::edytor

namespace trelix::edytor {

int pozycjaLiczby(const QStringList& items, const QString& wartosc)
{
    // Example: " 2,5 " and "2.5" both normalise to "2.5", so they compare equal as text.
    auto norm = [](QString t) { return t.trimmed().replace(u',', u'.'); };
    const QString w = norm(wartosc);
    if (w.isEmpty())
        return -1;
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        if (norm(items.at(i)) == w)
            return int(i);
    // Numeric fallback: "2.50" finds an item "2.5", because both parse to the same double within
    // 1e-9.
    bool ok = false;
    const double x = w.toDouble(&ok);
    if (!ok)
        return -1;
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        bool ok2 = false;
        const double y = norm(items.at(i)).toDouble(&ok2);
        if (ok2 && qAbs(x - y) < 1e-9)
            return int(i);
    }
    return -1;
}

} // namespace trelix::edytor
