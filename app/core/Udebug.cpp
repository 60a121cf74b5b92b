/*
 * Writes the support log beside the program. open() runs only when the main ".Log" file already
 * exists, falls back to numbered overflow files and appends after a start marker. Each call stamps
 * its lines with one time and thread id, joins them into one buffer, and WriteRaw sends it in one
 * write under the mutex, mending a torn line first. Observers get the bare texts even with no file
 * open, and wanted() lets LogPrintf skip formatting.
 */
#include "app/core/Udebug.h"

#include <QFileInfo>
#include <QTime>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

struct LogNames
{
    QString dir;  // with trailing separator
    QString base; // program file name without extension
};

// For "/opt/qlm/Setup.exe": dir "/opt/qlm/", base "Setup". A name whose only dot is first, like
// ".log", keeps its whole name because the dot must be past position 0.
LogNames splitProgramPath(const QString& programPath)
{
    const QFileInfo info(programPath);
    LogNames names;
    names.dir = info.path() + QLatin1Char('/');
    const int dot = info.fileName().lastIndexOf(QLatin1Char('.'));
    names.base = dot > 0 ? info.fileName().left(dot) : info.fileName();
    return names;
}


} // namespace

CDebug::CDebug(const QString& programPath)
{
    open(programPath);
}

CDebug::~CDebug()
{
    close();
}

QString CDebug::mainLogName(const QString& programPath)
{
    const LogNames n = splitProgramPath(programPath);
    return n.dir + n.base + QStringLiteral(".Log");
}

// Number 7 gives "_007.Log"; the three digits are a minimum width.
QString CDebug::overflowLogName(const QString& programPath, int number)
{
    const LogNames n = splitProgramPath(programPath);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_%03d.Log", number);
    return n.dir + n.base + QString::fromLatin1(suffix);
}

void CDebug::open(const QString& programPath)
{
    if (programPath.isEmpty())
        return;
    const QString mainName = mainLogName(programPath);
    // Logging is opt-in: with no main file, no overflow file is tried either.
    if (!QFileInfo::exists(mainName))
        return;

    Platform::FileHandle file = Platform::openSharedFile(mainName, false);
    QString used = mainName;
    // The loop stops at the first overflow name that opens (_000 to _099); if all 100 fail, the
    // log stays closed.
    for (int i = 0; file == Platform::InvalidFile && i < 100; ++i) {
        used = overflowLogName(programPath, i);
        file = Platform::openSharedFile(used, true);
    }
    if (file == Platform::InvalidFile)
        return;
    // Appending needs the end position; a file that cannot seek is closed rather than written from
    // its start.
    if (!Platform::seekToEnd(file)) {
        Platform::closeFile(file);
        return;
    }
    m_file = file;
    m_torn = false;
    m_fileName = used;
    // The bare line end separates this run from whatever the file held last, even a line an
    // earlier run left unfinished.
    WriteRaw("\r\n", 2);
    WriteLine("== START LOG ==");
}

void CDebug::close()
{
    Platform::closeFile(m_file);
    m_file = Platform::InvalidFile;
    m_fileName.clear();
}

void CDebug::reopen(const QString& programPath)
{
    close();
    open(programPath);
}

void CDebug::setObserver(std::function<void(const QByteArray&)> observer)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_observer = std::move(observer);
    // The flag mirrors the observer so wanted() can be read without taking the mutex.
    m_hasObserver = bool(m_observer);
}

bool CDebug::isOpen() const
{
    return m_file != Platform::InvalidFile;
}

QString CDebug::fileName() const
{
    return m_fileName;
}

void CDebug::WriteRaw(const char* data, qsizetype length)
{
    if (!isOpen() || length <= 0)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // One write per line. A failed or short write (a full disk) never stops the program, but the
    // torn line is ended before the next one, so every later line reads whole.
    if (m_torn) {
        QByteArray mended;
        mended.reserve(length + 2);
        // With a torn line pending, a 5-byte line "abc\r\n" goes out as 7 bytes, "\r\nabc\r\n".
        mended.append("\r\n", 2).append(data, length);
        // Whatever part of it went out, the file does not end on a line end until all of it did.
        m_torn = Platform::writeFile(m_file, mended.constData(), mended.size()) < mended.size();
        return;
    }
    // Nothing written leaves the file ending where the last whole line ended.
    const qint64 written = Platform::writeFile(m_file, data, length);
    // Example: 40 bytes asked, 25 written gives torn; 0 or a failure leaves it false.
    m_torn = written > 0 && written < length;
}

void CDebug::WriteLine(const QByteArray& text)
{
    WriteLines(QList<QByteArray>{text});
}

void CDebug::WriteLines(const QList<QByteArray>& texts)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The observer runs under m_lock, which is not recursive, so an observer must not write to
        // this log.
        if (m_observer) {
            for (const QByteArray& text : texts)
                m_observer(text);
        }
    }
    if (!isOpen() || texts.isEmpty())
        return;
    const QTime now = QTime::currentTime();
    char head[64];
    // The head looks like "(09:05:03:007 0x1A2B) "; n is its length.
    const int n = std::snprintf(head, sizeof head, "(%02d:%02d:%02d:%03d 0x%llX) ", now.hour(), now.minute(), now.second(),
                                now.msec(), static_cast<unsigned long long>(Platform::currentThreadId()));
    QByteArray lines;
    qsizetype size = 0;
    for (const QByteArray& text : texts)
        size += n + text.size() + 2;
    lines.reserve(size);
    for (const QByteArray& text : texts)
        lines.append(head, n).append(text).append("\r\n");
    WriteRaw(lines.constData(), lines.size());
}

CDebug& DebugLog()
{
    // Built on first call; C++ makes that first construction happen once even with several
    // threads.
    static CDebug log(Platform::programFilePath());
    return log;
}

namespace {
// Opens the program's log during static initialisation, so that start-up failures are logged.
const bool g_logOpened = (DebugLog(), true);
} // namespace

void LogPrintf(const char* format, ...)
{
    if (!DebugLog().wanted())
        return;
    QByteArray text;
    if (format) {
        va_list args;
        va_start(args, format);
        va_list copy;
        va_copy(copy, args);
        // vsnprintf consumes a va_list, so the length is measured on a copy and args is kept for
        // the real formatting.
        const int needed = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        // A result of zero length or a formatting error leaves text empty, still written as a
        // stamped line.
        if (needed > 0) {
            std::vector<char> buf(size_t(needed) + 1);
            if (std::vsnprintf(buf.data(), buf.size(), format, args) == needed)
                text = QByteArray(buf.data(), needed);
        }
        va_end(args);
    }
    DebugLog().WriteLine(text);
}
