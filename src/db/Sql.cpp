#include "Sql.h"

#include <QFile>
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

QString listQuery(const ListFilter& f)
{
    if (!isIdentifier(f.order))
        throw std::invalid_argument("order column is not an identifier");
    QString cond = f.where;
    auto glue = [&cond] { cond += cond.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" and "); };
    if (!f.search.isEmpty()) {
        glue();
        if (f.order.compare(QStringLiteral("NRDOK"), Qt::CaseInsensitive) == 0)
            cond += QStringLiteral("(UPPER(v.KodZ||NrPoj||WRoku) LIKE ") + likePrefix(f.search) + u')';
        else
            cond += QStringLiteral("(UPPER(") + f.order + QStringLiteral(") LIKE ") +
                    likePrefix(f.search) + u')';
    }
    if (f.currentYearOnly) {
        glue();
        // WROKU is text: the two-digit year goes in quoted, so that rows
        // without a number never meet a numeric conversion.
        cond += QStringLiteral("(WROKU='' OR WROKU=") +
                quoted(QString::number(f.year).mid(2, 2)) + u')';
    }
    return QStringLiteral("SELECT KodZ||' '||NrPoj||' '||WRoku as NrDok,v.* FROM V_DIM v") + cond +
           QStringLiteral(" ORDER BY ") + f.order;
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

QString updateDimNumber(const QString& nrPoj, int twoDigitYear, int id)
{
    return QStringLiteral("UPDATE DIM SET NrPoj=") + quoted(nrPoj) + QStringLiteral(",wRoku=") +
           QString::number(twoDigitYear) + QStringLiteral(" WHERE ID=") + QString::number(id);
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

} // namespace trelix::db::sql
