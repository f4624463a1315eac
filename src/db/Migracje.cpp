/*
 * Builds the statements that upgrade an older database step by step, and the catalogue query texts
 * the upgrade runs around them. The view V_DIM, the procedure NOWY_DIM, the grants and the indexes
 * are not written here a second time: they are cut out of the schema script by splitting it with
 * splitScript and stripping the comment lines in front of each statement, so an upgraded database
 * gets the same definitions as a fresh one. The step list is built once, on first use. Every other
 * function returns SQL text for the caller to prepare and run.
 */
#include "Migracje.h"

#include "Script.h"
#include "Sql.h"

#include <QRegularExpression>

#include <stdexcept>

namespace trelix::db::sql {

namespace {

// A statement of the schema script without the comment lines in front.
QString bezKomentarzy(const QString& instrukcja)
{
    QStringList linie = instrukcja.split(u'\n');
    while (!linie.isEmpty() &&
           (linie.first().trimmed().isEmpty() || linie.first().trimmed().startsWith(QStringLiteral("--"))))
        linie.removeFirst();
    return linie.join(u'\n').trimmed();
}

// The statement of the schema script that starts with `poczatek`.
QString instrukcjaSchematu(const QString& poczatek)
{
    // Each call splits the whole schema script again. The first statement whose text starts with
    // the prefix wins, compared case-insensitively.
    for (const QString& s : splitScript(schemaScript())) {
        const QString t = bezKomentarzy(s);
        if (t.startsWith(poczatek, Qt::CaseInsensitive))
            return t;
    }
    // Throws std::runtime_error, not DbError, so a missing definition stops the upgrade before any
    // SQL reaches the server.
    throw std::runtime_error(("schema statement missing: " + poczatek).toStdString());
}

QString utworzLubZmien(const QString& poczatek, const QString& zamiast)
{
    // Swaps the matched prefix for `zamiast` and keeps the rest. Because startsWith matched, the
    // first poczatek.size() characters are exactly the prefix. For example, "CREATE VIEW V_DIM AS
    // ..." with the 17-character prefix "CREATE VIEW V_DIM" becomes "CREATE or alter VIEW V_DIM AS
    // ...".
    return zamiast + instrukcjaSchematu(poczatek).mid(poczatek.size());
}

QString skrypt(const QStringList& linie)
{
    // Lines are joined with newlines, and only a "^" ends a statement. So the multi-line ALTER
    // TABLE of step 1601, whose last line alone carries "^", stays one statement.
    return linie.join(u'\n');
}

// Steps are appended in ascending order of target, and later steps rely on earlier ones. Step 1204
// fills GENER from the RUZ column that step 1201 adds and sets to 2.
QList<KrokSchematu> zbudujKroki()
{
    using R = KrokSchematu::Rodzaj;
    QList<KrokSchematu> k;
    k.append({1201, R::Skrypt,
              skrypt({QStringLiteral("ALTER TABLE DIM ADD RUZ SMALLINT^"),
                      QStringLiteral("alter table DIM alter RUZ position 21^"),
                      QStringLiteral("UPDATE DIM SET RUZ=2^")})});
    k.append({1202, R::TypPojemnosci, {}});
    k.append({1204, R::Skrypt,
              skrypt({QStringLiteral("ALTER TABLE DIM ADD GENER SMALLINT^"),
                      QStringLiteral("UPDATE DIM SET Gener=RUZ+1^")})});
    k.append({1601, R::Skrypt,
              skrypt({QStringLiteral("ALTER TABLE DIM"),
                      QStringLiteral("ADD COJB NUMERIC(5,2),"),
                      QStringLiteral("ADD COPB NUMERIC(5,2),"),
                      QStringLiteral("ADD HCJB SMALLINT,"),
                      QStringLiteral("ADD HCPB SMALLINT,"),
                      QStringLiteral("ADD LPB NUMERIC(5,2),"),
                      QStringLiteral("ADD KontrolaPdMI SMALLINT,"),
                      QStringLiteral("ADD KontrolaPdMIW SMALLINT,"),
                      QStringLiteral("ADD KontrolaPdMIDS SMALLINT,"),
                      QStringLiteral("ADD KontrolaPoMI SMALLINT,"),
                      QStringLiteral("ADD ERRBENZ VARCHAR(40) CHARACTER SET WIN1250 COLLATE PXW_PLK,"),
                      QStringLiteral("ADD UWAGIBENZ VARCHAR(80) CHARACTER SET WIN1250 COLLATE PXW_PLK^"),
                      QStringLiteral("UPDATE DIM SET COJB=-1,COPB=-1,HCJB=-1,HCPB=-1,LPB=-1,"
                                     "KontrolaPdMI=1,KontrolaPdMIW=1,KontrolaPdMIDS=0,"
                                     "KontrolaPoMI=1^")})});
    // Steps of this kind change nothing but SYS.VP.
    k.append({2104, R::TylkoWersja, {}});
    // The type change keeps the column's character set and collation.
    k.append({2202, R::Skrypt, QStringLiteral("ALTER TABLE ECU ALTER COLUMN NAZWA TYPE VARCHAR(50)")});

    // Text columns name their character set and collation as every text
    // column of the schema does: otherwise they would sort by the database's
    // default collation, not by Polish rules.
    QStringList l{
        QStringLiteral("ALTER TABLE DIM ADD Zbiornik2 INTEGER^"),
        QStringLiteral("ALTER TABLE DIM ADD NrZbr2 VARCHAR(40) CHARACTER SET WIN1250 COLLATE PXW_PLK^"),
        QStringLiteral("ALTER TABLE DIM ADD NrProtZbr2 VARCHAR(40) CHARACTER SET WIN1250 COLLATE PXW_PLK^"),
        QStringLiteral("ALTER TABLE DIM ADD Wieloz2 INTEGER^"),
        QStringLiteral("ALTER TABLE DIM ADD ObWiel2 INTEGER^"),
        QStringLiteral("ALTER TABLE DIM ALTER Zbiornik2 POSITION 38^"),
        QStringLiteral("ALTER TABLE DIM ALTER NrZbr2 POSITION 39^"),
        QStringLiteral("ALTER TABLE DIM ALTER NrProtZbr2 POSITION 40^"),
        QStringLiteral("ALTER TABLE DIM ALTER Wieloz2 POSITION 41^"),
        QStringLiteral("ALTER TABLE DIM ALTER ObWiel2 POSITION 42^"),
        widokVDimUtworzLubZmien() + u'^',
        proceduraNowyDimUtworzLubZmien() + u'^',
        QStringLiteral("GRANT EXECUTE ON PROCEDURE NOWY_DIM TO TRELIX^"),
    };
    // A database of an older version may lack rights that a fresh one has
    // (the procedure's own rights to DIM and the generator among them).
    for (const QString& g : uprawnieniaSchematu())
        l.append(g + u'^');
    // Each piece of step 2401 ends in "^". This keeps the semicolons inside the procedure body
    // within one statement. The view and procedure are re-created before the grants that name
    // them.
    k.append({2401, R::Skrypt, skrypt(l)});
    k.append({2402, R::TylkoWersja, {}});
    return k;
}

} // namespace

const QList<KrokSchematu>& krokiSchematu()
{
    // A function-local static: the list is built on the first call, which splits the schema script
    // several times, and every later call returns the same list.
    static const QList<KrokSchematu> kroki = zbudujKroki();
    return kroki;
}

QString selectWersji()
{
    return QStringLiteral("SELECT VP,VD FROM SYS");
}

QString zapiszWersje(int vp)
{
    // vp becomes digits (and a minus sign) only, so the quoted text cannot break the statement.
    // For example, 2402 gives "UPDATE SYS SET VP='2402'". There is no WHERE clause: every row of
    // SYS is updated.
    return QStringLiteral("UPDATE SYS SET VP='") + QString::number(vp) + u'\'';
}

QString widokVDimUtworzLubZmien()
{
    return utworzLubZmien(QStringLiteral("CREATE VIEW V_DIM"),
                          QStringLiteral("CREATE or alter VIEW V_DIM"));
}

QString proceduraNowyDimUtworzLubZmien()
{
    return utworzLubZmien(QStringLiteral("CREATE PROCEDURE NOWY_DIM"),
                          QStringLiteral("CREATE or Alter PROCEDURE NOWY_DIM"));
}

QStringList uprawnieniaSchematu()
{
    QStringList out;
    // Unlike indeksySchematu, nothing is cached: each call splits the script again.
    for (const QString& s : splitScript(schemaScript())) {
        const QString t = bezKomentarzy(s);
        if (t.startsWith(QStringLiteral("GRANT "), Qt::CaseInsensitive))
            out.append(t);
    }
    return out;
}

QStringList indeksySchematu()
{
    // Read at every start-up: the script is split once.
    static const QStringList indeksy = [] {
        QStringList out;
        for (const QString& s : splitScript(schemaScript())) {
            const QString t = bezKomentarzy(s);
            // A statement counts as an index definition exactly when nazwaIndeksu finds a name in
            // it.
            if (!nazwaIndeksu(t).isEmpty())
                out.append(t);
        }
        return out;
    }();
    return indeksy;
}

QStringList indeksyWycofane()
{
    // Written in capitals, because uzgodnijIndeksy compares them with the database's index names
    // after turning those to upper case.
    return {QStringLiteral("DIM_NAZWISKO"), QStringLiteral("DIM_IMIE"),
            QStringLiteral("DIM_MIASTO"),   QStringLiteral("DIM_MODEL"),
            QStringLiteral("DIM_NRREJ"),    QStringLiteral("DIM_NRDOK")};
}

QString usunIndeks(const QString& nazwa)
{
    // The name is pasted into the statement unquoted, so anything that is not an identifier is
    // refused with std::invalid_argument before any SQL is built.
    if (!isIdentifier(nazwa))
        throw std::invalid_argument("index name is not an identifier");
    return QStringLiteral("DROP INDEX ") + nazwa;
}

QString nazwaIndeksu(const QString& createIndex)
{
    // Accepts an optional UNIQUE and one direction word before INDEX. For example, "create unique
    // desc index dim_x on DIM(ID)" gives "DIM_X". Text that does not match, such as a quoted name
    // or a comment in front, gives the empty string.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*CREATE\s+(?:UNIQUE\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\s+)?INDEX\s+(\w+))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(createIndex);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

QString indeksyBazy()
{
    // Catalogue names are padded to their full column width, hence TRIM. A NULL system flag counts
    // as a user index.
    return QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
}

QString statystykiDim()
{
    return QStringLiteral("SELECT TRIM(RDB$INDEX_NAME), RDB$STATISTICS FROM RDB$INDICES "
                          "WHERE RDB$RELATION_NAME = 'DIM'");
}

QString szacunekWierszyDim()
{
    // GEN_ID with step 0 reads the generator without advancing it. For example, a generator value
    // of 5000 with lowest ID 1001 gives 4000. On an empty table the subquery yields NULL, the sum
    // is NULL, and COALESCE makes it 0.
    return QStringLiteral("SELECT COALESCE(GEN_ID(GEN_DIM, 0) - "
                          "(SELECT FIRST 1 ID FROM DIM ORDER BY ID) + 1, 0) FROM RDB$DATABASE");
}

QString przeliczStatystyke(const QString& nazwa)
{
    // The name is not checked here; odswiezStatystyki passes names read from the catalogue.
    return QStringLiteral("SET STATISTICS INDEX ") + nazwa;
}

QString przejrzyjDim()
{
    return QStringLiteral("SELECT COUNT(*) FROM DIM");
}

QString kolumnyTabeli()
{
    // One parameter, the table name. Names are trimmed of catalogue padding.
    return QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) AS NAZWA FROM RDB$RELATION_FIELDS "
                          "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION");
}

QString typKolumny()
{
    // Two parameters: table, then column. There is no row when the column does not exist.
    return QStringLiteral(
        "SELECT F.RDB$FIELD_TYPE AS TYP, F.RDB$FIELD_SCALE AS SKALA, "
        "F.RDB$FIELD_PRECISION AS PRECYZJA, F.RDB$FIELD_LENGTH AS DLUGOSC "
        "FROM RDB$RELATION_FIELDS RFR "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RFR.RDB$FIELD_SOURCE "
        "WHERE RFR.RDB$RELATION_NAME = ? AND RFR.RDB$FIELD_NAME = ?");
}

QString zaDuzePojemnosci()
{
    return QStringLiteral(
        "SELECT COUNT(*) FROM ZBIORNIKI WHERE V > 214748364 OR V < -214748364");
}

QString zmienTypPojemnosci()
{
    return QStringLiteral("ALTER TABLE ZBIORNIKI ALTER V TYPE NUMERIC(5,1)");
}

} // namespace trelix::db::sql
