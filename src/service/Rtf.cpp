/*
 * Turns the service's message text into HTML for a QTextBrowser: RTF goes through Czytnik, any
 * other text through tekstNaHtml, and wiadomoscNaHtml chooses by toRtf. Czytnik walks the source
 * once and keeps a stack with one Stan per open group. Control words are looked up in slownik and
 * applied by slowo. Visible characters pass through znak, which groups characters with an equal
 * Format into <a>/<span> runs inside the current paragraph; koniecAkapitu moves each finished
 * paragraph into the document. Fields collect their instruction, and a HYPERLINK instruction turns
 * the field's result into a link. adresDoOtwarcia decides which clicked addresses may be opened.
 */
#include "Rtf.h"

#include "db/Win1250.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace trelix::usluga {

namespace {

// ------------------------------------------------------------- limits

constexpr int kMaksGlebokosc = 256;         // deeper groups are left out whole
// Entries past the 1024th are read but not stored. A \cf or \highlight index beyond the stored
// entries yields no colour in kolor().
constexpr int kMaksKolorow = 1024;          // colour-table entries kept
// Instruction characters past this count are dropped, so an overlong HYPERLINK keeps only its
// beginning.
constexpr qsizetype kMaksInstrukcji = 4096; // characters of a field instruction
constexpr int kMaksPominiecUc = 16;         // \ucN
// Once 16 code pages have been looked up, any further one falls back to windows-1250 (m_dekoder
// stays null).
constexpr int kMaksStronKodowych = 16;      // distinct \ansicpg looked up
// Parameters are clamped to this value, so the later cast to int is exact; a minus sign then gives
// at most -INT_MAX.
constexpr qint64 kMaksParametru = std::numeric_limits<int>::max();

// ------------------------------------------------------------- HTML text

void dopiszEscape(QString& out, QStringView s)
{
    for (const QChar c : s) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
}

// A surrogate without its pair (a broken \uN sequence) becomes U+FFFD, so
// the HTML is valid UTF-16 whatever the input held.
QString naprawSurogaty(QString s)
{
    // Example: a lone high surrogate followed by 'a' becomes U+FFFD 'a', while a proper high/low
    // pair is stepped over whole.
    const qsizetype n = s.size();
    QChar* d = s.data();
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i].isHighSurrogate() && i + 1 < n && d[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (d[i].isSurrogate())
            d[i] = QChar(QChar::ReplacementCharacter);
    }
    return s;
}

// Zero margins keep the paragraphs together as in the source. pre-wrap keeps runs of spaces and
// tabs visible.
const QLatin1String kStylAkapitu("margin-top:0px; margin-bottom:0px; white-space:pre-wrap;");

QString dokument(const QString& tresc)
{
    return QLatin1String("<html><body>") + tresc + QLatin1String("</body></html>");
}

// ------------------------------------------------------------- RTF

enum class Cel : quint8 {
    Tekst,      // shown
    Pomin,      // read for its braces only
    Kolory,     // \colortbl
    Instrukcja, // \fldinst
};

enum class Wyrownanie : quint8 { Lewo, Srodek, Prawo, Justuj };

// What a group carries: the destination, the character and paragraph
// properties, and the field it belongs to. A group starts as a copy of the
// one around it.
struct Stan {
    Cel cel = Cel::Tekst;
    bool b = false;
    bool i = false;
    bool u = false;
    bool s = false;
    bool ukryty = false;
    int fs = 0;  // half-points; 0: the window's own size
    int cf = -1; // colour-table index; -1: automatic
    // Background colour as a colour-table index; -1 means none.
    int tlo = -1;
    int uc = 1;
    Wyrownanie wyr = Wyrownanie::Lewo;
    int pole = -1;           // the field (index in pola) of this group
    bool wlasciciel = false; // this group opened that field
    int link = -1;           // the hyperlink (index in pola) whose result this is
};

// id comes from nowePole and never repeats within one document. Two adjacent links therefore stay
// separate <a> elements even when a vector slot is reused.
struct Pole {
    int id = 0;
    QString instrukcja;
    QString href;
    bool przeczytane = false; // href taken from the instruction
    bool pokazano = false;    // the result showed something
};

struct Kolor {
    // auto_ stays true for an entry made of ';' alone, as in the common "{\colortbl;" whose index
    // 0 means automatic colour.
    bool auto_ = true;
    int r = 0, g = 0, b = 0;
};

// One stretch of text in one format: <a href><span style>…</span></a>.
struct Format {
    bool b = false, i = false, u = false, s = false;
    int fs = 0;
    QString kolor, tlo; // "#rrggbb" or empty
    int linkId = -1;
    QString href;
    bool operator==(const Format&) const = default;
};

enum class Slowo : quint8 {
    Nieznane,
    Destynacja, // a group whose content is not shown
    Par,
    Line,
    Komorka,
    Pard,
    Plain,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    V,
    Fs,
    Cf,
    Tlo,
    Uc,
    U,
    Bin,
    Ansicpg,
    Field,
    Fldinst,
    Fldrslt,
    Colortbl,
    Red,
    Green,
    Blue,
    Ql,
    Qc,
    Qr,
    Qj,
    Znak, // a character of its own (\tab, \emdash …)
    Nic,  // a mark with nothing to show (\ltrmark …)
};

struct Opis {
    Slowo slowo = Slowo::Nieznane;
    char16_t znak = 0;
};

// The table is built once, on the first call, as a function-local static. Lookups are
// case-sensitive, and a name it lacks yields a default Opis, which is Nieznane.
const QHash<QString, Opis>& slownik()
{
    static const QHash<QString, Opis> s = [] {
        QHash<QString, Opis> h;
        const auto dodaj = [&h](const char* nazwa, Slowo sl, char16_t z = 0) {
            h.insert(QString::fromLatin1(nazwa), Opis{sl, z});
        };
        // Groups whose content is not text of the document.
        const char* const pomijane =
            "fonttbl stylesheet info pict object header headerl headerr headerf footer "
            "footerl footerr footerf footnote annotation xe tc txe rxe pn shp shpinst "
            "shppict nonshppict listtable listoverridetable rsidtbl themedata "
            "colorschememapping datastore latentstyles xmlnstbl generator filetbl revtbl "
            "pgdsctbl userprops docvar template ftnsep ftnsepc ftncn aftnsep aftnsepc aftncn "
            "objdata bkmkstart bkmkend atnid atnauthor atndate atnref atrfstart atrfend "
            "comment nonesttables do background author operator title subject keywords "
            "doccomm company manager category hlinkbase creatim revtim printim buptim "
            "private listpicture defchp defpap fchars lchars passwordhash";
        for (const QString& d : QString::fromLatin1(pomijane).split(u' ', Qt::SkipEmptyParts))
            h.insert(d, Opis{Slowo::Destynacja});
        dodaj("par", Slowo::Par);
        dodaj("sect", Slowo::Par);
        dodaj("page", Slowo::Par);
        dodaj("row", Slowo::Par);
        dodaj("nestrow", Slowo::Par);
        dodaj("line", Slowo::Line);
        dodaj("cell", Slowo::Komorka);
        dodaj("nestcell", Slowo::Komorka);
        dodaj("pard", Slowo::Pard);
        dodaj("plain", Slowo::Plain);
        dodaj("b", Slowo::B);
        dodaj("i", Slowo::I);
        const char* const podkreslenia =
            "ul uld uldb uldash uldashd uldashdd ulhair ulth ulthd "
            "ulthdash ulw ulwave ululdbwave ulldash ulthldash ulthdashd ulthdashdd ulhwave";
        // Every underline style maps to Ul, so all of them render as plain underline.
        for (const QString& u : QString::fromLatin1(podkreslenia).split(u' '))
            h.insert(u, Opis{Slowo::Ul});
        dodaj("ulnone", Slowo::UlNone);
        dodaj("strike", Slowo::Strike);
        dodaj("striked", Slowo::Strike);
        dodaj("v", Slowo::V);
        dodaj("fs", Slowo::Fs);
        dodaj("cf", Slowo::Cf);
        dodaj("highlight", Slowo::Tlo);
        dodaj("cb", Slowo::Tlo);
        dodaj("chcbpat", Slowo::Tlo);
        dodaj("uc", Slowo::Uc);
        dodaj("u", Slowo::U);
        dodaj("bin", Slowo::Bin);
        dodaj("ansicpg", Slowo::Ansicpg);
        dodaj("field", Slowo::Field);
        dodaj("fldinst", Slowo::Fldinst);
        dodaj("fldrslt", Slowo::Fldrslt);
        dodaj("colortbl", Slowo::Colortbl);
        dodaj("red", Slowo::Red);
        dodaj("green", Slowo::Green);
        dodaj("blue", Slowo::Blue);
        dodaj("ql", Slowo::Ql);
        dodaj("qc", Slowo::Qc);
        dodaj("qr", Slowo::Qr);
        dodaj("qj", Slowo::Qj);
        dodaj("qd", Slowo::Qj);
        dodaj("tab", Slowo::Znak, u'\t');
        dodaj("emdash", Slowo::Znak, u'\u2014');
        dodaj("endash", Slowo::Znak, u'\u2013');
        dodaj("emspace", Slowo::Znak, u'\u2003');
        dodaj("enspace", Slowo::Znak, u'\u2002');
        dodaj("qmspace", Slowo::Znak, u'\u2005');
        dodaj("bullet", Slowo::Znak, u'\u2022');
        dodaj("lquote", Slowo::Znak, u'\u2018');
        dodaj("rquote", Slowo::Znak, u'\u2019');
        dodaj("ldblquote", Slowo::Znak, u'\u201C');
        dodaj("rdblquote", Slowo::Znak, u'\u201D');
        for (const char* n : {"ltrmark", "rtlmark", "zwj", "zwnj", "zwbo", "zwnbo"})
            dodaj(n, Slowo::Nic);
        return h;
    }();
    return s;
}

// Only ASCII letters make up an RTF control word, so letters from other scripts end the word.
bool literaAscii(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool cyfraAscii(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Returns -1 for any non-hex character, which makes sterujace drop a broken \' escape.
int wartoscHex(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The address of a HYPERLINK instruction: `HYPERLINK "url" \l "mark" \o
// "tip"`; "url#mark", or "#mark" alone. Empty for any other field.
QString adresPola(const QString& instrukcja)
{
    QStringList argumenty;
    const qsizetype n = instrukcja.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && instrukcja.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        QString arg;
        if (instrukcja.at(i) == u'"') {
            ++i;
            while (i < n && instrukcja.at(i) != u'"') {
                // Inside quotes, a backslash escapes only '\' or '"'; any other backslash is kept
                // as a character.
                if (instrukcja.at(i) == u'\\' && i + 1 < n &&
                    (instrukcja.at(i + 1) == u'\\' || instrukcja.at(i + 1) == u'"'))
                    ++i;
                arg += instrukcja.at(i++);
            }
            ++i; // the closing quote
        } else {
            while (i < n && !instrukcja.at(i).isSpace())
                arg += instrukcja.at(i++);
        }
        argumenty += arg;
    }
    if (argumenty.isEmpty() ||
        argumenty.first().compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) != 0)
        return {};
    QString adres, znacznik;
    for (qsizetype k = 1; k < argumenty.size(); ++k) {
        const QString& a = argumenty.at(k);
        if (a.startsWith(u'\\')) {
            const QString przelacznik = a.mid(1).toLower();
            if (przelacznik == u"l" && k + 1 < argumenty.size())
                znacznik = argumenty.at(++k);
            else if ((przelacznik == u"o" || przelacznik == u"t") && k + 1 < argumenty.size())
                ++k;
            continue;
        }
        if (adres.isEmpty())
            adres = a;
    }
    if (!znacznik.isEmpty())
        adres += u'#' + znacznik;
    return adres.trimmed();
}

// Reads the RTF once from left to right. Groups live on an explicit stack
// of bounded depth; every control word's number is clamped; nothing
// recurses, so the input cannot reach the call stack.
class Czytnik
{
public:
    // The reader keeps a reference to the text, which must outlive it. The first Stan stands for
    // text outside any group and is never popped.
    explicit Czytnik(const QString& rtf) : m_src(rtf) { m_stos.emplace_back(); }

    QString html()
    {
        const qsizetype n = m_src.size();
        // Nothing before the document's group is RTF (white space, a BOM).
        m_p = m_src.indexOf(u'{');
        if (m_p < 0)
            m_p = n;
        while (m_p < n && !m_koniec) {
            const QChar c = m_src.at(m_p);
            if (c == u'{') {
                ++m_p;
                // Pending \' bytes are decoded before the group changes, so they take the format
                // of the group in which they were read.
                zrzucBajty();
                otworzGrupe();
            } else if (c == u'}') {
                ++m_p;
                zrzucBajty();
                zamknijGrupe();
            } else if (c == u'\\') {
                ++m_p;
                sterujace();
            } else {
                ++m_p;
                if (c == u'\r' || c == u'\n')
                    continue; // line ends of the file itself mean nothing
                zrzucBajty();
                m_gwiazdka = false;
                if (m_pominUc > 0) {
                    --m_pominUc;
                    continue;
                }
                znak(c);
            }
        }
        zrzucBajty();
        // The last paragraph needs no closing \par: any text or open run left at the end still
        // becomes a <p>.
        if (!m_akapit.isEmpty() || m_run)
            koniecAkapitu();
        return naprawSurogaty(dokument(m_html));
    }

private:
    Stan& st() { return m_stos.back(); }
    // Used for control words and \' bytes. znak checks the destination itself, so it does not use
    // this.
    bool pomijane() const { return m_nadmiar > 0 || m_stos.back().cel == Cel::Pomin; }

    // ---------------------------------------------------------- groups

    void otworzGrupe()
    {
        m_gwiazdka = false;
        m_pominUc = 0;
        // Past the depth limit, only a count is kept, so the braces still pair up and the whole
        // deep group is left out.
        if (m_nadmiar > 0 || int(m_stos.size()) > kMaksGlebokosc) {
            ++m_nadmiar;
            return;
        }
        m_stos.push_back(m_stos.back());
        // A child group inherits the field index but not its ownership, so only the group that
        // read \field ends the field when it closes.
        m_stos.back().wlasciciel = false;
    }

    void zamknijGrupe()
    {
        m_gwiazdka = false;
        m_pominUc = 0;
        if (m_nadmiar > 0) {
            --m_nadmiar;
            return;
        }
        // An extra closing brace at the outermost level is ignored rather than popping the base
        // state.
        if (m_stos.size() == 1)
            return; // a closing brace too many
        const Stan zamkniety = m_stos.back();
        m_stos.pop_back();
        // The state has already been popped, so zakonczPole writes a fallback address in the
        // format of the enclosing group.
        if (zamkniety.wlasciciel)
            zakonczPole(zamkniety.pole);
        if (m_stos.size() == 1)
            m_koniec = true; // the document's group: what follows is not RTF
    }

    // ---------------------------------------------------------- tokens

    void sterujace()
    {
        const qsizetype n = m_src.size();
        if (m_p >= n)
            return;
        const QChar d = m_src.at(m_p);
        // Example: "\fs24 Hi" reads the word "fs" with parameter 24, consumes the one delimiting
        // space, and leaves "Hi" as text. "\b0" gives parameter 0, which turns bold off.
        if (literaAscii(d)) {
            const qsizetype start = m_p;
            while (m_p < n && literaAscii(m_src.at(m_p)))
                ++m_p;
            const qsizetype dlugosc = m_p - start;
            bool minus = false;
            if (m_p + 1 < n && m_src.at(m_p) == u'-' && cyfraAscii(m_src.at(m_p + 1))) {
                minus = true;
                ++m_p;
            }
            bool maParametr = false;
            qint64 parametr = 0;
            while (m_p < n && cyfraAscii(m_src.at(m_p))) {
                maParametr = true;
                // Once the value passes the limit, further digits are consumed but not added, so
                // the value cannot overflow qint64 before the clamp below.
                if (parametr <= kMaksParametru)
                    parametr = parametr * 10 + (m_src.at(m_p).unicode() - u'0');
                ++m_p;
            }
            parametr = std::min(parametr, kMaksParametru);
            if (minus)
                parametr = -parametr;
            if (m_p < n && m_src.at(m_p) == u' ')
                ++m_p;
            // Pending bytes are flushed before the word takes effect, so text before "\b" keeps
            // the old format.
            zrzucBajty();
            Opis opis;
            // Names longer than 32 letters are never looked up and count as unknown.
            if (dlugosc <= 32)
                opis = slownik().value(m_src.sliced(start, dlugosc));
            slowo(opis, maParametr, int(parametr));
        } else if (d == u'\'') {
            ++m_p;
            if (m_p + 1 < n && wartoscHex(m_src.at(m_p)) >= 0 &&
                wartoscHex(m_src.at(m_p + 1)) >= 0) {
                const int bajt = wartoscHex(m_src.at(m_p)) * 16 + wartoscHex(m_src.at(m_p + 1));
                m_p += 2;
                m_gwiazdka = false;
                if (m_pominUc > 0)
                    --m_pominUc;
                else if (!pomijane())
                    m_bajty.append(char(bajt));
            }
            // A broken \' is dropped; what follows is read as usual.
        } else {
            ++m_p;
            zrzucBajty();
            symbol(d);
        }
    }

    void symbol(QChar d)
    {
        // \* only marks the control word that comes directly after it; every other token clears
        // the mark.
        if (d == u'*') {
            m_gwiazdka = true;
            return;
        }
        m_gwiazdka = false;
        if (m_pominUc > 0) {
            --m_pominUc;
            return;
        }
        switch (d.unicode()) {
        case u'{':
        case u'}':
        case u'\\':
            znak(d);
            break;
        case u'~':
            znak(QChar(0x00A0));
            break;
        case u'_':
            znak(QChar(u'-'));
            break;
        case u'\t':
            znak(QChar(u'\t'));
            break;
        case u'\r':
        case u'\n':
            akapit();
            break;
        default: // \- (optional hyphen), \:, \| and anything unknown
            break;
        }
    }

    void slowo(const Opis& opis, bool maParametr, int parametr)
    {
        if (opis.slowo == Slowo::Bin) {
            // Binary data follows whatever group it is in; it is never read as RTF.
            if (maParametr && parametr > 0)
                m_p += std::min<qint64>(parametr, m_src.size() - m_p);
            if (m_pominUc > 0)
                --m_pominUc;
            m_gwiazdka = false;
            return;
        }
        if (m_pominUc > 0) {
            --m_pominUc;
            m_gwiazdka = false;
            return;
        }
        if (pomijane()) {
            m_gwiazdka = false;
            return;
        }
        Stan& s = st();
        // Example: {\*\panose …} turns the group into a skipped one even though "panose" is not in
        // the dictionary. Only \fldinst survives a preceding \*.
        if (m_gwiazdka) {
            // {\*\word …}: a destination this reader may ignore; only the
            // field instruction is of use here.
            m_gwiazdka = false;
            if (opis.slowo != Slowo::Fldinst) {
                s.cel = Cel::Pomin;
                return;
            }
        }
        const bool wl = !maParametr || parametr != 0;
        // Inside the colour table only the three components count, each clamped to 0..255. The ';'
        // read by znak completes the entry.
        if (s.cel == Cel::Kolory) {
            const int skladowa = std::clamp(parametr, 0, 255);
            switch (opis.slowo) {
            case Slowo::Red:
                m_kolor.r = skladowa;
                m_kolor.auto_ = false;
                break;
            case Slowo::Green:
                m_kolor.g = skladowa;
                m_kolor.auto_ = false;
                break;
            case Slowo::Blue:
                m_kolor.b = skladowa;
                m_kolor.auto_ = false;
                break;
            default:
                break;
            }
            return;
        }
        switch (opis.slowo) {
        case Slowo::Nieznane:
        case Slowo::Bin:
        case Slowo::Nic:
        case Slowo::Red:
        case Slowo::Green:
        case Slowo::Blue:
            break;
        case Slowo::Destynacja:
            s.cel = Cel::Pomin;
            break;
        case Slowo::Par:
            akapit();
            break;
        case Slowo::Line:
            // The break goes straight into the paragraph inside the current run and also sets the
            // paragraph's alignment.
            if (s.cel == Cel::Tekst && !s.ukryty) {
                m_wyrAkapitu = s.wyr;
                m_akapit += QLatin1String("<br />");
            }
            break;
        case Slowo::Komorka:
            znak(QChar(u'\t'));
            break;
        case Slowo::Pard:
            s.wyr = Wyrownanie::Lewo;
            break;
        case Slowo::Plain:
            s.b = s.i = s.u = s.s = s.ukryty = false;
            s.fs = 0;
            s.cf = s.tlo = -1;
            break;
        case Slowo::B:
            s.b = wl;
            break;
        case Slowo::I:
            s.i = wl;
            break;
        case Slowo::Ul:
            s.u = wl;
            break;
        case Slowo::UlNone:
            s.u = false;
            break;
        case Slowo::Strike:
            s.s = wl;
            break;
        case Slowo::V:
            s.ukryty = wl;
            break;
        case Slowo::Fs:
            // Half-points; a size no writer produces leaves the size as it was.
            if (!maParametr)
                s.fs = 24;
            else if (parametr >= 2 && parametr <= 3276)
                s.fs = parametr;
            break;
        case Slowo::Cf:
            // The index is checked only when the colour is turned into text, so an index past the
            // table shows default colour.
            s.cf = maParametr ? parametr : -1;
            break;
        case Slowo::Tlo:
            s.tlo = maParametr ? parametr : -1;
            break;
        case Slowo::Uc:
            s.uc = maParametr ? std::clamp(parametr, 0, kMaksPominiecUc) : 1;
            break;
        case Slowo::U:
            if (maParametr) {
                const qint64 kod = parametr < 0 ? qint64(parametr) + 65536 : parametr;
                if (kod >= 0 && kod <= 0xFFFF)
                    znak(QChar(char16_t(kod)));
                m_pominUc = s.uc; // the fallback for readers without Unicode
            }
            break;
        case Slowo::Ansicpg:
            if (maParametr)
                wybierzStroneKodowa(parametr);
            break;
        case Slowo::Field:
            // A \field read where the group already owns a field replaces that field in its slot.
            // Otherwise the field is appended and this group becomes its owner.
            if (s.cel != Cel::Tekst)
                break;
            if (s.wlasciciel) {
                m_pola[s.pole] = nowePole();
            } else {
                m_pola.push_back(nowePole());
                s.pole = int(m_pola.size()) - 1;
                s.wlasciciel = true;
            }
            break;
        case Slowo::Fldinst:
            // An instruction outside a field, or outside shown text, is skipped. A second \fldinst
            // for the same field starts its text over.
            s.cel = s.pole >= 0 && s.cel == Cel::Tekst ? Cel::Instrukcja : Cel::Pomin;
            if (s.cel == Cel::Instrukcja)
                m_pola[s.pole].instrukcja.clear();
            break;
        case Slowo::Fldrslt:
            // The HYPERLINK address is parsed here, when the result begins. Because child groups
            // copy the Stan, every nested group in the result carries the link as well.
            if (s.cel != Cel::Tekst) {
                s.cel = Cel::Pomin;
            } else if (s.pole >= 0) {
                const QString& href = hrefPola(s.pole);
                if (!href.isEmpty())
                    s.link = s.pole;
            }
            break;
        case Slowo::Colortbl:
            // A new colour table replaces any earlier one, so indices refer to the latest table.
            s.cel = Cel::Kolory;
            m_kolory.clear();
            m_kolor = Kolor{};
            break;
        case Slowo::Ql:
            s.wyr = Wyrownanie::Lewo;
            break;
        case Slowo::Qc:
            s.wyr = Wyrownanie::Srodek;
            break;
        case Slowo::Qr:
            s.wyr = Wyrownanie::Prawo;
            break;
        case Slowo::Qj:
            s.wyr = Wyrownanie::Justuj;
            break;
        case Slowo::Znak:
            znak(QChar(opis.znak));
            break;
        }
    }

    // ---------------------------------------------------------- characters

    void wybierzStroneKodowa(int cp)
    {
        m_dekoder = nullptr; // windows-1250 unless Qt knows the one named
        // Code page 1250, zero or a negative number select the built-in windows-1250 path. For
        // example, \ansicpg1252 tries "windows-1252" and then "cp1252".
        if (cp == 1250 || cp <= 0)
            return;
        auto it = m_dekodery.find(cp);
        if (it == m_dekodery.end()) {
            if (int(m_dekodery.size()) >= kMaksStronKodowych)
                return;
            std::unique_ptr<QStringDecoder> d;
            for (const QString& nazwa :
                 {QStringLiteral("windows-%1").arg(cp), QStringLiteral("cp%1").arg(cp)}) {
                auto kandydat = std::make_unique<QStringDecoder>(nazwa.toLatin1().constData());
                if (kandydat->isValid()) {
                    d = std::move(kandydat);
                    break;
                }
            }
            // A page that Qt cannot decode is stored as a null entry, so it is not tried again.
            // The entry still counts toward kMaksStronKodowych.
            it = m_dekodery.emplace(cp, std::move(d)).first;
        }
        m_dekoder = it->second.get();
    }

    // The \'xx bytes read so far, decoded together (a double-byte code page
    // needs both halves) before anything else is read.
    void zrzucBajty()
    {
        if (m_bajty.isEmpty())
            return;
        const QString tekst =
            m_dekoder ? QString(m_dekoder->decode(m_bajty)) : db::fromWin1250(m_bajty);
        m_bajty.clear();
        for (const QChar c : tekst)
            znak(c);
    }

    void znak(QChar c) { znak(c, st()); }

    // The state is passed in so that zakonczPole can write with an altered copy that carries the
    // link.
    void znak(QChar c, const Stan& s)
    {
        if (m_nadmiar > 0)
            return;
        switch (s.cel) {
        case Cel::Pomin:
            return;
        case Cel::Kolory:
            if (c == u';') {
                if (int(m_kolory.size()) < kMaksKolorow)
                    m_kolory.push_back(m_kolor);
                m_kolor = Kolor{};
            }
            return;
        case Cel::Instrukcja:
            if (s.pole >= 0 && m_pola[s.pole].instrukcja.size() < kMaksInstrukcji)
                m_pola[s.pole].instrukcja += c;
            return;
        case Cel::Tekst:
            break;
        }
        // Hidden text (\v) and control characters other than tab are dropped. A paragraph break
        // never arrives here; it goes through akapit.
        if (s.ukryty || (c.unicode() < 0x20 && c != u'\t'))
            return;
        Format f;
        f.b = s.b;
        f.i = s.i;
        f.u = s.u;
        f.s = s.s;
        f.fs = s.fs;
        f.kolor = kolor(s.cf);
        f.tlo = kolor(s.tlo);
        if (s.link >= 0) {
            Pole& p = m_pola[s.link];
            f.linkId = p.id;
            f.href = p.href;
            // Only a character that is not white space marks the link as shown, so a result made
            // of spaces still gets the address written out by zakonczPole.
            if (!c.isSpace())
                p.pokazano = true;
        }
        if (!m_run || !(f == m_format)) {
            zamknijRun();
            otworzRun(std::move(f));
        }
        // Each shown character sets the alignment, but akapit overwrites it with the state in
        // force at \par.
        m_wyrAkapitu = s.wyr;
        dopiszEscape(m_akapit, QStringView(&c, 1));
    }

    QString kolor(int indeks) const
    {
        if (indeks < 0 || indeks >= int(m_kolory.size()) || m_kolory[indeks].auto_)
            return {};
        const Kolor& k = m_kolory[indeks];
        // Example: the entry 255,0,128 gives "#ff0080" (lowercase hex, two digits each).
        return QStringLiteral("#%1%2%3")
            .arg(k.r, 2, 16, QChar(u'0'))
            .arg(k.g, 2, 16, QChar(u'0'))
            .arg(k.b, 2, 16, QChar(u'0'));
    }

    // ---------------------------------------------------------- fields

    Pole nowePole()
    {
        Pole p;
        // Ids start at 1 and only grow, even after zakonczPole frees a slot.
        p.id = ++m_ostatnieId;
        return p;
    }

    const QString& hrefPola(int pole)
    {
        Pole& p = m_pola[pole];
        // The address is parsed once, on first use; instruction text added after that does not
        // change it.
        if (!p.przeczytane) {
            p.href = adresPola(p.instrukcja);
            p.przeczytane = true;
        }
        return p.href;
    }

    // The field's group has closed: a hyperlink whose result showed nothing
    // shows its address.
    void zakonczPole(int pole)
    {
        if (pole < 0 || pole >= int(m_pola.size()))
            return;
        const QString href = hrefPola(pole);
        if (!href.isEmpty() && !m_pola[pole].pokazano) {
            Stan s = st();
            s.link = pole;
            for (const QChar c : href)
                znak(c, s);
        }
        if (pole == int(m_pola.size()) - 1)
            m_pola.pop_back();
    }

    // ---------------------------------------------------------- HTML

    void otworzRun(Format f)
    {
        m_format = std::move(f);
        m_run = true;
        if (m_format.linkId >= 0) {
            m_akapit += QLatin1String("<a href=\"");
            dopiszEscape(m_akapit, m_format.href);
            m_akapit += QLatin1String("\">");
        }
        QString styl;
        if (m_format.b)
            styl += QLatin1String("font-weight:700;");
        if (m_format.i)
            styl += QLatin1String("font-style:italic;");
        if (m_format.u || m_format.s) {
            styl += QLatin1String("text-decoration:");
            if (m_format.u)
                styl += QLatin1String(" underline");
            if (m_format.s)
                styl += QLatin1String(" line-through");
            styl += u';';
        }
        if (m_format.fs > 0)
            styl += QStringLiteral("font-size:%1%2pt;")
                        .arg(m_format.fs / 2)
                        .arg(m_format.fs % 2 ? QLatin1String(".5") : QLatin1String(""));
        if (!m_format.kolor.isEmpty())
            styl += QLatin1String("color:") + m_format.kolor + u';';
        if (!m_format.tlo.isEmpty())
            styl += QLatin1String("background-color:") + m_format.tlo + u';';
        // No <span> is written when the run has no styling, only an optional link.
        m_span = !styl.isEmpty();
        if (m_span)
            m_akapit += QLatin1String("<span style=\"") + styl + QLatin1String("\">");
    }

    void zamknijRun()
    {
        if (!m_run)
            return;
        if (m_span)
            m_akapit += QLatin1String("</span>");
        if (m_format.linkId >= 0)
            m_akapit += QLatin1String("</a>");
        m_run = false;
        m_span = false;
    }

    void akapit()
    {
        const Stan& s = st();
        if (s.cel != Cel::Tekst || m_nadmiar > 0)
            return;
        // The paragraph takes the alignment in force at the \par itself. Breaks read inside a
        // skipped destination or an overflow group make no paragraph.
        m_wyrAkapitu = s.wyr;
        koniecAkapitu();
    }

    void koniecAkapitu()
    {
        // The open run is closed before </p> is written, so no <span> or <a> crosses a paragraph
        // boundary.
        zamknijRun();
        m_html += QLatin1String("<p");
        switch (m_wyrAkapitu) {
        case Wyrownanie::Lewo:
            break;
        case Wyrownanie::Srodek:
            m_html += QLatin1String(" align=\"center\"");
            break;
        case Wyrownanie::Prawo:
            m_html += QLatin1String(" align=\"right\"");
            break;
        case Wyrownanie::Justuj:
            m_html += QLatin1String(" align=\"justify\"");
            break;
        }
        if (m_akapit.isEmpty()) {
            // An empty paragraph keeps its line: Qt drops an empty <p>.
            m_html += QLatin1String(" style=\"-qt-paragraph-type:empty; ") + kStylAkapitu +
                      QLatin1String("\"><br /></p>");
        } else {
            m_html += QLatin1String(" style=\"") + kStylAkapitu + QLatin1String("\">") + m_akapit +
                      QLatin1String("</p>");
        }
        m_akapit.clear();
        // Alignment resets after each paragraph, so a paragraph with no text and no \q words is
        // left-aligned.
        m_wyrAkapitu = Wyrownanie::Lewo;
    }

    const QString& m_src;
    qsizetype m_p = 0;
    bool m_koniec = false;
    std::vector<Stan> m_stos;
    qsizetype m_nadmiar = 0; // groups opened beyond kMaksGlebokosc, not yet closed
    bool m_gwiazdka = false; // \* just read
    int m_pominUc = 0;       // fallback characters of \uN still to skip
    // The \' bytes read but not yet decoded.
    QByteArray m_bajty;
    QStringDecoder* m_dekoder = nullptr;
    // Decoders owned per code page; a null entry marks a page Qt does not know.
    std::map<int, std::unique_ptr<QStringDecoder>> m_dekodery;
    std::vector<Kolor> m_kolory;
    Kolor m_kolor;
    // Fields still open. An index into this vector is what Stan.pole and Stan.link hold.
    std::vector<Pole> m_pola;
    int m_ostatnieId = 0;

    QString m_html;
    // HTML of the paragraph under way; it is moved into m_html only by koniecAkapitu.
    QString m_akapit;
    Wyrownanie m_wyrAkapitu = Wyrownanie::Lewo;
    // Whether a run is open; m_span tells whether that run wrote a <span>, and m_format holds its
    // Format for the comparison in znak.
    bool m_run = false;
    bool m_span = false;
    Format m_format;
};

// ------------------------------------------------------------- plain text

bool znakAdresuEmail(QChar c)
{
    // Characters allowed in the part before '@'.
    return literaAscii(c) || cyfraAscii(c) || QStringView(u"._%+-").contains(c);
}

bool znakDomeny(QChar c)
{
    return literaAscii(c) || cyfraAscii(c) || c == u'.' || c == u'-';
}

// An address ends at white space, a control character, or one of <>"
bool koniecAdresu(QChar c)
{
    return c.isSpace() || c.unicode() < 0x20 || c == u'<' || c == u'>' || c == u'"';
}

// Punctuation after an address belongs to the sentence; a closing bracket
// stays when the address opened it ("…/Foo_(bar)").
qsizetype bezInterpunkcji(QStringView t, qsizetype start, qsizetype koniec)
{
    while (koniec > start) {
        const QChar c = t.at(koniec - 1);
        if (c == u')' || c == u']') {
            const QChar otw = c == u')' ? u'(' : u'[';
            const QStringView adres = t.sliced(start, koniec - start);
            if (adres.count(otw) >= adres.count(c))
                break;
        } else if (!QStringView(u".,;:!?'").contains(c)) {
            break;
        }
        --koniec;
    }
    return koniec;
}

// The e-mail address whose '@' is at `at`, no further left than `od`:
// [start, koniec) or false.
bool adresEmail(QStringView t, qsizetype od, qsizetype at, qsizetype& start, qsizetype& koniec)
{
    start = at;
    while (start > od && znakAdresuEmail(t.at(start - 1)))
        --start;
    while (start < at && (t.at(start) == u'.' || t.at(start) == u'-'))
        ++start;
    if (start == at)
        return false;
    koniec = at + 1;
    while (koniec < t.size() && znakDomeny(t.at(koniec)))
        ++koniec;
    while (koniec > at + 1 && (t.at(koniec - 1) == u'.' || t.at(koniec - 1) == u'-'))
        --koniec;
    const QStringView domena = t.sliced(at + 1, koniec - at - 1);
    const QList<QStringView> czesci = domena.split(u'.');
    if (czesci.size() < 2)
        return false;
    for (const QStringView c : czesci)
        if (c.isEmpty())
            return false;
    const QStringView tld = czesci.last();
    if (tld.size() < 2)
        return false;
    for (const QChar c : tld)
        if (!literaAscii(c))
            return false;
    return true;
}

bool poczatekSlowa(QStringView t, qsizetype i)
{
    if (i == 0)
        return true;
    const QChar c = t.at(i - 1);
    return !(c.isLetterOrNumber() || QStringView(u"_.-/@").contains(c));
}

} // namespace

bool toRtf(const QString& tekst)
{
    qsizetype i = 0;
    // Leading white space and a byte order mark are skipped; the "{\rtf" test is case-sensitive.
    while (i < tekst.size() && (tekst.at(i).isSpace() || tekst.at(i) == QChar(0xFEFF)))
        ++i;
    return QStringView(tekst).sliced(i).startsWith(QLatin1String("{\\rtf"));
}

QString rtfNaHtml(const QString& rtf)
{
    try {
        return Czytnik(rtf).html();
    } catch (...) {
        // Only running out of memory can get here; show nothing rather than
        // let it escape into the window.
        return dokument({});
    }
}

// Produces one paragraph in which CR, LF and CRLF each become one <br />. tekstDo writes plain
// text up to an index, and link writes an address as an <a> whose text is the address itself. Only
// an '@' or a word starting with h, w or m can begin an address.
QString tekstNaHtml(const QString& tekst)
{
    const QStringView t(tekst);
    const qsizetype n = t.size();
    QString html;
    html.reserve(n + n / 8 + 64);
    html += QLatin1String("<p style=\"") + kStylAkapitu + QLatin1String("\">");

    qsizetype wypisane = 0; // text before this is in html
    const auto tekstDo = [&](qsizetype koniec) {
        for (qsizetype k = wypisane; k < koniec; ++k) {
            const QChar c = t.at(k);
            if (c == u'\r') {
                html += QLatin1String("<br />");
                if (k + 1 < koniec && t.at(k + 1) == u'\n')
                    ++k;
            } else if (c == u'\n') {
                html += QLatin1String("<br />");
            } else if (c.unicode() >= 0x20 || c == u'\t') {
                dopiszEscape(html, QStringView(&c, 1));
            }
        }
        wypisane = koniec;
    };
    const auto link = [&](qsizetype start, qsizetype koniec, const QString& przedrostek) {
        tekstDo(start);
        const QStringView adres = t.sliced(start, koniec - start);
        html += QLatin1String("<a href=\"");
        dopiszEscape(html, przedrostek);
        dopiszEscape(html, adres);
        html += QLatin1String("\">");
        dopiszEscape(html, adres);
        html += QLatin1String("</a>");
        wypisane = koniec;
    };

    qsizetype i = 0;
    while (i < n) {
        const QChar c = t.at(i);
        if (c == u'@') {
            qsizetype start = 0, koniec = 0;
            // Passing wypisane as the left bound stops the local part of an e-mail address from
            // reaching back into an address already linked.
            if (adresEmail(t, wypisane, i, start, koniec)) {
                link(start, koniec, QStringLiteral("mailto:"));
                i = koniec;
                continue;
            }
            ++i;
            continue;
        }
        if (!poczatekSlowa(t, i) ||
            !(c == u'h' || c == u'H' || c == u'w' || c == u'W' || c == u'm' || c == u'M')) {
            ++i;
            continue;
        }
        const QStringView reszta = t.sliced(i);
        qsizetype przedrostek = 0;
        bool www = false;
        for (const QLatin1String p : {QLatin1String("https://"), QLatin1String("http://"),
                                      QLatin1String("mailto:"), QLatin1String("www.")}) {
            if (reszta.startsWith(p, Qt::CaseInsensitive)) {
                przedrostek = p.size();
                www = p.startsWith(u'w');
                break;
            }
        }
        if (przedrostek == 0) {
            ++i;
            continue;
        }
        qsizetype koniec = i + przedrostek;
        while (koniec < n && !koniecAdresu(t.at(koniec)))
            ++koniec;
        koniec = bezInterpunkcji(t, i, koniec);
        const QStringView adres = t.sliced(i, koniec - i);
        // "www.name@firm.pl" is an e-mail address, read at its '@'.
        if (koniec - i <= przedrostek || (www && adres.contains(u'@'))) {
            ++i;
            continue;
        }
        link(i, koniec, www ? QStringLiteral("http://") : QString());
        i = koniec;
    }
    tekstDo(n);
    html += QLatin1String("</p>");
    return naprawSurogaty(dokument(html));
}

QString wiadomoscNaHtml(const QString& tekst)
{
    return toRtf(tekst) ? rtfNaHtml(tekst) : tekstNaHtml(tekst);
}

bool adresDoOtwarcia(const QUrl& url)
{
    if (!url.isValid() || url.isRelative())
        return false;
    const QString schemat = url.scheme();
    if (schemat.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
        schemat.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return !url.host().isEmpty();
    if (schemat.compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
        return !url.path().isEmpty();
    return false;
}

} // namespace trelix::usluga
