/*
 * Implements a QGroupBox of radio buttons built from a string list and placed in a grid. A
 * QButtonGroup gives each button its item index as id, so the group's checked id is the chosen
 * index. Changing the items or the column count rebuilds every button and restores the earlier
 * choice if that index still exists. Read-only mode makes the buttons ignore the mouse and focus.
 * In that mode the idClicked handler also drops user clicks, so only setItemIndex changes the
 * choice.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace trelix {

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), m_group(new QButtonGroup(this)), m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(6, 2, 6, 2);
    m_layout->setSpacing(2);
    // User clicks are forwarded as clicked(id) unless the group is read-only.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_readOnly)
            emit clicked(id);
    });
}

void TRadioGroup::setItems(const QStringList& items)
{
    m_items = items;
    rebuild();
}

void TRadioGroup::setColumns(int columns)
{
    // Zero or negative counts become 1, which also keeps the division in rebuild valid.
    m_columns = qMax(1, columns);
    rebuild();
}

void TRadioGroup::rebuild()
{
    // The choice is read before the buttons are deleted, since checkedId comes from the live
    // buttons.
    const int current = itemIndex();
    for (QAbstractButton* b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    // This is rounded-up division. For example, 5 items in 2 columns give 3 rows: items 0, 1 and 2
    // fill column 0, and items 3 and 4 fill column 1. rows is 0 only for an empty list, in which
    // case the loop does not run.
    const int rows = (int(m_items.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_items.size(); ++i) {
        auto* rb = new QRadioButton(m_items.at(i), this);
        // Buttons are named after the group plus their index; for example, a group "rg" yields
        // rg0, rg1 and so on.
        rb->setObjectName(objectName() + QString::number(i));
        m_group->addButton(rb, i);
        // filled column by column, as a radio group with columns does
        m_layout->addWidget(rb, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    // Applies the current mouse and focus settings to the newly created buttons.
    setReadOnly(m_readOnly);
    // setChecked does not click the button, so restoring the choice emits no signal.
    if (current >= 0 && current < m_items.size())
        m_group->button(current)->setChecked(true);
}

int TRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    // Choosing the current index again emits nothing.
    if (index == itemIndex())
        return;
    if (index < 0 || index >= m_items.size()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for the moment of clearing.
        m_group->setExclusive(false);
        if (QAbstractButton* b = m_group->checkedButton())
            b->setChecked(false);
        m_group->setExclusive(true);
        return;
    }
    m_group->button(index)->setChecked(true);
    // This is emitted even in read-only mode, unlike a user click.
    emit clicked(index);
}

void TRadioGroup::setReadOnly(bool ro)
{
    m_readOnly = ro;
    // Read-only: the choice stays visible, clicks do nothing.
    for (QAbstractButton* b : m_group->buttons()) {
        // Mouse events pass through the button to its parent, so the button keeps its normal,
        // non-greyed look while ignoring clicks.
        b->setAttribute(Qt::WA_TransparentForMouseEvents, ro);
        b->setFocusPolicy(ro ? Qt::NoFocus : Qt::StrongFocus);
    }
}

} // namespace trelix
