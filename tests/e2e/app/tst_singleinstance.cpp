// The real program started twice from one folder: the second copy leaves at once with status 0 and
// says why in an overflow log; a copy with another product name runs alongside.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Starts the real program as separate processes, each from its own temporary folder holding a copy
// of the binary, an empty log file and a settings file whose product name includes this test's
// process id. programEnvironment and start give every copy the same private TMPDIR, no
// XDG_RUNTIME_DIR, QLM_ADAPTERS set to lo and, through start only, the offscreen platform. A test
// starts a second copy only once holdsInstanceLock sees the first holding its lock. It then reads
// the log files, checking the exit status and the last FAIL line. stop ends every copy still
// running: first politely, then by force.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program folder: a copy of the program, an empty log file and optional settings.
struct ProgramFolder
{
    QTemporaryDir dir;
    QString program;
    explicit ProgramFolder(const QByteArray& ini = QByteArray())
    {
        program = dir.filePath(QStringLiteral("QLMSetup"));
        // Owner-execute is added to whatever permissions the copy ends up with, so the copy can be
        // started as a program.
        QFile::copy(QStringLiteral(QLM_PROGRAM), program);
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        QFile log(dir.filePath(QStringLiteral("QLMSetup.Log")));
        log.open(QIODevice::WriteOnly);
        // An empty ini leaves the folder without a settings file.
        if (!ini.isEmpty()) {
            QFile f(dir.filePath(QStringLiteral("QLMSetup.ini")));
            f.open(QIODevice::WriteOnly);
            f.write(ini);
        }
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

// Whether the process has its single-instance lock open (the lock is taken right after opening).
bool holdsInstanceLock(const QProcess& p)
{
    // Before the process has started, processId() is 0, and /proc/0/fd does not exist; the list is
    // then empty and the answer is false.
    const QString fdDir = QStringLiteral("/proc/%1/fd").arg(p.processId());
    // QDir::System is included so that links to sockets and other non-file targets, which count as
    // broken links, are listed along with the rest.
    const QStringList fds = QDir(fdDir).entryList(QDir::Files | QDir::System);
    for (const QString& fd : fds) {
        if (QFile::symLinkTarget(fdDir + QLatin1Char('/') + fd).contains(QLatin1String("/qlmsetup-")))
            return true;
    }
    return false;
}

// A temporary folder of this test's own, so that copies started by others on the machine never
// meet these.
QString privateTemp()
{
    // The folder is created on the first call and kept until the test program ends, so every copy
    // started by this run shares one TMPDIR.
    static QTemporaryDir dir;
    return dir.path();
}

QProcessEnvironment programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), privateTemp());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("QLM_ADAPTERS"), QStringLiteral("lo"));
    return env;
}

void start(QProcess& p, const QString& program)
{
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProgram(program);
    p.start();
}

void stop(QProcess& p)
{
    // terminate() gives the copy up to 5 s to end on its own; only then is it killed.
    if (p.state() != QProcess::NotRunning) {
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondCopyLeavesQuietly()
    {
        // The product name carries this test's pid, so the name differs from that of any copy
        // started by another test run.
        ProgramFolder folder("[Product]\nShortName=QLM-test-" + QByteArray::number(QCoreApplication::applicationPid()) + "\n");
        QProcess first;
        start(first, folder.program);
        QVERIFY(first.waitForStarted());
        // Waiting for the lock keeps the second copy from racing the first for it.
        QTRY_VERIFY_WITH_TIMEOUT(holdsInstanceLock(first), 10000);

        QProcess second;
        start(second, folder.program);
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        const QByteArray main = readAll(folder.path(QStringLiteral("QLMSetup.Log")));
        // The refused second copy must not write into the first copy's log; its START and FAIL
        // lines go to the overflow log QLMSetup_000.Log instead.
        QVERIFY(main.startsWith("\r\n("));
        QVERIFY(main.contains("== START LOG ==\r\n"));
        QVERIFY(!main.contains("FAIL"));
        const QByteArray overflow = readAll(folder.path(QStringLiteral("QLMSetup_000.Log")));
        QVERIFY2(overflow.contains("== START LOG =="), overflow.constData());
        QVERIFY2(overflow.endsWith(") FAIL another instance is running\r\n"), overflow.constData());
        stop(first);
    }

    void anotherProductNameRunsAlongside()
    {
        const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
        ProgramFolder a("[Product]\nShortName=QLM-a-" + pid + "\n");
        ProgramFolder b("[Product]\nShortName=QLM-b-" + pid + "\n");
        QProcess first, second;
        start(first, a.program);
        start(second, b.program);
        QTRY_VERIFY_WITH_TIMEOUT(holdsInstanceLock(first), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(holdsInstanceLock(second), 10000);
        QCOMPARE(first.state(), QProcess::Running);
        // b is not refused, so it writes no overflow log; the lock is bound to the product name,
        // not shared by all copies.
        QVERIFY(!QFile::exists(b.path(QStringLiteral("QLMSetup_000.Log"))));
        stop(first);
        stop(second);
    }

    void noScreenEndsQuietlyWithZero()
    {
        ProgramFolder folder("[Product]\nShortName=QLM-noscreen-" + QByteArray::number(QCoreApplication::applicationPid()) + "\n");
        QProcess p;
        QProcessEnvironment env = programEnvironment();
        // With none of the three variables set, the program finds no display at all and must say
        // so in its log instead of failing.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        p.setProcessEnvironment(env);
        p.start(folder.program, {});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(readAll(folder.path(QStringLiteral("QLMSetup.Log"))).endsWith(") FAIL no display\r\n"));
    }

    void windowSystemThatCannotStartEndsWithZero_data()
    {
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, empty for none
        QTest::addColumn<QString>("display");  // DISPLAY
        // A display number nobody serves.
        int unused = 900;
        // An X socket present for a number means a server may serve it; for example, if X900
        // exists, the loop tries X901 next.
        while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
            ++unused;
        QTest::newRow("unknown platform") << QStringLiteral("nonesuch") << QString();
        QTest::newRow("screen that does not answer") << QString() << QStringLiteral(":%1").arg(unused);
    }
    void windowSystemThatCannotStartEndsWithZero()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        ProgramFolder folder("[Product]\nShortName=QLM-nows-" + QByteArray::number(QCoreApplication::applicationPid()) + "\n");
        QProcess p;
        QProcessEnvironment env = programEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (!platform.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        p.setProcessEnvironment(env);
        p.start(folder.program, {});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const QByteArray log = readAll(folder.path(QStringLiteral("QLMSetup.Log")));
        // The log ends in "\r\n", so splitting on '\n' leaves an empty last element; the last real
        // line is lines[size-2], and size >= 2 makes sure it exists.
        const QList<QByteArray> lines = log.split('\n');
        QVERIFY2(lines.size() >= 2 && lines[lines.size() - 2].contains(") FAIL window system: "), log.constData());
    }

    void aKilledCopyDoesNotBlockTheNext()
    {
        ProgramFolder folder("[Product]\nShortName=QLM-kill-" + QByteArray::number(QCoreApplication::applicationPid()) + "\n");
        QProcess first;
        start(first, folder.program);
        QTRY_VERIFY_WITH_TIMEOUT(holdsInstanceLock(first), 10000);
        // kill() ends the copy without giving it a chance to clean up. The next copy must still
        // get the lock and write no overflow log, so a dead holder blocks nobody.
        first.kill();
        QVERIFY(first.waitForFinished(5000));

        QProcess next;
        start(next, folder.program);
        QTRY_VERIFY_WITH_TIMEOUT(holdsInstanceLock(next), 10000);
        QVERIFY(!QFile::exists(folder.path(QStringLiteral("QLMSetup_000.Log"))));
        stop(next);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
