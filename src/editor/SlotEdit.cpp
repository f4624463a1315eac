/*
 * A line edit for a component slot, with a trailing picker action whose press, or Alt+Down while
 * it is visible, emits buttonClicked. Show mode makes the box read-only and hides the action. A
 * focus-out emits exited unless it came from a window switch or a popup.
 */
#include "SlotEdit.h"

#include <QAction>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

namespace trelix {

namespace {

// Three dots, the usual face of a "choose from a list" button.
QIcon ikonaWyboru(const QColor& kolor)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(kolor);
    for (int i = 0; i < 3; ++i)
        p.drawRect(3 + i * 4, 10, 2, 2);
    return QIcon(pm);
}

} // namespace

SlotEdit::SlotEdit(QWidget* parent) : QLineEdit(parent)
{
    // The dots take the text colour of the palette at construction and are not redrawn if the
    // palette changes later.
    m_button = new QAction(ikonaWyboru(palette().color(QPalette::Text)),
                           QStringLiteral("Wybierz z listy"), this);
    m_button->setToolTip(QStringLiteral("Wybierz z listy"));
    addAction(m_button, QLineEdit::TrailingPosition);
    connect(m_button, &QAction::triggered, this, &SlotEdit::buttonClicked);
}

void SlotEdit::setShowMode(bool show)
{
    setReadOnly(show);
    m_button->setVisible(!show);
}

bool SlotEdit::isButtonVisible() const
{
    return m_button->isVisible();
}

void SlotEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The base handler runs first, so the line edit has finished its own focus-out before
    // listeners of exited() react.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit exited();
}

void SlotEdit::keyPressEvent(QKeyEvent* event)
{
    // While the button is hidden, Alt+Down falls through to QLineEdit's default handling.
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier &&
        m_button->isVisible()) {
        event->accept();
        emit buttonClicked();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace trelix
