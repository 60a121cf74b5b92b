#pragma once
// The few services of the operating system the program needs, behind one small interface so the
// rest of the program is the same on every system. One implementation file per system.

#include <QString>

namespace Platform {

// Full path of the running program file. Tests may point it at a prepared folder.
QString programFilePath();
void setProgramFilePath(const QString& path);

// Numeric ID of the calling thread, as the log shows it.
quint64 currentThreadId();

} // namespace Platform

// A system-wide named lock, held for the life of the process. The system releases it when the
// process ends, however it ends, so a crashed copy never blocks the next start.
class CNamedMutex
{
public:
    enum Result { Created, AlreadyExists, Failed };

    CNamedMutex() = default;
    ~CNamedMutex();
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    Result create(const QString& name);
    void close();
    bool isHeld() const;

private:
#ifdef Q_OS_WIN
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

// Opening files and addresses with the programs the user has chosen for them, and looking at other
// programs' windows. Tests replace it with a recording fake.
class IShell
{
public:
    virtual ~IShell() = default;
    // Opens a file, folder or address as a double click would; a program file is started.
    virtual bool openDocument(const QString& target) = 0;
    // Whether a program is registered to open this file.
    virtual bool hasProgramFor(const QString& file) = 0;
    // Whether any top-level window on the desktop has exactly this title.
    virtual bool topLevelWindowExists(const QString& title) = 0;
};

IShell& Shell();
// Replaces the shell for tests; null restores the system's. The caller keeps ownership.
void SetShell(IShell* shell);
