#include "StronaListy.h"

#include "ui_StronaListy.h"

#include "DimListDelegate.h"
#include "DimListModel.h"

#include <QHeaderView>
#include <QTableView>

namespace trelix {

StronaListy::StronaListy(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::StronaListy>())
{
    ui->setupUi(this);
    m_model = new DimListModel(this);
    m_delegate = new DimListDelegate(this);
    QTableView* g = ui->GDb1;
    g->setModel(m_model);
    g->setItemDelegate(m_delegate);

    QHeaderView* tytuly = g->horizontalHeader();
    tytuly->setSectionsClickable(true);
    tytuly->setHighlightSections(false);
    tytuly->setSortIndicatorShown(false);
    tytuly->setStretchLastSection(false);
    tytuly->setMinimumSectionSize(10);
    tytuly->setSectionResizeMode(QHeaderView::Interactive);
    tytuly->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tytuly->setFixedHeight(kWysokoscWiersza);
    // Each column at least as wide as its title in the font at hand.
    const QList<DimListModel::Kolumna>& k = DimListModel::kolumny();
    for (int i = 0; i < k.size(); ++i)
        g->setColumnWidth(i, qMax(k.at(i).szerokosc, tytuly->sectionSizeHint(i)));

    // The row indicator: a narrow header column marking the current row.
    QHeaderView* wskaznik = g->verticalHeader();
    wskaznik->setMinimumSectionSize(10);
    wskaznik->setDefaultSectionSize(kWysokoscWiersza);
    wskaznik->setSectionResizeMode(QHeaderView::Fixed);
    wskaznik->setSectionsClickable(false);
    wskaznik->setFixedWidth(12);

    // The selected row keeps its colours when the grid loses the focus.
    QPalette p = g->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    g->setPalette(p);
}

StronaListy::~StronaListy() = default;

QTableView* StronaListy::grid() const
{
    return ui->GDb1;
}

} // namespace trelix
