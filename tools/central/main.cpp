// trelix-central: a stand-in for the central service on this machine.
//
//   trelix-central --port N [--bind 127.0.0.1] --cert FILE --key FILE --log FILE
//                  [--scenario FILE] [--updater FILE] [--port-file FILE]
//   trelix-central --write-ini INI [--url HOST] [--ca CAFILE]
//
// The first form serves HTTPS until SIGTERM or SIGINT (exit status 0). With
// --port 0 the system picks a free port; the port in use is written to
// --port-file (the number and a line feed, the file appearing whole) once
// the server accepts connections, and the file is removed again at exit
// (unless it holds another port by then).
// The second form writes [opcje] UrlVel and CaFile into the program's ini
// file, keeping everything else in it. README.md describes the scenario
// file and the log.
#include "Centrala.h"
#include "SerwerTls.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

void powiedz(const QString& tekst)
{
    std::fprintf(stderr, "trelix-central: %s\n", tekst.toLocal8Bit().constData());
    std::fflush(stderr);
}

int zapiszIni(const QString& ini, const QString& url, const QString& ca)
{
    if (url.isNull() && ca.isNull()) {
        powiedz(QStringLiteral("--write-ini needs --url or --ca"));
        return 2;
    }
    const QFileInfo fi(ini);
    if (!QDir().mkpath(fi.absolutePath())) {
        powiedz(QStringLiteral("cannot create the folder %1").arg(fi.absolutePath()));
        return 1;
    }
    QSettings s(fi.absoluteFilePath(), QSettings::IniFormat);
    // A file QSettings cannot read would be written back without what it
    // could not read: leave it alone instead.
    if (s.status() != QSettings::NoError) {
        powiedz(QStringLiteral("%1 cannot be read as an ini file; nothing written").arg(ini));
        return 1;
    }
    if (!url.isNull())
        s.setValue(QStringLiteral("opcje/UrlVel"), url);
    if (!ca.isNull())
        s.setValue(QStringLiteral("opcje/CaFile"),
                   QDir::cleanPath(QFileInfo(ca).absoluteFilePath()));
    s.sync();
    if (s.status() != QSettings::NoError) {
        powiedz(QStringLiteral("cannot write %1").arg(ini));
        return 1;
    }
    return 0;
}

bool zapiszPort(const QString& plik, int port)
{
    QSaveFile f(plik);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QByteArray::number(port) + '\n');
    return f.commit();
}

Centrala::Zadanie zadanie(const httplib::Request& req)
{
    Centrala::Zadanie z;
    // A request the library refused may come without its method parsed.
    z.metoda = req.method.empty() ? SerwerTls::kontekst().metoda : req.method;
    z.surowyCel = SerwerTls::kontekst().surowyCel;
    z.sciezka = req.path;
    for (const auto& [n, v] : req.headers)
        z.naglowki.emplace_back(n, v);
    z.tresc = req.body;
    return z;
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList argumenty;
    for (int i = 0; i < argc; ++i)
        argumenty << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser p;
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption oPort(QStringLiteral("port"), QString(), QStringLiteral("N"));
    const QCommandLineOption oBind(QStringLiteral("bind"), QString(), QStringLiteral("ADDRESS"),
                                   QStringLiteral("127.0.0.1"));
    const QCommandLineOption oCert(QStringLiteral("cert"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption oKey(QStringLiteral("key"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption oLog(QStringLiteral("log"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption oScenario(QStringLiteral("scenario"), QString(),
                                       QStringLiteral("FILE"));
    const QCommandLineOption oUpdater(QStringLiteral("updater"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption oPortFile(QStringLiteral("port-file"), QString(),
                                       QStringLiteral("FILE"));
    const QCommandLineOption oIni(QStringLiteral("write-ini"), QString(), QStringLiteral("INI"));
    const QCommandLineOption oUrl(QStringLiteral("url"), QString(), QStringLiteral("HOST"));
    const QCommandLineOption oCa(QStringLiteral("ca"), QString(), QStringLiteral("FILE"));
    p.addOptions(
        {oPort, oBind, oCert, oKey, oLog, oScenario, oUpdater, oPortFile, oIni, oUrl, oCa});
    const char* uzycie =
        "usage: trelix-central --port N [--bind 127.0.0.1] --cert FILE --key FILE --log FILE\n"
        "                      [--scenario FILE] [--updater FILE] [--port-file FILE]\n"
        "       trelix-central --write-ini INI [--url HOST] [--ca CAFILE]\n";
    if (!p.parse(argumenty) || !p.positionalArguments().isEmpty()) {
        powiedz(p.errorText().isEmpty() ? QStringLiteral("unexpected arguments") : p.errorText());
        std::fputs(uzycie, stderr);
        return 2;
    }

    if (p.isSet(oIni)) {
        return zapiszIni(p.value(oIni), p.isSet(oUrl) ? p.value(oUrl) : QString(),
                         p.isSet(oCa) ? p.value(oCa) : QString());
    }

    bool ok = false;
    const int port = p.value(oPort).toInt(&ok);
    if (!p.isSet(oPort) || !ok || port < 0 || port > 65535 || !p.isSet(oCert) || !p.isSet(oKey) ||
        !p.isSet(oLog)) {
        powiedz(QStringLiteral("--port (0 to 65535), --cert, --key and --log are needed"));
        std::fputs(uzycie, stderr);
        return 2;
    }

    // SIGINT and SIGTERM are taken by a thread of their own (sigwait), so
    // they must be blocked before any other thread starts; SIGUSR1 wakes that
    // thread when the server ends for another reason. A client that goes
    // away mid-answer must not end the process with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t sygnaly;
    sigemptyset(&sygnaly);
    sigaddset(&sygnaly, SIGINT);
    sigaddset(&sygnaly, SIGTERM);
    sigaddset(&sygnaly, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &sygnaly, nullptr);

    Centrala centrala({p.value(oLog), p.isSet(oScenario) ? p.value(oScenario) : QString(),
                       p.isSet(oUpdater) ? p.value(oUpdater) : QString()});
    QString blad;
    if (!centrala.otworz(&blad)) {
        powiedz(blad);
        return 1;
    }

    const QByteArray cert = QFile::encodeName(p.value(oCert));
    const QByteArray key = QFile::encodeName(p.value(oKey));
    auto serwer = std::make_unique<SerwerTls>(cert.constData(), key.constData());
    if (!serwer->is_valid()) {
        powiedz(QStringLiteral("cannot use the certificate %1 with the key %2")
                    .arg(p.value(oCert), p.value(oKey)));
        return 1;
    }
    // Delayed answers hold a worker each; the program's own client opens a
    // few connections at most, tests a few more.
    serwer->new_task_queue = [] { return new httplib::ThreadPool(16); };

    auto obsluga = [&centrala](const httplib::Request& req, httplib::Response& res) {
        SerwerTls::kontekst().obsluzone = true;
        const Centrala::Odpowiedz o = centrala.obsluz(zadanie(req));
        if (o.opoznienieMs > 0 && !centrala.czekaj(o.opoznienieMs)) {
            // Stopping: the connection goes without an answer.
            res.set_content_provider(1, "text/plain",
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        res.status = o.status;
        if (!o.zerwij) {
            res.set_content(o.tresc.constData(), size_t(o.tresc.size()), o.typ);
            return;
        }
        // The headers promise the whole answer (at least one byte); half of it
        // goes out, then the connection is dropped.
        auto tresc = std::make_shared<QByteArray>(o.tresc);
        const size_t dlugosc = std::max<size_t>(size_t(tresc->size()), 1);
        const size_t polowa = size_t(tresc->size()) / 2;
        res.set_content_provider(dlugosc, o.typ,
                                 [tresc, polowa](size_t od, size_t, httplib::DataSink& ujscie) {
                                     if (od >= polowa)
                                         return false;
                                     return ujscie.write(tresc->constData() + od, polowa - od);
                                 });
    };
    serwer->Get(".*", obsluga);
    serwer->Post(".*", obsluga);
    serwer->Put(".*", obsluga);
    serwer->Patch(".*", obsluga);
    serwer->Delete(".*", obsluga);
    serwer->Options(".*", obsluga);
    const httplib::Server::HandlerWithResponse bledy = [&centrala](const httplib::Request& req,
                                                                   httplib::Response& res) {
        if (SerwerTls::kontekst().obsluzone)
            return httplib::Server::HandlerResponse::Unhandled;
        centrala.zapiszOdrzucone(zadanie(req), res.status);
        // What follows a refused request line cannot be told apart from the
        // next request: the connection ends with this answer.
        SerwerTls::kontekst().zamknij = true;
        res.set_header("Connection", "close");
        res.set_content("-100Błędne zapytanie", "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    };
    serwer->set_error_handler(bledy);

    const std::string adres = p.value(oBind).toStdString();
    int uzyty = port;
    if (port == 0) {
        uzyty = serwer->bind_to_any_port(adres);
        ok = uzyty > 0;
    } else {
        ok = serwer->bind_to_port(adres, port);
    }
    if (!ok) {
        powiedz(QStringLiteral("cannot listen on %1 port %2").arg(p.value(oBind)).arg(port));
        return 1;
    }

    std::atomic<bool> koniec{false};
    std::atomic<bool> sygnal{false};
    std::thread straznik([&] {
        int s = 0;
        // SIGUSR1 from elsewhere is not the end: only the one sent below is.
        while (sigwait(&sygnaly, &s) != 0 || s == SIGUSR1) {
            if (koniec.load())
                return;
        }
        sygnal = true;
        centrala.zatrzymaj();
        // stop() does nothing until the accept loop runs: repeat until it ends.
        while (!koniec.load()) {
            serwer->zatrzymaj();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });

    const QString plikPortu = p.isSet(oPortFile) ? p.value(oPortFile) : QString();
    bool wynik = false;
    if (!plikPortu.isEmpty() && !zapiszPort(plikPortu, uzyty)) {
        powiedz(QStringLiteral("cannot write the port file %1").arg(plikPortu));
    } else {
        powiedz(QStringLiteral("listening on https://%1:%2").arg(p.value(oBind)).arg(uzyty));
        wynik = serwer->listen_after_bind();
    }

    koniec = true;
    if (!sygnal.load())
        pthread_kill(straznik.native_handle(), SIGUSR1);
    straznik.join();
    // The port file goes, unless another server has written it meanwhile.
    if (!plikPortu.isEmpty()) {
        QFile f(plikPortu);
        if (f.open(QIODevice::ReadOnly) && f.readAll() == QByteArray::number(uzyty) + '\n') {
            f.close();
            f.remove();
        }
    }
    return sygnal.load() || wynik ? 0 : 1;
}
