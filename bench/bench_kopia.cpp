// bench_kopia [--records N] [--db PATH]
//
// Times the backup (gfix checks, gbak image, encrypted archive) and the
// restore (archive read, image restored into a new database, checked,
// renamed into place) of the demo database, embedded, next to the bare
// tools doing the same work: the same gfix and gbak runs plus `zip -e`, and
// `unzip` plus `gbak -c`. Prints PASS/MISS against 1.15x the bare tools.
#include "DemoDb.h"

#include "backup/Archiwum.h"
#include "backup/Kopia.h"
#include "db/Fb.h"
#include "db/Schema.h"
#include "session/UDb.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace trelix;

namespace {

double uruchom(const QString& program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), db::kDbUser);
    env.insert(QStringLiteral("ISC_PASSWORD"), db::kDbPassword);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(-1);
    p.readAll();
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addOption({"records", "demo records", "n", "100000"});
    cl.addOption(
        {"db", "database file (made when missing)", "path", "/tmp/trelix-bench/kopia100k.fdb"});
    cl.process(app);
    const QString baza = cl.value("db");
    db::ConnectParams p = TFDbf::parametry(baza);
    if (!QFileInfo::exists(baza)) {
        QDir().mkpath(QFileInfo(baza).absolutePath());
        std::printf("making %s with %d records...\n", qPrintable(baza),
                    cl.value("records").toInt());
        // Made by the program's user, who then owns it (the tools run as
        // that user).
        db::Attachment att;
        db::createDatabase(att, p);
        demo::fillDatabase(att);
        demo::addRecords(att, cl.value("records").toInt());
        att.close();
    }
    QTemporaryDir dir;
    const kopia::Baza b{p.database, p.user, p.password};
    kopia::Okno o;
    o.pytaj = [](const Komunikat&, const QStringList&) { return 0; };
    int krokiPostepu = 0;
    o.postep = [&](double) { ++krokiPostepu; };
    const QString arch = dir.filePath(QStringLiteral("Trelix.arch"));

    QElapsedTimer t;
    t.start();
    if (kopia::utworzKopie(b, arch, dir.path(), o) != kopia::WynikKopii::Wykonana)
        return std::fprintf(stderr, "backup failed\n"), 1;
    const double kopia = t.nsecsElapsed() / 1e6;
    t.start();
    if (kopia::odtworzKopie(b, arch, dir.path(), o) != kopia::WynikOdtworzenia::Odtworzona)
        return std::fprintf(stderr, "restore failed\n"), 1;
    const double odtw = t.nsecsElapsed() / 1e6;

    // The bare tools, the same work.
    const QString obraz = dir.filePath(QStringLiteral("Trelix.fdk"));
    const QString zipArch = dir.filePath(QStringLiteral("bare.zip"));
    double gola = uruchom(QStringLiteral("gfix"), {"-v", "-full", "-i", baza});
    gola += uruchom(QStringLiteral("gfix"), {"-commit", "all", baza});
    gola += uruchom(QStringLiteral("gfix"), {"-mend", "-i", "-full", baza});
    gola += uruchom(QStringLiteral("gbak"), {"-b", "-v", baza, obraz});
    gola += uruchom(QStringLiteral("zip"),
                    {"-q", "-j", "-P", QString::fromLatin1(kopia::kHasloArchiwum), zipArch, obraz});
    QFile::remove(obraz);
    const QString nowa = dir.filePath(QStringLiteral("nowa.fdb"));
    double golaOdtw =
        uruchom(QStringLiteral("unzip"), {"-q", "-P", QString::fromLatin1(kopia::kHasloArchiwum),
                                          zipArch, "-d", dir.path()});
    golaOdtw += uruchom(QStringLiteral("gbak"), {"-c", "-v", obraz, nowa});

    std::printf("backup:  %.0f ms, bare gfix x3 + gbak -b + zip -e: %.0f ms -> %.2fx (target <= "
                "1.15x) %s\n",
                kopia, gola, kopia / gola, kopia <= 1.15 * gola ? "PASS" : "MISS");
    std::printf("restore: %.0f ms, bare unzip + gbak -c: %.0f ms -> %.2fx (target <= 1.15x) %s\n",
                odtw, golaOdtw, odtw / golaOdtw, odtw <= 1.15 * golaOdtw ? "PASS" : "MISS");
    std::printf("archive progress reports: %d; archive %lld bytes\n", krokiPostepu,
                QFileInfo(arch).size());
    return 0;
}
