// The editing rules of the numeric edit box (TFnpNumericEdit), kept apart
// from the widget: a plain value class that takes the box's text, caret and
// selection and a key, and returns the new text, caret and selection. The
// widget feeds its key events through it; tests drive it directly.
#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <stdexcept>

namespace trelix {

// A text that is not a number was read as one (Value, AsFloat, AsInteger,
// AsCurrency). what() is the Polish message in UTF-8.
class NumericConversionError : public std::invalid_argument
{
public:
    // "'<text>' nie jest poprawną wartością liczbową"
    explicit NumericConversionError(const QString& text);
    NumericConversionError(const QString& text, const QString& message);

    // The text that failed to convert.
    QString text() const { return m_text; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QString m_text;
};

// Money-style fixed point with four decimals: the value times 10,000 in a
// signed 64-bit integer, so 12,3456 is 123456 and the range is
// ±922 337 203 685 477,5807. Conversions from text are exact (no binary
// floating point in between); a fifth or later decimal rounds half away
// from zero.
struct Currency {
    static constexpr qint64 kScale = 10000;

    qint64 tenThousandths = 0;

    static constexpr Currency fromTenThousandths(qint64 v) { return Currency{v}; }
    // Rounds to the nearest ten-thousandth; throws std::out_of_range outside
    // the range above or for NaN and infinities.
    static Currency fromDouble(double v);
    double toDouble() const { return double(tenThousandths) / double(kScale); }

    friend constexpr bool operator==(Currency a, Currency b) = default;
};

// Where the caret and the selection of a box stand. Positions count
// characters from 0 (before the first one). The selection runs between
// anchor and cursor; there is none when they are equal. The caret is
// always the cursor end.
struct NumericEditState {
    QString text;
    int cursor = 0;
    int anchor = 0;

    bool hasSelection() const { return anchor != cursor; }
    int selectionStart() const { return qMin(anchor, cursor); }
    int selectionEnd() const { return qMax(anchor, cursor); }
    QString selectedText() const
    {
        return text.mid(selectionStart(), selectionEnd() - selectionStart());
    }
    friend bool operator==(const NumericEditState&, const NumericEditState&) = default;
};

class NumericEditCore
{
public:
    // What the caller has to do after a typed character.
    enum class Outcome {
        Done,   // the state holds the result (possibly unchanged)
        ToEdit, // leave the key to the plain edit box (read-only box)
        Copy,   // Ctrl+C: copy the selection
        Cut,    // Ctrl+X: run cut()
        Paste,  // Ctrl+V: run paste() with the clipboard text
    };

    static constexpr char16_t kBackspace = 8;
    static constexpr char16_t kEnter = 13;
    static constexpr char16_t kEscape = 27;
    static constexpr char16_t kCtrlC = 3;
    static constexpr char16_t kCtrlV = 22;
    static constexpr char16_t kCtrlX = 24;
    static constexpr int kNoMaxLength = 32767;

    // Uses the decimal separator of the given locale (the default locale,
    // QLocale(), unless told otherwise).
    explicit NumericEditCore(const QLocale& locale = QLocale());

    // --- settings

    // 0 to 9; values outside are clamped.
    void setDecimals(int d);
    int decimals() const { return m_decimals; }
    // Missing-value mode: the text "-" alone stands for -1.
    void setBrakMinus(bool on) { m_brakMinus = on; }
    bool brakMinus() const { return m_brakMinus; }
    // The sign key toggles the sign only when the lower bound is negative.
    void setMinValue(double v) { m_minValue = v; }
    double minValue() const { return m_minValue; }
    // Limits only the digits that the plain edit box inserts itself; the
    // texts that the rules build are not cut.
    void setMaxLength(int n) { m_maxLength = qMax(0, n); }
    int maxLength() const { return m_maxLength; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool readOnly() const { return m_readOnly; }
    void setLocale(const QLocale& locale);

    QChar separator() const { return m_separator; }
    // "0" without decimals, else "0." and one "0" per decimal ("0.00").
    QString formatMask() const;

    // --- numbers and texts

    // The value written with the mask: the locale's separator, no group
    // separators, rounded half away from zero on the shortest decimal form
    // of v (1.005 gives 1,01); never "-0,00". Empty for NaN and infinities.
    QString format(double v) const;
    QString format(Currency v) const;
    // The text as a number: optional blanks, an optional sign, digits with
    // at most one separator (the locale's; a "." is not accepted in its
    // place), an optional exponent. Throws NumericConversionError.
    double toDouble(const QString& text) const;
    Currency toCurrency(const QString& text) const;
    // AsFloat truncated towards zero; throws NumericConversionError also
    // when it does not fit an int.
    int toInteger(const QString& text) const;
    // Value: -1 for "-" in missing-value mode, else toDouble.
    double value(const QString& text) const;
    // The text that Value := v writes: "-" for a negative v in missing-value
    // mode, else format(v).
    QString textForValue(double v) const;
    // The text after a change of decimals: the number re-written with the
    // mask. A text that is no number (also "-" in missing-value mode) stays.
    QString reformat(const QString& text) const;

    // --- editing

    // A typed character. Enter and Escape never change anything: the widget
    // hands them to the window that holds it.
    Outcome typeChar(NumericEditState& s, QChar k) const;
    // The Delete key: removes the selection, or the character after the
    // caret. Nothing in a read-only box.
    void deleteKey(NumericEditState& s) const;
    // Removes the selection the way Backspace removes characters, once per
    // selected character.
    void removeSelection(NumericEditState& s) const;
    // Cut: returns the selected text (empty when nothing is selected) and
    // removes it. A read-only box keeps its text and returns nothing.
    QString cut(NumericEditState& s) const;
    // Paste: removes the selection, then types every character of the
    // clipboard text. Control characters (line breaks, tabs and the like)
    // are skipped. Nothing happens in a read-only box.
    void paste(NumericEditState& s, const QString& clipboard) const;

private:
    enum class Removal { Backspace, Delete };
    void removeChar(NumericEditState& s, Removal how) const;
    void editInserts(NumericEditState& s, QChar k) const;
    // Parses the text into a C-locale number text; empty when it is none.
    QString normalised(const QString& text, bool* hasExponent) const;

    int m_decimals = 2;
    bool m_brakMinus = false;
    double m_minValue = 0;
    int m_maxLength = kNoMaxLength;
    bool m_readOnly = false;
    QChar m_separator = u',';
};

} // namespace trelix
