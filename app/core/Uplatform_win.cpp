/*
 * Supplies the Windows side of the platform interface: the program path, thread ID, console
 * password prompt, shared log files, file stamps, the per-user single-instance lock and the shell,
 * each through the system's wide-character calls on the UTF-16 data of Qt strings. Paths go to the
 * system with backslashes and come back with forward slashes. Shell() hands out the system shell
 * unless SetShell has installed a replacement, and writeFile goes through the writer set by
 * setFileWriter when there is one. A CNamedMutex holds its lock through a kernel mutex handle that
 * stays open until close() or destruction.
 */
#include "app/core/Uplatform.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <windows.h>
#include <sddl.h>
#include <shellapi.h>

#include <iterator>

namespace {
// Empty until programFilePath fills it on first use or setProgramFilePath sets it; when it is
// empty, the next programFilePath call reads the system's path again.
QString& programPathOverride()
{
    static QString path;
    return path;
}

class WindowsShell : public IShell
{
public:
    bool openDocument(const QString& target) override
    {
        // ShellExecuteW returns a value above 32 on success and a code of 32 or less on failure,
        // so only larger values count as opened.
        const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(target.utf16()),
                                                                    nullptr, nullptr, SW_SHOWNORMAL));
        return result > 32;
    }

    bool startProgram(const QString& file) override
    {
        // The shell starts a program file when it is opened.
        return openDocument(file);
    }

    bool hasProgramFor(const QString& file) override
    {
        wchar_t exe[MAX_PATH] = {};
        // FindExecutableW is given a default folder along with the file; only the SE_ERR_NOASSOC
        // answer counts as having no program.
        const auto result = reinterpret_cast<INT_PTR>(
            FindExecutableW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(file).utf16()), L"C:\\", exe));
        return result != SE_ERR_NOASSOC;
    }

    void findTopLevelWindow(const QString& title, QObject* context, std::function<void(bool)> answer) override
    {
        if (!context)
            return;
        // A look-up in the window manager's own list: quick, but answered like everywhere else.
        const bool found = FindWindowW(nullptr, reinterpret_cast<LPCWSTR>(title.utf16())) != nullptr;
        // Even this immediate answer goes through the event loop, so callers get it only after
        // findTopLevelWindow has returned, and never once context has been destroyed.
        QTimer::singleShot(0, context, [answer, found] { answer(found); });
    }
};

WindowsShell g_systemShell;
IShell* g_shell = nullptr;

// Empty until setFileWriter installs a replacement; while it is empty, writeFile makes the system
// call itself.
Platform::FileWriter& fileWriter()
{
    static Platform::FileWriter writer;
    return writer;
}

// FILETIME splits a 64-bit count of 100 ns units into two halves; for example, high 0 and low 10
// give 10 units, which is 1000 ns. Stamps are only compared for equality, so the epoch does not
// matter.
qint64 fileTimeNs(const FILETIME& t)
{
    // 100 ns units.
    return ((qint64(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 100;
}
} // namespace

namespace Platform {

QString programFilePath()
{
    QString& path = programPathOverride();
    // The override doubles as a cache: the first read stores the system's path there, so later
    // calls skip the system call.
    if (path.isEmpty()) {
        wchar_t buf[MAX_PATH] = {};
        // A null module means the running program's own file; n is the count of characters copied,
        // so the string stops before the unused part of the buffer.
        const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
        path = QDir::fromNativeSeparators(QString::fromWCharArray(buf, int(n)));
    }
    return path;
}

void setProgramFilePath(const QString& path)
{
    programPathOverride() = path;
}

quint64 currentThreadId()
{
    return GetCurrentThreadId();
}

QString missingWindowSystem()
{
    // The desktop is always there for a program the user starts.
    return QString();
}

bool endWithParent()
{
    // Windows ends a child with its parent only through a job object the parent sets up.
    return false;
}

bool readSecretFromTerminal(const QString& prompt, QString& secret)
{
    // CONIN$ and CONOUT$ name the process's console even when standard input and output are
    // redirected; without a console the open fails and false is returned.
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return false;
    HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    // Echo is switched off while line input stays on, so ReadConsoleW returns whole lines without
    // showing the typed characters; the saved mode is put back after reading.
    DWORD saved = 0;
    const bool haveMode = GetConsoleMode(in, &saved) != 0;
    if (haveMode)
        SetConsoleMode(in, (saved & ~DWORD(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT);
    if (out != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteConsoleW(out, prompt.utf16(), DWORD(prompt.size()), &written, nullptr);
    }
    QString line;
    wchar_t buffer[256];
    DWORD read = 0;
    // Reads in chunks of up to 256 characters until a newline arrives or a read fails or returns
    // nothing, so a longer secret is joined from several chunks.
    while (ReadConsoleW(in, buffer, DWORD(std::size(buffer)), &read, nullptr) && read > 0) {
        line += QString::fromWCharArray(buffer, int(read));
        if (line.contains(QLatin1Char('\n')))
            break;
    }
    if (haveMode)
        SetConsoleMode(in, saved);
    if (out != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        // With echo off, the Enter key is not shown either, so the line break is written by hand.
        WriteConsoleW(out, L"\r\n", 2, &written, nullptr);
        CloseHandle(out);
    }
    CloseHandle(in);
    // Only the first line is kept, without its carriage return: typing abc and Enter gives
    // abc\r\n, then abc\r, then abc.
    secret = line.section(QLatin1Char('\n'), 0, 0);
    if (secret.endsWith(QLatin1Char('\r')))
        secret.chop(1);
    return true;
}

FileHandle openSharedFile(const QString& path, bool createNew)
{
    // FILE_SHARE_READ lets other processes open the file for reading only. CREATE_NEW fails when
    // the file already exists, and OPEN_EXISTING fails when it does not.
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ, nullptr, createNew ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? InvalidFile : FileHandle(h);
}

bool seekToEnd(FileHandle file)
{
    if (file == InvalidFile)
        return false;
    // A return of INVALID_SET_FILE_POINTER counts as failure only when GetLastError also reports
    // an error.
    return SetFilePointer(HANDLE(file), 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER || GetLastError() == NO_ERROR;
}

void closeFile(FileHandle file)
{
    if (file != InvalidFile)
        CloseHandle(HANDLE(file));
}

qint64 writeFile(FileHandle file, const char* data, qint64 length)
{
    if (file == InvalidFile)
        return -1;
    if (const FileWriter& writer = fileWriter())
        return writer(file, data, length);
    DWORD written = 0;
    // A call that fails after writing some bytes reports those bytes instead of -1, in line with
    // the short-write count the header promises.
    if (!WriteFile(HANDLE(file), data, DWORD(length), &written, nullptr) && written == 0)
        return -1;
    return qint64(written);
}

FileWriter setFileWriter(FileWriter writer)
{
    // The previous writer is moved out before the new one goes in, so the caller gets it back and
    // can restore it later.
    FileWriter previous = std::move(fileWriter());
    fileWriter() = std::move(writer);
    return previous;
}

FileStamp fileStamp(const QString& path)
{
    FileStamp s;
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Directories and paths that cannot be read give a stamp with exists false and every number
    // zero, so two such stamps compare equal.
    if (!GetFileAttributesExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()), GetFileExInfoStandard, &data)
        || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return s;
    s.exists = true;
    s.size = (qint64(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    s.mtimeNs = fileTimeNs(data.ftLastWriteTime);
    // Here ctimeNs holds the creation time, and fileId stays zero because this call gives no file
    // index.
    s.ctimeNs = fileTimeNs(data.ftCreationTime);
    return s;
}

} // namespace Platform

CNamedMutex::~CNamedMutex()
{
    close();
}

namespace {

// The current user's security identifier as text ("S-1-5-21-..."), or empty when it cannot be read.
QString currentUserSid()
{
    HANDLE token = nullptr;
    // The token is opened for querying only and is closed before returning.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return QString();
    DWORD size = 0;
    // The first call only asks for the needed size; a size of zero skips the second query and
    // leaves the text empty.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(int(size), Qt::Uninitialized);
    QString text;
    if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        LPWSTR sid = nullptr;
        // ConvertSidToStringSidW allocates the text itself, so it is copied first and then freed
        // with LocalFree.
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
            text = QString::fromWCharArray(sid);
            LocalFree(sid);
        }
    }
    CloseHandle(token);
    return text;
}

} // namespace

CNamedMutex::Result CNamedMutex::create(const QString& name)
{
    close();
    // One copy per user: the lock lives in the session's own namespace and carries the user's
    // identifier, so another user can neither hold it nor be stopped by it. A name taken by an
    // object this user may not open (access denied) counts as a failure, never as "running".
    const QString sid = currentUserSid();
    // For example, name App and SID S-1-5-21-1 give Local\App-S-1-5-21-1; without a SID the bare
    // name is used.
    const QString objectName = QStringLiteral("Local\\") + name + (sid.isEmpty() ? QString() : QLatin1Char('-') + sid);
    // The mutex is created without an owner: keeping its handle open is what holds the lock, and
    // the object goes away when its last handle closes, including at process end.
    HANDLE handle = CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(objectName.utf16()));
    if (!handle)
        return Failed;
    // CreateMutexW also succeeds when the object already exists and then opens it, so only the
    // last error tells a new lock from one another copy holds; that extra handle is closed at
    // once.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(handle);
        return AlreadyExists;
    }
    m_handle = qintptr(handle);
    m_location = objectName;
    return Created;
}

void CNamedMutex::close()
{
    // -1 marks that no handle is held, so close can be called again without effect; create and the
    // destructor both call it.
    if (m_handle != -1) {
        CloseHandle(HANDLE(m_handle));
        m_handle = -1;
    }
    m_location.clear();
}

bool CNamedMutex::isHeld() const
{
    return m_handle != -1;
}

IShell& Shell()
{
    // A replacement set by SetShell takes precedence; while none is set, the system shell answers.
    return g_shell ? *g_shell : g_systemShell;
}

IShell* SetShell(IShell* shell)
{
    IShell* previous = g_shell;
    g_shell = shell;
    return previous;
}
