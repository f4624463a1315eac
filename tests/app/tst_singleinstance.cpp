// One copy per session: the first copy wins, later copies wake it and end,
// leftovers of a dead copy stand in nobody's way; and the window helper.
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace trelix;

namespace {

// Starts the helper program: a copy that tries to be the first one.
std::unique_ptr<QProcess> uruchomKopie(const QString& name, int stayMs, qint64 startAt = 0)
{
    // Starts SI_HELPER with the name, the time to stay in ms and, if given, the moment to try in
    // ms since the epoch. stderr goes to the test's output and stdout is kept for wiersze; the
    // caller waits for the process.
    auto p = std::make_unique<QProcess>();
    p->setProgram(QStringLiteral(SI_HELPER));
    QStringList args{name, QString::number(stayMs)};
    if (startAt)
        args << QString::number(startAt);
    p->setArguments(args);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start();
    return p;
}

QStringList wiersze(QProcess& p)
{
    // SkipEmptyParts drops the empty piece after the final newline, so "primary\nactivated\n"
    // gives two lines.
    return QString::fromUtf8(p.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A socket file nobody listens on any more, as a crashed process leaves it.
bool martwyGniazdo(const QString& path)
{
    // bind creates the socket file, and closing without listen leaves a file that nobody accepts
    // connections on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    // sun_path must also hold the closing zero. addr is zero-initialised, so copying size bytes
    // leaves it ended; a path as long as sun_path or longer is refused.
    if (std::size_t(p.size()) >= sizeof(addr.sun_path)) {
        ::close(fd);
        return false;
    }
    std::memcpy(addr.sun_path, p.constData(), std::size_t(p.size()));
    // bind fails when a file already lies at the path, and that case also returns false.
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
}

bool zapiszPlik(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // True only when every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

// init gives each test function, and each data row, a fresh name, so a socket left by one test
// never meets the next. Everything lies under m_runtime, which the helper processes inherit
// through XDG_RUNTIME_DIR.
class TstSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void channelInUsersPrivateFolder_data();
    void channelInUsersPrivateFolder();
    void laterCopyIsTurnedAwayAndWakesFirst_data();
    void laterCopyIsTurnedAwayAndWakesFirst();
    void endedFirstCopyMakesRoom();
    void simultaneousCopiesOneWins();
    void leftoversOfDeadCopyDoNotBlock_data();
    void leftoversOfDeadCopyDoNotBlock();

    void przywrocOkno_data();
    void przywrocOkno();

private:
    QTemporaryDir m_runtime;
    QString m_name;
    int m_licznik = 0;
};

void TstSingleInstance::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    // Owner-only permissions on the folder that holds the sockets.
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Keeps the tests (and the helper copies, which inherit it) away from a
    // real running program.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TstSingleInstance::init()
{
    // TrelixTest1, TrelixTest2 and so on, one per run of a test function.
    m_name = QStringLiteral("TrelixTest%1").arg(++m_licznik);
}

void TstSingleInstance::channelInUsersPrivateFolder_data()
{
    QTest::addColumn<bool>("xdgSet");
    QTest::newRow("XDG_RUNTIME_DIR set") << true;
    QTest::newRow("XDG_RUNTIME_DIR unset") << false;
}

void TstSingleInstance::channelInUsersPrivateFolder()
{
    QFETCH(bool, xdgSet);
    // Both variables are saved and put back straight after the path is computed, before any
    // QVERIFY can leave the function early.
    const QByteArray savedXdg = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const QString tmp = m_runtime.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));
    // the temporary folder is ours too, so nothing is left in the real one
    qputenv("TMPDIR", QFile::encodeName(tmp));
    if (!xdgSet)
        qunsetenv("XDG_RUNTIME_DIR");
    const QString path = SingleInstance::sciezkaSerwera(m_name);
    // tempPath is read while TMPDIR still points at the private folder, so the expected path below
    // uses the same folder the code saw.
    const QString tempPath = QDir::tempPath();
    qputenv("XDG_RUNTIME_DIR", savedXdg);
    if (savedTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmp);

    const QFileInfo folder(QFileInfo(path).path());
    QVERIFY2(QFileInfo(path).isAbsolute(), qPrintable(path));
    QCOMPARE(QFileInfo(path).fileName(), m_name);
    // With XDG_RUNTIME_DIR set, the socket lies directly in that folder.
    if (xdgSet) {
        QCOMPARE(folder.absoluteFilePath(), QFileInfo(m_runtime.path()).absoluteFilePath());
    } else {
        // Without it, the folder is trelix-<uid> under the temporary folder; it must belong to the
        // user and have no group or other permission bits.
        QCOMPARE(
            folder.absoluteFilePath(),
            QFileInfo(tempPath + QStringLiteral("/trelix-%1").arg(::getuid())).absoluteFilePath());
        QCOMPARE(folder.ownerId(), uint(::getuid()));
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
    }
}

void TstSingleInstance::laterCopyIsTurnedAwayAndWakesFirst_data()
{
    QTest::addColumn<bool>("otherProcess");
    QTest::newRow("same process") << false;
    QTest::newRow("another process") << true;
}

void TstSingleInstance::laterCopyIsTurnedAwayAndWakesFirst()
{
    QFETCH(bool, otherProcess);
    // The spy is connected before tryBecomePrimary, so no early activation is missed.
    SingleInstance first(m_name);
    QSignalSpy woken(&first, &SingleInstance::activationRequested);
    QVERIFY(first.tryBecomePrimary());
    QVERIFY(first.isPrimary());

    if (otherProcess) {
        auto p = uruchomKopie(m_name, 0);
        QVERIFY(p->waitForFinished(10000));
        // A turned-away helper prints only "secondary" and exits with 3.
        QCOMPARE(p->exitCode(), 3);
        QCOMPARE(wiersze(*p), QStringList{QStringLiteral("secondary")});
    } else {
        SingleInstance second(m_name);
        QVERIFY(!second.tryBecomePrimary());
        QVERIFY(!second.isPrimary());
    }
    // Either kind of second copy wakes the first exactly once; the extra 100 ms lets a duplicate
    // signal show up.
    QVERIFY(woken.wait(5000));
    QTest::qWait(100);
    QCOMPARE(woken.count(), 1);

    // The first copy keeps listening: a further copy wakes it again.
    SingleInstance third(m_name);
    QVERIFY(!third.tryBecomePrimary());
    QVERIFY(woken.wait(5000));
    QCOMPARE(woken.count(), 2);
}

// A helper that was first and ended normally must leave room, and so must an in-process first copy
// once destroyed. The copy after them becomes first and can be reached.
void TstSingleInstance::endedFirstCopyMakesRoom()
{
    {
        auto p = uruchomKopie(m_name, 300);
        QVERIFY(p->waitForFinished(10000));
        QCOMPARE(p->exitCode(), 0);
    }
    auto first = std::make_unique<SingleInstance>(m_name);
    QVERIFY(first->tryBecomePrimary());
    // reset destroys the first copy before the next one is built, so the next one starts after it
    // has ended.
    first.reset();

    SingleInstance next(m_name);
    QSignalSpy woken(&next, &SingleInstance::activationRequested);
    QVERIFY(next.tryBecomePrimary());
    auto p = uruchomKopie(m_name, 0);
    QVERIFY(p->waitForFinished(10000));
    QCOMPARE(p->exitCode(), 3);
    QVERIFY(woken.wait(5000));
}

void TstSingleInstance::simultaneousCopiesOneWins()
{
    // All copies are started first and try at one agreed moment.
    constexpr int kKopie = 6;
    // The 1500 ms lead lets all six processes start before any of them tries.
    const qint64 start = QDateTime::currentMSecsSinceEpoch() + 1500;
    std::vector<std::unique_ptr<QProcess>> kopie;
    for (int i = 0; i < kKopie; ++i)
        kopie.push_back(uruchomKopie(m_name, 3000, start));

    int primaries = 0, secondaries = 0;
    QStringList primaryOut;
    for (auto& p : kopie) {
        QVERIFY(p->waitForFinished(15000));
        const QStringList out = wiersze(*p);
        QVERIFY(!out.isEmpty());
        // The winner prints "primary" first and then one "activated" for each copy that woke it.
        if (out.first() == QLatin1String("primary")) {
            ++primaries;
            QCOMPARE(p->exitCode(), 0);
            primaryOut = out;
        } else {
            ++secondaries;
            QCOMPARE(out, QStringList{QStringLiteral("secondary")});
            QCOMPARE(p->exitCode(), 3);
        }
    }
    QCOMPARE(primaries, 1);
    QCOMPARE(secondaries, kKopie - 1);
    // every later copy reached the winner
    QCOMPARE(primaryOut.count(QStringLiteral("activated")), kKopie - 1);
}

void TstSingleInstance::leftoversOfDeadCopyDoNotBlock_data()
{
    QTest::addColumn<QString>("leftover");
    QTest::newRow("killed copy") << "killed";
    QTest::newRow("dead socket") << "socket";
    QTest::newRow("plain file at the socket") << "file";
    QTest::newRow("plain files at the socket and its lock") << "files";
}

void TstSingleInstance::leftoversOfDeadCopyDoNotBlock()
{
    QFETCH(QString, leftover);
    const QString path = SingleInstance::sciezkaSerwera(m_name);
    if (leftover == QLatin1String("killed")) {
        // The helper stays 60 s and is killed right after it reports "primary", so it ends without
        // its own cleanup.
        auto p = uruchomKopie(m_name, 60000);
        QVERIFY(p->waitForReadyRead(10000));
        QCOMPARE(wiersze(*p), QStringList{QStringLiteral("primary")});
        p->kill();
        QVERIFY(p->waitForFinished(10000));
    } else if (leftover == QLatin1String("socket")) {
        QVERIFY(martwyGniazdo(path));
    } else {
        QVERIFY(zapiszPlik(path, "x"));
        if (leftover == QLatin1String("files"))
            QVERIFY(zapiszPlik(path + QStringLiteral(".lock"), "12345\nname\nhost\n"));
    }
    // Every row must leave something at the path before the new copy starts.
    QVERIFY(QFileInfo::exists(path));

    SingleInstance next(m_name);
    QSignalSpy woken(&next, &SingleInstance::activationRequested);
    // The new copy must become first despite the leftover and then be reachable, as the helper
    // below shows.
    QVERIFY(next.tryBecomePrimary());

    // and it is reachable: a later copy is turned away and wakes it
    auto p = uruchomKopie(m_name, 0);
    QVERIFY(p->waitForFinished(10000));
    QCOMPARE(p->exitCode(), 3);
    QVERIFY(woken.wait(5000));
}

void TstSingleInstance::przywrocOkno_data()
{
    // Each row gives the window's state before, whether it is shown first, and the minimised and
    // maximised bits expected after.
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("after");
    QTest::newRow("minimised") << int(Qt::WindowMinimized) << true << int(Qt::WindowNoState);
    QTest::newRow("minimised from maximised")
        << int(Qt::WindowMinimized | Qt::WindowMaximized) << true << int(Qt::WindowMaximized);
    QTest::newRow("hidden") << int(Qt::WindowNoState) << false << int(Qt::WindowNoState);
    QTest::newRow("maximised stays")
        << int(Qt::WindowMaximized) << true << int(Qt::WindowMaximized);
}

void TstSingleInstance::przywrocOkno()
{
    QFETCH(int, before);
    QFETCH(bool, shown);
    QFETCH(int, after);

    QWidget w;
    w.resize(300, 200);
    w.setWindowState(Qt::WindowStates(before));
    if (shown)
        w.show();
    // This confirms the starting state really took effect before przywrocOkno acts.
    QCOMPARE(w.isMinimized(), bool(before & Qt::WindowMinimized));

    // Whatever the start, the window must end visible and not minimised, with maximised kept only
    // where it was set.
    trelix::przywrocOkno(&w);
    QVERIFY(w.isVisible());
    QVERIFY(!w.isMinimized());
    QCOMPARE(int(w.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)), after);
}

QTEST_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
