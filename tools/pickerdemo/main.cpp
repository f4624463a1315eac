// Trying the component slots and the picker by hand on a demo database
// (opened embedded as the program's user):
//
//   trelix-pickerdemo FILE.fdb [--screenshot WINDOW.png] [--picker-screenshot PICKER.png]
//
// A few slot boxes with their producer lists, and tank 1 with type,
// diameter and capacity, its tank box and its multivalve box (locked until
// a tank is chosen). The line at the bottom shows the IDs of the slots.
// With the screenshot options the window (and a reducer picker opened over
// it) is rendered into PNG files and the tool ends.
#include "db/Fb.h"
#include "db/Schema.h"
#include "db/Sql.h"
#include "editor/ElemInst.h"
#include "editor/SlotEdit.h"
#include "editor/WyswZest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

using namespace trelix;

namespace {

// The tank lists of this tool: the editor builds them by its own rules.
QStringList wartosci(db::Transaction& tra, const QString& sql)
{
    // Only the first column is read, and each value has its spaces removed and its decimal point
    // turned into a comma, so "1 200.5" becomes "1200,5".
    db::Statement q(tra, sql);
    db::ResultSet rs = q.open();
    QStringList out;
    while (rs.next())
        out << rs.field(0).asString().remove(u' ').replace(u'.', u',');
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The database file must be the first argument; with no argument, or with an option in that
    // place, the tool exits with code 2.
    if (args.size() < 2 || args.at(1).startsWith(u'-')) {
        std::fprintf(stderr, "usage: trelix-pickerdemo FILE.fdb [--screenshot WINDOW.png] "
                             "[--picker-screenshot PICKER.png]\n");
        return 2;
    }
    QString zrzutOkna, zrzutWyboru;
    // Options are read as pairs from the second argument after the program name on. An option
    // given last, without a value, is ignored, and unknown arguments are skipped.
    for (int i = 2; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--screenshot"))
            zrzutOkna = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--picker-screenshot"))
            zrzutWyboru = args.at(i + 1);
    }

    db::Attachment att;
    db::ConnectParams p;
    p.database = args.at(1);
    p.user = db::kDbUser;
    p.password = db::kDbPassword;
    try {
        att.open(p);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    // One transaction serves every query of the window, including the tank lists refilled on later
    // selection changes, and it lives until main returns.
    db::Transaction tra(att);

    QWidget okno;
    okno.setWindowTitle(QStringLiteral("Trelix — wybór elementów instalacji (demo)"));
    auto* glowny = new QVBoxLayout(&okno);

    auto* lpg = new QGroupBox(QStringLiteral("  Instalacja LPG  "), &okno);
    auto* siatka = new QGridLayout(lpg);
    siatka->addWidget(new QLabel(QStringLiteral("producent")), 0, 1);
    siatka->addWidget(new QLabel(QStringLiteral("nazwa")), 0, 2);

    ElemInst elem;
    elem.setTransakcja(&tra);
    QHash<int, QComboBox*> listy;
    QList<SlotEdit*> boxy;
    // Appends a grid row below the header row with a label, an optional producer combo box stored
    // in listy under the slot ID, and a SlotEdit tagged with that slot ID; odswiez indexes
    // aElemInst by this tag.
    auto wiersz = [&](int slot, const QString& podpis, bool producent) {
        const int r = siatka->rowCount();
        siatka->addWidget(new QLabel(podpis), r, 0);
        if (producent) {
            auto* cb = new QComboBox(lpg);
            cb->setMinimumWidth(180);
            siatka->addWidget(cb, r, 1);
            listy.insert(slot, cb);
        }
        auto* box = new SlotEdit(lpg);
        box->setTag(slot);
        box->setMinimumWidth(336);
        siatka->addWidget(box, r, 2);
        boxy << box;
        return box;
    };
    // The order of these rows fixes positions in boxy that are used below: boxy.at(0) is the
    // reducer box and boxy.at(4) is the injector box.
    wiersz(sRedukt, QStringLiteral("reduktor"), true);
    wiersz(sElZaw, QStringLiteral("elektrozawór LPG"), true);
    wiersz(sZFiltr, QStringLiteral("zespół filtrujący"), false);
    wiersz(sECU, QStringLiteral("ECU gaz"), true);
    wiersz(sWtrysk, QStringLiteral("wtryskiwacz"), true);
    wiersz(sPrzewLPG, QStringLiteral("przewody LPG"), false);
    glowny->addWidget(lpg);

    auto* zb = new QGroupBox(QStringLiteral(" Zbiornik 1 "), &okno);
    auto* zs = new QGridLayout(zb);
    auto* typ = new QComboBox(zb);
    auto* sr = new QComboBox(zb);
    auto* poj = new QComboBox(zb);
    sr->setEditable(true);
    poj->setEditable(true);
    zs->addWidget(new QLabel(QStringLiteral("Typ")), 0, 0);
    zs->addWidget(typ, 0, 1);
    zs->addWidget(new QLabel(QStringLiteral("Średnica")), 0, 2);
    zs->addWidget(sr, 0, 3);
    zs->addWidget(new QLabel(QStringLiteral("Pojemność")), 0, 4);
    zs->addWidget(poj, 0, 5);
    auto* zbiornik = new SlotEdit(zb);
    zbiornik->setTag(sZbiornik1);
    auto* wieloz = new SlotEdit(zb);
    wieloz->setTag(sWieloz1);
    // The multivalve box starts read-only and is unlocked only when elem signals through
    // zbiornikWybrany that tank 1 was chosen.
    wieloz->setShowMode(true);
    zs->addWidget(new QLabel(QStringLiteral("zbiornik")), 1, 0);
    zs->addWidget(zbiornik, 1, 1, 1, 5);
    zs->addWidget(new QLabel(QStringLiteral("Wielozawór/armat.")), 2, 0);
    zs->addWidget(wieloz, 2, 1, 1, 5);
    boxy << zbiornik << wieloz;
    glowny->addWidget(zb);

    auto* podglad = new QCheckBox(QStringLiteral("tryb podglądu (pola tylko do odczytu)"), &okno);
    glowny->addWidget(podglad);
    auto* stan = new QLabel(&okno);
    stan->setWordWrap(true);
    glowny->addWidget(stan);

    QList<int> typy;
    // Rebuilds the status line from each box's tag, showing the ID and producer held in aElemInst
    // for that slot, followed by cDopWielZ.
    auto odswiez = [&] {
        QStringList t;
        for (SlotEdit* b : boxy)
            t << QStringLiteral("%1: ID %2, producent %3")
                     .arg(b->tag())
                     .arg(elem.aElemInst[size_t(b->tag())].ID)
                     .arg(elem.aElemInst[size_t(b->tag())].IdProd);
        stan->setText(t.join(QStringLiteral("; ")) + QStringLiteral("\nwielozawory zbiornika 1: ") +
                      elem.cDopWielZ);
    };

    try {
        // If a DbError is thrown here or while reading tank types, the tool shows a message box
        // and ends with code 1.
        elem.Inicjuj(listy);
        db::Statement q(tra, db::sql::selectTypyZbiornikow());
        db::ResultSet rs = q.open();
        while (rs.next()) {
            // typy keeps the type IDs in the same order as the combo items, so a combo index maps
            // to its type ID through typy.value(index).
            typy << rs.field(0).asInt();
            typ->addItem(rs.field(1).asString());
        }
    } catch (const db::DbError& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Błąd"), e.message());
        return 1;
    }
    // No type is preselected, so the diameter and capacity lists start empty.
    typ->setCurrentIndex(-1);

    // Only tank 1 is filled from the combos; any other tank number gets a default DaneZbiornika.
    // With no type chosen, typ is 0.
    elem.Zbiornik = [&](int n) {
        DaneZbiornika d;
        if (n == 1) {
            d.typ = typ->currentIndex() >= 0 ? typy.value(typ->currentIndex()) : 0;
            d.srednica = sr->currentText();
            d.pojemnosc = poj->currentText();
        }
        return d;
    };
    // Runs on every capacity change, so a tank picked for the previous type, diameter and capacity
    // is dropped and the multivalve box is locked again.
    auto zablokujWieloz = [&] {
        zbiornik->clear();
        elem.aElemInst[sZbiornik1].ID = 0;
        wieloz->setShowMode(true);
    };
    // A new type refills the diameters from the active tanks of that type and then clears the
    // selection, so the capacity list is emptied through the diameter handler.
    QObject::connect(typ, &QComboBox::currentIndexChanged, &okno, [&](int i) {
        sr->clear();
        if (i >= 0)
            sr->addItems(wartosci(tra, QStringLiteral("SELECT DISTINCT D FROM Zbiorniki WHERE "
                                                      "Typ=%1 AND Act=1 ORDER BY 1")
                                           .arg(typy.value(i))));
        sr->setCurrentIndex(-1);
    });
    QObject::connect(sr, &QComboBox::currentIndexChanged, &okno, [&](int i) {
        poj->clear();
        // The diameter goes into the query as a whole number read from the item text, together
        // with the type ID of the current type row.
        if (i >= 0)
            poj->addItems(wartosci(tra, QStringLiteral("SELECT DISTINCT V FROM Zbiorniki WHERE "
                                                       "Typ=%1 AND D=%2 AND Act=1 ORDER BY 1")
                                            .arg(typy.value(typ->currentIndex()))
                                            .arg(sr->itemText(i).toInt())));
        poj->setCurrentIndex(-1);
    });
    // Any change of the capacity text, whether typed or picked, resets tank 1 and refreshes the
    // status line.
    QObject::connect(poj, &QComboBox::currentTextChanged, &okno, [&] {
        zablokujWieloz();
        odswiez();
    });
    QObject::connect(&elem, &ElemInst::zbiornikWybrany, &okno, [&](int n) {
        if (n == 1)
            wieloz->setShowMode(false);
    });
    // The refreshes are queued, so they run after the emitting call has returned and its direct
    // handlers, such as any that podlacz connects, have already run.
    for (SlotEdit* b : boxy) {
        elem.podlacz(b);
        QObject::connect(b, &SlotEdit::exited, &okno, odswiez, Qt::QueuedConnection);
        QObject::connect(b, &SlotEdit::buttonClicked, &okno, odswiez, Qt::QueuedConnection);
    }
    for (QComboBox* cb : listy)
        QObject::connect(cb, &QComboBox::currentIndexChanged, &okno, odswiez);
    // Turning preview on locks every box. Turning it off unlocks each box except the multivalve
    // box.
    QObject::connect(podglad, &QCheckBox::toggled, &okno, [&](bool on) {
        for (SlotEdit* b : boxy)
            if (b != wieloz || on)
                b->setShowMode(on);
        if (!on && elem.aElemInst[sZbiornik1].ID == 0)
            wieloz->setShowMode(true);
    });
    odswiez();

    okno.resize(760, 520);
    okno.show();

    // In screenshot mode the window gets a sample state and is rendered without entering the event
    // loop. The tool returns 1 if any image fails to save.
    if (!zrzutOkna.isEmpty() || !zrzutWyboru.isEmpty()) {
        QCoreApplication::processEvents();
        // Something to see: a producer chosen and a component typed.
        listy.value(sRedukt)->setCurrentIndex(qMin(2, listy.value(sRedukt)->count() - 1));
        boxy.at(4)->setText(QStringLiteral("Wtryskiwacz Nova Jet 2 Ohm"));
        // The typed injector text goes to elem's exit handler as if the box had been left.
        elem.EReduktExit(boxy.at(4));
        odswiez();
        QCoreApplication::processEvents();
        int wynik = 0;
        if (!zrzutOkna.isEmpty() && !okno.grab().save(zrzutOkna))
            wynik = 1;
        if (!zrzutWyboru.isEmpty()) {
            SlotEdit* redukt = boxy.at(0);
            const QPoint o = redukt->parentWidget()->mapToGlobal(QPoint(0, 0));
            elem.aElemInst[sRedukt].IdProd = 0;
            // The picker is placed at the group box's top-left corner in screen coordinates and
            // built from elem's query for the reducer slot. It is rendered and then rejected, so
            // nothing is chosen.
            TFWyswZest d(redukt, o.x(), o.y(), *elem.zapytanie(sRedukt), false, &tra);
            d.show();
            QCoreApplication::processEvents();
            if (!d.grab().save(zrzutWyboru))
                wynik = 1;
            d.reject();
        }
        return wynik;
    }
    return app.exec();
}
