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

QString tekstWersji(const QString& werD)
{
    return QStringLiteral("TRX") + QString::number(kSchemaVersion) + QStringLiteral("D") +
           QString(werD).remove(u'.');
}

} // namespace trelix::db
