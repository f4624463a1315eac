/*
 * Runs one external tool synchronously. The QProcess gets the credentials in ISC_USER and
 * ISC_PASSWORD, merged output channels and standard input from the null device. A local event loop
 * forwards each decoded chunk of output to the caller as it arrives. The loop ends when the
 * process finishes or fails to start. The result records whether the program started and its exit
 * code, which is -1 after a crash or a kill.
 */
#include "Narzedzia.h"

#include <QEventLoop>
#include <QProcess>
#include <QStringDecoder>

namespace trelix::kopia {

WynikNarzedzia uruchomProg(const QString& program, const QStringList& argumenty,
                           const QString& uzytkownik, const QString& haslo,
                           const std::function<void(const QString&)>& wyjscie)
{
    WynikNarzedzia w;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), uzytkownik);
    env.insert(QStringLiteral("ISC_PASSWORD"), haslo);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    // One decoder for the whole run: a character split between two reads
    // is completed by the next one.
    QStringDecoder dekoder(QStringConverter::System);
    QEventLoop petla;
    QObject::connect(&p, &QProcess::readyRead, [&] {
        const QString tekst = dekoder.decode(p.readAll());
        if (!tekst.isEmpty() && wyjscie)
            wyjscie(tekst);
    });
    QObject::connect(&p, &QProcess::finished, &petla, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &petla, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            petla.quit();
    });
    p.start(program, argumenty);
    // A program that has not started within 10 seconds returns uruchomione false and kod -1.
    if (!p.waitForStarted(10000))
        return w;
    w.uruchomione = true;
    if (p.state() != QProcess::NotRunning)
        petla.exec(QEventLoop::ExcludeUserInputEvents);
    if (p.state() != QProcess::NotRunning) {
        // The program is ending: the tool does not outlive it.
        p.kill();
        p.waitForFinished();
    }
    // Output still buffered when the loop ended goes out here, through the same decoder as the
    // earlier chunks.
    const QString reszta = dekoder.decode(p.readAll());
    if (!reszta.isEmpty() && wyjscie)
        wyjscie(reszta);
    // A crash or a kill gives -1, so ok() is false even when the exit code reads 0.
    w.kod = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return w;
}

} // namespace trelix::kopia
