#pragma once
// Reading the two kinds of request the program sends: the JSON text posted
// to /getdata and the XML document carried in the query of /trelix.php.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace dekodowanie {

// Members of a flat JSON object, in the order written.
using Czlony = QList<QPair<QString, QString>>;

// Reads a flat object {"name":value,...} as the program writes it: the
// values are strings, and inside them line breaks, tabs and other control
// characters travel unescaped, and a backslash that starts no JSON escape
// stands for itself. Numbers, true and false are taken as their text, null
// as the empty text. Anything else (an array, a nested object, text after
// the closing brace) gives false.
bool czytajObiekt(const QString& tekst, Czlony* czlony);

// Value of the last member called nazwa, or a null QString.
QString wartosc(const Czlony& czlony, const QString& nazwa);

// Byte-wise %XX decoding: "%" and two hexadecimal digits become that byte,
// every other byte (a '+' too, and a '%' not followed by two hexadecimal
// digits) stays as it is.
QByteArray odkodujProcenty(const QByteArray& tekst);

// Everything after the first "srcx=" in a raw request target; false when
// the target holds no "srcx=".
bool wyjmijSrcx(const QByteArray& surowyCel, QByteArray* srcx);

// Text of bytes in windows-1250; false (and *blad set) when the code page
// is not available or a byte does not decode.
bool zWindows1250(const QByteArray& bajty, QString* tekst, QString* blad);

// The request document <export><wersja>…</wersja><oper>…</oper>
// <dim><KODZ>…</KODZ><NRPOJ>…</NRPOJ><WROKU>…</WROKU></dim></export>.
// Elements it does not know are skipped; members not present stay null.
struct Eksport {
    QString wersja;
    QString oper;
    bool maDim = false;
    QString kodz, nrpoj, wroku;
};

// False (and *blad set) when the text is not a well-formed XML document
// with the root element "export".
bool czytajEksport(const QString& xml, Eksport* eksport, QString* blad);

} // namespace dekodowanie
