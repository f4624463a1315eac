// The metadata of a database as lines of text, for comparing an upgraded
// database with a fresh one: every table's and view's columns in order with
// their types, character sets, collations, null flags and defaults; view
// and procedure sources; procedure parameters; indexes; triggers; rights.
#pragma once

#include "db/Fb.h"

#include <QStringList>

namespace trelix::test {

QStringList opisSchematu(db::Attachment& att);

// The first line where the two differ, with its neighbours, for a failure
// message; empty when they are equal.
QString roznica(const QStringList& a, const QStringList& b);

} // namespace trelix::test
