#include "Numbering.h"

#include "Fb.h"
#include "Sql.h"

namespace trelix::db {

int nextNumberInYear(Transaction& write, int year)
{
    if (!write.isActive())
        write.start();
    {
        Statement up(write, sql::incrementNrDok(year));
        const Row r = up.execute();
        if (!r.field(0).isNull())
            return r.field(0).asInt();
    }
    // No row for the year yet. Two workstations inserting it at once
    // collide on the key, and the loser's retry takes the update path.
    Statement ins(write, sql::insertNrDok(year));
    ins.execute();
    return 1;
}

QString formatNumberInYear(int number)
{
    return QString::number(number).rightJustified(4, u'0');
}

} // namespace trelix::db
