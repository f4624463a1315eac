// The registration-certificate code decoder: Base64 sizes and stray
// characters, the interleaved bit reader, NRV2E decompression on hand-made
// streams (cross-checked with libucl), the output limit, UTF-16 conversion,
// and whole codes compressed with libucl through to the certificate document
// and its binding.
#include "certificate/DAztec.h"

#include <QTest>

#include <ucl/ucl.h>

#include <cstring>
#include <vector>

using namespace trelix;

namespace {

// ---- hand-made NRV2E streams (8-bit bit buffer) -----------------------------

// Writes a payload as the decoder reads it: four leading bytes, then bits
// gathered into a byte whose place is taken when its first bit is written,
// and whole bytes after it.
class StreamWriter
{
public:
    // Writes declaredLength as four little-endian bytes, e.g. 0x00000102 gives 02 01 00 00; the
    // reader skips these four before the stream.
    explicit StreamWriter(quint32 declaredLength = 0)
    {
        for (int i = 0; i < 4; ++i)
            m_out.append(char((declaredLength >> (8 * i)) & 0xFF));
    }

    // A bit byte is reserved at the current end only when the previous one is full, and its bits
    // fill from the top down; so bit(1), byte(0x41), bit(0) gives the reserved byte 0x80 followed
    // by 0x41, the second bit going back into the reserved byte.
    void bit(int b)
    {
        if (m_bitsLeft == 0) {
            m_bitByte = m_out.size();
            m_out.append('\0');
            m_bitsLeft = 8;
        }
        --m_bitsLeft;
        // Zero bits need no write, as a reserved byte starts as 0.
        if (b)
            m_out[m_bitByte] = char(quint8(m_out[m_bitByte]) | (1u << m_bitsLeft));
    }
    void byte(int v) { m_out.append(char(v)); }

    // Each literal is a 1 flag bit followed by the byte itself, whole.
    void literals(const QByteArray& bytes)
    {
        for (char c : bytes) {
            bit(1);
            byte(quint8(c));
        }
    }

    // A match copying count bytes from distance d (the coded length is
    // count - 1, less one more beyond distance 1280). reuse codes the
    // distance as "same as the previous match".
    void match(quint32 d, quint32 count, bool reuse = false)
    {
        // E.g. match(1, 6) codes length 5 and match(1281, 3) codes length 1; count must be at
        // least 2, or 3 beyond distance 1280, for the coded length to be 1 or more.
        matchCoded(d, count - 1 - (d > 0x500 ? 1 : 0), reuse);
    }

    // A match with the coded length n, as it stands in the stream.
    void matchCoded(quint32 d, quint32 n, bool reuse = false)
    {
        // Order: a 0 flag bit, the distance, then the length. A new distance is v = (d - 1) * 2
        // plus 1 for a long length, its high part plus 3 through prefix and its low byte whole;
        // e.g. d = 3, n = 2 gives v = 4, prefix 3, byte 4. A reused distance is prefix 2 and then
        // the short-length bit.
        const bool shortLength = n <= 2;
        bit(0);
        if (reuse) {
            prefix(2, 1);
            bit(shortLength ? 1 : 0);
        } else {
            const quint32 v = (d - 1) * 2 + (shortLength ? 0 : 1);
            prefix((v >> 8) + 3, 1);
            byte(int(v & 0xFF));
        }
        if (shortLength) {
            bit(int(n - 1));
        } else if (n <= 4) {
            // Lengths 3 and 4: a 1 bit, then n - 3.
            bit(1);
            bit(int(n - 3));
        } else {
            // Lengths of 5 and more: a 0 bit, then the bits of m = n - 3 below its top one, each
            // followed by 1 on the last and 0 before; e.g. n = 5 gives m = 2, written as 0, 0, 1.
            bit(0);
            const quint32 m = n - 3;
            int top = 31;
            // Ends because m is at least 2 here, n being 5 or more.
            while (!((m >> top) & 1))
                --top;
            for (int i = top - 1; i >= 0; --i) {
                bit(int((m >> i) & 1));
                bit(i == 0 ? 1 : 0);
            }
        }
    }

    // A match with a raw offset prefix g and low byte, and coded length 1.
    void rawMatch(quint32 g, int lowByte)
    {
        // Skips the d - 1 mapping so any prefix can be written; a low byte with its lowest bit 0
        // selects the short length form, and the final 0 bit then codes length 1.
        bit(0);
        prefix(g, 1);
        byte(lowByte);
        bit(0);
    }

    void end()
    {
        // The end marker: a distance prefix of 0x1000002 with low byte 0xFF, the last byte
        // written, which the "cut before the end marker" row chops off.
        bit(0);
        prefix(0x1000002, 1);
        byte(0xFF);
    }

    QByteArray payload() const { return m_out; }

private:
    // Bits that make the offset prefix loop arrive at g, followed by the
    // given loop-exit bit.
    void prefix(quint32 g, int exitBit)
    {
        // g must be 2 or more, or the recursion never stops; g of 2 or 3 is one bit of g then
        // exitBit, larger values recurse on (g >> 2) + 1 and then add bits 1 and 0 of g, e.g. g =
        // 5 gives 0, 0, 0, 1 and then exitBit.
        const quint32 h = g >> 1;
        if (h != 1) {
            prefix((h >> 1) + 1, 0);
            bit(int(h & 1));
        }
        bit(int(g & 1));
        bit(exitBit);
    }

    QByteArray m_out;
    // Index of the byte now taking bits; -1 until the first bit.
    qsizetype m_bitByte = -1;
    // Bits still free in that byte; 0 makes bit() reserve a new one.
    int m_bitsLeft = 0;
};

// 0, 1, 2, ... 250, 0, 1, ...: no two neighbours alike, so a copy from the
// wrong distance shows.
QByteArray ramp(int n)
{
    // Values repeat every 251 bytes, so only a copy off by a multiple of 251 would go unnoticed.
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(i % 251);
    return b;
}

// ---- libucl ----------------------------------------------------------------

QByteArray utf16le(const QString& text)
{
    // Low byte then high byte of each UTF-16 unit, with no byte-order mark and no terminator, e.g.
    // "A" gives 41 00.
    QByteArray b;
    for (QChar c : text) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

QByteArray uclCompress(const QByteArray& in)
{
    // Room for twice the input plus 1024 bytes, so even input that does not compress fits.
    std::vector<unsigned char> out(size_t(in.size()) * 2 + 1024);
    ucl_uint outLen = ucl_uint(out.size());
    ucl_compress_config_t conf;
    std::memset(&conf, 0xFF, sizeof conf); // -1: the library's default
    // An 8-bit bit buffer, the layout StreamWriter writes and ucl_nrv2e_decompress_safe_8 reads.
    conf.bb_size = 8;
    const int r = ucl_nrv2e_99_compress(reinterpret_cast<const unsigned char*>(in.constData()),
                                        ucl_uint(in.size()), out.data(), &outLen, nullptr, 10,
                                        &conf, nullptr);
    if (r != UCL_E_OK)
        qFatal("ucl_nrv2e_99_compress: %d", r);
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(outLen));
}

// libucl's own reading of a payload; false when it rejects the stream.
bool uclDecompress(const QByteArray& payload, QByteArray& out)
{
    // libucl's stream carries no length prefix, so the four length bytes are skipped and a payload
    // of four bytes or fewer has no stream at all.
    if (payload.size() <= 4)
        return false;
    // The decoder's own limit plus 1024, so any output the test decoder accepts fits.
    std::vector<unsigned char> buf(size_t(kMaxCertificateBytes) + 1024);
    ucl_uint len = ucl_uint(buf.size());
    const int r =
        ucl_nrv2e_decompress_safe_8(reinterpret_cast<const unsigned char*>(payload.constData()) + 4,
                                    ucl_uint(payload.size() - 4), buf.data(), &len, nullptr);
    // Input left after the end marker is accepted; only other errors count as a rejection.
    if (r != UCL_E_OK && r != UCL_E_INPUT_NOT_CONSUMED)
        return false;
    out = QByteArray(reinterpret_cast<const char*>(buf.data()), qsizetype(len));
    return true;
}

// A code as printed: the uncompressed length (little-endian, plus `extra`),
// the stream, `junk` bytes after the end marker (to steer the padding), in
// Base64, then whatever the scanner adds.
QString scannedCode(const QString& text, const QString& stray = QString(), int junk = 0,
                    quint32 extra = 0)
{
    const QByteArray raw = utf16le(text);
    // extra makes the declared length differ from the real one, e.g. "XXC1|ABC|" is 9 units, 18
    // bytes, so extra 1 declares 19.
    const quint32 declared = quint32(raw.size()) + extra;
    QByteArray payload;
    for (int i = 0; i < 4; ++i)
        payload.append(char((declared >> (8 * i)) & 0xFF));
    payload += uclCompress(raw);
    // Each junk byte shifts the payload length by one, and with it the Base64 padding, which
    // depends on that length modulo 3.
    payload += QByteArray(junk, '\x5A');
    // stray goes after the Base64 text and its padding, as a scanner's trailing characters would.
    return QString::fromLatin1(payload.toBase64()) + stray;
}

// ---- certificate texts -----------------------------------------------------

// The 66 fields of a current certificate for a car registered in Warsaw:
// town in field 33, commune (34) empty, no flat number.
QStringList warsawFields()
{
    // QStringList(66) holds 66 empty strings; joined with '|' they give 65 separators.
    QStringList f(66);
    f[0] = "XXC1";
    f[1] = "DR/BAU 4711234";
    f[2] = "1";
    f[3] = "PREZYDENT M.ST. WARSZAWY";
    f[4] = "URZĄD DZIELNICY WOLA";
    f[5] = "AL. SOLIDARNOŚCI 90";
    f[6] = "01-016 WARSZAWA";
    f[7] = "WE 4711K";
    f[8] = "FIAT";
    f[9] = "199";
    f[10] = "AXB1A";
    f[11] = "199AXB1A 03";
    f[12] = "PUNTO";
    f[13] = "ZFA19900001234567";
    f[14] = "2010-05-03";
    f[15] = "2025-05-02";
    f[16] = "KOWALSKI PIOTR";
    f[17] = "80010112345";
    f[18] = "UL. GRZYBOWSKA 5";
    f[19] = "00-132";
    f[20] = "WARSZAWA";
    f[21] = "WARSZAWA";
    f[22] = "1";
    f[23] = "";
    f[24] = "";
    f[25] = "";
    f[26] = "WŁAŚCICIEL";
    f[27] = "WÓJCIK-ŻÓŁTOWSKA GRAŻYNA";
    f[28] = "75030354321";
    f[29] = "";
    f[30] = "MAZOWIECKIE";
    f[31] = "WARSZAWA";
    f[32] = "02-495";
    f[33] = "WARSZAWA";
    f[34] = "";
    f[35] = "UL. ŚWIĘTOKRZYSKA";
    f[36] = "12A";
    f[37] = "";
    f[38] = "1280";
    f[39] = "1650";
    f[40] = "2100";
    f[41] = "450";
    f[42] = "M1";
    f[43] = "e3*2001/116*0207*05";
    f[44] = "2";
    f[45] = "5";
    f[46] = "";
    f[47] = "";
    f[48] = "1398,00";
    f[49] = "55,00";
    f[50] = "P ";
    f[51] = "2010-05-01";
    f[52] = "5";
    f[53] = "";
    f[54] = "129";
    f[55] = "SAMOCHÓD OSOBOWY";
    f[56] = "2010";
    f[57] = "4";
    f[58] = "1234567";
    f[59] = "";
    f[60] = "2490";
    f[61] = "";
    f[62] = "";
    f[63] = "BENZYNA";
    f[64] = "AB 0012345";
    f[65] = ""; // the text ends with '|'
    return f;
}

// The properties of the Warsaw certificate, in interface order.
QStringList warsawProperties()
{
    return {"DR/BAU 4711234",
            "PREZYDENT M.ST. WARSZAWY",
            "URZĄD DZIELNICY WOLA",
            "AL. SOLIDARNOŚCI 90",
            "01-016 WARSZAWA",
            "WE 4711K",
            "FIAT",
            "PUNTO",
            "ZFA19900001234567",
            "2010",
            "WÓJCIK-ŻÓŁTOWSKA GRAŻYNA",
            "02-495",
            "WARSZAWA",
            "UL. ŚWIĘTOKRZYSKA",
            "12A",
            "",
            "M1",
            "1398,00",
            "55,00",
            "P ",
            "2010-05-01"};
}

// Positions in the lists built by properties() and warsawProperties(), so rows change single
// expected values by name.
enum Property {
    SeriaDr,
    OrganWydaj1,
    OrganWydaj2,
    OrganWydaj3,
    OrganWydaj4,
    NrRejestracyjny,
    Marka,
    Model,
    Vin,
    RokProdukcji,
    NazwiskoImie,
    KodPocztowy,
    Miejscowosc,
    Ulica,
    NrDomu,
    NrMieszkania,
    Kategoria,
    Pojemnosc,
    Moc,
    Paliwo,
    DataPierwszejRejestracji
};

// The accessor order here must match Property and warsawProperties.
QStringList properties(const IXMLAztecType& a)
{
    return {a.seriaDr(),      a.organWydaj1(),  a.organWydaj2(),
            a.organWydaj3(),  a.organWydaj4(),  a.nrRejestracyjny(),
            a.marka(),        a.model(),        a.vin(),
            a.rokProdukcji(), a.nazwiskoImie(), a.kodPocztowy(),
            a.miejscowosc(),  a.ulica(),        a.nrDomu(),
            a.nrMieszkania(), a.kategoria(),    a.pojemnosc(),
            a.moc(),          a.paliwo(),       a.dataPierwszejRejestracji()};
}

} // namespace

class TestAztec : public QObject
{
    Q_OBJECT

private slots:
    // libucl must be initialised before uclCompress or uclDecompress is called.
    void initTestCase() { QCOMPARE(ucl_init(), UCL_E_OK); }

    void base64_data();
    void base64();
    void bitReader();
    void decompress_data();
    void decompress();
    void utf16_data();
    void utf16();
    void readAztec_data();
    void readAztec();
    void isCertificateCode_data();
    void isCertificateCode();
    void document_data();
    void document();
    void documentText();
    void tooFewFields_data();
    void tooFewFields();
    void loadAztecErrors_data();
    void loadAztecErrors();
};

void TestAztec::base64_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // Four characters become three bytes, less one per '=' at the end: 8 characters with '==' give
    // 4.
    QTest::newRow("8 chars, '=='") << "QUJDRA==" << QByteArray("ABCD");
    QTest::newRow("8 chars, '='") << "QUJDREU=" << QByteArray("ABCDE");
    QTest::newRow("8 chars, no padding") << "QUJDREVG" << QByteArray("ABCDEF");
    QTest::newRow("whole alphabet")
        << "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
        << QByteArray::fromHex("00108310518720928b30d38f41149351559761969b71d79f8218a39259a7a29aabb"
                               "2dbafc31cb3d35db7e39ebbf3dfbf");
    // Characters after the text count in the size but end the walk: the
    // rest stays 0 (ReadAztec cuts them off after the padding beforehand).
    QTest::newRow("stray after '=='") << "QUJDRA==x" << QByteArray("ABCD\0\0", 6);
    // 9 characters give 6 bytes, yet the walk stops at the blank after "QU", leaving one byte and
    // five zeros.
    QTest::newRow("blank ends the walk") << "QU JDREVG" << QByteArray("A\0\0\0\0\0", 6);
    // 8 characters and no padding give 6 bytes; the walk stops at Ł after one group of four, so
    // three bytes are filled.
    QTest::newRow("non-ASCII ends the walk") << QString("QUJDŁEVG") << QByteArray("ABC\0\0\0", 6);
    QTest::newRow("line break ends the walk") << "QUJD\nREVG" << QByteArray("ABC\0\0\0", 6);
    // Under four characters nothing is sized at all.
    QTest::newRow("short of four") << "QUJ" << QByteArray();
    QTest::newRow("only '='") << "=" << QByteArray();
    QTest::newRow("empty") << "" << QByteArray();
}

void TestAztec::base64()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Base64ToBytes(text), bytes);
}

void TestAztec::bitReader()
{
    // Bits come from the first byte after the four skipped ones; whole bytes
    // read meanwhile are the ones after it; the next bit byte follows them.
    TBitReader r(QByteArray::fromHex("ffffffff"
                                     "b0"
                                     "41"
                                     "42"
                                     "5a"));
    // Following the bits asserted here, they come from the top of the bit byte down, and the reads
    // interleave: bit, byte 41, two bits, byte 42, the other five bits, then the next bit byte 5a
    // after 42.
    QCOMPARE(r.ReadBit(), 1);
    QCOMPARE(r.ReadByte(), 0x41);
    QCOMPARE(r.ReadBit(), 0);
    QCOMPARE(r.ReadBit(), 1);
    QCOMPARE(r.ReadByte(), 0x42);
    for (int b : {1, 0, 0, 0, 0})
        QCOMPARE(r.ReadBit(), b);
    for (int b : {0, 1, 0, 1, 1, 0, 1, 0})
        QCOMPARE(r.ReadBit(), b);
    // Reading the last bit does not set the end; only the first read that finds nothing does.
    QVERIFY(!r.isEndOfData());
    QCOMPARE(r.ReadBit(), -1);
    QVERIFY(r.isEndOfData());
    // After the end both kinds of read return -1.
    QCOMPARE(r.ReadByte(), -1);
    QCOMPARE(r.ReadBit(), -1);

    // Once the end is seen it stays seen.
    TBitReader bytes(QByteArray::fromHex("00000000"
                                         "7f"));
    QCOMPARE(bytes.ReadByte(), 0x7f);
    QCOMPARE(bytes.ReadByte(), -1);
    QVERIFY(bytes.isEndOfData());

    // Four bytes or fewer: nothing to read.
    for (const QByteArray& p : {QByteArray(), QByteArray("\1\2\3", 3), QByteArray("\1\2\3\4", 4)}) {
        TBitReader shortReader(p);
        QCOMPARE(shortReader.ReadBit(), -1);
        QVERIFY(shortReader.isEndOfData());
    }
}

void TestAztec::decompress_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("expected");

    {
        StreamWriter w;
        w.end();
        // The end marker alone decodes to empty output and counts as success.
        QTest::newRow("end marker only") << w.payload() << true << QByteArray();
    }
    {
        StreamWriter w;
        w.literals("Trelix");
        w.end();
        QTest::newRow("literals") << w.payload() << true << QByteArray("Trelix");
    }
    {
        StreamWriter w;
        w.literals("x");
        w.match(1, 6);
        w.end();
        QTest::newRow("distance 1, length 5: six copies")
            << w.payload() << true << QByteArray("xxxxxxx");
    }
    {
        StreamWriter w;
        w.literals("ab");
        w.match(2, 7);
        w.end();
        // "ab" plus 7 bytes from distance 2: each copied byte reads one written two places
        // earlier, which gives ababababa.
        QTest::newRow("overlapping copy") << w.payload() << true << QByteArray("ababababa");
    }
    {
        StreamWriter w;
        w.literals("abc");
        w.match(3, 2);
        w.literals("Z");
        w.match(3, 4, true);
        w.end();
        // abc, then 2 from distance 3 (abcab), Z, then 4 from the same distance 3 read from "abZ"
        // with overlap: abcabZabZa.
        QTest::newRow("remembered distance") << w.payload() << true << QByteArray("abcabZabZa");
    }
    for (quint32 d : {1280u, 1281u}) {
        // The same coded length 1: two bytes at 1280, three beyond it.
        const QByteArray head = ramp(1300);
        StreamWriter w;
        w.literals(head);
        w.matchCoded(d, 1);
        w.end();
        // The copy starts 20 bytes into head at 1280 and 19 at 1281; match() would have counted
        // these as 2 and 3.
        const qsizetype from = head.size() - qsizetype(d);
        QTest::addRow("distance %u", d)
            << w.payload() << true << head + head.mid(from, d > 1280 ? 3 : 2);
    }
    {
        StreamWriter w;
        w.literals("a");
        // One literal plus limit - 1 copied bytes ends exactly at kMaxCertificateBytes; the next
        // row asks for one more.
        w.match(1, quint32(kMaxCertificateBytes) - 1);
        w.end();
        QTest::newRow("exactly 64 KiB")
            << w.payload() << true << QByteArray(kMaxCertificateBytes, 'a');
    }
    {
        StreamWriter w;
        w.literals("a");
        w.match(1, quint32(kMaxCertificateBytes));
        w.end();
        QTest::newRow("one byte over 64 KiB") << w.payload() << false << QByteArray();
    }
    {
        // Ten matches of 16 KiB each: every one is fine, the sum is not.
        StreamWriter w;
        w.literals("ab");
        // 2 literals plus 10 × 16384 copied bytes, 163842 in all.
        for (int i = 0; i < 10; ++i)
            w.match(2, 16 * 1024);
        w.end();
        QTest::newRow("limit reached over many matches") << w.payload() << false << QByteArray();
    }
    {
        StreamWriter w;
        w.literals("a");
        // Coded as length 0xEFFFFFFF; the row expects a plain failure with empty output.
        w.match(1, 0xF0000000u);
        w.end();
        QTest::newRow("length of 4 GB") << w.payload() << false << QByteArray();
    }
    {
        StreamWriter w;
        // Literals alone must also be held to the limit.
        w.literals(QByteArray(70000, 'q'));
        w.end();
        QTest::newRow("literals beyond 64 KiB") << w.payload() << false << QByteArray();
    }
    {
        // 32-bit arithmetic would wrap this to distance 1.
        StreamWriter w;
        w.literals("abcd");
        w.rawMatch(0x1000003, 0x00);
        w.end();
        QTest::newRow("offset prefix beyond the end marker's")
            << w.payload() << false << QByteArray();
    }
    {
        StreamWriter w;
        w.literals("a");
        // Distance 2 when only one byte has been written.
        w.match(2, 3);
        w.end();
        QTest::newRow("distance before the start") << w.payload() << false << QByteArray();
    }
    {
        StreamWriter w;
        w.literals("abc");
        w.match(3, 3);
        w.end();
        QByteArray cut = w.payload();
        // Drops the end marker's low byte, the last byte end() appended.
        cut.chop(1);
        QTest::newRow("cut before the end marker") << cut << false << QByteArray();
    }
    {
        StreamWriter w;
        w.literals("abcdefgh");
        // Without end() the reader runs out of data after the literals.
        QTest::newRow("no end marker") << w.payload() << false << QByteArray();
    }
    QTest::newRow("empty payload") << QByteArray() << false << QByteArray();
    // Only the four length bytes, no stream.
    QTest::newRow("four bytes") << QByteArray("\x10\0\0\0", 4) << false << QByteArray();
    QTest::newRow("all ones") << QByteArray(64, '\xFF') << false << QByteArray();
    QTest::newRow("all zeros") << QByteArray(64, '\0') << false << QByteArray();
}

void TestAztec::decompress()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, ok);
    QFETCH(QByteArray, expected);

    TBitReader r(payload);
    // Filled beforehand so the row also checks that Decompress replaces the contents, clearing
    // them on failure.
    QByteArray out("left over");
    QCOMPARE(r.Decompress(out), ok);
    QCOMPARE(out, expected);

    // The streams are what libucl reads too (it knows no output limit).
    QByteArray theirs;
    if (ok) {
        QVERIFY(uclDecompress(payload, theirs));
        QCOMPARE(theirs, expected);
    }

    // Through Base64 and ReadAztec: the text of the bytes, or nothing.
    TBitReader again;
    // Decoded again from its Base64 text: success must give the UTF-16 reading of expected,
    // failure an empty string.
    QCOMPARE(again.ReadAztec(QString::fromLatin1(payload.toBase64())),
             ok ? Utf16BytesToText(expected) : QString());
}

void TestAztec::utf16_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ł") << QByteArray("\x42\x01", 2) << QString("ł");
    QTest::newRow("U+0100") << QByteArray("\x00\x01", 2) << QString(QChar(0x0100));
    // A unit of two zero bytes is dropped.
    QTest::newRow("zero unit dropped") << QByteArray("A\0\0\0B\0", 6) << QString("AB");
    // A last odd byte counts as a unit whose high byte is 0.
    QTest::newRow("odd last byte") << QByteArray("A\0B", 3) << QString("AB");
    // A lone zero last byte is then dropped like a zero unit.
    QTest::newRow("odd last zero byte") << QByteArray("A\0\0", 3) << QString("A");
    QTest::newRow("Polish letters")
        << QByteArray::fromHex("7b01f300420107012000670019015b016c000501") << QString("Żółć gęślą");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestAztec::utf16()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Utf16BytesToText(bytes), text);
}

void TestAztec::readAztec_data()
{
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<QString>("text");

    const QString cert = warsawFields().join(u'|');
    // The padding depends on the payload length; junk after the end marker
    // gives all three kinds.
    for (int junk = 0; junk < 3; ++junk) {
        const QString code = scannedCode(cert, QString(), junk);
        // The row name comes from how this code actually ends.
        QTest::addRow("real size, %s", code.endsWith("==")  ? "'=='"
                                       : code.endsWith('=') ? "'='"
                                                            : "no padding")
            << code << cert;
        QTest::addRow("real size, stray character, %d junk", junk)
            << scannedCode(cert, "\r", junk) << cert;
    }
    // The declared length is one above the real one, with one junk byte and a stray 'A'; the
    // expected text is still the whole certificate.
    QTest::newRow("length one more than the text") << scannedCode(cert, "A", 1, 1) << cert;
    QTest::newRow("stray characters after padding")
        << scannedCode(cert, "x=A", 1) << cert; // cut after the last '='
    QTest::newRow("short text") << scannedCode("XXC1|ABC|") << QString("XXC1|ABC|");
    const QString code = scannedCode(cert);
    // Half the Base64 text: the stream ends early, so the result is empty.
    QTest::newRow("cut in half") << code.left(code.size() / 2) << QString();
    // Character 40 made non-Base64.
    QTest::newRow("broken Base64") << QString(code).replace(40, 1, u'#') << QString();
    QTest::newRow("payload of four bytes") << "AQIDBA==" << QString();
    QTest::newRow("payload of three bytes") << "AQID" << QString();
    QTest::newRow("empty") << "" << QString();
}

void TestAztec::readAztec()
{
    QFETCH(QString, scanned);
    QFETCH(QString, text);
    TBitReader r;
    QCOMPARE(r.ReadAztec(scanned), text);
}

void TestAztec::isCertificateCode_data()
{
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<bool>("certificate");

    // The rows expect the check to need XXC1 exactly, in capitals, at the very start of the
    // decoded text.
    QTest::newRow("certificate") << scannedCode(warsawFields().join(u'|'), "\n") << true;
    QTest::newRow("only the mark") << scannedCode("XXC1") << true;
    QTest::newRow("lower case") << scannedCode("xxc1|ABC|") << false;
    QTest::newRow("other mark") << scannedCode("XXC2|ABC|") << false;
    QTest::newRow("three characters") << scannedCode("XXC") << false;
    QTest::newRow("leading blank") << scannedCode(" XXC1|ABC|") << false;
    // Plain text that is not Base64 of a compressed stream.
    QTest::newRow("tank code") << "ZB:1234/56" << false;
    QTest::newRow("empty") << "" << false;
}

void TestAztec::isCertificateCode()
{
    QFETCH(QString, scanned);
    QFETCH(bool, certificate);
    QCOMPARE(IsCertificateCode(scanned), certificate);
}

void TestAztec::document_data()
{
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("Warsaw, town in 33")
        << scannedCode(warsawFields().join(u'|'), "x") << warsawProperties();
    {
        QStringList f = warsawFields();
        // With field 34 filled, the town is taken from it rather than from 33, and the flat number
        // from field 37.
        f[33] = "PIASECZNO";
        f[34] = "ZALESIE GÓRNE";
        f[37] = "7";
        QStringList e = warsawProperties();
        e[Miejscowosc] = "ZALESIE GÓRNE";
        e[NrMieszkania] = "7";
        QTest::newRow("town in 34 and 33") << scannedCode(f.join(u'|')) << e;
    }
    {
        // A double quote is an ordinary character, also at the start of a
        // field: nothing after it moves.
        QStringList f = warsawFields();
        f[27] = "\"AUTO-GAZ\" & SYN <SP. Z O.O.>";
        f[8] = "\"FIAT";
        f[12] = "PUNTO \"\"EVO\"\"";
        QStringList e = warsawProperties();
        e[NazwiskoImie] = f[27];
        e[Marka] = f[8];
        e[Model] = f[12];
        QTest::newRow("ampersand and double quotes") << scannedCode(f.join(u'|'), "", 1) << e;
    }
    {
        // Fields 57 to 65 dropped; the properties stay the same, so none of them is read.
        QStringList f = warsawFields().mid(0, 57); // field 56 is the last one
        QTest::newRow("exactly 57 fields") << scannedCode(f.join(u'|')) << warsawProperties();
    }
    {
        QStringList f(57);
        f[0] = "XXC1";
        // Only the mark set: all 21 properties come back empty.
        QTest::newRow("all fields empty") << scannedCode(f.join(u'|')) << QStringList(21);
    }
    {
        // Blanks and line breaks belong to the field.
        QStringList f = warsawFields();
        f[35] = " UL. MOSTOWA\nBOCZNA ";
        QStringList e = warsawProperties();
        e[Ulica] = f[35];
        QTest::newRow("blanks inside fields") << scannedCode(f.join(u'|')) << e;
    }
}

void TestAztec::document()
{
    QFETCH(QString, scanned);
    QFETCH(QStringList, expected);

    // Each row must first pass the certificate check, then go from scanned code to XML to the
    // loaded document.
    QVERIFY(IsCertificateCode(scanned));
    const std::unique_ptr<IXMLAztecType> aztec = LoadAztec(CertificateToXml(scanned));
    QVERIFY(aztec);
    QCOMPARE(properties(*aztec), expected);
}

void TestAztec::documentText()
{
    // Each field holds its own index, so the expected XML shows which field feeds each element,
    // e.g. model from 12 and rokProdukcji from 56.
    QStringList f(57);
    for (int i = 0; i < f.size(); ++i)
        f[i] = QString::number(i);
    f[0] = "XXC1";
    // Ampersand and angle brackets are escaped; double quotes and apostrophes stay as they are.
    f[27] = "A&B <C> \"D\" 'E'";
    // With 34 and 37 empty, miejscowosc falls back to field 33 and nrMieszkania stays empty.
    f[34] = "";
    f[37] = "";
    const QString expected =
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?><aztec>"
        "<seriaDr>1</seriaDr><organWydaj1>3</organWydaj1><organWydaj2>4</organWydaj2>"
        "<organWydaj3>5</organWydaj3><organWydaj4>6</organWydaj4>"
        "<nrRejestracyjny>7</nrRejestracyjny><marka>8</marka><model>12</model><vin>13</vin>"
        "<nazwiskoImie>A&amp;B &lt;C&gt; \"D\" 'E'</nazwiskoImie><kodPocztowy>32</kodPocztowy>"
        "<miejscowosc>33</miejscowosc><ulica>35</ulica><nrDomu>36</nrDomu>"
        "<nrMieszkania></nrMieszkania><kategoria>42</kategoria><pojemnosc>48</pojemnosc>"
        "<moc>49</moc><paliwo>50</paliwo>"
        "<dataPierwszejRejestracji>51</dataPierwszejRejestracji>"
        "<rokProdukcji>56</rokProdukcji></aztec>";
    QCOMPARE(CertificateToXmlText(f.join(u'|')), expected);
    // The same fields through a scanned code give the same XML as the plain text.
    QCOMPARE(CertificateToXml(scannedCode(f.join(u'|'))), expected);
}

void TestAztec::tooFewFields_data()
{
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<int>("fields");

    // One field short of the 57 the document rows show to be enough.
    QTest::newRow("56 fields") << scannedCode(warsawFields().mid(0, 56).join(u'|')) << 56;
    // Text that yields nothing still counts as one field.
    QTest::newRow("not decodable") << "@@@@" << 1;
    QTest::newRow("empty") << "" << 1;
}

void TestAztec::tooFewFields()
{
    QFETCH(QString, scanned);
    QFETCH(int, fields);
    try {
        CertificateToXml(scanned);
        // Reached only when no exception was thrown.
        QFAIL("no error");
    } catch (const CertificateFieldsError& e) {
        QCOMPARE(e.fieldCount(), fields);
    }
}

void TestAztec::loadAztecErrors_data()
{
    QTest::addColumn<QString>("document");

    QTest::newRow("bare ampersand") << "<aztec><marka>A&B</marka></aztec>";
    QTest::newRow("unclosed") << "<aztec><marka>FIAT</marka>";
    // The literal is split because \x01B would be read as one hex escape, B being a hex digit.
    QTest::newRow("control character") << QString("<aztec><marka>A\x01"
                                                  "B</marka></aztec>");
    // A well-formed document whose root is not aztec.
    QTest::newRow("other root") << "<dim><marka>FIAT</marka></dim>";
    QTest::newRow("empty") << "";
}

void TestAztec::loadAztecErrors()
{
    QFETCH(QString, document);
    QVERIFY_THROWS_EXCEPTION(AztecXmlError, LoadAztec(document));
}

QTEST_GUILESS_MAIN(TestAztec)
#include "tst_aztec.moc"
