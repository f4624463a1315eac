/*
 * Decodes the Base64 text of a scanned registration certificate code into the certificate's text,
 * turns that text into a small XML document, and parses such a document back for reading.
 * ReadAztec decodes the Base64, skips the payload's first four bytes, lets Decompress expand the
 * compressed bit stream into at most kMaxCertificateBytes, and reads the result as UTF-16LE.
 * CertificateToXmlText splits that text at '|' and writes 21 chosen fields as child elements of
 * <aztec>, one per entry of kFields. LoadAztec parses such a document and returns an object whose
 * getters read the matching child element. Each decoding call uses a new TBitReader, so no state
 * carries over between calls.
 */
#include "certificate/DAztec.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QStringView>

#include <climits>
#include <string>

namespace trelix {

namespace {

// Value of a Base64 character, -1 outside the alphabet.
constexpr int base64Value(char16_t c)
{
    // The three ranges map A–Z to 0–25, a–z to 26–51 and 0–9 to 52–61, so each character carries
    // six bits.
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

// Distances above this cost one more byte of match length.
constexpr quint32 kFarDistance = 0x500;

// Offset prefix of the end marker: (0x1000002 - 3) * 256 + 0xFF = 0xFFFFFFFF.
constexpr quint32 kEndMarkerPrefix = 0x1000002;

} // namespace

QByteArray Base64ToBytes(const QString& text)
{
    const qsizetype len = text.size();
    // Each group of four characters gives three bytes, minus one for each trailing '='. For
    // example, a length of 8 ending in "==" gives 6 - 2 = 4 bytes, and a length of 3 gives 0.
    qsizetype n = (len / 4) * 3;
    if (len > 0 && text.at(len - 1) == u'=') {
        --n;
        if (len > 1 && text.at(len - 2) == u'=')
            --n;
    }
    // The empty text and anything shorter than one full group of four end here.
    if (n <= 0)
        return QByteArray();

    QByteArray out(n, '\0');
    char* dst = out.data();
    qsizetype written = 0;
    quint32 acc = 0;
    int pending = 0;
    // The walk ends at the first character outside the alphabet or once n bytes are out. Bits left
    // after the last whole byte, such as those of a final partial group, are dropped.
    for (qsizetype i = 0; i < len && written < n; ++i) {
        const int v = base64Value(text.at(i).unicode());
        if (v < 0)
            break;
        acc = (acc << 6) | quint32(v);
        pending += 6;
        // A byte goes out as soon as eight bits are pending. For "QQ==", two 'Q' (16 each) give
        // acc = 16·64 + 16 = 1040 with 12 bits pending; 1040 >> 4 = 65 is written, and the loop
        // stops there because n is 1.
        if (pending >= 8) {
            pending -= 8;
            dst[written++] = char((acc >> pending) & 0xFF);
            // Only the bits not yet written stay in acc, so it never holds more than 7 + 6 bits.
            acc &= (1u << pending) - 1;
        }
    }
    return out;
}

QString Utf16BytesToText(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    QString text;
    text.reserve(n / 2 + 1);
    qsizetype i = 0;
    // Code units are read in pairs, low byte first; bytes 0x41 0x00 give 'A'.
    for (; i + 1 < n; i += 2) {
        const char16_t unit = char16_t(p[i] | (p[i + 1] << 8));
        if (unit != 0)
            text.append(QChar(unit));
    }
    if (i < n && p[i] != 0)
        text.append(QChar(char16_t(p[i])));
    return text;
}

bool TBitReader::Decompress(QByteArray& out)
{
    out.clear();
    // A payload this large is refused before any bit is read.
    if (data.size() > INT_MAX)
        return false;

    // Decoded into a buffer of the full allowed size: the limit check is then
    // one comparison per match or literal, and no reallocation happens.
    QByteArray buf(kMaxCertificateBytes, Qt::Uninitialized);
    uchar* const o = reinterpret_cast<uchar*>(buf.data());
    quint32 olen = 0;
    constexpr quint32 cap = quint32(kMaxCertificateBytes);
    // lastValue is the offset value kept for a later prefix of 2. It starts at 0, so a reuse
    // before any explicit offset gives distance 1, which fails the d > olen check while the output
    // is empty.
    quint32 lastValue = 0;

    for (;;) {
        // Literals.
        for (;;) {
            // A 1 bit announces one literal byte; a 0 bit ends the run of literals and starts a
            // match.
            const int bit = ReadBit();
            if (bit < 0)
                return false;
            if (bit == 0)
                break;
            const int byte = ReadByte();
            // A literal that would land past the limit rejects the whole stream.
            if (byte < 0 || olen >= cap)
                return false;
            o[olen++] = uchar(byte);
        }

        // Offset prefix. Its largest meaningful value is the end marker's;
        // anything above would overflow the 32-bit offset value and is
        // refused as corrupt (the prefix only grows while it is read).
        quint32 g = 1;
        // Gamma code: starting from 1, each round appends a bit and then reads a stop bit. For the
        // bits 1 then stop 1, g = 3, the first value that carries an explicit offset; for 0 then
        // stop 1, g = 2.
        for (;;) {
            int bit = ReadBit();
            if (bit < 0)
                return false;
            g = g * 2 + quint32(bit);
            if (g > kEndMarkerPrefix)
                return false;
            bit = ReadBit();
            if (bit < 0)
                return false;
            if (bit)
                break;
            bit = ReadBit();
            if (bit < 0)
                return false;
            // After a 0 stop bit, a further data bit extends the value. This step keeps g growing,
            // so the check above bounds it for every round.
            g = (g - 1) * 2 + quint32(bit);
        }

        quint32 v;
        int f;
        // Prefix 2 reuses the previous offset, and the length flag then comes as a separate bit.
        if (g == 2) {
            v = lastValue;
            f = ReadBit();
            if (f < 0)
                return false;
        } else {
            const int byte = ReadByte();
            if (byte < 0)
                return false;
            // Each prefix step above 3 adds 256 to the value. For g = 4 and byte 0x10, v = 256 +
            // 16 = 272.
            v = (g - 3) * 256u + quint32(byte);
            if (v == 0xFFFFFFFFu)
                break; // end marker
            // The low bit of the value is the inverted length flag: an even v selects the short
            // one-bit length code.
            f = (v & 1) ? 0 : 1;
            lastValue = v;
        }
        // The distance is half the value plus one, so v = 272 gives d = 137 and v = 0 gives d = 1.
        const quint32 d = (v >> 1) + 1;

        // Length. n grows monotonically while its code is read, so anything
        // above the output limit can be refused at once.
        quint32 n;
        // The short code gives n = 1 or 2, and a 1 bit followed by one more bit gives n = 3 or 4.
        // A leading 0 gives a gamma-coded n plus 3.
        if (f) {
            const int bit = ReadBit();
            if (bit < 0)
                return false;
            n = 1 + quint32(bit);
        } else {
            int bit = ReadBit();
            if (bit < 0)
                return false;
            if (bit) {
                bit = ReadBit();
                if (bit < 0)
                    return false;
                n = 3 + quint32(bit);
            } else {
                n = 1;
                for (;;) {
                    bit = ReadBit();
                    if (bit < 0)
                        return false;
                    n = n * 2 + quint32(bit);
                    // n only grows here, so a value past the output limit cannot become valid
                    // later and is refused at once.
                    if (n > cap)
                        return false;
                    bit = ReadBit();
                    if (bit < 0)
                        return false;
                    if (bit)
                        break;
                }
                n += 3;
            }
        }
        // Distances above kFarDistance lengthen the match by one; for d = 0x501 and n = 2, four
        // bytes are copied.
        if (d > kFarDistance)
            ++n;

        // Copy n + 1 bytes; source and destination may overlap, so byte by
        // byte, front to back.
        const quint32 count = n + 1;
        // The match must start inside the output written so far and end within the limit; cap -
        // olen cannot underflow because olen ≤ cap.
        if (d > olen || count > cap - olen)
            return false;
        const uchar* src = o + (olen - d);
        uchar* dst = o + olen;
        // Copying forward with overlap repeats data: with d = 1 and count = 4, the last byte is
        // written four more times.
        for (quint32 k = 0; k < count; ++k)
            dst[k] = src[k];
        olen += count;
    }

    // The output shrinks from the full limit to the decoded length before it goes to the caller.
    buf.truncate(olen);
    buf.squeeze();
    out = std::move(buf);
    return true;
}

QString TBitReader::ReadAztec(const QString& sWej)
{
    try {
        // Scanners may add characters after the padding: drop everything
        // after the last '='.
        const qsizetype lastPad = sWej.lastIndexOf(u'=');
        // Without any '=', the whole text is decoded.
        data = Base64ToBytes(lastPad >= 0 ? sWej.left(lastPad + 1) : sWej);
        // Reading starts after the four leading bytes, and the bit state is reset, so a reader can
        // be reused.
        dataPosition = 4;
        currentByte = 0;
        bitPosition = 0;
        endOfData = false;

        QByteArray out;
        if (!Decompress(out))
            return QString();
        return Utf16BytesToText(out);
    } catch (...) {
        return QString();
    }
}

bool IsCertificateCode(const QString& scanned)
{
    if (scanned.isEmpty())
        return false;
    TBitReader reader;
    // Decoding failure gives the empty text, which never starts with the marker.
    return reader.ReadAztec(scanned).startsWith(u"XXC1", Qt::CaseSensitive);
}

// The message names the actual and the required field count, such as "certificate text has 1
// fields, at least 57 expected".
CertificateFieldsError::CertificateFieldsError(int fieldCount)
    : std::out_of_range("certificate text has " + std::to_string(fieldCount) +
                        " fields, at least " + std::to_string(kMinCertificateFields) + " expected"),
      m_fieldCount(fieldCount)
{
}

namespace {

// Pairs a field index of the split certificate text with the name of the element written for it.
struct FieldElement {
    int field;
    const char16_t* element;
};

// Document order of the elements and the fields they come from. The town
// (element miejscowosc) is handled apart: field 34, else field 33.
constexpr int kTownField = 34;
constexpr int kTownFallbackField = 33;
// Elements are written in this order. The largest index is 56, so kMinCertificateFields (57) keeps
// every fields.at() call below in range.
constexpr FieldElement kFields[] = {
    {1, u"seriaDr"},       {3, u"organWydaj1"},
    {4, u"organWydaj2"},   {5, u"organWydaj3"},
    {6, u"organWydaj4"},   {7, u"nrRejestracyjny"},
    {8, u"marka"},         {12, u"model"},
    {13, u"vin"},          {27, u"nazwiskoImie"},
    {32, u"kodPocztowy"},  {kTownField, u"miejscowosc"},
    {35, u"ulica"},        {36, u"nrDomu"},
    {37, u"nrMieszkania"}, {42, u"kategoria"},
    {48, u"pojemnosc"},    {49, u"moc"},
    {50, u"paliwo"},       {51, u"dataPierwszejRejestracji"},
    {56, u"rokProdukcji"},
};

// Only the three characters that matter in element content are escaped; quotes stay as they are
// because no attribute is written.
void appendEscaped(QString& xml, QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            xml += u"&amp;";
            break;
        case u'<':
            xml += u"&lt;";
            break;
        case u'>':
            xml += u"&gt;";
            break;
        default:
            xml += c;
        }
    }
}

} // namespace

QString CertificateToXmlText(const QString& certificateText)
{
    // Literal split: every '|' separates, nothing else does, and a double
    // quote is an ordinary character.
    const QList<QStringView> fields = QStringView(certificateText).split(u'|');
    // A text that did not decode is empty and splits into one empty field, so it throws with a
    // count of 1.
    if (fields.size() < kMinCertificateFields)
        throw CertificateFieldsError(int(qMin<qsizetype>(fields.size(), INT_MAX)));

    QString xml;
    // The reserve covers the text plus the tags, so appending rarely reallocates.
    xml.reserve(certificateText.size() + 1024);
    xml += u"<?xml version=\"1.0\" encoding=\"windows-1250\"?><aztec>";
    for (const FieldElement& fe : kFields) {
        QStringView value = fields.at(fe.field);
        // An empty field 34 takes field 33 instead; if that is empty too, the element stays empty.
        if (fe.field == kTownField && value.isEmpty())
            value = fields.at(kTownFallbackField);
        xml += u'<';
        xml += QStringView(fe.element);
        xml += u'>';
        appendEscaped(xml, value);
        xml += u"</";
        xml += QStringView(fe.element);
        xml += u'>';
    }
    xml += u"</aztec>";
    return xml;
}

QString CertificateToXml(const QString& scanned)
{
    TBitReader reader;
    return CertificateToXmlText(reader.ReadAztec(scanned));
}

AztecXmlError::AztecXmlError(const QString& message, int line, int column)
    : std::runtime_error(message.toStdString()), m_line(line), m_column(column)
{
}

namespace {

class XMLAztecType final : public IXMLAztecType
{
public:
    // m_root is taken from m_doc after the move. This needs m_doc to be declared before m_root,
    // since members are initialised in declaration order.
    explicit XMLAztecType(QDomDocument doc) : m_doc(std::move(doc)), m_root(m_doc.documentElement())
    {
    }

    QString seriaDr() const override { return child(u"seriaDr"); }
    QString organWydaj1() const override { return child(u"organWydaj1"); }
    QString organWydaj2() const override { return child(u"organWydaj2"); }
    QString organWydaj3() const override { return child(u"organWydaj3"); }
    QString organWydaj4() const override { return child(u"organWydaj4"); }
    QString nrRejestracyjny() const override { return child(u"nrRejestracyjny"); }
    QString marka() const override { return child(u"marka"); }
    QString model() const override { return child(u"model"); }
    QString vin() const override { return child(u"vin"); }
    QString rokProdukcji() const override { return child(u"rokProdukcji"); }
    QString nazwiskoImie() const override { return child(u"nazwiskoImie"); }
    QString kodPocztowy() const override { return child(u"kodPocztowy"); }
    QString miejscowosc() const override { return child(u"miejscowosc"); }
    QString ulica() const override { return child(u"ulica"); }
    QString nrDomu() const override { return child(u"nrDomu"); }
    QString nrMieszkania() const override { return child(u"nrMieszkania"); }
    QString kategoria() const override { return child(u"kategoria"); }
    QString pojemnosc() const override { return child(u"pojemnosc"); }
    QString moc() const override { return child(u"moc"); }
    QString paliwo() const override { return child(u"paliwo"); }
    QString dataPierwszejRejestracji() const override { return child(u"dataPierwszejRejestracji"); }

private:
    // A missing element is a null QDomElement, whose text is empty; with duplicates, the first one
    // wins.
    QString child(const char16_t* name) const
    {
        return m_root.firstChildElement(QString::fromUtf16(name)).text();
    }

    QDomDocument m_doc;
    QDomElement m_root;
};

} // namespace

std::unique_ptr<IXMLAztecType> LoadAztec(const QString& documentText)
{
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    // On a parse failure, the parser's message and position go into the error.
    if (!doc.setContent(documentText, &message, &line, &column))
        throw AztecXmlError(message, line, column);
    // A well-formed document with another root is refused; position 1,1 stands in for the whole
    // document.
    if (doc.documentElement().tagName() != u"aztec")
        throw AztecXmlError(QStringLiteral("root element is not <aztec>"), 1, 1);
    return std::make_unique<XMLAztecType>(std::move(doc));
}

} // namespace trelix
