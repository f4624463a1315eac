// Throw-away databases for tests: embedded in a temporary folder, or, when
// TRELIX_TEST_MODE=server, the same file reached through the Firebird
// server named by TRELIX_TEST_SERVER (host/port) with the SYSDBA password
// in TRELIX_TEST_SYSDBA_PASSWORD.
#pragma once

#include "db/Fb.h"

#include <QMap>
#include <QTemporaryDir>
#include <QVariant>

namespace trelix::test {

bool serverMode();
// "host/port" of the test server, empty in embedded mode.
QString serverName();
QString sysdbaPassword();

// Taking the test server away and bringing it back (the server that
// ./test.sh started, in TRELIX_TEST_SERVER_DIR). Empty when it can, else
// why not.
QString serverControlUnavailable();
// Stops the server: SIGKILL (a crash) or SIGTERM (a shutdown of its
// computer). True when it ended.
bool stopServer(bool kill);
// Starts the stopped server again with its users. True when it answers.
bool restartServer();
// Shuts the database down (every connection is closed) or brings it
// online again, as an administrator does with gfix.
bool shutDownDatabase(const db::ConnectParams& p, bool online);

class TestDb
{
public:
    TestDb();
    // Creates `name` in the temporary folder with the full schema and
    // returns parameters that attach to it as the program's user.
    db::ConnectParams create(const QString& name = QStringLiteral("test.fdb"));
    // Parameters for a file in the temporary folder (server prefix added).
    db::ConnectParams paramsFor(const QString& name) const;
    QString dir() const { return m_dir.path(); }
    // Why the fixture cannot run here; empty when it can.
    QString unavailable() const;

private:
    QTemporaryDir m_dir;
};

// Opens a new attachment with the params.
db::Attachment attach(const db::ConnectParams& p);

// The first column of the first row of `sql`, read in a transaction of its
// own on `att`; invalid when there is no row.
QVariant jedna(db::Attachment& att, const QString& sql);

// A documentation as the editor saves it through NOWY_DIM: every parameter
// set (texts empty, numbers 0, workshop code DEMO-001), then the given ones.
// Returns its new ID; throws DbError when the procedure refuses it.
int zapiszDim(db::Procedure& nowyDim, const QMap<QString, QVariant>& pola);
int zapiszDim(db::Transaction& tra, const QMap<QString, QVariant>& pola);

} // namespace trelix::test

// Skips the test when the server group runs without a server.
#define TRELIX_REQUIRE_DB(fixture)                                                                 \
    do {                                                                                           \
        const QString why = (fixture).unavailable();                                               \
        if (!why.isEmpty())                                                                        \
            QSKIP(qPrintable(why));                                                                \
    } while (0)
