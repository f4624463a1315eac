// libFuzzer target for the certificate code decoder (see README here).
//
// The first input byte picks what the rest is fed to:
//   0: a raw payload (four leading bytes + NRV2E stream) to the bit reader,
//      checked against libucl's safe decompressor and against the same
//      payload sent through Base64 and ReadAztec;
//   1: a scanned text (Latin-1) through IsCertificateCode, CertificateToXml
//      and LoadAztec, as the scanner capture calls them;
//   2: a certificate text (UTF-16LE) through the document builder and the
//      XML binding.
// Any crash, sanitizer report, hang or abort() is a finding.
#include "certificate/DAztec.h"

#include <ucl/ucl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace trelix;

namespace {

void readAll(const IXMLAztecType& a)
{
    const QString all = a.seriaDr() + a.organWydaj1() + a.organWydaj2() + a.organWydaj3() +
                        a.organWydaj4() + a.nrRejestracyjny() + a.marka() + a.model() + a.vin() +
                        a.rokProdukcji() + a.nazwiskoImie() + a.kodPocztowy() + a.miejscowosc() +
                        a.ulica() + a.nrDomu() + a.nrMieszkania() + a.kategoria() + a.pojemnosc() +
                        a.moc() + a.paliwo() + a.dataPierwszejRejestracji();
    (void)all;
}

void documentChain(const QString& certificateText)
{
    QString xml;
    try {
        xml = CertificateToXmlText(certificateText);
    } catch (const CertificateFieldsError&) {
        return;
    }
    try {
        readAll(*LoadAztec(xml));
    } catch (const AztecXmlError&) {
        // Control characters in a field are not XML; the scan is dropped.
    }
}

void payload(const QByteArray& p)
{
    TBitReader reader(p);
    QByteArray ours;
    const bool ok = reader.Decompress(ours);
    if (!ok && !ours.isEmpty())
        abort();
    if (ours.size() > kMaxCertificateBytes)
        abort();

    // libucl on the same stream, with room beyond our limit.
    if (p.size() > 4) {
        std::vector<unsigned char> out(kMaxCertificateBytes + 64);
        ucl_uint outLen = ucl_uint(out.size());
        const int r =
            ucl_nrv2e_decompress_safe_8(reinterpret_cast<const unsigned char*>(p.constData()) + 4,
                                        ucl_uint(p.size() - 4), out.data(), &outLen, nullptr);
        // libucl reports input left after the end marker; the output is good.
        const bool theirs = r == UCL_E_OK || r == UCL_E_INPUT_NOT_CONSUMED;
        if (ok && (!theirs || outLen != ucl_uint(ours.size()) ||
                   memcmp(out.data(), ours.constData(), size_t(ours.size())) != 0))
            abort();
        if (!ok && theirs && outLen <= ucl_uint(kMaxCertificateBytes))
            abort();
    }

    // The same payload as a scanned code (with a stray character after it).
    const QString scanned = QString::fromLatin1(p.toBase64()) + u'x';
    TBitReader second;
    const QString text = second.ReadAztec(scanned);
    if (text != (ok ? Utf16BytesToText(ours) : QString()))
        abort();
    documentChain(text);
}

void scanned(const QString& s)
{
    if (IsCertificateCode(s)) {
        try {
            readAll(*LoadAztec(CertificateToXml(s)));
        } catch (const CertificateFieldsError&) {
        } catch (const AztecXmlError&) {
        }
    } else {
        TBitReader reader;
        (void)reader.ReadAztec(s);
    }
    (void)Base64ToBytes(s);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (ucl_init() != UCL_E_OK)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 100000)
        return 0;
    const auto* rest = reinterpret_cast<const char*>(data + 1);
    const qsizetype n = qsizetype(size - 1);
    switch (data[0] % 3) {
    case 0:
        payload(QByteArray(rest, n));
        break;
    case 1:
        scanned(QString::fromLatin1(rest, n));
        break;
    case 2:
        documentChain(QString::fromUtf16(reinterpret_cast<const char16_t*>(rest), n / 2));
        break;
    }
    return 0;
}
