#include "Schema.h"

#include "Migracje.h"
#include "Script.h"

#include <QSet>
#include "Sql.h"

namespace trelix::db {

void createDatabase(Attachment& att, const ConnectParams& params)
{
    att.create(params);
    Transaction tra(att);
    runScript(tra, sql::schemaScript());
    tra.commit();
}

int uzgodnijIndeksy(Attachment& att)
{
    Transaction tra(att);
    tra.start();
    QSet<QString> sa;
    {
        Statement q(tra, sql::indeksyBazy());
        ResultSet rs = q.open();
        while (rs.next())
            sa.insert(rs.field(0).asString().toUpper());
    }
    tra.commit();
    int zmiany = 0;
    auto wykonaj = [&](const QString& instrukcja) {
        tra.start();
        {
            Statement st(tra, instrukcja);
            st.execute();
        }
        tra.commit();
        ++zmiany;
    };
    for (const QString& nazwa : sql::indeksyWycofane())
        if (sa.contains(nazwa))
            wykonaj(sql::usunIndeks(nazwa));
    for (const QString& s : sql::indeksySchematu())
        if (!sa.contains(sql::nazwaIndeksu(s)))
            wykonaj(s);
    return zmiany;
}

QString tekstWersji(const QString& werD)
{
    return QStringLiteral("TRX") + QString::number(kSchemaVersion) + QStringLiteral("D") +
           QString(werD).remove(u'.');
}

} // namespace trelix::db
