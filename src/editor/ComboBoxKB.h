// TComboBoxKB: a combo box with a keyboard read-only mode. While read-only,
// no key changes it or opens its list, except that Enter still reaches the
// window (its default button); the mouse is not restricted. The editor
// switches it with the edit mode of a record.
//
// Locked (a record shown, not edited), it cannot be changed at all: its
// list does not open, neither keys, the mouse nor the wheel choose an item,
// and its edit part is read-only. The lock is separate from the keyboard
// read-only flag, which the field rules set while editing.
//
// Usable in Designer by promotion from QComboBox (class trelix::TComboBoxKB,
// header editor/ComboBoxKB.h), property readOnly.
#pragma once

#include <QComboBox>

namespace trelix {

class TComboBoxKB : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool zablokowany READ isZablokowany WRITE setZablokowany)

public:
    explicit TComboBoxKB(QWidget* parent = nullptr);

    bool isReadOnly() const { return m_readOnly; }
    // Also makes the edit part of an editable box read-only, so that
    // nothing can be pasted or dropped into it either.
    void setReadOnly(bool on);

    bool isZablokowany() const { return m_zablokowany; }
    void setZablokowany(bool on);

    void showPopup() override;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void syncLineEdit();

    bool m_readOnly = false;
    bool m_zablokowany = false;
};

} // namespace trelix
