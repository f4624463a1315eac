// The fixture of the tests that need a whole workstation: a demo database
// (embedded in a temporary folder, or through the test server), a session
// connected to it with the demo workshop's profile, and an installation
// folder of its own (the window's ini file lives there).
#pragma once

#include "common/TestDb.h"

#include "session/UDb.h"

#include <QTemporaryDir>

#include <memory>

namespace trelix::test {

// The demo workshop's profile as the session reads it from SYSU.
TDaneFirmy profilDemo();

class DemoSesja
{
public:
    // Writes the demo dictionaries and `rekordy` demo documentations and
    // connects the session. False (with unavailable() saying why) when the
    // database cannot be made here.
    bool utworz(int rekordy);

    QString unavailable() const { return m_brak; }
    TFDbf& sesja() const { return *m_dbf; }
    const db::ConnectParams& params() const { return m_params; }
    // A new attachment of its own to the demo database.
    db::Attachment polacz() const { return attach(m_params); }
    void zamknij() { m_dbf.reset(); }

private:
    TestDb m_db;
    QTemporaryDir m_inst;
    CichyStartupUi m_ui;
    db::ConnectParams m_params;
    std::unique_ptr<TFDbf> m_dbf;
    QString m_brak;
};

} // namespace trelix::test

// Skips the test when the fixture could not be made.
#define TRELIX_REQUIRE_SESJA(fixture)                                                              \
    do {                                                                                           \
        if (!(fixture).unavailable().isEmpty())                                                    \
            QSKIP(qPrintable((fixture).unavailable()));                                            \
    } while (0)
