// Test helper: a registration-certificate code as the scanner types it.
// Needs libucl.
#pragma once

#include <QByteArray>
#include <QString>

#include <ucl/ucl.h>

#include <cstring>
#include <vector>

namespace trelix::test {

// The certificate text in UTF-16 with its length in front, NRV2E-compressed,
// in Base64.
inline QString kodDowodu(const QString& tekst)
{
    QByteArray raw;
    for (QChar c : tekst) {
        raw.append(char(c.unicode() & 0xFF));
        raw.append(char(c.unicode() >> 8));
    }
    std::vector<unsigned char> out(size_t(raw.size()) * 2 + 1024);
    ucl_uint outLen = ucl_uint(out.size());
    ucl_compress_config_t conf;
    std::memset(&conf, 0xFF, sizeof conf); // -1: the library's default
    conf.bb_size = 8;
    if (ucl_nrv2e_99_compress(reinterpret_cast<const unsigned char*>(raw.constData()),
                              ucl_uint(raw.size()), out.data(), &outLen, nullptr, 10, &conf,
                              nullptr) != UCL_E_OK)
        qFatal("ucl_nrv2e_99_compress");
    QByteArray payload;
    const quint32 n = quint32(raw.size());
    for (int i = 0; i < 4; ++i)
        payload.append(char((n >> (8 * i)) & 0xFF));
    payload += QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(outLen));
    return QString::fromLatin1(payload.toBase64());
}

} // namespace trelix::test
