// The editor's input widgets: the editing rules of the numeric box driven
// directly (caret, selection, separator, sign, missing value, cut and paste),
// its conversions and formatting, the box itself under real key events and
// the clipboard, its range signals, the keyboard read-only combo box, and
// the typing limit of the plain boxes.
#include "editor/ComboBoxKB.h"
#include "editor/FnpNumericEdit.h"
#include "editor/NumericEditCore.h"
#include "editor/LimitWpisywania.h"
#include "editor/WielkieLitery.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>

using namespace trelix;

namespace {

// Settings of a box for the rule table.
struct Opcje {
    // Digits after the separator; 2 is what newBox expects of a fresh box, so kDwa, which keeps
    // every default, stands for an untouched box.
    int decimals = 2;
    // When true, the lone "-" is the missing value: the rows show a minus replacing the whole
    // number, a digit replacing the minus, and valueReadsText reading "-" as -1.
    bool brakMinus = false;
    // Only a negative bound lets the minus key toggle the sign (kMinus, kCalkMinus); with 0 and
    // brakMinus false the minus is refused.
    double minValue = 0;
    // kNoMaxLength leaves the rules' length limit off; the rows with 3, 4 or 5 show where the
    // limit holds and where it does not.
    int maxLength = NumericEditCore::kNoMaxLength;
    // With readOnly every editing key, cut and paste leaves text, selection and clipboard as they
    // were; only copy still works.
    bool readOnly = false;
};

// Designated initializers name only the fields that differ; the rest keep the member defaults
// above, so kDwa is all defaults.
const Opcje kDwa{};                                // two decimals, as a new box
const Opcje kBrak{.brakMinus = true};              // CO, lambda in the editor
const Opcje kMinus{.minValue = -100};              // the sign key toggles
const Opcje kCalk{.decimals = 0};                  // whole numbers
// Limit 3 without decimals: typing or pasting 12345 over a lone 0 keeps only 123.
const Opcje kCalk3{.decimals = 0, .maxLength = 3}; // HC in the editor
const Opcje kCalkMinus{.decimals = 0, .minValue = -100};
const Opcje kCalkBrak{.decimals = 0, .brakMinus = true};
const Opcje kDwa4{.maxLength = 4};                     // CO in the editor
const Opcje kDwa5{.maxLength = 5};                     // lambda in the editor
// The row where "-53" turns 0,00 into 35,00 (five characters) passes this limit of 4, because that
// text comes from replacing the missing value, not from an insertion.
const Opcje kBrak4{.brakMinus = true, .maxLength = 4}; // ECOJal
const Opcje kTylkoOdczyt{.readOnly = true};

// Builds the window-free rule object with the same setters, in the same order, that pole uses on a
// real box, so one Opcje means the same thing in editing and in keys.
NumericEditCore rdzen(const Opcje& o)
{
    // Made by value and returned, so each row gets its own core with no state left from another
    // row.
    NumericEditCore c; // the default locale: Polish in these tests
    c.setDecimals(o.decimals);
    c.setBrakMinus(o.brakMinus);
    c.setMinValue(o.minValue);
    // kNoMaxLength passes through unchanged, turning the limit off.
    c.setMaxLength(o.maxLength);
    c.setReadOnly(o.readOnly);
    return c;
}

// A box state written as its text with "|" for the caret and "[" "]"
// around the selection: "12,|34", "[12,34]|" (caret at the end of the
// selection), "|[12],34" (caret at its start). Without "|" the caret stands
// after "]", or at the end of the text.
NumericEditState stan(const QString& zapis)
{
    // Characters other than the three marks build the text; each mark records the text length
    // reached so far, which is its position.
    NumericEditState s;
    // -1 marks a sign that did not occur in the notation.
    int caret = -1, lewy = -1, prawy = -1;
    for (const QChar ch : zapis) {
        if (ch == u'|')
            caret = int(s.text.size());
        else if (ch == u'[')
            lewy = int(s.text.size());
        else if (ch == u']')
            prawy = int(s.text.size());
        else
            s.text += ch;
    }
    // With a selection the caret is "|" if given, else the "]" end, and the anchor is the other
    // end: "|[12],34" gives caret 0, lewy 0, prawy 2, so cursor 0 and anchor 2.
    if (lewy >= 0) {
        s.cursor = caret >= 0 ? caret : prawy;
        s.anchor = s.cursor == lewy ? prawy : lewy;
    } else {
        // No selection: caret and anchor coincide, at "|" or else after the last character, so
        // "12,34" gives 5.
        s.cursor = s.anchor = caret >= 0 ? caret : int(s.text.size());
    }
    return s;
}

// Writes a state back in the notation of stan; editing compares states through this text, so stan
// and zapis must read each other back.
QString zapis(const NumericEditState& s)
{
    QString out;
    // i runs to text.size() inclusive, because a caret or selection end after the last character
    // sits at that position.
    for (int i = 0; i <= s.text.size(); ++i) {
        if (s.hasSelection()) {
            // A caret at the selection start is written before "[", giving "|[12],34".
            if (i == s.selectionStart())
                out += s.cursor == i ? QStringLiteral("|[") : QStringLiteral("[");
            // A caret at the selection end is written after "]", giving "[12,34]|"; when the caret
            // is at the start this end gets a bare "]".
            if (i == s.selectionEnd())
                out += s.cursor == i ? QStringLiteral("]|") : QStringLiteral("]");
        } else if (i == s.cursor) {
            out += u'|';
        }
        // Marks go before the character at i, so at i == size only marks are written.
        if (i < s.text.size())
            out += s.text.at(i);
    }
    return out;
}

// Key notation of the rule table: every character is typed, "⌦" is the
// Delete key, "✂" and "⎘" are cut and paste from the context menu. Ctrl+C,
// Ctrl+V and Ctrl+X are typed as the characters 3, 22 and 24 and do what
// the box does with them.
const QChar kDelete = u'\u2326';
// nacisnij checks these three before typeChar, so they never reach the rules as typed characters.
const QChar kMenuCut = u'\u2702';
const QChar kMenuPaste = u'\u2398';

// Plays the keys on a state the way the box routes them: Delete and the two menu actions call the
// core directly, every other character goes through typeChar, whose outcome says whether the
// clipboard is read or written. The clipboard is the string schowek, so the system clipboard is
// never touched.
void nacisnij(const NumericEditCore& c, NumericEditState& s, const QString& klawisze,
              QString& schowek)
{
    for (const QChar k : klawisze) {
        if (k == kDelete) {
            c.deleteKey(s);
        } else if (k == kMenuCut) {
            const QString t = c.cut(s);
            // An empty cut, with nothing selected, leaves the clipboard as it was.
            if (!t.isEmpty())
                schowek = t;
        } else if (k == kMenuPaste) {
            c.paste(s, schowek);
        } else {
            // typeChar edits s itself for plain keys; copy, cut and paste come back as outcomes
            // because the clipboard lives outside the core.
            switch (c.typeChar(s, k)) {
            case NumericEditCore::Outcome::Done:
            // No clipboard work for these two; whatever typeChar did to s stands.
            case NumericEditCore::Outcome::ToEdit:
                break;
            case NumericEditCore::Outcome::Copy:
                // Copy takes the selected text of the state, which typeChar left unchanged:
                // "[12],34" with character 3 copies "12".
                schowek = s.selectedText();
                break;
            case NumericEditCore::Outcome::Cut: {
                const QString t = c.cut(s);
                // Same guard as the menu cut: character 24 with no selection keeps the old
                // clipboard.
                if (!t.isEmpty())
                    schowek = t;
                break;
            }
            case NumericEditCore::Outcome::Paste:
                // Pasted text goes through the core's paste, which applies the same per-character
                // rules as typing.
                c.paste(s, schowek);
                break;
            }
        }
    }
}

// Puts a notation state onto a real line edit; setSelection from the anchor with length cursor -
// anchor is negative when the caret is at the start, so the caret ends at the start as in the
// notation.
void ustawStan(QLineEdit& e, const QString& z)
{
    const NumericEditState s = stan(z);
    e.setText(s.text);
    if (s.hasSelection())
        e.setSelection(s.anchor, s.cursor - s.anchor);
    else
        e.setCursorPosition(s.cursor);
}

// Reads a line edit back into the notation, so the key tests compare with the same strings as the
// rule table.
QString stanPola(const QLineEdit& e)
{
    NumericEditState s;
    s.text = e.text();
    s.cursor = s.anchor = e.cursorPosition();
    if (e.hasSelectedText()) {
        const int start = e.selectionStart();
        // QLineEdit gives the selection only as start and length; the anchor is the end away from
        // the caret.
        s.anchor = s.cursor == start ? start + e.selectionLength() : start;
    }
    return zapis(s);
}

// Key events for the data tables: Klawisze().k(Qt::Key_Left).z("9").
struct Klawisze {
    QTestEventList l;
    // Each call appends to l and returns the builder, so rows chain calls such as
    // k(Qt::Key_Left).z("9").
    Klawisze& k(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        l.addKeyClick(key, mods);
        return *this;
    }
    Klawisze& z(const char* text)
    {
        // Each character of the text becomes its own key click.
        l.addKeyClicks(QString::fromLatin1(text));
        return *this;
    }
    operator QTestEventList() const { return l; } // the copy clones the events
};

// The context-menu action of that name, from a menu made now (the menu
// enables its actions for the state at the moment it is made).
void wyzwolZMenu(TFnpNumericEdit& e, const QString& nazwa)
{
    // The menu is owned here and deleted on return, so the action is triggered while its menu
    // still exists.
    std::unique_ptr<QMenu> menu(e.createContextMenu());
    for (QAction* a : menu->actions())
        if (a->objectName() == nazwa) {
            // Only the first action with the name is triggered.
            a->trigger();
            return;
        }
    // An action name the menu lacks fails the current test, naming the action.
    QFAIL(qPrintable(QStringLiteral("no action ") + nazwa));
}

// The window counterpart of rdzen: the same settings in the same order, on a box each test owns
// and drops at its end.
std::unique_ptr<TFnpNumericEdit> pole(const Opcje& o)
{
    auto e = std::make_unique<TFnpNumericEdit>();
    e->setDecimals(o.decimals);
    e->setBrakMinus(o.brakMinus);
    e->setMinValue(o.minValue);
    e->setMaxLength(o.maxLength);
    e->setReadOnly(o.readOnly);
    return e;
}

} // namespace

// Lets Opcje travel in a QTest data column; the aggregate qualifies because it is
// default-constructible and copyable.
Q_DECLARE_METATYPE(Opcje)

class TstWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Rules, without a window.
    void editing_data();
    // Applies the rule rows to a NumericEditCore and a NumericEditState, with the clipboard as a
    // plain string.
    void editing();
    void valueReadsText_data();
    void valueReadsText();
    void conversionErrorIsInvalidArgument();
    void asIntegerTruncates_data();
    void asIntegerTruncates();
    void asCurrencyIsExact_data();
    void asCurrencyIsExact();
    void valueWritesText_data();
    void valueWritesText();
    void currencyWritesText_data();
    void currencyWritesText();
    // Checks that the separator comes from the locale the core or box was made with.
    void separatorFollowsLocale();

    // The numeric box.
    void newBox();
    void decimalsReformat_data();
    void decimalsReformat();
    void propertiesByName();
    void keys_data();
    // Sends real key events to a TFnpNumericEdit and reads the result back in the notation.
    void keys();
    void clipboardShortcuts();
    void readOnlyBoxCopiesOnly();
    void contextMenuFollowsRules();
    // Shows that the length limit applies only to the box's own insertions, not to the missing
    // value turning into a number or to setText.
    void maxLengthLimitsOnlyTheEditsOwnInsertions();
    void inputMethodCommitIsTyped();
    void validChange_data();
    void validChange();
    void invalidEntry_data();
    void invalidEntry();
    void autoSelect_data();
    void autoSelect();
    void enterAndEscapeReachTheDialog_data();
    void enterAndEscapeReachTheDialog();
    void pastedLineBreakPressesNoButton();

    // The combo box.
    void comboReadOnlySwallowsKeys_data();
    void comboReadOnlySwallowsKeys();
    void comboReadOnlyReachesLaterEditPart();

    // The typing limit of a plain box.
    void typingLimit_data();
    // Covers LimitWpisywania on a plain QLineEdit with an upper-case validator.
    void typingLimit();
};

void TstWidgets::initTestCase()
{
    // Polish default locale for the whole run: the rows and box texts use the comma as separator,
    // and rdzen's core and every box made without a locale take this default.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
}

void TstWidgets::init()
{
    // Cleared before every test function and every data row, so a text left by one never reaches
    // another's paste or clipboard comparison.
    QGuiApplication::clipboard()->clear();
}

// ---------------------------------------------------------------- rules

void TstWidgets::editing_data()
{
    QTest::addColumn<Opcje>("opcje");
    QTest::addColumn<QString>("przed");
    QTest::addColumn<QString>("klawisze");
    // Clipboard contents before the keys; "menu paste" and character 22 read it.
    QTest::addColumn<QString>("schowek");
    QTest::addColumn<QString>("po");
    QTest::addColumn<QString>("schowekPo"); // null: unchanged

    const QString del(kDelete);
    const QString menuCut(kMenuCut);
    const QString menuPaste(kMenuPaste);
    // The control characters Ctrl+C, Ctrl+V and Ctrl+X produce in ASCII: C, V and X are the 3rd,
    // 22nd and 24th letters.
    const QString ctrlC(QChar(3)), ctrlV(QChar(22)), ctrlX(QChar(24));
    // Arguments come in reading order (state before, keys, state after, clipboard before and
    // after) while the columns put the clipboard before po; the lambda reorders them, and a null
    // schowekPo asks for an unchanged clipboard.
    auto row = [](const char* name, Opcje o, const QString& przed, const QString& klawisze,
                  const QString& po, const QString& schowek = QString(),
                  const QString& schowekPo = QString()) {
        QTest::newRow(name) << o << przed << klawisze << schowek << po << schowekPo;
    };

    // The everyday cases.
    row("missing: minus shows it", kBrak, "0,00|", "-", "-|");
    // A digit over the missing value becomes the integer part with zero decimals, and the caret
    // stays at 0 so the next digit goes in front.
    row("missing: a digit replaces it, caret at start", kBrak, "-|", "5", "|5,00");
    // Traced: "-" turns 0,00 into "-|", "5" gives "|5,00", and "3" at position 0 goes in front,
    // giving 35,00 with the caret after the 3.
    row("missing: the next digit goes in front", kBrak, "0,00|", "-53", "3|5,00");
    // Delete on the missing value restores zero, with the caret after the integer digit.
    row("missing: Delete before it gives 0,00", kBrak, "|-", del, "0|,00");
    // With the caret after the minus, the caret lands after the separator instead.
    row("missing: Delete after it gives 0,00", kBrak, "-|", del, "0,|00");
    row("missing: Backspace does nothing", kBrak, "-|", "\b", "-|");
    // Decimals are overwritten, not inserted: the text keeps its length, and 12,34 becomes 12,74.
    row("digit after separator overwrites", kDwa, "12,|34", "7", "12,7|4");
    // After the last decimal there is nothing to overwrite, and an insertion would add a third
    // decimal.
    row("digit at the end refused", kDwa, "12,34|", "7", "12,34|");
    // Backspace never removes the separator; the caret only steps over it.
    row("Backspace after separator only moves", kDwa, "12,|34", "\b", "12|,34");
    // The removed decimal is made up with a trailing zero: 12,34 becomes 12,30, caret after the 3.
    row("Backspace on last decimal", kDwa, "12,34|", "\b", "12,3|0");
    // The integer part never goes empty: its only digit becomes 0.
    row("Backspace on the only integer digit", kDwa, "5|,00", "\b", "0|,00");
    // Everything selected clears to 0,00 with the caret after the integer digit.
    row("Backspace on everything selected", kDwa, "[12,34]|", "\b", "0|,00");
    // A lone 0 before the separator is replaced, not joined: 7,50 rather than 70,50.
    row("digit over a leading zero", kDwa, "0|,50", "7", "7|,50");
    // A zero typed in front of other digits would be a leading zero.
    row("zero at position 0 refused", kDwa, "|12,34", "0", "|12,34");
    row("zero at position 0 refused on zero", kDwa, "|0,50", "0", "|0,50");
    row("whole: the edit appends a digit", kCalk3, "12|", "3", "123|");
    row("whole: refused at max length", kCalk3, "123|", "4", "123|");
    // The pasted 1a2 keeps only its digits: 1 replaces the 0, 2 is appended, a is dropped, giving
    // 12.
    row("whole: paste 1a2 over 0", kCalk3, "0|", ctrlV, "12|", "1a2");

    // Typing.
    row("Enter keeps the selection", kDwa, "[12,34]|", "\r", "[12,34]|");
    // Escape and Enter, as characters 27 and 13, leave the state unchanged.
    row("Escape keeps the selection", kDwa, "[12,34]|", "\x1b", "[12,34]|");
    // Each of a, comma, Backspace and character 22 leaves the missing value alone; the clipboard 7
    // is not pasted.
    row("missing: other keys and Ctrl+V swallowed", kBrak, "-|", "a,\b" + ctrlV, "-|", "7");
    // The separator drops the selection without deleting anything and puts the caret just after
    // the separator: 1[2,3]4 becomes 12,|34.
    row("separator collapses the selection, jumps to decimals", kDwa, "1[2,3]|4", ",", "12,|34");
    // A refused key still removes the selection: x over all of 12,34 leaves 0,00, as Backspace
    // does.
    row("another key removes the selection", kDwa, "[12,34]|", "x", "0|,00");
    // x, dot, ą, é, plus and space each leave text and caret as they were; the dot is refused
    // because the Polish separator is the comma.
    row("letters, dot, chars above 255 refused", kDwa, "12|,34", "x.\u0105\u00e9+ ", "12|,34");
    // Without decimals there is nowhere to jump, so the caret goes to the end.
    row("whole: separator refused, caret to the end", kCalk, "1|2", ",", "12|");
    // In missing mode the minus replaces the whole number, wherever the caret is.
    row("missing: minus replaces a number", kBrak, "12,|34", "-", "-|");
    // The caret keeps its place among the digits: from 12,|34 it moves one on to -12,|34.
    row("negatives allowed: minus puts the sign", kMinus, "12,|34", "-", "-12,|34");
    // A second minus takes the sign off again, and the caret moves back by one.
    row("negatives allowed: minus takes the sign", kMinus, "-12,|34", "-", "12,|34");
    row("no negatives: minus refused", kDwa, "12,|34", "-", "12,|34");
    row("separator at the end jumps to decimals", kDwa, "12,34|", ",", "12,|34");
    row("separator in the integer part", kDwa, "1|2,34", ",", "12,|34");
    // At position 0 the caret steps over the sign first, so the digit goes after it.
    row("caret steps over the sign", kMinus, "|-12,34", "5", "-5|12,34");
    // Backspace at position 0, before the sign, removes the sign itself.
    row("Backspace before the sign takes it", kMinus, "|-12,34", "\b", "|12,34");
    row("Backspace at the start does nothing", kDwa, "|12,34", "\b", "|12,34");
    row("digit over zero after the sign", kMinus, "-0|,00", "5", "-5|,00");
    row("digit at the start over a zero", kDwa, "|0,00", "5", "5|,00");
    // In the integer part digits are inserted: 12,34 becomes 125,34.
    row("before the separator the edit inserts", kDwa, "12|,34", "5", "125|,34");
    // With the caret just before the separator the limit holds: 12,34 already has 5 characters, so
    // a sixth is refused.
    row("before the separator max length applies", kDwa5, "12|,34", "5", "12|,34");
    // One position earlier the limit does not hold: 1|2,34 under a limit of 4 becomes 15|2,34, six
    // characters.
    row("inside the integer part max length does not apply", kDwa4, "1|2,34", "5", "15|2,34");
    // Traced as with kBrak: -, 5, 3 give 35,00, five characters past the limit of 4.
    row("missing: 35,00 longer than max length", kBrak4, "0,00|", "-53", "3|5,00");
    row("whole: digit over zero after the sign", kCalkMinus, "-0|", "5", "-5|");
    row("whole: digit at the start over zero", kCalk, "|0", "5", "5|");
    row("whole: digit in front", kCalk, "|12", "5", "5|12");

    // Removing one character.
    row("Delete at the end does nothing", kDwa, "12,34|", del, "12,34|");
    // Delete among decimals shifts the later ones left and pads with 0: 12,|34 becomes 12,|40.
    row("Delete on a decimal pulls the rest left", kDwa, "12,|34", del, "12,|40");
    // Delete never removes the separator; the caret just moves over it.
    row("Delete before the separator jumps over it", kDwa, "12|,34", del, "12,|34");
    // After the sign the emptied integer part becomes 0, with the caret before it: -5|,00 gives
    // -|0,00.
    row("Backspace on the digit after the sign keeps -0", kMinus, "-5|,00", "\b", "-|0,00");
    row("Delete on the only integer digit", kDwa, "|5,00", del, "0|,00");
    row("Backspace in the integer part", kDwa, "12|,34", "\b", "1|,34");
    row("Delete in the integer part", kDwa, "|12,34", del, "|2,34");
    row("whole: Backspace after the sign keeps -0", kCalkMinus, "-5|", "\b", "-|0");
    row("whole: Backspace on the only digit", kCalk, "5|", "\b", "0|");
    row("whole: Backspace", kCalk, "12|", "\b", "1|");
    row("whole: Delete", kCalk, "|12", del, "|2");
    // In a whole-number box in missing mode, Delete restores 0 with the caret after it.
    row("whole, missing: Delete gives 0", kCalkBrak, "|-", del, "0|");

    // Removing a selection.
    row("Delete on selected decimals", kDwa, "12,[34]|", del, "12,|00");
    // The selected 2,3 spans both parts: the integer part loses 2, the decimals lose 3 and are
    // padded, giving 1,40 with the caret before the separator.
    row("Delete on a selection over the separator", kDwa, "1[2,3]|4", del, "1|,40");
    // The whole integer part selected becomes 0, and the caret goes after it, as with Backspace on
    // the only digit.
    row("Delete on a selection with the caret at its start", kDwa, "|[12],34", del, "0|,34");
    // A selected missing value deleted gives 0,00, as Delete beside it does.
    row("missing: Delete on the selected value", kBrak, "[-]|", del, "0|,00");

    // Clipboard.
    row("Ctrl+X cuts the selection", kDwa, "12,[34]|", ctrlX, "12,|00", "x", "34");
    // Without a selection character 24 cuts nothing and the clipboard keeps x; with one, 12,[34]
    // becomes 12,|00 and the clipboard holds only 34.
    row("Ctrl+X without a selection keeps the clipboard", kDwa, "12,|34", ctrlX, "12,|34", "x");
    // Both notations are one state, since without "|" the caret stands after "]": character 3
    // leaves the box as it was and writes only 12 to the clipboard.
    row("Ctrl+C copies", kDwa, "[12],34", ctrlC, "[12]|,34", "", "12");
    // A paste over everything selected works like clearing to 0,00 and typing 5 over the lone 0.
    row("paste replaces the selection", kDwa, "[12,34]|", ctrlV, "5|,00", "5");
    // A pasted digit among decimals overwrites like a typed one.
    row("paste among decimals", kDwa, "12,|34", ctrlV, "12,7|4", "7");
    // Pasted CR and LF are dropped, not taken as Enter: 4 and 2 give 42.
    row("pasted line breaks are no keys", kCalk, "0|", ctrlV, "42|", "4\r\n2");
    // A character 22 inside the pasted text is dropped rather than pasting again.
    row("pasted Ctrl+V is no key", kCalk, "0|", ctrlV, "12|", "1" + ctrlV + "2");
    // The clipboard string is split after \x1b because a hex escape would otherwise swallow the
    // following 5 as another hex digit.
    row("pasted Backspace and Escape are no keys", kDwa, "12,|34", ctrlV, "12,5|4",
        "\b\x1b"
        "5");
    // Only the digits that fit the limit of 3 are kept: 123 of 12345.
    row("pasted digits past max length dropped", kCalk3, "0|", ctrlV, "123|", "12345");
    // On the missing value pasted digits behave as typed ones: 1 replaces the minus, then 2 goes
    // in front, giving 21,00.
    row("menu paste on missing: digits land at the start", kBrak, "-|", menuPaste, "2|1,00", "12");
    // Cutting the selected "-" puts "-" on the clipboard and leaves 0,00.
    row("menu cut of the selected missing value", kBrak, "[-]|", menuCut, "0|,00", "", "-");
    // Every editing route at once, through typeChar and the menu: with readOnly the text, the
    // selection and the clipboard 9 stay.
    row("read-only: nothing changes", kTylkoOdczyt, "12,[34]|",
        "7-," + del + "\b" + ctrlX + ctrlV + menuCut + menuPaste, "12,[34]|", "9");

    // Texts the rules do not produce themselves.
    row("empty: digits refused with decimals", kDwa, "|", QStringLiteral("5\b") + del, "|");
    // An empty text stays empty with decimals (5, Backspace and Delete change nothing), yet a
    // whole-number box takes the 5.
    row("empty whole-number text takes a digit", kCalk, "|", "5", "5|");
    // A two-decimal text with no separator: Backspace on the only digit leaves 0 with the caret
    // before it.
    row("no separator: Backspace keeps a digit", kDwa, "5|", "\b", "|0");
}

void TstWidgets::editing()
{
    QFETCH(Opcje, opcje);
    QFETCH(QString, przed);
    QFETCH(QString, klawisze);
    QFETCH(QString, schowek);
    QFETCH(QString, po);
    QFETCH(QString, schowekPo);

    // One const core per row; all state lives in s and schowek, which nacisnij changes.
    const NumericEditCore c = rdzen(opcje);
    NumericEditState s = stan(przed);
    QCOMPARE(zapis(s), zapis(stan(przed))); // the notation reads back
    const QString schowekPrzed = schowek;
    nacisnij(c, s, klawisze, schowek);
    QCOMPARE(zapis(s), po);
    // A null schowekPo means the clipboard must be what it was before the keys.
    QCOMPARE(schowek, schowekPo.isNull() ? schowekPrzed : schowekPo);
}

void TstWidgets::valueReadsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("brakMinus");
    QTest::addColumn<bool>("liczba");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("asFloatLiczba"); // AsFloat has no "-" rule

    QTest::newRow("decimals") << "12,34" << false << true << 12.34 << true;
    QTest::newRow("negative") << "-7,5" << true << true << -7.5 << true;
    // In missing mode "-" reads as -1 through value, while asFloat, without that rule, throws.
    QTest::newRow("missing value") << "-" << true << true << -1.0 << false;
    // Without brakMinus the lone minus is no number at all.
    QTest::newRow("minus outside missing mode") << "-" << false << false << 0.0 << false;
    // Blanks around the number are ignored.
    QTest::newRow("blanks around") << " 5,5 " << false << true << 5.5 << true;
    // An exponent is accepted: 1,5E3 is 1500.
    QTest::newRow("exponent") << "1,5E3" << false << true << 1500.0 << true;
    QTest::newRow("leading separator") << ",5" << false << true << 0.5 << true;
    QTest::newRow("letters") << "abc" << false << false << 0.0 << false;
    QTest::newRow("empty") << "" << true << false << 0.0 << false;
    // The dot is not the Polish separator, so 12.34 is refused.
    QTest::newRow("dot is not the separator") << "12.34" << false << false << 0.0 << false;
    // A number with a no-break space grouping digits is refused: values are read without grouping.
    QTest::newRow("group separator") << "1\u00a0234,5" << false << false << 0.0 << false;
    QTest::newRow("two separators") << "1,2,3" << false << false << 0.0 << false;
    // 1e999 overflows a double and is refused rather than read as infinity.
    QTest::newRow("overflow") << "1e999" << false << false << 0.0 << false;
}

void TstWidgets::valueReadsText()
{
    QFETCH(QString, text);
    QFETCH(bool, brakMinus);
    QFETCH(bool, liczba);
    QFETCH(double, value);
    QFETCH(bool, asFloatLiczba);

    TFnpNumericEdit e;
    e.setBrakMinus(brakMinus);
    e.setText(text);
    // liczba false means value must throw, and the row's value column is then unused.
    if (liczba)
        QCOMPARE(e.value(), value);
    else
        QVERIFY_THROWS_EXCEPTION(NumericConversionError, e.value());
    if (asFloatLiczba)
        QCOMPARE(e.asFloat(), value);
    else
        QVERIFY_THROWS_EXCEPTION(NumericConversionError, e.asFloat());
    // Read by name the box never throws.
    const double byName = e.property("value").toDouble();
    // Read through the property, a failed conversion shows as NaN instead of the exception.
    QCOMPARE(std::isnan(byName), !liczba);
}

void TstWidgets::conversionErrorIsInvalidArgument()
{
    // Caught by the standard base class: NumericConversionError must be a std::invalid_argument
    // whose what() holds the Polish message in UTF-8.
    TFnpNumericEdit e;
    e.setText(QStringLiteral("abć"));
    try {
        e.asFloat();
        QFAIL("no exception");
    } catch (const std::invalid_argument& err) {
        QCOMPARE(QString::fromUtf8(err.what()),
                 QStringLiteral("'abć' nie jest poprawną wartością liczbową"));
        // The same object, cast back to its own type, still gives the rejected text.
        const auto* conv = dynamic_cast<const NumericConversionError*>(&err);
        QVERIFY(conv);
        QCOMPARE(conv->text(), QStringLiteral("abć"));
    }
}

void TstWidgets::asIntegerTruncates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("liczba");
    QTest::addColumn<int>("expected");

    QTest::newRow("down") << "12,99" << true << 12;
    QTest::newRow("towards zero") << "-7,9" << true << -7;
    QTest::newRow("int max") << "2147483647" << true << 2147483647;
    // One past the int range is refused instead of wrapping.
    QTest::newRow("beyond int") << "2147483648" << false << 0;
    // Even with brakMinus set, asInteger refuses the lone minus.
    QTest::newRow("missing value") << "-" << false << 0;
}

void TstWidgets::asIntegerTruncates()
{
    QFETCH(QString, text);
    QFETCH(bool, liczba);
    QFETCH(int, expected);

    TFnpNumericEdit e;
    e.setBrakMinus(true);
    e.setText(text);
    if (liczba)
        QCOMPARE(e.asInteger(), expected);
    else
        QVERIFY_THROWS_EXCEPTION(NumericConversionError, e.asInteger());
}

void TstWidgets::asCurrencyIsExact_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("liczba");
    QTest::addColumn<qint64>("expected"); // ten-thousandths

    QTest::newRow("two decimals") << "12,34" << true << Q_INT64_C(123400);
    // 0.1 + 0.2 style: no binary fractions in between.
    QTest::newRow("four decimals") << "0,0003" << true << Q_INT64_C(3);
    // 0,12345 is 1234.5 ten-thousandths; the half rounds up to 1235.
    QTest::newRow("fifth rounds up") << "0,12345" << true << Q_INT64_C(1235);
    // -0,00005 is -0.5 ten-thousandths and rounds away from zero to -1.
    QTest::newRow("fifth rounds away from zero") << "-0,00005" << true << Q_INT64_C(-1);
    // 2,00004 is 20000.4 ten-thousandths and rounds down to 20000.
    QTest::newRow("fifth below half") << "2,00004" << true << Q_INT64_C(20000);
    QTest::newRow("exponent") << "1,5E3" << true << Q_INT64_C(15000000);
    // Exactly the largest qint64 counted in ten-thousandths.
    QTest::newRow("largest") << "922337203685477,5807" << true
                             << std::numeric_limits<qint64>::max();
    // 922337203685478 times 10000 is past the qint64 maximum, so the conversion throws instead of
    // wrapping.
    QTest::newRow("beyond the range") << "922337203685478" << false << Q_INT64_C(0);
    QTest::newRow("missing value") << "-" << false << Q_INT64_C(0);
}

void TstWidgets::asCurrencyIsExact()
{
    QFETCH(QString, text);
    QFETCH(bool, liczba);
    QFETCH(qint64, expected);

    TFnpNumericEdit e;
    // brakMinus makes "-" the missing value, which still has no currency value.
    e.setBrakMinus(true);
    e.setText(text);
    if (liczba)
        QCOMPARE(e.asCurrency().tenThousandths, expected);
    else
        QVERIFY_THROWS_EXCEPTION(NumericConversionError, e.asCurrency());
}

void TstWidgets::valueWritesText_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("brakMinus");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("valueText");   // after setValue
    QTest::addColumn<QString>("asFloatText"); // after setAsFloat

    QTest::newRow("two decimals") << 2 << false << 5.0 << "5,00"
                                  << "5,00";
    QTest::newRow("rounded") << 0 << false << 5.6 << "6"
                             << "6";
    // The double nearest 1.005 lies just below it, yet the text rounds the number as written, to
    // 1,01.
    QTest::newRow("rounded as written, not as stored") << 2 << false << 1.005 << "1,01"
                                                       << "1,01";
    // Rounding carries into the integer part: 9.96 at one decimal is 10,0.
    QTest::newRow("rounding carries") << 1 << false << 9.96 << "10,0"
                                      << "10,0";
    QTest::newRow("tiny") << 2 << false << 1e-7 << "0,00"
                          << "0,00";
    QTest::newRow("no group separator") << 2 << false << 1234567.891 << "1234567,89"
                                        << "1234567,89";
    // setValue writes the missing value as "-", while setAsFloat, without that rule, writes -1,00.
    QTest::newRow("missing value") << 2 << true << -1.0 << "-"
                                   << "-1,00";
    // For setValue in missing mode any negative is the missing value; setAsFloat rounds -0.2 at no
    // decimals to 0 and writes no minus.
    QTest::newRow("any negative is missing") << 0 << true << -0.2 << "-"
                                             << "0";
    QTest::newRow("negative outside missing mode") << 2 << false << -1.0 << "-1,00"
                                                   << "-1,00";
    // -0.001 at two decimals rounds to zero and is written without a minus.
    QTest::newRow("no minus zero") << 2 << false << -0.001 << "0,00"
                                   << "0,00";
    // Nine decimals, the upper clamp of setDecimals, are all written.
    QTest::newRow("nine decimals") << 9 << false << 1.5 << "1,500000000"
                                   << "1,500000000";
}

void TstWidgets::valueWritesText()
{
    QFETCH(int, decimals);
    QFETCH(bool, brakMinus);
    QFETCH(double, value);
    QFETCH(QString, valueText);
    QFETCH(QString, asFloatText);

    TFnpNumericEdit e;
    e.setDecimals(decimals);
    e.setBrakMinus(brakMinus);
    e.setValue(value);
    QCOMPARE(e.text(), valueText);
    // A text neither setter writes, so the next comparison shows what setAsFloat wrote, not what
    // setValue left.
    e.setText(QStringLiteral("x"));
    e.setAsFloat(value);
    QCOMPARE(e.text(), asFloatText);
}

void TstWidgets::currencyWritesText_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<qint64>("tenThousandths");
    QTest::addColumn<QString>("expected");

    // 123450 ten-thousandths is 12.345; the half rounds up to 12,35.
    QTest::newRow("rounds half up") << 2 << Q_INT64_C(123450) << "12,35";
    // 125000 is 12.5, which at no decimals rounds to 13.
    QTest::newRow("whole") << 0 << Q_INT64_C(125000) << "13";
    QTest::newRow("padded") << 6 << Q_INT64_C(123456) << "12,345600";
    QTest::newRow("negative") << 1 << Q_INT64_C(-125000) << "-12,5";
    // -40 ten-thousandths is -0.004, which rounds to zero and loses its minus.
    QTest::newRow("negative rounding to zero") << 2 << Q_INT64_C(-40) << "0,00";
    // The smallest qint64 has no positive counterpart, yet it is written whole at four decimals.
    QTest::newRow("smallest") << 4 << std::numeric_limits<qint64>::min() << "-922337203685477,5808";
}

void TstWidgets::currencyWritesText()
{
    QFETCH(int, decimals);
    QFETCH(qint64, tenThousandths);
    QFETCH(QString, expected);

    TFnpNumericEdit e;
    e.setDecimals(decimals);
    e.setAsCurrency(Currency::fromTenThousandths(tenThousandths));
    QCOMPARE(e.text(), expected);
}

void TstWidgets::separatorFollowsLocale()
{
    // A core given its own locale ignores the default: English uses the dot in format and parsing
    // and refuses the comma.
    NumericEditCore angielski(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(angielski.separator(), QChar(u'.'));
    QCOMPARE(angielski.format(1234.5), QStringLiteral("1234.50"));
    QCOMPARE(angielski.toDouble(QStringLiteral("2.25")), 2.25);
    QVERIFY_THROWS_EXCEPTION(NumericConversionError, angielski.toDouble(QStringLiteral("2,25")));
    NumericEditState s = stan(QStringLiteral("1|2.34"));
    // The separator key follows the locale: '.' in English jumps to the decimals as ',' does in
    // Polish.
    angielski.typeChar(s, u'.');
    QCOMPARE(zapis(s), QStringLiteral("12.|34"));

    // A box takes the default locale when it is made.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TFnpNumericEdit niemiecki;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TFnpNumericEdit en;
    // Restored before comparing, so a failing comparison cannot leave the default changed for
    // later tests.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QCOMPARE(niemiecki.text(), QStringLiteral("0,00"));
    QCOMPARE(en.text(), QStringLiteral("0.00"));
}

// ---------------------------------------------------------------- the box

void TstWidgets::newBox()
{
    TFnpNumericEdit e;
    QCOMPARE(e.text(), QStringLiteral("0,00"));
    QCOMPARE(e.decimals(), 2);
    // The mask is written with a dot while the text uses the Polish comma.
    QCOMPARE(e.formatMask(), QStringLiteral("0.00"));
    QCOMPARE(e.alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(e.minValue(), 0.0);
    // Both bounds 0; the invalidEntry rows show that equal bounds turn the range check off.
    QCOMPARE(e.maxValue(), 0.0);
    QVERIFY(!e.brakMinus());
    QCOMPARE(e.version(), QStringLiteral("1.00.09"));
    // setVersion is accepted and ignored: the version reads the same afterwards.
    e.setVersion(QStringLiteral("2.0"));
    QCOMPARE(e.version(), QStringLiteral("1.00.09"));
    QCOMPARE(e.sizeHint().width(), 73);
    // Changing decimals rewrites the current text at once.
    e.setDecimals(0);
    QCOMPARE(e.text(), QStringLiteral("0"));
    QCOMPARE(e.formatMask(), QStringLiteral("0"));
}

void TstWidgets::decimalsReformat_data()
{
    QTest::addColumn<bool>("brakMinus");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("expectedDecimals");
    QTest::addColumn<QString>("expected");

    QTest::newRow("more decimals") << false << "12,34" << 3 << 3 << "12,340";
    QTest::newRow("fewer decimals round") << false << "12,35" << 1 << 1 << "12,4";
    // Decimals are clamped to 0 to 9, and the text is rewritten with the clamped count.
    QTest::newRow("below 0 clamps") << false << "12,34" << -1 << 0 << "12";
    QTest::newRow("above 9 clamps") << false << "1" << 12 << 9 << "1,000000000";
    // The missing value stays "-" under new decimals.
    QTest::newRow("missing value stays") << true << "-" << 0 << 0 << "-";
    // A text that is no number is left as it is, and setDecimals does not throw.
    QTest::newRow("no number stays") << false << "abc" << 1 << 1 << "abc";
}

void TstWidgets::decimalsReformat()
{
    QFETCH(bool, brakMinus);
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(int, expectedDecimals);
    QFETCH(QString, expected);

    TFnpNumericEdit e;
    e.setBrakMinus(brakMinus);
    e.setText(text);
    // The spy starts after setText, so only the setters below could emit.
    QSignalSpy valid(&e, &TFnpNumericEdit::validChange);
    // Bounds wide enough to hold every text here, so a rewrite counted as a change of value would
    // emit validChange.
    e.setMinValue(-1000);
    e.setMaxValue(1000);
    e.setDecimals(decimals);
    QCOMPARE(e.decimals(), expectedDecimals);
    QCOMPARE(e.text(), expected);
    QCOMPARE(valid.size(), 0); // re-writing the text is no change of the value
}

void TstWidgets::propertiesByName()
{
    // What a Designer form sets on a promoted box.
    TFnpNumericEdit e;
    // setProperty returns true only for a declared Q_PROPERTY, so each check also proves the name
    // exists.
    QVERIFY(e.setProperty("decimals", 0));
    QVERIFY(e.setProperty("brakMinus", true));
    QVERIFY(e.setProperty("maxLength", 3));
    QVERIFY(e.setProperty("minValue", -5.0));
    QVERIFY(e.setProperty("maxValue", 500.0));
    // Set after decimals 0, so 42.0 is written as 42.
    QVERIFY(e.setProperty("value", 42.0));
    QVERIFY(e.setProperty("alignment", QVariant::fromValue(Qt::Alignment(Qt::AlignLeft))));
    QVERIFY(e.setProperty("autoSelect", false));
    QCOMPARE(e.decimals(), 0);
    QVERIFY(e.brakMinus());
    QCOMPARE(e.maxLength(), 3);
    QCOMPARE(e.minValue(), -5.0);
    QCOMPARE(e.maxValue(), 500.0);
    QCOMPARE(e.text(), QStringLiteral("42"));
    QCOMPARE(e.property("value").toDouble(), 42.0);
    QCOMPARE(e.alignment(), Qt::Alignment(Qt::AlignLeft));
    QVERIFY(!e.autoSelect());
    QCOMPARE(e.property("version").toString(), QStringLiteral("1.00.09"));
    // The plain edit box's own limit stays open.
    QCOMPARE(static_cast<QLineEdit&>(e).maxLength(), 32767);

    // The combo box exposes readOnly the same way, for forms that set it by name.
    TComboBoxKB c;
    QVERIFY(c.setProperty("readOnly", true));
    QVERIFY(c.isReadOnly());
}

void TstWidgets::keys_data()
{
    QTest::addColumn<Opcje>("opcje");
    QTest::addColumn<QString>("przed");
    QTest::addColumn<QTestEventList>("zdarzenia");
    QTest::addColumn<QString>("po");

    // Each row gets its own QTestEventList, converted from a fresh Klawisze.
    auto klik = [](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return QTestEventList(Klawisze().k(key, mods));
    };
    auto znaki = [](const char* s) { return QTestEventList(Klawisze().z(s)); };

    QTest::newRow("typing in missing mode") << kBrak << "0,00|" << znaki("-53") << "3|5,00";
    QTest::newRow("Delete on missing value") << kBrak << "|-" << klik(Qt::Key_Delete) << "0|,00";
    QTest::newRow("Backspace on missing value") << kBrak << "-|" << klik(Qt::Key_Backspace) << "-|";
    // Shift+Delete deletes by the rules instead of cutting.
    QTest::newRow("Shift+Delete is Delete")
        << kDwa << "12,|34" << klik(Qt::Key_Delete, Qt::ShiftModifier) << "12,|40";
    QTest::newRow("Backspace") << kDwa << "12,34|" << klik(Qt::Key_Backspace) << "12,3|0";
    QTest::newRow("comma jumps to decimals") << kDwa << "1|2,34" << znaki(",") << "12,|34";
    // The keypad decimal key is the separator even though the main dot is refused.
    QTest::newRow("keypad decimal key is the separator")
        << kDwa << "1|2,34" << klik(Qt::Key_Period, Qt::KeypadModifier) << "12,|34";
    QTest::newRow("keypad digit") << kDwa << "12,|34" << klik(Qt::Key_7, Qt::KeypadModifier)
                                  << "12,7|4";
    QTest::newRow("main dot refused") << kDwa << "1|2,34" << znaki(".") << "1|2,34";
    // Two Left presses move the caret from the end to 12,|34, where 9 overwrites the 3.
    QTest::newRow("arrows move") << kDwa << "12,34|"
                                 << QTestEventList(
                                        Klawisze().k(Qt::Key_Left).k(Qt::Key_Left).z("9"))
                                 << "12,9|4";
    QTest::newRow("Home, then Shift+End selects")
        << kDwa << "12,|34"
        << QTestEventList(Klawisze().k(Qt::Key_Home).k(Qt::Key_End, Qt::ShiftModifier))
        << "[12,34]|";
    // Ctrl+A selects everything, and 7 then replaces it, leaving 7,00.
    QTest::newRow("Ctrl+A then a digit replaces all")
        << kDwa << "12,|34" << QTestEventList(Klawisze().k(Qt::Key_A, Qt::ControlModifier).z("7"))
        << "7|,00";
    // Ctrl+Z after typing 7 leaves 12,74: the box keeps no undo.
    QTest::newRow("Ctrl+Z does not undo")
        << kDwa << "12,|34" << QTestEventList(Klawisze().z("7").k(Qt::Key_Z, Qt::ControlModifier))
        << "12,7|4";
    // Ctrl+Backspace removes no word, and no character either.
    QTest::newRow("Ctrl+Backspace deletes no word")
        << kDwa << "12|,34" << klik(Qt::Key_Backspace, Qt::ControlModifier) << "12|,34";
    QTest::newRow("Escape keeps a selection")
        << kDwa << "[12,34]|" << klik(Qt::Key_Escape) << "[12,34]|";
    QTest::newRow("Enter keeps a selection")
        << kDwa << "[12,34]|" << klik(Qt::Key_Return) << "[12,34]|";
    // Each key goes through the rules: 1 replaces 0, 2 and 3 are appended, 4 and 5 are refused at
    // the limit.
    QTest::newRow("whole: max length 3") << kCalk3 << "0|" << znaki("12345") << "123|";
    QTest::newRow("read-only: typing and Delete change nothing")
        << kTylkoOdczyt << "12,|34"
        << QTestEventList(Klawisze().z("7-").k(Qt::Key_Delete).k(Qt::Key_Backspace)) << "12,|34";
}

void TstWidgets::keys()
{
    QFETCH(Opcje, opcje);
    QFETCH(QString, przed);
    QFETCH(QTestEventList, zdarzenia);
    QFETCH(QString, po);

    auto e = pole(opcje);
    ustawStan(*e, przed);
    // Events go straight to the box, which is never shown.
    zdarzenia.simulate(e.get());
    QCOMPARE(stanPola(*e), po);
}

void TstWidgets::clipboardShortcuts()
{
    QClipboard* schowek = QGuiApplication::clipboard();
    auto e = pole(kCalk3);

    // The example: 1, a, 2 pasted over a lone 0.
    e->setText(QStringLiteral("0"));
    // Caret after the lone 0, as in the rule table's "whole: paste 1a2 over 0".
    e->setCursorPosition(1);
    schowek->setText(QStringLiteral("1a2"));
    // Started after the setup, so only the paste counts.
    QSignalSpy edited(e.get(), &QLineEdit::textEdited);
    QTest::keyClick(e.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(stanPola(*e), QStringLiteral("12|"));
    QCOMPARE(edited.size(), 1); // one user change, one notification

    // Polish letters are refused like any letter.
    QTest::sendKeyEvent(QTest::Click, e.get(), Qt::Key_unknown, QStringLiteral("ą"),
                        Qt::NoModifier);
    // A key event whose text is ą, with an unknown key code, changes nothing.
    QCOMPARE(e->text(), QStringLiteral("12"));

    // Ctrl+C copies, Ctrl+X cuts by the rules.
    auto d = pole(kDwa);
    ustawStan(*d, QStringLiteral("12,[34]|"));
    QTest::keyClick(d.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(schowek->text(), QStringLiteral("34"));
    QCOMPARE(stanPola(*d), QStringLiteral("12,[34]|"));
    ustawStan(*d, QStringLiteral("[12],34"));
    // Cutting the whole integer part leaves 0 with the caret after it, as in the rule table.
    QTest::keyClick(d.get(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(schowek->text(), QStringLiteral("12"));
    QCOMPARE(stanPola(*d), QStringLiteral("0|,34"));

    // Shift+Insert pastes by the rules too.
    schowek->setText(QStringLiteral("9"));
    // The selection was collapsed by the cut, so 9 goes over the lone 0 before the separator.
    QTest::keyClick(d.get(), Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(stanPola(*d), QStringLiteral("9|,34"));
}

void TstWidgets::readOnlyBoxCopiesOnly()
{
    QClipboard* schowek = QGuiApplication::clipboard();
    auto e = pole(kTylkoOdczyt);
    ustawStan(*e, QStringLiteral("[12],34"));
    schowek->setText(QStringLiteral("9"));
    // Both routes, keys and the QLineEdit slots: neither changes the text or takes the 9 from the
    // clipboard.
    QTest::keyClick(e.get(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(e.get(), Qt::Key_X, Qt::ControlModifier);
    e->cut();
    e->paste();
    QCOMPARE(e->text(), QStringLiteral("12,34"));
    QCOMPARE(schowek->text(), QStringLiteral("9"));
    // Copying is the one thing a read-only box still does.
    QTest::keyClick(e.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(schowek->text(), QStringLiteral("12"));
}

void TstWidgets::contextMenuFollowsRules()
{
    QClipboard* schowek = QGuiApplication::clipboard();
    auto e = pole(kCalk3);
    // With 12 selected and x on the clipboard, every editing action can be offered.
    ustawStan(*e, QStringLiteral("[12]|"));
    schowek->setText(QStringLiteral("x"));
    {
        // What the menu offers follows the box.
        std::unique_ptr<QMenu> menu(e->createContextMenu());
        QStringList wlaczone;
        for (QAction* a : menu->actions())
            if (a->isEnabled() && !a->isSeparator())
                wlaczone << a->objectName();
        QCOMPARE(wlaczone,
                 QStringList({"edit-cut", "edit-copy", "edit-paste", "edit-delete", "select-all"}));
        e->setReadOnly(true);
        // Deselected as well, so copy is off too and only select-all remains.
        e->deselect();
        menu.reset(e->createContextMenu());
        wlaczone.clear();
        for (QAction* a : menu->actions())
            if (a->isEnabled() && !a->isSeparator())
                wlaczone << a->objectName();
        QCOMPARE(wlaczone, QStringList({"select-all"}));
        // Editing back on for the menu actions below.
        e->setReadOnly(false);
    }

    e->setText(QStringLiteral("0"));
    e->setCursorPosition(1);
    // The letter and the trailing line feed are dropped: 1 replaces the 0, 2 is appended.
    schowek->setText(QStringLiteral("1a2\n"));
    wyzwolZMenu(*e, QStringLiteral("edit-paste"));
    QCOMPARE(stanPola(*e), QStringLiteral("12|"));

    ustawStan(*e, QStringLiteral("[12]|"));
    wyzwolZMenu(*e, QStringLiteral("edit-cut"));
    QCOMPARE(schowek->text(), QStringLiteral("12"));
    QCOMPARE(stanPola(*e), QStringLiteral("0|"));

    ustawStan(*e, QStringLiteral("[45]|"));
    wyzwolZMenu(*e, QStringLiteral("edit-delete"));
    QCOMPARE(stanPola(*e), QStringLiteral("0|"));
    // Delete removes without touching the clipboard, which still holds 12 from the cut.
    QCOMPARE(schowek->text(), QStringLiteral("12"));
}

void TstWidgets::maxLengthLimitsOnlyTheEditsOwnInsertions()
{
    // ECOJal: two decimals, at most 4 characters; the missing value turned
    // into 35,00 has 5.
    auto e = pole(kBrak);
    e->setMaxLength(4);
    e->setText(QStringLiteral("0,00"));
    e->setCursorPosition(4);
    QTest::keyClicks(e.get(), QStringLiteral("-53"));
    QCOMPARE(e->text(), QStringLiteral("35,00"));
    // Before the separator the edit box inserts, and the limit holds.
    e->setCursorPosition(2);
    // '1' at position 2, just before the separator, would be an insertion, and 35,00 is already
    // over the limit.
    QTest::keyClick(e.get(), '1');
    QCOMPARE(e->text(), QStringLiteral("35,00"));
    // A programmatic text is not cut either.
    e->setText(QStringLiteral("123,45"));
    QCOMPARE(e->text(), QStringLiteral("123,45"));
}

void TstWidgets::inputMethodCommitIsTyped()
{
    auto e = pole(kCalk3);
    e->setText(QStringLiteral("0"));
    e->setCursorPosition(1);
    // An input method commit goes through the same per-character rules as typing: 1a2 over 0
    // becomes 12.
    QInputMethodEvent ev;
    ev.setCommitString(QStringLiteral("1a2"));
    QApplication::sendEvent(e.get(), &ev);
    QCOMPARE(stanPola(*e), QStringLiteral("12|"));
}

void TstWidgets::validChange_data()
{
    QTest::addColumn<Opcje>("opcje");
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<QString>("przed");
    QTest::addColumn<QString>("znaki");
    QTest::addColumn<int>("sygnaly");

    // 5 over the leading 0 gives 5,00, inside 0 to 10: one signal.
    QTest::newRow("inside") << kDwa << 0.0 << 10.0 << "0|,00"
                            << "5" << 1;
    // 5 typed before the separator is inserted, giving 15,00, above 10: no signal.
    QTest::newRow("above") << kDwa << 0.0 << 10.0 << "1|,00"
                           << "5" << 0;
    // 1, 12 and 123 are all inside 0 to 1000: one signal per key.
    QTest::newRow("each key once") << kDwa << 0.0 << 1000.0 << "0|,00"
                                   << "123" << 3;
    // Removing the selection and typing 5 are one change, so one signal.
    QTest::newRow("selection removed and digit typed: once") << kDwa << 0.0 << 100.0 << "[12,34]|"
                                                             << "5" << 1;
    // 7 after the last decimal and x are both refused: no change, no signal.
    QTest::newRow("refused key: none") << kDwa << 0.0 << 100.0 << "12,34|"
                                       << "7x" << 0;
    // The missing value counts as -1 for the range, here inside -1 to 10.
    QTest::newRow("missing value is -1") << kBrak << -1.0 << 10.0 << "0,00|"
                                         << "-" << 1;
    // With the range starting at 0, -1 is below it: no signal.
    QTest::newRow("missing value below range") << kBrak << 0.0 << 10.0 << "0,00|"
                                               << "-" << 0;
    // Backspace turns 5,00 into 0,00, and with both bounds 0 that value gives one signal.
    QTest::newRow("both bounds 0, value 0") << kDwa << 0.0 << 0.0 << "5|,00"
                                            << "\b" << 1;
}

void TstWidgets::validChange()
{
    QFETCH(Opcje, opcje);
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(QString, przed);
    QFETCH(QString, znaki);
    QFETCH(int, sygnaly);

    auto e = pole(opcje);
    e->setMinValue(minValue);
    e->setMaxValue(maxValue);
    ustawStan(*e, przed);
    QSignalSpy valid(e.get(), &TFnpNumericEdit::validChange);
    QSignalSpy changed(e.get(), &QLineEdit::textChanged);
    QTest::keyClicks(e.get(), znaki);
    QCOMPARE(valid.size(), sygnaly);
    // Each validChange comes with a textChanged, but not each textChanged with a validChange.
    QVERIFY(changed.size() >= valid.size());
}

void TstWidgets::invalidEntry_data()
{
    QTest::addColumn<bool>("brakMinus");
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::FocusReason>("powod");
    QTest::addColumn<int>("sygnaly");

    QTest::newRow("inside") << false << 1.0 << 10.0 << "5,00" << Qt::TabFocusReason << 0;
    // The bounds themselves are inside the range.
    QTest::newRow("on the bound") << false << 1.0 << 10.0 << "10,00" << Qt::TabFocusReason << 0;
    QTest::newRow("below") << false << 1.0 << 10.0 << "0,50" << Qt::TabFocusReason << 1;
    QTest::newRow("above, left by mouse")
        << false << 1.0 << 10.0 << "10,01" << Qt::MouseFocusReason << 1;
    // Equal bounds turn the check off, so 7 passes.
    QTest::newRow("equal bounds: no check")
        << false << 0.0 << 0.0 << "7,00" << Qt::TabFocusReason << 0;
    // A text that is no number counts as invalid on leaving.
    QTest::newRow("no number") << false << 1.0 << 10.0 << "abc" << Qt::TabFocusReason << 1;
    // The missing value is accepted as an entry even though -1 is below 1.
    QTest::newRow("missing value is an entry")
        << true << 1.0 << 10.0 << "-" << Qt::TabFocusReason << 0;
    // Focus going to another window or to the context menu is not leaving the box, so no check
    // runs.
    QTest::newRow("another window: not leaving")
        << false << 1.0 << 10.0 << "0,50" << Qt::ActiveWindowFocusReason << 0;
    QTest::newRow("context menu: not leaving")
        << false << 1.0 << 10.0 << "0,50" << Qt::PopupFocusReason << 0;
}

void TstWidgets::invalidEntry()
{
    QFETCH(bool, brakMinus);
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(QString, text);
    QFETCH(Qt::FocusReason, powod);
    QFETCH(int, sygnaly);

    TFnpNumericEdit e;
    e.setBrakMinus(brakMinus);
    e.setMinValue(minValue);
    e.setMaxValue(maxValue);
    e.setText(text);
    QSignalSpy invalid(&e, &TFnpNumericEdit::invalidEntry);
    // A bare FocusOut event with no other widget involved: only the reason decides.
    QFocusEvent out(QEvent::FocusOut, powod);
    QApplication::sendEvent(&e, &out);
    QCOMPARE(invalid.size(), sygnaly);
}

void TstWidgets::autoSelect_data()
{
    QTest::addColumn<bool>("autoSelect");
    QTest::addColumn<Qt::FocusReason>("powod");
    QTest::addColumn<bool>("zaznaczone");

    QTest::newRow("Tab") << true << Qt::TabFocusReason << true;
    QTest::newRow("Shift+Tab") << true << Qt::BacktabFocusReason << true;
    // OtherFocusReason, the one setFocus() uses when given no reason, selects too.
    QTest::newRow("by the program") << true << Qt::OtherFocusReason << true;
    QTest::newRow("mouse click") << true << Qt::MouseFocusReason << false;
    QTest::newRow("window activated") << true << Qt::ActiveWindowFocusReason << false;
    QTest::newRow("off: Tab") << false << Qt::TabFocusReason << false;
}

void TstWidgets::autoSelect()
{
    QFETCH(bool, autoSelect);
    QFETCH(Qt::FocusReason, powod);
    QFETCH(bool, zaznaczone);

    TFnpNumericEdit e;
    e.setAutoSelect(autoSelect);
    e.setText(QStringLiteral("12,34"));
    // The caret is moved into the text so that any selection can only come from the focus event.
    e.setCursorPosition(1);
    QFocusEvent in(QEvent::FocusIn, powod);
    QApplication::sendEvent(&e, &in);
    QCOMPARE(e.selectedText(), zaznaczone ? QStringLiteral("12,34") : QString());
}

void TstWidgets::enterAndEscapeReachTheDialog_data()
{
    QTest::addColumn<QString>("kontrolka");
    QTest::addColumn<int>("klawisz");
    QTest::addColumn<int>("wynik");

    // Enter and keypad Enter must reach the default button for each kind of widget.
    for (const char* k : {"numeric", "combo read-only", "editable combo read-only"}) {
        QTest::addRow("%s, Enter", k)
            << QString::fromLatin1(k) << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::addRow("%s, keypad Enter", k)
            << QString::fromLatin1(k) << int(Qt::Key_Enter) << int(QDialog::Accepted);
    }
    // Escape on the numeric box closes the dialog as rejected.
    QTest::newRow("numeric, Escape")
        << QStringLiteral("numeric") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    // Read-only combo boxes swallow Escape like every key but Enter.
    QTest::newRow("combo read-only, Escape")
        << QStringLiteral("combo read-only") << int(Qt::Key_Escape) << -1;
}

void TstWidgets::enterAndEscapeReachTheDialog()
{
    QFETCH(QString, kontrolka);
    QFETCH(int, klawisz);
    QFETCH(int, wynik);

    QDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    QWidget* cel = nullptr;
    if (kontrolka == u"numeric") {
        auto* e = new TFnpNumericEdit;
        e->setText(QStringLiteral("12,34"));
        // Everything selected, so the final check shows that Enter and Escape leave the selection
        // as it was.
        e->selectAll();
        cel = e;
    } else {
        auto* c = new TComboBoxKB;
        c->setEditable(kontrolka.startsWith(u"editable"));
        c->addItems({QStringLiteral("jeden"), QStringLiteral("dwa")});
        c->setReadOnly(true);
        cel = c;
    }
    layout->addWidget(cel);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    // The default button is what Enter in the dialog clicks.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    layout->addWidget(ok);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    QTest::keyClick(cel, Qt::Key(klawisz));
    // -1 means the dialog must stay open with no finished signal.
    if (wynik < 0) {
        QCOMPARE(finished.size(), 0);
        QVERIFY(dlg.isVisible());
    } else {
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), wynik);
    }
    // Only the numeric box has its selection checked.
    if (auto* e = qobject_cast<TFnpNumericEdit*>(cel))
        QCOMPARE(stanPola(*e), QStringLiteral("[12,34]|"));
}

void TstWidgets::pastedLineBreakPressesNoButton()
{
    QDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* e = new TFnpNumericEdit;
    e->setDecimals(0);
    layout->addWidget(e);
    auto* ok = new QPushButton(QStringLiteral("Zapisz"));
    ok->setDefault(true);
    layout->addWidget(ok);
    QSignalSpy clicked(ok, &QPushButton::clicked);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    // A box with no decimals starts as "0", so caret 1 is after that 0.
    e->setCursorPosition(1);
    // A CR LF that would press the default button if it were taken as Enter.
    QGuiApplication::clipboard()->setText(QStringLiteral("12\r\n"));
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(e->text(), QStringLiteral("12"));
    // The button was never clicked and the dialog stays open.
    QCOMPARE(clicked.size(), 0);
    QVERIFY(dlg.isVisible());
}

// ---------------------------------------------------------------- combo box

void TstWidgets::comboReadOnlySwallowsKeys_data()
{
    QTest::addColumn<bool>("edytowalny");
    QTest::addColumn<QTestEventList>("zdarzenia");

    auto klik = [](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return QTestEventList(Klawisze().k(key, mods));
    };
    for (const bool edytowalny : {false, true}) {
        const char* rodzaj = edytowalny ? "editable" : "list";
        QTest::addRow("%s: Down", rodzaj) << edytowalny << klik(Qt::Key_Down);
        QTest::addRow("%s: Up", rodzaj) << edytowalny << klik(Qt::Key_Up);
        QTest::addRow("%s: PageDown", rodzaj) << edytowalny << klik(Qt::Key_PageDown);
        QTest::addRow("%s: End", rodzaj) << edytowalny << klik(Qt::Key_End);
        QTest::addRow("%s: first letter", rodzaj) << edytowalny << klik(Qt::Key_T);
        QTest::addRow("%s: Delete", rodzaj) << edytowalny << klik(Qt::Key_Delete);
        QTest::addRow("%s: Backspace", rodzaj) << edytowalny << klik(Qt::Key_Backspace);
        QTest::addRow("%s: Alt+Down", rodzaj) << edytowalny << klik(Qt::Key_Down, Qt::AltModifier);
        QTest::addRow("%s: F4", rodzaj) << edytowalny << klik(Qt::Key_F4);
        QTest::addRow("%s: space", rodzaj) << edytowalny << klik(Qt::Key_Space);
        // Ctrl+V checks that paste is swallowed, with text on the clipboard ready to paste.
        QTest::addRow("%s: Ctrl+V", rodzaj) << edytowalny << klik(Qt::Key_V, Qt::ControlModifier);
    }
}

void TstWidgets::comboReadOnlySwallowsKeys()
{
    QFETCH(bool, edytowalny);
    QFETCH(QTestEventList, zdarzenia);

    QWidget okno;
    auto* layout = new QVBoxLayout(&okno);
    auto* c = new TComboBoxKB;
    c->setEditable(edytowalny);
    c->addItems({QStringLiteral("jeden"), QStringLiteral("dwa"), QStringLiteral("trzy")});
    c->setCurrentIndex(1);
    layout->addWidget(c);
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    // Clipboard text that would change an editable combo box if Ctrl+V got through.
    QGuiApplication::clipboard()->setText(QStringLiteral("wklejone"));

    // Read-only is set after the combo box is filled and shown.
    c->setReadOnly(true);
    QSignalSpy changed(c, &QComboBox::currentTextChanged);
    zdarzenia.simulate(c);
    QCOMPARE(c->currentIndex(), 1);
    QCOMPARE(c->currentText(), QStringLiteral("dwa"));
    QCOMPARE(changed.size(), 0);
    // The popup stays closed under keys that can open it, such as Alt+Down, F4 and space.
    QVERIFY(!c->view()->isVisible());
    if (edytowalny)
        QVERIFY(c->lineEdit()->isReadOnly());

    // Off again, the combo box is the plain one.
    c->setReadOnly(false);
    if (edytowalny)
        QVERIFY(!c->lineEdit()->isReadOnly());
    // Down now moves from index 1 to 2: the plain behaviour is back.
    QTest::keyClick(c, Qt::Key_Down);
    QCOMPARE(c->currentIndex(), 2);
}

void TstWidgets::comboReadOnlyReachesLaterEditPart()
{
    TComboBoxKB c;
    // Read-only is set before the combo box becomes editable, so the line edit created later must
    // still be made read-only.
    c.setReadOnly(true);
    c.setEditable(true);
    c.addItem(QStringLiteral("jeden"));
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    QVERIFY(c.lineEdit()->isReadOnly());
    // Typing into it changes nothing either.
    QTest::keyClicks(&c, QStringLiteral("x"));
    QCOMPARE(c.currentText(), QStringLiteral("jeden"));
}

void TstWidgets::typingLimit_data()
{
    QTest::addColumn<QString>("poczatek"); // set by the program
    QTest::addColumn<int>("kursor");
    QTest::addColumn<int>("zaznaczone"); // characters selected from the cursor
    QTest::addColumn<bool>("wklej");
    QTest::addColumn<QString>("wejscie");
    QTest::addColumn<QString>("wynik");
    // The limit is 5.
    QTest::newRow("typing stops at the limit") << "" << 0 << 0 << false << "1234567"
                                               << "12345";
    // abc leaves room for 2 characters under the limit of 5, and the validator makes the result
    // upper case: ABC12.
    QTest::newRow("paste cut to what fits") << "abc" << 3 << 0 << true << "12345"
                                            << "ABC12";
    // XYZ at position 2 of abcd is cut to the one character that fits.
    QTest::newRow("paste into the middle") << "abcd" << 2 << 0 << true << "XYZ"
                                           << "ABXCD";
    // abcde is full, so nothing of XY goes in.
    QTest::newRow("paste that does not fit at all") << "abcde" << 2 << 0 << true << "XY"
                                                    << "ABCDE";
    // A program-set text longer than the limit stays whole, and typing into it adds nothing.
    QTest::newRow("loaded text longer than the limit, typed into")
        << "ABCDEFGH" << 8 << 0 << false << "x"
        << "ABCDEFGH";
    // Backspace still shortens it, even though it stays over the limit.
    QTest::newRow("loaded text shortened, Backspace") << "ABCDEFGH" << 8 << 0 << false << "\b"
                                                      << "ABCDEFG";
    // Selecting CD and typing x gives 7 characters, still over the limit yet shorter, so it is
    // allowed.
    QTest::newRow("loaded text, a selection replaced") << "ABCDEFGH" << 2 << 2 << false << "x"
                                                       << "ABXEFGH";
    // The paste fills no more than the selection frees: 3 characters of 123456 replace ABC,
    // keeping 8.
    QTest::newRow("loaded text, paste replaces a selection")
        << "ABCDEFGH" << 0 << 3 << true << "123456"
        << "123DEFGH";
    // The upper-case validator still applies with the limit in place: ab1c becomes AB1C.
    QTest::newRow("the box's validator still runs") << "" << 0 << 0 << false << "ab1c"
                                                    << "AB1C";
}

void TstWidgets::typingLimit()
{
    QFETCH(QString, poczatek);
    QFETCH(int, kursor);
    QFETCH(int, zaznaczone);
    QFETCH(bool, wklej);
    QFETCH(QString, wejscie);
    QDialog okno;
    auto* e = new QLineEdit(&okno);
    // QLineEdit's own limit of 5; the comparison after setText expects a longer text to stay
    // whole, while typing and pasting stay limited.
    e->setMaxLength(5);
    e->setValidator(new WielkieLitery(e));
    LimitWpisywania::ustaw(e);
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    // Focus so that the key clicks reach the box.
    e->setFocus();
    e->setText(poczatek);
    QCOMPARE(e->text(), poczatek.toUpper()); // whole, however long
    e->setCursorPosition(kursor);
    // The selection runs from the cursor for the given count: kursor 2 and 2 selects CD in
    // ABCDEFGH.
    if (zaznaczone)
        e->setSelection(kursor, zaznaczone);
    if (wklej) {
        QGuiApplication::clipboard()->setText(wejscie);
        e->paste();
    } else {
        QTest::keyClicks(e, wejscie);
    }
    // QTEST compares with the data column "wynik" by name, which is why wynik is not fetched.
    QTEST(e->text(), "wynik");
    // The validator also accepts the result, in every row.
    QVERIFY(e->hasAcceptableInput());
}

QTEST_MAIN(TstWidgets)
#include "tst_widgets.moc"
