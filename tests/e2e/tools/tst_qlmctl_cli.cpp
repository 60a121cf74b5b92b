// qlmctl as a user meets it before any packet leaves: arguments, help, and where the password
// comes from. No network is used: the runs that get past the password are kept off every adapter
// (QLM_ADAPTERS names an interface that does not exist), so they end at "no adapter".

#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The path is joined at compile time from the build's QLM_BIN_DIR, so the tests always run the
// qlmctl of the same build tree.
const QString QLMCTL = QStringLiteral(QLM_BIN_DIR "/qlmctl");

// Starts from the test's own environment so PATH and the like stay intact, then forces the adapter
// list to a name no interface has and drops any QLM_PASSWORD from the caller's shell, which would
// otherwise change which branch every test reaches; tests that need a password add it back
// themselves.
QProcessEnvironment offline()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QLM_ADAPTERS"), QStringLiteral("qlm-none"));
    env.remove(QStringLiteral("QLM_PASSWORD"));
    return env;
}

// Runs qlmctl in a session of its own, so it has no terminal to ask on unless one is given.
struct Run
{
    // Stays -1 when the run timed out or crashed, and no test expects -1, so either case fails the
    // exit-code comparison.
    int code = -1;
    QString out;
    QString err;
};

// The modifier calls setsid() in the child between fork and exec, so the program starts without a
// controlling terminal and cannot open one to prompt on. The tests without a password rely on
// this.
Run runDetached(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] { ::setsid(); });
    p.start(QLMCTL, args);
    Run r;
    // On a 30 s timeout the child is killed and reaped before QProcess goes out of scope, and an
    // empty Run with code -1 is returned.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash is an abnormal exit, and its exit code means nothing, so it is mapped to -1.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace

class TestQlmctlCli : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs one argument list with a piece of text that must appear on stderr. Every row
    // is valid except for the one argument it names, so it fails on that check alone.
    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // A well-formed MAC shared by the rows whose fault lies elsewhere.
        const QString mac = QStringLiteral("02:51:4C:00:00:01");
        QTest::newRow("no command") << QStringList() << QStringLiteral("give exactly one command");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("reboot")} << QStringLiteral("unknown command \"reboot\"");
        QTest::newRow("get without MAC") << QStringList{QStringLiteral("get")} << QStringLiteral("get needs --mac");
        QTest::newRow("MAC of five bytes") << QStringList{QStringLiteral("get"), QStringLiteral("--mac"), QStringLiteral("02:51:4C:00:00")}
                                           << QStringLiteral("--mac takes XX:XX:XX:XX:XX:XX");
        // A password on the command line is refused for get even though get needs one, so the
        // refusal comes from the argument check and not from the password lookup.
        QTest::newRow("password on the command line") << QStringList{QStringLiteral("get"), QStringLiteral("--mac"), mac, QStringLiteral("--password"),
                                                                     QStringLiteral("qovex")}
                                                      << QStringLiteral("--plan, --jobs and --password are for apply only");
        // --json is present to show that a usage error still goes to stderr; badArguments also
        // requires stdout to stay empty.
        QTest::newRow("apply without a plan") << QStringList{QStringLiteral("apply"), QStringLiteral("--json")} << QStringLiteral("apply needs --plan FILE");
        // 0 lies one below the accepted range of 1 to 64.
        QTest::newRow("apply with no jobs") << QStringList{QStringLiteral("apply"), QStringLiteral("--plan"), QStringLiteral("p.csv"), QStringLiteral("--jobs"),
                                                           QStringLiteral("0")}
                                            << QStringLiteral("--jobs takes 1 to 64");
        QTest::newRow("both DHCP and static") << QStringList{QStringLiteral("set-lan"), QStringLiteral("--mac"), mac, QStringLiteral("--dhcp"),
                                                             QStringLiteral("--ip"), QStringLiteral("10.0.0.2")}
                                              << QStringLiteral("either --dhcp or --ip, --mask and --gateway");
        // The last octet 256 is one past the largest a byte holds; mask and gateway are well
        // formed, so only --ip is at fault.
        QTest::newRow("address out of range") << QStringList{QStringLiteral("set-lan"), QStringLiteral("--mac"), mac, QStringLiteral("--ip"),
                                                             QStringLiteral("10.0.0.256"), QStringLiteral("--mask"), QStringLiteral("255.0.0.0"),
                                                             QStringLiteral("--gateway"), QStringLiteral("0.0.0.0")}
                                              << QStringLiteral("--ip takes an IPv4 address");
        // 33 characters is one past the 32 the message allows.
        QTest::newRow("SSID of 33 characters") << QStringList{QStringLiteral("set-wl"), QStringLiteral("--mac"), mac, QStringLiteral("--ssid"),
                                                              QString(33, QLatin1Char('s')), QStringLiteral("--security"), QStringLiteral("none")}
                                               << QStringLiteral("--ssid of 1 to 32 characters");
        // Eleven characters fits neither of the lengths the message names.
        QTest::newRow("WEP key of 11 hex digits") << QStringList{QStringLiteral("set-wl"), QStringLiteral("--mac"), mac, QStringLiteral("--ssid"),
                                                                 QStringLiteral("x"), QStringLiteral("--security"), QStringLiteral("wep"),
                                                                 QStringLiteral("--wep-key"), QStringLiteral("0123456789a")}
                                                  << QStringLiteral("--wep-key takes 5 or 13 characters");
        // 63 'a' plus 'g' makes 64 characters: too long for a pass phrase, and at that length
        // every character must be hex, which 'g' is not.
        QTest::newRow("64 characters, not all hex") << QStringList{QStringLiteral("set-wl"), QStringLiteral("--mac"), mac, QStringLiteral("--ssid"),
                                                                   QStringLiteral("x"), QStringLiteral("--security"), QStringLiteral("wpa-psk"),
                                                                   QStringLiteral("--psk"), QString(63, QLatin1Char('a')) + QLatin1Char('g')}
                                                    << QStringLiteral("--psk takes 8 to 63 characters, or 64 hex digits");
        // ccmp is not among the three names the option takes.
        QTest::newRow("unknown cipher") << QStringList{QStringLiteral("set-wl"), QStringLiteral("--mac"), mac, QStringLiteral("--ssid"), QStringLiteral("x"),
                                                       QStringLiteral("--security"), QStringLiteral("wpa-psk"), QStringLiteral("--psk"),
                                                       QStringLiteral("12345678"), QStringLiteral("--cipher"), QStringLiteral("ccmp")}
                                        << QStringLiteral("--cipher takes tkip, aes or auto");
        // Only digits are allowed, so one letter in an otherwise short PIN is enough to be
        // refused.
        QTest::newRow("PIN with a letter") << QStringList{QStringLiteral("wps-pin"), QStringLiteral("--mac"), mac, QStringLiteral("--pin"), QStringLiteral("1234a")}
                                           << QStringLiteral("--pin of 1 to 8 digits");
        // -1 lies one below the range 0 to 600000.
        QTest::newRow("negative settle time") << QStringList{QStringLiteral("discover"), QStringLiteral("--settle"), QStringLiteral("-1")}
                                              << QStringLiteral("--settle takes 0 to 600000 ms");
    }

    // Usage errors must exit with 2, and nothing may reach stdout. QVERIFY2 prints the whole of
    // stderr when the message is missing.
    void badArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = runDetached(args, offline());
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    // Help exits 0 and prints to stdout. The list checks the six command names and also the
    // environment variable that carries the password.
    void helpListsEveryCommand()
    {
        const Run r = runDetached({QStringLiteral("--help")}, offline());
        QCOMPARE(r.code, 0);
        for (const char* command : {"discover", "get", "set-lan", "set-wl", "wps-pbc", "wps-pin", "QLM_PASSWORD"})
            QVERIFY2(r.out.contains(QLatin1String(command)), command);
    }

    // The password is absent from the environment and setsid() left no terminal, so both sources
    // in the message are unavailable and the run must stop with a usage-style exit 2.
    void noPasswordWithoutTerminal()
    {
        const Run r = runDetached({QStringLiteral("get"), QStringLiteral("--mac"), QStringLiteral("02:51:4C:00:00:01")}, offline());
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QLatin1String("no password: set QLM_PASSWORD or run on a terminal")), qPrintable(r.err));
    }

    // Expects exit 5 and two reports of the missing adapter: a human line on stderr and a JSON
    // object on stdout.
    void passwordFromTheEnvironment()
    {
        // With a password the run goes on to the adapters, of which there are none here.
        QProcessEnvironment env = offline();
        env.insert(QStringLiteral("QLM_PASSWORD"), QStringLiteral("qovex"));
        const Run r = runDetached({QStringLiteral("get"), QStringLiteral("--mac"), QStringLiteral("02:51:4C:00:00:01"), QStringLiteral("--json")}, env);
        QCOMPARE(r.code, 5);
        QVERIFY2(r.err.contains(QLatin1String("qlmctl: Unable to initialize adapter interface.")), qPrintable(r.err));
        const QJsonObject json = QJsonDocument::fromJson(r.out.toUtf8()).object();
        // The default of true means that an object without "ok" also fails the comparison.
        QCOMPARE(json.value(QStringLiteral("ok")).toBool(true), false);
        QCOMPARE(json.value(QStringLiteral("error")).toString(), QStringLiteral("no network adapter could be opened: no adapter with an IPv4 address"));
    }

    // Gives the program a real terminal, through a pseudo terminal, to check that the typed
    // password never appears on its screen.
    void passwordPromptDoesNotEcho()
    {
        int master = -1, slave = -1;
        // Skips rather than fails on systems where no pseudo terminal can be opened.
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            QSKIP("no pseudo terminal available");
        QProcess p;
        p.setProcessEnvironment(offline());
        // The pseudo terminal becomes the program's controlling terminal; its standard streams
        // stay with the test.
        p.setChildProcessModifier([slave] {
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);
        });
        // The program's stdin, stdout and stderr still go through QProcess; only the prompt and
        // the typed reply go through the pseudo terminal.
        p.start(QLMCTL, {QStringLiteral("get"), QStringLiteral("--mac"), QStringLiteral("02:51:4C:00:00:01")});
        // After waitForStarted the exec has happened, so the child has already taken the slave as
        // its controlling terminal and the parent's copy can be closed.
        QVERIFY(p.waitForStarted());
        ::close(slave);
        // Collects everything the program writes to its terminal, including any echo of what is
        // typed.
        QByteArray screen;
        // One non-blocking read per call: a result of zero or less, such as nothing ready yet, is
        // ignored.
        auto readScreen = [&] {
            char buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0)
                screen.append(buf, qsizetype(n));
        };
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        // The comma expression drains the terminal on every poll and then checks for the prompt,
        // retrying for up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT((readScreen(), screen.contains("Password for 02:51:4C:00:00:01: ")), 10000);
        // Typed only once the terminal has stopped echoing (the prompt comes after that).
        const char typed[] = "sekrit-word\n";
        // Writing to the master side is what the terminal delivers as typed input. The size leaves
        // out the terminating NUL, and the newline ends the line the program reads.
        QCOMPARE(::write(master, typed, sizeof typed - 1), ssize_t(sizeof typed - 1));
        QVERIFY(p.waitForFinished(20000));
        // A last drain picks up whatever came after the prompt, where an echo of the typed line
        // would appear.
        readScreen();
        ::close(master);
        // 5 is the same no-adapter exit code seen in passwordFromTheEnvironment, so the typed
        // password was accepted as input.
        QCOMPARE(p.exitCode(), 5); // got past the password, then found no adapter
        // With echo on, the terminal's line discipline would have copied the typed characters onto
        // the master side, and they would be in screen.
        QVERIFY2(!screen.contains("sekrit"), screen.constData());
    }
};

// The test needs no GUI, so only a core application is created.
QTEST_GUILESS_MAIN(TestQlmctlCli)
#include "tst_qlmctl_cli.moc"
