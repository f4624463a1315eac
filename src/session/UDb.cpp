#include "UDb.h"

#include "funkcje.h"

#include "db/Schema.h"
#include "db/Sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStandardPaths>

#include <cstdio>

namespace trelix {

namespace {

QString withSeparator(QString dir)
{
    dir = QDir::fromNativeSeparators(dir);
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

// Characters `from`..`to` (counted from 1) of the text.
QString chars(const QString& s, int from, int to)
{
    return s.mid(from - 1, to - from + 1);
}

} // namespace

// ------------------------------------------------------------ environment

Instalacja Instalacja::fromEnvironment()
{
    Instalacja i;
    i.dfPath = withSeparator(QCoreApplication::applicationDirPath());
    QString common = qEnvironmentVariable("ALLUSERSPROFILE");
    if (common.isEmpty()) {
#ifdef Q_OS_WIN
        common = QStringLiteral("C:/ProgramData");
#else
        common = QStringLiteral("/var/lib");
#endif
        i.dataFolder = withSeparator(common) + QStringLiteral("trelix/");
    } else {
        i.dataFolder = withSeparator(common) + QStringLiteral("Trelix/");
    }
    QString temp = qEnvironmentVariable("TEMP");
    if (temp.isEmpty())
        temp = QDir::tempPath();
    i.tempFolder = withSeparator(temp);
    return i;
}

std::unique_ptr<QSettings> otworzRejestr()
{
    return std::make_unique<QSettings>(QSettings::SystemScope, QStringLiteral("Velgora"),
                                       QStringLiteral("Trelix"));
}

// ---------------------------------------------------------------- profile

TDaneFirmy profilZWierszy(const QMap<int, QString>& rows)
{
    TDaneFirmy f;
    if (!rows.contains(0))
        return f;
    const QString key = DekodujTekst(rows.value(0), cKluczStaly);
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        const int id = it.key();
        if (id == 0 || id == 7 || id == 8 || id == 9 || id < 0 || id > 21)
            continue;
        const QString rowKey = (id >= 10 && id <= 13) ? QString::number(id) + key : key;
        const QString t = DekodujTekst(it.value(), rowKey);
        switch (id) {
        case 1:
            f.FNazwa = t.left(80);
            break;
        case 2:
            f.FMiejsc = t.left(50);
            break;
        case 3:
            f.FUlica = t.left(50);
            break;
        case 4:
            f.FKodP = chars(t, 1, 6);
            f.FPoczta = chars(t, 7, 86).left(50);
            break;
        case 5:
            f.KodZ = chars(t, 1, 10).trimmed();
            f.NIP = chars(t, 12, 26);
            break;
        case 6:
            f.DataITS = chars(t, 21, 30);
            f.NrITS = chars(t, 31, 34);
            f.DataAS = chars(t, 35, 44);
            break;
        default:
            if (t.trimmed().isEmpty())
                break; // the entry stays empty
            if (id >= 10 && id <= 13) {
                TUzytkownik& u = f.Uzytkownik[size_t(id - 10)];
                u.Login = chars(t, 1, 10).trimmed();
                u.Haslo = chars(t, 11, 25).trimmed();
                u.Upowazniony = chars(t, 26, 55).trimmed();
            } else if (id >= 14) {
                TMonter& m = f.Monter[size_t(id - 14)];
                m.Nazwisko = chars(t, 1, 40).trimmed().left(30);
                m.Stanowisko = chars(t, 41, 120).trimmed().left(15);
            }
            break;
        }
    }
    return f;
}

BladPolaczenia rodzajBledu(const QString& t)
{
    if (t.contains(QStringLiteral("user name and password are not defined"), Qt::CaseInsensitive))
        return BladPolaczenia::NieznanyUzytkownik;
    // Windows says "CreateFile (open)" for a file it may not open; Linux
    // says I/O error ... Permission denied. Both before the plain I/O error.
    if (t.contains(QStringLiteral("CreateFile (open)"), Qt::CaseInsensitive) ||
        (t.contains(QStringLiteral("I/O error"), Qt::CaseInsensitive) &&
         t.contains(QStringLiteral("Permission denied"), Qt::CaseInsensitive)))
        return BladPolaczenia::BrakDostepu;
    if (t.contains(QStringLiteral("I/O error"), Qt::CaseInsensitive))
        return BladPolaczenia::BrakPliku;
    return BladPolaczenia::Inny;
}

// ------------------------------------------------------------ data module

TFDbf::TFDbf(const Instalacja& inst, StartupUi& ui, QObject* parent)
    : QObject(parent), m_inst(inst), m_ui(ui)
{
    // A lost connection is attached again by the next action that needs
    // it; nothing else of the program has to ask for it.
    IBDB1.setReconnect([this] {
        QMetaObject::invokeMethod(
            this, [this] { emit polaczenieWznowione(); }, Qt::QueuedConnection);
    });
}

TFDbf::~TFDbf()
{
    // Nothing may leave a destructor: a connection the server has given up
    // on is released either way.
    for (db::Transaction* t : {&IBT1, &IBT2}) {
        try {
            t->rollback();
        } catch (...) {
        }
    }
    try {
        IBDB1.close();
    } catch (...) {
    }
}

db::ConnectParams TFDbf::parametry(const QString& dataPath)
{
    db::ConnectParams p;
    p.database = dataPath;
    p.user = db::kDbUser;
    p.password = db::kDbPassword;
    p.charset = QStringLiteral("WIN1250");
    return p;
}

bool TFDbf::zakoncz(const QString& text, const QString& caption, StartupUi::Ikona icon)
{
    m_ui.komunikat(text, caption, icon);
    return false;
}

namespace {

// A database name that a server resolves: "host:path", "host/port:path"
// or "\\server\share\...". A one-letter prefix is a Windows drive.
bool sciezkaSerwera(const QString& path)
{
    if (path.startsWith(QStringLiteral("\\\\")))
        return true;
    const qsizetype colon = path.indexOf(u':');
    return colon > 1;
}

// A settings store that refuses writes says so only after sync().
bool zapisz(QSettings& s, const QString& key, const QVariant& value)
{
    s.setValue(key, value);
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace

bool TFDbf::DataModuleCreate()
{
    // 1-2: the installation's key must exist and be readable.
    std::unique_ptr<QSettings> reg = otworzRejestr();
#ifdef Q_OS_WIN
    const bool keyExists = !reg->allKeys().isEmpty();
    const bool keyReadable = reg->status() == QSettings::NoError;
#else
    const QFileInfo regFile(reg->fileName());
    const bool keyExists = regFile.exists();
    const bool keyReadable = regFile.isReadable() && reg->status() == QSettings::NoError;
#endif
    // A settings file that is there but is no settings file: said as such,
    // with where it is, instead of blaming the user's rights.
    const QString uszkodzony =
        QStringLiteral("Plik ustawień programu jest uszkodzony:\r%1\r"
                       "Popraw go albo odtwórz z kopii i uruchom program ponownie.")
            .arg(QDir::toNativeSeparators(reg->fileName()));
    if (!keyExists)
        return zakoncz(QStringLiteral("Nieprawidłowo zainstalowany program !"));
    reg->allKeys(); // read now: a damaged file shows before anything is written
    if (reg->status() == QSettings::FormatError)
        return zakoncz(uszkodzony, QStringLiteral("Błąd"), StartupUi::Ikona::Blad);
    if (!keyReadable)
        return zakoncz(QStringLiteral("Błąd odczytu rejestru !"));

    // 3: the ini file; a first start records the program folder.
    QDir().mkpath(m_inst.dataFolder);
    QSettings ini(m_inst.iniFile(), QSettings::IniFormat);
    const QString cannotWriteRegistry =
        QStringLiteral("Nie mogę zapisać ustawień programu w rejestrze.\r"
                       "Uruchom program z uprawnieniami administratora.");
    if (reg->value(QStringLiteral("Path")).toString().isEmpty() &&
        !zapisz(*reg, QStringLiteral("Path"), QDir::toNativeSeparators(m_inst.dfPath)))
        return zakoncz(reg->status() == QSettings::FormatError ? uszkodzony : cannotWriteRegistry,
                       QStringLiteral("Błąd"), StartupUi::Ikona::Blad);

    // 4: the database name, taken over once from the ini file when the
    // registry names none or a local file that is not there.
    QString dataPath = reg->value(QStringLiteral("DataPath")).toString();
    m_rSerw = 0;
    const bool onServer = sciezkaSerwera(dataPath);
    if (onServer) {
        // A server's path is no local file; it stays, and the ini file
        // still says how to reach the server's services.
        m_rSerw = ini.value(QStringLiteral("baza/RSerw"), 0).toInt();
    } else if (dataPath.isEmpty() || !QFileInfo::exists(dataPath)) {
        QString path = ini.value(QStringLiteral("baza/path")).toString();
        m_rSerw = ini.value(QStringLiteral("baza/RSerw"), 0).toInt();
        if (!path.trimmed().isEmpty()) {
            ini.remove(QStringLiteral("baza/path"));
            ini.sync();
            if (ini.status() != QSettings::NoError)
                return zakoncz(QStringLiteral("Nie mogę zapisać pliku ustawień %1")
                                   .arg(QDir::toNativeSeparators(m_inst.iniFile())),
                               QStringLiteral("Błąd"), StartupUi::Ikona::Blad);
        } else {
            path = m_inst.defaultDatabase();
        }
        if (path != dataPath && !zapisz(*reg, QStringLiteral("DataPath"), path))
            return zakoncz(cannotWriteRegistry, QStringLiteral("Błąd"), StartupUi::Ikona::Blad);
        dataPath = path;
    }
    // 5-6
    m_dataPath = reg->value(QStringLiteral("DataPath")).toString();
    reg.reset();
    m_urlVel = ini.value(QStringLiteral("opcje/UrlVel"), cUrlVelDomyslny).toString();
    m_caFile = ini.value(QStringLiteral("opcje/CaFile")).toString();

    // 7-8: connect, adding the program's user to the server when needed.
    const db::ConnectParams params = parametry(m_dataPath);
    try {
        IBDB1.open(params);
    } catch (const db::DbError& e) {
        switch (rodzajBledu(e.message())) {
        case BladPolaczenia::NieznanyUzytkownik:
            if (!AddUserIB(dataPath, m_rSerw))
                return zakoncz(QStringLiteral("Nie mogę dodać do bazy użytkownika\r"
                                              "Skontaktuj się z administratorem"));
            break;
        case BladPolaczenia::BrakDostepu:
            return zakoncz(QStringLiteral("Brak dostępu do bazy danych"));
        case BladPolaczenia::BrakPliku:
            return zakoncz(QStringLiteral("Nie mogę znaleźć bazy danych"));
        case BladPolaczenia::Inny:
            // Nothing could be read without a connection, and a login no
            // one can pass would follow: say what the server said and end.
            return zakoncz(e.message(), QStringLiteral("Błąd"), StartupUi::Ikona::Blad);
        }
    }

    // 9-11
    int vp = 0;
    try {
        if (!IBDB1.isOpen())
            IBDB1.open(params);
        vp = czytajVp();
    } catch (const db::DbError& e) {
        return zakoncz(e.message(), QStringLiteral("Błąd"), StartupUi::Ikona::Blad);
    }
    if (vp < db::kSchemaVersion && !aktualizujSchemat())
        return false;
    // A database made by an earlier build of this version may lack the
    // list's current indexes; the list still works without them, only
    // slower, so a refusal (another workstation using DIM, a user who may
    // not change the tables) is noted and tried again at the next start.
    try {
        db::uzgodnijIndeksy(IBDB1);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "Trelix: indeksy listy nie zostały uzgodnione: %s\n",
                     e.message().toLocal8Bit().constData());
    }
    // Likewise the indexes' selectivities, which decide the list's plans.
    try {
        db::odswiezStatystyki(IBDB1);
    } catch (const db::DbError& e) {
        m_statystykiNieaktualne = true;
        std::fprintf(stderr, "Trelix: statystyki indeksów nie zostały przeliczone: %s\n",
                     e.message().toLocal8Bit().constData());
    }
    try {
        CztDaneFirmy();
    } catch (const db::DbError& e) {
        return zakoncz(e.message(), QStringLiteral("Błąd"), StartupUi::Ikona::Blad);
    }
    return true;
}

int TFDbf::czytajVp()
{
    db::Statement q(IBT1, db::sql::selectSys());
    db::ResultSet rs = q.open();
    const int vp = rs.next() ? rs[QStringLiteral("VP")].asInt() : 0;
    rs.close();
    IBT1.commit();
    return vp;
}

QString TFDbf::sciezkaBiblioteki() const
{
    return m_inst.dfPath;
}

bool TFDbf::aktualizujSchemat()
{
    // Closing rolls back what is open and never throws, also when the
    // server has given up on the connection.
    IBDB1.close();

    // The program folder first, then the library search path.
    QLibrary lib(sciezkaBiblioteki() + QStringLiteral("libTrelix01"));
    if (!lib.load()) {
        lib.setFileName(QStringLiteral("Trelix01"));
        if (!lib.load())
            return zakoncz(QStringLiteral("Brak pliku Trelix01.dll !"));
    }
    using VerDLLFn = qint16 (*)();
    using ZmWersjeFn = bool (*)(quint32);
    const auto zmWersje = reinterpret_cast<ZmWersjeFn>(lib.resolve("ZmWersje"));
    const auto verDll = reinterpret_cast<VerDLLFn>(lib.resolve("VerDLL"));
    const QString accessDenied = QStringLiteral("Brak dostępu do bazy danych");
    const QString ibCaption = QStringLiteral("Błąd Interbase");
    bool ok = false;
    try {
        if (!verDll || !zmWersje) {
            lib.unload();
            return zakoncz(accessDenied, ibCaption, StartupUi::Ikona::Blad);
        }
        if (verDll() != db::kSchemaVersion) {
            lib.unload();
            return zakoncz(
                QStringLiteral("Wersja biblioteki Trelix01.dll inna niż wersja programu"),
                QStringLiteral("Błąd"), StartupUi::Ikona::Blad);
        }
        // A library that reports failure instead of raising an error must
        // not leave the program working on the old schema.
        ok = zmWersje(0);
    } catch (...) {
        ok = false;
    }
    lib.unload();
    if (!ok)
        return zakoncz(accessDenied, ibCaption, StartupUi::Ikona::Blad);

    try {
        IBDB1.open(parametry(m_dataPath));
        if (czytajVp() < db::kSchemaVersion)
            return zakoncz(accessDenied, ibCaption, StartupUi::Ikona::Blad);
    } catch (const db::DbError& e) {
        return zakoncz(e.message(), QStringLiteral("Błąd"), StartupUi::Ikona::Blad);
    }
    return true;
}

QString TFDbf::nazwaSerwera(const QString& path, int nRSerw)
{
    switch (nRSerw) {
    case 0:
        return QStringLiteral("localhost");
    case 1: {
        const qsizetype colon = path.indexOf(u':');
        return colon < 0 ? path : path.left(colon);
    }
    case 2: {
        // n = position of the first backslash in the path without its first
        // character (at most 99 characters looked at); n + 1 characters.
        const QString rest = path.mid(1, 99);
        const qsizetype n = rest.indexOf(u'\\') + 1; // 1-based, 0 when absent
        return path.left(n + 1);
    }
    default:
        return QString();
    }
}

QString TFDbf::hostZeSciezki(const QString& path)
{
    if (path.startsWith(QStringLiteral("\\\\")))
        return {};
    // An IPv6 address is written in brackets; its colons do not end the
    // host.
    qsizetype from = 0;
    if (path.startsWith(u'[')) {
        from = path.indexOf(u']');
        if (from < 0)
            return {};
    }
    const qsizetype colon = path.indexOf(u':', from);
    // None, or a drive letter, or inet://host:port/path and its kind.
    if (colon <= 1 || QStringView(path).mid(colon).startsWith(u"://"))
        return {};
    const QString host = path.left(colon);
    if (host.contains(u'\\'))
        return {};
    const qsizetype slash = host.indexOf(u'/', from);
    const QStringView name = QStringView(host).left(slash < 0 ? host.size() : slash);
    const QStringView port = slash < 0 ? QStringView() : QStringView(host).mid(slash + 1);
    if (name.isEmpty() || (slash >= 0 && (port.isEmpty() || port.contains(u'/'))))
        return {}; // a local path with a colon in it
    return host;
}

QString TFDbf::serwerUslug(const QString& path, int nRSerw)
{
    // A name that says which server holds the database says where its
    // users are kept too; RSerw is for the names that do not.
    const QString host = hostZeSciezki(path);
    return host.isEmpty() ? nazwaSerwera(path, nRSerw) : host;
}

bool TFDbf::AddUserIB(const QString& path, int nRSerw)
{
    const QString server = serwerUslug(path, nRSerw);
    QString password = cHasloSysdba;
    for (;;) {
        try {
            db::addUser(server, QStringLiteral("sysdba"), password, db::kDbUser, db::kDbPassword);
            return true;
        } catch (const db::DbError& e) {
            if (!e.contains(QStringLiteral("user name and password are not defined")))
                return false;
        }
        const std::optional<QString> typed = m_ui.hasloSysdba();
        if (!typed)
            return false;
        password = *typed;
    }
}

void TFDbf::CztDaneFirmy()
{
    QMap<int, QString> rows;
    {
        db::Statement q(IBT1, db::sql::selectSysu());
        db::ResultSet rs = q.open();
        while (rs.next())
            rows.insert(rs[QStringLiteral("ID")].asInt(), rs[QStringLiteral("A")].asString());
    }
    IBT1.commit();
    const QString werP = DaneFirmy.WerP, werD = DaneFirmy.WerD;
    DaneFirmy = profilZWierszy(rows);
    DaneFirmy.WerP = werP;
    DaneFirmy.WerD = werD;
}

} // namespace trelix
