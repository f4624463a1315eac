// The edit box of a component slot: a line edit with a picker button at its
// end. In edit mode the name can be typed and the button opens the picker;
// in show mode the box is read-only and the button is hidden. The slot
// number is the box's tag. Promotable in Designer (base QLineEdit).
#pragma once

#include <QLineEdit>

class QAction;

namespace trelix {

class SlotEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
    Q_PROPERTY(bool showMode READ isShowMode WRITE setShowMode)
public:
    explicit SlotEdit(QWidget* parent = nullptr);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Read-only with the button hidden (true), or editable with the button
    // shown (false).
    void setShowMode(bool show);
    bool isShowMode() const { return isReadOnly(); }
    bool isButtonVisible() const;

    // The picker button.
    QAction* buttonAction() const { return m_button; }

signals:
    // The picker button was pressed (or Alt+Down typed while it is shown).
    void buttonClicked();
    // The focus moved from this box to another control of its window;
    // switching windows or opening a popup does not count.
    void exited();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* m_button = nullptr;
    int m_tag = 0;
};

} // namespace trelix
