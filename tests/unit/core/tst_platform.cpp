// The platform layer against what other local users and odd files can do: the single-instance lock
// in shared folders, documents with the execute bit, and looking for windows without blocking.

#include "app/core/Uplatform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// Another local user (nobody) doing something in a child process, which keeps what it opened
// until this object goes.
class OtherUser
{
public:
    // `act` runs as that user and may only use system calls; it reports success.
    template <typename Act>
    explicit OtherUser(Act act)
    {
        if (::pipe(m_toChild) != 0 || ::pipe(m_fromChild) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_toChild[1]);
            ::close(m_fromChild[0]);
            const bool ok = ::setgroups(0, nullptr) == 0 && ::setgid(kNogroup) == 0 && ::setuid(kNobody) == 0 && act();
            const char report = ok ? '1' : '0';
            (void)!::write(m_fromChild[1], &report, 1);
            char c;
            (void)!::read(m_toChild[0], &c, 1); // until the parent lets go
            ::_exit(0);
        }
        ::close(m_toChild[0]);
        ::close(m_fromChild[1]);
        char report = '0';
        m_ok = m_pid > 0 && ::read(m_fromChild[0], &report, 1) == 1 && report == '1';
    }
    ~OtherUser()
    {
        ::close(m_toChild[1]);
        ::close(m_fromChild[0]);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    bool ok() const { return m_ok; }

private:
    int m_toChild[2] = {-1, -1};
    int m_fromChild[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_ok = false;
};

bool holdLocked(const char* path)
{
    const int fd = ::open(path, O_RDWR | O_CREAT, 0666);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

QByteArray lockFileName(const QString& mutexName)
{
    return "qlmsetup-" + QCryptographicHash::hash(mutexName.toUtf8(), QCryptographicHash::Sha1).toHex().left(24) + ".lock";
}

bool ownedByUsAndPrivate(const QString& folder)
{
    struct stat st;
    return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 077) == 0;
}

void writeScript(const QString& path, const QByteArray& body)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("#!/bin/sh\n" + body);
    f.close();
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

// Puts an environment variable back when the scope ends.
class EnvGuard
{
public:
    EnvGuard(const char* name, const QByteArray& value, bool unset = false)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (unset)
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT

private:
    // A shared temporary folder like /tmp, and a home of our own, for one test.
    struct Folders
    {
        QTemporaryDir shared;
        QTemporaryDir home;
        EnvGuard tmp{"TMPDIR", QFile::encodeName(shared.path())};
        EnvGuard homeVar{"HOME", QFile::encodeName(home.path())};
        EnvGuard runtime{"XDG_RUNTIME_DIR", QByteArray(), true};
        explicit Folders(mode_t sharedMode) { ::chmod(QFile::encodeName(shared.path()).constData(), sharedMode); }
        QByteArray sharedPath(const QByteArray& name) const { return QFile::encodeName(shared.path()) + '/' + name; }
    };

    static QString uniqueName(const char* what)
    {
        return QStringLiteral("QLM-%1-%2_Mutex").arg(QString::fromLatin1(what)).arg(QCoreApplication::applicationPid());
    }

private slots:
    void lockCannotBeSquattedByAnotherUser()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to act as another user");
        Folders folders(01777);
        const QString name = uniqueName("squat");
        const QByteArray file = lockFileName(name);
        // The other user takes every name in the shared folder a lock of ours could have: the
        // lock file itself, and a folder named after our user with the lock inside.
        const QByteArray flat = folders.sharedPath("qlmsetup-" + QByteArray::number(::geteuid()) + "-" + file.mid(9));
        const QByteArray folder = folders.sharedPath("qlmsetup-" + QByteArray::number(::geteuid()));
        const QByteArray inside = folder + '/' + file;
        OtherUser squatter([&] {
            return holdLocked(flat.constData()) && ::mkdir(folder.constData(), 0777) == 0 && ::chmod(folder.constData(), 0777) == 0
                && holdLocked(inside.constData());
        });
        QVERIFY(squatter.ok());

        CNamedMutex first;
        QCOMPARE(first.create(name), CNamedMutex::Created);
        QVERIFY2(ownedByUsAndPrivate(QFileInfo(first.location()).path()), qPrintable(first.location()));
        // The single-instance rule still holds among our own copies.
        CNamedMutex second;
        QCOMPARE(second.create(name), CNamedMutex::AlreadyExists);
        first.close();
        QCOMPARE(second.create(name), CNamedMutex::Created);
    }

    void lockNeverFollowsAPlantedLink()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to act as another user");
        // Without the system's protection of links in sticky folders, as on many systems.
        Folders folders(0777);
        const QString name = uniqueName("link");
        const QByteArray file = lockFileName(name);
        const QByteArray trap = folders.sharedPath("trap");
        const QByteArray victim = folders.sharedPath("victim");
        const QByteArray flat = folders.sharedPath("qlmsetup-" + QByteArray::number(::geteuid()) + "-" + file.mid(9));
        const QByteArray folder = folders.sharedPath("qlmsetup-" + QByteArray::number(::geteuid()));
        OtherUser planter([&] {
            return ::mkdir(trap.constData(), 0777) == 0 && ::chmod(trap.constData(), 0777) == 0 && ::symlink(victim.constData(), flat.constData()) == 0
                && ::symlink(trap.constData(), folder.constData()) == 0;
        });
        QVERIFY(planter.ok());

        CNamedMutex lock;
        QCOMPARE(lock.create(name), CNamedMutex::Created);
        QVERIFY2(!QFileInfo::exists(QFile::decodeName(victim)), "a file was created where the link pointed");
        QCOMPARE(QDir(QFile::decodeName(trap)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QVERIFY(!QFileInfo(lock.location()).isSymLink());
        QVERIFY2(ownedByUsAndPrivate(QFileInfo(lock.location()).path()), qPrintable(lock.location()));
    }

    void lockPlaces_data()
    {
        QTest::addColumn<int>("runtimeMode"); // of the XDG_RUNTIME_DIR folder
        QTest::addColumn<bool>("inRuntime");
        QTest::newRow("the session's private runtime folder") << 0700 << true;
        QTest::newRow("a runtime folder others may write is not used") << 0777 << false;
    }
    void lockPlaces()
    {
        QFETCH(int, runtimeMode);
        QFETCH(bool, inRuntime);
        Folders folders(01777);
        QTemporaryDir runtime;
        ::chmod(QFile::encodeName(runtime.path()).constData(), mode_t(runtimeMode));
        EnvGuard runtimeVar("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        CNamedMutex lock;
        QCOMPARE(lock.create(uniqueName("place")), CNamedMutex::Created);
        QCOMPARE(QFileInfo(lock.location()).path() == runtime.path(), inRuntime);
        QVERIFY2(!lock.location().startsWith(folders.shared.path() + QLatin1Char('/') + QLatin1String("qlmsetup-"))
                     || ownedByUsAndPrivate(QFileInfo(lock.location()).path()),
                 qPrintable(lock.location()));
    }

    void documentWithExecuteBitIsOpenedNotRun()
    {
        QTemporaryDir dir;
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        const QString openedLog = dir.filePath(QStringLiteral("opened.txt"));
        const QString ranMarker = dir.filePath(QStringLiteral("ran.txt"));
        // The associated-program helper only notes what it was asked to open.
        writeScript(bin + QStringLiteral("/xdg-open"), "printf '%s' \"$1\" > '" + QFile::encodeName(openedLog) + "'\n");
        EnvGuard path("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
        // A user guide copied from a USB stick: every file carries the execute bit.
        const QString guide = dir.filePath(QStringLiteral("Guide.pdf"));
        writeScript(guide, "touch '" + QFile::encodeName(ranMarker) + "'\n");

        QVERIFY(Shell().openDocument(guide));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(openedLog) && QFileInfo(openedLog).size() > 0, 10000);
        QFile log(openedLog);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(log.readAll()), guide);
        QVERIFY2(!QFileInfo::exists(ranMarker), "the document was run as a program");

        // A missing document is not handed on.
        QVERIFY(!Shell().openDocument(dir.filePath(QStringLiteral("absent.pdf"))));
    }

    void installerIsStartedAsAProgram()
    {
        QTemporaryDir dir;
        const QString ranMarker = dir.filePath(QStringLiteral("ran.txt"));
        const QString installer = dir.filePath(QStringLiteral("setup.run"));
        writeScript(installer, "touch '" + QFile::encodeName(ranMarker) + "'\n");
        QVERIFY(Shell().startProgram(installer));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ranMarker), 10000);
        QVERIFY(!Shell().startProgram(dir.filePath(QStringLiteral("absent.run"))));
    }

    void windowLookDoesNotBlockTheCaller_data()
    {
        QTest::addColumn<QByteArray>("answer"); // what the window tool prints once let go
        QTest::addColumn<bool>("found");
        QTest::newRow("window present") << QByteArray("echo 4194305") << true;
        QTest::newRow("no such window") << QByteArray("exit 1") << false;
    }
    void windowLookDoesNotBlockTheCaller()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, found);
        QTemporaryDir dir;
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        const QByteArray release = QFile::encodeName(dir.filePath(QStringLiteral("release")));
        const QByteArray asked = QFile::encodeName(dir.filePath(QStringLiteral("asked")));
        // A window tool that answers only when the test lets it, as a busy X server might.
        writeScript(bin + QStringLiteral("/xdotool"),
                    "printf '%s' \"$*\" > '" + asked + "'\nwhile [ ! -e '" + release + "' ]; do sleep 0.02; done\n" + answer + "\n");
        EnvGuard path("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));

        QObject context;
        int answers = 0;
        bool result = !found;
        QElapsedTimer clock;
        clock.start();
        Shell().findTopLevelWindow(QStringLiteral("Adobe Reader 7.0.5 - Setup"), &context, [&](bool f) {
            ++answers;
            result = f;
        });
        // The caller goes on at once; the answer comes through the event loop.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("blocked %1 ms").arg(clock.elapsed())));
        QCOMPARE(answers, 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QFile::decodeName(asked)), 10000);
        QFile f(QFile::decodeName(release));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 10000);
        QCOMPARE(result, found);
        QFile a(QFile::decodeName(asked));
        QVERIFY(a.open(QIODevice::ReadOnly));
        // The whole title, and nothing but it.
        const QByteArray pattern = a.readAll();
        QVERIFY2(pattern.startsWith("search --name ^Adobe") && pattern.endsWith("Setup$"), pattern.constData());
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
