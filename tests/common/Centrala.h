// The stand-in central service (tools/central) as a child process of a
// test: its own port, scenario file and request log in a folder that
// certs.sh filled. Needs TRELIX_CENTRAL (the program's path) defined.
#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

namespace trelix::test {

// One stand-in service, a child process, on a port of its own.
class Centrala
{
public:
    bool start(const QString& dir, const QString& cert, const QString& nazwa,
               const QStringList& dodatkowe = {})
    {
        m_dir = dir;
        m_portFile = dir + u'/' + nazwa + QStringLiteral(".port");
        m_log = dir + u'/' + nazwa + QStringLiteral(".log");
        QFile::remove(m_portFile);
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(QStringLiteral(TRELIX_CENTRAL),
                  QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                              QStringLiteral("--port-file"), m_portFile, QStringLiteral("--cert"),
                              dir + u'/' + cert + QStringLiteral(".pem"), QStringLiteral("--key"),
                              dir + u'/' + cert + QStringLiteral(".key"), QStringLiteral("--log"),
                              m_log, QStringLiteral("--scenario"), scenariusz()} +
                      dodatkowe);
        if (!m_p.waitForStarted())
            return false;
        for (int i = 0; i < 200 && m_port == 0; ++i) {
            QFile f(m_portFile);
            if (f.open(QIODevice::ReadOnly))
                m_port = f.readAll().trimmed().toInt();
            else
                QThread::msleep(50);
        }
        return m_port > 0;
    }
    ~Centrala()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.terminate();
            if (!m_p.waitForFinished(5000))
                m_p.kill();
            m_p.waitForFinished();
        }
    }
    int port() const { return m_port; }
    QString scenariusz() const { return m_dir + QStringLiteral("/scenario.json"); }
    // The requests logged so far.
    QList<QJsonObject> zapytania() const
    {
        QList<QJsonObject> out;
        QFile f(m_log);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& l : f.readAll().split('\n'))
                if (!l.trimmed().isEmpty())
                    out << QJsonDocument::fromJson(l).object();
        return out;
    }

private:
    QProcess m_p;
    QString m_dir, m_portFile, m_log;
    int m_port = 0;
};

} // namespace trelix::test
