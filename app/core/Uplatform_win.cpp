#include "app/core/Uplatform.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>
#include <shellapi.h>

namespace {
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
        const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(target.utf16()),
                                                                    nullptr, nullptr, SW_SHOWNORMAL));
        return result > 32;
    }

    bool hasProgramFor(const QString& file) override
    {
        wchar_t exe[MAX_PATH] = {};
        const auto result = reinterpret_cast<INT_PTR>(
            FindExecutableW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(file).utf16()), L"C:\\", exe));
        return result != SE_ERR_NOASSOC;
    }

    bool topLevelWindowExists(const QString& title) override
    {
        return FindWindowW(nullptr, reinterpret_cast<LPCWSTR>(title.utf16())) != nullptr;
    }
};

WindowsShell g_systemShell;
IShell* g_shell = nullptr;
} // namespace

namespace Platform {

QString programFilePath()
{
    QString& path = programPathOverride();
    if (path.isEmpty()) {
        wchar_t buf[MAX_PATH] = {};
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

} // namespace Platform

CNamedMutex::~CNamedMutex()
{
    close();
}

CNamedMutex::Result CNamedMutex::create(const QString& name)
{
    close();
    HANDLE handle = CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(name.utf16()));
    if (!handle)
        return Failed;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(handle);
        return AlreadyExists;
    }
    m_handle = handle;
    return Created;
}

void CNamedMutex::close()
{
    if (m_handle) {
        CloseHandle(static_cast<HANDLE>(m_handle));
        m_handle = nullptr;
    }
}

bool CNamedMutex::isHeld() const
{
    return m_handle != nullptr;
}

IShell& Shell()
{
    return g_shell ? *g_shell : g_systemShell;
}

void SetShell(IShell* shell)
{
    g_shell = shell;
}
