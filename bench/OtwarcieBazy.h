// Opening the benchmarks' database file. Only one process may open it
// embedded, so a benchmark waits while another one holds it.
#pragma once

#include "db/Fb.h"

#include <QThread>

#include <cstdio>

namespace trelix::bench {

// Opens `att` on `params`, trying again every 5 s for up to ten minutes.
// False, with the server's message on stderr after `program`'s name, when
// it still cannot.
inline bool otworzCzekajac(db::Attachment& att, const db::ConnectParams& params,
                           const char* program)
{
    for (int attempt = 0;; ++attempt) {
        try {
            att.open(params);
            return true;
        } catch (const db::DbError& e) {
            if (attempt >= 120) {
                std::fprintf(stderr, "%s: cannot open the database: %s\n", program,
                             qPrintable(e.message()));
                return false;
            }
            if (attempt == 0)
                std::printf("database busy (%s), waiting...\n",
                            qPrintable(e.message().section(u'\n', 0, 0)));
            QThread::sleep(5);
        }
    }
}

} // namespace trelix::bench
