// bench_druk [--runs K]
//
// Times preparing and writing the DIM document of one demo record to a
// PDF file: the record read, the template filled, the document laid out
// and written. Prints the median and PASS/MISS against 300 ms.
#include "DemoDb.h"

#include "db/Fb.h"
#include "db/Schema.h"
#include "print/Wydruk.h"
#include "session/UDb.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace trelix;

int main(int argc, char** argv)
{
    // The offscreen platform lets QGuiApplication, which the printer and fonts need, start without
    // a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addOption({"runs", "repetitions", "k", "15"});
    cl.process(app);
    // A non-numeric value converts to 0 and is clamped to 1.
    const int runs = qMax(1, cl.value("runs").toInt());

    QTemporaryDir dir;
    db::ConnectParams p = TFDbf::parametry(dir.filePath(QStringLiteral("bench.fdb")));
    {
        // Only the database creation uses SYSDBA; the session at 304 opens with the unchanged
        // parameters.
        db::ConnectParams w = p;
        w.user = QStringLiteral("SYSDBA");
        db::Attachment att;
        db::createDatabase(att, w);
        demo::fillDatabase(att);
        demo::addRecords(att, 20);
        att.executeImmediate(QStringLiteral("UPDATE DIM SET STAT=2"));
        att.close();
    }
    CichyStartupUi ui;
    TFDbf sesja(Instalacja{}, ui);
    sesja.IBDB1.open(p);
    int id = 0;
    {
        db::Transaction t(sesja.IBDB1);
        db::Statement q(t, QStringLiteral("SELECT MIN(ID) FROM DIM"));
        db::ResultSet rs = q.open();
        rs.next();
        // The lowest ID among the 20 demo records is the one printed.
        id = rs.field(0).asInt();
    }
    const QString plik = dir.filePath(QStringLiteral("dim.pdf"));
    // In place of a dialog, this sets the printer to write a PDF into plik.
    const druk::DialogDruku doPliku = [&](QPrinter& pr) {
        pr.setOutputFormat(QPrinter::PdfFormat);
        pr.setOutputFileName(plik);
        return true;
    };
    QVector<double> czasy;
    QElapsedTimer t;
    // The loop runs runs + 1 times and drops the first timing, so czasy holds exactly runs values;
    // runs 15 gives 16 prints and 15 timings.
    for (int i = 0; i <= runs; ++i) {
        t.start();
        if (!druk::drukuj(sesja, id, druk::dokumentDim(), {}, doPliku))
            return std::fprintf(stderr, "printing failed (DIM.html beside the program?)\n"), 1;
        if (i > 0) // the first one loads the fonts
            czasy << t.nsecsElapsed() / 1e6;
    }
    std::sort(czasy.begin(), czasy.end());
    // Upper middle value; runs is at least 1, so czasy is never empty.
    const double m = czasy[czasy.size() / 2];
    std::printf("DIM document of one record to PDF, median of %d (after a first run that loads "
                "the fonts): %.1f ms (target < 300 ms) %s\n",
                runs, m, m < 300 ? "PASS" : "MISS");
    // Returns 0 on MISS too.
    return 0;
}
