/*
 * Drives the backup and restore dialog. A click on btnArch asks for an archive file, then runs
 * kopia::utworzKopie or kopia::odtworzKopie synchronously. The Okno passed to them writes into the
 * log and the progress bar. While a run lasts, m_zajety blocks a second click, the finish button,
 * closing the window and Escape, and both buttons are disabled until the run returns. The owner
 * sets nAkcja, baza, temp, the file dialogs and the message callbacks before the dialog is shown.
 */
#include "UArchiw.h"

#include "ui_UArchiw.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QProgressBar>
#include <QScrollBar>

namespace trelix {

namespace {

const QString kFiltr = QStringLiteral("Archiwum Trelix (*.arch)");

} // namespace

TFArchiw::TFArchiw(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFArchiw>())
{
    ui->setupUi(this);
    resize(width(), 365);
    pbArch = new QProgressBar(ui->sb1);
    // The range 1..10001 gives 10000 steps: a fraction c shows as 1 + c*10000, so 0.5 shows 5001.
    pbArch->setRange(1, 10001);
    pbArch->setValue(1);
    pbArch->setTextVisible(false);
    ui->sb1->addWidget(pbArch, 1);
    // The log is read, not typed into: the keys go to the buttons.
    ui->redt1->setFocusPolicy(Qt::ClickFocus);
    ui->btnArch->setDefault(true);
    ui->btnArch->setFocus();
    connect(ui->btnArch, &QPushButton::clicked, this, &TFArchiw::btnArchClick);
    connect(ui->btnKoniec, &QPushButton::clicked, this, &TFArchiw::btnKoniecClick);
    // Both default file dialogs start at Trelix.arch in the home folder and filter for *.arch.
    dlgS1 = [this] {
        return QFileDialog::getSaveFileName(
            this, windowTitle(), QDir::home().filePath(QStringLiteral("Trelix.arch")), kFiltr);
    };
    dlgO1 = [this] {
        return QFileDialog::getOpenFileName(
            this, windowTitle(), QDir::home().filePath(QStringLiteral("Trelix.arch")), kFiltr);
    };
}

TFArchiw::~TFArchiw() = default;

void TFArchiw::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Any nAkcja other than 0 is labelled as a restore, while btnArchClick acts only on 0 and 1.
    if (nAkcja == 0) {
        ui->btnArch->setText(QStringLiteral("Kopia danych"));
        setWindowTitle(QStringLiteral("Tworzenie kopii bazy danych"));
    } else {
        ui->btnArch->setText(QStringLiteral("Odtwarzanie"));
        setWindowTitle(QStringLiteral("Odtwarzanie bazy danych z kopii"));
    }
}

void TFArchiw::btnArchClick()
{
    // A click that arrives while a run is in progress does nothing.
    if (m_zajety)
        return;
    m_zajety = true;
    ui->btnArch->setEnabled(false);
    ui->btnKoniec->setEnabled(false);
    pbArch->setValue(1);

    kopia::Okno o;
    o.linia = [this](const QString& l) {
        ui->redt1->appendPlainText(l);
        // Each log line repaints the dialog at once, because the tools run inside this call. User
        // input stays excluded while it does.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    o.tekst = [this](const QString& t) {
        ui->redt1->moveCursor(QTextCursor::End);
        ui->redt1->insertPlainText(t);
        ui->redt1->verticalScrollBar()->setValue(ui->redt1->verticalScrollBar()->maximum());
    };
    o.postep = [this](double c) {
        // The fraction is clamped to 0..1 first, so a value out of range shows as an empty or a
        // full bar.
        pbArch->setValue(1 + int(qBound(0.0, c, 1.0) * 10000));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    o.pokaz = komunikator;
    o.pytaj = pytacz;

    if (nAkcja == 0) {
        // An empty file name, from a cancelled dialog or a missing one, runs nothing and keeps the
        // previous log.
        const QString plik = dlgS1 ? dlgS1() : QString();
        if (!plik.isEmpty()) {
            ui->redt1->clear();
            kopia::utworzKopie(baza, plik, temp, o);
        }
    } else if (nAkcja == 1) {
        const QString plik = dlgO1 ? dlgO1() : QString();
        if (!plik.isEmpty()) {
            ui->redt1->clear();
            kopia::odtworzKopie(baza, plik, temp, o);
        }
    }
    // Whatever happened, the buttons are there again.
    ui->btnArch->setEnabled(true);
    ui->btnKoniec->setEnabled(true);
    m_zajety = false;
}

void TFArchiw::btnKoniecClick()
{
    // Finishing is refused while a run is in progress.
    if (!m_zajety)
        accept();
}

void TFArchiw::closeEvent(QCloseEvent* e)
{
    // Not while a tool works on the database.
    if (m_zajety)
        e->ignore();
    else
        QDialog::closeEvent(e);
}

void TFArchiw::reject()
{
    // Escape comes through reject, so it too is refused while a run is in progress.
    if (!m_zajety)
        QDialog::reject();
}

} // namespace trelix
