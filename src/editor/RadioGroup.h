// TRadioGroup: a captioned group of radio buttons addressed by item index,
// with a read-only mode (the buttons show the choice but cannot change it).
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;

namespace trelix {

class TRadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int columns READ columns WRITE setColumns)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList items() const { return m_items; }
    void setItems(const QStringList& items);
    int columns() const { return m_columns; }
    void setColumns(int columns);

    // -1 when nothing is chosen.
    int itemIndex() const;
    // Choosing by code emits clicked() when the choice changes, as a click
    // would; -1 clears the choice without a signal.
    void setItemIndex(int index);

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool ro);

signals:
    // The choice changed, by the user or by setItemIndex.
    void clicked(int index);

private:
    void rebuild();
    QStringList m_items;
    int m_columns = 1;
    bool m_readOnly = false;
    QButtonGroup* m_group;
    QGridLayout* m_layout;
};

} // namespace trelix
