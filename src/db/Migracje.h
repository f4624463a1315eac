// The statements that bring a database of an older program version to the
// current schema, one step per schema version, and the catalogue queries
// the upgrade needs around them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace trelix::db::sql {

struct KrokSchematu {
    enum class Rodzaj {
        Skrypt,        // the statements of `skrypt`, "^"-terminated
        TypPojemnosci, // ZBIORNIKI.V becomes NUMERIC(5,1), values kept
        TylkoWersja,   // nothing changes but the version
    };
    int cel = 0; // the version the step leads to; it runs when SYS.VP is below
    Rodzaj rodzaj = Rodzaj::TylkoWersja;
    QString skrypt;
};

// Every step, in order of their targets (1201 ... 2402).
const QList<KrokSchematu>& krokiSchematu();

QString selectWersji();            // SELECT VP,VD FROM SYS
QString zapiszWersje(int vp);      // UPDATE SYS SET VP='<vp>'

// The current view V_DIM and procedure NOWY_DIM as a fresh database gets
// them, as "CREATE or alter" statements: the upgrade re-creates them from
// the one definition of the schema.
QString widokVDimUtworzLubZmien();
QString proceduraNowyDimUtworzLubZmien();
// The rights of a fresh database (every GRANT of the schema). Granting a
// right that is already there changes nothing.
QStringList uprawnieniaSchematu();

// The indexes of a fresh database (every CREATE INDEX of the schema).
QStringList indeksySchematu();
// Indexes an earlier version made for the list, which the schema no longer
// has: the single-column ordering indexes made the optimizer sort a whole
// range instead of reading a window through the (column, ID) ones.
QStringList indeksyWycofane();
QString usunIndeks(const QString& nazwa); // DROP INDEX <nazwa>
// The index a CREATE INDEX statement creates, in capitals.
QString nazwaIndeksu(const QString& createIndex);
// Names of the database's own indexes, trimmed.
QString indeksyBazy();
// DIM's indexes (trimmed names) with their selectivity as last worked out
// (RDB$STATISTICS; 0 when never, e.g. made on an empty table).
QString statystykiDim();
// About how many rows DIM holds: the IDs from the lowest to the
// generator's value (0 for an empty table).
QString szacunekWierszyDim();
// SET STATISTICS INDEX <nazwa>: the selectivity worked out again.
QString przeliczStatystyke(const QString& nazwa);

// Reads every row of DIM (SELECT COUNT(*) FROM DIM). The reading
// attachment removes the old versions that an UPDATE of every row left, so
// that the engine's background collector does not work on them while
// later steps change the table and its indexes.
QString przejrzyjDim();

// Column names of a table, trimmed, in position order; parameter: the table
// name in capitals.
QString kolumnyTabeli();
// Type of one column: RDB$FIELD_TYPE, RDB$FIELD_SCALE, RDB$FIELD_PRECISION,
// RDB$FIELD_LENGTH as TYP, SKALA, PRECYZJA, DLUGOSC; parameters: table,
// column, both in capitals.
QString typKolumny();
// Rows of ZBIORNIKI whose V an INTEGER with one decimal place (stored as a
// 32-bit number times ten) cannot hold.
QString zaDuzePojemnosci();
QString zmienTypPojemnosci(); // ALTER TABLE ZBIORNIKI ALTER V TYPE NUMERIC(5,1)

} // namespace trelix::db::sql
