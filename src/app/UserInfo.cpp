/*
 * Fills a read-only dialog with the session's company profile each time the program shows it. The
 * constructor builds the form and fixes its size. showEvent calls FormShow only for
 * non-spontaneous shows, so the fields are refilled from m_sesja on each show() call but not when
 * the window system re-exposes the window. FormShow copies the company fields, the authorised
 * persons, the ITS entry (gated by pokazITS) and the fitters, whose line edits it finds by name
 * with poleWgNazwy. The session is held by reference and must outlive the dialog.
 */
#include "UserInfo.h"
#include "ui_UserInfo.h"

#include "Ikony.h"
#include "session/UDb.h"

#include <QLineEdit>
#include <QShowEvent>

namespace trelix {

bool pokazITS(const QString& dataITS, const QString& nrITS, const QString& kodZ)
{
    // A date of blanks is no date.
    if (dataITS.trimmed().isEmpty())
        return false;
    // The comparison goes by character code, so "00" and "1" pass while "0" and "" do not.
    return QString::compare(nrITS, QStringLiteral("0"), Qt::CaseSensitive) > 0 ||
           kodZ.left(5) == QLatin1String("GD-00");
}

QLineEdit* poleWgNazwy(const QWidget* root, const QString& nazwa)
{
    if (!root)
        return nullptr;
    // findChildren searches all descendants, so when two names differ only by letter case, the
    // first one in its order wins.
    const QList<QLineEdit*> pola = root->findChildren<QLineEdit*>();
    for (QLineEdit* e : pola)
        if (e->objectName().compare(nazwa, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

TFUserInfo::TFUserInfo(const TFDbf& sesja, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TFUserInfo>()), m_sesja(sesja)
{
    ui->setupUi(this);
    setFixedSize(515, 522);
}

TFUserInfo::~TFUserInfo() = default;

void TFUserInfo::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFUserInfo::FormShow()
{
    const TDaneFirmy& f = m_sesja.DaneFirmy;
    ui->ZmAd->setText(QStringLiteral("Zakład montażu"));
    ui->btnOK->setIcon(Ikony::ikona(11));
    ui->btnOK->setIconSize(QSize(Ikony::kRozmiar, Ikony::kRozmiar));

    ui->UserID->setText(f.KodZ);
    ui->UserName->setText(f.FNazwa);
    ui->AddMiasto->setText(f.FMiejsc);
    ui->AddUlica->setText(f.FUlica);
    ui->AddKod->setText(f.FKodP);
    ui->AddPoczta->setText(f.FPoczta);
    ui->ENIP->setText(f.NIP);

    QLineEdit* const upow[] = {ui->Upow1, ui->Upow2, ui->Upow3, ui->Upow4};
    for (size_t i = 0; i < f.Uzytkownik.size(); ++i)
        upow[i]->setText(f.Uzytkownik[i].Upowazniony);

    const bool its = pokazITS(f.DataITS, f.NrITS, f.KodZ);
    // Hidden ITS values are written as empty text, which clears what an earlier show left.
    ui->EDataITS->setText(its ? f.DataITS : QString());
    ui->ENumerITS->setText(its ? f.NrITS : QString());
    ui->eDataAS->setText(f.DataAS);

    for (size_t i = 0; i < f.Monter.size(); ++i) {
        // Fitter i fills fields MT<i+1> and MT<i+1>S, so index 0 fills MT1 and MT1S. A field that
        // is missing is skipped.
        const QString nazwa = QStringLiteral("MT") + QString::number(i + 1);
        if (QLineEdit* e = poleWgNazwy(ui->tsMonterzy, nazwa))
            e->setText(f.Monter[i].Nazwisko);
        if (QLineEdit* e = poleWgNazwy(ui->tsMonterzy, nazwa + u'S'))
            e->setText(f.Monter[i].Stanowisko);
    }

    ui->pc1->setCurrentIndex(0);
    setFixedSize(515, 522);
}

} // namespace trelix
