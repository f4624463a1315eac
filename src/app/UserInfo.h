// TFUserInfo: the workshop's data from the company profile, read-only, on
// two tabs: the general data and the fitters.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLineEdit;

namespace Ui {
class TFUserInfo;
}

namespace trelix {

class TFDbf;

// Whether the ITS entry (date and number) is shown: only with a date, and
// then when the number compares greater than "0" character by character
// or the workshop code begins with "GD-00".
bool pokazITS(const QString& dataITS, const QString& nrITS, const QString& kodZ);

// The line edit under `root` whose object name is `nazwa` in any letter
// case; null when there is none.
QLineEdit* poleWgNazwy(const QWidget* root, const QString& nazwa);

class TFUserInfo : public QDialog
{
    Q_OBJECT
public:
    // Shows the program's company profile of the session as it is when the
    // dialog is shown.
    explicit TFUserInfo(const TFDbf& sesja, QWidget* parent = nullptr);
    ~TFUserInfo() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    std::unique_ptr<Ui::TFUserInfo> ui;
    const TFDbf& m_sesja;
};

} // namespace trelix
