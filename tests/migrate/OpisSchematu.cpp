/*
 * Turns a database's user metadata into an ordered list of text lines, and finds the first line
 * where two such lists differ. opisSchematu runs one catalogue query for each kind of object
 * through dopisz, and each query gets its own transaction. Every result row becomes a tag followed
 * by its fields. The order of the list comes only from each query's ORDER BY and the fixed order
 * of the calls, so two databases give equal lists only when every section matches row by row.
 * roznica walks two lists side by side and reports the first index where they disagree.
 */
#include "OpisSchematu.h"

namespace trelix::test {

namespace {

// Runs sql in a fresh transaction and appends one line per row: naglowek, a space, then the fields
// joined by " | ". NULL is written as "<null>", and other values have their whitespace collapsed
// by simplified(), so padding or line breaks in stored sources do not make equal schemas differ.
// For example, a row ("DIM", "ID", NULL) under "kolumna" becomes "kolumna DIM | ID | <null>".
// Nothing is caught here, so a failing query propagates out of opisSchematu.
void dopisz(db::Attachment& att, const QString& naglowek, const QString& sql, QStringList& out)
{
    db::Transaction tra(att);
    tra.start();
    db::Statement q(tra, sql);
    db::ResultSet rs = q.open();
    while (rs.next()) {
        QStringList pola;
        for (int i = 0; i < rs.count(); ++i) {
            const db::Field f = rs.field(i);
            pola.append(f.isNull() ? QStringLiteral("<null>")
                                   : f.asString().simplified());
        }
        out.append(naglowek + u' ' + pola.join(QStringLiteral(" | ")));
    }
    rs.close();
    // The transaction only reads; committing it ends it before the next query starts its own.
    tra.commit();
}

} // namespace

// The sequence of calls fixes the sequence of sections in the result. RDB$SYSTEM_FLAG = 0, with
// NULL counted as 0 where COALESCE is used, keeps only user objects and leaves out the engine's
// own catalogue.
QStringList opisSchematu(db::Attachment& att)
{
    QStringList out;
    // Column order counts, position numbers do not (they may have gaps).
    dopisz(att, QStringLiteral("kolumna"),
           QStringLiteral(
               "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
               "F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION, "
               "F.RDB$CHARACTER_LENGTH, F.RDB$CHARACTER_SET_ID, "
               "COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID), "
               "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
               "CAST(COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) AS VARCHAR(200)) "
               "FROM RDB$RELATION_FIELDS RF "
               "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
               "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
               "WHERE R.RDB$SYSTEM_FLAG = 0 "
               "ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"),
           out);
    // RDB$VIEW_BLR IS NOT NULL picks the views out of the relations. The source is cast to VARCHAR
    // so that it comes back as text rather than as a blob.
    dopisz(att, QStringLiteral("widok"),
           QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), CAST(RDB$VIEW_SOURCE AS VARCHAR(32000)) "
                          "FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NOT NULL "
                          "ORDER BY 1"),
           out);
    dopisz(att, QStringLiteral("procedura"),
           QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME), "
                          "CAST(RDB$PROCEDURE_SOURCE AS VARCHAR(32000)) FROM RDB$PROCEDURES "
                          "WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1"),
           out);
    // Parameters are sorted by procedure, then parameter type, then number, so input and output
    // parameters are compared in their declared order.
    dopisz(att, QStringLiteral("parametr"),
           QStringLiteral(
               "SELECT TRIM(PP.RDB$PROCEDURE_NAME), PP.RDB$PARAMETER_TYPE, PP.RDB$PARAMETER_NUMBER, "
               "TRIM(PP.RDB$PARAMETER_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, "
               "F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION, "
               "F.RDB$CHARACTER_SET_ID, COALESCE(PP.RDB$COLLATION_ID, F.RDB$COLLATION_ID) "
               "FROM RDB$PROCEDURE_PARAMETERS PP "
               "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = PP.RDB$FIELD_SOURCE "
               "WHERE COALESCE(PP.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, 2, 3"),
           out);
    // Expression indexes are compared by their source text, cast to VARCHAR(500).
    dopisz(att, QStringLiteral("indeks"),
           QStringLiteral(
               "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), "
               "COALESCE(I.RDB$UNIQUE_FLAG, 0), COALESCE(I.RDB$INDEX_TYPE, 0), "
               "CAST(I.RDB$EXPRESSION_SOURCE AS VARCHAR(500)) "
               "FROM RDB$INDICES I WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"),
           out);
    // A row per column, by position: LIST() would give them in whatever
    // order the segments are read.
    dopisz(att, QStringLiteral("kolumna indeksu"),
           QStringLiteral(
               "SELECT TRIM(S.RDB$INDEX_NAME), S.RDB$FIELD_POSITION, TRIM(S.RDB$FIELD_NAME) "
               "FROM RDB$INDEX_SEGMENTS S JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = S.RDB$INDEX_NAME "
               "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, 2"),
           out);
    dopisz(att, QStringLiteral("wyzwalacz"),
           QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), "
                          "RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_INACTIVE, "
                          "CAST(RDB$TRIGGER_SOURCE AS VARCHAR(2000)) FROM RDB$TRIGGERS "
                          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"),
           out);
    // Rights have no system flag here, so engine objects are excluded by the name prefix instead.
    // All eight columns are in the ORDER BY so that similar grants always come out in the same
    // order.
    dopisz(att, QStringLiteral("prawo"),
           QStringLiteral("SELECT TRIM(RDB$USER), RDB$USER_TYPE, TRIM(RDB$GRANTOR), RDB$PRIVILEGE, "
                          "RDB$GRANT_OPTION, TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME), "
                          "RDB$OBJECT_TYPE FROM RDB$USER_PRIVILEGES "
                          "WHERE RDB$RELATION_NAME NOT STARTING WITH 'RDB$' "
                          "AND RDB$RELATION_NAME NOT STARTING WITH 'MON$' "
                          "AND RDB$RELATION_NAME NOT STARTING WITH 'SEC$' "
                          "ORDER BY 1, 2, 3, 4, 5, 6, 7, 8"),
           out);
    // Only generator names are compared, not their current values.
    dopisz(att, QStringLiteral("generator"),
           QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"),
           out);
    return out;
}

QString roznica(const QStringList& a, const QStringList& b)
{
    const qsizetype n = qMax(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString x = i < a.size() ? a[i] : QStringLiteral("<none>");
        const QString y = i < b.size() ? b[i] : QStringLiteral("<none>");
        if (x != y)
            return QStringLiteral("line %1:\n  upgraded: %2\n  fresh:    %3").arg(i).arg(x, y);
    }
    return {};
}

} // namespace trelix::test
