// TFHasSys: asks for the password of the server's administrator.
#pragma once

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

} // namespace trelix
