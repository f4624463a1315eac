// bench_listview [--db PATH] [--records N] [--runs K]
//
// Times the documentation list as the user sees it: the frame TFrame1 shown
// in a 1076 x 705 window (offscreen), from OpenDim until the grid has
// painted its first screen of rows; one search keystroke typed into the
// grid until the re-queried list is painted; and the refresh on the change
// event, from the commit on a second attachment until the list has
// reopened and painted; away from the top of the list: reopening on a row
// at positions 10, 5,000, 50,000 and 99,990 (as after a save), Ctrl+End,
// Ctrl+Home and the scroll bar dragged to the middle, each until painted,
// and the row count. Each is compared with the bare statement through
// the data layer (prepare, open, first 30 rows). Also prints the growth of
// the process's resident memory (VmRSS) from before the first opening of
// the list to its first screen, and after scrolling to its end.
//
// Creates the demo database first when PATH does not exist. Prints medians,
// ratios and PASS/MISS per target; exits 0 once it has measured.
#include "DemoDb.h"
#include "OtwarcieBazy.h"

#include "session/UDb.h"
#include "db/Fb.h"
#include "db/Schema.h"
#include "db/Sql.h"
#include "editor/DimListModel.h"
#include "editor/GlTrelix.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace trelix;

namespace {

constexpr double kLimitMs = 30.0; // every list action
constexpr double kRatio = 2.0;    // against the bare statement
constexpr double kFarRatio = 3.0; // away from the top: positioning, then one window
constexpr double kMemoryMb = 50.0; // growth of the open list
constexpr int kRawRows = 30;

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

double median(QVector<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double rssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).simplified().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

class QuietStartup : public StartupUi
{
public:
    void komunikat(const QString& text, const QString&, Ikona) override
    {
        std::fprintf(stderr, "bench_listview: %s\n", qPrintable(text));
    }
    std::optional<QString> hasloSysdba() override { return std::nullopt; }
};

// Notes every paint of the grid's viewport.
class PaintWatch : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// The bare statement through the data layer: prepare, open, 30 rows, in a
// transaction that is already running (as the list's read transaction is).
double rawRun(db::Attachment& att, const QString& sql)
{
    db::Transaction tra(att);
    tra.start();
    QElapsedTimer t;
    t.start();
    int n = 0;
    {
        db::Statement st(tra, sql);
        db::ResultSet rs = st.open();
        while (n < kRawRows && rs.next())
            ++n;
        const double ms = msSince(t);
        rs.close();
        tra.rollback();
        return ms;
    }
}

struct Case {
    QVector<double> total; // the operation until the grid has painted
    QVector<double> call;  // of which the list's own call (OpenDim and what it runs)
    QVector<double> raw;   // the bare statement, measured in turn with it
};

// Runs the operation and the bare statement alternately, so that a busy
// machine slows both alike; one unmeasured round first.
Case measure(int runs, const std::function<std::pair<double, double>()>& op,
             const std::function<double()>& raw)
{
    Case c;
    for (int i = -1; i < runs; ++i) {
        const double r = raw();
        const auto [total, call] = op();
        if (i < 0)
            continue;
        c.raw << r;
        c.total << total;
        c.call << call;
    }
    return c;
}

bool report(const char* name, const Case& c, bool withLimit, double maxRatio = kRatio)
{
    const double m = median(c.total), raw = median(c.raw), call = median(c.call);
    const double ratio = raw > 0 ? m / raw : 0;
    const bool ok = (!withLimit || m < kLimitMs) && ratio > 0 && ratio <= maxRatio;
    std::printf("%-34s %7.1f ms (min %5.1f)  bare %5.1f ms  ratio %5.2f", name, m,
                *std::min_element(c.total.begin(), c.total.end()), raw, ratio);
    std::printf("   [list call %5.1f ms = %.2f x bare, painting %4.1f ms]  %s\n", call,
                raw > 0 ? call / raw : 0, m - call, ok ? "PASS" : "MISS");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bench_listview"));
    QCommandLineParser cl;
    cl.setApplicationDescription(QStringLiteral("Times the documentation list in its window."));
    cl.addHelpOption();
    QCommandLineOption dbOpt(
        QStringLiteral("db"), QStringLiteral("database file (created when missing)"),
        QStringLiteral("PATH"), QStringLiteral("/tmp/trelix-bench/bench100k.fdb"));
    QCommandLineOption recOpt(QStringLiteral("records"),
                              QStringLiteral("records written when the database is created"),
                              QStringLiteral("N"), QStringLiteral("100000"));
    QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("measured runs per case"),
                               QStringLiteral("K"), QStringLiteral("7"));
    cl.addOptions({dbOpt, recOpt, runsOpt});
    cl.process(app);
    bool ok1 = false, ok2 = false;
    const int records = cl.value(recOpt).toInt(&ok1);
    const int nRuns = cl.value(runsOpt).toInt(&ok2);
    if (!ok1 || !ok2 || records < 0 || nRuns < 1)
        cl.showHelp(2);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const QString path = QFileInfo(cl.value(dbOpt)).absoluteFilePath();
    const db::ConnectParams params = TFDbf::parametry(path);
    std::printf("database: %s\n", qPrintable(path));
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        std::printf("creating the demo database with %d records...\n", records);
        QElapsedTimer t;
        t.start();
        try {
            demo::writeDatabase(params, records, [](int done) {
                if (done % 1000 == 0) {
                    std::fprintf(stderr, "\r%d records", done);
                    std::fflush(stderr);
                }
            });
        } catch (const std::exception& e) {
            std::fprintf(stderr, "\nbench_listview: creating the database failed: %s\n", e.what());
            QFile::remove(path);
            return 1;
        }
        std::fprintf(stderr, "\n");
        std::printf("database created in %.1f s\n", double(t.elapsed()) / 1000.0);
    }

    QuietStartup startup;
    TFDbf dbf(Instalacja{}, startup);
    if (!bench::otworzCzekajac(dbf.IBDB1, params, "bench_listview"))
        return 1;
    // As the program's start-up does: selectivities that fit the table.
    try {
        if (const int n = db::odswiezStatystyki(dbf.IBDB1))
            std::printf("index selectivities worked out again: %d indexes\n", n);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "bench_listview: %s\n", qPrintable(e.message()));
    }
    db::Attachment second; // the other workstation
    second.open(params);
    qint64 total = 0;
    {
        db::Transaction tra(second);
        db::Statement st(tra, QStringLiteral("SELECT COUNT(*) FROM DIM"));
        db::ResultSet rs = st.open();
        if (rs.next())
            total = rs.field(0).asInt64();
    }
    std::printf("records: %lld, runs per case: %d\n\n", total, nRuns);

    QWidget window;
    auto* lay = new QVBoxLayout(&window);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* EFiltr = new QLineEdit(&window);
    EFiltr->hide();
    auto* frm = new TFrame1(&window);
    lay->addWidget(EFiltr);
    lay->addWidget(frm);
    int rg1 = 0;
    frm->Inicjuj(&dbf);
    frm->setListControls(EFiltr, [&rg1] { return rg1; });
    int reopened = 0;
    double reopenedMs = 0; // on the clock t, when the list was last reopened
    QElapsedTimer t;
    t.start();
    frm->AfterScroll = [&] {
        ++reopened;
        reopenedMs = msSince(t);
    };
    QStringList errors;
    frm->komunikator = [&errors](const Komunikat& k) { errors << k.tekst; };
    window.resize(1076, 705);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "bench_listview: the window was not exposed\n");
        return 1;
    }
    QTableView* grid = frm->grid();
    PaintWatch watch;
    grid->viewport()->installEventFilter(&watch);
    auto untilPainted = [&] {
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    auto settle = [&] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        watch.painted = false;
    };
    auto setSearchQuietly = [&](const QString& s) {
        EFiltr->blockSignals(true);
        EFiltr->setText(s);
        EFiltr->blockSignals(false);
    };
    settle();

    // ---- first opening: memory
    const double rssBefore = rssMb();
    t.restart();
    frm->OpenDim();
    untilPainted();
    const double firstEver = msSince(t);
    const double rssOpen = rssMb();
    const int fetchedOpen = frm->listModel()->fetchedRows();

    db::sql::ListFilter all;
    all.order = QStringLiteral("NAZWISKO");
    db::sql::ListFilter year = all;
    year.currentYearOnly = true;
    year.year = QDate::currentDate().year();
    db::sql::ListFilter k1 = all;
    k1.search = QStringLiteral("K");
    db::sql::ListFilter k3 = all;
    k3.search = QStringLiteral("KOW");
    auto bare = [&](const db::sql::ListFilter& f) {
        const QString sql = db::sql::listQuery(f);
        return [&dbf, sql] { return rawRun(dbf.IBDB1, sql); };
    };

    std::printf("first opening (cold statement cache): %.1f ms, %d rows read\n", firstEver,
                fetchedOpen);
    std::printf("targets: under %.0f ms and within %.1f x the bare statement (prepare, open, "
                "first %d rows)\n\n",
                kLimitMs, kRatio, kRawRows);

    // ---- first screen, both filters
    auto firstScreen = [&](int mode) {
        return [&, mode] {
            rg1 = mode;
            setSearchQuietly(QString());
            settle();
            t.restart();
            frm->OpenDim();
            const double call = msSince(t);
            untilPainted();
            return std::make_pair(msSince(t), call);
        };
    };
    report("first screen, wszystkie", measure(nRuns, firstScreen(0), bare(all)), true);
    report("first screen, z bieżącego roku", measure(nRuns, firstScreen(1), bare(year)), true);

    // ---- one keystroke typed into the grid: 'K' on the whole list, and
    // the third letter
    auto keystroke = [&](const QString& before, QChar key) {
        return [&, before, key] {
            rg1 = 0;
            setSearchQuietly(before);
            frm->OpenDim();
            settle();
            t.restart();
            QTest::sendKeyEvent(QTest::Click, grid, Qt::Key_unknown, QString(key), Qt::NoModifier);
            const double call = msSince(t);
            untilPainted();
            return std::make_pair(msSince(t), call);
        };
    };
    report("keystroke \"\" -> \"K\"", measure(nRuns, keystroke(QString(), u'k'), bare(k1)), true);
    report("keystroke \"KO\" -> \"KOW\"",
           measure(nRuns, keystroke(QStringLiteral("KO"), u'w'), bare(k3)), true);

    // ---- change event: a commit on the second attachment until the list
    // has reopened and painted
    frm->registerEvents();
    QTest::qWait(200); // the listener's first answer only sets its counts
    bool eventsOk = true;
    auto eventRefresh = [&](int mode, int row) {
        rg1 = mode;
        setSearchQuietly(QString());
        frm->OpenDim();
        while (frm->listModel()->rowCount() <= row && frm->listModel()->canFetchMore())
            frm->listModel()->fetchMore();
        grid->setCurrentIndex(frm->listModel()->index(row, 0));
        const int id = frm->currentId();
        const int stat = frm->currentStat();
        return [&, mode, id, stat] {
            settle();
            const int before = reopened;
            db::Transaction tra(second);
            tra.start();
            // The same status again: a change for the trigger, none for the data.
            db::Statement(tra, db::sql::updateDimStat(stat, id)).execute();
            t.restart();
            tra.commit();
            QElapsedTimer guard;
            guard.start();
            while (reopened == before && guard.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            untilPainted();
            const double call = reopenedMs; // event delivered, list reopened
            const double total = msSince(t);
            if (reopened == before || (mode == 1 && frm->currentId() != id))
                eventsOk = false;
            return std::make_pair(total, call);
        };
    };
    report("change event, wszystkie", measure(nRuns, eventRefresh(0, 0), bare(all)), false);
    report("change event, row 25 kept", measure(nRuns, eventRefresh(1, 25), bare(year)), false);
    frm->unregisterEvents();
    if (!eventsOk)
        std::printf(
            "  the change event did not reopen the list every time, or lost the row  MISS\n");

    // ---- the list away from its top: reopening on a row far down (after a
    // save or another workstation's change), Ctrl+End, Ctrl+Home and the
    // scroll bar dragged to the middle. The bare statement is one window of
    // rows, as for the first screen.
    rg1 = 0;
    setSearchQuietly(QString());
    frm->OpenDim();
    settle();
    auto doWiersza = [&](int row) {
        DimListModel* m = frm->listModel();
        while (m->rowCount() <= row && m->canFetchMore())
            m->fetchMore();
        row = qMin(row, m->rowCount() - 1);
        grid->setCurrentIndex(m->index(row, 2));
        grid->scrollTo(grid->currentIndex());
        settle();
        return row;
    };
    bool farOk = true;
    for (int pos : {10, 5000, 50000, 99990}) {
        if (pos >= total)
            continue;
        rg1 = 0;
        setSearchQuietly(QString());
        frm->OpenDim();
        const int row = doWiersza(pos);
        const int id = frm->currentId();
        auto reopen = [&, id] {
            settle();
            t.restart();
            frm->OpenDim(true); // as after a save or a change event: the row kept
            const double call = msSince(t);
            untilPainted();
            if (frm->currentId() != id || grid->currentIndex().row() != row)
                farOk = false;
            return std::make_pair(msSince(t), call);
        };
        const QByteArray name = QStringLiteral("reopen on row %1").arg(pos).toUtf8();
        report(name.constData(), measure(nRuns, reopen, bare(all)), true, kFarRatio);
    }
    if (!farOk)
        std::printf("  reopening did not keep the row  MISS\n");
    auto klawisz = [&](Qt::Key key, int expectedRow) {
        return [&, key, expectedRow] {
            rg1 = 0;
            setSearchQuietly(QString());
            frm->OpenDim();
            doWiersza(key == Qt::Key_End ? 0 : qMin(5000, int(total) - 1));
            t.restart();
            QTest::keyClick(grid, key, Qt::ControlModifier);
            const double call = msSince(t);
            untilPainted();
            const int want = expectedRow < 0 ? frm->listModel()->rowCount() - 1 : expectedRow;
            if (grid->currentIndex().row() != want || grid->currentIndex().column() != 2)
                farOk = false;
            return std::make_pair(msSince(t), call);
        };
    };
    farOk = true;
    report("Ctrl+End", measure(nRuns, klawisz(Qt::Key_End, -1), bare(all)), true, kFarRatio);
    if (!farOk)
        std::printf("  Ctrl+End did not reach the last row in the current column  MISS\n");
    farOk = true;
    report("Ctrl+Home", measure(nRuns, klawisz(Qt::Key_Home, 0), bare(all)), true, kFarRatio);
    if (!farOk)
        std::printf("  Ctrl+Home did not reach the first row in the current column  MISS\n");
    auto srodek = [&] {
        rg1 = 0;
        setSearchQuietly(QString());
        frm->OpenDim();
        doWiersza(0);
        frm->listModel()->fetchMore(); // the whole list on the scroll bar (counted)
        QScrollBar* sb = grid->verticalScrollBar();
        QCoreApplication::processEvents();
        settle();
        t.restart();
        sb->setValue(sb->maximum() / 2);
        const double call = msSince(t);
        untilPainted();
        return std::make_pair(msSince(t), call);
    };
    report("scroll bar to the middle", measure(nRuns, srodek, bare(all)), true, kFarRatio);
    {
        rg1 = 0;
        setSearchQuietly(QString());
        frm->OpenDim();
        settle();
        QVector<double> v;
        for (int i = 0; i < nRuns; ++i) {
            db::Transaction tra(dbf.IBDB1);
            tra.start();
            t.restart();
            db::Statement st(tra, db::sql::listCountQuery(all));
            db::ResultSet rs = st.open();
            rs.next();
            v << msSince(t);
            rs.close();
            tra.rollback();
        }
        std::printf("row count of the whole list (after the first screen): %.1f ms\n", median(v));
    }

    // ---- where painting goes
    {
        auto repaintMs = [&](QWidget* w) {
            QVector<double> v;
            for (int i = 0; i < 20; ++i) {
                t.restart();
                w->repaint();
                v << msSince(t);
            }
            return median(v);
        };
        std::printf("\none repaint: rows %.2f ms, titles %.2f ms, row indicator %.2f ms\n",
                    repaintMs(grid->viewport()), repaintMs(grid->horizontalHeader()->viewport()),
                    repaintMs(grid->verticalHeader()->viewport()));
    }

    // ---- memory
    rg1 = 0;
    setSearchQuietly(QString());
    frm->OpenDim();
    settle();
    const double growth = rssOpen - rssBefore;
    std::printf("\nmemory: VmRSS %.1f MB before the list, %.1f MB with its first screen "
                "(%d rows read): growth %.1f MB (target < %.0f MB)  %s\n",
                rssBefore, rssOpen, fetchedOpen, growth, kMemoryMb,
                growth < kMemoryMb ? "PASS" : "MISS");
    t.restart();
    grid->scrollToBottom();
    while (frm->listModel()->canFetchMore()) {
        frm->listModel()->fetchMore();
        grid->scrollToBottom();
    }
    QCoreApplication::processEvents();
    const double endMs = msSince(t);
    const double rssEnd = rssMb();
    std::printf("scrolled to the end: %d rows read in %.0f ms, VmRSS %.1f MB, growth %.1f MB "
                "(engine page cache included)\n",
                frm->listModel()->fetchedRows(), endMs, rssEnd, rssEnd - rssBefore);
    if (!errors.isEmpty())
        std::printf("messages: %s\n", qPrintable(errors.join(QStringLiteral(" | "))));
    return 0;
}
