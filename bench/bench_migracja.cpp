// bench_migracja [--rows N] [--runs R]
//
// Upgrades a version-1200 database holding N documentations (100,000 by
// default), embedded, with the migration library's own code, and next to
// it runs the same statements (every step, the version writes, the
// list indexes) as one isql-fb script on an identical copy. Prints the times
// and PASS/MISS against the targets: under 60 s, at most 1.5x isql-fb.
#include "StaraBaza.h"

#include "db/Fb.h"
#include "db/Migracje.h"
#include "db/Schema.h"
#include "db/Script.h"
#include "migrate/Migracja.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace trelix;

namespace {

// The upgrade of a version-1200 database as an isql-fb script: each
// metadata change committed on its own (as isql's AUTODDL does), each
// step's data with its version.
QString skryptIsql(const QString& baza)
{
    QStringList s;
    s << QStringLiteral("SET TERM ^ ;")
      << QStringLiteral("SET AUTODDL ON^")
      << QStringLiteral("CONNECT '%1' USER 'TRELIX' PASSWORD '7093kwz'^").arg(baza);
    for (const db::sql::KrokSchematu& k : db::sql::krokiSchematu()) {
        if (k.rodzaj == db::sql::KrokSchematu::Rodzaj::Skrypt)
            for (const QString& st : db::splitScript(k.skrypt))
                s << st + u'^';
        else if (k.rodzaj == db::sql::KrokSchematu::Rodzaj::TypPojemnosci)
            s << db::sql::zmienTypPojemnosci() + u'^';
        s << db::sql::zapiszWersje(k.cel) + u'^' << QStringLiteral("COMMIT^");
        if (k.skrypt.contains(QStringLiteral("UPDATE DIM")))
            s << db::sql::przejrzyjDim() + u'^';
    }
    // The old list indexes out, the (column, ID) ones in.
    for (const QString& n : db::sql::indeksyWycofane())
        s << db::sql::usunIndeks(n) + u'^';
    for (const QString& i : db::sql::indeksySchematu())
        if (db::sql::nazwaIndeksu(i).endsWith(QStringLiteral("_ID")) ||
            db::sql::nazwaIndeksu(i).endsWith(QStringLiteral("_ID_D")))
            s << i + u'^';
    s << db::sql::zapiszWersje(db::kSchemaVersion) + u'^' << QStringLiteral("COMMIT^");
    return s.join(u'\n') + u'\n';
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addOption({"rows", "documentations in the old database", "n", "100000"});
    cl.addOption({"runs", "runs of each", "r", "3"});
    cl.process(app);
    const int n = cl.value("rows").toInt();
    const int runs = cl.value("runs").toInt();

    QTemporaryDir dir;
    const QString wzor = dir.filePath(QStringLiteral("wzor.fdb"));
    {
        QElapsedTimer t;
        t.start();
        db::ConnectParams p;
        p.database = wzor;
        p.user = db::kDbUser;
        p.password = db::kDbPassword;
        db::Attachment att;
        starabaza::Opcje o;
        o.wersja = 1200;
        starabaza::utworz(att, p, o);
        starabaza::dodajPrzyklad(att, 1200);
        starabaza::dodajWiersze(att, 1200, n);
        att.close();
        std::printf("version-1200 database with %d rows written in %.1f s\n", n + 3,
                    t.elapsed() / 1000.0);
    }

    QList<double> nasze;
    QList<double> isql;
    for (int r = 0; r < runs; ++r) {
        const QString a = dir.filePath(QStringLiteral("a.fdb"));
        const QString b = dir.filePath(QStringLiteral("b.fdb"));
        QFile::remove(a);
        QFile::remove(b);
        QFile::copy(wzor, a);
        QFile::copy(wzor, b);

        QElapsedTimer t;
        t.start();
        const int vp = migrate::zmienWersje(a);
        nasze << t.nsecsElapsed() / 1e9;
        if (vp != db::kSchemaVersion) {
            std::fprintf(stderr, "upgrade ended at %d\n", vp);
            return 1;
        }

        const QString skrypt = dir.filePath(QStringLiteral("upgrade.sql"));
        QFile f(skrypt);
        f.open(QIODevice::WriteOnly);
        f.write(skryptIsql(b).toUtf8());
        f.close();
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        t.restart();
        p.start(QStringLiteral("isql-fb"),
                {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                 QStringLiteral("UTF8"), QStringLiteral("-i"), skrypt});
        p.waitForFinished(-1);
        isql << t.nsecsElapsed() / 1e9;
        const QByteArray out = p.readAll();
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "isql-fb failed:\n%s\n", out.constData());
            return 1;
        }
        std::printf("run %d: library %.2f s, isql-fb %.2f s\n", r + 1, nasze.last(), isql.last());
    }
    std::sort(nasze.begin(), nasze.end());
    std::sort(isql.begin(), isql.end());
    const double m = nasze[nasze.size() / 2];
    const double i = isql[isql.size() / 2];
    std::printf("median: library %.2f s, isql-fb %.2f s, ratio %.2f\n", m, i, m / i);
    std::printf("under 60 s: %s\n", m < 60 ? "PASS" : "MISS");
    std::printf("at most 1.5x isql-fb: %s\n", m <= 1.5 * i ? "PASS" : "MISS");
    return 0;
}
