// The scrambler in which the company profile is stored (table SYSU).
#pragma once

#include <QString>

namespace trelix {

// The program's fixed key: SYSU row 0 (the installation key) is scrambled
// with it. The delivered databases are written with the same word.
inline const QString cKluczStaly = QStringLiteral("lampka");

// Scrambles the text (converted to WIN1250) with the key: byte p (from 1)
// is XORed with (code of key character k + p) mod 255, k cycling through
// the key; the result is two upper-case hex digits per byte. Throws
// db::EncodingError for a text WIN1250 cannot hold.
QString KodujTekst(const QString& text, const QString& key);
// The inverse; an odd trailing hex digit is ignored.
QString DekodujTekst(const QString& hex, const QString& key);

} // namespace trelix
