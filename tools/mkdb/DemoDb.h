// Writes the database delivered with the program: the schema, the demo
// dictionaries, the SYS row and a demo workshop's scrambled profile, and
// optionally any number of documentation records.
#pragma once

#include "db/Fb.h"

#include <functional>

namespace trelix::demo {

// The 31-character installation key of the demo workshop (SYSU row 0).
extern const QString kInstallationKey;
// Dictionary version of the demo dictionaries (SYS.VD).
constexpr int kDictionaryVersion = 2411;

struct User {
    QString login, password, authorised;
};
struct Fitter {
    QString name, position;
};
struct Profile {
    QString code, name, town, street, postCode, postOffice, nip, itsDate, itsNumber, analyserDate;
    QList<User> users;     // up to four
    QList<Fitter> fitters; // up to eight
};
const Profile& demoProfile();

// The SYSU rows (ID -> plain text) for a profile, before scrambling.
QMap<int, QString> profileRows(const Profile& p, const QString& installationKey);

// Fills an empty database of the current schema: demo dictionaries, the SYS
// row and the demo workshop's profile; commits.
void fillDatabase(db::Attachment& att);

// Creates the file named by params (as a user allowed to create it) with
// everything in it. Records are added through NOWY_DIM.
void writeDatabase(const db::ConnectParams& params, int records,
                   const std::function<void(int done)>& progress = {});

// Adds `count` varied documentation records to an open database whose
// dictionaries are filled; deterministic for a given seed.
void addRecords(db::Attachment& att, int count, unsigned seed = 2402,
                const std::function<void(int done)>& progress = {});

} // namespace trelix::demo
