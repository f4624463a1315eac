#include "Migracja.h"

#include "db/Fb.h"
#include "db/Migracje.h"
#include "db/Schema.h"
#include "db/Script.h"

#include <QRegularExpression>
#include <QSettings>

namespace trelix::migrate {

BladMigracji::BladMigracji(const QString& tekst)
    : std::runtime_error(tekst.toStdString()), m_tekst(tekst)
{
}

QString bazaInstalacji()
{
    const QSettings reg(QSettings::SystemScope, QStringLiteral("Velgora"), QStringLiteral("Trelix"));
    if (reg.value(QStringLiteral("Path")).toString().isEmpty())
        throw BladMigracji(QStringLiteral("brak ustawień instalacji programu (wartość Path)"));
    const QString baza = reg.value(QStringLiteral("DataPath")).toString();
    if (baza.isEmpty())
        throw BladMigracji(
            QStringLiteral("ustawienia instalacji programu nie wskazują bazy danych (DataPath)"));
    return baza;
}

namespace {

using Krok = db::sql::KrokSchematu;

const QRegularExpression& wzorDodawania()
{
    static const QRegularExpression re(
        QStringLiteral(R"(^(\s*ALTER\s+TABLE\s+(\w+))\s+(ADD\s.*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

// Metadata statements take effect when their transaction commits; data
// statements of a step run after them.
bool zmianaMetadanych(const QString& instrukcja)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*(ALTER|CREATE|RECREATE|DROP|GRANT)\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(instrukcja).hasMatch();
}

db::ConnectParams parametry(const QString& baza)
{
    db::ConnectParams p;
    p.database = baza;
    p.user = db::kDbUser;
    p.password = db::kDbPassword;
    p.charset = QStringLiteral("WIN1250");
    p.dialect = 3;
    return p;
}

void wykonaj(db::Transaction& tra, const QString& instrukcja)
{
    db::Statement st(tra, instrukcja);
    st.execute();
}

QSet<QString> kolumny(db::Attachment& att, const QString& tabela)
{
    db::Transaction tra(att);
    tra.start();
    QSet<QString> out;
    {
        db::Statement q(tra, db::sql::kolumnyTabeli());
        q.bind(0, tabela.toUpper());
        db::ResultSet rs = q.open();
        while (rs.next())
            out.insert(rs.field(0).asString().toUpper());
    }
    tra.commit();
    return out;
}

int czytajWersje(db::Attachment& att)
{
    db::Transaction tra(att);
    tra.start();
    int vp = 0;
    {
        db::Statement q(tra, db::sql::selectWersji());
        db::ResultSet rs = q.open();
        if (!rs.next())
            throw BladMigracji(QStringLiteral("tabela SYS nie podaje wersji bazy danych"));
        vp = rs[QStringLiteral("VP")].asInt();
    }
    tra.commit();
    return vp;
}

// ZBIORNIKI.V as NUMERIC(5,1) with its values kept. The column's domain
// cannot be rewritten in the system tables (they are read-only), so the
// column's type is changed; that keeps the values of the whole-number types
// an older database has. Other types are refused rather than guessed at.
void zmienTypPojemnosci(db::Attachment& att)
{
    db::Transaction tra(att);
    tra.start();
    int typ = 0;
    int skala = 0;
    int precyzja = 0;
    {
        db::Statement q(tra, db::sql::typKolumny());
        q.bind(0, QStringLiteral("ZBIORNIKI"));
        q.bind(1, QStringLiteral("V"));
        db::ResultSet rs = q.open();
        if (!rs.next())
            return; // no such column: nothing to change
        typ = rs[QStringLiteral("TYP")].asInt();
        skala = rs[QStringLiteral("SKALA")].asInt();
        precyzja = rs[QStringLiteral("PRECYZJA")].asInt();
    }
    constexpr int kSmallint = 7;
    constexpr int kInteger = 8;
    if (typ == kInteger && skala == -1 && precyzja == 5)
        return; // already done
    if (!((typ == kSmallint || typ == kInteger) && (skala == 0 || skala == -1)))
        throw BladMigracji(
            QStringLiteral("kolumna ZBIORNIKI.V ma typ, którego nie można bez utraty wartości "
                           "zamienić na NUMERIC(5,1) (typ %1, skala %2)")
                .arg(typ)
                .arg(skala));
    if (typ == kInteger && skala == 0) {
        db::Statement q(tra, db::sql::zaDuzePojemnosci());
        db::ResultSet rs = q.open();
        if (rs.next() && rs.field(0).asInt64() > 0)
            throw BladMigracji(QStringLiteral(
                "kolumna ZBIORNIKI.V zawiera pojemności zbyt duże dla typu NUMERIC(5,1)"));
    }
    tra.commit();
    tra.start();
    wykonaj(tra, db::sql::zmienTypPojemnosci());
    tra.commit();
}

// An UPDATE of every row leaves an old version of each. Firebird 3's
// background collector removes them on its own thread and evaluates the
// table's expression indexes for that; when a metadata change of the table
// or of such an index runs at the same time, the engine can stop the
// database with an internal consistency check ("invalid SEND request").
// Reading every row here removes them on this connection first.
void przejrzyjDim(db::Attachment& att)
{
    db::Transaction tra(att);
    tra.start();
    {
        db::Statement q(tra, db::sql::przejrzyjDim());
        db::ResultSet rs = q.open();
        rs.next();
    }
    tra.commit();
}

void wykonajKrok(db::Attachment& att, const Krok& krok)
{
    db::Transaction tra(att);
    QStringList zmianyDanych;
    switch (krok.rodzaj) {
    case Krok::Rodzaj::Skrypt:
        for (QString s : db::splitScript(krok.skrypt)) {
            if (!zmianaMetadanych(s)) {
                zmianyDanych.append(s);
                continue;
            }
            const auto m = wzorDodawania().match(s);
            if (m.hasMatch()) {
                s = bezIstniejacychKolumn(s, kolumny(att, m.captured(2)));
                if (s.isEmpty())
                    continue;
            }
            // Firebird refuses to write a column in the transaction that
            // added it: every metadata change commits on its own.
            tra.start();
            wykonaj(tra, s);
            tra.commit();
        }
        break;
    case Krok::Rodzaj::TypPojemnosci:
        zmienTypPojemnosci(att);
        break;
    case Krok::Rodzaj::TylkoWersja:
        break;
    }
    // The step's data and its version land together: a step whose data
    // change failed runs again, one that finished does not.
    tra.start();
    for (const QString& s : zmianyDanych)
        wykonaj(tra, s);
    wykonaj(tra, db::sql::zapiszWersje(krok.cel));
    tra.commit();
    if (!zmianyDanych.isEmpty())
        przejrzyjDim(att);
}

} // namespace

QString bezIstniejacychKolumn(const QString& instrukcja, const QSet<QString>& istniejace)
{
    const auto m = wzorDodawania().match(instrukcja);
    if (!m.hasMatch())
        return instrukcja;
    static const QRegularExpression podzial(QStringLiteral(R"(,\s*(?=ADD\s))"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nazwa(QStringLiteral(R"(^ADD\s+(\w+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QStringList klauzule = m.captured(3).split(podzial);
    QStringList zostaja;
    for (const QString& k : klauzule) {
        const auto n = nazwa.match(k.trimmed());
        if (!n.hasMatch() || !istniejace.contains(n.captured(1).toUpper()))
            zostaja.append(k.trimmed());
    }
    if (zostaja.size() == klauzule.size())
        return instrukcja;
    if (zostaja.isEmpty())
        return QString();
    return m.captured(1) + u'\n' + zostaja.join(QStringLiteral(",\n"));
}

int zmienWersje(const QString& baza)
{
    db::Attachment att;
    att.open(parametry(baza));
    int vp = czytajWersje(att);
    const bool stara = vp < db::kSchemaVersion;
    for (const Krok& krok : db::sql::krokiSchematu()) {
        if (krok.cel <= vp)
            continue;
        wykonajKrok(att, krok);
        vp = krok.cel;
    }
    // The list's indexes came one by one over the versions.
    if (stara)
        db::uzgodnijIndeksy(att);
    // The reached version once more, also when no step was due.
    db::Transaction tra(att);
    tra.start();
    wykonaj(tra, db::sql::zapiszWersje(vp));
    tra.commit();
    att.close();
    return vp;
}

} // namespace trelix::migrate
