// Discovery at scale: N devices answer one discover at about 650,000 replies a second, the engine
// runs in this process inside a network namespace pair the program creates, with the receive
// buffer a normal user gets. Prints the "Discovery at scale" section of BENCHMARKS.md.
//
//   bench_discovery                 the whole section (1,000 / 5,000 / 20,000 devices)
//   bench_discovery --check N       N devices at full speed must all be recorded (exit 1 if not)
//   bench_discovery --send N RATE   the device side (started inside the device namespace)
//
// Needs root (namespaces); without it the section says so and the check is skipped.

#include "tests/bench/discovery/BurstSender.h"
#include "tests/common/UserReceiveBuffer.h"
#include "tests/net/common/NetnsEnter.h"
#include "tests/net/common/NetnsFixture.h"

#include "app/core/Umessages.h"
#include "controls/Sortlistview.h"
#include "pages/Uframedevlist.h"
#include "protocol/Ucudpsocket.h"
#include "protocol/Uformudp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QTreeWidget>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Pace asked of the burst sender, passed to it as RATE: reply k leaves no earlier than k / kRate
// seconds after the first, so 20,000 replies take at least about 31 ms (20,000 / 650,000 s).
constexpr int kRate = 650000;
// Default rounds per device count. Each round makes two discoveries, one for CPU and one with the
// stall probe, so 5 rounds give 10 recorded figures; `--runs N` replaces it.
constexpr int kRuns = 5;

// Both ends share one /16, which also holds the sender's addresses from
// BURST_SENDER_FIRST_ADDRESS, so the single veth link reaches all of them.
const char* kPcAddr = "10.61.0.1/16";
const char* kDevAddr = "10.61.0.2/16";

// Path of this program, set in main once QApplication exists; discoverOnce starts it again with
// `--send` inside the device namespace.
QString g_self;

// Owns the two namespaces, named with this process's pid so two benches at once do not share
// names. setUp creates them, and the destructor kills what still runs in them and deletes them.
class Namespaces
{
public:
    Namespaces()
        : pc(QStringLiteral("qlmb%1-pc").arg(::getpid()))
        , dev(QStringLiteral("qlmb%1-dev").arg(::getpid()))
    {
    }
    ~Namespaces()
    {
        // A setUp that was never called leaves nothing to remove. A setUp that failed part way has
        // already set the flag, so its namespaces are still deleted.
        if (!m_created)
            return;
        for (const QString& ns : {pc, dev}) {
            // Whatever still runs there (a sender that hung) goes with it.
            QProcess pids;
            pids.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("pids"), ns});
            pids.waitForFinished(5000);
            // `ip netns pids` prints one pid per line; lines that do not parse as a number, such
            // as the empty last one, fail `ok` and are skipped.
            for (const QByteArray& line : pids.readAllStandardOutput().split('\n')) {
                bool ok = false;
                const int pid = line.trimmed().toInt(&ok);
                // This process is excluded because it enters the pc namespace during the bench and
                // could be listed there.
                if (ok && pid > 1 && pid != ::getpid())
                    ::kill(pid, SIGKILL);
            }
            NetnsFixture::run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), ns});
        }
    }

    bool setUp(QString& error)
    {
        m_created = true;
        // The order matters: both namespaces exist before the veth pair is made in pc with its
        // peer moved into dev, and each end exists before it gets an address. Splitting on spaces
        // works because no argument here contains one.
        const QStringList steps[] = {
            {QStringLiteral("netns"), QStringLiteral("add"), pc},
            {QStringLiteral("netns"), QStringLiteral("add"), dev},
            {QStringLiteral("-n"), pc, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")},
            {QStringLiteral("-n"), dev, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")},
            QStringLiteral("-n %1 link add pc0 type veth peer name eth0 netns %2").arg(pc, dev).split(QLatin1Char(' ')),
            QStringLiteral("-n %1 addr add %2 dev pc0").arg(pc, QLatin1String(kPcAddr)).split(QLatin1Char(' ')),
            QStringLiteral("-n %1 addr add %2 dev eth0").arg(dev, QLatin1String(kDevAddr)).split(QLatin1Char(' ')),
            QStringLiteral("-n %1 link set pc0 up").arg(pc).split(QLatin1Char(' ')),
            QStringLiteral("-n %1 link set eth0 up").arg(dev).split(QLatin1Char(' ')),
            // Broadcast replies leave by the one link.
            QStringLiteral("-n %1 route add default dev eth0").arg(dev).split(QLatin1Char(' ')),
        };
        for (const QStringList& step : steps) {
            // The first failing step stops setup with `error` filled. Namespaces already made are
            // removed by the destructor.
            if (!NetnsFixture::run(QStringLiteral("ip"), step, &error))
                return false;
        }
        // The addresses the burst sender answers from, one per group of devices.
        for (int a = 0; a < BURST_SENDER_ADDRESSES; ++a) {
            const quint32 address = BURST_SENDER_FIRST_ADDRESS + quint32(a);
            const QString text = QStringLiteral("%1.%2.%3.%4/16").arg(address >> 24).arg((address >> 16) & 255).arg((address >> 8) & 255).arg(address & 255);
            // Added to eth0 of the device namespace, so the sender's per-address sockets can bind
            // to them there.
            if (!NetnsFixture::run(QStringLiteral("ip"), {QStringLiteral("-n"), dev, QStringLiteral("addr"), QStringLiteral("add"), text, QStringLiteral("dev"), QStringLiteral("eth0")}, &error))
                return false;
        }
        return true;
    }

    QString pc, dev;

private:
    bool m_created = false;
};

// A normal user may not force a receive buffer past the system's limit nor raise a thread's
// scheduling priority: this thread (the one that opens the engine's sockets and starts its reader)
// loses CAP_NET_ADMIN and CAP_SYS_NICE, so SO_RCVBUFFORCE fails as it does for the user, and so
// would any scheduling request a user may not make. Programs started from here get them back.
bool dropUserCapabilities()
{
    // Version 3 uses two data words, capabilities 0-31 in data[0] and 32-63 in data[1]. Pid 0
    // selects the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // cap / 32 picks the word and cap % 32 the bit. Only the effective set is cleared; the
    // permitted set is left as it was.
    for (int cap : {CAP_NET_ADMIN, CAP_SYS_NICE})
        data[cap / 32].effective &= ~(1u << (cap % 32));
    // A false result makes main report the section as not measured.
    return ::syscall(SYS_capset, &header, data) == 0;
}

// User plus system time of the whole process, all threads, in microseconds. For example, 1 s user
// with 200,000 us and 0 s system with 300,000 us gives 1,500,000.
double cpuUs()
{
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e6 + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
}

// Installed as the main window so the engine's application messages have a receiver. Any event
// CAppMessage::from recognises is accepted and dropped; others go to QObject.
class Receiver : public QObject
{
public:
    bool event(QEvent* e) override { return CAppMessage::from(e) ? true : QObject::event(e); }
};

// Burst starts this program with `--send`; Devsim starts the qlm-devsim program, which keeps
// running until terminated.
enum class Source { Burst, Devsim };

// The outcome of one discovery. When `error` is set, the other fields are not meaningful.
struct Run
{
    // Starts as the count asked for and is replaced, for a burst, by the count the sender reports
    // having sent.
    int answered = 0;
    int recorded = 0;
    double cpuPerDevice = 0; // us
    // Longest gap between zero-timer turns; stays 0 unless the run probes stalls.
    qint64 stallMs = 0;
    // Sending time the sender reports; stays 0 for qlm-devsim or when no "sent" line is read, and
    // measure then leaves the rate out.
    qint64 sendUs = 0;
    int buffer = 0;
    QString error;
};

Run discoverOnce(const Namespaces& net, int count, Source source, bool probeStall)
{
    Run run;
    // A fresh engine per run, so DevList starts empty and its sockets are opened by this thread,
    // which has dropped its capabilities.
    TFormUDP engine;
    if (!engine.OpenSockets()) {
        run.error = QStringLiteral("no socket: %1").arg(engine.socketFailures().join(QLatin1String("; ")));
        return run;
    }
    // Called after OpenSockets because it sets the buffers of sockets that must already exist. Its
    // result is the per-socket size printed in the section.
    run.buffer = capReceiveBuffersAsForUser();
    QProcess device;
    device.setProcessChannelMode(QProcess::SeparateChannels);
    QByteArray ready;
    if (source == Source::Burst) {
        // `ip netns exec` runs this same binary in the device namespace; main handles `--send`
        // before creating QApplication.
        device.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), net.dev, g_self, QStringLiteral("--send"),
                                            QString::number(count), QString::number(kRate)});
        ready = "ready";
    } else {
        device.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), net.dev, QStringLiteral(QLM_BIN_DIR "/qlm-devsim"),
                                            QStringLiteral("--count"), QString::number(count), QStringLiteral("--mac"),
                                            QStringLiteral("02:D6:00:00:00:01"), QStringLiteral("--exit-with-parent")});
        ready = "listening on";
    }
    QByteArray out;
    QElapsedTimer started;
    started.start();
    // The discover must not leave before the device side listens, so output is gathered until its
    // ready word appears; the word may arrive split over several reads.
    while (!out.contains(ready)) {
        // Not running, and not starting within 0 ms, means the device side failed or exited; its
        // stderr goes into the error.
        if (device.state() == QProcess::NotRunning && !device.waitForStarted(0)) {
            run.error = QStringLiteral("device side did not start: %1").arg(QString::fromLocal8Bit(device.readAllStandardError()));
            return run;
        }
        if (started.elapsed() > 30000) {
            run.error = QStringLiteral("device side not ready");
            return run;
        }
        device.waitForReadyRead(100);
        out += device.readAllStandardOutput();
    }

    const double cpu0 = cpuUs();
    double cpuLast = cpu0;
    QElapsedTimer clock;
    clock.start();
    // lastChange is the last time DevList grew; lastTick is the zero timer's last turn. Both start
    // at the clock's start, so the first gap counts from just before the discover.
    qint64 lastChange = 0, lastTick = 0;
    qsizetype seen = 0;
    QEventLoop loop;
    QTimer zero;
    // With interval 0 the timer fires whenever the interface thread's loop is free, so the longest
    // gap between turns is the longest time that thread was busy. Turns at 10 ms and 62 ms make a
    // 52 ms stall.
    zero.setTimerType(Qt::PreciseTimer);
    QObject::connect(&zero, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        run.stallMs = std::max(run.stallMs, now - lastTick);
        lastTick = now;
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        // CPU is read again at each growth, so the figure ends at the last device recorded and
        // leaves out the quiet wait that follows.
        if (engine.DevList.size() != seen) {
            seen = engine.DevList.size();
            lastChange = now;
            cpuLast = cpuUs();
        }
        // Silence counts as the end only once the burst sender has exited, or at any time for
        // qlm-devsim, since it never exits by itself.
        const bool quiet = device.state() == QProcess::NotRunning || source == Source::Devsim;
        // Stops when every device is recorded, after 1.5 s without growth once quiet, or at 30 s.
        // A burst done at 40 ms whose last device lands at 45 ms ends the loop at about 1,545 ms.
        if (seen >= count || (quiet && now - lastChange > 1500) || now > 30000)
            loop.quit();
    });
    engine.SendDiscover(60000, false);
    if (probeStall)
        zero.start(0);
    poll.start(5);
    loop.exec();
    zero.stop();
    poll.stop();
    // With every device recorded, CPU is read at the stop itself.
    if (seen >= count)
        cpuLast = cpuUs();
    run.recorded = int(engine.DevList.size());
    run.answered = count;
    // max(1, ...) keeps the division defined when no device was recorded.
    run.cpuPerDevice = (cpuLast - cpu0) / std::max(1, run.recorded);
    if (source == Source::Burst) {
        // The sender prints "sent <n> in <us> us", so word 1 is n and word 3 the time: "sent 20000
        // in 31000 us" gives answered 20000 and sendUs 31000.
        device.waitForFinished(5000);
        out += device.readAllStandardOutput();
        const int at = int(out.indexOf("sent "));
        if (at >= 0) {
            const QList<QByteArray> words = out.mid(at).simplified().split(' ');
            if (words.size() >= 4) {
                run.answered = words[1].toInt();
                run.sendUs = words[3].toLongLong();
            }
        }
    } else {
        // qlm-devsim keeps listening until it is terminated.
        device.terminate();
        device.waitForFinished(3000);
    }
    return run;
}

// Fills the device list page from an engine table of n devices, as the end of a search does.
double listFillMs(int n)
{
    TFormUDP engine;
    for (int i = 0; i < n; ++i) {
        DEV_INFO info{};
        std::snprintf(info.DevName, sizeof info.DevName, "QLM-205WX-%05d", i);
        info.DevMAC[0] = 0x02;
        info.DevMAC[4] = quint8(i >> 8);
        info.DevMAC[5] = quint8(i);
        engine.DevList.append(info);
    }
    TFrameDevList page;
    page.resize(600, 400);
    page.show();
    QCoreApplication::processEvents();
    // The search's own end: its timer running out.
    page.TimerSearch->setInterval(0);
    QElapsedTimer t;
    t.start();
    page.TimerSearch->start();
    while (page.LvDevList->topLevelItemCount() == 0 && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    page.repaint();
    const double ms = t.nsecsElapsed() / 1e6;
    // Any row count other than n returns -1 instead of a time.
    if (page.LvDevList->topLevelItemCount() != n)
        return -1;
    return ms;
}

// Takes a copy and sorts it; for an even count it returns the upper middle ({1,2,3,4} gives 3),
// and 0 when empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One decimal unless a equals b, and 0 when b is 0: 19,950 of 20,000 gives "99.8 %", and 20,000 of
// 20,000 gives "100 %".
QString pct(int a, int b)
{
    return QStringLiteral("%1 %").arg(b ? 100.0 * a / b : 0, 0, 'f', a == b ? 0 : 1);
}

// English digit grouping: 20000 becomes "20,000".
QString number(int n)
{
    return QLocale(QLocale::English).toString(n);
}

struct Figures
{
    int recordedMin = 0, recordedMedian = 0, perfect = 0, runs = 0, answered = 0;
    double cpu = 0;
    qint64 stall = 0, stallMax = 0;
    double rate = 0;
    int buffer = 0;
    QString error;
};

// Each round makes a run without the probe (a) and one with it (b). Both count for recorded and
// perfect runs, but CPU comes only from a and stall only from b, so the zero timer's turns stay
// out of the CPU figure.
Figures measure(const Namespaces& net, int count, Source source, int runs)
{
    Figures f;
    f.recordedMin = count;
    std::vector<double> cpus, stalls, rates, recorded;
    for (int i = 0; i < runs; ++i) {
        const Run a = discoverOnce(net, count, source, false);
        const Run b = discoverOnce(net, count, source, true);
        for (const Run& r : {a, b}) {
            // The first failed run ends the measure; later rounds are not made.
            if (!r.error.isEmpty()) {
                f.error = r.error;
                return f;
            }
            f.recordedMin = std::min(f.recordedMin, r.recorded);
            recorded.push_back(r.recorded);
            f.perfect += r.recorded == count ? 1 : 0;
            ++f.runs;
            // answered and buffer keep the last run's values.
            f.answered = r.answered;
            f.buffer = r.buffer;
            // Replies per second while sending: 20,000 sent in 31,000 us gives about 645,161.
            if (r.sendUs > 0)
                rates.push_back(r.answered * 1e6 / r.sendUs);
        }
        cpus.push_back(a.cpuPerDevice);
        stalls.push_back(double(b.stallMs));
        f.stallMax = std::max(f.stallMax, b.stallMs);
    }
    f.cpu = median(cpus);
    f.recordedMedian = int(median(recorded));
    f.stall = qint64(median(stalls));
    f.rate = median(rates);
    return f;
}

// One burst run without the probe. It passes only if the sender sent every reply and the engine
// recorded all of them.
int check(const Namespaces& net, int count)
{
    const Run r = discoverOnce(net, count, Source::Burst, false);
    if (!r.error.isEmpty()) {
        std::printf("FAIL %s\n", qPrintable(r.error));
        return 1;
    }
    std::printf("%d devices answered, %d recorded (receive buffer %d bytes)\n", r.answered, r.recorded, r.buffer);
    return r.recorded == count && r.answered == count ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Dispatched before QApplication is created, so the sender process creates no Qt application
    // object.
    if (argc >= 4 && qstrcmp(argv[1], "--send") == 0)
        return runBurstSender(std::atoi(argv[2]), std::atoi(argv[3]));
    // Set before QApplication and the engine exist, naming pc0, the bench's end of the veth link.
    qputenv("QLM_ADAPTERS", "pc0");
    QApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    const QString reason = NetnsFixture::unavailableReason();
    const bool checking = argc >= 3 && qstrcmp(argv[1], "--check") == 0;
    if (!reason.isEmpty()) {
        std::printf(checking ? "SKIP %s\n" : "## Discovery at scale\n\nNot measured: %s.\n", qPrintable(reason));
        // In check mode, exit 77 marks the test as skipped instead of failed.
        return checking ? 77 : 0;
    }
    Namespaces net;
    QString error;
    if (!net.setUp(error)) {
        std::printf("## Discovery at scale\n\nNot measured: %s\n", qPrintable(error));
        return 1;
    }
    // The namespace is entered and the capabilities dropped on this thread, the one discoverOnce
    // later uses to open the engine's sockets.
    NetnsEnter inside;
    if (!inside.enter(net.pc, error) || !dropUserCapabilities()) {
        // An empty `error` here means the namespace was entered but dropping the capabilities
        // failed.
        std::printf("## Discovery at scale\n\nNot measured: %s\n", qPrintable(error.isEmpty() ? QStringLiteral("cannot drop CAP_NET_ADMIN and CAP_SYS_NICE") : error));
        return 1;
    }
    Receiver receiver;
    SetMainWindow(&receiver);
    if (checking)
        return check(net, std::atoi(argv[2]));

    // `--runs N` sets the rounds per count, with a minimum of 1.
    const int runs = argc >= 3 && qstrcmp(argv[1], "--runs") == 0 ? std::max(1, std::atoi(argv[2])) : kRuns;
    const int counts[] = {1000, 5000, 20000};
    Figures burst[3];
    for (int i = 0; i < 3; ++i)
        burst[i] = measure(net, counts[i], Source::Burst, runs);
    // qlm-devsim gets one round per count, which is two runs.
    const Figures devsim5k = measure(net, 5000, Source::Devsim, 1);
    const Figures devsim20k = measure(net, 20000, Source::Devsim, 1);
    const double fill = listFillMs(20000);
    // The namespace is left once all measuring is done, before the report is printed.
    inside.leave();

    const QString cmd = QStringLiteral("`build/bench/bench_discovery`");
    std::printf("## Discovery at scale\n\n");
    std::printf("The engine runs in the bench's process inside a namespace pair it creates (one veth link). A sender in the\n"
                "other namespace (`bench_discovery --send`, sendmmsg in batches of 32, paced by sleeping) waits for the engine's\n"
                "discover and answers it with N distinct discover replies by broadcast, paced for about %s replies/s (the rate\n"
                "it reached on this machine, which it shares with the engine and the link: %s/s at 20,000), from %d addresses of its adapter as real devices answer each from its own (every batch\n"
                "of 32 from the next address, so a device keeps its address). A normal user's receive buffer is imitated: the\n"
                "thread that opens the engine's sockets drops CAP_NET_ADMIN and CAP_SYS_NICE, so SO_RCVBUFFORCE fails as it\n"
                "does for a user; net.core.rmem_max cannot be set inside a namespace here (read-only there; the host's is\n"
                "4 MB), so after the engine opened its sockets the bench sets every UDP socket of the process (the %d that\n"
                "share the broadcast replies among them) to SO_RCVBUF %d, which then holds %d bytes each: what a user's\n"
                "4 MB request gets under rmem_max 212992. %d runs of each kind: \"recorded\" counts every run (CPU and stall\n"
                "runs alike); CPU is the process's user+system time (engine, reader thread and their system calls) from the\n"
                "discover to the last device recorded, per device recorded, median of the CPU runs; the stall is the longest\n"
                "gap between two turns of a zero-interval timer on the interface thread from the discover to the last device\n"
                "recorded, median of the stall runs (worst run beside it).\n\n",
                qPrintable(number(kRate)), qPrintable(number(int(burst[2].rate))), BURST_SENDER_ADDRESSES, BroadcastShareCount(),
                USER_RMEM_MAX, burst[0].buffer, runs);
    double load[3] = {};
    ::getloadavg(load, 3);
    std::printf("Load average of the machine when the run ended: %.2f (1 min), %.2f (5 min) on %ld processors; the\n"
                "recorded share depends on how soon the engine's reader gets a processor when the system's buffer fills.\n\n",
                load[0], load[1], ::sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("| figure | goal | measured | ratio | command |\n|---|---|---|---|---|\n");
    auto row = [&](const QString& figure, const QString& goal, const QString& measured, const QString& ratio, const QString& command) {
        std::printf("| %s | %s | %s | %s | %s |\n", qPrintable(figure), qPrintable(goal), qPrintable(measured), qPrintable(ratio),
                    qPrintable(command));
    };
    for (int i = 0; i < 3; ++i) {
        const Figures& f = burst[i];
        if (!f.error.isEmpty()) {
            row(QStringLiteral("%1 devices").arg(number(counts[i])), QStringLiteral("100 %"), f.error, QStringLiteral("-"), cmd);
            continue;
        }
        // The ratio has two decimals, so 19,950 of 20,000 (0.9975) prints as 1.00.
        row(QStringLiteral("%1 devices in one burst paced for 650,000 replies/s, user's buffer: recorded / answered").arg(number(counts[i])), QStringLiteral("100 %"),
            QStringLiteral("median %1 / %2 = %3; lowest %4; all recorded in %5 of %6 runs")
                .arg(number(f.recordedMedian), number(f.answered), pct(f.recordedMedian, f.answered), pct(f.recordedMin, f.answered))
                .arg(f.perfect)
                .arg(f.runs),
            QStringLiteral("%1").arg(double(f.recordedMedian) / std::max(1, f.answered), 0, 'f', 2), cmd);
    }
    for (const auto& [n, f] : {std::pair<int, const Figures&>{5000, devsim5k}, std::pair<int, const Figures&>{20000, devsim20k}}) {
        row(QStringLiteral("%1 devices from `qlm-devsim --count %2`: recorded / answered").arg(number(n)).arg(n), QStringLiteral("100 %"),
            f.error.isEmpty() ? QStringLiteral("median %1 / %2 = %3; lowest %4")
                                    .arg(number(f.recordedMedian), number(n), pct(f.recordedMedian, n), pct(f.recordedMin, n))
                              : f.error,
            QStringLiteral("%1").arg(double(f.recordedMedian) / n, 0, 'f', 2), cmd);
    }
    for (int i = 0; i < 3; ++i)
        row(QStringLiteral("CPU per device recorded, %1 devices").arg(number(counts[i])), QStringLiteral("-"),
            QStringLiteral("%1 us").arg(burst[i].cpu, 0, 'f', 1), QStringLiteral("-"), cmd);
    // max(0.001, ...) keeps the division defined. The last column divides by the 1.5 goal, so 1.00
    // or less meets it: 1.8 us against 1.2 us gives 1.50x and 1.00.
    row(QStringLiteral("CPU per device, 20,000 against 1,000 devices"), QStringLiteral("at most 1.5x"),
        QStringLiteral("%1x").arg(burst[2].cpu / std::max(0.001, burst[0].cpu), 0, 'f', 2),
        QStringLiteral("%1").arg(burst[2].cpu / std::max(0.001, burst[0].cpu) / 1.5, 0, 'f', 2), cmd);
    // The ratio column is the median stall over the 50 ms goal: 40 ms gives 0.80.
    for (int i = 0; i < 3; ++i)
        row(QStringLiteral("longest interface stall while %1 replies arrive").arg(number(counts[i])), QStringLiteral("at most 50 ms"),
            QStringLiteral("%1 ms (worst run %2 ms)").arg(burst[i].stall).arg(burst[i].stallMax), QStringLiteral("%1").arg(burst[i].stall / 50.0, 0, 'f', 2),
            cmd);
    row(QStringLiteral("device list page filled with 20,000 rows (end of the search, one go)"), QStringLiteral("at most 50 ms"),
        QStringLiteral("%1 ms").arg(fill, 0, 'f', 1), QStringLiteral("%1").arg(fill / 50.0, 0, 'f', 2), cmd);
    std::printf("\nDevice table bound: %s devices (MAX_DEVICES); replies from further MACs are dropped.\n", qPrintable(number(MAX_DEVICES)));
    return 0;
}
