// The editor's ten measurement boxes and a keyboard read-only combo box in
// one window, to try the widgets by hand. The boxes use the system locale's
// decimal separator; --locale NAME (e.g. pl_PL) sets another one. With
// --grab FILE the window is drawn into a PNG file instead of being shown.
#include "editor/ComboBoxKB.h"
#include "editor/FnpNumericEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QVBoxLayout>

#include <cstdio>

using trelix::TComboBoxKB;
using trelix::TFnpNumericEdit;

namespace {

// name becomes the box's object name and tool tip; decimals and maxLength go to setDecimals and
// setMaxLength.
struct Box {
    const char* name;
    int decimals;
    int maxLength;
};

// In the order of the editor: CO idle, HC idle, CO raised, HC raised,
// lambda raised.
constexpr Box kGaz[] = {
    {"ECOJal", 2, 4}, {"EHCJal", 0, 3}, {"ECOPodw", 2, 4}, {"EHCPodw", 0, 3}, {"ELamPodw", 2, 5}};
// Same digits and lengths as the gas boxes in the same order; only the names differ.
constexpr Box kBenzyna[] = {
    {"eCOJB", 2, 4}, {"eHCJB", 0, 3}, {"eCOPB", 2, 4}, {"eHCPB", 0, 3}, {"eLPB", 2, 5}};

// If value() throws NumericConversionError, the error's message is shown in place of the number,
// so the readout shows why the text was not accepted.
QString describe(const TFnpNumericEdit* e)
{
    QString v;
    try {
        v = QString::number(e->value());
    } catch (const trelix::NumericConversionError& err) {
        v = err.message();
    }
    return QStringLiteral("%1: tekst \"%2\", Value = %3").arg(e->objectName(), e->text(), v);
}

// The array reference fixes the count at five, matching the five entries of cells.
QGroupBox* emissionGroup(const QString& title, const Box (&boxes)[5], QLabel* readout)
{
    auto* group = new QGroupBox(title);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("CO")), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("HC")), 0, 2, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("lambda")), 0, 3, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("przy prędkości obr.\nbiegu jałowego")), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("przy podwyższonej\nprędkości obrotowej")), 2, 0);
    // Grid row and column for each box: the idle row 1 has only CO and HC, the raised row 2 adds
    // lambda in column 3; row 0 holds the headers and column 0 the row labels.
    const int cells[5][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}};
    for (int i = 0; i < 5; ++i) {
        auto* e = new TFnpNumericEdit;
        e->setObjectName(QString::fromLatin1(boxes[i].name));
        e->setDecimals(boxes[i].decimals);
        e->setMaxLength(boxes[i].maxLength);
        e->setBrakMinus(true);
        // "0,00" or "0" under Polish settings.
        e->setValue(0);
        e->setToolTip(QString::fromLatin1(boxes[i].name));
        // Every box of both groups writes into the one shared readout, so it always describes the
        // box whose text changed last.
        QObject::connect(e, &QLineEdit::textChanged, readout,
                         [e, readout] { readout->setText(describe(e)); });
        grid->addWidget(e, cells[i][0], cells[i][1]);
    }
    return group;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString grabFile;
    const QStringList args = app.arguments();
    // Arguments are scanned by hand and only the first occurrence counts; a flag given as the last
    // argument, with no value after it, is ignored.
    const qsizetype g = args.indexOf(QStringLiteral("--grab"));
    if (g >= 0 && g + 1 < args.size())
        grabFile = args.at(g + 1);
    const qsizetype l = args.indexOf(QStringLiteral("--locale"));
    if (l >= 0 && l + 1 < args.size())
        QLocale::setDefault(QLocale(args.at(l + 1)));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Trelix — kontrolki edytora"));
    auto* layout = new QVBoxLayout(&window);

    auto* readout = new QLabel(QStringLiteral("Wpisz wartość; \"-\" oznacza brak pomiaru."));
    auto* groups = new QHBoxLayout;
    groups->addWidget(
        emissionGroup(QStringLiteral("Wyniki emisji spalin na gazie"), kGaz, readout));
    groups->addWidget(
        emissionGroup(QStringLiteral("Wyniki emisji spalin na benzynie"), kBenzyna, readout));
    layout->addLayout(groups);
    layout->addWidget(readout);

    auto* comboRow = new QHBoxLayout;
    auto* lista = new TComboBoxKB;
    lista->addItems({QStringLiteral("cylindryczny"), QStringLiteral("toroidalny wewnętrzny"),
                     QStringLiteral("toroidalny zewnętrzny")});
    auto* edytowalny = new TComboBoxKB;
    edytowalny->setEditable(true);
    edytowalny->addItems(
        {QStringLiteral("Łódź"), QStringLiteral("Kraków"), QStringLiteral("Gdańsk")});
    auto* tylkoOdczyt = new QCheckBox(QStringLiteral("tylko do odczytu (klawiatura)"));
    // One check box switches read-only on both combo boxes together.
    QObject::connect(tylkoOdczyt, &QCheckBox::toggled, [lista, edytowalny](bool on) {
        lista->setReadOnly(on);
        edytowalny->setReadOnly(on);
    });
    comboRow->addWidget(new QLabel(QStringLiteral("Typ zbiornika")));
    comboRow->addWidget(lista);
    comboRow->addWidget(new QLabel(QStringLiteral("Miejscowość")));
    comboRow->addWidget(edytowalny);
    comboRow->addWidget(tylkoOdczyt);
    comboRow->addStretch();
    layout->addLayout(comboRow);

    if (!grabFile.isEmpty()) {
        // adjustSize gives the window its layout size before it is shown and grabbed, so the PNG
        // holds the whole window; no event loop runs, and exit code 1 means the file could not be
        // saved.
        window.adjustSize();
        window.show();
        if (!window.grab().save(grabFile)) {
            std::fprintf(stderr, "Nie można zapisać %s\n", qPrintable(grabFile));
            return 1;
        }
        return 0;
    }
    window.show();
    // Without --grab, the window stays open until the user closes it.
    return app.exec();
}
