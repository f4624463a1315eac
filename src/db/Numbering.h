// The yearly counter behind the documentation numbers (table NrDok).
#pragma once

#include <QString>

namespace trelix::db {

class Transaction;

// Takes the next number of the year in the write transaction, without
// committing: the counter row stays locked against other workstations
// until the caller commits. One atomic increment, so two workstations can
// never obtain the same number; a workstation that collides with another
// gets the server's lock-conflict error and may simply try again.
// Returns 1 for the first number of a year (the row is inserted).
int nextNumberInYear(Transaction& write, int year);

// The number as stored in DIM.NRPOJ: at least four digits, left-padded
// with "0" ("0001"); five or more digits stay as they are.
QString formatNumberInYear(int number);

} // namespace trelix::db
