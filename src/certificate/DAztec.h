// Decoding of the 2D code printed on a vehicle registration certificate.
//
// The scanner types the code as one line of Base64 text. Behind it is a
// payload: four bytes we do not use (the writer puts the uncompressed length
// there), then an NRV2E stream with an 8-bit bit buffer. The decompressed
// bytes are UTF-16LE text whose fields are separated by '|' and which starts
// with "XXC1". CertificateToXml picks 21 of the fields into a small XML
// document (root <aztec>), and LoadAztec binds that document read-only as
// IXMLAztecType for the editor.
//
// Nothing here keeps state between calls; every decoding uses its own
// TBitReader. Any input is safe: a broken or crafted code decodes to the
// empty text, and the decompressed output is capped at kMaxCertificateBytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <stdexcept>

namespace trelix {

// Limit of the decompressed certificate (a real one is about 2 kB of
// UTF-16); a stream that would produce more is rejected as a whole.
inline constexpr qsizetype kMaxCertificateBytes = 64 * 1024;

// The certificate text must have at least this many fields (0..56).
inline constexpr int kMinCertificateFields = 57;

// Base64 decoding as the scanned code needs it: (length / 4) * 3 bytes, one
// less for a trailing '=', one less again for "=="; the walk stops at the
// first character outside the alphabet ('=', blanks, line breaks, anything
// else); bytes never reached stay 0.
QByteArray Base64ToBytes(const QString& text);

// UTF-16LE bytes to text: a zero code unit is dropped; an odd last byte,
// when not 0, is a code unit of its own.
QString Utf16BytesToText(const QByteArray& bytes);

// Reads one payload: bits (most significant first) and whole bytes from one
// sequence, the NRV2E layout with an 8-bit bit buffer. Reading starts after
// the four leading bytes of the payload.
class TBitReader
{
public:
    TBitReader() = default;
    // A reader over a ready payload (the four leading bytes included).
    explicit TBitReader(QByteArray payload) : data(std::move(payload)) {}

    // The next bit, 0 or 1; -1 once the payload is exhausted.
    int ReadBit()
    {
        if (endOfData)
            return -1;
        if (bitPosition == 0) {
            if (dataPosition >= data.size()) {
                endOfData = true;
                return -1;
            }
            currentByte = quint8(data.constData()[dataPosition++]);
            bitPosition = 8;
        }
        --bitPosition;
        return (currentByte >> bitPosition) & 1;
    }

    // The next whole byte, 0..255; -1 once the payload is exhausted.
    int ReadByte()
    {
        if (endOfData)
            return -1;
        if (dataPosition >= data.size()) {
            endOfData = true;
            return -1;
        }
        return quint8(data.constData()[dataPosition++]);
    }

    bool isEndOfData() const { return endOfData; }

    // Decompresses the stream from the current position up to its end
    // marker into `out`. False (and `out` empty) when the stream runs out
    // first, a match reaches back before the start of the output, or the
    // output would exceed kMaxCertificateBytes.
    bool Decompress(QByteArray& out);

    // Decodes one scanned text into the certificate text; the empty text
    // when it does not decode. A reader serves one call: the payload of the
    // scanned text replaces whatever the reader held.
    QString ReadAztec(const QString& sWej);

private:
    QByteArray data;
    qint32 dataPosition = 4;
    quint8 currentByte = 0;
    qint32 bitPosition = 0;
    bool endOfData = false;
};

// True when the scanned text decodes to a text starting with "XXC1"
// (case-sensitive); false for the empty text and anything undecodable.
bool IsCertificateCode(const QString& scanned);

// The certificate text has fewer than kMinCertificateFields fields (a code
// that does not decode at all has one, empty field).
class CertificateFieldsError : public std::out_of_range
{
public:
    explicit CertificateFieldsError(int fieldCount);
    int fieldCount() const { return m_fieldCount; }

private:
    int m_fieldCount;
};

// Splits the certificate text at every '|' (no quoting: a double quote is an
// ordinary character) and builds the certificate document:
//   <?xml version="1.0" encoding="windows-1250"?><aztec><seriaDr>...</aztec>
// with '&', '<' and '>' written as entities. The owner's town is field 34,
// or field 33 when 34 is empty. Throws CertificateFieldsError below 57
// fields.
QString CertificateToXmlText(const QString& certificateText);
QString CertificateToXml(const QString& scanned);

// Read-only view of a parsed certificate document. Each property is the
// text of the child element of that name under <aztec>, empty when the
// element is empty or missing.
class IXMLAztecType
{
public:
    virtual ~IXMLAztecType() = default;

    virtual QString seriaDr() const = 0;
    virtual QString organWydaj1() const = 0;
    virtual QString organWydaj2() const = 0;
    virtual QString organWydaj3() const = 0;
    virtual QString organWydaj4() const = 0;
    virtual QString nrRejestracyjny() const = 0;
    virtual QString marka() const = 0;
    virtual QString model() const = 0;
    virtual QString vin() const = 0;
    virtual QString rokProdukcji() const = 0;
    virtual QString nazwiskoImie() const = 0;
    virtual QString kodPocztowy() const = 0;
    virtual QString miejscowosc() const = 0;
    virtual QString ulica() const = 0;
    virtual QString nrDomu() const = 0;
    virtual QString nrMieszkania() const = 0;
    virtual QString kategoria() const = 0;
    virtual QString pojemnosc() const = 0;
    virtual QString moc() const = 0;
    virtual QString paliwo() const = 0;
    virtual QString dataPierwszejRejestracji() const = 0;
};

// The document text is not well-formed XML, or its root is not <aztec>.
class AztecXmlError : public std::runtime_error
{
public:
    AztecXmlError(const QString& message, int line, int column);
    QString message() const { return QString::fromUtf8(what()); }
    int line() const { return m_line; }
    int column() const { return m_column; }

private:
    int m_line;
    int m_column;
};

// Parses a certificate document held in memory. Throws AztecXmlError.
std::unique_ptr<IXMLAztecType> LoadAztec(const QString& documentText);

} // namespace trelix
