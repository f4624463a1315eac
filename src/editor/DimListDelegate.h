// Paints the cells of the documentation list: light grey every other row,
// cancelled documentations in red, and, in the selected row, the part of
// the ordering column that matches the search text in green.
#pragma once

#include <QString>
#include <QStyledItemDelegate>

namespace trelix {

class DimListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The search text shown in the selected row (upper case; empty: none).
    void setSearch(const QString& search) { m_search = search; }
    QString search() const { return m_search; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text rectangle of a cell: 2 pixels in from its left and top edge.
    static QRect textRect(const QRect& cell);

private:
    QString m_search;
};

} // namespace trelix
