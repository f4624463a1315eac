// trelix-screenshots DATABASE.fdb OUTDIR [WIDTH HEIGHT]: renders the main
// window with the list and every editor tab (show and edit mode, both
// tanks) to PNG files, for checking the layout without a desktop. Uses the
// first two-tank record of the list that may be edited.
#include "session/UDb.h"
#include "app/TlumaczenieQt.h"
#include "app/UGl.h"
#include "editor/DimListModel.h"
#include "editor/ElemInst.h"
#include "editor/GlTrelix.h"
#include "editor/ReguleEdytora.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTableView>

#include <cstdio>

using namespace trelix;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    wczytajTlumaczenieQt(app); // Qt's own texts as the program shows them
    const QStringList a = app.arguments();
    if (a.size() < 3) {
        std::fprintf(stderr, "usage: trelix-screenshots DATABASE.fdb OUTDIR [WIDTH HEIGHT]\n");
        return 2;
    }
    const QDir out(a.at(2));
    QDir().mkpath(out.path());
    const int w0 = a.size() > 4 ? a.at(3).toInt() : 1076;
    const int h0 = a.size() > 4 ? a.at(4).toInt() : 705;

    CichyStartupUi ui;
    TFDbf dbf(Instalacja{}, ui);
    dbf.IBDB1.open(TFDbf::parametry(a.at(1)));
    {
        TFormGl w(dbf);
        w.resize(w0, h0);
        w.show();
        app.processEvents();
        auto save = [&](const QString& name) {
            app.processEvents();
            w.grab().save(out.filePath(name + QStringLiteral(".png")));
        };
        TFrame1* f = w.frame();
        f->reguly().komunikator = [](const Komunikat&) {};
        // No message box may wait for a click here.
        f->komunikator = [](const Komunikat& k) {
            std::fprintf(stderr, "%s\n", qPrintable(k.tekst));
        };
        f->elem().PokazWybor = [](auto&) { return 0; };
        f->OpenDim();
        save(QStringLiteral("list"));
        for (int r = 0; r < 200; ++r) {
            f->grid()->setCurrentIndex(f->listModel()->index(r, 0));
            // A two-tank record that may be edited (sent ones may not).
            if (f->currentField(QStringLiteral("ZBIORNIK2")).toInt() > 0 && f->currentStat() < 2)
                break;
        }
        auto* pg2 = f->edytor()->findChild<QTabWidget*>(QStringLiteral("pg2"));
        auto* pc1 = f->edytor()->findChild<QTabWidget*>(QStringLiteral("pc1"));
        for (int mode : {2, 1}) {
            const QString m = mode == 2 ? QStringLiteral("show") : QStringLiteral("edit");
            f->wejdz(mode, false);
            pc1->setCurrentIndex(0);
            for (int t = 0; t < pg2->count(); ++t) {
                pg2->setCurrentIndex(t);
                save(QStringLiteral("%1_tab%2").arg(m).arg(t + 1));
            }
            pg2->setCurrentIndex(1);
            pc1->setCurrentIndex(1);
            save(m + QStringLiteral("_tank2"));
            if (mode == 2)
                f->wejdz(2, true); // back to the list
        }
    }
    return 0;
}
