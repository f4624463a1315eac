// Scripts: statements separated by a terminator ("^" unless a SET TERM
// changes it); the last statement may lack it.
#pragma once

#include <QString>
#include <QStringList>

namespace trelix::db {

class Transaction;

// Splits a script into statements. Terminators inside quoted texts, quoted
// identifiers and comments do not count; statements holding only comments
// and blanks are dropped; "SET TERM x" statements switch the terminator and
// are not returned.
QStringList splitScript(const QString& script, const QString& terminator = QStringLiteral("^"));

// Runs every statement of the script in the transaction (started when not
// active, left open for the caller to commit). Throws DbError at the first
// failing statement.
void runScript(Transaction& tra, const QString& script,
               const QString& terminator = QStringLiteral("^"));

} // namespace trelix::db
