// trelix-starabaza OUT.fdb --wersja V [--wiersze N] [--z DEMO.fdb]
// Writes a database of an older program version (SYS.VP = V) for trying the
// upgrade by hand: a few sample rows, N generated documentations, or the
// rows of a current database (e.g. one made by trelix-mkdb --demo-records).
#include "StaraBaza.h"

#include "db/Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace trelix;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    cl.setApplicationDescription(QStringLiteral("Writes a Trelix database of an older version."));
    cl.addHelpOption();
    cl.addPositionalArgument(QStringLiteral("OUTPUT"), QStringLiteral("database file to create (or host:path)"));
    QCommandLineOption wersja(QStringLiteral("wersja"), QStringLiteral("schema version (1200 ... 2401)"),
                              QStringLiteral("V"), QStringLiteral("1200"));
    QCommandLineOption wiersze(QStringLiteral("wiersze"), QStringLiteral("generated documentations"),
                               QStringLiteral("N"), QStringLiteral("0"));
    QCommandLineOption z(QStringLiteral("z"), QStringLiteral("copy the rows of this current database"),
                         QStringLiteral("DB"));
    cl.addOptions({wersja, wiersze, z});
    cl.process(app);
    // Exactly one positional argument, the output database, is accepted; showHelp prints the help
    // text and ends the program with exit code 2.
    if (cl.positionalArguments().size() != 1)
        cl.showHelp(2);

    db::ConnectParams p;
    p.database = cl.positionalArguments().first();
    p.user = db::kDbUser;
    p.password = db::kDbPassword;
    // A name with no colon, or an absolute path such as a drive-letter path, counts as a local
    // file; "host:path" is left to the server, so the existence check, the absolute path and the
    // removal on failure apply only to local files.
    const bool lokalny = !p.database.contains(u':') || QDir::isAbsolutePath(p.database);
    if (lokalny) {
        if (QFileInfo::exists(p.database)) {
            std::fprintf(stderr, "trelix-starabaza: %s already exists\n", qPrintable(p.database));
            return 1;
        }
        p.database = QFileInfo(p.database).absoluteFilePath();
    }
    starabaza::Opcje o;
    o.wersja = cl.value(wersja).toInt();
    try {
        db::Attachment att;
        starabaza::utworz(att, p, o);
        if (cl.isSet(z)) {
            // The source database is opened with the same user and password as the new one; only
            // the database name changes.
            db::ConnectParams zp = p;
            zp.database = cl.value(z);
            db::Attachment zrodlo;
            zrodlo.open(zp);
            starabaza::przepisz(zrodlo, att, o.wersja);
        } else {
            starabaza::dodajPrzyklad(att, o.wersja);
        }
        if (const int n = cl.value(wiersze).toInt(); n > 0)
            starabaza::dodajWiersze(att, o.wersja, n);
        att.close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "trelix-starabaza: %s\n", e.what());
        // A failed run deletes the half-made local file, so a rerun with the same name does not
        // stop at "already exists".
        if (lokalny)
            QFile::remove(p.database);
        return 1;
    }
    return 0;
}
