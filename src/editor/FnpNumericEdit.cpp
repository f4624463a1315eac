/*
 * A QLineEdit for numbers whose every text change goes through NumericEditCore. Each edit path
 * (typed keys, committed input-method text, delete, cut, paste) captures the text, cursor and
 * anchor as a NumericEditState, lets the core change it, and writes it back through apply, which
 * emits textEdited only when the text actually changed. Paths that would skip the core (drops,
 * middle-button paste, the stock context menu, undo and other editing shortcuts) are turned off or
 * ignored. onTextChanged emits validChange for a value inside min..max, and focusOutEvent emits
 * invalidEntry when focus leaves with a value outside the range or no number at all.
 */
#include "editor/FnpNumericEdit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QtNumeric>

#include <cmath>

namespace trelix {

namespace {

// Keys that only move the caret or the selection: the plain edit box
// handles them.
bool isNavigation(QKeyEvent* e)
{
    // The table is static, so it is built only on the first call.
    static const QKeySequence::StandardKey kMoves[] = {
        QKeySequence::MoveToNextChar,
        QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfBlock,
        QKeySequence::MoveToEndOfBlock,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfBlock,
        QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,
        QKeySequence::SelectAll,
        QKeySequence::Deselect,
    };
    for (const auto k : kMoves)
        if (e->matches(k))
            return true;
    // The arrow, Home and End keys count as navigation even when they match none of the standard
    // sequences above.
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

bool isPrintable(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar ch : text)
        if (ch.unicode() < 32 || ch.unicode() == 127)
            return false;
    return true;
}

} // namespace

// The core is built with the default locale current at construction.
TFnpNumericEdit::TFnpNumericEdit(QWidget* parent) : QLineEdit(parent), m_core(QLocale())
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A drop would put any text into the box past the rules.
    setAcceptDrops(false);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(this, &QLineEdit::textChanged, this, &TFnpNumericEdit::onTextChanged);
    // textChanged is connected first, so even this initial text passes through onTextChanged.
    setText(m_core.textForValue(0));
}

QSize TFnpNumericEdit::sizeHint() const
{
    // Only the width is fixed at 73; the height follows QLineEdit.
    return QSize(73, QLineEdit::sizeHint().height());
}

void TFnpNumericEdit::setDecimals(int d)
{
    m_core.setDecimals(d);
    // The flag makes onTextChanged skip the text change caused purely by reformatting.
    m_quietReformat = true;
    setText(m_core.reformat(text()));
    m_quietReformat = false;
}

void TFnpNumericEdit::setMaxValue(double v)
{
    // The maximum is kept only for this class's range checks; the minimum below is also handed to
    // the core.
    m_maxValue = v;
}

void TFnpNumericEdit::setMinValue(double v)
{
    m_minValue = v;
    m_core.setMinValue(v);
}

void TFnpNumericEdit::setBrakMinus(bool on)
{
    if (on == m_core.brakMinus())
        return;
    m_core.setBrakMinus(on);
    update();
}

double TFnpNumericEdit::value() const
{
    return m_core.value(text());
}

double TFnpNumericEdit::valueOrNaN() const
{
    try {
        // A conversion error becomes NaN here instead of propagating.
        return value();
    } catch (const NumericConversionError&) {
        return qQNaN();
    }
}

void TFnpNumericEdit::setValue(double v)
{
    // NaN and infinities are ignored and leave the text as it is.
    if (!std::isfinite(v))
        return;
    const QString t = m_core.textForValue(v);
    // Setting the same text again would fire textChanged for nothing.
    if (t != text())
        setText(t);
}

double TFnpNumericEdit::asFloat() const
{
    return m_core.toDouble(text());
}

int TFnpNumericEdit::asInteger() const
{
    return m_core.toInteger(text());
}

Currency TFnpNumericEdit::asCurrency() const
{
    return m_core.toCurrency(text());
}

void TFnpNumericEdit::setAsFloat(double v)
{
    if (std::isfinite(v))
        setText(m_core.format(v));
}

void TFnpNumericEdit::setAsInteger(int v)
{
    setText(m_core.format(double(v)));
}

void TFnpNumericEdit::setAsCurrency(Currency v)
{
    setText(m_core.format(v));
}

NumericEditState TFnpNumericEdit::state() const
{
    NumericEditState s;
    s.text = text();
    s.cursor = cursorPosition();
    s.anchor = s.cursor;
    if (hasSelectedText()) {
        const int start = selectionStart();
        const int end = start + selectionLength();
        // The anchor is the selection end away from the cursor: with a selection from 2 to 5 and
        // the cursor at 2, the anchor is 5.
        s.anchor = s.cursor == start ? end : start;
    }
    return s;
}

void TFnpNumericEdit::apply(const NumericEditState& s)
{
    const bool changed = text() != s.text;
    if (changed)
        setText(s.text);
    // Deselecting first matters: a negative length in setSelection selects backwards, so anchor 5
    // with cursor 2 gives setSelection(5, -3) and leaves the cursor at 2.
    deselect();
    if (s.hasSelection())
        setSelection(s.anchor, s.cursor - s.anchor);
    else
        setCursorPosition(s.cursor);
    if (changed)
        emit textEdited(s.text);
}

void TFnpNumericEdit::typeChar(QChar k)
{
    // The core is told the current read-only state before each edit, because it can change at any
    // time.
    m_core.setReadOnly(isReadOnly());
    NumericEditState s = state();
    // Only Done writes a state back; the clipboard outcomes go through the methods below, which
    // repeat the read-only check.
    switch (m_core.typeChar(s, k)) {
    case NumericEditCore::Outcome::Done:
        apply(s);
        break;
    case NumericEditCore::Outcome::ToEdit:
        break;
    case NumericEditCore::Outcome::Copy:
        copy();
        break;
    case NumericEditCore::Outcome::Cut:
        cut();
        break;
    case NumericEditCore::Outcome::Paste:
        paste();
        break;
    }
}

void TFnpNumericEdit::deleteKey()
{
    m_core.setReadOnly(isReadOnly());
    NumericEditState s = state();
    m_core.deleteKey(s);
    apply(s);
}

void TFnpNumericEdit::cut()
{
    if (isReadOnly())
        return;
    m_core.setReadOnly(false);
    NumericEditState s = state();
    // When nothing was cut, the clipboard and the text stay untouched.
    const QString taken = m_core.cut(s);
    if (taken.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(taken);
    apply(s);
}

void TFnpNumericEdit::paste()
{
    if (isReadOnly())
        return;
    m_core.setReadOnly(false);
    NumericEditState s = state();
    m_core.paste(s, QGuiApplication::clipboard()->text());
    apply(s);
}

void TFnpNumericEdit::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    // Enter and Escape go to the window (default and cancel buttons); the
    // plain edit box reports Enter (returnPressed) and passes both on.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (key == Qt::Key_Delete) {
        // Also with Shift: Delete, not cut.
        deleteKey();
        e->accept();
        return;
    }
    if (isReadOnly()) {
        // The plain read-only box copies and moves the caret and changes
        // nothing; cut and paste do nothing at all.
        if (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste))
            e->accept();
        else
            QLineEdit::keyPressEvent(e);
        return;
    }
    // k stays null unless the key is a clipboard shortcut, Backspace, or the keypad decimal key.
    QChar k;
    if (e->matches(QKeySequence::Copy))
        k = QChar(NumericEditCore::kCtrlC);
    else if (e->matches(QKeySequence::Paste))
        k = QChar(NumericEditCore::kCtrlV);
    else if (e->matches(QKeySequence::Cut))
        k = QChar(NumericEditCore::kCtrlX);
    else if (key == Qt::Key_Backspace)
        // Ctrl+Backspace types DEL (127), which the rules refuse.
        k = (e->modifiers() & Qt::ControlModifier) ? QChar(127)
                                                   : QChar(NumericEditCore::kBackspace);
    else if ((e->modifiers() & Qt::KeypadModifier) &&
             (key == Qt::Key_Period || key == Qt::Key_Comma))
        // The keypad's decimal key types the locale's separator.
        k = m_core.separator();
    if (!k.isNull()) {
        typeChar(k);
        e->accept();
        return;
    }
    if (isNavigation(e)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString text = e->text();
    if (isPrintable(text)) {
        // Each character of a multi-character key text goes through the rules on its own.
        for (const QChar ch : text)
            typeChar(ch);
        e->accept();
        return;
    }
    // Undo, redo, word deletion and other editing shortcuts would change
    // the text past the rules: they are not ours to handle.
    e->ignore();
}

void TFnpNumericEdit::inputMethodEvent(QInputMethodEvent* e)
{
    if (isReadOnly()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    // Only committed text counts, character by character as if typed.
    for (const QChar ch : e->commitString())
        if (ch.unicode() >= 32 && ch.unicode() != 127)
            typeChar(ch);
    e->accept();
}

void TFnpNumericEdit::focusInEvent(QFocusEvent* e)
{
    const bool hadSelection = hasSelectedText();
    QLineEdit::focusInEvent(e);
    // For mouse, window activation and popup focus, QLineEdit's own selection stands; for other
    // reasons, such as Tab, autoselect selects everything, otherwise a selection that QLineEdit
    // added on focus-in is removed.
    switch (e->reason()) {
    case Qt::MouseFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        break;
    default:
        if (m_autoSelect)
            selectAll();
        else if (!hadSelection && hasSelectedText())
            deselect();
        break;
    }
}

void TFnpNumericEdit::focusOutEvent(QFocusEvent* e)
{
    // Leaving for another control; not a switch to another window or a
    // popup menu.
    const bool leaving =
        e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
    // Equal minimum and maximum switch the check off, and a text of only "-" while brakMinus() is
    // on is not reported.
    if (leaving && m_minValue != m_maxValue && !(brakMinus() && text() == u"-")) {
        bool outside = true;
        try {
            const double v = asFloat();
            outside = v < m_minValue || v > m_maxValue;
        } catch (const NumericConversionError&) {
            // No number at all: not a valid entry either.
        }
        if (outside)
            emit invalidEntry();
    }
    QLineEdit::focusOutEvent(e);
}

void TFnpNumericEdit::mouseReleaseEvent(QMouseEvent* e)
{
    // The middle button pastes the X11 selection past the rules.
    if (e->button() == Qt::MiddleButton) {
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

QMenu* TFnpNumericEdit::createContextMenu()
{
    // Our own menu rather than the edit box's: its cut, paste, delete and
    // undo would change the text past the rules.
    auto* menu = new QMenu(this);
    const bool selected = hasSelectedText();
    const bool editable = !isReadOnly();
    // Each action gets an object name and an enabled state, and its triggered signal runs the
    // given member on this box.
    auto add = [&](const QString& text, const char* name, bool enabled, auto slot) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, slot);
    };
    add(QStringLiteral("Wy&tnij\tCtrl+X"), "edit-cut", editable && selected, &TFnpNumericEdit::cut);
    add(QStringLiteral("&Kopiuj\tCtrl+C"), "edit-copy", selected, &QLineEdit::copy);
    add(QStringLiteral("&Wklej\tCtrl+V"), "edit-paste",
        editable && !QGuiApplication::clipboard()->text().isEmpty(), &TFnpNumericEdit::paste);
    add(QStringLiteral("&Usuń"), "edit-delete", editable && selected, &TFnpNumericEdit::deleteKey);
    menu->addSeparator();
    add(QStringLiteral("Zaznacz &wszystko\tCtrl+A"), "select-all", !text().isEmpty(),
        &QLineEdit::selectAll);
    return menu;
}

void TFnpNumericEdit::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createContextMenu();
    // The menu deletes itself when it closes, because popup returns at once.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void TFnpNumericEdit::onTextChanged()
{
    if (m_quietReformat)
        return;
    try {
        const double v = value();
        // The range is inclusive: with 0..100, a value of 100 emits validChange.
        if (m_minValue <= v && v <= m_maxValue)
            emit validChange();
    } catch (const NumericConversionError&) {
        // No number: not inside the range.
    }
}

} // namespace trelix
