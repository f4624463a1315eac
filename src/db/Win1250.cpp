/*
 * Converts text between QString and the 8-bit WIN1250 code page, one byte for each UTF-16 unit.
 * All three functions share one table, built on first use: below 0x80 a character and its byte are
 * equal, and above that the table gives the mapping. toWin1250 throws at the first character with
 * no byte. firstUnrepresentable runs the same test without throwing, so callers can check text
 * before it reaches the server.
 */
#include "Win1250.h"

#include "Fb.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace trelix::db {

namespace {

// WIN1250 maps 0x00-0x7F to ASCII; the upper half is looked up in a table
// built once from Qt's codec, which also gives the reverse map.
struct Table {
    std::array<char16_t, 128> upper{};
    QHash<char16_t, char> reverse;
    Table()
    {
        QStringDecoder dec("windows-1250");
        for (int b = 0x80; b < 0x100; ++b) {
            const char c = char(b);
            const QString s = dec.decode(QByteArrayView(&c, 1));
            // A byte the codec leaves undefined decodes to U+FFFD and gets no reverse entry, so
            // toWin1250 rejects U+FFFD itself.
            const char16_t u = s.isEmpty() ? char16_t(0xFFFD) : s.at(0).unicode();
            upper[b - 0x80] = u;
            if (u != 0xFFFD)
                reverse.insert(u, c);
        }
    }
};

const Table& table()
{
    // A function-local static is built once, on the first call, and its initialisation is
    // thread-safe in C++11.
    static const Table t;
    return t;
}

} // namespace

qsizetype firstUnrepresentable(const QString& text)
{
    const Table& t = table();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u >= 0x80 && !t.reverse.contains(u))
            return i;
    }
    return -1;
}

QByteArray toWin1250(const QString& text)
{
    const Table& t = table();
    QByteArray out;
    // One byte per UTF-16 unit, so index i of the text is index i of the result.
    out.resize(text.size());
    char* p = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            p[i] = char(u);
            continue;
        }
        const auto it = t.reverse.constFind(u);
        if (it == t.reverse.constEnd())
            throw EncodingError(text, i);
        p[i] = *it;
    }
    return out;
}

QString fromWin1250(const QByteArray& bytes)
{
    const Table& t = table();
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes.at(i));
        // For example, byte 0x41 gives 'A', and byte 0x80+k gives upper[k].
        p[i] = b < 0x80 ? QChar(b) : QChar(t.upper[b - 0x80]);
    }
    return out;
}

} // namespace trelix::db
