// bench_zapis [--db PATH] [--runs K] [--row N]
//
// Times saving an edited documentation from the editor: the call of
// NOWY_DIM, the commit, reopening the list on the saved row and the status
// follow-up (the completeness check and, every run, a status change: the
// runs alternate between an emptied name, incomplete, and the name put
// back, complete). On a database of 100,000 records (created first with
// the demo generator when PATH does not exist; about a minute). The record
// gets its name back at the end (its status then follows its completeness). Prints medians and
// PASS/MISS against 50 ms.
#include "DemoDb.h"

#include "session/UDb.h"
#include "db/Fb.h"
#include "editor/DimListModel.h"
#include "editor/ElemInst.h"
#include "editor/GlTrelix.h"
#include "editor/ReguleEdytora.h"
#include "session/Walidacja.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>
#include <cstdio>

using namespace trelix;

namespace {

constexpr double kLimitMs = 50.0;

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
    cl.addOption({"runs", "repetitions (even)", "k", "20"});
    cl.addOption({"row", "first list row to look from", "n", "40"});
    cl.process(app);
    const QString path = cl.value("db");
    const int runs = qMax(2, cl.value("runs").toInt() / 2 * 2);
    const int odWiersza = qMax(0, cl.value("row").toInt());

    db::ConnectParams p = TFDbf::parametry(path);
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
        dbf.DaneFirmy.KodZ = QStringLiteral("DEMO-001");
        dbf.DaneFirmy.FMiejsc = QStringLiteral("Łódź");
        dbf.DaneFirmy.WerD = QStringLiteral("24.11");
        dbf.cUpowazniony = QStringLiteral("Jan Kowalski");
        TFrame1 frm;
        frm.resize(1076, 640);
        QStringList komunikaty;
        frm.komunikator = [&](const Komunikat& k) { komunikaty << k.tekst; };
        frm.reguly().komunikator = [](const Komunikat&) {};
        frm.elem().PokazWybor = [](auto&) { return 0; };
        frm.Inicjuj(&dbf);
        frm.show();
        frm.OpenDim();
        QApplication::processEvents();

        // A complete record of status 0 or 1 from the given row on.
        DimListModel* m = frm.listModel();
        int wiersz = -1;
        for (int r = odWiersza; wiersz < 0; ++r) {
            while (r >= m->rowCount() && m->canFetchMore())
                m->fetchMore();
            if (r >= m->rowCount())
                break;
            frm.grid()->setCurrentIndex(m->index(r, 0));
            const int s = frm.currentStat();
            if ((s == 0 || s == 1) && KplDane(frm.biezaca()).isEmpty())
                wiersz = r;
        }
        if (wiersz < 0) {
            std::printf("no complete record of status 0 or 1\n");
            return 1;
        }
        const int id = frm.currentId();
        std::printf("record ID %d (row %d), %d runs\n", id, wiersz, runs);
        auto nazwisko = [&] {
            return frm.edytor()->findChild<QLineEdit*>(QStringLiteral("ENazwisko"));
        };

        QVector<double> zapis, bezZmiany;
        QElapsedTimer t;
        QString oryginal;
        for (int i = 0; i < runs; ++i) {
            frm.wejdz(1, false);
            if (i == 0)
                oryginal = nazwisko()->text();
            nazwisko()->setText(i % 2 ? oryginal : QString());
            t.start();
            frm.btnZapiszClick();
            QApplication::processEvents();
            zapis << double(t.nsecsElapsed()) / 1e6;
            if (!komunikaty.isEmpty() || frm.currentId() != id || frm.lEdycja) {
                std::printf("save failed: %s\n", qPrintable(komunikaty.join(u'|')));
                return 1;
            }
        }
        for (int i = 0; i < runs; ++i) {
            frm.wejdz(1, false);
            t.start();
            frm.btnZapiszClick();
            QApplication::processEvents();
            bezZmiany << double(t.nsecsElapsed()) / 1e6;
        }
        auto report = [&](const char* what, const QVector<double>& v) {
            const double med = median(v);
            const double max = *std::max_element(v.begin(), v.end());
            const bool ok = med < kLimitMs;
            std::printf("%-46s median %7.1f ms  max %7.1f ms  %s\n", what, med, max,
                        ok ? "PASS" : "MISS");
            if (!ok)
                wynik = 2;
        };
        report("save with status change (edited record)", zapis);
        report("save, status unchanged", bezZmiany);
    }
    std::printf("target: under %.0f ms\n", kLimitMs);
    return wynik;
}
