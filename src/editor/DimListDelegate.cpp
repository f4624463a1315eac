#include "DimListDelegate.h"

#include "DimListModel.h"
#include "DimListRules.h"

#include <QPainter>
#include <QWidget>

namespace trelix {

QRect DimListDelegate::textRect(const QRect& cell)
{
    return cell.adjusted(2, 2, -2, 0);
}

void DimListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const bool zaznaczony = option.state & QStyle::State_Selected;
    const QPalette& paleta = option.widget ? option.widget->palette() : option.palette;
    const lista::KoloryKomorki k = lista::koloryKomorki(index.data(DimListModel::StatRole).toInt(),
                                                        zaznaczony, index.row(), paleta);
    const QString tekst = index.data(Qt::DisplayRole).toString();

    painter->save();
    painter->fillRect(option.rect, k.tlo);
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    painter->setPen(k.tekst);
    // One line from the top-left corner of the text rectangle; the cell
    // clips what does not fit.
    const QRect r = textRect(option.rect);
    const QPointF linia(r.left(), r.top() + option.fontMetrics.ascent());
    painter->drawText(linia, tekst);

    // The matched part of the ordering column, written again in green.
    if (zaznaczony && !m_search.isEmpty()) {
        const auto* model = qobject_cast<const DimListModel*>(index.model());
        const QString pole = index.data(DimListModel::FieldRole).toString();
        if (model && pole.compare(model->order(), Qt::CaseInsensitive) == 0) {
            const QString klucz = index.data(DimListModel::KeyRole).toString();
            const int n = lista::dlugoscDopasowania(tekst, klucz, int(m_search.size()));
            if (n > 0) {
                painter->setPen(lista::kolorZielony());
                painter->drawText(linia, tekst.left(n));
            }
        }
    }
    painter->restore();
}

QSize DimListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString tekst = index.data(Qt::DisplayRole).toString();
    return QSize(option.fontMetrics.horizontalAdvance(tekst) + 4, 17);
}

} // namespace trelix
