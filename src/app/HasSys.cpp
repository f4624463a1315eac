/*
 * Implements the dialog that asks for the server administrator's password, and the widget side of
 * start-up: it hands messages to pokazOkno with no parent window and runs that dialog modally.
 */
#include "HasSys.h"

#include "editor/OknoKomunikatu.h"

#include "ui_HasSys.h"

#include <QPushButton>

namespace trelix {

TFHasSys::TFHasSys(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFHasSys>())
{
    ui->setupUi(this);
    // Our own texts: Polish with or without Qt's translation.
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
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
    // Any close other than OK, including Anuluj or closing the window, gives no password at all.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.haslo();
}

} // namespace trelix
