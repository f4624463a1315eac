#include "HasSys.h"

#include "ui_HasSys.h"

namespace trelix {

TFHasSys::TFHasSys(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFHasSys>())
{
    ui->setupUi(this);
}

TFHasSys::~TFHasSys() = default;

QString TFHasSys::haslo() const
{
    return ui->EHaslo->text();
}

} // namespace trelix
