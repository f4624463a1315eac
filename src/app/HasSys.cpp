#include "HasSys.h"

#include "editor/OknoKomunikatu.h"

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

void WidgetStartupUi::komunikat(const QString& text, const QString& caption, Ikona icon)
{
    pokazOkno(nullptr, Komunikat{text, caption, icon});
}

std::optional<QString> WidgetStartupUi::hasloSysdba()
{
    TFHasSys dlg;
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.haslo();
}

} // namespace trelix
