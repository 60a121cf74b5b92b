#pragma once
// A running qlm-devsim for a test: started (optionally inside a network namespace), ready once it
// printed its start line, with its JSON-lines journal readable at any moment and commands sent on
// its standard input. Stopped when the object goes.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class DevsimProcess
{
public:
    // namespaceName empty: started on this host's own network.
    DevsimProcess(const QString& program, const QStringList& args, const QString& namespaceName = QString())
    {
        m_journalPath = m_dir.path() + QStringLiteral("/journal.jsonl");
        QStringList all = args;
        all << QStringLiteral("--journal") << m_journalPath << QStringLiteral("--exit-with-parent");
        if (namespaceName.isEmpty()) {
            m_process.setProgram(program);
            m_process.setArguments(all);
        } else {
            m_process.setProgram(QStringLiteral("ip"));
            m_process.setArguments(QStringList{QStringLiteral("netns"), QStringLiteral("exec"), namespaceName, program} + all);
        }
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
    }

    ~DevsimProcess() { stop(); }

    // Starts and waits for the start line. False (with the process output in error) when it fails.
    bool start(QString& error, int timeoutMs = 10000)
    {
        m_process.start();
        if (!m_process.waitForStarted(timeoutMs)) {
            error = QStringLiteral("cannot start %1: %2").arg(m_process.program(), m_process.errorString());
            return false;
        }
        QElapsedTimer t;
        t.start();
        while (!m_stdout.contains("listening on")) {
            if (m_process.state() == QProcess::NotRunning || t.elapsed() > timeoutMs) {
                m_stdout += m_process.readAllStandardOutput();
                error = QStringLiteral("qlm-devsim did not start: %1 %2")
                            .arg(QString::fromLocal8Bit(m_stdout), QString::fromLocal8Bit(m_process.readAllStandardError()));
                return false;
            }
            m_process.waitForReadyRead(100);
            m_stdout += m_process.readAllStandardOutput();
        }
        return true;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    void command(const QByteArray& line)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(3000);
    }

    QString startLine() const { return QString::fromLocal8Bit(m_stdout).trimmed(); }
    QString journalPath() const { return m_journalPath; }
    QByteArray standardError() { return m_process.readAllStandardError(); }
    bool running() const { return m_process.state() == QProcess::Running; }

    QList<QJsonObject> journal() const
    {
        QList<QJsonObject> out;
        QFile f(m_journalPath);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const QJsonDocument doc = QJsonDocument::fromJson(line);
            out.append(doc.isObject() ? doc.object() : QJsonObject{{QStringLiteral("unparsable"), QString::fromLatin1(line)}});
        }
        return out;
    }

    // Journal entries with the given direction ("rx", "tx", "drop") and, if given, request kind.
    QList<QJsonObject> entries(const QString& dir, const QString& op = QString()) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& e : journal()) {
            if (e.value(QStringLiteral("dir")).toString() == dir && (op.isEmpty() || e.value(QStringLiteral("op")).toString() == op))
                out.append(e);
        }
        return out;
    }

private:
    QTemporaryDir m_dir;
    QString m_journalPath;
    QProcess m_process;
    QByteArray m_stdout;
};

// The value of a record in a journal entry's "tlvs" list, or undefined.
inline QJsonValue journalTlv(const QJsonObject& entry, const QString& name)
{
    for (const QJsonValue& v : entry.value(QStringLiteral("tlvs")).toArray()) {
        if (v.toObject().value(QStringLiteral("name")).toString() == name)
            return v.toObject().value(QStringLiteral("value"));
    }
    return QJsonValue(QJsonValue::Undefined);
}
