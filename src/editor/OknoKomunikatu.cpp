/*
 * Shows session messages (Komunikat) as modal QMessageBox dialogs over the top-level window of a
 * given widget. One form has a single OK button; the other asks a question with one button per
 * answer and returns the index of the button clicked. Both forms use "Trelix" when the title is
 * empty, and both turn carriage returns into line feeds. The factory functions capture the widget
 * in a QPointer. A Komunikator or Pytacz that outlives its widget therefore opens boxes without a
 * parent instead of using a dangling pointer.
 */
#include "OknoKomunikatu.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace trelix {

namespace {

// Maps Ikona onto QMessageBox icons. Brak, and any value outside the listed cases, keeps NoIcon.
QMessageBox::Icon ikonaOkna(Ikona i)
{
    QMessageBox::Icon ikona = QMessageBox::NoIcon;
    switch (i) {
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
    return ikona;
}

} // namespace

void pokazOkno(QWidget* rodzic, const Komunikat& k)
{
    const QMessageBox::Icon ikona = ikonaOkna(k.ikona);
    // The text is copied before replace(), so k stays unchanged. The parent is the widget's window
    // rather than the widget itself, so the box belongs to the whole window.
    QMessageBox box(ikona, k.tytul.isEmpty() ? QStringLiteral("Trelix") : k.tytul,
                    QString(k.tekst).replace(u'\r', u'\n'), QMessageBox::Ok,
                    rodzic ? rodzic->window() : nullptr);
    box.exec();
}

Komunikator komunikatorOkna(QWidget* rodzic)
{
    QPointer<QWidget> okno(rodzic);
    // When the widget is destroyed, okno reads as null, and pokazOkno then opens a box with no
    // parent.
    return [okno](const Komunikat& k) { pokazOkno(okno, k); };
}

int pytajOkno(QWidget* rodzic, const Komunikat& k, const QStringList& odpowiedzi)
{
    QMessageBox box(ikonaOkna(k.ikona), k.tytul.isEmpty() ? QStringLiteral("Trelix") : k.tytul,
                    QString(k.tekst).replace(u'\r', u'\n'), QMessageBox::NoButton,
                    rodzic ? rodzic->window() : nullptr);
    // Buttons are added in answer order, so an index in przyciski is the same index in odpowiedzi.
    QList<QAbstractButton*> przyciski;
    for (const QString& o : odpowiedzi)
        przyciski << box.addButton(o, QMessageBox::AcceptRole);
    // A domyslna outside the list falls back to the first button. For example, three answers with
    // domyslna 5 make the first answer the default.
    if (!przyciski.isEmpty())
        box.setDefaultButton(static_cast<QPushButton*>(
            przyciski.value(k.domyslna, przyciski.first())));
    box.exec();
    // A button that is not in the list, or no clicked button at all, gives -1 through indexOf.
    return int(przyciski.indexOf(box.clickedButton()));
}

Pytacz pytaczOkna(QWidget* rodzic)
{
    QPointer<QWidget> okno(rodzic);
    return [okno](const Komunikat& k, const QStringList& o) { return pytajOkno(okno, k, o); };
}

} // namespace trelix
