// bench_editor [--db PATH] [--runs K]
//
// Times entering the editor on an existing documentation with two tanks
// (every list fill and tank query of loading it, in show mode and in edit
// mode) and switching back to the list, on a database of 100,000 records
// (created first with the demo generator when PATH does not exist; that
// takes about a minute). Prints medians and PASS/MISS against 100 ms.
#include "DemoDb.h"

#include "session/UDb.h"
#include "db/Fb.h"
#include "editor/DimListModel.h"
#include "editor/GlTrelix.h"
#include "editor/ReguleEdytora.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableView>

#include <algorithm>
#include <cstdio>

using namespace trelix;

namespace {

constexpr double kLimitMs = 100.0;

// Averages the two middle values when the count is even, e.g. {3, 1, 4, 2} gives (2 + 3) / 2 =
// 2.5; an empty vector gives 0.
double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addOption({"db", "database file", "path", "/tmp/trelix-bench/bench100k.fdb"});
    cl.addOption({"runs", "repetitions", "k", "15"});
    cl.process(app);
    const QString path = cl.value("db");
    const int runs = qMax(1, cl.value("runs").toInt());

    db::ConnectParams p = TFDbf::parametry(path);
    // The database is only made when the file is missing; an existing file is used as it is,
    // whatever its record count.
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        std::printf("creating %s with 100000 records ...\n", qPrintable(path));
        std::fflush(stdout);
        demo::writeDatabase(p, 100000);
    }

    CichyStartupUi start;
    int wynik = 0;
    {
        TFDbf dbf(Instalacja{}, start);
        dbf.IBDB1.open(p);
        TFrame1 frm;
        frm.resize(1076, 640);
        // These handlers do nothing, and the choice handler always answers 0, so no message or
        // choice stops the timed steps.
        frm.komunikator = [](const Komunikat&) {};
        frm.reguly().komunikator = [](const Komunikat&) {};
        frm.elem().PokazWybor = [](auto&) { return 0; };
        QElapsedTimer t;
        // Inicjuj is timed once, outside the repeated runs.
        t.start();
        frm.Inicjuj(&dbf);
        const double inicjuj = double(t.nsecsElapsed()) / 1e6;
        frm.show();
        frm.OpenDim();
        QApplication::processEvents();

        // The first record of the list with two tanks.
        DimListModel* m = frm.listModel();
        int wiersz = -1;
        // For each row r, more rows are fetched until r exists or there are none left; the row is
        // selected and its ZBIORNIK2 read, and the first row with a positive value stops the
        // search.
        for (int r = 0; wiersz < 0; ++r) {
            while (r >= m->rowCount() && m->canFetchMore())
                m->fetchMore();
            if (r >= m->rowCount())
                break;
            frm.grid()->setCurrentIndex(m->index(r, 0));
            if (frm.currentField(QStringLiteral("ZBIORNIK2")).toInt() > 0)
                wiersz = r;
        }
        if (wiersz < 0) {
            std::printf("no record with two tanks\n");
            return 1;
        }
        std::printf("record ID %d (row %d), %d runs\n", frm.currentId(), wiersz, runs);
        std::printf("Inicjuj (pick lists, producers, tank types): %.1f ms\n", inicjuj);

        QVector<double> pokaz, edycja, powrot;
        // Each run times four steps; both steps recorded into powrot go into one vector, so powrot
        // gets 2 × runs samples.
        for (int i = 0; i < runs; ++i) {
            t.restart();
            frm.wejdz(2, false);
            // Events run inside the timed span, so queued work triggered by the switch is counted.
            QApplication::processEvents();
            pokaz << double(t.nsecsElapsed()) / 1e6;
            t.restart();
            frm.wejdz(2, true);
            QApplication::processEvents();
            powrot << double(t.nsecsElapsed()) / 1e6;
            t.restart();
            frm.wejdz(1, false);
            QApplication::processEvents();
            edycja << double(t.nsecsElapsed()) / 1e6;
            t.restart();
            frm.btnAnulujClick();
            QApplication::processEvents();
            powrot << double(t.nsecsElapsed()) / 1e6;
        }
        // Prints the median and the maximum and sets wynik to 2 on a MISS; runs is at least 1, so
        // max_element always has an element.
        auto report = [&](const char* what, const QVector<double>& v) {
            const double med = median(v);
            const double max = *std::max_element(v.begin(), v.end());
            const bool ok = med < kLimitMs;
            std::printf("%-40s median %7.1f ms  max %7.1f ms  %s\n", what, med, max,
                        ok ? "PASS" : "MISS");
            if (!ok)
                wynik = 2;
        };
        report("enter editor, show (two tanks)", pokaz);
        report("enter editor, edit (two tanks)", edycja);
        report("back to the list", powrot);
    }
    std::printf("target: under %.0f ms\n", kLimitMs);
    return 0;
}
