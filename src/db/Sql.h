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
    QString where;       // base condition: empty or starting with " WHERE "
    QString search;      // upper-cased search text, matched as a prefix
    QString order = QStringLiteral("NAZWISKO"); // ordering column
    bool currentYearOnly = false;
    int year = 0;        // four-digit current year, used with currentYearOnly
};
// "SELECT KodZ||' '||NrPoj||' '||WRoku as NrDok,v.* FROM V_DIM v" with the
// conditions and " ORDER BY " order. Throws std::invalid_argument for an
// order that is not an identifier.
QString listQuery(const ListFilter& f);

// --- documentation rows
QString selectDim(int id);                 // SELECT * FROM DIM WHERE ID=
QString updateDimStat(int stat, int id);   // UPDATE DIM SET Stat=.. WHERE ID=..
QString updateDimNumber(const QString& nrPoj, int twoDigitYear, int id);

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

} // namespace trelix::db::sql
