// bench_slowniki [--runs K]
//
// Times a dictionary update of the twenty demo dictionaries from the
// stand-in service on this machine (each table deleted and its rows
// inserted again, as the service's scripts do), against isql-fb running the
// same twenty scripts in one transaction on the same embedded database.
// Also the news check when there is no news. Prints medians and PASS/MISS
// against 1.5x isql-fb and 50 ms.
#include "DemoDb.h"
#include "common/Centrala.h"

#include "db/Fb.h"
#include "db/Schema.h"
#include "service/Aktualizacja.h"
#include "service/CUWebInfo.h"
#include "service/KlientUslugi.h"
#include "session/UDb.h"

#include <QCommandLineParser>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace trelix;

namespace {

// Sorts its own copy of the values; with an even count the two middle values are averaged (1, 3,
// 5, 7 gives (3+5)/2 = 4), and an empty list gives 0.
double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Writes a field as SQL literal text: NULL for an invalid value, integers as plain numbers,
// doubles with 15 significant digits, dates as quoted ISO text, and anything else quoted with each
// single quote doubled (O'Neil becomes 'O''Neil').
QString literal(const db::Field& f)
{
    const QVariant v = f.value();
    if (!v.isValid())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return u'\'' + v.toDate().toString(Qt::ISODate) + u'\'';
    default: {
        QString s = v.toString();
        s.replace(u'\'', QStringLiteral("''"));
        return u'\'' + s + u'\'';
    }
    }
}

// The table's script as the service writes it: "TX_" names, '^' between
// statements.
QStringList statements(db::Attachment& att, const QString& nazwa, const QString& tabela)
{
    // The script opens by emptying the table named nazwa, while the rows are read from tabela; the
    // two names differ when the service's "TX_" name is used.
    QStringList out{QStringLiteral("DELETE FROM ") + nazwa};
    db::Transaction t(att);
    db::Statement q(t, QStringLiteral("SELECT * FROM ") + tabela);
    db::ResultSet rs = q.open();
    QStringList kol;
    // Column names are taken in select order, so each INSERT lists them in the same order as its
    // values.
    for (int i = 0; i < rs.count(); ++i)
        kol << rs.name(i);
    while (rs.next()) {
        QStringList w;
        for (int i = 0; i < rs.count(); ++i)
            w << literal(rs.field(i));
        out << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(nazwa, kol.join(u','), w.join(u','));
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addOption({"runs", "repetitions", "k", "5"});
    cl.process(app);
    const int runs = qMax(1, cl.value("runs").toInt());

    QTemporaryDir dir;
    QProcess certs;
    certs.start(QStringLiteral("bash"),
                {QStringLiteral(TRELIX_SOURCE_DIR "/tools/central/certs.sh"), dir.path()});
    if (!certs.waitForFinished(60000) || certs.exitCode() != 0)
        return std::fprintf(stderr, "certs.sh failed\n"), 1;

    const QString baza = dir.filePath(QStringLiteral("bench.fdb"));
    db::ConnectParams p = TFDbf::parametry(baza);
    // Fixed answers for the version and news requests; one "ad_" entry per dictionary table is
    // added in the loop below.
    QJsonObject scen{{"werp", QJsonObject{{"answer", "2402"}}},
                     {"werd", QJsonObject{{"answer", "999"}}},
                     {"info", QJsonObject{{"answer", "0"}}}};
    // With AUTODDL off, every isql-fb statement stays in one transaction until the single COMMIT
    // at the end.
    QString isql = QStringLiteral("SET AUTODDL OFF;\n");
    int wierszy = 0;
    {
        db::ConnectParams w = p;
        w.user = QStringLiteral("SYSDBA");
        db::Attachment att;
        db::createDatabase(att, w);
        demo::fillDatabase(att);
        for (const QString& nazwa : usluga::tabeleSlownikow()) {
            // "TX_FOO" becomes "FOO"; a name without the prefix is used as it stands.
            const QString tabela = nazwa.startsWith(QLatin1String("TX_")) ? nazwa.mid(3) : nazwa;
            const QStringList st = statements(att, nazwa, tabela);
            // One less than the statement count, because each list starts with its DELETE.
            wierszy += int(st.size()) - 1;
            scen.insert(QStringLiteral("ad_") + nazwa, QJsonObject{{"answer", st.join(u'^')}});
            // The isql-fb script uses the real table name for both the DELETE and the INSERTs, so
            // both paths rewrite the same tables.
            for (const QString& s : statements(att, tabela, tabela))
                isql += s + QStringLiteral(";\n");
        }
        att.close();
    }
    isql += QStringLiteral("UPDATE SYS SET VD=999;\nCOMMIT;\n");
    QFile sf(dir.filePath(QStringLiteral("scenario.json")));
    sf.open(QIODevice::WriteOnly);
    sf.write(QJsonDocument(scen).toJson());
    sf.close();
    QFile isf(dir.filePath(QStringLiteral("slowniki.sql")));
    isf.open(QIODevice::WriteOnly);
    isf.write(isql.toUtf8());
    isf.close();

    // The stand-in as the tests run it (its scenario is the file above).
    test::Centrala centrala;
    if (!centrala.start(dir.path(), QStringLiteral("server"), QStringLiteral("bench")))
        return std::fprintf(stderr, "trelix-central did not start\n"), 1;
    const int port = centrala.port();

    QVector<double> nasze, isqlCzasy, nowosci;
    for (int r = 0; r < runs; ++r) {
        {
            // The braces end the session before isql-fb is started on the same database file.
            CichyStartupUi ui;
            TFDbf sesja(Instalacja{}, ui);
            sesja.IBDB1.open(p);
            // VD is set back to 1 at the start of every run, undoing the 999 that the isql-fb
            // script of the previous run wrote.
            sesja.IBDB1.executeImmediate(QStringLiteral("UPDATE SYS SET VD=1"));
            sesja.setUsluga(QStringLiteral("localhost:%1").arg(port),
                            dir.filePath(QStringLiteral("ca.pem")));
            usluga::KlientUslugi klient(usluga::ustawieniaSesji(sesja));
            usluga::OknaAktualizacji okna;
            QElapsedTimer t;
            t.start();
            const usluga::WynikAktualizacji w =
                usluga::SprawdzAktualizacje(sesja, klient, false, okna);
            nasze << t.nsecsElapsed() / 1e6;
            // Any result other than downloaded dictionaries ends the bench with exit code 1, so
            // each timed run really did download.
            if (w != usluga::WynikAktualizacji::SlownikiPobrane)
                return std::fprintf(stderr, "the dictionary update failed\n"), 1;
            // The news check is timed separately; the scenario answers "0" to the info request.
            t.start();
            usluga::pobierzWiadomosc(sesja, klient);
            nowosci << t.nsecsElapsed() / 1e6;
        }
        QProcess i;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // FIREBIRD is removed from the environment of the isql-fb child only; this process keeps
        // its own environment.
        env.remove(QStringLiteral("FIREBIRD"));
        i.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        i.start(QStringLiteral("isql-fb"),
                {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                 QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-i"),
                 isf.fileName(), baza});
        // If isql-fb has not finished within 120 s, or exits with a non-zero code, the bench
        // prints its stderr and returns 1.
        if (!i.waitForFinished(120000) || i.exitCode() != 0)
            return std::fprintf(stderr, "isql-fb failed: %s\n",
                                i.readAllStandardError().constData()),
                   1;
        isqlCzasy << t.nsecsElapsed() / 1e6;
    }

    // All three figures are medians in milliseconds; the ratio n / i is the value checked against
    // the 1.5x target.
    const double n = median(nasze), i = median(isqlCzasy), w = median(nowosci);
    std::printf("dictionary update, 20 tables, %d rows, median of %d: %.1f ms (whole check: two "
                "version requests, 20 script requests, the scripts, one commit)\n",
                wierszy, runs, n);
    std::printf("isql-fb, the same 20 scripts in one transaction (process start included): %.1f ms "
                "-> %.2fx (target <= 1.5x) %s\n",
                i, n / i, n <= 1.5 * i ? "PASS" : "MISS");
    std::printf("news check without news: %.2f ms (target < 50 ms) %s\n", w,
                w < 50 ? "PASS" : "MISS");
    // The exit code is 0 whether the targets print PASS or MISS; only setup or run failures return
    // 1.
    return 0;
}
