#include "app/core/Udebug.h"

#include "app/core/Uplatform.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <cstdarg>
#include <cstdio>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

struct LogNames
{
    QString dir;  // with trailing separator
    QString base; // program file name without extension
};

LogNames splitProgramPath(const QString& programPath)
{
    const QFileInfo info(programPath);
    LogNames names;
    names.dir = info.path() + QLatin1Char('/');
    const int dot = info.fileName().lastIndexOf(QLatin1Char('.'));
    names.base = dot > 0 ? info.fileName().left(dot) : info.fileName();
    return names;
}

#ifndef Q_OS_WIN
// Opens for reading and writing and takes an exclusive advisory lock: other copies of the program
// may read the log but not write to it, and move on to an overflow file instead.
int openLocked(const QString& path, bool createNew)
{
    const QByteArray native = QFile::encodeName(path);
    const int flags = O_RDWR | O_CLOEXEC | (createNew ? (O_CREAT | O_EXCL) : 0);
    const int fd = ::open(native.constData(), flags, 0644);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
#endif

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
    if (!QFileInfo::exists(mainName))
        return;

#ifdef Q_OS_WIN
    auto openShared = [](const QString& path, DWORD disposition) -> void* {
        HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                               nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        return h == INVALID_HANDLE_VALUE ? nullptr : h;
    };
    void* handle = openShared(mainName, OPEN_EXISTING);
    QString used = mainName;
    for (int i = 0; !handle && i < 100; ++i) {
        used = overflowLogName(programPath, i);
        handle = openShared(used, CREATE_NEW);
    }
    if (!handle)
        return;
    if (SetFilePointer(handle, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
        CloseHandle(handle);
        return;
    }
    m_handle = handle;
#else
    int fd = openLocked(mainName, false);
    QString used = mainName;
    for (int i = 0; fd < 0 && i < 100; ++i) {
        used = overflowLogName(programPath, i);
        fd = openLocked(used, true);
    }
    if (fd < 0)
        return;
    if (::lseek(fd, 0, SEEK_END) < 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
#endif
    m_fileName = used;
    WriteRaw("\r\n", 2);
    WriteLine("== START LOG ==");
}

void CDebug::close()
{
#ifdef Q_OS_WIN
    if (m_handle) {
        CloseHandle(static_cast<HANDLE>(m_handle));
        m_handle = nullptr;
    }
#else
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
#endif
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
}

bool CDebug::isOpen() const
{
#ifdef Q_OS_WIN
    return m_handle != nullptr;
#else
    return m_fd >= 0;
#endif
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
#ifdef Q_OS_WIN
    DWORD written = 0;
    WriteFile(static_cast<HANDLE>(m_handle), data, DWORD(length), &written, nullptr);
#else
    // One write per line; a short or failed write is ignored, as the log must never stop the program.
    const ssize_t ignored = ::write(m_fd, data, size_t(length));
    (void)ignored;
#endif
}

void CDebug::WriteLine(const QByteArray& text)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_observer)
            m_observer(text);
    }
    if (!isOpen())
        return;
    const QTime now = QTime::currentTime();
    char head[64];
    const int n = std::snprintf(head, sizeof head, "(%02d:%02d:%02d:%03d 0x%llX) ", now.hour(), now.minute(), now.second(),
                                now.msec(), static_cast<unsigned long long>(Platform::currentThreadId()));
    QByteArray line;
    line.reserve(n + text.size() + 2);
    line.append(head, n).append(text).append("\r\n");
    WriteRaw(line.constData(), line.size());
}

CDebug& DebugLog()
{
    static CDebug log(Platform::programFilePath());
    return log;
}

namespace {
// Opens the program's log during static initialisation, so that start-up failures are logged.
const bool g_logOpened = (DebugLog(), true);
} // namespace

void LogPrintf(const char* format, ...)
{
    QByteArray text;
    if (format) {
        va_list args;
        va_start(args, format);
        va_list copy;
        va_copy(copy, args);
        const int needed = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (needed > 0) {
            std::vector<char> buf(size_t(needed) + 1);
            if (std::vsnprintf(buf.data(), buf.size(), format, args) == needed)
                text = QByteArray(buf.data(), needed);
        }
        va_end(args);
    }
    DebugLog().WriteLine(text);
}
