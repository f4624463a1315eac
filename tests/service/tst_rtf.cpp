// The news text as the window shows it: RTF and plain text turned into
// HTML and loaded into a QTextDocument, then read back as a user sees it
// (text, formats, links). Besides, which addresses may reach the browser,
// and input from the network that is broken, truncated or hostile.
#include "service/Rtf.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace trelix::usluga;

namespace {

// The document's text, blocks joined by '\n', a <br> as '\n'; unlike
// toPlainText() it keeps non-breaking spaces.
QString pokazany(const QTextDocument& doc)
{
    // Each QTextBlock is one paragraph and its text has no trailing newline, so joining with '\n'
    // gives one line per paragraph. An empty paragraph gives an empty line.
    QStringList linie;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        linie << b.text();
    // Qt stores a <br> inside a block as U+2028 (QChar::LineSeparator). Mapping it to '\n' lets
    // expected strings write \line, <br> and a paragraph break the same way, so rows compare text
    // only, not block structure.
    return linie.join(u'\n').replace(QChar::LineSeparator, u'\n');
}

// Parses HTML in a throwaway document and returns the same shown text, so converter output can be
// checked in one expression.
QString pokazany(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return pokazany(doc);
}

// The format of the first character of `fragment`, which must be shown.
QTextCharFormat formatFragmentu(const QTextDocument& doc, const QString& fragment)
{
    // The search is case-sensitive, so "B" does not match a lowercase letter elsewhere. It starts
    // at position 0 and takes the first match.
    const QTextCursor znalezione = doc.find(fragment, 0, QTextDocument::FindCaseSensitively);
    // A missing fragment gives a default QTextCharFormat with no properties set. Callers should
    // first check that the text contains the fragment, as rtfFormats does.
    if (znalezione.isNull())
        return {};
    // QTextCursor needs a non-const document pointer; here the cursor only reads a position and
    // its format.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    // A cursor's charFormat() is the format of the character before its position, so start + 1
    // reads the fragment's first character. At start itself it would read the preceding character,
    // e.g. "A" when looking for "B" in "AB".
    c.setPosition(znalezione.selectionStart() + 1);
    return c.charFormat();
}

// The links of the document in order, "shown text -> href".
QStringList linki(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    QStringList wynik;
    QString tekst, href;
    // Emits the link collected so far, if any, as "text -> href", then clears both buffers. It
    // runs whenever the href changes and at every block end.
    const auto zamknij = [&] {
        if (!href.isEmpty())
            wynik << tekst + QStringLiteral(" -> ") + href;
        tekst.clear();
        href.clear();
    };
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // Fragments are runs of one character format, so a link partly in bold spans several
        // fragments. Their texts are concatenated until the href changes.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Non-anchor fragments map to an empty href, which closes any open link and adds no
            // text.
            const QString h = f.charFormat().isAnchor() ? f.charFormat().anchorHref() : QString();
            if (h != href)
                zamknij();
            href = h;
            if (!h.isEmpty())
                tekst += f.text();
        }
        // Closing at each block end means a link crossing a paragraph break is listed as two
        // entries.
        zamknij();
    }
    return wynik;
}

// Builds n copies of s; used for the deeply nested and very long inputs below.
QString powtorz(const QString& s, int n)
{
    return s.repeated(n);
}

} // namespace

// Qt Test runs each private slot as a test. A slot with a matching _data slot runs once per row
// added there, and QFETCH reads the columns by the same names and types.
class TstRtf : public QObject
{
    Q_OBJECT
private slots:
    void rtfText_data();
    void rtfText();
    void rtfFormats_data();
    void rtfFormats();
    void paragraphsAndAlignment();
    void hyperlinkFields_data();
    void hyperlinkFields();
    void otherCodePage();
    void mutatedInputStaysWellFormed();
    void largeHostileInputEndsQuickly_data();
    void largeHostileInputEndsQuickly();
    void plainText_data();
    void plainText();
    void newsText_data();
    void newsText();
    void addressesForTheBrowser_data();
    void addressesForTheBrowser();
};

// ------------------------------------------------------------- RTF text

void TstRtf::rtfText_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("tekst");

    // A header as an editor writes it: the font table and the {\*\generator} destination must
    // produce no text. The space after \fs16 is the control word's delimiter, not text.
    const QString naglowek = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Tahoma;}"
        "{\\f1\\fnil Arial;}}{\\*\\generator Edytor 3.2.1}\\viewkind4\\uc1 "
        "\\pard\\f0\\fs16 ");

    // Each \'hh is one byte in the document's code page; the expected string is what that code
    // page gives for those bytes.
    QTest::newRow("Polish letters") << naglowek + "\\'b9\\'e6\\'ea\\'b3\\'f1\\'f3\\'9c\\'9f\\'bf}"
                                    << QStringLiteral("ąćęłńóśźż");
    QTest::newRow("Polish capitals") << naglowek + "\\'a5\\'c6\\'ca\\'a3\\'d1\\'d3\\'8c\\'8f\\'af}"
                                     << QStringLiteral("ĄĆĘŁŃÓŚŹŻ");
    // Without \ansicpg the bytes are read as windows-1250, as under the header above.
    QTest::newRow("windows-1250 without a code page")
        << "{\\rtf1\\ansi Zaj\\'eacia}" << QStringLiteral("Zajęcia");
    // A code page the converters cannot provide falls back to the default decoding instead of
    // dropping the characters.
    QTest::newRow("a code page Qt does not know")
        << "{\\rtf1\\ansi\\ansicpg99999 \\'b3\\'f3d\\'9f}" << QStringLiteral("łódź");
    QTest::newRow("hex digits in either case") << "{\\rtf1 \\'B9\\'bF}" << QStringLiteral("ąż");
    QTest::newRow("\\u with one fallback character")
        << "{\\rtf1\\uc1 Gaz p\\u322?ynny \\u8364?}" << QStringLiteral("Gaz płynny €");
    QTest::newRow("\\u with a hex fallback")
        << "{\\rtf1\\uc1 \\u378\\'9fr\\u243\\'f3d\\u322\\'b3o}" << QStringLiteral("źródło");
    QTest::newRow("\\uc2 skips two") << "{\\rtf1\\uc2\\u261\\'b9\\'b9x}" << QStringLiteral("ąx");
    QTest::newRow("\\uc0 skips nothing") << "{\\rtf1\\uc0\\u261 x}" << QStringLiteral("ąx");
    // RTF parameters are signed 16-bit, so codes above 32767 are written negative: -255 + 65536 =
    // 65281, which is U+FF01.
    QTest::newRow("negative \\u is N+65536") << "{\\rtf1\\u-255?}" << QStringLiteral("！");
    // Two negative codes form a UTF-16 pair: -10179 + 65536 = 0xD83D (high) and -8694 + 65536 =
    // 0xDE0A (low). Together they make U+1F60A.
    QTest::newRow("surrogate pair") << "{\\rtf1\\u-10179?\\u-8694?}" << QStringLiteral("😊");
    QTest::newRow("\\uc ends with its group")
        << "{\\rtf1{\\uc3 a}\\u261?bc}" << QStringLiteral("aąbc"); // outside, \uc1 again
    QTest::newRow("fallback ends at a brace") << "{\\rtf1\\uc5{\\u261}xy}" << QStringLiteral("ąxy");
    QTest::newRow("escaped braces and backslash")
        << "{\\rtf1 a\\{b\\}c\\\\d}" << QStringLiteral("a{b}c\\d");
    QTest::newRow("named characters")
        << "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}"
        << QStringLiteral("—–•‘’“”");
    // \~ becomes U+00A0, which pokazany keeps, while the optional hyphen \- produces nothing.
    QTest::newRow("nbsp and soft hyphen")
        << "{\\rtf1 10\\~bar instala\\-cja}" << QStringLiteral("10\u00A0bar instalacja");
    QTest::newRow("tab, line, spaces kept")
        << "{\\rtf1 a\\tab b\\line c  d}" << QStringLiteral("a\tb\nc  d");
    // Raw CR and LF in RTF source are not content; only control words such as \par and \line break
    // text.
    QTest::newRow("line ends of the file are not text")
        << "{\\rtf1 ab\r\ncd\ne}" << QStringLiteral("abcde");
    // Text is escaped when written as HTML, so markup-looking text stays literal instead of
    // becoming tags.
    QTest::newRow("HTML in the text is text")
        << "{\\rtf1 <script>alert(1)</script> & <b>x</b> \"q\"}"
        << QStringLiteral("<script>alert(1)</script> & <b>x</b> \"q\"");
    // Picture data is a destination skipped entirely, also inside \*\shppict and its \nonshppict
    // alternative.
    QTest::newRow("picture") << "{\\rtf1 a{\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a}b}"
                             << QStringLiteral("ab");
    QTest::newRow("picture in \\*\\shppict and its fallback")
        << "{\\rtf1 a{\\*\\shppict{\\pict\\pngblip 0102}}{\\nonshppict{\\pict\\wmetafile8 0304}}b}"
        << QStringLiteral("ab");
    QTest::newRow("object, header, footer, info, stylesheet")
        << "{\\rtf1{\\info{\\title Tytu\\'b3}{\\author Jan}}{\\stylesheet{\\s0 Normal;}}"
           "{\\header Nag\\'b3\\'f3wek}{\\footer Stopka}{\\object\\objemb{\\*\\objdata 01}"
           "{\\result ole}}tekst}"
        << QStringLiteral("tekst");
    QTest::newRow("unknown {\\*} destination")
        << "{\\rtf1 a{\\*\\nieznane b{\\c}}c}" << QStringLiteral("ac");
    // Unknown control words, with or without a parameter (even a negative one), are dropped along
    // with their delimiting space.
    QTest::newRow("unknown control words")
        << "{\\rtf1 \\foo12 a\\bar-3 b\\baz}" << QStringLiteral("ab");
    // \v hides text until \v0, or until the group that set it ends.
    QTest::newRow("hidden text") << "{\\rtf1 a{\\v ukryte}b\\v c\\v0 d}" << QStringLiteral("abd");
    // After its delimiter space, \bin4 takes the next four characters raw, so four braces are
    // data. The fifth } closes \pict and "c" follows "a".
    QTest::newRow("\\bin data is not read as RTF")
        << "{\\rtf1 a{\\pict\\bin4 }}}}}c}" << QStringLiteral("ac");
    // A count larger than the remaining input consumes everything after it, so "b" is lost but a
    // result is still produced.
    QTest::newRow("\\bin with a huge count")
        << "{\\rtf1 a\\bin99999999999 }b}" << QStringLiteral("a");
    // A negative count reads no data, and "b" is shown normally.
    QTest::newRow("\\bin with a negative count") << "{\\rtf1 a\\bin-5 b}" << QStringLiteral("ab");
    // Content after the outermost group closes is ignored, even a further group.
    QTest::newRow("after the closing brace") << "{\\rtf1 a}b{c}" << QStringLiteral("a");

    // Truncated input still shows what was read before it ended, with open groups closed
    // implicitly.
    QTest::newRow("truncated in a group") << "{\\rtf1{\\b pogrub" << QStringLiteral("pogrub");
    // A \' cut after one hex digit shows that digit as text. Likewise, the broken escape two rows
    // down keeps "zz".
    QTest::newRow("truncated in \\'") << "{\\rtf1 a\\'b" << QStringLiteral("ab");
    QTest::newRow("truncated after \\") << "{\\rtf1 a\\" << QStringLiteral("a");
    QTest::newRow("truncated in a field")
        << "{\\rtf1 x{\\field{\\*\\fldinst HYPERLINK \"http://a.pl" << QStringLiteral("x");
    // A cut inside a skipped table leaves nothing shown; QCOMPARE treats QString() and "" as
    // equal.
    QTest::newRow("truncated in the colour table") << "{\\rtf1{\\colortbl;\\red25" << QString();
    QTest::newRow("broken \\'") << "{\\rtf1 a\\'zzb}" << QStringLiteral("azzb");
    // Stray closing braces before the document are ignored, and those after it end the document,
    // so "b" is dropped.
    QTest::newRow("closing braces too many") << "}}}{\\rtf1 a}}}b" << QStringLiteral("a");
    QTest::newRow("opening braces too many") << "{\\rtf1{{{a{" << QStringLiteral("a");

    // A parameter beyond 32-bit range must neither crash nor show text; the letter after it stays.
    QTest::newRow("absurd font size") << "{\\rtf1\\fs99999999999 a}" << QStringLiteral("a");
    QTest::newRow("absurd \\u") << "{\\rtf1\\u-99999999999?a\\u99999999999?b}"
                                << QStringLiteral("ab");
    // The huge skip count still stops at the group's }, so "abc" is skipped while " def" outside
    // the group is shown.
    QTest::newRow("absurd \\uc") << "{\\rtf1{\\uc99999999999\\u261 abc} def}"
                                 << QStringLiteral("ą def");
    // Colour indexes past the table, negative or beyond 32 bits must not disturb the text; this
    // row checks text only.
    QTest::newRow("absurd colour index") << "{\\rtf1{\\colortbl;\\red1;}\\cf99999999999 "
                                            "a\\cf-99999999999 b\\highlight4294967296 c}"
                                         << QStringLiteral("abc");
    // An overlong control word name is read as one word and dropped, like any unknown word.
    QTest::newRow("control word 1000 letters")
        << "{\\rtf1 a\\" + QString(1000, u'x') + " b}" << QStringLiteral("ab");
    QTest::newRow("parameter 1000 digits")
        << "{\\rtf1 a\\fs" + QString(1000, u'9') + " b}" << QStringLiteral("ab");
    QTest::newRow("\\u0 and control characters")
        << "{\\rtf1\\uc0 a\\u0 \\'07\\u27 b}" << QStringLiteral("ab");
    // A high surrogate without a following low one becomes U+FFFD instead of an unpaired code
    // unit.
    QTest::newRow("lone surrogate") << "{\\rtf1 a\\u-10179?b}" << QStringLiteral("a\uFFFDb");

    // Depth 200 is within what the reader handles, so "b" deep inside is shown.
    QTest::newRow("200 nested groups are shown")
        << "{\\rtf1 a" + powtorz("{", 200) + "b" + powtorz("}", 200) + "c}"
        << QStringLiteral("abc");
    // At 10000 levels the content past the depth limit is dropped. The closing braces are still
    // counted, so "c" after them is shown.
    QTest::newRow("10000 nested groups")
        << "{\\rtf1 a" + powtorz("{\\b ", 10000) + "b" + powtorz("}", 10000) + "c}"
        << QStringLiteral("ac");
    // With groups never closed, only text before the depth limit survives.
    QTest::newRow("10000 groups never closed")
        << "{\\rtf1 a" + powtorz("{\\i ", 10000) + "b" << QStringLiteral("a");
}

void TstRtf::rtfText()
{
    QFETCH(QString, rtf);
    QFETCH(QString, tekst);
    // Rows compare only the visible text, so formatting does not affect them.
    QCOMPARE(pokazany(rtfNaHtml(rtf)), tekst);
}

// ------------------------------------------------------------- RTF formats

void TstRtf::rtfFormats_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<bool>("pogrubione");
    QTest::addColumn<bool>("kursywa");
    QTest::addColumn<bool>("podkreslone");
    QTest::addColumn<double>("punkty"); // 0: the window's own size
    QTest::addColumn<QString>("kolor"); // empty: none set
    // Background colour name, empty when no background is set.
    QTest::addColumn<QString>("tlo");

    // Each { saves the character formatting and its } restores it, checked letter by letter.
    const QString zagniezdzone = QStringLiteral("{\\rtf1 A{\\b B{\\i\\ul C}D}E}");
    QTest::newRow("outside") << zagniezdzone << "A" << false << false << false << 0.0 << ""
                             << "";
    QTest::newRow("bold group") << zagniezdzone << "B" << true << false << false << 0.0 << ""
                                << "";
    QTest::newRow("inner group adds") << zagniezdzone << "C" << true << true << true << 0.0 << ""
                                      << "";
    QTest::newRow("inner group restored")
        << zagniezdzone << "D" << true << false << false << 0.0 << ""
        << "";
    QTest::newRow("outer group restored")
        << zagniezdzone << "E" << false << false << false << 0.0 << ""
        << "";

    // Each switch-off word clears one property, while \plain clears all of them, including the
    // \fs30 size, so F expects 0.0.
    const QString wylaczane = QStringLiteral("{\\rtf1\\b\\i\\ul A\\b0 B\\i0 C\\ulnone D\\ul\\ul0 "
                                             "E\\b\\i\\ul\\fs30\\plain F}");
    QTest::newRow("all on") << wylaczane << "A" << true << true << true << 0.0 << ""
                            << "";
    QTest::newRow("\\b0") << wylaczane << "B" << false << true << true << 0.0 << ""
                          << "";
    QTest::newRow("\\i0") << wylaczane << "C" << false << false << true << 0.0 << ""
                          << "";
    QTest::newRow("\\ulnone") << wylaczane << "D" << false << false << false << 0.0 << ""
                              << "";
    QTest::newRow("\\ul0") << wylaczane << "E" << false << false << false << 0.0 << ""
                           << "";
    QTest::newRow("\\plain") << wylaczane << "F" << false << false << false << 0.0 << ""
                             << "";

    // \fs counts half-points: 16 gives 8 pt, 17 gives 8.5 pt and 48 gives 24 pt. Too large, zero
    // and negative values leave the previous 8.5.
    const QString rozmiary =
        QStringLiteral("{\\rtf1\\fs16 A\\fs17 B{\\fs48 C}D\\fs99999999999 E\\fs0 F\\fs-20 G}");
    QTest::newRow("8 pt") << rozmiary << "A" << false << false << false << 8.0 << ""
                          << "";
    QTest::newRow("8.5 pt") << rozmiary << "B" << false << false << false << 8.5 << ""
                            << "";
    QTest::newRow("24 pt in a group") << rozmiary << "C" << false << false << false << 24.0 << ""
                                      << "";
    QTest::newRow("size restored") << rozmiary << "D" << false << false << false << 8.5 << ""
                                   << "";
    QTest::newRow("absurd size ignored") << rozmiary << "E" << false << false << false << 8.5 << ""
                                         << "";
    QTest::newRow("zero size ignored") << rozmiary << "F" << false << false << false << 8.5 << ""
                                       << "";
    QTest::newRow("negative size ignored")
        << rozmiary << "G" << false << false << false << 8.5 << ""
        << "";

    // Table entries end with ';', and the empty first entry is index 0, the automatic colour. So
    // \cf1 is #ff0000 and \cf2 is #0080ff. Entry 3 clamps 300 to 255 and -4 to 0, with blue 18 =
    // 0x12, giving #ff0012. There is no entry 4.
    const QString kolory = QStringLiteral(
        "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue255;\\red300\\green-4"
        "\\blue18;}\\cf1 A\\cf2\\highlight1 B\\cf0\\highlight0 C{\\cf3 D}\\cf4 E\\cf2 F}");
    QTest::newRow("colour 1") << kolory << "A" << false << false << false << 0.0 << "#ff0000"
                              << "";
    QTest::newRow("colour 2 on highlight 1")
        << kolory << "B" << false << false << false << 0.0 << "#0080ff"
        << "#ff0000";
    // \cf0 and \highlight0 set no brush at all, rather than an explicit black or white one.
    QTest::newRow("automatic colour") << kolory << "C" << false << false << false << 0.0 << ""
                                      << "";
    QTest::newRow("components clamped")
        << kolory << "D" << false << false << false << 0.0 << "#ff0012"
        << "";
    QTest::newRow("index past the table") << kolory << "E" << false << false << false << 0.0 << ""
                                          << "";
    QTest::newRow("colour after that")
        << kolory << "F" << false << false << false << 0.0 << "#0080ff"
        << "";
}

void TstRtf::rtfFormats()
{
    QFETCH(QString, rtf);
    QFETCH(QString, fragment);
    QFETCH(bool, pogrubione);
    QFETCH(bool, kursywa);
    QFETCH(bool, podkreslone);
    QFETCH(double, punkty);
    QFETCH(QString, kolor);
    QFETCH(QString, tlo);

    QTextDocument doc;
    doc.setHtml(rtfNaHtml(rtf));
    // The fragment is checked first because formatFragmentu returns an empty format for a missing
    // one, and several rows expect every property unset.
    QVERIFY2(pokazany(doc).contains(fragment), qPrintable(pokazany(doc)));
    const QTextCharFormat f = formatFragmentu(doc, fragment);
    // QFont::Bold is 700; any heavier weight also counts as bold.
    QCOMPARE(f.fontWeight() >= QFont::Bold, pogrubione);
    QCOMPARE(f.fontItalic(), kursywa);
    QCOMPARE(f.fontUnderline(), podkreslone);
    // fontPointSize() is 0 when no size is set. Exact double comparison holds because half-point
    // values such as 8.5 are exact in binary.
    QCOMPARE(f.fontPointSize(), punkty);
    // hasProperty tells "no colour" from an explicit colour, since foreground() returns a default
    // brush either way.
    QCOMPARE(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name()
                                                         : QString(),
             kolor);
    QCOMPARE(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name()
                                                         : QString(),
             tlo);
}

void TstRtf::paragraphsAndAlignment()
{
    QTextDocument doc;
    doc.setHtml(rtfNaHtml(QStringLiteral("{\\rtf1\\pard\\qc Nag\\'b3\\'f3wek\\par\\pard "
                                         "pierwszy\\par\\par\\qr drugi\\line ci\\'b9g\\par}")));
    // Four paragraphs: the second \par ends an empty one, giving the empty line. \line in the last
    // paragraph becomes '\n' through pokazany.
    QCOMPARE(pokazany(doc), QStringLiteral("Nagłówek\npierwszy\n\ndrugi\nciąg"));
    QCOMPARE(doc.blockCount(), 4); // \line breaks the line, not the paragraph
    // The mask keeps horizontal bits and drops AlignAbsolute, so left alignment compares equal
    // whichever way Qt stores it.
    const auto wyrownanie = [&doc](int blok) {
        return Qt::Alignment(doc.findBlockByNumber(blok).blockFormat().alignment() &
                             Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute);
    };
    QCOMPARE(wyrownanie(0), Qt::AlignHCenter);
    // \pard resets paragraph properties, so \qc from the first paragraph does not carry over.
    QCOMPARE(wyrownanie(1), Qt::AlignLeft);
    // \qr comes after the empty paragraph, so it applies to block 3; block 2 is not checked.
    QCOMPARE(wyrownanie(3), Qt::AlignRight);
}

// ------------------------------------------------------------- fields

void TstRtf::hyperlinkFields_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QStringList>("linki");

    // The link text is the field result with its own formatting. The \fldinst holding the address
    // shows nothing.
    QTest::newRow("address and result")
        << "{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}Zobacz {\\field{\\*\\fldinst{HYPERLINK "
           "\"https://velgora.pl/nowosci\" }}{\\fldrslt{\\ul\\cf1 stron\\'ea}}} teraz.}"
        << QStringLiteral("Zobacz stronę teraz.")
        << QStringList{QStringLiteral("stronę -> https://velgora.pl/nowosci")};
    // An empty \fldrslt shows the address itself as the link text; '&' must survive both in the
    // text and in the href.
    QTest::newRow("empty result shows the address")
        << "{\\rtf1 a {\\field{\\*\\fldinst HYPERLINK \"http://x.pl/?a=1&b=2\"}{\\fldrslt }} b}"
        << QStringLiteral("a http://x.pl/?a=1&b=2 b")
        << QStringList{QStringLiteral("http://x.pl/?a=1&b=2 -> http://x.pl/?a=1&b=2")};
    // An unquoted address works, and a missing result behaves like an empty one.
    QTest::newRow("no result at all")
        << "{\\rtf1{\\field{\\*\\fldinst HYPERLINK http://y.pl}}}" << QStringLiteral("http://y.pl")
        << QStringList{QStringLiteral("http://y.pl -> http://y.pl")};
    // The quoted arguments of \\o and \\t are not taken as the address; the address is the quoted
    // argument that follows no switch.
    QTest::newRow("instruction without \\* and with switches")
        << "{\\rtf1{\\field{\\fldinst HYPERLINK \\\\o \"podpowied\\'9f\" "
           "\"mailto:serwis@velgora.pl\" \\\\t \"_blank\"}{\\fldrslt serwis}}}"
        << QStringLiteral("serwis")
        << QStringList{QStringLiteral("serwis -> mailto:serwis@velgora.pl")};
    // The \\l argument is appended to the address after '#'.
    QTest::newRow("bookmark")
        << "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"http://z.pl/a\" \\\\l \"cennik\"}"
           "{\\fldrslt cennik}}}"
        << QStringLiteral("cennik")
        << QStringList{QStringLiteral("cennik -> http://z.pl/a#cennik")};
    // Quotes and angle brackets stay in the href but must be escaped in the attribute, so only "a"
    // is shown and no <b> appears.
    QTest::newRow("quotes and tags in the address stay in the href")
        << "{\\rtf1{\\field{\\*\\fldinst HYPERLINK http://a.pl/\"><b>x</b>}{\\fldrslt a}}}"
        << QStringLiteral("a") << QStringList{QStringLiteral("a -> http://a.pl/\"><b>x</b>")};
    QTest::newRow("two links in a paragraph")
        << "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"http://1.pl\"}{\\fldrslt jeden}} i "
           "{\\field{\\*\\fldinst HYPERLINK \"http://2.pl\"}{\\fldrslt dwa}}}"
        << QStringLiteral("jeden i dwa")
        << QStringList{QStringLiteral("jeden -> http://1.pl"),
                       QStringLiteral("dwa -> http://2.pl")};
    // Only HYPERLINK fields become links; other fields just show their result.
    QTest::newRow("other fields show their result")
        << "{\\rtf1 str. {\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}}" << QStringLiteral("str. 3")
        << QStringList{};
    // A field inside a skipped destination shows nothing and adds no link.
    QTest::newRow("field in a skipped group")
        << "{\\rtf1 a{\\header{\\field{\\*\\fldinst HYPERLINK \"http://h.pl\"}{\\fldrslt h}}}b}"
        << QStringLiteral("ab") << QStringList{};
}

void TstRtf::hyperlinkFields()
{
    QFETCH(QString, rtf);
    QFETCH(QString, tekst);
    QFETCH(QStringList, linki);
    const QString html = rtfNaHtml(rtf);
    QCOMPARE(pokazany(html), tekst);
    // The :: selects the file's helper, which the local QStringList named linki hides.
    QCOMPARE(::linki(html), linki);
}

// A code page other than windows-1250, when the document names one that
// Qt's converters know.
void TstRtf::otherCodePage()
{
    // QStringDecoder is invalid when this build has no converter under that name, so the test is
    // skipped rather than failed.
    if (!QStringDecoder("windows-1251").isValid())
        QSKIP("this Qt has no windows-1251 converter");
    QCOMPARE(pokazany(rtfNaHtml(QStringLiteral("{\\rtf1\\ansi\\ansicpg1251 \\'c3\\'e0\\'e7}"))),
             QStringLiteral("Газ"));
}

// ------------------------------------------------------------- robustness

// Every truncation of a rich sample and thousands of random edits of it:
// nothing crashes (run under the sanitizers too) and the HTML stays balanced.
void TstRtf::mutatedInputStaysWellFormed()
{
    const QString wzor = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fcharset238 Tahoma;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "{\\*\\generator Edytor 3.2;}\\viewkind4\\uc1\\pard\\qc\\cf1\\b\\fs24 Wa\\'bfne!\\b0\\par"
        "\\pard\\cf0\\fs16 Nowa wersja {\\i programu} \\u8222?Trelix\\u8221? i "
        "{\\field{\\*\\fldinst{HYPERLINK \"https://velgora.pl/a?b=1&c=2\"}}"
        "{\\fldrslt{\\ul\\cf2 strona}}}\\tab koniec\\line {\\pict\\bin3 {}x}\\'b9\\par}");
    // Tag counts are a cheap balance check on the HTML. Loading it into QTextDocument afterwards
    // must not crash, but its content is not checked.
    const auto sprawdz = [](const QString& rtf) {
        const QString html = rtfNaHtml(rtf);
        if (html.count(QLatin1String("<p")) != html.count(QLatin1String("</p>")) ||
            html.count(QLatin1String("<a ")) != html.count(QLatin1String("</a>")) ||
            html.count(QLatin1String("<span")) != html.count(QLatin1String("</span>")))
            return false;
        QTextDocument doc;
        doc.setHtml(html);
        return true;
    };
    QVERIFY(sprawdz(wzor));
    // The unmutated sample must give exactly one link, so the field survives everything around it.
    QCOMPARE(linki(rtfNaHtml(wzor)),
             QStringList{QStringLiteral("strona -> https://velgora.pl/a?b=1&c=2")});
    // Every prefix, from empty to one character short, so a cut at each position is tried,
    // including inside \'hh, \bin data and the field.
    for (qsizetype n = 0; n < wzor.size(); ++n)
        QVERIFY2(sprawdz(wzor.left(n)), qPrintable(wzor.left(n)));

    // A fixed seed makes the 3000 mutated inputs the same on every run, so a failure printed by
    // QVERIFY2 can be reproduced.
    QRandomGenerator los(20240502);
    // Characters that form or break RTF syntax: braces, backslash and \' escapes, digits for
    // parameters, letters for control words, and one non-ASCII letter.
    const QString znaki = QStringLiteral("{}\\'*;\"-0123456789abfiu x\u0105");
    for (int proba = 0; proba < 3000; ++proba) {
        QString rtf = wzor;
        // bounded(8) returns 0 to 7, so each trial makes 1 to 8 edits.
        const int zmian = 1 + los.bounded(8);
        for (int z = 0; z < zmian; ++z) {
            // p runs from 0 up to the length inclusive, so an insert can append at the end.
            const int p = los.bounded(int(rtf.size()) + 1);
            const QChar c = znaki.at(los.bounded(int(znaki.size())));
            switch (los.bounded(3)) {
            case 0:
                rtf.insert(p, c);
                break;
            case 1:
                // QString::remove clamps a count that runs past the end, so removals near the end
                // just shorten the string.
                rtf.remove(p, 1 + los.bounded(6));
                break;
            default:
                // At p == size there is no character to replace, so this edit does nothing.
                if (p < rtf.size())
                    rtf[p] = c;
            }
        }
        QVERIFY2(sprawdz(rtf), qPrintable(rtf));
    }
}

// Inputs of a few megabytes built to make a careless reader slow (deep,
// quadratic) or to exhaust the stack: each ends within seconds.
void TstRtf::largeHostileInputEndsQuickly_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<bool>("rtf");
    QTest::addColumn<QString>("poczatek"); // what the text shows first

    // The braces add no text, so only "a" is expected.
    QTest::newRow("a million opening braces")
        << "{\\rtf1 a" + QString(1000000, u'{') << true << QStringLiteral("a");
    QTest::newRow("a million closing braces")
        << "{\\rtf1 a" + QString(1000000, u'}') << true << QStringLiteral("a");
    // 200000 short bold groups each show "x", so the text starts with "a" and then x's.
    QTest::newRow("groups opened and closed")
        << "{\\rtf1 a" + powtorz("{\\b x}", 200000) + "}" << true << QStringLiteral("axxx");
    // Bold is switched on and off for every character, giving 400000 format changes.
    QTest::newRow("every character another format")
        << "{\\rtf1 " + powtorz("\\b a\\b0 b", 200000) + "}" << true << QStringLiteral("abab");
    // 50000 fields, each with an address, nested and never closed; only the "a" before them is
    // required.
    QTest::newRow("fields in fields")
        << "{\\rtf1 a" +
               powtorz("{\\field{\\*\\fldinst HYPERLINK \"http://a.pl\"}{\\fldrslt ", 50000)
        << true << QStringLiteral("a");
    // An empty poczatek makes startsWith true for any text, so this row checks only the time and
    // the load.
    QTest::newRow("code pages changing")
        << "{\\rtf1 " + powtorz("\\ansicpg1251\\ansicpg1252\\ansicpg7777\\'b9", 100000) + "}"
        << true << QString();
    // The plain-text rows go through tekstNaHtml. Two million letters ending in '@' make every
    // letter a possible start of an e-mail address.
    QTest::newRow("letters without an address")
        << QString(2000000, u'a') + "@" << false << QStringLiteral("aaa");
    // A million at-signs, each a candidate for an address.
    QTest::newRow("at signs") << powtorz("a@", 1000000) << false << QStringLiteral("a@a@");
    // Prefixes that begin addresses but are never completed.
    QTest::newRow("prefixes without addresses")
        << powtorz("www.http://", 200000) << false << QStringLiteral("www.http://");
}

void TstRtf::largeHostileInputEndsQuickly()
{
    QFETCH(QString, tekst);
    QFETCH(bool, rtf);
    QFETCH(QString, poczatek);
    QElapsedTimer t;
    t.start();
    // Only the conversion is timed; setHtml below is outside the limit.
    const QString html = rtf ? rtfNaHtml(tekst) : tekstNaHtml(tekst);
    // The limit is 10 seconds in milliseconds, and the failure message gives the time measured.
    QVERIFY2(t.elapsed() < 10000, qPrintable(QString::number(t.elapsed())));
    QTextDocument doc;
    doc.setHtml(html);
    QVERIFY2(pokazany(doc).startsWith(poczatek), qPrintable(pokazany(doc).left(40)));
}

// ------------------------------------------------------------- plain text

void TstRtf::plainText_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QString>("pokazany");
    QTest::addColumn<QStringList>("linki");

    QTest::newRow("no address") << "Nowa wersja 24.02."
                                << "Nowa wersja 24.02." << QStringList{};
    // The trailing full stop is left out of the link but stays in the shown text.
    QTest::newRow("http and the full stop after it")
        << "Zobacz http://velgora.pl/info."
        << "Zobacz http://velgora.pl/info."
        << QStringList{"http://velgora.pl/info -> http://velgora.pl/info"};
    // The brackets around the address are excluded from it.
    QTest::newRow("https in brackets")
        << "(https://velgora.pl/a?x=1&y=2)"
        << "(https://velgora.pl/a?x=1&y=2)"
        << QStringList{"https://velgora.pl/a?x=1&y=2 -> https://velgora.pl/a?x=1&y=2"};
    // A closing bracket belongs to the address only when the address contains the matching opening
    // one.
    QTest::newRow("a bracket the address opened")
        << "Patrz https://pl.wikipedia.org/wiki/LPG_(paliwo)!"
        << "Patrz https://pl.wikipedia.org/wiki/LPG_(paliwo)!"
        << QStringList{"https://pl.wikipedia.org/wiki/LPG_(paliwo) -> "
                       "https://pl.wikipedia.org/wiki/LPG_(paliwo)"};
    // The whole run of trailing punctuation is trimmed, including '?'.
    QTest::newRow("punctuation run")
        << "http://a.pl/x?!;:,."
        << "http://a.pl/x?!;:,." << QStringList{"http://a.pl/x -> http://a.pl/x"};
    // The scheme is matched case-insensitively, and the href keeps the original case.
    QTest::newRow("upper-case scheme")
        << "HTTPS://A.PL"
        << "HTTPS://A.PL" << QStringList{"HTTPS://A.PL -> HTTPS://A.PL"};
    QTest::newRow("www gets http://") << "Strona: www.velgora.pl, tel. 22"
                                      << "Strona: www.velgora.pl, tel. 22"
                                      << QStringList{"www.velgora.pl -> http://www.velgora.pl"};
    QTest::newRow("e-mail") << "Pisz na serwis.lpg@velgora.com.pl!"
                            << "Pisz na serwis.lpg@velgora.com.pl!"
                            << QStringList{"serwis.lpg@velgora.com.pl -> "
                                           "mailto:serwis.lpg@velgora.com.pl"};
    QTest::newRow("e-mail starting with www") << "www.biuro@velgora.pl"
                                              << "www.biuro@velgora.pl"
                                              << QStringList{"www.biuro@velgora.pl -> "
                                                             "mailto:www.biuro@velgora.pl"};
    // A mailto address keeps its query, while the final "." is trimmed as punctuation.
    QTest::newRow("mailto") << "mailto:biuro@velgora.pl?subject=DIM."
                            << "mailto:biuro@velgora.pl?subject=DIM."
                            << QStringList{"mailto:biuro@velgora.pl?subject=DIM -> "
                                           "mailto:biuro@velgora.pl?subject=DIM"};
    QTest::newRow("several") << "a@b.pl lub www.c.pl\nhttp://d.pl"
                             << "a@b.pl lub www.c.pl\nhttp://d.pl"
                             << QStringList{"a@b.pl -> mailto:a@b.pl",
                                            "www.c.pl -> http://www.c.pl",
                                            "http://d.pl -> http://d.pl"};
    QTest::newRow("not addresses")
        << "a@b user@localhost x@y.z1 @velgora.pl http:// www. xwww.a.pl mailto:"
        << "a@b user@localhost x@y.z1 @velgora.pl http:// www. xwww.a.pl mailto:" << QStringList{};
    // A quote ends the address, so HTML-looking source yields just the bare URL as a link.
    QTest::newRow("a quote ends the address")
        << "<a href=\"http://a.pl/x\">klik</a>"
        << "<a href=\"http://a.pl/x\">klik</a>" << QStringList{"http://a.pl/x -> http://a.pl/x"};
    QTest::newRow("HTML is text") << "<script>alert('x')</script> & <b>b</b> &amp;"
                                  << "<script>alert('x')</script> & <b>b</b> &amp;"
                                  << QStringList{};
    // CR, CRLF and LF each become one line break, and "\n\n" keeps an empty line.
    QTest::newRow("line breaks") << "-100Błąd\rdruga\r\ntrzecia\nczwarta\n\nszósta"
                                 << "-100Błąd\ndruga\ntrzecia\nczwarta\n\nszósta" << QStringList{};
    // Runs of spaces, tabs and trailing spaces are kept, where ordinary HTML whitespace handling
    // would collapse them.
    QTest::newRow("spaces and tabs kept") << "a  b\tc   "
                                          << "a  b\tc   " << QStringList{};
    QTest::newRow("RTF-looking text is text") << "{\\b x}"
                                              << "{\\b x}" << QStringList{};
    // Empty input gives an empty document.
    QTest::newRow("empty") << ""
                           << "" << QStringList{};
}

void TstRtf::plainText()
{
    QFETCH(QString, tekst);
    QFETCH(QString, pokazany);
    QFETCH(QStringList, linki);
    const QString html = tekstNaHtml(tekst);
    // The :: selects the helper, which the local QString named pokazany hides.
    QCOMPARE(::pokazany(html), pokazany);
    QCOMPARE(::linki(html), linki);
}

// ------------------------------------------------------------- the news

void TstRtf::newsText_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<bool>("rtf");
    QTest::addColumn<QString>("pokazany");

    QTest::newRow("RTF") << "{\\rtf1 \\b Wa\\'bfne}" << true << QStringLiteral("Ważne");
    // A BOM (U+FEFF) and leading whitespace are passed over when deciding whether the text is RTF.
    QTest::newRow("RTF after white space and a BOM")
        << QStringLiteral("\uFEFF \r\n{\\rtf1 x}") << true << QStringLiteral("x");
    QTest::newRow("plain text") << QStringLiteral("Ważne: www.velgora.pl") << false
                                << QStringLiteral("Ważne: www.velgora.pl");
    // "{\rtf" counts only at the start, so here the whole text is plain and shown literally.
    QTest::newRow("RTF not at the start") << "Tekst {\\rtf1 x}" << false << "Tekst {\\rtf1 x}";
    // "-100" is shown as text like any other plain text.
    QTest::newRow("failure answer") << "-100" << false << "-100";
    QTest::newRow("empty") << "" << false << "";
}

void TstRtf::newsText()
{
    QFETCH(QString, tekst);
    QFETCH(bool, rtf);
    QFETCH(QString, pokazany);
    // toRtf picks the format. wiadomoscNaHtml must agree with it: RTF rows show the decoded text,
    // the others their literal text.
    QCOMPARE(toRtf(tekst), rtf);
    QCOMPARE(::pokazany(wiadomoscNaHtml(tekst)), pokazany);
}

// ------------------------------------------------------------- the browser

void TstRtf::addressesForTheBrowser_data()
{
    QTest::addColumn<QString>("adres");
    QTest::addColumn<bool>("otworzyc");

    QTest::newRow("http") << "http://velgora.pl/info" << true;
    // Scheme matching ignores case.
    QTest::newRow("HTTPS") << "HTTPS://VELGORA.PL" << true;
    QTest::newRow("mailto") << "mailto:serwis@velgora.pl" << true;
    QTest::newRow("MailTo") << "MailTo:serwis@velgora.pl" << true;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    // A leading space does not make the javascript scheme acceptable.
    QTest::newRow("JavaScript with spaces") << " JavaScript:alert(1)" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    // A drive letter parses as a one-letter scheme and is refused.
    QTest::newRow("windows path") << "C:\\Windows\\system32\\cmd.exe" << false;
    QTest::newRow("unc path") << "\\\\serwer\\udzial\\plik.exe" << false;
    QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << false;
    QTest::newRow("ftp") << "ftp://velgora.pl/plik" << false;
    // Relative addresses and bare fragments have no scheme and are refused.
    QTest::newRow("relative") << "info/strona.html" << false;
    QTest::newRow("bookmark") << "#cennik" << false;
    // Of the rows, only http(s) with a host and mailto with a recipient are accepted. http without
    // a host is refused.
    QTest::newRow("no host") << "http:///etc/passwd" << false;
    QTest::newRow("empty mailto") << "mailto:" << false;
    QTest::newRow("empty") << "" << false;
}

void TstRtf::addressesForTheBrowser()
{
    QFETCH(QString, adres);
    QFETCH(bool, otworzyc);
    // The address reaches the check already parsed by QUrl in its default tolerant mode.
    QCOMPARE(adresDoOtwarcia(QUrl(adres)), otworzyc);
}

QTEST_MAIN(TstRtf)
#include "tst_rtf.moc"
