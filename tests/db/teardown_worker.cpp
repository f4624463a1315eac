// Opens a database, leaves a cursor, a prepared statement, an event
// registration and a read and a write transaction open, reads DIM to the end
// or until the server reports an error, then lets everything go: with
// "close" the attachment is closed first and the rest follows, with "scope"
// only the destructors run, in the order a data module's members end.
// Prints the error (if any) and "end"; exits 0 unless something ends the
// process on the way.
#include "db/Fb.h"
#include "db/Schema.h"

#include <QCoreApplication>

#include <cstdio>

using namespace trelix::db;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 3 || (a.at(2) != u"close" && a.at(2) != u"scope")) {
        std::fprintf(stderr, "usage: teardown_worker DATABASE close|scope\n");
        return 2;
    }
    ConnectParams p;
    p.database = a.at(1);
    p.user = kDbUser;
    p.password = kDbPassword;
    try {
        Attachment att;
        att.open(p);
        Transaction czyt(att);
        Transaction zapis(att);
        ZapisWTransakcji zmiana(zapis);
        EventListener zdarzenia(att, {QStringLiteral("ZmianaDIM")});
        zdarzenia.start();
        app.processEvents();
        Statement q(czyt, QStringLiteral("SELECT * FROM DIM"));
        ResultSet rs = q.open();
        try {
            int rows = 0;
            while (rs.next()) {
                for (int i = 0; i < rs.count(); ++i)
                    rs.field(i).asString();
                ++rows;
            }
            std::printf("rows: %d\n", rows);
        } catch (const DbError& e) {
            std::printf("error: %s\n", qPrintable(e.message()));
        }
        std::fflush(stdout);
        if (a.at(2) == u"close")
            att.close();
    } catch (const DbError& e) {
        std::printf("failed: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::puts("end");
    return 0;
}
