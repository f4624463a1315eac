// TFnpNumericEdit: a numeric edit box with a fixed number of decimals and
// calculator-like caret handling, and a missing-value mode in which a lone
// "-" stands for -1 ("not applicable"). The editor uses it for the ten
// exhaust-emission measurements.
//
// Every key, cut and paste goes through NumericEditCore; the box only
// carries its state. Usable in Designer by promotion from QLineEdit
// (class trelix::TFnpNumericEdit, header editor/FnpNumericEdit.h); the
// settings are the properties below, set as dynamic properties of the
// promoted widget.
#pragma once

#include "editor/NumericEditCore.h"

#include <QLineEdit>

class QMenu;

namespace trelix {

class TFnpNumericEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
    // Reading through the property system never throws: a text that is no
    // number reads as NaN there. value() throws.
    Q_PROPERTY(double value READ valueOrNaN WRITE setValue STORED false)
    Q_PROPERTY(bool brakMinus READ brakMinus WRITE setBrakMinus)
    Q_PROPERTY(bool autoSelect READ autoSelect WRITE setAutoSelect)
    // Shadows QLineEdit's: see setMaxLength.
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)
    Q_PROPERTY(QString version READ version WRITE setVersion STORED false)
    // Alignment is QLineEdit's own property "alignment"; this box starts
    // right-aligned.

public:
    static constexpr const char* kVersion = "1.00.09";

    explicit TFnpNumericEdit(QWidget* parent = nullptr);

    // 0 to 9 (clamped); re-writes the current number with the new mask.
    int decimals() const { return m_core.decimals(); }
    void setDecimals(int d);
    // "0", or "0." with one "0" per decimal.
    QString formatMask() const { return m_core.formatMask(); }

    // The range: validChange() after a change that leaves Value inside it,
    // invalidEntry() on leaving the box outside it (only when the bounds
    // differ). Both 0 by default.
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double v);
    double minValue() const { return m_minValue; }
    void setMinValue(double v);

    // Missing-value mode: the text "-" alone means -1, the "-" key turns
    // the box into it and the first digit typed replaces it.
    bool brakMinus() const { return m_core.brakMinus(); }
    void setBrakMinus(bool on);

    // -1 for "-" in missing-value mode, else the text as a number. Throws
    // NumericConversionError for a text that is no number.
    double value() const;
    // "-" for a negative v in missing-value mode, else v with the mask;
    // the text is written only when it changes. NaN and infinities are
    // ignored.
    void setValue(double v);

    // The text as a number, without the "-" rule; throw
    // NumericConversionError. asInteger truncates towards zero (and throws
    // outside int); asCurrency converts exactly to four decimals.
    double asFloat() const;
    int asInteger() const;
    Currency asCurrency() const;
    // The text becomes v written with the mask (also for negative v).
    void setAsFloat(double v);
    void setAsInteger(int v);
    void setAsCurrency(Currency v);

    // Select the whole text when the box is entered other than by a mouse
    // click. On by default.
    bool autoSelect() const { return m_autoSelect; }
    void setAutoSelect(bool on) { m_autoSelect = on; }

    // The maximum length limits only the digits that the plain edit box
    // inserts by itself (after the last integer digit, or in a box without
    // decimals); texts built by the editing rules and by setText are not
    // cut. This hides QLineEdit::setMaxLength, whose limit stays at its
    // default: call it through this class (uic does).
    int maxLength() const { return m_core.maxLength(); }
    void setMaxLength(int n) { m_core.setMaxLength(n); }

    QString version() const { return QString::fromLatin1(kVersion); }
    void setVersion(const QString&) {}

    QSize sizeHint() const override;

    // The context menu: cut, copy, paste, delete (through the rules) and
    // select all; no undo. The actions are named edit-cut, edit-copy,
    // edit-paste, edit-delete and select-all. The box is its parent.
    QMenu* createContextMenu();

    // For tests and tools: the editing rules as configured for this box.
    const NumericEditCore& core() const { return m_core; }

public slots:
    // Cut and paste by the editing rules (QLineEdit's own would bypass
    // them). Hide QLineEdit::cut and QLineEdit::paste; the keyboard and
    // the context menu use these.
    void cut();
    void paste();

signals:
    // After a change of the text that leaves minValue <= value <= maxValue.
    void validChange();
    // On leaving the box when minValue != maxValue and asFloat lies outside
    // the range, or the text is no number at all.
    void invalidEntry();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    NumericEditState state() const;
    // Shows the state; textEdited() follows when a user action changed the
    // text.
    void apply(const NumericEditState& s);
    void typeChar(QChar k);
    void deleteKey();
    void onTextChanged();
    double valueOrNaN() const;

    NumericEditCore m_core;
    double m_maxValue = 0;
    double m_minValue = 0;
    bool m_autoSelect = true;
    bool m_quietReformat = false;
};

} // namespace trelix
