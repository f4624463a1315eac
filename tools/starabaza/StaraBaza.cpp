/*
 * Builds databases in the layout of an earlier schema version. skryptSchematu cuts the current
 * schema script back to Opcje::wersja by dropping every line that names a later column and by
 * replacing a few definitions. utworz creates a database from that script and writes a SYS row for
 * the version. dodajPrzyklad and dodajWiersze add sample rows limited to the columns of that
 * version. przepisz copies the shared columns of each user table from one database into another
 * and restarts GEN_DIM after the copied IDs.
 */
#include "StaraBaza.h"

#include "db/Migracje.h"
#include "db/Script.h"
#include "db/Sql.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <stdexcept>

namespace trelix::starabaza {

namespace {

// Names (columns, parameters, view columns, table aliases) that came with
// the version of each step.
struct Nowosci {
    // The version that introduced the names; the names are kept only when the target version is at
    // least this high.
    int wersja;
    QStringList nazwy;
};

const QList<Nowosci>& nowosci()
{
    static const QList<Nowosci> n{
        {1201, {"RUZ", "NRUZ"}},
        {1204, {"GENER", "NGENER"}},
        {1601,
         {"COJB", "COPB", "HCJB", "HCPB", "LPB", "KONTROLAPDMI", "KONTROLAPDMIW", "KONTROLAPDMIDS",
          "KONTROLAPOMI", "ERRBENZ", "UWAGIBENZ"}},
        {2401,
         {"ZBTYP2", "ZBD2", "ZBV2", "ZBIORNIK2", "ZBIORNIKNAZ2", "ZBIORNIKHOMOL2", "NRZBR2",
          "NRPROTZBR2", "WIELOZ2", "WIELOZNAZ2", "WIELOZHOMOL2", "OBWIEL2", "OBWIELNAZ2",
          "OBWIELHOMOL2", "NZBIORNIK2", "CNRZBR2", "CNRPROTZBR2", "NWIELOZ2", "NOBWIEL2", "Z2",
          "W2", "OW2"}},
    };
    return n;
}

// Leaves out every line naming one of `nazwy`, then the comma that ended
// a list before its closing line.
QString bezLinii(const QString& skrypt, const QStringList& nazwy)
{
    // With no names the pattern would be \b()\b, which matches at any word boundary and would drop
    // every line that contains a word.
    if (nazwy.isEmpty())
        return skrypt;
    // Names match as whole words in any case, so ZBV does not take a line holding only ZBV2. A
    // name found anywhere on a line, even in a comment, removes the whole line.
    const QRegularExpression wzor(QStringLiteral("\\b(%1)\\b").arg(nazwy.join(u'|')),
                                  QRegularExpression::CaseInsensitiveOption);
    QStringList linie;
    for (const QString& l : skrypt.split(u'\n'))
        if (!wzor.match(l).hasMatch())
            linie.append(l);
    static const QRegularExpression zamkniecie(QStringLiteral(R"(^\s*(\)|FROM\s|WHERE\s))"),
                                               QRegularExpression::CaseInsensitiveOption);
    // For example, once "  W2 INTEGER" is gone, the line "  OW INTEGER," is followed by ")" and
    // loses its comma. A next line starting with FROM or WHERE ends a select list in the same way.
    for (int i = 0; i + 1 < linie.size(); ++i)
        if (linie[i].trimmed().endsWith(u',') && zamkniecie.match(linie[i + 1]).hasMatch())
            linie[i] = linie[i].left(linie[i].lastIndexOf(u','));
    return linie.join(u'\n');
}

void zamien(QString& s, const QString& co, const QString& na)
{
    // Throws when the text is absent, so a schema script that no longer holds the expected text
    // fails here instead of keeping the newer definition.
    if (!s.contains(co))
        throw std::runtime_error(("schema text not found: " + co).toStdString());
    s.replace(co, na);
}

// Runs one statement in its own transaction and commits it; the inner scope closes the statement
// before the commit.
void wykonaj(db::Attachment& att, const QString& sql, const QVariantList& wartosci = {})
{
    db::Transaction tra(att);
    tra.start();
    {
        db::Statement st(tra, sql);
        st.bindAll(wartosci);
        st.execute();
    }
    tra.commit();
}

// Reads the table's column names through kolumnyTabeli in a separate, committed transaction.
QStringList kolumny(db::Attachment& att, const QString& tabela)
{
    db::Transaction tra(att);
    tra.start();
    QStringList out;
    {
        db::Statement q(tra, db::sql::kolumnyTabeli());
        q.bind(0, tabela);
        db::ResultSet rs = q.open();
        while (rs.next())
            out.append(rs.field(0).asString());
    }
    tra.commit();
    return out;
}

} // namespace

QString skryptSchematu(const Opcje& o)
{
    QString s = db::sql::schemaScript();
    QStringList nazwy;
    // Collects the names of every step newer than the target version, for removal by bezLinii.
    for (const Nowosci& n : nowosci())
        if (n.wersja > o.wersja)
            nazwy += n.nazwy;
    if (o.wersja < 2401) {
        // Rights that only a current installation gives.
        zamien(s, QStringLiteral("GRANT USAGE ON GENERATOR GEN_DIM TO PROCEDURE NOWY_DIM^"), {});
        zamien(s, QStringLiteral("GRANT ALL ON DIM TO PROCEDURE NOWY_DIM^"), {});
    }
    // Versions before 2202 get NAZWA as VARCHAR(40). The match includes the script's double space,
    // so zamien throws if that spacing differs.
    if (o.wersja < 2202)
        zamien(s, QStringLiteral("NAZWA  VARCHAR(50) CHARACTER SET WIN1250"),
               QStringLiteral("NAZWA  VARCHAR(40) CHARACTER SET WIN1250"));
    // An explicit typPojemnosci wins. Otherwise versions before 1202 get INTEGER and later ones
    // keep the script's NUMERIC(5,1); for example, version 1201 with no option gets INTEGER. The
    // value "-" removes the column.
    const QString typV = !o.typPojemnosci.isEmpty() ? o.typPojemnosci
                         : o.wersja < 1202          ? QStringLiteral("INTEGER")
                                                    : QString();
    if (typV == QLatin1String("-")) {
        // No capacity at all: the column, the view's columns of it and
        // the index on it go.
        nazwy += {QStringLiteral("ZBV"), QStringLiteral("ZBV2")};
        // The column line is matched with its newline and the view line with its comma, so the
        // surrounding lists stay valid.
        zamien(s, QStringLiteral("  V      NUMERIC(5,1),\n"), {});
        zamien(s, QStringLiteral("  Z.V,\n"), {});
        zamien(s, QStringLiteral("ON ZBIORNIKI (TYP, D, V)"), QStringLiteral("ON ZBIORNIKI (TYP, D)"));
    } else if (!typV.isEmpty()) {
        // Only the type is swapped, and the trailing comma is kept.
        zamien(s, QStringLiteral("  V      NUMERIC(5,1),"), QStringLiteral("  V      %1,").arg(typV));
    }
    if (o.wersja < 2401) {
        // Their list had single-column indexes, the number's as an
        // expression, instead of the (column, ID) ones of both directions.
        static const QRegularExpression indeks(
            QStringLiteral(R"(^CREATE (DESCENDING )?INDEX DIM_\w+_ID(_D)? .*\n)"),
            QRegularExpression::MultilineOption);
        // Removes each index line whose name starts with DIM_ and ends in _ID or _ID_D, ascending
        // or descending, together with its newline.
        s.remove(indeks);
        s += QStringLiteral(
            "\nCREATE INDEX DIM_NAZWISKO ON DIM (NAZWISKO)^\n"
            "CREATE INDEX DIM_IMIE ON DIM (IMIE)^\n"
            "CREATE INDEX DIM_MIASTO ON DIM (MIASTO)^\n"
            "CREATE INDEX DIM_MODEL ON DIM (MODEL)^\n"
            "CREATE INDEX DIM_NRREJ ON DIM (NRREJ)^\n"
            "CREATE INDEX DIM_NRDOK ON DIM COMPUTED BY (KODZ||' '||NRPOJ||' '||WROKU)^\n");
    }
    // Name filtering runs last, so the lines produced by the replacements and the appended indexes
    // are checked as well.
    return bezLinii(s, nazwy);
}

void utworz(db::Attachment& att, const db::ConnectParams& p, const Opcje& o)
{
    // The schema script runs in one transaction. The SYS row then records the target version as VP
    // and the dictionary version as 1.
    att.create(p);
    db::Transaction tra(att);
    db::runScript(tra, skryptSchematu(o));
    tra.commit();
    wykonaj(att, QStringLiteral("INSERT INTO SYS (VP, VD) VALUES (?, 1)"), {o.wersja});
}

void dodajPrzyklad(db::Attachment& att, int wersja)
{
    // Whether ZBIORNIKI has V is read from the database, because skryptSchematu drops the column
    // when typPojemnosci is "-".
    const bool zV = kolumny(att, QStringLiteral("ZBIORNIKI")).contains(QStringLiteral("V"));
    const QString zbiornik = zV ? QStringLiteral("INSERT INTO ZBIORNIKI (ID, NAZWA, HOMOL, ACT, "
                                                 "TYP, D, V) VALUES (?, ?, ?, 1, 1, ?, ?)")
                                : QStringLiteral("INSERT INTO ZBIORNIKI (ID, NAZWA, HOMOL, ACT, "
                                                 "TYP, D) VALUES (?, ?, ?, 1, 1, ?)");
    // The values follow the placeholders: ID, name, approval and diameter, then the capacity only
    // when V exists.
    QVariantList z1{1, QStringLiteral("Walec 300/60 l"), QStringLiteral("E20 67R-01 0001"), 300};
    QVariantList z2{2, QStringLiteral("Toroid 600/45 l wewnętrzny"), QStringLiteral("E20 67R-01 0002"), 600};
    if (zV) {
        z1.append(60);
        z2.append(45);
    }
    wykonaj(att, zbiornik, z1);
    wykonaj(att, zbiornik, z2);
    wykonaj(att,
            QStringLiteral("INSERT INTO ECU (ID, NAZWA, HOMOL, ACT, IDPROD) VALUES (1, ?, ?, 1, 1)"),
            {QStringLiteral("Sterownik sekwencyjny Łódź 4 cyl."), QStringLiteral("E20 67R-01 4029")});

    // The columns grow with the version in step with nowosci, and each value list below grows in
    // the same order, so kol and w keep the same length.
    QStringList kol{"ID", "NAZWISKO", "IMIE", "MIASTO", "NRREJ", "ZBIORNIK", "NRZBR", "STAT",
                    "KODZ", "NRPOJ", "WROKU"};
    if (wersja >= 1201)
        kol << "RUZ";
    if (wersja >= 1204)
        kol << "GENER";
    if (wersja >= 1601)
        kol << "COJB" << "COPB" << "HCJB" << "HCPB" << "LPB" << "KONTROLAPDMI" << "KONTROLAPDMIW"
            << "KONTROLAPDMIDS" << "KONTROLAPOMI" << "ERRBENZ" << "UWAGIBENZ";
    if (wersja >= 2401)
        kol << "ZBIORNIK2" << "NRZBR2";
    const QString sql = QStringLiteral("INSERT INTO DIM (%1) VALUES (%2)")
                            .arg(kol.join(u','), QStringList(kol.size(), QStringLiteral("?")).join(u','));
    const QList<QStringList> osoby{
        {QStringLiteral("Żółkiewska"), QStringLiteral("Łucja"), QStringLiteral("Łódź")},
        {QStringLiteral("Kowalski"), QStringLiteral("Jan"), QStringLiteral("Gdańsk")},
        {QStringLiteral("Ślęzak"), QStringLiteral("Mścisław"), QStringLiteral("Częstochowa")},
    };
    for (int i = 0; i < osoby.size(); ++i) {
        // The third person gets STAT 2, NRPOJ 0007 and WROKU 24; the others get STAT 0 with empty
        // NRPOJ and WROKU.
        QVariantList w{i + 1, osoby[i][0], osoby[i][1], osoby[i][2],
                       QStringLiteral("EL %1ĘŚ").arg(i + 1), 1, QStringLiteral("ZB-%1").arg(i + 1),
                       i == 2 ? 2 : 0, QStringLiteral("DEMO-001"),
                       i == 2 ? QStringLiteral("0007") : QString(),
                       i == 2 ? QStringLiteral("24") : QString()};
        if (wersja >= 1201)
            w << 1;
        if (wersja >= 1204)
            w << 5;
        if (wersja >= 1601)
            w << 0.25 << 0.5 << 10 << 20 << 1.01 << 0 << 0 << 1 << 0 << QStringLiteral("brak")
              << QStringLiteral("uwagi ąę");
        if (wersja >= 2401)
            w << 2 << QStringLiteral("ZB2-%1").arg(i + 1);
        wykonaj(att, sql, w);
    }
    // The generator is set to the highest inserted ID, so the next GEN_ID(GEN_DIM, 1) gives 4.
    wykonaj(att, QStringLiteral("SET GENERATOR GEN_DIM TO 3"));
}

void przepisz(db::Attachment& zrodlo, db::Attachment& cel, int wersja)
{
    QStringList tabele;
    {
        // The table list comes from the target, so source tables that the target lacks are not
        // copied. Views are left out by RDB$VIEW_BLR IS NULL.
        db::Transaction tra(cel);
        tra.start();
        db::Statement q(tra, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                            "WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL"));
        db::ResultSet rs = q.open();
        while (rs.next())
            tabele.append(rs.field(0).asString());
        rs.close();
        tra.commit();
    }
    // The source's one SYS row (its dictionary version) replaces ours.
    wykonaj(cel, QStringLiteral("DELETE FROM SYS"));
    // One reading transaction and one writing transaction serve all tables, while kolumny opens
    // its own short transactions alongside them.
    db::Transaction czyt(zrodlo);
    db::Transaction pis(cel);
    czyt.start();
    pis.start();
    for (const QString& t : tabele) {
        const QStringList zr = kolumny(zrodlo, t);
        // Only columns present in both databases are copied; columns that only the target has get
        // their defaults or NULL.
        QStringList wspolne;
        for (const QString& k : kolumny(cel, t))
            if (zr.contains(k))
                wspolne.append(k);
        if (wspolne.isEmpty())
            continue;
        db::Statement q(czyt, QStringLiteral("SELECT %1 FROM %2").arg(wspolne.join(u','), t));
        db::Statement ins(pis, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(t, wspolne.join(u','),
                                        QStringList(wspolne.size(), QStringLiteral("?")).join(u',')));
        db::ResultSet rs = q.open();
        while (rs.next()) {
            for (int i = 0; i < wspolne.size(); ++i)
                ins.bind(i, rs.field(i).value());
            ins.execute();
        }
    }
    czyt.commit();
    pis.commit();
    // The copied SYS row keeps the source's VD, but VP becomes the requested version.
    wykonaj(cel, QStringLiteral("UPDATE SYS SET VP = ?"), {wersja});
    // The generator goes on after the copied rows.
    const QVariant max = [&] {
        db::Transaction tra(cel);
        tra.start();
        db::Statement q(tra, QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM DIM"));
        db::ResultSet rs = q.open();
        const QVariant v = rs.next() ? rs.field(0).value() : QVariant(0);
        rs.close();
        tra.commit();
        return v;
    }();
    // For example, if the highest DIM ID is 57 the generator is set to 57; an empty DIM sets it to
    // 0.
    wykonaj(cel, QStringLiteral("SET GENERATOR GEN_DIM TO %1").arg(max.toLongLong()));
}

void dodajWiersze(db::Attachment& att, int wersja, int n)
{
    QStringList kol{"ID", "NAZWISKO", "IMIE", "MIASTO", "ULICA", "NRREJ", "MODEL", "VIN", "ZBIORNIK",
                    "NRZBR", "STAT", "KODZ", "NRPOJ", "WROKU", "DATADIM", "COJ", "HCJ", "UWAGI1"};
    // Each value is an SQL expression evaluated for each row with the loop counter :I. For I = 5
    // the row gets NRREJ 'EL 5', ZBIORNIK 2, STAT 2 and a date five days before today.
    QStringList wart{"GEN_ID(GEN_DIM, 1)", "'Kowalski-Źdźbło ' || :I", "'Łucja'", "'Łódź'",
                     "'ul. Żeromskiego ' || MOD(:I, 200)", "'EL ' || :I", "'Octavia'",
                     "'TMBJJ7NE' || :I", "1 + MOD(:I, 2)", "'ZB-' || :I", "MOD(:I, 3)",
                     "'DEMO-001'", "''", "''", "CURRENT_DATE - MOD(:I, 700)", "0.25", "12",
                     "'uwagi ąęśćż'"};
    // Only RUZ and GENER depend on the version here; none of the other columns is among the names
    // skryptSchematu removes.
    if (wersja >= 1201) {
        kol << "RUZ";
        wart << "1";
    }
    if (wersja >= 1204) {
        kol << "GENER";
        wart << "5";
    }
    // All n rows are inserted by one EXECUTE BLOCK running on the server as a single statement in
    // one transaction, with n written into the SQL text.
    const QString sql = QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
                                       "WHILE (I < %1) DO BEGIN INSERT INTO DIM (%2) VALUES (%3); "
                                       "I = I + 1; END END")
                            .arg(n)
                            .arg(kol.join(u','), wart.join(u','));
    wykonaj(att, sql);
}

} // namespace trelix::starabaza
