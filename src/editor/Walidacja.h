// The completeness check of one documentation: a Polish report of what is
// missing or implausible, empty for a complete record.
#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace trelix {

// Reads a column of the documentation's list row (V_DIM plus NRDOK) by
// name, any letter case; an invalid QVariant for NULL.
using PoleDim = std::function<QVariant(const QString& column)>;

// The report text, built line by line in the fixed order of the checks;
// empty when nothing is missing.
QString KplDane(const PoleDim& pole);

// The same against a given calendar year as the last plausible production
// year (KplDane uses the current one).
QString KplDane(const PoleDim& pole, int biezacyRok);

} // namespace trelix
