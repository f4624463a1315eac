// trelix-mkdb OUTPUT.fdb [--demo-records N] [--user NAME --password PASSWORD]:
// writes the delivered database, as a local file or through a server
// (host:path, host/port:path), where the program's own user may not create
// databases: --user SYSDBA there.
#include "DemoDb.h"

#include "db/Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

// Parses the command line, builds connection parameters and hands them to writeDatabase, printing
// the record count on stderr as it goes. The exit code is 0 on success, 1 when a local file
// already exists or writing throws, and 2 on bad arguments through showHelp. A local target is
// checked for existence, its directory is created and its path is made absolute before writing. If
// writing throws, a local file is removed so that no half-written database is left behind.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trelix-mkdb"));
    QCommandLineParser cl;
    cl.setApplicationDescription(QStringLiteral(
        "Writes a ready Trelix database: schema, demo dictionaries, demo workshop."));
    cl.addHelpOption();
    cl.addPositionalArgument(QStringLiteral("OUTPUT"),
                             QStringLiteral("database file to create, or host:path or "
                                            "host/port:path to have a server create it "
                                            "(as --user, e.g. SYSDBA)"));
    QCommandLineOption records(QStringLiteral("demo-records"),
                               QStringLiteral("add N varied documentation records"),
                               QStringLiteral("N"), QStringLiteral("0"));
    QCommandLineOption user(QStringLiteral("user"),
                            QStringLiteral("user that creates the file (default TRELIX)"),
                            QStringLiteral("NAME"), trelix::db::kDbUser);
    QCommandLineOption password(QStringLiteral("password"), QStringLiteral("that user's password"),
                                QStringLiteral("PASSWORD"), trelix::db::kDbPassword);
    cl.addOptions({records, user, password});
    cl.process(app);

    const QStringList args = cl.positionalArguments();
    bool ok = false;
    // The --demo-records value must parse as an integer of zero or more, and there must be exactly
    // one positional argument; otherwise showHelp exits with code 2.
    const int n = cl.value(records).toInt(&ok);
    if (args.size() != 1 || !ok || n < 0)
        cl.showHelp(2);

    trelix::db::ConnectParams p;
    p.database = args.first();
    p.user = cl.value(user);
    p.password = cl.value(password);
    // A target counts as local when it has no colon, or when it is an absolute path anyway (such
    // as a Windows drive path), so host:path and host/port:path go to a server.
    const bool local = !p.database.contains(u':') || QDir::isAbsolutePath(p.database);
    if (local) {
        if (QFileInfo::exists(p.database)) {
            std::fprintf(stderr, "trelix-mkdb: %s already exists; nothing written\n",
                         qPrintable(p.database));
            return 1;
        }
        QDir().mkpath(QFileInfo(p.database).absolutePath());
        p.database = QFileInfo(p.database).absoluteFilePath();
    }
    QElapsedTimer t;
    t.start();
    try {
        trelix::demo::writeDatabase(p, n, [](int done) {
            std::fprintf(stderr, "\r%d records", done);
            std::fflush(stderr);
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "\ntrelix-mkdb: %s\n", e.what());
        if (local)
            QFile::remove(p.database);
        return 1;
    }
    // The progress callback writes with a carriage return and no newline, so a newline is printed
    // first only when records were added.
    std::fprintf(stderr, "%s%s written in %.1f s\n", n ? "\n" : "", qPrintable(p.database),
                 t.elapsed() / 1000.0);
    return 0;
}
