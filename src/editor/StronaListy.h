// The list page of the documentation frame: the grid GDb1 (SiatkaListy)
// over the lazy documentation list (DimListModel) with its cell painting
// (DimListDelegate): titles, widths, 17-pixel rows, the row indicator.
#pragma once

#include <QWidget>

#include <memory>

class QTableView;

namespace Ui {
class StronaListy;
}

namespace trelix {

class DimListModel;
class DimListDelegate;

class StronaListy : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWysokoscWiersza = 17;

    explicit StronaListy(QWidget* parent = nullptr);
    ~StronaListy() override;

    QTableView* grid() const;
    DimListModel* model() const { return m_model; }
    DimListDelegate* delegate() const { return m_delegate; }

private:
    std::unique_ptr<Ui::StronaListy> ui;
    DimListModel* m_model = nullptr;       // child of the page
    DimListDelegate* m_delegate = nullptr; // child of the page
};

} // namespace trelix
