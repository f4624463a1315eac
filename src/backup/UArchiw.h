// TFArchiw: the backup and restore dialog. Its log shows the tools'
// output, its status bar the archive's progress; the main window is hidden
// and the database closed while it is open.
#pragma once

#include "Kopia.h"

#include <QDialog>

#include <functional>
#include <memory>

class QProgressBar;

namespace Ui {
class TFArchiw;
}

namespace trelix {

class TFArchiw : public QDialog
{
    Q_OBJECT
public:
    explicit TFArchiw(QWidget* parent = nullptr);
    ~TFArchiw() override;

    // 0 backup, 1 restore; set before the dialog is shown.
    qint16 nAkcja = 0;
    kopia::Baza baza;
    QString temp; // the temporary folder

    // The file dialogs (dlgS1 for the archive to write, dlgO1 for the one
    // to restore from); empty: cancelled. Replaced by tests.
    std::function<QString()> dlgS1;
    std::function<QString()> dlgO1;
    Komunikator komunikator;
    Pytacz pytacz;

    bool zajety() const { return m_zajety; }

public slots:
    void btnArchClick();
    void btnKoniecClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    std::unique_ptr<Ui::TFArchiw> ui;
    QProgressBar* pbArch = nullptr;
    bool m_zajety = false;
};

} // namespace trelix
