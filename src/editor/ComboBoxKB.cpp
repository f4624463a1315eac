/*
 * Combo box with two blocking flags, kept in step with the edit part through syncLineEdit.
 * m_readOnly only swallows keys other than Return and Enter. m_zablokowany also closes and refuses
 * the popup, swallows mouse presses and lets wheel events pass to the parent.
 */
#include "editor/ComboBoxKB.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

namespace trelix {

TComboBoxKB::TComboBoxKB(QWidget* parent) : QComboBox(parent) {}

void TComboBoxKB::setReadOnly(bool on)
{
    if (on == m_readOnly)
        return;
    m_readOnly = on;
    syncLineEdit();
}

void TComboBoxKB::setZablokowany(bool on)
{
    if (on == m_zablokowany)
        return;
    m_zablokowany = on;
    // An already open list is closed so that it can no longer change the selection.
    if (on)
        hidePopup();
    syncLineEdit();
}

void TComboBoxKB::syncLineEdit()
{
    if (QLineEdit* edit = lineEdit())
        edit->setReadOnly(m_readOnly || m_zablokowany);
}

void TComboBoxKB::showPopup()
{
    if (!m_zablokowany)
        QComboBox::showPopup();
}

void TComboBoxKB::mousePressEvent(QMouseEvent* e)
{
    if (m_zablokowany) {
        // Accepted, so the press neither opens the popup nor reaches the parent.
        e->accept();
        return;
    }
    QComboBox::mousePressEvent(e);
}

void TComboBoxKB::wheelEvent(QWheelEvent* e)
{
    if (m_zablokowany) {
        e->ignore(); // the page may scroll
        return;
    }
    QComboBox::wheelEvent(e);
}

bool TComboBoxKB::event(QEvent* e)
{
    // An edit part made after setReadOnly (setEditable, setLineEdit) gets
    // the flag too.
    if (e->type() == QEvent::ChildPolished || e->type() == QEvent::Polish)
        syncLineEdit();
    return QComboBox::event(e);
}

void TComboBoxKB::keyPressEvent(QKeyEvent* e)
{
    if ((m_readOnly || m_zablokowany) && e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

} // namespace trelix
