// TFKom: the progress window of a download (the updater, the
// dictionaries): a bar and a text.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFKom;
}

namespace trelix {

// The bar's position for `pobrano` of `calosc` bytes: 100 * pobrano /
// calosc rounded, kept within 0-100; 0 for an unknown or zero total.
int pozycjaPostepu(qint64 pobrano, qint64 calosc);

class TFKom : public QDialog
{
    Q_OBJECT
public:
    explicit TFKom(QWidget* parent = nullptr);
    ~TFKom() override;

    // The expected total of the download in bytes.
    qint64 nRozmiar = 0;

    // The download's progress: the bar follows it and the window repaints
    // while the download blocks the program.
    void HttpOnWork(qint64 AWorkCount);
    void ustawTekst(const QString& tekst); // "\r" breaks the lines
    void ustawPozycje(int pozycja);
    // Shown (and painted) or hidden.
    void pokaz(bool widoczne);

    Ui::TFKom* ui_() const { return ui.get(); }

private:
    std::unique_ptr<Ui::TFKom> ui;
};

} // namespace trelix
