#include "editor/ComboBoxKB.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace trelix {

TComboBoxKB::TComboBoxKB(QWidget* parent) : QComboBox(parent) {}

void TComboBoxKB::setReadOnly(bool on)
{
    if (on == m_readOnly)
        return;
    m_readOnly = on;
    syncLineEdit();
}

void TComboBoxKB::syncLineEdit()
{
    if (QLineEdit* edit = lineEdit())
        edit->setReadOnly(m_readOnly);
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
    if (m_readOnly && e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

} // namespace trelix
