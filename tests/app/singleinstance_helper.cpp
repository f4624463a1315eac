// A copy of the program as far as the single-instance rule goes: tries to
// become the first copy under the name given, prints "primary" or
// "secondary", and as the first copy stays for the time given, printing
// "activated" for every later copy that asks it to come to the front. With
// START (milliseconds since the epoch) it waits for that moment first, so
// several copies can be made to try at the same instant.
//   singleinstance_helper NAME STAY_MS [START]
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;

    if (args.size() > 3) {
        const qint64 wait = args.at(3).toLongLong() - QDateTime::currentMSecsSinceEpoch();
        if (wait > 0)
            QThread::msleep(ulong(wait));
    }

    trelix::SingleInstance si(args.at(1));
    if (!si.tryBecomePrimary()) {
        std::printf("secondary\n");
        std::fflush(stdout);
        return 3;
    }
    QObject::connect(&si, &trelix::SingleInstance::activationRequested, [] {
        std::printf("activated\n");
        std::fflush(stdout);
    });
    std::printf("primary\n");
    std::fflush(stdout);
    QTimer::singleShot(args.at(2).toInt(), &app, &QCoreApplication::quit);
    return app.exec();
}
