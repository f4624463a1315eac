#include "Schema.h"

#include "Script.h"
#include "Sql.h"

namespace trelix::db {

void createDatabase(Attachment& att, const ConnectParams& params)
{
    att.create(params);
    Transaction tra(att);
    runScript(tra, sql::schemaScript());
    tra.commit();
}

} // namespace trelix::db
