#pragma once
// The few services of the operating system the program needs, behind one small interface so the
// rest of the program is the same on every system. One implementation file per system.

#include <QString>

#include <functional>

class QObject;

namespace Platform {

// Full path of the running program file. Tests may point it at a prepared folder.
QString programFilePath();
void setProgramFilePath(const QString& path);

// Numeric ID of the calling thread, as the log shows it.
quint64 currentThreadId();

// Why no window system can be reached at all (the log line's text), or empty when one may be there.
// Asked before the window system library starts, which would otherwise end the process.
QString missingWindowSystem();

// Asks the system to end this process when the process that started it ends (a helper started by
// a test must not outlive it). False where the system offers no such request.
bool endWithParent();

// Asks on the user's terminal for a line that is not shown while typed (a password); false when
// the process has no terminal to ask on.
bool readSecretFromTerminal(const QString& prompt, QString& secret);

// Files written by the support log. A handle is a system file handle, InvalidFile when none.
using FileHandle = qintptr;
constexpr FileHandle InvalidFile = -1;

// Opens for reading and writing; other processes may read the file but not write to it while it
// is open. With createNew the file is created and only if no file of that name exists yet;
// without it the file must exist already.
FileHandle openSharedFile(const QString& path, bool createNew);
bool seekToEnd(FileHandle file);
void closeFile(FileHandle file);
// One system write call; the number of bytes written (fewer than asked when the disk is full), or
// -1 on failure.
qint64 writeFile(FileHandle file, const char* data, qint64 length);

// Replaces the system write call behind writeFile (tests: a disk that fills up). An empty
// function restores the system's. Returns the writer in place before.
using FileWriter = std::function<qint64(FileHandle file, const char* data, qint64 length)>;
FileWriter setFileWriter(FileWriter writer);

// What tells that a file changed on disk: equal stamps mean the contents are unchanged.
struct FileStamp
{
    bool exists = false; // a regular file
    qint64 size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    quint64 fileId = 0; // inode or file index
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && size == o.size && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs && fileId == o.fileId;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
FileStamp fileStamp(const QString& path);

} // namespace Platform

// A named lock of the user's session, held for the life of the process. The system releases it
// when the process ends, however it ends, so a crashed copy never blocks the next start. Other
// users can neither hold it nor make it point elsewhere.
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
    // Where the system keeps the lock (for the log and tests); empty for kernel objects.
    QString location() const { return m_location; }

private:
    // The system's handle of the lock (file descriptor or kernel object), -1 when none.
    qintptr m_handle = -1;
    QString m_location;
};

// Opening files and addresses with the programs the user has chosen for them, and looking at other
// programs' windows. Tests replace it with a recording fake.
class IShell
{
public:
    virtual ~IShell() = default;
    // Opens a file, folder or address as a double click would, with the program associated with
    // it. A document is never run as a program, whatever its permissions say.
    virtual bool openDocument(const QString& target) = 0;
    // Starts a program file that is meant to be started (the PDF reader installer).
    virtual bool startProgram(const QString& file) = 0;
    // Whether a program is registered to open this file.
    virtual bool hasProgramFor(const QString& file) = 0;
    // Asks whether any top-level window on the desktop has exactly this title. Returns at once; the
    // answer is handed to `answer` later on the calling thread, and only while `context` lives.
    virtual void findTopLevelWindow(const QString& title, QObject* context, std::function<void(bool found)> answer) = 0;
};

IShell& Shell();
// Replaces the shell for tests; null restores the system's. The caller keeps ownership. Tests set
// it through a guard that puts the previous one back (see tests/common).
IShell* SetShell(IShell* shell);
