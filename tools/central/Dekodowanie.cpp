/*
 * Decodes the two request formats: a small hand-written reader for flat JSON objects, and helpers
 * for the /trelix.php query (byte-wise %XX decoding, taking out what follows "srcx=", windows-1250
 * decoding, and reading the export XML). CzytnikJson walks the text with a single position that
 * each helper moves forward only past what it accepts. czytajObiekt, zWindows1250 and
 * czytajEksport build their result in a local and write the out-parameter only on success, so a
 * failed call leaves the caller's value as it was.
 */
#include "Dekodowanie.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace dekodowanie {

namespace {

// Digit value 0–15, or -1 for anything else. The char overload goes through uchar, so bytes above
// 0x7F become 128–255 rather than negative numbers and still give -1.
int cyfraHex(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

int cyfraHex(QChar c)
{
    return cyfraHex(c.unicode());
}
int cyfraHex(char c)
{
    return cyfraHex(char16_t(uchar(c)));
}

// Holds only a reference to the text, so the text must outlive the reader; m_i is the read
// position.
class CzytnikJson
{
public:
    explicit CzytnikJson(const QString& t) : m_t(t) {}

    // Members are appended as they are read, so a failure part way leaves some in *czlony. "{}"
    // and "{ }" are accepted. "{\"a\":1,}" fails because napis needs a quote after the comma.
    bool obiekt(Czlony* czlony)
    {
        odstep();
        if (!wez(u'{'))
            return false;
        odstep();
        if (wez(u'}'))
            return koniec();
        for (;;) {
            QString nazwa, wartosc;
            if (!napis(&nazwa))
                return false;
            odstep();
            if (!wez(u':'))
                return false;
            odstep();
            if (znak() == u'"') {
                if (!napis(&wartosc))
                    return false;
            } else if (!slowo(&wartosc)) {
                return false;
            }
            czlony->append({nazwa, wartosc});
            odstep();
            if (wez(u',')) {
                odstep();
                continue;
            }
            if (wez(u'}'))
                return koniec();
            return false;
        }
    }

private:
    // Past the end this gives a null QChar, which never equals '"'.
    QChar znak() const { return m_i < m_t.size() ? m_t.at(m_i) : QChar(); }

    bool wez(char16_t c)
    {
        if (m_i < m_t.size() && m_t.at(m_i) == c) {
            ++m_i;
            return true;
        }
        return false;
    }

    static bool bialy(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

    void odstep()
    {
        while (m_i < m_t.size() && bialy(m_t.at(m_i)))
            ++m_i;
    }

    bool koniec()
    {
        odstep();
        return m_i == m_t.size();
    }

    bool napis(QString* wynik)
    {
        if (!wez(u'"'))
            return false;
        while (m_i < m_t.size()) {
            const QChar c = m_t.at(m_i++);
            if (c == u'"')
                return true;
            if (c != u'\\') {
                wynik->append(c);
                continue;
            }
            if (m_i >= m_t.size())
                return false;
            const QChar e = m_t.at(m_i);
            switch (e.unicode()) {
            case u'"':
            case u'\\':
            case u'/':
                wynik->append(e);
                ++m_i;
                break;
            case u'b':
                wynik->append(u'\b');
                ++m_i;
                break;
            case u'f':
                wynik->append(u'\f');
                ++m_i;
                break;
            case u'n':
                wynik->append(u'\n');
                ++m_i;
                break;
            case u'r':
                wynik->append(u'\r');
                ++m_i;
                break;
            case u't':
                wynik->append(u'\t');
                ++m_i;
                break;
            case u'u': {
                int kod = 0;
                for (qsizetype k = m_i + 1; k <= m_i + 4 && kod >= 0; ++k) {
                    const int c = k < m_t.size() ? cyfraHex(m_t.at(k)) : -1;
                    kod = c < 0 ? -1 : kod * 16 + c;
                }
                if (kod >= 0) {
                    wynik->append(QChar(char16_t(kod)));
                    m_i += 5;
                } else {
                    wynik->append(u'\\'); // not an escape: the backslash stands for itself
                }
                break;
            }
            default:
                wynik->append(u'\\');
                break;
            }
        }
        return false; // no closing quote
    }

    // The token ends at a comma, a closing brace or whitespace. The pattern rejects "01", "+1" and
    // ".5". A null value gives a null QString.
    bool slowo(QString* wynik)
    {
        const qsizetype od = m_i;
        while (m_i < m_t.size() && m_t.at(m_i) != u',' && m_t.at(m_i) != u'}' &&
               !bialy(m_t.at(m_i)))
            ++m_i;
        const QString s = m_t.mid(od, m_i - od);
        static const QRegularExpression liczba(
            QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
        if (s == u"null") {
            *wynik = QString();
            return true;
        }
        if (s == u"true" || s == u"false" || liczba.match(s).hasMatch()) {
            *wynik = s;
            return true;
        }
        return false;
    }

    const QString& m_t;
    qsizetype m_i = 0;
};

} // namespace

bool czytajObiekt(const QString& tekst, Czlony* czlony)
{
    Czlony wynik;
    if (!CzytnikJson(tekst).obiekt(&wynik))
        return false;
    *czlony = wynik;
    return true;
}

// The search runs from the end, so a repeated name gives its last value. A null value comes back
// as an empty non-null text, and a missing name as a null QString, which lets callers tell the two
// apart.
QString wartosc(const Czlony& czlony, const QString& nazwa)
{
    for (qsizetype i = czlony.size() - 1; i >= 0; --i) {
        if (czlony.at(i).first == nazwa)
            return czlony.at(i).second.isNull() ? QStringLiteral("") : czlony.at(i).second;
    }
    return QString();
}

// Decoded bytes are not scanned again: "%2541" gives "%41". "a%2Fb" gives "a/b". A trailing "%4"
// is copied as it is, because two digits must follow the '%'.
QByteArray odkodujProcenty(const QByteArray& tekst)
{
    QByteArray wynik;
    wynik.reserve(tekst.size());
    for (qsizetype i = 0; i < tekst.size(); ++i) {
        if (tekst.at(i) == '%' && i + 2 < tekst.size() && cyfraHex(tekst.at(i + 1)) >= 0 &&
            cyfraHex(tekst.at(i + 2)) >= 0) {
            wynik.append(char(cyfraHex(tekst.at(i + 1)) * 16 + cyfraHex(tekst.at(i + 2))));
            i += 2;
        } else {
            wynik.append(tekst.at(i));
        }
    }
    return wynik;
}

// The first "srcx=" anywhere in the target counts. Everything after it is taken whole, including
// any later "&name=value" parts.
bool wyjmijSrcx(const QByteArray& surowyCel, QByteArray* srcx)
{
    const qsizetype p = surowyCel.indexOf("srcx=");
    if (p < 0)
        return false;
    *srcx = surowyCel.mid(p + 5);
    return true;
}

// hasError is checked after the whole input is decoded, so one bad byte rejects everything.
bool zWindows1250(const QByteArray& bajty, QString* tekst, QString* blad)
{
    QStringDecoder dekoder("windows-1250");
    if (!dekoder.isValid()) {
        *blad = QStringLiteral("code page windows-1250 not available");
        return false;
    }
    QString t = dekoder.decode(bajty);
    if (dekoder.hasError()) {
        *blad = QStringLiteral("bytes that are not windows-1250");
        return false;
    }
    *tekst = t;
    return true;
}

// The first start element must be export. Under it, a repeated wersja, oper or dim child
// overwrites the earlier value. The inner loop ends at dim's end tag, and then the outer loop goes
// on with dim's siblings.
bool czytajEksport(const QString& xml, Eksport* eksport, QString* blad)
{
    Eksport e;
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement()) {
        *blad = r.hasError() ? r.errorString() : QStringLiteral("no root element");
        return false;
    }
    if (r.name() != u"export") {
        *blad = QStringLiteral("root element %1 instead of export").arg(r.name());
        return false;
    }
    while (r.readNextStartElement()) {
        if (r.name() == u"wersja") {
            e.wersja = r.readElementText();
        } else if (r.name() == u"oper") {
            e.oper = r.readElementText();
        } else if (r.name() == u"dim") {
            e.maDim = true;
            while (r.readNextStartElement()) {
                if (r.name() == u"KODZ")
                    e.kodz = r.readElementText();
                else if (r.name() == u"NRPOJ")
                    e.nrpoj = r.readElementText();
                else if (r.name() == u"WROKU")
                    e.wroku = r.readElementText();
                else
                    r.skipCurrentElement();
            }
        } else {
            r.skipCurrentElement();
        }
    }
    // The rest of the document must be well formed too.
    while (!r.atEnd() && !r.hasError())
        r.readNext();
    if (r.hasError()) {
        *blad = QStringLiteral("XML: %1 (line %2, column %3)")
                    .arg(r.errorString())
                    .arg(r.lineNumber())
                    .arg(r.columnNumber());
        return false;
    }
    *eksport = e;
    return true;
}

} // namespace dekodowanie
