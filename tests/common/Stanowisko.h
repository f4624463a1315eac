// A workstation of its own for a program started as a child process: its
// system settings folder (xdg/Velgora/Trelix.conf), common data folder
// (ProgramData/Trelix/Trelix.ini, with a central service whose port refuses
// at once), TEMP and a private runtime folder for the one-copy channel.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace trelix::test {

class Stanowisko
{
public:
    // `ustawienia`: the lines of Trelix.conf's [General] group, e.g.
    // "Path=...\nDataPath=...\n".
    explicit Stanowisko(const QString& ustawienia)
    {
        const QDir d(m_dir.path());
        for (const char* f : {"xdg/Velgora", "ProgramData/Trelix", "tmp", "runtime"})
            d.mkpath(QLatin1String(f));
        QFile::setPermissions(d.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile ini(d.filePath(QStringLiteral("ProgramData/Trelix/Trelix.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[opcje]\nUrlVel=127.0.0.1:1\n");
        QFile conf(confFile());
        if (conf.open(QIODevice::WriteOnly))
            conf.write((QStringLiteral("[General]\n") + ustawienia).toUtf8());
    }

    QString sciezka(const QString& wzgledna) const { return QDir(m_dir.path()).filePath(wzgledna); }
    QString confFile() const { return sciezka(QStringLiteral("xdg/Velgora/Trelix.conf")); }
    // The one-copy channel of a program running here.
    QString kanal() const { return sciezka(QStringLiteral("runtime/Trelix")); }

    // This environment's variables on top of the test's own, offscreen.
    QProcessEnvironment srodowisko() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), sciezka(QStringLiteral("xdg")));
        env.insert(QStringLiteral("ALLUSERSPROFILE"), sciezka(QStringLiteral("ProgramData")));
        env.insert(QStringLiteral("TEMP"), sciezka(QStringLiteral("tmp")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), sciezka(QStringLiteral("runtime")));
        return env;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace trelix::test
