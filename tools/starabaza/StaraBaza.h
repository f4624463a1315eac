// Databases of the program's older versions, for trying and testing the
// upgrade: the current schema with the upgrade's steps undone (columns
// that came later left out, ZBIORNIKI.V a whole number before 1202,
// ECU.NAZWA 40 characters before 2202, V_DIM and NOWY_DIM without the
// second tank before 2401, with only the rights an installation of those
// versions gave and the list's indexes of those versions), SYS.VP set to
// the version.
#pragma once

#include "db/Fb.h"

#include <QString>

namespace trelix::starabaza {

struct Opcje {
    int wersja = 1200; // 1200 ... 2402
    // ZBIORNIKI.V: empty for the version's own type (INTEGER before 1202,
    // NUMERIC(5,1) from 1202), "-" for no such column, or a type.
    QString typPojemnosci;
};

// The schema script of such a database ("^"-terminated).
QString skryptSchematu(const Opcje& o);

// Creates the database named by `p` (as the user in it, who owns it) with
// that schema and a SYS row of the version (VD 1); the attachment stays
// open on it.
void utworz(db::Attachment& att, const db::ConnectParams& p, const Opcje& o);

// A small set of rows: two tanks (60 and 45 litres), a controller, and
// three documentations with Polish letters. Their values of the columns
// the version has are set apart from what the upgrade writes (RUZ 1,
// GENER 5, petrol values 0.25/0.5/10/20/1.01, checks 0/0/1/0), so a test
// sees which steps ran.
void dodajPrzyklad(db::Attachment& att, int wersja);

// Copies the rows of every table of `zrodlo` (a current database, e.g. a
// demo one) into the same table of `cel`, the columns both have; then
// sets SYS.VP of `cel` (the source's one row) back to `wersja`.
void przepisz(db::Attachment& zrodlo, db::Attachment& cel, int wersja);

// `n` generated documentations (numbered surnames, Polish letters), written
// by the server in one statement; the columns of `wersja` only.
void dodajWiersze(db::Attachment& att, int wersja, int n);

} // namespace trelix::starabaza
