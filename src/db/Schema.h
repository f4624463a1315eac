// Creating an empty database of the current schema (version 2402).
#pragma once

#include "Fb.h"

namespace trelix::db {

// The one built-in version number: the schema the program requires of a
// database (SYS.VP), the version the migration library reports, and the
// program's own version (shown as 24.02).
constexpr int kSchemaVersion = 2402;

// The version text stored with every documentation (DIM.VER): "TRX", the
// program version, "D" and the dictionary version without its points.
QString tekstWersji(const QString& werD);

// The program's database user and its fixed password.
inline const QString kDbUser = QStringLiteral("TRELIX");
inline const QString kDbPassword = QStringLiteral("7093kwz");

// Creates the database file named by params and every object of the schema
// in it; the attachment stays open. SYS gets no row here.
void createDatabase(Attachment& att, const ConnectParams& params);

// Brings the database's own indexes in line with the schema's: creates
// those it lacks and drops those an earlier version had for the list. Each
// change commits on its own; returns how many there were. A database made
// by an earlier build of this version gets the list's indexes this way.
// Throws DbError (e.g. a user who may not change the tables, or another
// workstation using DIM while an index is dropped).
int uzgodnijIndeksy(Attachment& att);

// Works out DIM's index selectivities again when they no longer fit the
// table (never worked out, as for indexes made on the empty table, or the
// table has grown or shrunk more than twofold since). Firebird chooses
// its plans by them: with none, it read a window of the list ordered by
// the primary key and sorted tens of thousands of rows instead of reading
// the (column, ID) index. Tables of fewer than kWierszeStatystyk rows are
// left alone. Returns how many indexes were worked out. Throws DbError
// (e.g. a user who may not change the tables).
constexpr int kWierszeStatystyk = 1000;
int odswiezStatystyki(Attachment& att);

} // namespace trelix::db
