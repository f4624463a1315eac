/*
 * Cuts an SQL script into single statements and runs them. The splitter walks the text character
 * by character, skipping quoted texts, quoted identifiers and comments so that a terminator inside
 * them does not end a statement. A statement that is only "SET TERM x" changes the terminator for
 * the rest of the script and is not returned. runScript executes the pieces in order in one
 * transaction and leaves committing to the caller.
 */
#include "Script.h"

#include "Fb.h"

#include <QRegularExpression>

namespace trelix::db {

namespace {

// True when the text has something besides blanks and comments.
bool hasCode(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isSpace())
            continue;
        if (c == u'-' && i + 1 < s.size() && s.at(i + 1) == u'-') {
            const qsizetype nl = s.indexOf(u'\n', i);
            if (nl < 0)
                return false;
            // Points at the newline; the loop's ++i steps past it.
            i = nl;
            continue;
        }
        if (c == u'/' && i + 1 < s.size() && s.at(i + 1) == u'*') {
            const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                return false;
            // Points at the closing '/'; the loop's ++i steps past it.
            i = end + 1;
            continue;
        }
        return true;
    }
    return false;
}

} // namespace

QStringList splitScript(const QString& script, const QString& terminator)
{
    // Matches only when the whole chunk is the SET TERM command. Example: "SET TERM ^ ;" is ended
    // by the old ";", captures "^", and later statements are split on "^"; "SET TERM ; ^" switches
    // back.
    static const QRegularExpression setTerm(QStringLiteral(R"(^\s*SET\s+TERM\s+(\S+)\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QString term = terminator;
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype n = script.size();

    // Takes the text from start up to end and trims it. Chunks holding only blanks or comments are
    // dropped, and comments in front of code stay in the statement text.
    auto flush = [&](qsizetype end) {
        const QString stmt = script.mid(start, end - start).trimmed();
        if (!stmt.isEmpty() && hasCode(stmt)) {
            const auto m = setTerm.match(stmt);
            if (m.hasMatch())
                term = m.captured(1);
            else
                out.append(stmt);
        }
    };

    while (i < n) {
        const QChar c = script.at(i);
        // An unclosed quote runs to the end of the script: j reaches n, i becomes n+1, and the
        // loop ends.
        if (c == u'\'' || c == u'"') {
            // Quoted text or identifier; a doubled quote stays inside.
            qsizetype j = i + 1;
            while (j < n) {
                if (script.at(j) == c) {
                    if (j + 1 < n && script.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
            continue;
        }
        if (c == u'-' && i + 1 < n && script.at(i + 1) == u'-') {
            const qsizetype nl = script.indexOf(u'\n', i);
            // Without a newline, the comment runs to the end of the script.
            i = nl < 0 ? n : nl + 1;
            continue;
        }
        if (c == u'/' && i + 1 < n && script.at(i + 1) == u'*') {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        // The terminator is matched case-sensitively, with term read afresh each time, so a SET
        // TERM takes effect at the very next character.
        if (script.mid(i, term.size()) == term) {
            flush(i);
            i += term.size();
            start = i;
            continue;
        }
        ++i;
    }
    // Text after the last terminator becomes a statement too. This is why a single statement with
    // no terminator, such as step 2202, still runs.
    flush(n);
    return out;
}

void runScript(Transaction& tra, const QString& script, const QString& terminator)
{
    // The transaction is started only when inactive and is never committed here.
    if (!tra.isActive())
        tra.start();
    for (const QString& sql : splitScript(script, terminator)) {
        // Statements run in script order. The first failure throws and leaves the rest unrun, with
        // the earlier ones still uncommitted in tra.
        Statement st(tra, sql);
        st.execute();
    }
}

} // namespace trelix::db
