// Decoding a registration-certificate code of real size (66 fields, about
// 1.4 kB of UTF-16 compressed with libucl's NRV2E): the whole decoding of
// the scanned text (Base64, decompression, text), and the decompression on
// its own next to libucl's ucl_nrv2e_decompress_safe_8 on the same stream.
// Targets: the whole decoding under 1 ms per code, and our decompression
// within 2x of libucl's; judged on the median of the runs.
//
//   bench_aztec [--runs N] [--iterations N]
#include "certificate/DAztec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <ucl/ucl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace trelix;

namespace {

// Target for the median time of one whole ReadAztec call, in microseconds; the check at 241 uses a
// strict less-than, so a median of exactly 1000.0 is a MISS.
constexpr double kTargetUs = 1000.0; // per code
// Upper bound for our decompression time over libucl's on the same stream; the check at 242 uses
// <=, so a ratio of exactly 2.0 still passes.
constexpr double kTargetRatio = 2.0; // ours / libucl

// The same string is the compressor's input and the value ReadAztec must give back at 205, so
// editing a field changes both sides together and the check stays consistent.
QString certificateText()
{
    // Empty entries still add their separators: n entries always give n-1 '|' characters, and the
    // decoder must reproduce every one of them.
    QStringList f = {"XXC1",
                     "DR/BAU 4711234",
                     "1",
                     "PREZYDENT M.ST. WARSZAWY",
                     "URZĄD DZIELNICY WOLA",
                     "AL. SOLIDARNOŚCI 90",
                     "01-016 WARSZAWA",
                     "WE 4711K",
                     "FIAT",
                     "199",
                     "AXB1A",
                     "199AXB1A 03",
                     "PUNTO",
                     "ZFA19900001234567",
                     "2010-05-03",
                     "2025-05-02",
                     "KOWALSKI PIOTR",
                     "80010112345",
                     "UL. GRZYBOWSKA 5",
                     "00-132",
                     "WARSZAWA",
                     "WARSZAWA",
                     "1",
                     "",
                     "",
                     "",
                     "WŁAŚCICIEL",
                     "WÓJCIK-ŻÓŁTOWSKA GRAŻYNA",
                     "75030354321",
                     "",
                     "MAZOWIECKIE",
                     "WARSZAWA",
                     "02-495",
                     "WARSZAWA",
                     "",
                     "UL. ŚWIĘTOKRZYSKA",
                     "12A",
                     "",
                     "1280",
                     "1650",
                     "2100",
                     "450",
                     "M1",
                     "e3*2001/116*0207*05",
                     "2",
                     "5",
                     "",
                     "",
                     "1398,00",
                     "55,00",
                     "P ",
                     "2010-05-01",
                     "5",
                     "",
                     "129",
                     "SAMOCHÓD OSOBOWY",
                     "2010",
                     "4",
                     "1234567",
                     "",
                     "2490",
                     "",
                     "",
                     "BENZYNA",
                     "AB 0012345",
                     ""};
    // For example, {"A", "", "B"} becomes "A||B".
    return f.join(u'|');
}

// Writes each UTF-16 code unit low byte first, two bytes per QChar, whatever the host's byte
// order; for example 'Ą' (U+0104) becomes 0x04, 0x01.
QByteArray utf16le(const QString& text)
{
    QByteArray b;
    for (QChar c : text) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

// Median time of one call in microseconds over `runs` runs of
// `iterations` calls each.
double medianUs(int runs, int iterations, const std::function<void()>& call)
{
    std::vector<double> us;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < iterations; ++i)
            call();
        // The average per call in this run; for example, 2000 calls in 1,500,000 ns give 0.75 us.
        us.push_back(double(t.nsecsElapsed()) / 1000.0 / iterations);
    }
    std::sort(us.begin(), us.end());
    // Index size/2 takes the upper middle value when the count is even; 15 runs give index 7, the
    // eighth smallest. main clamps runs to at least 1, so the vector is never empty.
    return us[us.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 15;
    int iterations = 2000;
    const QStringList args = app.arguments();
    // The bound i + 1 < size ignores an option given last with no value; a non-numeric value
    // converts to 0 and is then clamped to 1.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs")
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == "--iterations")
            iterations = std::max(1, args[i + 1].toInt());
    }

    // libucl must be initialised before it compresses; exit code 2 marks a setup failure, apart
    // from the 1 used for a wrong decode or a missed target.
    if (ucl_init() != UCL_E_OK)
        return 2;
    const QString text = certificateText();
    const QByteArray raw = utf16le(text);

    // Twice the input plus 1024 bytes leaves room even when the data does not compress; compLen
    // passes this capacity in and gets the real compressed length back.
    std::vector<unsigned char> comp(size_t(raw.size()) * 2 + 1024);
    ucl_uint compLen = ucl_uint(comp.size());
    ucl_compress_config_t conf;
    std::memset(&conf, 0xFF, sizeof conf);
    // An 8-bit bit buffer matches the _8 decompressor used at 213 and 236.
    conf.bb_size = 8;
    if (ucl_nrv2e_99_compress(reinterpret_cast<const unsigned char*>(raw.constData()),
                              ucl_uint(raw.size()), comp.data(), &compLen, nullptr, 10, &conf,
                              nullptr) != UCL_E_OK)
        return 2;
    // A 4-byte little-endian length of the uncompressed data comes before the compressed stream;
    // for example, 2800 bytes are stored as F0 0A 00 00.
    QByteArray payload(4, '\0');
    const quint32 len = quint32(raw.size());
    for (int i = 0; i < 4; ++i)
        payload[i] = char((len >> (8 * i)) & 0xFF);
    payload.append(reinterpret_cast<const char*>(comp.data()), qsizetype(compLen));
    // Base64 of that payload with a trailing carriage return is the text that ReadAztec is given.
    const QString scanned = QString::fromLatin1(payload.toBase64()) + u'\r';

    // Both decoders must agree before anything is timed.
    {
        TBitReader r;
        if (r.ReadAztec(scanned) != text) {
            std::fprintf(stderr, "ReadAztec does not give the certificate text back\n");
            return 1;
        }
    }
    // Sized to kMaxCertificateBytes and passed as outLen's capacity; the safe decompressor checks
    // its writes against it.
    std::vector<unsigned char> out(static_cast<size_t>(kMaxCertificateBytes));
    {
        ucl_uint outLen = ucl_uint(out.size());
        if (ucl_nrv2e_decompress_safe_8(comp.data(), compLen, out.data(), &outLen, nullptr) !=
                UCL_E_OK ||
            outLen != ucl_uint(raw.size()))
            return 1;
    }

    // Adding each result into a volatile keeps the timed calls from being optimised away.
    volatile qsizetype sink = 0;
    const double whole = medianUs(runs, iterations, [&] {
        TBitReader r;
        sink = sink + r.ReadAztec(scanned).size();
    });
    // This loop does more work per call, so it runs about a quarter of the iterations; the +1
    // keeps at least one, e.g. iterations 1 gives 0 + 1.
    const double document = medianUs(runs, iterations / 4 + 1, [&] {
        if (IsCertificateCode(scanned))
            sink = sink + LoadAztec(CertificateToXml(scanned))->vin().size();
    });
    const double ours = medianUs(runs, iterations, [&] {
        // Our decoder is given the payload with its length prefix, while libucl at 236 gets the
        // bare stream comp.
        TBitReader r(payload);
        QByteArray o;
        r.Decompress(o);
        sink = sink + o.size();
    });
    const double theirs = medianUs(runs, iterations, [&] {
        // outLen is in/out, so it is reset to the full capacity before every call.
        ucl_uint outLen = ucl_uint(out.size());
        ucl_nrv2e_decompress_safe_8(comp.data(), compLen, out.data(), &outLen, nullptr);
        sink = sink + qsizetype(outLen);
    });

    const double ratio = ours / theirs;
    const bool wholeOk = whole < kTargetUs;
    const bool ratioOk = ratio <= kTargetRatio;
    std::printf("certificate: %lld chars, %lld bytes UTF-16, %u bytes compressed, %lld chars "
                "scanned\n",
                (long long)text.size(), (long long)raw.size(), unsigned(compLen),
                (long long)scanned.size());
    std::printf("ReadAztec (Base64 + decompression + text)   %8.2f us  target < %.0f us  %s\n",
                whole, kTargetUs, wholeOk ? "PASS" : "MISS");
    std::printf("scan to document (IsCertificateCode, CertificateToXml, LoadAztec) %8.2f us\n",
                document);
    std::printf("TBitReader::Decompress                      %8.2f us\n", ours);
    std::printf("ucl_nrv2e_decompress_safe_8                 %8.2f us\n", theirs);
    std::printf("ratio ours/libucl                           %8.2f    target <= %.1f   %s\n", ratio,
                kTargetRatio, ratioOk ? "PASS" : "MISS");
    // Exits 0 only when both targets are met.
    return wholeOk && ratioOk ? 0 : 1;
}
