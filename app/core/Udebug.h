#pragma once
// The support log: off unless a file named like the program with the extension ".Log" already lies
// beside it. Each line is time-stamped and written with one system call, so the log is complete up
// to the last line even if the program stops abruptly.

#include "app/core/Uplatform.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

class CDebug
{
public:
    // Opens the log for the program file at programPath (see the naming rules in the .cpp).
    explicit CDebug(const QString& programPath);
    ~CDebug();
    CDebug(const CDebug&) = delete;
    CDebug& operator=(const CDebug&) = delete;

    void WriteLine(const QByteArray& text);
    // Several lines stamped alike and written with one system call, so a long run of lines (the
    // hex dump of a large datagram) costs one write instead of one per line.
    void WriteLines(const QList<QByteArray>& texts);
    void WriteRaw(const char* data, qsizetype length);

    bool isOpen() const;
    // Whether a line would go anywhere (a file or an observer). Callers skip building a line
    // nobody reads: a closed log costs nothing on the paths a flood of datagrams takes.
    bool wanted() const { return isOpen() || m_hasObserver.load(std::memory_order_relaxed); }
    QString fileName() const;

    // Closes the log and opens it again for another program path (tests, and tools that share the
    // log code but live elsewhere).
    void reopen(const QString& programPath);
    // Every message text (without time stamp) is also handed to this observer, whether or not a
    // file is open. Tests use it to assert on log lines.
    void setObserver(std::function<void(const QByteArray&)> observer);

    static QString mainLogName(const QString& programPath);
    static QString overflowLogName(const QString& programPath, int number);

private:
    void open(const QString& programPath);
    void close();

    QString m_fileName;
    Platform::FileHandle m_file = Platform::InvalidFile;
    // The last write stopped inside a line (a full disk): the next line starts on a line of its own.
    bool m_torn = false;
    std::mutex m_lock;
    std::function<void(const QByteArray&)> m_observer;
    std::atomic<bool> m_hasObserver{false};
};

// The program's log, opened for the running program file before the entry runs.
CDebug& DebugLog();

// printf-style log line. A format that fails still gives a time-stamped line with an empty text.
void LogPrintf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
