// Start-up of the data module: installation key, ini hand-over, connection
// failures, user provisioning, the migration library and the profile.
#include "DemoDb.h"
#include "session/UDb.h"
#include "session/funkcje.h"
#include "common/TestDb.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace trelix;

namespace {

// Records messages and answers the administrator prompt from a list.
class FakeUi : public StartupUi
{
public:
    // Every text passed to komunikat, in call order; the tests compare the whole list, so an extra
    // or a missing message fails them.
    QStringList messages;
    // Captions kept index for index with messages; migrationLibrary compares them with the
    // expected caption of each row.
    QStringList captions;
    // hasloSysdba takes answers from the front, but a "<cancel>" entry is only looked at and
    // stays, so it and every later prompt cancel.
    QStringList answers; // "" entries... an answer of "<cancel>" cancels
    // Counts each call of hasloSysdba, the cancelling one included: answers {"a", "<cancel>"} give
    // 2 prompts.
    int prompts = 0;
    // Only records; the icon is not kept, so no test can check it.
    void komunikat(const QString& text, const QString& caption, Ikona) override
    {
        messages << text;
        captions << caption;
    }
    // Gives nullopt for an empty list as for "<cancel>"; otherwise removes and returns the first
    // answer, so successive prompts get successive answers.
    std::optional<QString> hasloSysdba() override
    {
        ++prompts;
        if (answers.isEmpty() || answers.first() == QLatin1String("<cancel>"))
            return std::nullopt;
        return answers.takeFirst();
    }
};

// A private installation: program folder, common data folder and the
// system settings store, all in one temporary folder.
struct Install {
    // Owns the temporary folder; it and everything below it go when the Install is destroyed.
    QTemporaryDir tmp;
    Instalacja inst;
    // Builds prog/Dane, data and xdg/Velgora, then points the system-scope native settings at xdg,
    // so the settings TFDbf reads land in the file regFile names instead of the machine-wide
    // store.
    Install()
    {
        QDir d(tmp.path());
        d.mkpath(QStringLiteral("prog/Dane"));
        d.mkpath(QStringLiteral("data"));
        d.mkpath(QStringLiteral("xdg/Velgora"));
        // The installation paths end with '/', because they are joined by plain concatenation, as
        // dfPath + "libTrelix01.so" in migrationLibrary.
        inst.dfPath = d.filePath(QStringLiteral("prog")) + u'/';
        inst.dataFolder = d.filePath(QStringLiteral("data")) + u'/';
        inst.tempFolder = tmp.path() + u'/';
        // QSettings::setPath is process-wide: the most recently constructed Install decides where
        // every system-scope QSettings reads and writes.
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                           d.filePath(QStringLiteral("xdg")));
    }
    QString regFile() const { return tmp.path() + QStringLiteral("/xdg/Velgora/Trelix.conf"); }
    // sync puts the values on disk before TFDbf opens them; empty strings still create the keys,
    // which is how firstStartWritesPathAndDefaultDatabase stands for a first start.
    void writeRegistry(const QString& path, const QString& dataPath)
    {
        QSettings reg(QSettings::SystemScope, QStringLiteral("Velgora"), QStringLiteral("Trelix"));
        reg.setValue(QStringLiteral("Path"), path);
        reg.setValue(QStringLiteral("DataPath"), dataPath);
        reg.sync();
    }
    // Reads a key back after DataModuleCreate; a missing key gives an empty string.
    QString registry(const QString& key) const
    {
        QSettings reg(QSettings::SystemScope, QStringLiteral("Velgora"), QStringLiteral("Trelix"));
        return reg.value(key).toString();
    }
    // Callers keep the returned object in an inner block, so its destructor writes the values to
    // inst.iniFile() before TFDbf starts.
    QSettings ini() const { return QSettings(inst.iniFile(), QSettings::IniFormat); }
    // The delivered database at the default place, schema version vp.
    QString database(int vp = db::kSchemaVersion)
    {
        // Writes the demo database at the default place with the parameters TFDbf derives from
        // that path; for vp other than kSchemaVersion it then rewrites SYS.VP, so start-up sees an
        // older or newer schema, e.g. 2401 in migrationLibrary.
        const QString path = inst.defaultDatabase();
        db::ConnectParams p = TFDbf::parametry(path);
        demo::writeDatabase(p, 0);
        if (vp != db::kSchemaVersion) {
            db::Attachment att;
            att.open(p);
            att.executeImmediate(QStringLiteral("UPDATE SYS SET VP=%1").arg(vp));
        }
        return path;
    }
};

} // namespace

// Each slot builds its own Install and FakeUi, so the cases share nothing but the process-wide
// settings path.
class TstStartup : public QObject
{
    Q_OBJECT

private slots:
    void missingKeyEnds();
    void unreadableKeyEnds();
    void damagedSettingsFileNamed_data();
    void damagedSettingsFileNamed();
    void firstStartWritesPathAndDefaultDatabase();
    void iniPathTakenOverOnce();
    void existingDatabaseIgnoresIni();
    void serverPathKept();
    void connectionErrorsByText_data();
    void connectionErrorsByText();
    void missingDatabaseFile();
    void serverNames_data();
    void serverNames();
    void servicesServer_data();
    void servicesServer();
    void unknownUserProvisionedAfterPrompts_data();
    void unknownUserProvisionedAfterPrompts();
    void migrationLibrary_data();
    void migrationLibrary();
    void profileLayout();
    void profileEmptyWithoutKey();
};

// No settings file exists at all: start-up fails and shows exactly one message.
void TstStartup::missingKeyEnds()
{
    Install in;
    FakeUi ui;
    TFDbf dbf(in.inst, ui);
    QVERIFY(!dbf.DataModuleCreate());
    QCOMPARE(ui.messages, QStringList{"Nieprawidłowo zainstalowany program !"});
}

void TstStartup::unreadableKeyEnds()
{
    Install in;
    // a key that is there but cannot be read as one
    QDir().mkpath(in.regFile());
    FakeUi ui;
    TFDbf dbf(in.inst, ui);
    QVERIFY(!dbf.DataModuleCreate());
    QCOMPARE(ui.messages, QStringList{"Błąd odczytu rejestru !"});
}

void TstStartup::damagedSettingsFileNamed_data()
{
    QTest::addColumn<QByteArray>("tresc");
    // The length is given because the bytes hold NULs; without it the QByteArray would stop at the
    // first one.
    QTest::newRow("binary garbage") << QByteArray("\x00\x01\xff\xfe[\x00Path=\n\x00", 14);
    QTest::newRow("cut in a section name") << QByteArray("[General\nPath");
    QTest::newRow("lines of nonsense") << QByteArray("Path\n=\n[]=x\n\\\\\n");
}

void TstStartup::damagedSettingsFileNamed()
{
    QFETCH(QByteArray, tresc);
    Install in;
    QFile f(in.regFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(tresc);
    f.close();
    FakeUi ui;
    TFDbf dbf(in.inst, ui);
    QVERIFY(!dbf.DataModuleCreate());
    // The message names the damaged file by its native path, its lines split by '\r'.
    QCOMPARE(ui.messages,
             QStringList{QStringLiteral("Plik ustawień programu jest uszkodzony:\r%1\r"
                                        "Popraw go albo odtwórz z kopii i uruchom program "
                                        "ponownie.")
                             .arg(QDir::toNativeSeparators(in.regFile()))});
    // The file is left as it was, for whoever mends it.
    QFile g(in.regFile());
    QVERIFY(g.open(QIODevice::ReadOnly));
    QCOMPARE(g.readAll(), tresc);
}

// Empty Path and DataPath with the delivered database present: start-up fills Path with the native
// program folder and DataPath with the default database, reads the profile and keeps the default
// service address.
void TstStartup::firstStartWritesPathAndDefaultDatabase()
{
    Install in;
    in.writeRegistry(QString(), QString());
    in.database();
    FakeUi ui;
    TFDbf dbf(in.inst, ui);
    QVERIFY2(dbf.DataModuleCreate(), qPrintable(ui.messages.join(u'|')));
    QCOMPARE(in.registry("Path"), QDir::toNativeSeparators(in.inst.dfPath));
    QCOMPARE(in.registry("DataPath"), in.inst.defaultDatabase());
    QCOMPARE(dbf.dataPath(), in.inst.defaultDatabase());
    QCOMPARE(dbf.DaneFirmy.KodZ, QStringLiteral("DEMO-001"));
    QCOMPARE(dbf.urlVel(), cUrlVelDomyslny);
    QVERIFY(ui.messages.isEmpty());
}

void TstStartup::iniPathTakenOverOnce()
{
    Install in;
    const QString real = in.database();
    const QString moved = in.tmp.path() + QStringLiteral("/elsewhere.fdb");
    // The database is moved away so only the ini's baza/path can find it; DataPath is set to a
    // file that does not exist.
    QVERIFY(QFile::rename(real, moved));
    in.writeRegistry(in.inst.dfPath, QStringLiteral("/no/such/file.fdb"));
    {
        QSettings ini = in.ini();
        ini.setValue(QStringLiteral("baza/path"), moved);
        ini.setValue(QStringLiteral("baza/RSerw"), 1);
        ini.setValue(QStringLiteral("opcje/UrlVel"), QStringLiteral("serwis.example.pl"));
    }
    FakeUi ui;
    TFDbf dbf(in.inst, ui);
    QVERIFY2(dbf.DataModuleCreate(), qPrintable(ui.messages.join(u'|')));
    // baza/path was taken into DataPath and then removed from the ini, while RSerw and UrlVel stay
    // there and are used.
    QCOMPARE(in.registry("DataPath"), moved);
    QCOMPARE(dbf.rSerw(), 1);
    QCOMPARE(dbf.urlVel(), QStringLiteral("serwis.example.pl"));
    QSettings ini = in.ini();
    QVERIFY(!ini.contains(QStringLiteral("baza/path")));
    QCOMPARE(ini.value(QStringLiteral("baza/RSerw")).toInt(), 1);
}

void TstStartup::existingDatabaseIgnoresIni()
{
    // DataPath names an existing file: the ini's baza/path and RSerw are not used, and baza/path
    // stays in the ini.
    Install in;
    const QString real = in.database();
    in.writeRegistry(in.inst.dfPath, real);
    {
        QSettings ini = in.ini();
        ini.setValue(QStringLiteral("baza/path"), QStringLiteral("/other.fdb"));
        ini.setValue(QStringLiteral("baza/RSerw"), 2);
    }
    FakeUi ui;
    TFDbf dbf(in.inst, ui);
    QVERIFY(dbf.DataModuleCreate());
    QCOMPARE(in.registry("DataPath"), real);
    QCOMPARE(dbf.rSerw(), 0); // provisioning would go to localhost
    QVERIFY(in.ini().contains(QStringLiteral("baza/path")));
}

void TstStartup::serverPathKept()
{
    // A server's database is no local file: its name must survive every
    // start instead of being replaced by the local default.
    Install in;
    // Host, port and path form; the path is not a local file, so no default database may replace
    // it.
    const QString server = QStringLiteral("127.0.0.1/1:/srv/trelix.fdb");
    in.writeRegistry(in.inst.dfPath, server);
    FakeUi ui;
    TFDbf dbf(in.inst, ui);
    QVERIFY(!dbf.DataModuleCreate()); // nothing listens on port 1
    QCOMPARE(in.registry("DataPath"), server);
    // Exactly one message: the failed connection, with no second report about a missing file.
    QCOMPARE(ui.messages.size(), 1);
}

void TstStartup::connectionErrorsByText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::newRow("unknown user")
        << "Your user name and password are not defined. Ask your database administrator to set "
           "up a Firebird login."
        << int(BladPolaczenia::NieznanyUzytkownik);
    QTest::newRow("missing file, Linux")
        << "I/O error during \"open\" operation for file \"/x/trelix.fdb\"\n-Error while trying "
           "to open file\n-No such file or directory"
        << int(BladPolaczenia::BrakPliku);
    QTest::newRow("missing file, Windows")
        << "I/O error for file \"C:\\x\\trelix.fdb\"\n-Error while trying to open file"
        << int(BladPolaczenia::BrakPliku);
    QTest::newRow("no access, Linux")
        << "I/O error during \"open\" operation for file \"/x/trelix.fdb\"\n-Error while trying "
           "to open file\n-Permission denied"
        << int(BladPolaczenia::BrakDostepu);
    QTest::newRow("no access, Windows")
        << "I/O error during \"CreateFile (open)\" operation for file \"C:\\x\\trelix.fdb\""
        << int(BladPolaczenia::BrakDostepu);
    QTest::newRow("read-only file")
        << "no permission for read-write access to database /x/trelix.fdb"
        << int(BladPolaczenia::Inny);
    QTest::newRow("server down")
        << "Unable to complete network request to host \"srv\".\n-Failed to establish a "
           "connection."
        << int(BladPolaczenia::Inny);
}

void TstStartup::connectionErrorsByText()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QCOMPARE(int(rodzajBledu(text)), kind);
}

// Empty DataPath and no database at the default place: start-up writes the default path into
// DataPath, then fails to find the file there.
void TstStartup::missingDatabaseFile()
{
    Install in;
    in.writeRegistry(in.inst.dfPath, QString());
    FakeUi ui;
    TFDbf dbf(in.inst, ui);
    QVERIFY(!dbf.DataModuleCreate());
    QCOMPARE(ui.messages, QStringList{"Nie mogę znaleźć bazy danych"});
    QCOMPARE(in.registry("DataPath"), in.inst.defaultDatabase());
}

void TstStartup::serverNames_data()
{
    // nazwaSerwera by RSerw: 0 gives localhost, 1 the text before the first colon, 2 the text up
    // to and including the first backslash after the first character, any other value an empty
    // string.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("rserw");
    QTest::addColumn<QString>("server");
    QTest::newRow("local") << "srv:C:\\data\\trelix.fdb" << 0 << "localhost";
    QTest::newRow("before the colon") << "srv:C:\\data\\trelix.fdb" << 1 << "srv";
    QTest::newRow("host and port") << "10.1.1.5/3051:/data/trelix.fdb" << 1 << "10.1.1.5/3051";
    // the position of the first backslash after the first character: for a
    // \\server\share path that is the second backslash itself
    QTest::newRow("named pipe") << "\\\\serwer\\dane\\trelix.fdb" << 2 << "\\\\";
    // The first backslash after the first character is at index 2, so the result is the first
    // three characters, "C:\".
    QTest::newRow("drive path") << "C:\\dane\\trelix.fdb" << 2 << "C:\\";
    QTest::newRow("other value") << "srv:/x.fdb" << 7 << "";
}

void TstStartup::serverNames()
{
    QFETCH(QString, path);
    QFETCH(int, rserw);
    QFETCH(QString, server);
    QCOMPARE(TFDbf::nazwaSerwera(path, rserw), server);
}

void TstStartup::servicesServer_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("rserw");
    QTest::addColumn<QString>("server");
    // A name with a host: that host, whatever RSerw says.
    QTest::newRow("host, RSerw 0")
        << "dbserver:/var/lib/firebird/3.0/data/trelix.fdb" << 0 << "dbserver";
    QTest::newRow("host and port, RSerw 0")
        << "127.0.0.1/3051:/srv/trelix.fdb" << 0 << "127.0.0.1/3051";
    QTest::newRow("host and port, RSerw 2")
        << "10.1.1.5/3051:/data/trelix.fdb" << 2 << "10.1.1.5/3051";
    QTest::newRow("host, Windows path") << "srv:C:\\data\\trelix.fdb" << 0 << "srv";
    QTest::newRow("IPv6 with port") << "[fe80::1]/3051:/srv/trelix.fdb" << 0 << "[fe80::1]/3051";
    // No host in the name: RSerw decides as before.
    QTest::newRow("drive path, RSerw 0") << "C:\\dane\\trelix.fdb" << 0 << "localhost";
    QTest::newRow("drive path, RSerw 2") << "C:\\dane\\trelix.fdb" << 2 << "C:\\";
    QTest::newRow("share, RSerw 2") << "\\\\serwer\\dane\\trelix.fdb" << 2 << "\\\\";
    QTest::newRow("local file") << "/srv/trelix.fdb" << 0 << "localhost";
    // A colon after a slash belongs to a local path, not to a host.
    QTest::newRow("colon in a local path") << "/srv/a:b.fdb" << 0 << "localhost";
    // A slash with nothing between it and the colon is no port, so no host is taken.
    QTest::newRow("empty port") << "srv/:/x.fdb" << 0 << "localhost";
    QTest::newRow("URL form") << "inet://srv:3051//srv/trelix.fdb" << 0 << "localhost";
}

void TstStartup::servicesServer()
{
    QFETCH(QString, path);
    QFETCH(int, rserw);
    QFETCH(QString, server);
    QCOMPARE(TFDbf::serwerUslug(path, rserw), server);
}

void TstStartup::unknownUserProvisionedAfterPrompts_data()
{
    // An invalid QVariant means no RSerw key is written to the ini.
    QTest::addColumn<QVariant>("rserw"); // invalid: not in the ini file
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("prompts");
    // DataPath alone names the server and its port: the user is added there.
    QTest::newRow("DataPath only") << QVariant() << QStringList{"<sysdba>"} << true << 1;
    QTest::newRow("RSerw 0") << QVariant(0) << QStringList{"<sysdba>"} << true << 1;
    // Three wrong passwords are asked again each time; the fourth, right one succeeds, so 4
    // prompts.
    QTest::newRow("three wrong, then right")
        << QVariant(1) << QStringList{"a", "b", "c", "<sysdba>"} << true << 4;
    // One wrong answer, then a cancel: 2 prompts and start-up fails.
    QTest::newRow("cancelled") << QVariant() << QStringList{"a", "<cancel>"} << false << 2;
}

void TstStartup::unknownUserProvisionedAfterPrompts()
{
    QFETCH(QVariant, rserw);
    QFETCH(QStringList, answers);
    QFETCH(bool, started);
    QFETCH(int, prompts);
    // Provisioning needs the test server, since a user is created on the server itself.
    if (!test::serverMode())
        QSKIP("provisioning needs the test server");
    test::TestDb fx;
    TRELIX_REQUIRE_DB(fx);
    const db::ConnectParams p = fx.create();
    {
        db::Attachment att;
        att.open(p);
        demo::fillDatabase(att);
        att.close();
        // the server forgets the program's user
        db::ConnectParams sys = p;
        sys.user = QStringLiteral("SYSDBA");
        sys.password = test::sysdbaPassword();
        att.open(sys);
        // The program's user is removed, so its login fails as an unknown user and start-up must
        // ask for the administrator password.
        att.executeImmediate(QStringLiteral("DROP USER TRELIX"));
    }
    Install in;
    in.writeRegistry(in.inst.dfPath, p.database);
    // RSerw is written only for rows that give one.
    if (rserw.isValid()) {
        QSettings ini = in.ini();
        ini.setValue(QStringLiteral("baza/RSerw"), rserw);
    }
    FakeUi ui;
    for (const QString& a : answers)
        ui.answers << (a == QLatin1String("<sysdba>") ? test::sysdbaPassword() : a);
    TFDbf dbf(in.inst, ui);
    const bool ok = dbf.DataModuleCreate();
    if (!ok) {
        // leave the server as the other tests expect it
        try {
            // Errors are swallowed, so the comparisons below still run and report the real result.
            db::addUser(test::serverName(), QStringLiteral("SYSDBA"), test::sysdbaPassword(),
                        db::kDbUser, db::kDbPassword);
        } catch (const db::DbError&) {
        }
    }
    QCOMPARE(ok, started);
    QCOMPARE(ui.prompts, prompts);
    if (started) {
        QVERIFY(ui.messages.isEmpty());
        QCOMPARE(dbf.DaneFirmy.KodZ, QStringLiteral("DEMO-001"));
    } else {
        QCOMPARE(
            ui.messages,
            QStringList{"Nie mogę dodać do bazy użytkownika\rSkontaktuj się z administratorem"});
    }
}

void TstStartup::migrationLibrary_data()
{
    QTest::addColumn<int>("vp");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    // first: once a library of that name is loaded, the process finds it
    // by name again, as the program never does (it loads at most once)
    QTest::newRow("library missing") << 2401 << ""
                                     << "Brak pliku Trelix01.dll !"
                                     << "";
    QTest::newRow("current schema skips the library") << 2402 << "throws"
                                                      << ""
                                                      << "";
    QTest::newRow("newer schema skips the library") << 2403 << ""
                                                    << ""
                                                    << "";
    QTest::newRow("older schema upgraded") << 2401 << "ok"
                                           << ""
                                           << "";
    QTest::newRow("library of another version")
        << 2401 << "wrongversion"
        << "Wersja biblioteki Trelix01.dll inna niż wersja programu"
        << "Błąd";
    QTest::newRow("upgrade fails") << 1601 << "throws"
                                   << "Brak dostępu do bazy danych"
                                   << "Błąd Interbase";
    QTest::newRow("upgrade reports failure") << 2401 << "false"
                                             << "Brak dostępu do bazy danych"
                                             << "Błąd Interbase";
}

void TstStartup::migrationLibrary()
{
    QFETCH(int, vp);
    QFETCH(QString, library);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    Install in;
    const QString path = in.database(vp);
    in.writeRegistry(in.inst.dfPath, path);
    // The library goes into dfPath, where start-up looks for it.
    if (!library.isEmpty())
        QVERIFY(QFile::copy(QStringLiteral(TESTLIBS_DIR "/%1/libTrelix01.so").arg(library),
                            in.inst.dfPath + QStringLiteral("libTrelix01.so")));
    FakeUi ui;
    TFDbf dbf(in.inst, ui);
    const bool ok = dbf.DataModuleCreate();
    // Start-up succeeds exactly when the row expects no message.
    QCOMPARE(ok, message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(ui.messages.isEmpty());
        QCOMPARE(dbf.DaneFirmy.KodZ, QStringLiteral("DEMO-001")); // read after the upgrade
    } else {
        QCOMPARE(ui.messages, QStringList{message});
        QCOMPARE(ui.captions, QStringList{caption});
    }
}

void TstStartup::profileLayout()
{
    const QString key = QStringLiteral("K").repeated(31);
    auto row = [&](int id, const QString& text) {
        const QString k =
            id == 0 ? cKluczStaly : (id >= 10 && id <= 13 ? QString::number(id) + key : key);
        return KodujTekst(text, k);
    };
    QMap<int, QString> rows;
    rows[0] = row(0, key);
    rows[1] = row(1, QStringLiteral("N").repeated(100)); // cut at 80
    // The first six characters are the postal code, the rest the post office.
    rows[4] = row(4, QStringLiteral("90-006Łódź 1"));
    // KodZ is the first ten characters trimmed, the character after them belongs to neither field,
    // and NIP keeps its trailing spaces.
    rows[5] = row(5, QStringLiteral(" GD-001   X725-100-20-30  "));
    rows[6] = row(
        6, QStringLiteral("%1%2%3%4").arg(QString(20, u'#'), "2023-05-15", "0123", "2027-03-31"));
    rows[7] = row(7, QStringLiteral("nothing here"));
    // Users are fixed-width: a 10-character login, a 15-character password, then the authorised
    // name.
    rows[10] = row(10, QStringLiteral("ADMIN     admin          Jan Kowalski"));
    rows[11] = row(11, QStringLiteral("          ")); // blank: stays empty
    rows[12] = row(12, QStringLiteral("ola       Tajne 1        ") + QString(40, u'X'));
    // The fitter's name is cut to 30 characters and the position to 15, as the checks below show.
    rows[14] = row(14, QStringLiteral("  ") + QString(38, u'A') +
                           QStringLiteral("   Kierownik warsztatu gazowego"));
    const TDaneFirmy f = profilZWierszy(rows);
    QCOMPARE(f.FNazwa.size(), 80);
    QCOMPARE(f.FKodP, QStringLiteral("90-006"));
    QCOMPARE(f.FPoczta, QStringLiteral("Łódź 1"));
    QCOMPARE(f.KodZ, QStringLiteral("GD-001"));
    QCOMPARE(f.NIP, QStringLiteral("725-100-20-30  "));
    QCOMPARE(f.DataITS, QStringLiteral("2023-05-15"));
    QCOMPARE(f.NrITS, QStringLiteral("0123"));
    QCOMPARE(f.DataAS, QStringLiteral("2027-03-31"));
    QCOMPARE(f.Uzytkownik[0].Login, QStringLiteral("ADMIN"));
    QCOMPARE(f.Uzytkownik[0].Haslo, QStringLiteral("admin"));
    QCOMPARE(f.Uzytkownik[0].Upowazniony, QStringLiteral("Jan Kowalski"));
    QCOMPARE(f.Uzytkownik[1].Login, QString());
    QCOMPARE(f.Uzytkownik[2].Haslo, QStringLiteral("Tajne 1"));
    QCOMPARE(f.Uzytkownik[2].Upowazniony, QString(30, u'X'));
    // Row 13 was never added, so that user stays empty.
    QCOMPARE(f.Uzytkownik[3].Login, QString()); // no row
    QCOMPARE(f.Monter[0].Nazwisko, QString(30, u'A'));
    QCOMPARE(f.Monter[0].Stanowisko, QStringLiteral("Kierownik warsz"));
}

void TstStartup::profileEmptyWithoutKey()
{
    QMap<int, QString> rows;
    rows[10] = KodujTekst(QStringLiteral("ADMIN     admin"), QStringLiteral("10"));
    const TDaneFirmy f = profilZWierszy(rows);
    QCOMPARE(f.Uzytkownik[0].Login, QString());
    QCOMPARE(f.KodZ, QString());
}

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
