// bench_list [--db PATH] [--records N] [--runs K]
//
// Times the documentation list through the data layer and compares the full
// fetch with isql-fb reading the same statements. Creates the demo database
// first when PATH does not exist. Prints a table, PASS/MISS per target and
// the peak memory of the process; always exits 0 once it has measured.
//
// How a measurement is taken: the attachment stays open for the whole layer
// part (the program keeps one for its lifetime); every measurement starts a
// fresh transaction and prepares a fresh Statement, so prepare, open, fetch
// and reading every column with asString() are all inside the time. Each
// case runs once unmeasured first, so the operating system's file cache and
// the engine's page cache are warm for every case alike.
#include "DemoDb.h"

#include "db/Fb.h"
#include "db/Schema.h"
#include "db/Sql.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

using namespace trelix;

namespace {

// Used both as the list filter's search text and in the count's LIKE pattern (prefix followed by
// '%').
const QString kPrefix = QStringLiteral("KOW"); // Kowalski, Kowalczyk in the demo data

// One timed run: its wall time and the rows it read.
struct Sample {
    double ms = 0;
    qint64 rows = 0;
};

struct Stats {
    QVector<double> ms;
    // Starts at -1 and is set from the first measured run; see measure().
    qint64 rows = -1; // rows seen; -1 when runs disagreed
    double median() const
    {
        if (ms.isEmpty())
            return 0;
        QVector<double> s = ms;
        std::sort(s.begin(), s.end());
        const qsizetype n = s.size();
        // Two middle values are averaged for an even count, e.g. {4, 1, 3, 2} gives 2.5.
        return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    }
    double min() const { return ms.isEmpty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
    // Every run's time to one decimal, separated by spaces, in the order the runs were taken.
    QString runs() const
    {
        QStringList l;
        for (double v : ms)
            l << QString::number(v, 'f', 1);
        return l.join(u' ');
    }
};

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The first call is discarded; rows comes from the first measured run, and any later run with a
// different count sets it to -1, where it stays. For example, 50, 50, 49 rows give -1.
Stats measure(int runs, const std::function<Sample()>& once)
{
    Stats st;
    (void)once(); // warm-up, not counted
    for (int i = 0; i < runs; ++i) {
        const Sample s = once();
        st.ms.append(s.ms);
        // st.rows starts at -1, so only the i == 0 test tells the first assignment apart from a
        // disagreement.
        if (st.rows == -1 && i == 0)
            st.rows = s.rows;
        else if (st.rows != s.rows)
            st.rows = -1;
    }
    return st;
}

// Every column of the current row as a grid would show it; the summed
// lengths keep the work from being optimised away.
qint64 readRow(const db::ResultSet& rs)
{
    qint64 chars = 0;
    const int n = rs.count();
    for (int i = 0; i < n; ++i)
        chars += rs.field(i).asString().size();
    return chars;
}

// Printed at the end of main, so no conversion can be dropped as unused.
qint64 g_sink = 0;

// Fresh transaction and statement; rows read up to `limit` (0 = all) with
// every column converted, or none converted when readColumns is false.
// The timer stops after the last row asked for; for a full fetch that
// includes closing the cursor, freeing the statement and the commit.
Sample listRun(db::Attachment& att, const QString& sql, int limit, bool readColumns = true)
{
    Sample s;
    QElapsedTimer t;
    // The timer starts before the transaction, so starting it is timed here, unlike breakdownRun.
    t.start();
    db::Transaction tra(att);
    tra.start();
    {
        db::Statement st(tra, sql);
        db::ResultSet rs = st.open();
        // The limit is tested before next(), so with a limit of 50 the loop stops after 50 rows
        // without fetching a 51st.
        while ((limit == 0 || s.rows < limit) && rs.next()) {
            ++s.rows;
            if (readColumns)
                g_sink += readRow(rs);
        }
        if (limit != 0) {
            s.ms = msSince(t);
            return s; // the cursor closes and the transaction rolls back untimed
        }
    }
    // For a full fetch the inner scope has already closed the cursor and freed the statement
    // before this commit, all inside the time.
    tra.commit();
    s.ms = msSince(t);
    return s;
}

// Parts of one full fetch, for finding out where the time goes.
struct Breakdown {
    double prepare = 0, open = 0, firstRow = 0, fetchRest = 0, close = 0;
};

// The transaction starts before the timer; on an empty result firstRow stays 0 and fetchRest
// covers the single next() that returned false.
Breakdown breakdownRun(db::Attachment& att, const QString& sql, bool readColumns)
{
    Breakdown b;
    db::Transaction tra(att);
    tra.start();
    QElapsedTimer t;
    t.start();
    {
        db::Statement st(tra, sql);
        b.prepare = msSince(t);
        t.restart();
        db::ResultSet rs = st.open();
        b.open = msSince(t);
        t.restart();
        bool first = true;
        while (rs.next()) {
            if (readColumns)
                g_sink += readRow(rs);
            if (first) {
                // firstRow includes reading the columns of the first row, because readRow runs
                // before this check.
                b.firstRow = msSince(t);
                t.restart();
                first = false;
            }
        }
        b.fetchRest = msSince(t);
        // Restarted before the scope ends, so close counts freeing the result set and statement as
        // well as the commit.
        t.restart();
    }
    tra.commit();
    b.close = msSince(t);
    return b;
}

// Reads the first column of the first row as a count; an empty result gives 0.
qint64 countRows(db::Attachment& att, const QString& sql)
{
    db::Transaction tra(att);
    db::Statement st(tra, sql);
    db::ResultSet rs = st.open();
    const qint64 n = rs.next() ? rs.field(0).asInt64() : 0;
    rs.close();
    tra.commit();
    return n;
}

// ---------------------------------------------------------------- isql

struct Isql {
    // Full path found on PATH; empty means isql-fb was not found.
    QString program;
    QString database;
    QString scriptDir;
    // Message of the last failed run, shown in the report.
    QString error;

    // Returns the script's path, or an empty string when the file cannot be written.
    QString writeScript(const QString& name, const QString& statement)
    {
        // SET LIST OFF prints one line per row; SET BLOB ALL makes isql read
        // and print the binary remarks blobs too, as the layer's asString()
        // does; no heading lines and no statistics. SET COUNT ON adds one
        // "Records affected" line, which tells that every row was fetched.
        const QString path = scriptDir + u'/' + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        QTextStream out(&f);
        out << "SET STATS OFF;\nSET LIST OFF;\nSET HEADING OFF;\nSET BLOB ALL;\nSET COUNT ON;\n"
            << statement << ";\n";
        return path;
    }

    // One whole isql-fb process; output to `outFile` (the null device when
    // empty). Returns the wall time in ms, or nothing on failure.
    std::optional<double> run(const QString& script, const QString& outFile = {})
    {
        QProcess p;
        p.setProgram(program);
        p.setArguments({QStringLiteral("-ch"), QStringLiteral("WIN1250"), QStringLiteral("-u"),
                        db::kDbUser, QStringLiteral("-p"), db::kDbPassword, QStringLiteral("-i"),
                        script, database});
        p.setStandardOutputFile(outFile.isEmpty() ? QProcess::nullDevice() : outFile);
        QElapsedTimer t;
        t.start();
        p.start();
        if (!p.waitForStarted(10000)) {
            error = QStringLiteral("cannot start %1: %2").arg(program, p.errorString());
            return std::nullopt;
        }
        p.waitForFinished(-1);
        // The time includes process start-up and the attachment, which is why case 4a is
        // subtracted later.
        const double ms = msSince(t);
        const QByteArray err = p.readAllStandardError().trimmed();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !err.isEmpty()) {
            error = QStringLiteral("isql-fb exit %1: %2")
                        .arg(p.exitCode())
                        .arg(QString::fromLocal8Bit(err));
            return std::nullopt;
        }
        return ms;
    }

    // rows is set to 0 because these runs count no rows. Any failed run, warm-up included, drops
    // the whole measurement and returns nothing.
    std::optional<Stats> measure(int runs, const QString& script)
    {
        Stats st;
        st.rows = 0;
        if (!run(script)) // warm-up
            return std::nullopt;
        for (int i = 0; i < runs; ++i) {
            const auto ms = run(script);
            if (!ms)
                return std::nullopt;
            st.ms.append(*ms);
        }
        return st;
    }
};

// The row count isql-fb reported ("Records affected: N"), or -1.
qint64 recordsAffected(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    qint64 n = -1;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.startsWith("Records affected:"))
            n = line.mid(17).trimmed().toLongLong();
    }
    return n;
}

// Reads the process's peak resident size from Linux's /proc, e.g. "123456 kB" with its spacing
// collapsed; "?" when the file or line is absent.
QString peakMemory()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).simplified());
    return QStringLiteral("?");
}

void printRow(const QString& name, const QString& rows, const QString& median, const QString& min,
              const QString& target, const QString& verdict)
{
    std::printf("%-46s %8s %10s %10s  %-14s %s\n", qPrintable(name), qPrintable(rows),
                qPrintable(median), qPrintable(min), qPrintable(target), qPrintable(verdict));
}

QString fmt(double ms)
{
    return QString::number(ms, 'f', 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_list"));
    QCommandLineParser cl;
    cl.setApplicationDescription(
        QStringLiteral("Times the documentation list through the data layer and against isql-fb."));
    cl.addHelpOption();
    QCommandLineOption dbOpt(
        QStringLiteral("db"), QStringLiteral("database file (created when missing)"),
        QStringLiteral("PATH"), QStringLiteral("/tmp/trelix-bench/bench100k.fdb"));
    QCommandLineOption recOpt(QStringLiteral("records"),
                              QStringLiteral("records written when the database is created"),
                              QStringLiteral("N"), QStringLiteral("100000"));
    QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("measured runs per case"),
                               QStringLiteral("K"), QStringLiteral("5"));
    cl.addOptions({dbOpt, recOpt, runsOpt});
    cl.process(app);

    bool ok1 = false, ok2 = false;
    const int records = cl.value(recOpt).toInt(&ok1);
    const int runs = cl.value(runsOpt).toInt(&ok2);
    // A non-number, negative records or runs below 1 prints the help and exits with code 2.
    if (!ok1 || !ok2 || records < 0 || runs < 1)
        cl.showHelp(2);

    db::ConnectParams params;
    // An absolute path makes isql-fb open the same file whatever its working directory.
    params.database = QFileInfo(cl.value(dbOpt)).absoluteFilePath();
    params.user = db::kDbUser;
    params.password = db::kDbPassword;

    // Line buffering shows each line as soon as it is printed, even when output is piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("database: %s\n", qPrintable(params.database));

    if (!QFileInfo::exists(params.database)) {
        QDir().mkpath(QFileInfo(params.database).absolutePath());
        std::printf("creating the demo database with %d records...\n", records);
        QElapsedTimer t;
        t.start();
        try {
            // Progress goes to stderr every 1000 records, with \r rewriting the same line.
            demo::writeDatabase(params, records, [](int done) {
                if (done % 1000 == 0) {
                    std::fprintf(stderr, "\r%d records", done);
                    std::fflush(stderr);
                }
            });
        } catch (const std::exception& e) {
            std::fprintf(stderr, "\nbench_list: creating the database failed: %s\n", e.what());
            // Removing the partial file makes the next start create the database afresh instead of
            // reusing it.
            QFile::remove(params.database);
            return 1;
        }
        std::fprintf(stderr, "\n");
        std::printf("database created in %.1f s\n", double(t.elapsed()) / 1000.0);
    }

    db::sql::ListFilter all;
    all.order = QStringLiteral("NAZWISKO");
    // The search query differs from the full list only by the prefix; both sort by NAZWISKO.
    db::sql::ListFilter search = all;
    search.search = kPrefix;
    const QString listSql = db::sql::listQuery(all);
    const QString searchSql = db::sql::listQuery(search);

    Stats first50, full, bare, prefix, prefix50;
    Breakdown bdFull, bdBare;
    qint64 total = 0, matching = 0;
    int columns = 0;
    double attachMs = 0;
    try {
        db::Attachment att;
        QElapsedTimer t;
        t.start();
        // The first attachment starts the engine; its time is reported on its own and kept out of
        // every case.
        att.open(params);
        attachMs = msSince(t);
        total = countRows(att, QStringLiteral("SELECT COUNT(*) FROM V_DIM"));
        matching = countRows(
            att, QStringLiteral("SELECT COUNT(*) FROM V_DIM v WHERE (UPPER(NAZWISKO) LIKE ") +
                     db::sql::quoted(kPrefix + u'%') + u')');
        {
            db::Transaction tra(att);
            db::Statement st(tra, listSql);
            // The column count comes from opening the list query; the transaction ends with its
            // destructor at the end of the scope.
            columns = st.open().count();
        }
        std::printf("records in V_DIM: %lld, matching prefix '%s': %lld, columns: %d\n",
                    qlonglong(total), qPrintable(kPrefix), qlonglong(matching), columns);
        std::printf("measured runs per case: %d (after one unmeasured warm-up run)\n", runs);
        std::printf("each run: fresh transaction + fresh statement on one open attachment;\n"
                    "time = prepare + open + fetch + asString() of every column\n\n");
        // Only a warning: the prefix cases still run and report 0 rows.
        if (matching == 0)
            std::printf("warning: no record matches the prefix %s\n", qPrintable(kPrefix));

        // Each case gets its own warm-up inside measure(), in this order.
        first50 = measure(runs, [&] { return listRun(att, listSql, 50); });
        full = measure(runs, [&] { return listRun(att, listSql, 0); });
        prefix = measure(runs, [&] { return listRun(att, searchSql, 0); });
        prefix50 = measure(runs, [&] { return listRun(att, searchSql, 50); });
        // Fetches without converting columns, so the difference from full shows what asString()
        // costs.
        bare = measure(runs, [&] { return listRun(att, listSql, 0, false); });
        bdFull = breakdownRun(att, listSql, true);
        bdBare = breakdownRun(att, listSql, false);
        att.close(); // embedded: isql-fb cannot open the file while we hold it
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_list: %s\n", e.what());
        return 1;
    }

    // ---- isql-fb, the same statements
    std::optional<Stats> isqlBase, isqlFull, isqlPrefix;
    QString isqlNote;
    qint64 isqlFullRows = -1, isqlPrefixRows = -1;
    // The XXXXXX is replaced by a unique name; the directory and its scripts are removed when tmp
    // goes out of scope.
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/trelix-bench-XXXXXX"));
    Isql isql;
    isql.program = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    isql.database = params.database;
    isql.scriptDir = tmp.path();
    if (isql.program.isEmpty()) {
        isqlNote = QStringLiteral("isql-fb not found on PATH; comparison skipped");
    } else {
        const QString sBase = isql.writeScript(QStringLiteral("base.sql"),
                                               QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        const QString sFull = isql.writeScript(QStringLiteral("full.sql"), listSql);
        const QString sPrefix = isql.writeScript(QStringLiteral("prefix.sql"), searchSql);
        // One run into a file first: proves isql printed every row.
        const QString outFull = tmp.path() + QStringLiteral("/full.out");
        const QString outPrefix = tmp.path() + QStringLiteral("/prefix.out");
        // Unmeasured runs into files give the row counts; timing starts only if both of them
        // succeed.
        if (isql.run(sFull, outFull) && isql.run(sPrefix, outPrefix)) {
            isqlFullRows = recordsAffected(outFull);
            isqlPrefixRows = recordsAffected(outPrefix);
            QFile::remove(outFull);
            QFile::remove(outPrefix);
            // Each step runs only if the previous one succeeded, so isqlPrefix holds a value only
            // when all three did; the report relies on this before using isqlBase and isqlFull.
            isqlBase = isql.measure(runs, sBase);
            if (isqlBase)
                isqlFull = isql.measure(runs, sFull);
            if (isqlFull)
                isqlPrefix = isql.measure(runs, sPrefix);
        }
        // Also covers a failure at 994, because run() sets error there too.
        if (!isqlPrefix)
            isqlNote = isql.error;
    }

    // ---- report
    const double kFirst50 = 20, kPrefixLimit = 100, kRatio = 1.2;
    // With fewer records, case 3 carries a note next to its verdict.
    const bool at100k = total >= 100000;
    std::printf("%-46s %8s %10s %10s  %-14s %s\n", "case", "rows", "median ms", "min ms", "target",
                "result");
    std::printf("%s\n", QByteArray(100, '-').constData());
    printRow(QStringLiteral("1 layer: first 50 rows, ORDER BY NAZWISKO"),
             QString::number(first50.rows), fmt(first50.median()), fmt(first50.min()),
             QStringLiteral("< 20 ms"),
             first50.median() < kFirst50 ? QStringLiteral("PASS") : QStringLiteral("MISS"));
    // No verdict here; the ratio line below judges this case.
    printRow(QStringLiteral("2 layer: all rows, ORDER BY NAZWISKO"), QString::number(full.rows),
             fmt(full.median()), fmt(full.min()), QStringLiteral("<= 1.2 x isql"), QString());
    printRow(QStringLiteral("3 layer: prefix '") + kPrefix + QStringLiteral("', ORDER BY NAZWISKO"),
             QString::number(prefix.rows), fmt(prefix.median()), fmt(prefix.min()),
             QStringLiteral("< 100 ms"),
             QString(prefix.median() < kPrefixLimit ? "PASS" : "MISS") +
                 (at100k ? QString() : QStringLiteral(" (fewer than 100,000 records)")));
    // What the list shows after a keystroke: the first screen of matches.
    printRow(QStringLiteral("3b layer: prefix '") + kPrefix + QStringLiteral("', first 50 rows"),
             QString::number(prefix50.rows), fmt(prefix50.median()), fmt(prefix50.min()),
             QStringLiteral("< 100 ms"),
             prefix50.median() < kPrefixLimit ? QStringLiteral("PASS") : QStringLiteral("MISS"));
    printRow(QStringLiteral("  info: all rows, next() only, no asString()"),
             QString::number(bare.rows), fmt(bare.median()), fmt(bare.min()), QString(), QString());
    if (isqlPrefix) {
        const double base = isqlBase->median();
        printRow(QStringLiteral("4a isql-fb: SELECT 1 FROM RDB$DATABASE (start-up)"),
                 QStringLiteral("1"), fmt(base), fmt(isqlBase->min()), QString(), QString());
        printRow(QStringLiteral("4b isql-fb: all rows, whole process"),
                 QString::number(isqlFullRows), fmt(isqlFull->median()), fmt(isqlFull->min()),
                 QString(), QString());
        printRow(QStringLiteral("4c isql-fb: prefix, whole process"),
                 QString::number(isqlPrefixRows), fmt(isqlPrefix->median()), fmt(isqlPrefix->min()),
                 QString(), QString());
        // isql-fb's own work: its median minus the start-up median, e.g. 900 - 150 = 750 ms.
        const double netFull = isqlFull->median() - base;
        const double netPrefix = isqlPrefix->median() - base;
        printRow(QStringLiteral("4d isql-fb: all rows, minus start-up"), QString(), fmt(netFull),
                 QString(), QString(), QString());
        printRow(QStringLiteral("4e isql-fb: prefix, minus start-up"), QString(), fmt(netPrefix),
                 QString(), QString(), QString());
        std::printf("%s\n", QByteArray(100, '-').constData());
        // A zero or negative net time gives ratio 0, which the ratio > 0 test turns into a MISS;
        // e.g. 800 / 750 = 1.07 passes.
        const double ratio = netFull > 0 ? full.median() / netFull : 0;
        std::printf("full fetch   layer / isql-fb = %.1f / %.1f = %.2f   target <= %.1f   %s\n",
                    full.median(), netFull, ratio, kRatio,
                    ratio <= kRatio && ratio > 0 ? "PASS" : "MISS");
        if (netPrefix > 0)
            std::printf("prefix       layer / isql-fb = %.1f / %.1f = %.2f   (information only)\n",
                        prefix.median(), netPrefix, prefix.median() / netPrefix);
        std::printf(
            "rows isql-fb reported (one unmeasured run into a file): all rows %lld, prefix %lld\n",
            qlonglong(isqlFullRows), qlonglong(isqlPrefixRows));
    } else {
        std::printf("%s\n", QByteArray(100, '-').constData());
        std::printf("full fetch   layer / isql-fb: not measured (%s)   MISS\n",
                    qPrintable(isqlNote));
    }
    std::printf(
        "first 50 rows cannot be compared: isql-fb has no way to stop after 50 rows of a cursor\n");

    std::printf("\nlayer runs (ms): first50 [%s]  all [%s]  prefix [%s]  next-only [%s]\n",
                qPrintable(first50.runs()), qPrintable(full.runs()), qPrintable(prefix.runs()),
                qPrintable(bare.runs()));
    if (isqlPrefix)
        std::printf("isql runs (ms):  start-up [%s]  all [%s]  prefix [%s]\n",
                    qPrintable(isqlBase->runs()), qPrintable(isqlFull->runs()),
                    qPrintable(isqlPrefix->runs()));
    std::printf(
        "one full fetch in parts (ms)       prepare   open  1st row  rest    close+commit\n");
    // The columns are the fields of breakdownRun's result; close covers freeing the statement and
    // the commit.
    std::printf("  with asString() of every column  %7.1f %6.1f %8.1f %7.1f %7.1f\n",
                bdFull.prepare, bdFull.open, bdFull.firstRow, bdFull.fetchRest, bdFull.close);
    std::printf("  next() only                      %7.1f %6.1f %8.1f %7.1f %7.1f\n",
                bdBare.prepare, bdBare.open, bdBare.firstRow, bdBare.fetchRest, bdBare.close);
    std::printf("first attachment (engine start-up), untimed in the cases: %.1f ms\n", attachMs);
    std::printf("peak memory (VmHWM): %s\n", qPrintable(peakMemory()));
    std::printf("characters read through asString(), all cases: %lld\n", qlonglong(g_sink));
    // Always 0 once measured, whatever the PASS/MISS lines say.
    return 0;
}
