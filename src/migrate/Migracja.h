// Bringing a database of an older program version to the current schema.
// Used by the migration library that start-up loads when SYS.VP is below
// the version the program requires; nothing here shows a window.
#pragma once

#include <QSet>
#include <QString>

#include <stdexcept>

namespace trelix::migrate {

// A database the upgrade cannot handle for a reason of its own (not a
// statement the server refused): the text says why, in Polish.
class BladMigracji : public std::runtime_error
{
public:
    explicit BladMigracji(const QString& tekst);
    QString tekst() const { return m_tekst; }

private:
    QString m_tekst;
};

// The installation's database: DataPath of the installation settings when
// their Path is set. Throws BladMigracji otherwise.
QString bazaInstalacji();

// Upgrades the database named `baza` (a local path or host:path) to the
// current schema as the program's own user and returns the version it has
// reached. Each step is committed on its own and the version stored right
// after it, so a failed upgrade goes on from the last finished step when it
// runs again. Throws db::DbError (the server's message) or BladMigracji;
// what the failing step had changed is then rolled back, apart from the
// columns it had already added (a later run does not add them again).
int zmienWersje(const QString& baza);

// The ALTER TABLE ... ADD statement `instrukcja` without the columns that
// `istniejace` (names in capitals) already holds; empty when it would add
// nothing. Other statements come back unchanged.
QString bezIstniejacychKolumn(const QString& instrukcja, const QSet<QString>& istniejace);

} // namespace trelix::migrate
