// The news text of the central service shown in a rich-text window: the
// service sends RTF or plain text, and both become the HTML subset that
// QTextDocument (QTextBrowser) shows. The text comes from the network, so
// nothing here trusts it: every piece of text is escaped, nesting and
// numbers are bounded, and broken input only loses what cannot be read.
#pragma once

#include <QString>
#include <QUrl>

namespace trelix::usluga {

// Whether the text is RTF: "{\rtf" at its start, after optional white
// space and a byte-order mark.
bool toRtf(const QString& tekst);

// RTF as HTML for QTextDocument::setHtml. Shown: paragraphs (\par, \line,
// alignment), bold, italic, underline, strike-through, font sizes, colours
// of the colour table (text and background), hidden text left out; \'xx
// read in the code page of \ansicpg when Qt can decode it, windows-1250
// otherwise; \uN with the \ucN fallback skipped; the escaped and special
// characters; HYPERLINK fields as <a href> around their result (the
// address itself when the result is empty). Fonts, pictures, objects,
// headers, footers, document information and every {\* ...} group are
// left out. Groups nested deeper than 256 levels are left out as a whole;
// text after the document's closing brace is ignored; truncated input
// shows what was read. Never throws.
QString rtfNaHtml(const QString& rtf);

// Plain text as HTML: escaped, white space and line breaks kept (CR LF, CR
// or LF), and addresses made links: http://, https://, mailto: as written,
// www. with http:// in front, e-mail addresses with mailto:. Punctuation
// that ends an address (.,;:!?'), and a ) or ] without its opening pair)
// stays outside the link.
QString tekstNaHtml(const QString& tekst);

// The news text as HTML: RTF converted, anything else as plain text.
QString wiadomoscNaHtml(const QString& tekst);

// Whether an address from the news may be handed to the desktop's browser:
// an absolute http or https address with a host, or a mailto: address;
// any other scheme, a relative or an empty address is refused.
bool adresDoOtwarcia(const QUrl& url);

} // namespace trelix::usluga
