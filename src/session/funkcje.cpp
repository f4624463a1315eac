#include "funkcje.h"

#include "db/Win1250.h"

namespace trelix {

namespace {

// Key characters enter with their UTF-16 code unit (ł counts as 322).
void scramble(QByteArray& bytes, const QString& key)
{
    if (key.isEmpty())
        return;
    qsizetype k = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int p = int(i) + 1;
        const int mask = (int(key.at(k).unicode()) + p) % 255;
        bytes[i] = char(static_cast<unsigned char>(bytes.at(i)) ^ (mask & 0xFF));
        if (++k >= key.size())
            k = 0;
    }
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

QString KodujTekst(const QString& text, const QString& key)
{
    QByteArray bytes = db::toWin1250(text);
    scramble(bytes, key);
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString DekodujTekst(const QString& hex, const QString& key)
{
    const qsizetype n = hex.size() / 2;
    QByteArray bytes(n, '\0');
    for (qsizetype i = 0; i < n; ++i) {
        const int hi = hexValue(hex.at(2 * i));
        const int lo = hexValue(hex.at(2 * i + 1));
        // A pair that is not hex reads as 0, as a lenient hex reader would.
        bytes[i] = char(hi < 0 || lo < 0 ? 0 : (hi << 4) | lo);
    }
    scramble(bytes, key);
    return db::fromWin1250(bytes);
}

} // namespace trelix
