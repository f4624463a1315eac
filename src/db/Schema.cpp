/*
 * Creates a new database and keeps an existing one's indexes and index statistics in step with the
 * schema. Each function opens its own Transaction on the given attachment, reads what it needs
 * from the catalogue, and commits that read before changing anything. Each change then runs and
 * commits in the same Transaction object restarted. An error thrown midway leaves the earlier
 * changes committed, and the active transaction is rolled back when the object goes away.
 */
#include "Schema.h"

#include "Migracje.h"
#include "Script.h"

#include <QSet>
#include "Sql.h"

namespace trelix::db {

void createDatabase(Attachment& att, const ConnectParams& params)
{
    // The whole schema script runs in one transaction; runScript starts it. If any statement
    // fails, the exception leaves tra active and its destructor rolls everything back.
    att.create(params);
    Transaction tra(att);
    runScript(tra, sql::schemaScript());
    tra.commit();
}

int uzgodnijIndeksy(Attachment& att)
{
    Transaction tra(att);
    tra.start();
    // Names are turned to upper case, matching the capitals of indeksyWycofane and of
    // nazwaIndeksu.
    QSet<QString> sa;
    {
        Statement q(tra, sql::indeksyBazy());
        ResultSet rs = q.open();
        while (rs.next())
            sa.insert(rs.field(0).asString().toUpper());
    }
    tra.commit();
    int zmiany = 0;
    // Each change commits at once and is counted only after its commit. A failure therefore leaves
    // zmiany uncounted for it, and its transaction active for the destructor to roll back.
    auto wykonaj = [&](const QString& instrukcja) {
        tra.start();
        {
            Statement st(tra, instrukcja);
            st.execute();
        }
        tra.commit();
        ++zmiany;
    };
    // Retired indexes are dropped before the schema's missing ones are created. The set is never
    // updated, since each name is handled at most once.
    for (const QString& nazwa : sql::indeksyWycofane())
        if (sa.contains(nazwa))
            wykonaj(sql::usunIndeks(nazwa));
    for (const QString& s : sql::indeksySchematu())
        if (!sa.contains(sql::nazwaIndeksu(s)))
            wykonaj(s);
    return zmiany;
}

int odswiezStatystyki(Attachment& att)
{
    Transaction tra(att);
    tra.start();
    // Stays 0 when the query returns no row, and the table then counts as too small.
    qint64 wiersze = 0;
    {
        Statement q(tra, sql::szacunekWierszyDim());
        ResultSet rs = q.open();
        if (rs.next())
            wiersze = rs.field(0).asInt64();
    }
    QStringList indeksy;
    bool nieaktualne = false;
    {
        Statement q(tra, sql::statystykiDim());
        ResultSet rs = q.open();
        while (rs.next()) {
            const QString nazwa = rs.field(0).asString();
            indeksy << nazwa;
            // The primary key's selectivity is one in the number of rows.
            if (nazwa.compare(QStringLiteral("PK_DIM"), Qt::CaseInsensitive) == 0) {
                // NULL statistics are read as 0, meaning never worked out.
                const double s = rs.field(1).isNull() ? 0 : rs.field(1).asDouble();
                const double r = s * double(wiersze);
                // The primary key's selectivity times the row count should be about 1. For
                // example, s=0.001, worked out at 1000 rows, with 5000 rows now gives r=5, which
                // is stale; s=0.0004 with 5000 rows gives r=2, which still fits. Without PK_DIM,
                // nieaktualne stays false and nothing is recomputed.
                nieaktualne = s <= 0 || r < 0.5 || r > 2.0;
            }
        }
    }
    tra.commit();
    if (wiersze < kWierszeStatystyk || !nieaktualne)
        return 0;
    // Every DIM index is worked out again, not only the primary key, each in its own committed
    // transaction.
    for (const QString& nazwa : indeksy) {
        tra.start();
        {
            Statement st(tra, sql::przeliczStatystyke(nazwa));
            st.execute();
        }
        tra.commit();
    }
    return int(indeksy.size());
}

QString tekstWersji(const QString& werD)
{
    // The program version is followed by werD with its points removed, on a copy. For example,
    // "1.23" gives "TRX2402D123".
    return QStringLiteral("TRX") + QString::number(kSchemaVersion) + QStringLiteral("D") +
           QString(werD).remove(u'.');
}

} // namespace trelix::db
