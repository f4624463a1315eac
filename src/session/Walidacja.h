// The completeness check of one documentation: a Polish report of what is
// missing or implausible, empty for a complete record.
#pragma once

#include "Dokumentacja.h"

#include <QString>

namespace trelix {

// The report text, built line by line in the fixed order of the checks;
// empty when nothing is missing.
QString KplDane(const Dokumentacja& d);

// The same against a given calendar year as the last plausible production
// year (KplDane uses the current one).
QString KplDane(const Dokumentacja& d, int biezacyRok);

} // namespace trelix
