// Numbers the given year COUNT times through its own connection, retrying
// on lock conflicts as a workstation does, and prints each number it got.
// Used by the tests to number from two processes at once.
#include "db/Fb.h"
#include "db/Numbering.h"
#include "db/Schema.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 4) {
        std::fprintf(stderr, "usage: numbering_worker DATABASE YEAR COUNT\n");
        return 2;
    }
    trelix::db::ConnectParams p;
    p.database = a.at(1);
    p.user = trelix::db::kDbUser;
    p.password = trelix::db::kDbPassword;
    const int year = a.at(2).toInt();
    const int count = a.at(3).toInt();
    try {
        trelix::db::Attachment att;
        att.open(p);
        trelix::db::Transaction tra(att);
        std::puts("ready");
        std::fflush(stdout);
        // wait for the go, so that both workers start together
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 3;
        for (int i = 0; i < count;) {
            try {
                tra.start();
                const int n = trelix::db::nextNumberInYear(tra, year);
                tra.commit();
                std::printf("%d\n", n);
                ++i;
            } catch (const trelix::db::DbError&) {
                tra.rollback();
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
