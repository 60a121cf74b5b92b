#include "app/core/Uplatform.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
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

// Runs a short helper program and returns its standard output, or an empty text on any failure.
QByteArray runQuiet(const QString& program, const QStringList& args, int timeoutMs = 3000)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return QByteArray();
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, args, QIODevice::ReadOnly);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(500);
        return QByteArray();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput().trimmed();
}

class LinuxShell : public IShell
{
public:
    bool openDocument(const QString& target) override
    {
        const QFileInfo info(target);
        if (info.isFile() && info.isExecutable())
            return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
        const bool isAddress = QUrl(target).scheme().size() > 1;
        if (!isAddress && !info.exists())
            return false;
        const QString arg = isAddress ? target : info.absoluteFilePath();
        return QProcess::startDetached(QStringLiteral("xdg-open"), {arg});
    }

    bool hasProgramFor(const QString& file) override
    {
        const QByteArray type = runQuiet(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), file});
        if (type.isEmpty())
            return false;
        const QByteArray app = runQuiet(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(type)});
        return !app.isEmpty();
    }

    bool topLevelWindowExists(const QString& title) override
    {
        // Other programs' windows are only visible through the window system's own tools.
        const QByteArray ids = runQuiet(QStringLiteral("xdotool"),
                                        {QStringLiteral("search"), QStringLiteral("--name"),
                                         QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
        return !ids.isEmpty();
    }
};

LinuxShell g_systemShell;
IShell* g_shell = nullptr;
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

} // namespace Platform

CNamedMutex::~CNamedMutex()
{
    close();
}

CNamedMutex::Result CNamedMutex::create(const QString& name)
{
    close();
    // The name may hold any character; the lock file is named after its digest, per user like the
    // session-local names of the home platform.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(24);
    const QString path = QDir::tempPath() + QStringLiteral("/qlmsetup-%1-%2.lock").arg(::getuid()).arg(QString::fromLatin1(digest));
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? AlreadyExists : Failed;
    }
    m_fd = fd;
    return Created;
}

void CNamedMutex::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool CNamedMutex::isHeld() const
{
    return m_fd >= 0;
}

IShell& Shell()
{
    return g_shell ? *g_shell : g_systemShell;
}

void SetShell(IShell* shell)
{
    g_shell = shell;
}
