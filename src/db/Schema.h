// Creating an empty database of the current schema (version 2402).
#pragma once

#include "Fb.h"

namespace trelix::db {

constexpr int kSchemaVersion = 2402;

// The program's database user and its fixed password.
inline const QString kDbUser = QStringLiteral("TRELIX");
inline const QString kDbPassword = QStringLiteral("7093kwz");

// Creates the database file named by params and every object of the schema
// in it; the attachment stays open. SYS gets no row here.
void createDatabase(Attachment& att, const ConnectParams& params);

} // namespace trelix::db
