/*
 * Implements the numeric box's rules: conversions between text and numbers (double, Currency,
 * int), and the key handling that rewrites a NumericEditState in place. Parsing goes through
 * normalised, which accepts only the locale's separator and yields a C-locale number text.
 * Formatting rounds half away from zero on decimal digits rather than on the binary value.
 * typeChar is the entry point for keys: it sends Backspace to removeChar and digits to overwrite
 * or insert, and paste feeds every clipboard character back through typeChar. Every method here is
 * const and reads only the settings fields, so one core can serve any number of states.
 */
#include "editor/NumericEditCore.h"

#include <QtNumeric>

#include <climits>
#include <cmath>
#include <limits>

namespace trelix {

namespace {

// Only ASCII 0 to 9; other Unicode digits are not accepted.
bool isDigit(QChar k)
{
    return k >= u'0' && k <= u'9';
}

// Puts the caret at c (kept inside the text) and drops the selection.
void place(NumericEditState& s, int c)
{
    // The position is clamped, so on "12,50" a request for 9 lands at 5.
    s.cursor = s.anchor = qBound(0, c, int(s.text.size()));
}

bool hasMinus(const QString& t)
{
    // Also true for the missing-value text "-" alone.
    return t.contains(u'-');
}

} // namespace

NumericConversionError::NumericConversionError(const QString& text)
    : NumericConversionError(text,
                             QStringLiteral("'%1' nie jest poprawną wartością liczbową").arg(text))
{
}

NumericConversionError::NumericConversionError(const QString& text, const QString& message)
    : std::invalid_argument(message.toStdString()), m_text(text)
{
}

Currency Currency::fromDouble(double v)
{
    if (!std::isfinite(v))
        throw std::out_of_range("Currency: not a finite number");
    // std::round rounds half away from zero: 12.34565 times 10000 is about 123456.5, which gives
    // 123457.
    const double r = std::round(v * double(kScale));
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // The lower test is strict, so exactly -2^63 still fits qint64.
    if (r >= kLimit || r < -kLimit)
        throw std::out_of_range("Currency: value out of range");
    return Currency{qint64(r)};
}

NumericEditCore::NumericEditCore(const QLocale& locale)
{
    setLocale(locale);
}

void NumericEditCore::setDecimals(int d)
{
    // For example, 12 becomes 9 and -1 becomes 0.
    m_decimals = qBound(0, d, 9);
}

void NumericEditCore::setLocale(const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    // Only the first character of the locale's decimal point is used, and '.' when it has none.
    m_separator = point.isEmpty() ? QChar(u'.') : point.at(0);
}

QString NumericEditCore::formatMask() const
{
    if (m_decimals == 0)
        return QStringLiteral("0");
    return QStringLiteral("0.") + QString(m_decimals, u'0');
}

QString NumericEditCore::format(double v) const
{
    // Rounded on the shortest decimal form of v, half away from zero, so
    // that 1.005 (binary 1.00499...) shows as 1,01 the way it was written.
    if (!std::isfinite(v))
        return {};
    // With 'f' and FloatingPointShortest the text has no exponent and the fewest digits that read
    // back as v, so 1.005 gives "1.005".
    QString s = QString::number(std::fabs(v), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = s.indexOf(u'.');
    QString intDigits = point < 0 ? s : s.left(point);
    QString frac = point < 0 ? QString() : s.mid(point + 1);
    const int D = m_decimals;
    if (frac.size() <= D) {
        frac += QString(D - frac.size(), u'0');
    } else {
        const bool up = frac.at(D) >= u'5';
        frac.truncate(D);
        if (up) {
            // The carry runs over integer and decimal digits together: 9.996 with two decimals
            // gives "999", which becomes "000" and then "1000", split into "10" and "00", so
            // "10,00".
            QString digits = intDigits + frac;
            qsizetype i = digits.size() - 1;
            for (; i >= 0; --i) {
                if (digits[i] == u'9') {
                    digits[i] = u'0';
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0)
                digits.prepend(u'1');
            intDigits = digits.left(digits.size() - D);
            frac = digits.right(D);
        }
    }
    QString out = intDigits;
    if (D > 0)
        out += m_separator + frac;
    // A negative value that rounds to all zeros, such as -0.004 with two decimals, loses its sign
    // and shows as "0,00".
    bool allZero = true;
    for (const QChar ch : intDigits + frac)
        if (ch != u'0')
            allZero = false;
    if (v < 0 && !allZero)
        out.prepend(u'-');
    return out;
}

QString NumericEditCore::format(Currency v) const
{
    const bool negative = v.tenThousandths < 0;
    // The magnitude, also of the most negative value.
    quint64 u = negative ? quint64(0) - quint64(v.tenThousandths) : quint64(v.tenThousandths);
    QString digits; // all digits of the rounded magnitude, the last m_decimals are decimals
    if (m_decimals >= 4) {
        // Four or more decimals need no rounding: 123456 with six decimals becomes "12345600",
        // shown as "12,345600".
        digits = QString::number(u) + QString(m_decimals - 4, u'0');
    } else {
        quint64 divisor = 1;
        for (int i = m_decimals; i < 4; ++i)
            divisor *= 10;
        quint64 q = u / divisor;
        // With two decimals the divisor is 100: 123456 gives 1234 with remainder 56, and 112 >=
        // 100 rounds it up to 1235, shown as "12,35".
        if ((u % divisor) * 2 >= divisor)
            ++q;
        digits = QString::number(q);
    }
    if (digits.size() <= m_decimals)
        digits = QString(m_decimals + 1 - digits.size(), u'0') + digits;
    QString s = digits.left(digits.size() - m_decimals);
    if (m_decimals > 0)
        s += m_separator + digits.right(m_decimals);
    bool allZero = true;
    for (const QChar ch : digits)
        if (ch != u'0')
            allZero = false;
    if (negative && !allZero)
        s.prepend(u'-');
    return s;
}

QString NumericEditCore::normalised(const QString& text, bool* hasExponent) const
{
    const QString t = text.trimmed();
    QString out;
    qsizetype i = 0;
    const qsizetype n = t.size();
    // A '+' sign is dropped; a '-' is kept.
    if (i < n && (t[i] == u'-' || t[i] == u'+')) {
        if (t[i] == u'-')
            out += u'-';
        ++i;
    }
    int mantissaDigits = 0;
    while (i < n && isDigit(t[i])) {
        out += t[i++];
        ++mantissaDigits;
    }
    // The locale separator becomes '.'. Digits may stand on either side alone: ",5" gives ".5",
    // while "," alone has no mantissa digit and is rejected.
    if (i < n && t[i] == m_separator) {
        out += u'.';
        ++i;
        while (i < n && isDigit(t[i])) {
            out += t[i++];
            ++mantissaDigits;
        }
    }
    // hasExponent is not touched on this early return, so callers set it to false first.
    if (mantissaDigits == 0)
        return {};
    *hasExponent = false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        out += u'e';
        ++i;
        if (i < n && (t[i] == u'-' || t[i] == u'+'))
            out += t[i++];
        int expDigits = 0;
        while (i < n && isDigit(t[i])) {
            out += t[i++];
            ++expDigits;
        }
        if (expDigits == 0)
            return {};
        *hasExponent = true;
    }
    // Any character left over, such as a '.' standing for the separator, rejects the whole text:
    // "-12,5e3" gives "-12.5e3", but "12.5" gives empty.
    if (i != n)
        return {};
    return out;
}

double NumericEditCore::toDouble(const QString& text) const
{
    bool exponent = false;
    const QString c = normalised(text, &exponent);
    bool ok = false;
    // An empty parse leaves ok false and throws, so a blank text is not read as 0. Infinite
    // results fail the isfinite test.
    const double d = c.isEmpty() ? 0.0 : c.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw NumericConversionError(text);
    return d;
}

Currency NumericEditCore::toCurrency(const QString& text) const
{
    bool exponent = false;
    const QString c = normalised(text, &exponent);
    if (c.isEmpty())
        throw NumericConversionError(text);
    // With an exponent the value goes through double, so it is not exact; a range error from
    // fromDouble becomes a conversion error.
    if (exponent) {
        try {
            return Currency::fromDouble(toDouble(text));
        } catch (const std::out_of_range&) {
            throw NumericConversionError(text);
        }
    }
    // Exact: integer digits, four decimals, the fifth rounds half away from
    // zero.
    const bool negative = c.startsWith(u'-');
    const QString body = negative ? c.mid(1) : c;
    const qsizetype point = body.indexOf(u'.');
    const QString intDigits = point < 0 ? body : body.left(point);
    const QString fracDigits = point < 0 ? QString() : body.mid(point + 1);
    qint64 raw = 0;
    // raw = raw * 10 + digit; false once either step overflows qint64.
    auto push = [&](int digit) {
        return !qMulOverflow(raw, qint64(10), &raw) && !qAddOverflow(raw, qint64(digit), &raw);
    };
    bool ok = true;
    for (const QChar ch : intDigits)
        ok = ok && push(ch.unicode() - u'0');
    // Exactly four decimals are taken, a shorter fraction padded with zeros: "12,3" gives 12 and
    // then 3, 0, 0, 0, which is 123000.
    for (int i = 0; i < 4; ++i)
        ok = ok && push(i < fracDigits.size() ? fracDigits[i].unicode() - u'0' : 0);
    // Only the fifth decimal decides rounding: "0,00005" gives 1, while "0,000049" gives 0. The
    // sign is applied after rounding the magnitude, so rounding is away from zero.
    if (ok && fracDigits.size() > 4 && fracDigits[4] >= u'5')
        ok = !qAddOverflow(raw, qint64(1), &raw);
    if (!ok)
        throw NumericConversionError(text);
    return Currency{negative ? -raw : raw};
}

int NumericEditCore::toInteger(const QString& text) const
{
    // Truncation is towards zero: "-3,7" gives -3. The range test uses the truncated double.
    const double t = std::trunc(toDouble(text));
    if (t < double(INT_MIN) || t > double(INT_MAX))
        throw NumericConversionError(
            text, QStringLiteral("'%1' nie mieści się w zakresie liczby całkowitej").arg(text));
    return int(t);
}

double NumericEditCore::value(const QString& text) const
{
    if (m_brakMinus && text == u"-")
        return -1;
    return toDouble(text);
}

QString NumericEditCore::textForValue(double v) const
{
    if (m_brakMinus && v < 0)
        return QStringLiteral("-");
    return format(v);
}

QString NumericEditCore::reformat(const QString& text) const
{
    if (m_brakMinus && text == u"-")
        return text;
    try {
        return format(toDouble(text));
    } catch (const NumericConversionError&) {
        return text;
    }
}

void NumericEditCore::editInserts(NumericEditState& s, QChar k) const
{
    // The plain edit box inserts at the caret and keeps to the maximum length.
    if (s.text.size() >= m_maxLength)
        return;
    s.text.insert(s.cursor, k);
    place(s, s.cursor + 1);
}

void NumericEditCore::removeChar(NumericEditState& s, Removal how) const
{
    // a: the position (from 1) of the character to remove.
    const int a = how == Removal::Backspace ? s.cursor : s.cursor + 1;
    if (m_brakMinus && hasMinus(s.text)) {
        // A missing value turns into 0 first; the removal goes on from there.
        s.text = format(0.0);
        place(s, 0);
    }
    QString& t = s.text;
    const int L = int(t.size());
    const int D = m_decimals;
    // Backspace at position 0 or Delete at the end does nothing.
    if (a <= 0 || a >= L + 1)
        return;
    if (D == 0) {
        // A last digit becomes 0 instead of going: Backspace after "5" gives "0", and after "-5"
        // gives "-0".
        if (a == 2 && L == 2 && hasMinus(t)) {
            t = QStringLiteral("-0");
            place(s, 1);
        } else if (a == 1 && L == 1) {
            t = QStringLiteral("0");
            place(s, 1);
        } else {
            t.remove(a - 1, 1);
            place(s, a - 1);
        }
        return;
    }
    const qsizetype sep = t.indexOf(m_separator);
    const int intLen = int(sep < 0 ? t.size() : sep);
    // Removing the first decimal of "12,34" (a = 4, L - D = 3) gives "12,4" and then "12,40", with
    // the caret at 3.
    if (a > L - D) {
        // A decimal: the following ones move left, a 0 comes in at the end.
        t.remove(a - 1, 1);
        t.append(u'0');
        place(s, a - 1);
    } else if (a == L - D) {
        // The separator stays; the caret jumps over it.
        place(s, how == Removal::Delete ? L - D : L - D - 1);
    } else if (a == 2 && intLen == 2 && hasMinus(t)) {
        t = QStringLiteral("-0") + t.mid(2);
        place(s, 1);
    } else if (a == 1 && intLen == 1) {
        t = QStringLiteral("0") + t.mid(1);
        place(s, 1);
    } else {
        t.remove(a - 1, 1);
        place(s, a - 1);
    }
}

void NumericEditCore::removeSelection(NumericEditState& s) const
{
    if (!s.hasSelection())
        return;
    // Backspace runs n times from the selection's end: in "12,34" with "2,3" selected, the '3'
    // becomes a trailing 0, the caret skips the separator, the '2' goes, and the result is "1,40".
    const int n = s.selectionEnd() - s.selectionStart();
    place(s, s.selectionEnd());
    for (int i = 0; i < n; ++i)
        removeChar(s, Removal::Backspace);
}

void NumericEditCore::deleteKey(NumericEditState& s) const
{
    if (m_readOnly)
        return;
    if (s.hasSelection())
        removeSelection(s);
    else
        removeChar(s, Removal::Delete);
}

QString NumericEditCore::cut(NumericEditState& s) const
{
    if (m_readOnly || !s.hasSelection())
        return {};
    const QString taken = s.selectedText();
    removeSelection(s);
    return taken;
}

void NumericEditCore::paste(NumericEditState& s, const QString& clipboard) const
{
    if (m_readOnly)
        return;
    removeSelection(s);
    for (const QChar ch : clipboard) {
        // A line break or another control character in the clipboard is
        // no key the user pressed: it must not act as Enter, Backspace or
        // another paste.
        if (ch.unicode() < 32 || ch.unicode() == 127)
            continue;
        typeChar(s, ch);
    }
}

NumericEditCore::Outcome NumericEditCore::typeChar(NumericEditState& s, QChar k) const
{
    // Enter and Escape belong to the window (default and cancel buttons);
    // neither touches the text, not even a selection.
    if (k == QChar(kEnter) || k == QChar(kEscape))
        return Outcome::Done;
    // A read-only box leaves the key to the plain edit box.
    if (m_readOnly)
        return Outcome::ToEdit;

    const int D = m_decimals;

    // A missing value is replaced by the first digit typed; every other key
    // is swallowed.
    if (m_brakMinus && hasMinus(s.text)) {
        if (isDigit(k)) {
            s.text = textForValue(k.unicode() - u'0');
            place(s, 0);
        }
        return Outcome::Done;
    }

    // These three are only reached outside missing-value mode; on "-" they are swallowed above.
    if (k == QChar(kCtrlC))
        return Outcome::Copy;
    if (k == QChar(kCtrlV))
        return Outcome::Paste;
    if (k == QChar(kCtrlX))
        return Outcome::Cut;

    // The separator keeps the selection's text and moves the caret to its start. Every other key,
    // a rejected one too, removes the selection first.
    if (k == m_separator)
        place(s, s.selectionStart());
    else
        removeSelection(s);

    // consumed marks a key that no branch below handles: anything but Backspace, '-', a digit or
    // the separator.
    bool consumed = !(k == QChar(kBackspace) || k == u'-' || isDigit(k) || k == m_separator) ||
                    k.unicode() > 255;
    // A '0' at the very start is ignored, so no leading zero is put in front of other digits.
    if (k == u'0' && s.cursor == 0)
        consumed = true;
    if (k == m_separator && D == 0)
        consumed = true;

    // With neither missing-value mode nor a negative minimum, '-' is only swallowed.
    if (k == u'-') {
        if (m_brakMinus) {
            s.text = QStringLiteral("-");
            place(s, 0);
        } else if (m_minValue < 0) {
            if (!hasMinus(s.text)) {
                s.text.prepend(u'-');
                place(s, s.cursor + 1);
            } else {
                s.text.remove(0, 1);
                place(s, s.cursor - 1);
            }
        }
        consumed = true;
    }

    const int L = int(s.text.size());
    // Nothing can be typed after the last decimal.
    if (s.cursor == L && k != QChar(kBackspace) && k != m_separator && D > 0)
        consumed = true;
    // The separator key jumps to the first decimal.
    if (k == m_separator) {
        // "123,45" has L = 6 and D = 2, so the caret goes to 4, before the first decimal.
        place(s, L - D);
        consumed = true;
    }
    // Never before the sign.
    if (hasMinus(s.text) && s.cursor == 0)
        place(s, 1);

    if (consumed)
        return Outcome::Done;

    if (k == QChar(kBackspace)) {
        removeChar(s, Removal::Backspace);
        return Outcome::Done;
    }

    // A digit.
    QString& t = s.text;
    const int c = s.cursor;
    // A lone leading zero is replaced, not pushed right: "0,00" with the caret at 1 and '5' typed
    // gives "5,00", caret 1.
    const bool leadingZeroAfterSign = c <= 2 && hasMinus(t) && t.size() >= 2 && t[1] == u'0';
    const bool leadingZero = c <= 1 && !t.isEmpty() && t[0] == u'0';
    if (D > 0) {
        if (leadingZeroAfterSign) {
            t = QStringLiteral("-") + k + t.mid(2);
            place(s, 2);
        } else if (leadingZero) {
            t = k + t.mid(1);
            place(s, 1);
        } else if (c >= L - D) {
            // Among the decimals: overwrite.
            if (c < L)
                t[c] = k;
            place(s, c + 1);
        } else if (c == L - D - 1) {
            // Just before the separator the digit goes through editInserts, which applies
            // m_maxLength: "12,00" with the caret at 2 and '5' typed gives "125,00".
            editInserts(s, k);
        } else {
            t.insert(c, k);
            place(s, c + 1);
        }
    } else {
        if (leadingZeroAfterSign) {
            t = QStringLiteral("-") + k;
            place(s, 2);
        } else if (leadingZero) {
            t = k;
            place(s, 1);
        } else {
            // Without decimals every other digit is inserted at the caret, within m_maxLength.
            editInserts(s, k);
        }
    }
    return Outcome::Done;
}

} // namespace trelix
