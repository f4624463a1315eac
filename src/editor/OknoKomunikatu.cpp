#include "OknoKomunikatu.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace trelix {

void pokazOkno(QWidget* rodzic, const Komunikat& k)
{
    QMessageBox::Icon ikona = QMessageBox::NoIcon;
    switch (k.ikona) {
    case Ikona::Brak:
        break;
    case Ikona::Blad:
        ikona = QMessageBox::Critical;
        break;
    case Ikona::Ostrzezenie:
        ikona = QMessageBox::Warning;
        break;
    case Ikona::Informacja:
        ikona = QMessageBox::Information;
        break;
    case Ikona::Pytanie:
        ikona = QMessageBox::Question;
        break;
    }
    QMessageBox box(ikona, k.tytul.isEmpty() ? QStringLiteral("Trelix") : k.tytul,
                    QString(k.tekst).replace(u'\r', u'\n'), QMessageBox::Ok,
                    rodzic ? rodzic->window() : nullptr);
    box.exec();
}

Komunikator komunikatorOkna(QWidget* rodzic)
{
    QPointer<QWidget> okno(rodzic);
    return [okno](const Komunikat& k) { pokazOkno(okno, k); };
}

} // namespace trelix
