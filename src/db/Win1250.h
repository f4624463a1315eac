// The one place where texts change between Unicode and the connection's
// 8-bit code page.
#pragma once

#include <QByteArray>
#include <QString>

namespace trelix::db {

// Throws EncodingError naming the first character WIN1250 cannot hold;
// never substitutes.
QByteArray toWin1250(const QString& text);
// Index of the first character WIN1250 cannot hold, or -1.
qsizetype firstUnrepresentable(const QString& text);
QString fromWin1250(const QByteArray& bytes);
inline QString fromWin1250(const char* data, qsizetype size)
{
    return fromWin1250(QByteArray::fromRawData(data, size));
}

} // namespace trelix::db
