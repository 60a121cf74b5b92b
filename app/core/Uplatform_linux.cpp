#include "app/core/Uplatform.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

namespace {
QString& programPathOverride()
{
    static QString path;
    return path;
}

QString readSelfExe()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return QString();
    return QString::fromLocal8Bit(buf, int(n));
}

// A helper program that hangs is given up after this long.
constexpr int kHelperLimitMs = 3000;

// Runs a short helper program and returns its standard output, or an empty text on any failure.
QByteArray runQuiet(const QString& program, const QStringList& args)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return QByteArray();
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, args, QIODevice::ReadOnly);
    if (!process.waitForFinished(kHelperLimitMs)) {
        process.kill();
        process.waitForFinished(500);
        return QByteArray();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput().trimmed();
}

bool isAddress(const QString& target)
{
    // One-letter schemes are drive letters of Windows paths, not addresses.
    return QUrl(target).scheme().size() > 1;
}

bool openWithAssociatedProgram(const QString& target)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

class LinuxShell : public IShell
{
public:
    bool openDocument(const QString& target) override
    {
        if (isAddress(target))
            return openWithAssociatedProgram(target);
        // Files copied from removable media often carry the execute bit; a document is still a
        // document and goes to the program registered for its type.
        const QFileInfo info(target);
        if (!info.exists())
            return false;
        return openWithAssociatedProgram(info.absoluteFilePath());
    }

    bool startProgram(const QString& file) override
    {
        const QFileInfo info(file);
        if (!info.isFile())
            return false;
        if (info.isExecutable())
            return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
        // A program of another system (an installer for Windows) runs only where a program is
        // registered for its type.
        return openWithAssociatedProgram(info.absoluteFilePath());
    }

    bool hasProgramFor(const QString& file) override
    {
        const QByteArray type = runQuiet(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), file});
        if (type.isEmpty())
            return false;
        const QByteArray app = runQuiet(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(type)});
        return !app.isEmpty();
    }

    void findTopLevelWindow(const QString& title, QObject* context, std::function<void(bool)> answer) override
    {
        if (!context)
            return;
        // Other programs' windows are only visible through the window system's own tools. The
        // helper runs beside the event loop, which goes on while it looks.
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            QTimer::singleShot(0, context, [answer] { answer(false); });
            return;
        }
        auto* process = new QProcess(context);
        process->setStandardInputFile(QProcess::nullDevice());
        auto done = std::make_shared<bool>(false);
        auto finish = [process, answer, done](bool found) {
            if (*done)
                return;
            *done = true;
            process->deleteLater();
            answer(found);
        };
        QObject::connect(process, &QProcess::finished, context, [process, finish](int code, QProcess::ExitStatus status) {
            finish(status == QProcess::NormalExit && code == 0 && !process->readAllStandardOutput().trimmed().isEmpty());
        });
        QObject::connect(process, &QProcess::errorOccurred, context, [finish](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                finish(false);
        });
        QTimer::singleShot(kHelperLimitMs, process, [process] { process->kill(); });
        process->start(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--name"),
                        QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')},
                       QIODevice::ReadOnly);
    }
};

LinuxShell g_systemShell;
IShell* g_shell = nullptr;

Platform::FileWriter& fileWriter()
{
    static Platform::FileWriter writer;
    return writer;
}

// A folder only this user can change: a real directory (not a link to one), owned by the user, and
// not writable by the group or others. Checked on the open folder itself, so it cannot be swapped
// between the check and the use. Returns the open folder, or -1.
int openPrivateFolder(const QByteArray& path)
{
    if (path.isEmpty())
        return -1;
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int makePrivateFolder(const QByteArray& path)
{
    if (path.isEmpty())
        return -1;
    // An existing folder is taken only if it passes the check; a squatter's folder does not.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return -1;
    return openPrivateFolder(path);
}

// The places the single-instance lock may live, most private first: the session's own runtime
// folder, a folder of the user's in the temporary folder, and one in the user's home. The shared
// temporary folder itself is never used: any user could hold or plant a file there.
int openLockFolder(QString& where)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const int fd = openPrivateFolder(runtime);
        if (fd >= 0) {
            where = QFile::decodeName(runtime);
            return fd;
        }
    }
    const QString temp = QDir::tempPath() + QStringLiteral("/qlmsetup-%1").arg(::geteuid());
    int fd = makePrivateFolder(QFile::encodeName(temp));
    if (fd >= 0) {
        where = temp;
        return fd;
    }
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty() && home.startsWith('/')) {
        const QByteArray cache = home + "/.cache";
        ::mkdir(cache.constData(), 0700);
        const QByteArray own = cache + "/qlmsetup";
        fd = makePrivateFolder(own);
        if (fd >= 0) {
            where = QFile::decodeName(own);
            return fd;
        }
    }
    return -1;
}

} // namespace

namespace Platform {

QString programFilePath()
{
    QString& path = programPathOverride();
    if (path.isEmpty())
        path = readSelfExe();
    return path;
}

void setProgramFilePath(const QString& path)
{
    programPathOverride() = path;
}

quint64 currentThreadId()
{
    return quint64(::syscall(SYS_gettid));
}

QString missingWindowSystem()
{
    // Without any screen named, the window system library would end the process at once.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("no display");
    return QString();
}

bool endWithParent()
{
    return ::prctl(PR_SET_PDEATHSIG, SIGTERM) == 0;
}

bool readSecretFromTerminal(const QString& prompt, QString& secret)
{
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios saved{};
    const bool haveTerm = ::tcgetattr(fd, &saved) == 0;
    if (haveTerm) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    const QByteArray p = prompt.toLocal8Bit();
    (void)!::write(fd, p.constData(), size_t(p.size()));
    QByteArray line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line.append(c);
    if (haveTerm)
        ::tcsetattr(fd, TCSAFLUSH, &saved);
    ::close(fd);
    if (line.endsWith('\r'))
        line.chop(1);
    secret = QString::fromLocal8Bit(line);
    return true;
}

FileHandle openSharedFile(const QString& path, bool createNew)
{
    const QByteArray native = QFile::encodeName(path);
    const int flags = O_RDWR | O_CLOEXEC | (createNew ? (O_CREAT | O_EXCL) : 0);
    const int fd = ::open(native.constData(), flags, 0644);
    if (fd < 0)
        return InvalidFile;
    // An exclusive advisory lock: other copies of the program may read the file but not write to
    // it, and move on to another file instead.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return InvalidFile;
    }
    return fd;
}

bool seekToEnd(FileHandle file)
{
    return file != InvalidFile && ::lseek(int(file), 0, SEEK_END) >= 0;
}

void closeFile(FileHandle file)
{
    if (file != InvalidFile)
        ::close(int(file));
}

qint64 writeFile(FileHandle file, const char* data, qint64 length)
{
    if (file == InvalidFile)
        return -1;
    if (const FileWriter& writer = fileWriter())
        return writer(file, data, length);
    ssize_t n;
    do
        n = ::write(int(file), data, size_t(length));
    while (n < 0 && errno == EINTR);
    return n;
}

FileWriter setFileWriter(FileWriter writer)
{
    FileWriter previous = std::move(fileWriter());
    fileWriter() = std::move(writer);
    return previous;
}

FileStamp fileStamp(const QString& path)
{
    FileStamp s;
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        s.exists = true;
        s.size = st.st_size;
        s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        s.fileId = st.st_ino;
    }
    return s;
}

} // namespace Platform

CNamedMutex::~CNamedMutex()
{
    close();
}

CNamedMutex::Result CNamedMutex::create(const QString& name)
{
    close();
    QString folder;
    const int dir = openLockFolder(folder);
    if (dir < 0)
        return Failed;
    // The name may hold any character; the lock file is named after its digest.
    const QByteArray file = "qlmsetup-" + QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(24) + ".lock";
    const int fd = ::openat(dir, file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    ::close(dir);
    if (fd < 0)
        return Failed;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? AlreadyExists : Failed;
    }
    m_handle = fd;
    m_location = folder + QLatin1Char('/') + QString::fromLatin1(file);
    return Created;
}

void CNamedMutex::close()
{
    if (m_handle >= 0) {
        ::close(int(m_handle));
        m_handle = -1;
    }
    m_location.clear();
}

bool CNamedMutex::isHeld() const
{
    return m_handle >= 0;
}

IShell& Shell()
{
    return g_shell ? *g_shell : g_systemShell;
}

IShell* SetShell(IShell* shell)
{
    IShell* previous = g_shell;
    g_shell = shell;
    return previous;
}
