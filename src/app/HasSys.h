// TFHasSys: asks for the password of the server's administrator; and the
// start-up's side that shows the data module's messages in message boxes
// and asks through TFHasSys.
#pragma once

#include "session/UDb.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFHasSys;
}

namespace trelix {

class TFHasSys : public QDialog
{
    Q_OBJECT
public:
    explicit TFHasSys(QWidget* parent = nullptr);
    ~TFHasSys() override;
    QString haslo() const;

private:
    std::unique_ptr<Ui::TFHasSys> ui;
};

// Shows real message boxes and the TFHasSys dialog.
class WidgetStartupUi : public StartupUi
{
public:
    void komunikat(const QString& text, const QString& caption, Ikona icon) override;
    std::optional<QString> hasloSysdba() override;
};

} // namespace trelix
