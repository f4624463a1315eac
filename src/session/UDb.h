// The data module: finds the installation, owns the one database
// connection with its read and write transactions, and holds the company
// profile read from SYSU and the user who logged in. Created first by the
// program, freed last, and handed down to whatever needs the database: the
// session of one run of the program.
#pragma once

#include "Komunikat.h"

#include "db/Fb.h"
#include "db/Schema.h"

#include <QObject>
#include <QSettings>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace trelix {

// Built-in host of the central service (ini [opcje] UrlVel overrides it).
inline const QString cUrlVelDomyslny = QStringLiteral("trelix.velgora.example");
// Default password of the server's administrator.
inline const QString cHasloSysdba = QStringLiteral("gravelpin");

struct TUzytkownik {
    QString Login;       // at most 10
    QString Haslo;       // at most 15
    QString Upowazniony; // at most 30
};

struct TMonter {
    QString Nazwisko;   // at most 30
    QString Stanowisko; // at most 15
};

// The company profile, read once at start-up and read-only afterwards.
struct TDaneFirmy {
    QString WerP, WerD;
    QString KodZ, FNazwa, FMiejsc, FUlica, FKodP, FPoczta, NIP, DataITS, NrITS, DataAS;
    std::array<TUzytkownik, 4> Uzytkownik; // users 1..4 at indexes 0..3
    std::array<TMonter, 8> Monter;         // fitters 1..8 at indexes 0..7
};

// Fills the profile from SYSU rows (ID -> column A) exactly by the stored
// layout: row 0 is the installation key under the fixed key, users (10-13)
// are under their row number plus that key, the rest under that key.
// Rows 0, 7, 8, 9 and unknown rows store nothing; an empty user or fitter
// row leaves the entry empty. Without row 0 everything stays empty.
TDaneFirmy profilZWierszy(const QMap<int, QString>& rows);

// How start-up tells connection failures apart: by the server's text.
enum class BladPolaczenia { NieznanyUzytkownik, BrakPliku, BrakDostepu, Inny };
BladPolaczenia rodzajBledu(const QString& serverText);

// Where the program and its shared data live. The defaults follow the
// environment: ALLUSERSPROFILE + "/Trelix" (or /var/lib/trelix when unset
// on Linux), TEMP (or the system's temporary folder).
struct Instalacja {
    QString dfPath;     // program folder, with a trailing separator
    QString dataFolder; // common data folder, with a trailing separator
    QString tempFolder; // with a trailing separator
    QString iniFile() const { return dataFolder + QStringLiteral("Trelix.ini"); }
    QString defaultDatabase() const { return dfPath + QStringLiteral("Dane/trelix.fdb"); }
    static Instalacja fromEnvironment();
};

// The installation's registry key: QSettings in system scope, organisation
// "Velgora", application "Trelix", values Path and DataPath.
std::unique_ptr<QSettings> otworzRejestr();

// What start-up needs from the user's side: messages and the SYSDBA
// password prompt. The program shows dialogs; tests record and answer.
class StartupUi
{
public:
    using Ikona = trelix::Ikona;
    virtual ~StartupUi() = default;
    virtual void komunikat(const QString& text, const QString& caption, Ikona icon) = 0;
    // The TFHasSys prompt; nullopt when cancelled.
    virtual std::optional<QString> hasloSysdba() = 0;
};

// Shows nothing and cancels the prompt: for tools, benchmarks and tests that
// open the data module's connection themselves.
class CichyStartupUi : public StartupUi
{
public:
    void komunikat(const QString&, const QString&, Ikona) override {}
    std::optional<QString> hasloSysdba() override { return std::nullopt; }
};

class TFDbf : public QObject
{
    Q_OBJECT
public:
    explicit TFDbf(const Instalacja& inst, StartupUi& ui, QObject* parent = nullptr);
    ~TFDbf() override;

    // Runs the start-up steps. False when the program must end (a message
    // has been shown); true when the profile has been read.
    bool DataModuleCreate();

    // Adds the program's user to the server holding `path` (serwerUslug).
    bool AddUserIB(const QString& path, int nRSerw);
    // The server whose services add the user: the host, with its port, of
    // a "host:path" or "host/port:path" name; for any other name the one
    // nazwaSerwera finds by nRSerw.
    static QString serwerUslug(const QString& path, int nRSerw);
    // The server name by the ini's RSerw: 0 localhost, 1 before the first
    // colon, 2 a \\server\ share name.
    static QString nazwaSerwera(const QString& path, int nRSerw);
    // The host ("host" or "host/port") that a "host:path" or
    // "host/port:path" name names; empty for a local path, a drive path,
    // a \\server\share name or a URL form (inet://...).
    static QString hostZeSciezki(const QString& path);

    void CztDaneFirmy();

    // Where the migration library is looked for besides the library path.
    QString sciezkaBiblioteki() const;

    const Instalacja& instalacja() const { return m_inst; }
    QString dataPath() const { return m_dataPath; }
    QString urlVel() const { return m_urlVel; }
    // A certificate file ([opcje] CaFile) whose authorities are trusted
    // besides the system's for the central service; empty for none.
    QString caFile() const { return m_caFile; }
    // Both come from the ini file at start-up; tools and tests that open
    // the connection themselves set them here.
    void setUsluga(const QString& urlVel, const QString& caFile)
    {
        m_urlVel = urlVel;
        m_caFile = caFile;
    }
    int rSerw() const { return m_rSerw; }
    // The index selectivities were stale at start-up and could not be
    // worked out again (a user who may not change the tables): the list
    // then reads ties without the ID's index (ListFilter).
    bool statystykiNieaktualne() const { return m_statystykiNieaktualne; }

    db::Attachment IBDB1;
    db::Transaction IBT1{IBDB1}; // reads
    db::Transaction IBT2{IBDB1}; // writes

    // The company profile (CztDaneFirmy) and the authorised person of the
    // user who logged in.
    TDaneFirmy DaneFirmy;
    QString cUpowazniony;

    // Connection parameters of the program's user for a database name.
    static db::ConnectParams parametry(const QString& dataPath);

signals:
    // A connection lost in the session (the server stopped, the database
    // shut down) was attached again at its first use after the server
    // answered again. What was open on the old one (a list, an event
    // registration) has ended and is to be opened again. Emitted from the
    // event loop, never from inside the use that attached again.
    void polaczenieWznowione();

private:
    bool zakoncz(const QString& text, const QString& caption = QString(),
                 StartupUi::Ikona icon = StartupUi::Ikona::Brak);
    int czytajVp();
    bool aktualizujSchemat();

    Instalacja m_inst;
    StartupUi& m_ui;
    QString m_dataPath;
    QString m_urlVel;
    QString m_caFile;
    int m_rSerw = 0;
    bool m_statystykiNieaktualne = false;
};

} // namespace trelix
