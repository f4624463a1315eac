#include "Sql.h"

#include "Win1250.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <stdexcept>

// Resources of a static library must be registered by hand.
static void initDbResources()
{
    Q_INIT_RESOURCE(db);
}

namespace trelix::db::sql {

QString quoted(const QString& text)
{
    QString s = text;
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

bool isIdentifier(const QString& name)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^[A-Za-z][A-Za-z0-9_$]*(\.[A-Za-z][A-Za-z0-9_$]*)?$)"));
    return re.match(name).hasMatch();
}

namespace {

// A LIKE prefix pattern that matches the text literally: quotes doubled and
// the wildcards % and _ escaped when present.
QString likePrefix(const QString& text)
{
    if (!text.contains(u'%') && !text.contains(u'_') && !text.contains(u'\\'))
        return quoted(text + u'%');
    QString s = text;
    s.replace(u'\\', QStringLiteral("\\\\"));
    s.replace(u'%', QStringLiteral("\\%"));
    s.replace(u'_', QStringLiteral("\\_"));
    return quoted(s + u'%') + QStringLiteral(" ESCAPE '\\'");
}

} // namespace

QString schemaScript()
{
    initDbResources();
    QFile f(QStringLiteral(":/trelix/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("schema resource missing");
    return QString::fromUtf8(f.readAll());
}

QString selectSys()
{
    return QStringLiteral("SELECT * FROM Sys");
}

QString selectSysu()
{
    return QStringLiteral("SELECT * FROM SYSU WHERE ID < 22");
}

QString updateSysVp(int vp)
{
    return QStringLiteral("UPDATE Sys SET Vp=") + QString::number(vp);
}

QString updateSysVd(int vd)
{
    return QStringLiteral("UPDATE Sys SET Vd=") + QString::number(vd);
}

namespace {

bool byNumber(const QString& order)
{
    return order.compare(QStringLiteral("NRDOK"), Qt::CaseInsensitive) == 0;
}

const QString kListColumns = QStringLiteral("KodZ||' '||NrPoj||' '||WRoku as NrDok,v.* FROM V_DIM v");
// What the list keeps of a row, from DIM and the make's name: the columns
// of V_DIM that it shows, the status and the number's parts. The view's
// other twenty joins are left to the whole row (listRowQuery).
const QString kListRowColumns = QStringLiteral(
    "v.ID,v.STAT,v.NAZWISKO,v.IMIE,v.MIASTO,M.MARKA,v.MODEL,v.NRREJ,v.KODZ,v.NRPOJ,v.WROKU,"
    "v.KodZ||' '||v.NrPoj||' '||v.WRoku AS NRDOK FROM DIM v LEFT JOIN MARKA M ON v.IDMARKA=M.ID");

// The list's conditions joined by " and ": the base condition's own text
// (without its " WHERE "), the search, the year.
QString listConditions(const ListFilter& f)
{
    if (!isIdentifier(f.order))
        throw std::invalid_argument("order column is not an identifier");
    QString cond = f.where;
    if (cond.startsWith(QStringLiteral(" WHERE ")))
        cond = cond.mid(7);
    auto glue = [&cond] {
        if (!cond.isEmpty())
            cond += QStringLiteral(" and ");
    };
    if (!f.search.isEmpty()) {
        glue();
        if (firstUnrepresentable(f.search) >= 0)
            cond += QStringLiteral("(1=0)"); // no stored text holds the character
        else if (byNumber(f.order))
            cond +=
                QStringLiteral("(UPPER(v.KodZ||NrPoj||WRoku) LIKE ") + likePrefix(f.search) + u')';
        else
            cond += QStringLiteral("(UPPER(") + f.order + QStringLiteral(") LIKE ") +
                    likePrefix(f.search) + u')';
    }
    if (f.currentYearOnly) {
        glue();
        // WROKU is text: the two-digit year goes in quoted, so that rows
        // without a number never meet a numeric conversion.
        cond += QStringLiteral("(WROKU='' OR WROKU=") + quoted(QString::number(f.year).mid(2, 2)) +
                u')';
    }
    return cond;
}

QString where(const QString& cond, const QString& more = {})
{
    if (cond.isEmpty() && more.isEmpty())
        return {};
    if (cond.isEmpty())
        return QStringLiteral(" WHERE ") + more;
    if (more.isEmpty())
        return QStringLiteral(" WHERE ") + cond;
    return QStringLiteral(" WHERE ") + cond + QStringLiteral(" and ") + more;
}

// The number's parts as the key compares them (a missing part as empty),
// and the key itself: those parts with the ID, zero-padded, after them. One
// expression, so that one index (DIM_NRDOK_ID) gives the list in order with
// ties broken by ID; Firebird has no index over an expression and a column.
const QString kNrDokCzesci = QStringLiteral(
    "COALESCE(v.KODZ,'')||' '||COALESCE(v.NRPOJ,'')||' '||COALESCE(v.WROKU,'')");
const QString kNrDokKlucz = QStringLiteral("(") + kNrDokCzesci +
                            QStringLiteral("||' '||LPAD(v.ID,10,'0'))");

// The ordering value as the conditions compare it: for the number, its
// parts (the key read by listKeyAtQuery and listKeyOfQuery).
QString orderValue(const ListFilter& f)
{
    return byNumber(f.order) ? u'(' + kNrDokCzesci + u')' : f.order;
}

// " ORDER BY " value ",v.ID", both ascending or both descending: Firebird
// sorts NULL first ascending and last descending, so one is the exact
// reverse of the other.
QString orderBy(const QString& value, bool descending, const QString& id = QStringLiteral("v.ID"))
{
    const QString d = descending ? QStringLiteral(" DESC") : QString();
    return QStringLiteral(" ORDER BY ") + value + d + u',' + id + d;
}

// The list's own order: the number by its one-expression key, any other
// column followed by ID.
QString listOrderBy(const ListFilter& f, bool descending)
{
    if (byNumber(f.order))
        return QStringLiteral(" ORDER BY ") + kNrDokKlucz +
               (descending ? QStringLiteral(" DESC") : QString());
    return orderBy(f.order, descending);
}

// DIM alone, with the make dictionary only when the list is ordered by make
// (the one list column that is not DIM's).
QString narrowFrom(const ListFilter& f)
{
    if (f.order.compare(QStringLiteral("MARKA"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(" FROM DIM v LEFT JOIN MARKA M ON v.IDMARKA=M.ID");
    return QStringLiteral(" FROM DIM v");
}

// The rows on one side of a key, as conditions that each reach one range of
// the (ordering column, ID) index; together they are exactly that side.
QStringList sideOfKey(const ListFilter& f, ListStep step, const ListKey& k)
{
    const QString id = QString::number(k.id);
    const QString vId = f.tiesWithoutIdIndex ? QStringLiteral("v.ID+0") : QStringLiteral("v.ID");
    if (byNumber(f.order)) {
        const QString v = quoted(k.value + u' ' + QString::number(k.id).rightJustified(10, u'0'));
        const QString op = step == ListStep::Before  ? QStringLiteral("<")
                           : step == ListStep::After ? QStringLiteral(">")
                                                     : QStringLiteral(">=");
        return {kNrDokKlucz + op + v};
    }
    const QString o = orderValue(f);
    if (k.null) {
        if (step == ListStep::Before)
            return {o + QStringLiteral(" IS NULL and ") + vId + u'<' + id};
        return {o + QStringLiteral(" IS NULL and ") + vId +
                    (step == ListStep::After ? QStringLiteral(">") : QStringLiteral(">=")) + id,
                o + QStringLiteral(" IS NOT NULL")};
    }
    const QString v = quoted(k.value);
    if (step == ListStep::Before)
        return {o + u'=' + v + QStringLiteral(" and ") + vId + u'<' + id, o + u'<' + v,
                o + QStringLiteral(" IS NULL")};
    return {o + u'=' + v + QStringLiteral(" and ") + vId +
                (step == ListStep::After ? QStringLiteral(">") : QStringLiteral(">=")) + id,
            o + u'>' + v};
}

} // namespace

QString listQuery(const ListFilter& f)
{
    return QStringLiteral("SELECT ") + kListColumns + where(listConditions(f)) +
           listOrderBy(f, false);
}

QStringList listWindowParts(const ListFilter& f, ListStep step, const ListKey* key, int count)
{
    const QString cond = listConditions(f);
    const bool desc = step == ListStep::Before;
    const QString first =
        QStringLiteral("SELECT FIRST ") + QString::number(qMax(1, count)) + u' ' + kListRowColumns;
    if (!key)
        return {first + where(cond) + listOrderBy(f, desc)};
    QStringList parts;
    for (const QString& side : sideOfKey(f, step, *key))
        parts << first + where(cond, u'(' + side + u')') + listOrderBy(f, desc);
    return parts;
}

QString listCountQuery(const ListFilter& f)
{
    return QStringLiteral("SELECT COUNT(*)") + narrowFrom(f) + where(listConditions(f));
}

QString listCountBeforeQuery(const ListFilter& f, const ListKey& key)
{
    const QStringList parts = sideOfKey(f, ListStep::Before, key);
    return QStringLiteral("SELECT COUNT(*)") + narrowFrom(f) +
           where(listConditions(f), QStringLiteral("((") + parts.join(QStringLiteral(") OR (")) +
                                        QStringLiteral("))"));
}

QString listKeyAtQuery(const ListFilter& f, int skip, bool fromEnd)
{
    const QString o = orderValue(f);
    return QStringLiteral("SELECT FIRST 1 SKIP ") + QString::number(qMax(0, skip)) +
           QStringLiteral(" v.ID,") + o + QStringLiteral(" AS K") + narrowFrom(f) +
           where(listConditions(f)) + listOrderBy(f, fromEnd);
}

QString listKeyOfQuery(const ListFilter& f, int id)
{
    return QStringLiteral("SELECT v.ID,") + orderValue(f) + QStringLiteral(" AS K") +
           narrowFrom(f) + where(listConditions(f), QStringLiteral("v.ID=") + QString::number(id));
}

QString listSampleQuery(const ListFilter& f, int probes)
{
    const QString cond = listConditions(f);
    const QString n = QString::number(qMax(1, probes));
    // Each stretch is read by the primary key from its first ID on, and at
    // most to its end, so a list that holds few of DIM's rows costs no
    // more than one pass over them. IDs written past the generator's value
    // (not through it) widen the range until none is beyond it.
    return QStringLiteral(
               "EXECUTE BLOCK RETURNS (ID INTEGER, K VARCHAR(250) CHARACTER SET WIN1250, "
               "LUKA INTEGER, NR INTEGER, ZAKRES BIGINT, KROK INTEGER) AS "
               "DECLARE lo INTEGER; DECLARE hi BIGINT; DECLARE x BIGINT; "
               "BEGIN "
               "ZAKRES = 0; KROK = 0; NR = 0; "
               "SELECT FIRST 1 ID FROM DIM ORDER BY ID INTO :lo; "
               "IF (lo IS NOT NULL) THEN BEGIN "
               "hi = GEN_ID(GEN_DIM, 0); "
               "IF (hi < lo) THEN hi = lo; "
               "WHILE (hi < 2147483647 AND EXISTS (SELECT 1 FROM DIM WHERE ID > :hi)) DO "
               "hi = hi + (hi - lo + 1); "
               "IF (hi > 2147483647) THEN hi = 2147483647; "
               "ZAKRES = hi - lo + 1; "
               "KROK = (ZAKRES + ") +
           n + QStringLiteral(" - 1) / ") + n +
           QStringLiteral("; "
                          "WHILE (NR < ") +
           n + QStringLiteral(" AND lo + NR * KROK <= hi) DO BEGIN "
                              "x = lo + NR * KROK; "
                              "FOR SELECT FIRST 1 v.ID, ") +
           orderValue(f) + narrowFrom(f) +
           where(cond, QStringLiteral("v.ID>=:x and v.ID<:x+:KROK")) +
           QStringLiteral(" ORDER BY v.ID INTO :ID, :K DO BEGIN "
                          "LUKA = ID - x; SUSPEND; "
                          "END "
                          "NR = NR + 1; "
                          "END "
                          "END "
                          "ID = NULL; K = NULL; LUKA = NULL; NR = NULL; SUSPEND; "
                          "END");
}

int listColumnLength(const QString& column)
{
    static const QHash<QString, int> lengths = {
        {QStringLiteral("NAZWISKO"), 120},      {QStringLiteral("IMIE"), 120},
        {QStringLiteral("MIASTO"), 60},         {QStringLiteral("MARKA"), 40},
        {QStringLiteral("MODEL"), 40},          {QStringLiteral("NRREJ"), 15},
        {QStringLiteral("NRDOK"), 10 + 10 + 2}, // KODZ, NRPOJ, WROKU
    };
    return lengths.value(column.toUpper(), 0);
}

QString selectDim(int id)
{
    return QStringLiteral("SELECT * FROM DIM WHERE ID=") + QString::number(id);
}

QString updateDimStat(int stat, int id)
{
    return QStringLiteral("UPDATE DIM SET Stat=") + QString::number(stat) +
           QStringLiteral(" WHERE ID=") + QString::number(id);
}

QString updateDimStat(int stat, int id, int expected)
{
    return updateDimStat(stat, id) + QStringLiteral(" AND STAT=") + QString::number(expected);
}

QString selectDimStat(int id)
{
    return QStringLiteral("SELECT STAT FROM DIM WHERE ID=") + QString::number(id);
}

QString updateDimNumber(const QString& nrPoj, int twoDigitYear, int id)
{
    return QStringLiteral("UPDATE DIM SET NrPoj=") + quoted(nrPoj) + QStringLiteral(",wRoku=") +
           QString::number(twoDigitYear) + QStringLiteral(" WHERE ID=") + QString::number(id);
}

QString selectDimNumber(int id)
{
    return QStringLiteral("SELECT NRPOJ,WROKU,STAT FROM DIM WHERE ID=") + QString::number(id);
}

QString updateDimNumberIfNone(const QString& nrPoj, const QString& twoDigitYear, int id)
{
    return QStringLiteral("UPDATE DIM SET NrPoj=") + quoted(nrPoj) + QStringLiteral(",wRoku=") +
           quoted(twoDigitYear) + QStringLiteral(" WHERE ID=") + QString::number(id) +
           QStringLiteral(" AND (NrPoj IS NULL OR NrPoj<'0001') RETURNING ID");
}

QString selectNrDok(int year)
{
    return QStringLiteral("SELECT Nr FROM NrDok WHERE Rok=") + QString::number(year);
}

QString updateNrDok(int nr, int year)
{
    return QStringLiteral("UPDATE NrDok SET Nr=") + QString::number(nr) +
           QStringLiteral(" WHERE Rok=") + QString::number(year);
}

QString insertNrDok(int year)
{
    return QStringLiteral("INSERT INTO NrDok VALUES(") + QString::number(year) +
           QStringLiteral(",1)");
}

QString incrementNrDok(int year)
{
    return QStringLiteral("UPDATE NrDok SET Nr=Nr+1 WHERE Rok=") + QString::number(year) +
           QStringLiteral(" RETURNING Nr");
}

QString selectMarki()
{
    return QStringLiteral("SELECT ID,Marka FROM Marka ORDER BY Marka");
}

QString selectTypyZbiornikow()
{
    return QStringLiteral("SELECT ID,Nazwa FROM TypZbr WHERE Act=1 ORDER BY Nazwa");
}

QString listRowQuery(int id)
{
    return QStringLiteral(
               "SELECT KodZ||' '||NrPoj||' '||WRoku as NrDok,v.* FROM V_DIM v WHERE v.ID=") +
           QString::number(id);
}

} // namespace trelix::db::sql

// --- component slots and the picker

namespace trelix::db::sql {

namespace {

QString checkedTable(const QString& table)
{
    if (!isIdentifier(table))
        throw std::invalid_argument("dictionary table is not an identifier");
    return table;
}

// " and ',<list>,' LIKE '%,'||IDP||',%'": the list travels as a quoted text.
QString multivalveFit(const QString& list)
{
    return QStringLiteral("and ") + quoted(u',' + list + u',') +
           QStringLiteral(" LIKE '%,'||IDP||',%'");
}

} // namespace

QString producentList(const QString& table)
{
    return QStringLiteral("SELECT DISTINCT P.ID,P.Nazwa FROM ") + checkedTable(table) +
           QStringLiteral(" T LEFT JOIN Produc P ON P.ID=T.IDPROD WHERE T.Act=1 ORDER BY 2");
}

bool isPlainNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^[0-9]+(\.[0-9]+)?$)"));
    return re.match(text).hasMatch();
}

QString pickerQuery(const PickerFilter& f)
{
    QString s =
        QStringLiteral("SELECT * FROM ") + checkedTable(f.table) + QStringLiteral(" WHERE Act=1");
    if (f.producer > 0)
        s += QStringLiteral(" and IDPROD=") + QString::number(f.producer);
    if (f.allowedMultivalves)
        s += u' ' + multivalveFit(*f.allowedMultivalves);
    if (f.tank) {
        if (!isPlainNumber(f.tank->diameter) || !isPlainNumber(f.tank->capacity))
            throw std::invalid_argument("tank diameter or capacity is not a plain number");
        s += QStringLiteral(" and Typ=") + QString::number(f.tank->type) +
             QStringLiteral(" and D=") + f.tank->diameter + QStringLiteral(" and V=") +
             f.tank->capacity;
    }
    return s + QStringLiteral(" ORDER BY Nazwa");
}

int elementNameLength(const QString& table)
{
    return table.compare(QLatin1String("ECU"), Qt::CaseInsensitive) == 0 ? 50 : 60;
}

QString elementByName(const QString& table, const QString& name,
                      const std::optional<QString>& allowedMultivalves)
{
    QString s = QStringLiteral("SELECT * FROM ") + checkedTable(table) +
                QStringLiteral(" WHERE Act=1 and Nazwa=") + quoted(name);
    if (allowedMultivalves)
        s += u'\n' + multivalveFit(*allowedMultivalves);
    return s;
}

} // namespace trelix::db::sql

// --- the tank rules of the editor
namespace trelix::db::sql {

namespace {

const QString& plainNumber(const QString& text, const char* what)
{
    if (!isPlainNumber(text))
        throw std::invalid_argument(what);
    return text;
}

} // namespace

QString tankDiameters(int type)
{
    return QStringLiteral("SELECT DISTINCT D FROM Zbiorniki WHERE Typ=") + QString::number(type) +
           QStringLiteral(" and Act=1 ORDER BY 1");
}

QString tankCapacities(int type, const QString& diameter)
{
    return QStringLiteral("SELECT DISTINCT V FROM Zbiorniki WHERE Typ=") + QString::number(type) +
           QStringLiteral(" and D=") +
           plainNumber(diameter, "tank diameter is not a plain number") +
           QStringLiteral(" and Act=1 ORDER BY 1");
}

QString tanksOf(int type, const QString& diameter, const QString& capacity)
{
    return QStringLiteral("SELECT DISTINCT ID,Nazwa,WielZ FROM Zbiorniki WHERE  Typ=") +
           QString::number(type) + QStringLiteral(" and D=") +
           plainNumber(diameter, "tank diameter is not a plain number") +
           QStringLiteral(" and V=") +
           plainNumber(capacity, "tank capacity is not a plain number") +
           QStringLiteral(" and Act=1 ORDER BY 1");
}

} // namespace trelix::db::sql
