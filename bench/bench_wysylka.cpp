// bench_wysylka [--records N] [--runs K]
//
// Times sending a documentation to the stand-in central service on this
// machine, over verified TLS with the connection already warm: the number
// of the year given, the row read, the request built and posted, the answer
// read and the status written. Next to it a bare curl of the same request
// body on one warm connection. Prints medians and PASS/MISS against 50 ms
// and 2x curl.
#include "DemoDb.h"
#include "common/Centrala.h"

#include "db/Fb.h"
#include "db/Schema.h"
#include "service/KlientUslugi.h"
#include "service/Wysylka.h"
#include "session/UDb.h"

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace trelix;

namespace {

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool uruchom(const QString& program, const QStringList& args, QByteArray* wyjscie = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(wyjscie ? QProcess::SeparateChannels : QProcess::ForwardedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return false;
    if (wyjscie)
        *wyjscie = p.readAllStandardOutput();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addOption({"records", "demo records", "n", "1000"});
    cl.addOption({"runs", "documentations sent", "k", "40"});
    cl.process(app);
    const int rekordy = qMax(50, cl.value("records").toInt());
    const int runs = qBound(5, cl.value("runs").toInt(), rekordy - 5);

    QTemporaryDir dir;
    if (!uruchom(QStringLiteral("bash"),
                 {QStringLiteral(TRELIX_SOURCE_DIR "/tools/central/certs.sh"), dir.path()}))
        return std::fprintf(stderr, "certs.sh failed\n"), 1;
    QFile scen(dir.filePath(QStringLiteral("scenario.json")));
    scen.open(QIODevice::WriteOnly);
    scen.write(R"({"dim":{"answer":"1"}})");
    scen.close();
    // The stand-in as the tests run it (its scenario is the file above).
    test::Centrala centrala;
    if (!centrala.start(dir.path(), QStringLiteral("server"), QStringLiteral("bench")))
        return std::fprintf(stderr, "trelix-central did not start\n"), 1;
    const int port = centrala.port();

    // A demo database with every record complete and never numbered.
    const QString baza = dir.filePath(QStringLiteral("bench.fdb"));
    db::ConnectParams p = TFDbf::parametry(baza);
    {
        db::ConnectParams w = p;
        w.user = QStringLiteral("SYSDBA");
        db::Attachment att;
        db::createDatabase(att, w);
        demo::fillDatabase(att);
        demo::addRecords(att, rekordy);
        att.executeImmediate(QStringLiteral("UPDATE DIM SET STAT=1, NRPOJ='', WROKU=''"));
        att.close();
    }
    CichyStartupUi ui;
    TFDbf sesja(Instalacja{}, ui);
    sesja.IBDB1.open(p);
    sesja.setUsluga(QStringLiteral("localhost:%1").arg(port),
                    dir.filePath(QStringLiteral("ca.pem")));
    usluga::KlientUslugi klient(usluga::ustawieniaSesji(sesja));
    QStringList komunikaty;
    const Komunikator pokaz = [&](const Komunikat& k) { komunikaty << k.tekst; };
    klient.komunikator = pokaz;

    QList<int> ids;
    {
        db::Transaction t(sesja.IBDB1);
        db::Statement q(t, QStringLiteral("SELECT ID FROM DIM ORDER BY ID"));
        db::ResultSet rs = q.open();
        while (rs.next())
            ids << rs.field(0).asInt();
    }
    // The first sending opens the connection.
    usluga::wyslijDim(sesja, klient, ids.takeFirst(), pokaz);
    QVector<double> czasy;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        t.start();
        const usluga::Wynik w = usluga::wyslijDim(sesja, klient, ids.at(i), pokaz);
        czasy << t.nsecsElapsed() / 1e6;
        if (w != usluga::Wynik::Zapisana)
            return std::fprintf(stderr, "sending failed: %s\n", qPrintable(komunikaty.join(u'|'))),
                   1;
    }
    const double nasz = median(czasy);

    // curl: the same body, one connection, every request after the first.
    sesja.IBT1.commit();
    QFile body(dir.filePath(QStringLiteral("body.json")));
    body.open(QIODevice::WriteOnly);
    body.write(usluga::zapytanieDim(usluga::wierszDim(sesja, ids.at(0))).toUtf8());
    body.close();
    QStringList args;
    const QString url = QStringLiteral("https://localhost:%1/getdata").arg(port);
    for (int i = 0; i <= runs; ++i) {
        if (i)
            args << QStringLiteral("--next");
        args << QStringLiteral("-s") << QStringLiteral("-o") << QStringLiteral("/dev/null")
             << QStringLiteral("--cacert") << dir.filePath(QStringLiteral("ca.pem"))
             << QStringLiteral("-H") << QStringLiteral("Content-Type: text/html,application/json")
             << QStringLiteral("--data-binary") << u'@' + body.fileName() << QStringLiteral("-w")
             << QStringLiteral("%{time_total}\\n") << url;
    }
    QByteArray wyjscie;
    QVector<double> curl;
    if (uruchom(QStringLiteral("curl"), args, &wyjscie)) {
        const QList<QByteArray> linie = wyjscie.trimmed().split('\n');
        for (int i = 1; i < linie.size(); ++i)
            curl << linie[i].toDouble() * 1000;
    }
    const double goly = median(curl);

    // The request alone through the program's client, the same body.
    QVector<double> zapytania;
    const QString tresc = QString::fromUtf8([&] {
        QFile f(body.fileName());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    for (int i = 0; i < runs; ++i) {
        t.start();
        klient.SendDane(tresc, true);
        zapytania << t.nsecsElapsed() / 1e6;
    }
    const double samo = median(zapytania);

    std::printf(
        "sending a documentation, warm connection, median of %d: %.2f ms (target < 50 ms) %s\n",
        runs, nasz, nasz < 50 ? "PASS" : "MISS");
    std::printf("  of which the request alone (SendDane, same body): %.2f ms; the rest is the "
                "database: number, read, two commits\n",
                samo);
    if (goly > 0) {
        std::printf("bare curl of the same request, warm connection: %.2f ms\n", goly);
        std::printf("  whole sending / curl: %.2fx (target <= 2x) %s\n", nasz / goly,
                    nasz <= 2 * goly ? "PASS" : "MISS");
        std::printf("  request alone / curl: %.2fx (target <= 2x) %s\n", samo / goly,
                    samo <= 2 * goly ? "PASS" : "MISS");
    } else {
        std::printf("curl could not be run\n");
    }
    return 0;
}
