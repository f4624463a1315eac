/*
 * A fixed-size progress dialog, centred on the primary screen, that turns download bytes into a
 * 0–100 bar position through pozycjaPostepu. Setting the position or showing the window processes
 * pending non-input events, so the window repaints while the caller blocks.
 */
#include "UKomunikat.h"

#include "ui_UKomunikat.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include <cmath>

namespace trelix {

int pozycjaPostepu(qint64 pobrano, qint64 calosc)
{
    if (calosc <= 0 || pobrano <= 0)
        return 0;
    // Rounded, not truncated: 1 of 3 bytes gives 33 and 2 of 3 gives 67. More bytes than the total
    // caps at 100.
    const double p = std::round(100.0 * double(pobrano) / double(calosc));
    return p >= 100 ? 100 : int(p);
}

TFKom::TFKom(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFKom>())
{
    ui->setupUi(this);
    // A dialog border without a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(403, 140);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), s->availableGeometry()));
}

TFKom::~TFKom() = default;

void TFKom::HttpOnWork(qint64 AWorkCount)
{
    ustawPozycje(pozycjaPostepu(AWorkCount, nRozmiar));
}

void TFKom::ustawTekst(const QString& tekst)
{
    // A lone CR becomes one line break, and a CR LF pair becomes two.
    ui->lblKom->setText(QString(tekst).replace(u'\r', u'\n'));
}

void TFKom::ustawPozycje(int pozycja)
{
    ui->pb1->setValue(qBound(0, pozycja, 100));
    if (isVisible())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFKom::pokaz(bool widoczne)
{
    setVisible(widoczne);
    if (widoczne) {
        raise();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace trelix
