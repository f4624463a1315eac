// Every SQL text the program issues, built from fixed fragments. Numbers go
// in as decimal digits, texts through quoted(), column names only after
// checking that they are plain identifiers: text typed by a user can never
// break or change a statement.
#pragma once

#include <QString>

namespace trelix::db::sql {

// 'text' with every quote doubled.
QString quoted(const QString& text);
// True for a plain unquoted identifier such as NAZWISKO or V.NRREJ.
bool isIdentifier(const QString& name);

// --- schema and settings
QString schemaScript(); // the whole schema, "^"-terminated
QString selectSys();    // SELECT * FROM Sys
QString selectSysu();   // SELECT * FROM SYSU WHERE ID < 22
QString updateSysVp(int vp);
QString updateSysVd(int vd);

// --- the documentation list
struct ListFilter {
    QString where;                              // base condition: empty or starting with " WHERE "
    QString search;                             // upper-cased search text, matched as a prefix
    QString order = QStringLiteral("NAZWISKO"); // ordering column
    bool currentYearOnly = false;
    int year = 0; // four-digit current year, used with currentYearOnly
    // The database's index selectivities are stale (and could not be worked
    // out again): a window's rows tied with its key are then found by the
    // ordering column alone, the ID compared row by row. With none, Firebird
    // takes the primary key for the ID's range and sorts it.
    bool tiesWithoutIdIndex = false;
};
// "SELECT KodZ||' '||NrPoj||' '||WRoku as NrDok,v.* FROM V_DIM v" with the
// conditions and " ORDER BY " order ",v.ID". Throws std::invalid_argument for an
// order that is not an identifier. A search holding a character that the
// database's code page lacks matches no row (and reaches the server as a
// condition that is never true).
QString listQuery(const ListFilter& f);

// --- the documentation list read a window at a time
//
// The list is ordered by its ordering column, ties broken by ID, so that the
// order is total and a row's place in it is its key: the value of the
// ordering column (NULL sorts first, as Firebird sorts it ascending) and its
// ID. The window statements give the rows in listQuery's order; every
// statement here reads only DIM and the make dictionary, so that reading,
// positioning and counting do not join the view's other dictionaries.
struct ListKey {
    QString value;     // the ordering column's value as text
    bool null = false; // the ordering column is NULL
    int id = 0;
};
enum class ListStep {
    After,     // rows after the key, in list order; without a key: from the first row
    AtOrAfter, // the key's row itself, then the rows after it
    Before,    // rows before the key, nearest first; without a key: from the last row backwards
};
// A window of the list: up to `count` rows on one side of a key (without a
// key: from the first or the last row), with the columns the list keeps of
// a row (ID, STAT, the shown columns, KODZ, NRPOJ, WROKU, NRDOK) from DIM
// and the make's name only, not the view's other joins. The side of the key
// comes as separate statements, each reading one range of the (ordering
// column, ID) index in order; read one after the other until `count` rows,
// they give the window in the list's order.
QStringList listWindowParts(const ListFilter& f, ListStep step, const ListKey* key, int count);
// SELECT COUNT(*): the rows of the list.
QString listCountQuery(const ListFilter& f);
// SELECT COUNT(*): the rows of the list before `key`, i.e. the key's row number.
QString listCountBeforeQuery(const ListFilter& f, const ListKey& key);
// The key (columns ID and K) of the row `skip` rows from the first (or,
// with fromEnd, from the last) row of the list.
QString listKeyAtQuery(const ListFilter& f, int skip, bool fromEnd);
// The key (ID, K) of the row with this ID; no row when it is not in the list.
QString listKeyOfQuery(const ListFilter& f, int id);
// A sample of the list for estimating where its rows are without reading
// them: the IDs of DIM, from the lowest to the generator's value (or past
// it, while rows are there), are cut into `probes` equal stretches, and
// each stretch gives the first row of the list in it. Rows (ID, K, LUKA,
// NR): the row's key, how many IDs of its stretch came before it (IDs not
// in the list or no longer there) and the stretch's number from 0; then
// one row with ID NULL, ZAKRES (the IDs cut) and KROK (IDs a stretch). An
// empty DIM gives only that row, ZAKRES 0.
QString listSampleQuery(const ListFilter& f, int probes);

// How many characters a column of the list holds (as V_DIM gives it; NRDOK
// is the three parts of the number searched together); 0 for a name that
// is not one of them. A search longer than the column finds nothing.
int listColumnLength(const QString& column);

// --- documentation rows
QString selectDim(int id);               // SELECT * FROM DIM WHERE ID=
QString updateDimStat(int stat, int id); // UPDATE DIM SET Stat=.. WHERE ID=..
// The same, only while the row still has the status `expected`
// ("... WHERE ID=.. AND STAT=.."): another workstation's status stands.
QString updateDimStat(int stat, int id, int expected);
QString selectDimStat(int id); // SELECT STAT FROM DIM WHERE ID=..
QString updateDimNumber(const QString& nrPoj, int twoDigitYear, int id);
// SELECT NRPOJ,WROKU,STAT FROM DIM WHERE ID=..
QString selectDimNumber(int id);
// Numbers the documentation only while it has no number yet (NRPOJ empty
// or sorting before '0001'); WROKU as its two-digit text. RETURNING ID:
// NULL when the row was numbered meanwhile (or is gone).
QString updateDimNumberIfNone(const QString& nrPoj, const QString& twoDigitYear, int id);

// --- yearly counter
QString selectNrDok(int year);
QString updateNrDok(int nr, int year);
QString insertNrDok(int year);
// UPDATE NrDok SET Nr=Nr+1 WHERE Rok=.. RETURNING Nr: reads and writes the
// counter under one row lock, so concurrent numbering cannot repeat a value.
QString incrementNrDok(int year);

// --- dictionaries
QString selectMarki(); // SELECT ID,Marka FROM Marka ORDER BY Marka
QString selectTypyZbiornikow();

// --- one row of the documentation list
// The list's columns (NRDOK and every column of V_DIM) for the documentation
// with this ID: the list reads the whole current row through it on demand.
QString listRowQuery(int id);

} // namespace trelix::db::sql

// --- component slots and the picker
#include <optional>

namespace trelix::db::sql {

// Producers of the active components of a dictionary table:
// "SELECT DISTINCT P.ID,P.Nazwa FROM <table> T LEFT JOIN Produc P ON
// P.ID=T.IDPROD WHERE T.Act=1 ORDER BY 2". Throws std::invalid_argument for
// a table name that is not an identifier.
QString producentList(const QString& table);

// True for a plain decimal number as the server reads it: digits,
// optionally followed by a point and digits ("42", "42.5").
bool isPlainNumber(const QString& text);

// What the picker lists: the active rows of one dictionary table, narrowed.
struct PickerFilter {
    QString table;
    int producer = 0; // above 0: only this producer's components (IDPROD)
    // Multivalves that fit a tank: the tank's list of allowed multivalve
    // kinds (WielZ, comma-separated); IDP must be one of them.
    std::optional<QString> allowedMultivalves;
    // Tanks of one type, diameter and capacity; diameter and capacity must
    // be plain numbers (isPlainNumber).
    struct Tank {
        int type = 0;
        QString diameter;
        QString capacity;
    };
    std::optional<Tank> tank;
};
// "SELECT * FROM <table> WHERE Act=1" + " and IDPROD=<producer>"
// + " and ',<list>,' LIKE '%,'||IDP||',%'" + " and Typ=.. and D=.. and V=.."
// + " ORDER BY Nazwa". Throws std::invalid_argument for a table that is not
// an identifier or a diameter or capacity that is not a plain number.
QString pickerQuery(const PickerFilter& f);

// The active component of a table with exactly this name (a typed name):
// "SELECT * FROM <table> WHERE Act=1 and Nazwa='<name>'", for multivalves
// with a second line "and ',<list>,' LIKE '%,'||IDP||',%'". Throws
// std::invalid_argument for a table that is not an identifier.
QString elementByName(const QString& table, const QString& name,
                      const std::optional<QString>& allowedMultivalves = std::nullopt);

// Characters the name column of a component table holds (ECU 50, the
// others 60): no longer name can be a component's.
int elementNameLength(const QString& table);

} // namespace trelix::db::sql

// --- the tank rules of the editor: type -> diameter -> capacity -> tank
namespace trelix::db::sql {

// "SELECT DISTINCT D FROM Zbiorniki WHERE Typ=<type> and Act=1 ORDER BY 1"
QString tankDiameters(int type);
// "SELECT DISTINCT V FROM Zbiorniki WHERE Typ=<type> and D=<diameter> and
// Act=1 ORDER BY 1". Throws std::invalid_argument for a diameter that is
// not a plain number (isPlainNumber).
QString tankCapacities(int type, const QString& diameter);
// "SELECT DISTINCT ID,Nazwa,WielZ FROM Zbiorniki WHERE  Typ=<type> and
// D=<diameter> and V=<capacity> and Act=1 ORDER BY 1". Throws
// std::invalid_argument for a diameter or capacity that is not a plain
// number (a capacity with a decimal comma must be converted first).
QString tanksOf(int type, const QString& diameter, const QString& capacity);

} // namespace trelix::db::sql
