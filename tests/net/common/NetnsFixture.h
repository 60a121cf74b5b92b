#pragma once
// A small network of namespaces for one test program, created with `ip netns` and veth pairs and
// removed again, also after a failed run (the next run removes what a crashed one left behind):
//
//   PC (pc)                          LAN switch (lan, bridge br0)         devices
//   pc0 02:10:00:00:00:01  ---- p0 --+-- pa ----  eth0 10.40.0.2/24   (devA: another subnet)
//       10.31.1.1/24                 +-- pb ----  eth0 10.31.1.50/24  (devB: on the PC's LAN)
//       10.31.2.1/24
//   pc1 02:10:00:00:00:02  -------------------- eth0 10.50.0.2/24   (devC: another subnet)
//       10.32.0.1/24
//
// The PC accepts replies from subnets it has no route to (rp_filter 0); every device has a default
// route out of its one link so its unicast replies to another subnet leave. Nothing here can reach
// the host's own network.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

class NetnsFixture
{
public:
    static constexpr const char* PC_ADDR1 = "10.31.1.1";
    static constexpr const char* PC_ADDR2 = "10.31.2.1";
    static constexpr const char* PC_ADDR3 = "10.32.0.1";
    static constexpr const char* PC_MAC1 = "02:10:00:00:00:01";
    static constexpr const char* PC_MAC2 = "02:10:00:00:00:02";
    static constexpr const char* DEV_A_ADDR = "10.40.0.2";
    static constexpr const char* DEV_B_ADDR = "10.31.1.50";
    static constexpr const char* DEV_C_ADDR = "10.50.0.2";

    NetnsFixture()
    {
        const QString id = QStringLiteral("qlmt%1").arg(::getpid());
        pc = id + QStringLiteral("-pc");
        lan = id + QStringLiteral("-lan");
        devA = id + QStringLiteral("-a");
        devB = id + QStringLiteral("-b");
        devC = id + QStringLiteral("-c");
    }
    ~NetnsFixture() { tearDown(); }
    NetnsFixture(const NetnsFixture&) = delete;
    NetnsFixture& operator=(const NetnsFixture&) = delete;

    // Empty when the fixture can run here; else why not (for QSKIP).
    static QString unavailableReason()
    {
        if (::geteuid() != 0)
            return QStringLiteral("network namespace tests need root (CI runs them as root)");
        if (!run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("list")}))
            return QStringLiteral("`ip netns` is not available (install iproute2)");
        return QString();
    }

    bool setUp(QString& error)
    {
        removeStale();
        m_created = true;
        const QStringList all{pc, lan, devA, devB, devC};
        for (const QString& ns : all) {
            if (!ip({QStringLiteral("netns"), QStringLiteral("add"), ns}, error))
                return false;
            if (!ipn(ns, QStringLiteral("link set lo up"), error))
                return false;
        }
        const QString steps[][2] = {
            // The PC's two adapters.
            {pc, QStringLiteral("link add pc0 address %1 type veth peer name p0 netns %2").arg(QLatin1String(PC_MAC1), lan)},
            {pc, QStringLiteral("link add pc1 address %1 type veth peer name eth0 netns %2").arg(QLatin1String(PC_MAC2), devC)},
            {pc, QStringLiteral("addr add %1/24 dev pc0").arg(QLatin1String(PC_ADDR1))},
            {pc, QStringLiteral("addr add %1/24 dev pc0").arg(QLatin1String(PC_ADDR2))},
            {pc, QStringLiteral("addr add %1/24 dev pc1").arg(QLatin1String(PC_ADDR3))},
            // The LAN: one switch with the PC's first adapter and two devices.
            {lan, QStringLiteral("link add br0 type bridge stp_state 0")},
            {devA, QStringLiteral("link add eth0 address 02:20:00:00:00:0a type veth peer name pa netns %1").arg(lan)},
            {devB, QStringLiteral("link add eth0 address 02:20:00:00:00:0b type veth peer name pb netns %1").arg(lan)},
            {lan, QStringLiteral("link set p0 master br0")},
            {lan, QStringLiteral("link set pa master br0")},
            {lan, QStringLiteral("link set pb master br0")},
            {lan, QStringLiteral("link set br0 up")},
            {lan, QStringLiteral("link set p0 up")},
            {lan, QStringLiteral("link set pa up")},
            {lan, QStringLiteral("link set pb up")},
            {devA, QStringLiteral("addr add %1/24 dev eth0").arg(QLatin1String(DEV_A_ADDR))},
            {devB, QStringLiteral("addr add %1/24 dev eth0").arg(QLatin1String(DEV_B_ADDR))},
            {devC, QStringLiteral("addr add %1/24 dev eth0").arg(QLatin1String(DEV_C_ADDR))},
            {pc, QStringLiteral("link set pc0 up")},
            {pc, QStringLiteral("link set pc1 up")},
            {devA, QStringLiteral("link set eth0 up")},
            {devB, QStringLiteral("link set eth0 up")},
            {devC, QStringLiteral("link set eth0 up")},
            // Unicast replies to a subnet the device does not share must still leave.
            {devA, QStringLiteral("route add default dev eth0")},
            {devB, QStringLiteral("route add default dev eth0")},
            {devC, QStringLiteral("route add default dev eth0")},
        };
        for (const auto& step : steps) {
            if (!ipn(step[0], step[1], error))
                return false;
        }
        // Replies from subnets the PC has no route to are accepted, as on a PC without strict
        // reverse-path filtering.
        for (const QString& key : {QStringLiteral("all"), QStringLiteral("default"), QStringLiteral("pc0"), QStringLiteral("pc1")}) {
            if (!exec(pc, {QStringLiteral("sysctl"), QStringLiteral("-q"), QStringLiteral("-w"), QStringLiteral("net.ipv4.conf.%1.rp_filter=0").arg(key)}, &error))
                return false;
        }
        return true;
    }

    void tearDown()
    {
        if (!m_created)
            return;
        m_created = false;
        for (const QString& ns : {pc, lan, devA, devB, devC})
            removeNamespace(ns);
    }

    // Runs a command inside a namespace; false (and the output in error) when it fails.
    static bool exec(const QString& ns, const QStringList& command, QString* error = nullptr, const QByteArray& input = QByteArray())
    {
        return run(QStringLiteral("ip"), QStringList{QStringLiteral("netns"), QStringLiteral("exec"), ns} + command, error, input);
    }

    // Drops packets arriving in a namespace: an nftables rule for the input hook, or the same as
    // iptables arguments where nftables is missing (QLM_NET_IPTABLES=1 forces that path).
    static bool addInputDrop(const QString& ns, const QString& nftRule, const QStringList& iptablesMatch, QString* error = nullptr)
    {
        if (qEnvironmentVariable("QLM_NET_IPTABLES") != QLatin1String("1")) {
            const QString ruleset = QStringLiteral("table inet qlmloss {\n  chain input {\n    type filter hook input priority 0; policy accept;\n"
                                                   "    %1\n  }\n}\n")
                                        .arg(nftRule);
            if (exec(ns, {QStringLiteral("nft"), QStringLiteral("-f"), QStringLiteral("-")}, error, ruleset.toUtf8()))
                return true;
        }
        return exec(ns, QStringList{QStringLiteral("iptables"), QStringLiteral("-A"), QStringLiteral("INPUT")} + iptablesMatch
                            + QStringList{QStringLiteral("-j"), QStringLiteral("DROP")},
                    error);
    }

    // Removes what addInputDrop added.
    static void clearInputDrops(const QString& ns)
    {
        exec(ns, {QStringLiteral("nft"), QStringLiteral("delete"), QStringLiteral("table"), QStringLiteral("inet"), QStringLiteral("qlmloss")});
        exec(ns, {QStringLiteral("iptables"), QStringLiteral("-F"), QStringLiteral("INPUT")});
    }

    static bool run(const QString& program, const QStringList& args, QString* error = nullptr, const QByteArray& input = QByteArray())
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForStarted(10000)) {
            if (error)
                *error = QStringLiteral("cannot start %1").arg(program);
            return false;
        }
        if (!input.isEmpty())
            p.write(input);
        p.closeWriteChannel();
        const bool finished = p.waitForFinished(20000);
        const bool ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!ok && error)
            *error = QStringLiteral("%1 %2: %3").arg(program, args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()).trimmed());
        return ok;
    }

    QString pc, lan, devA, devB, devC;

private:
    static bool ip(const QStringList& args, QString& error) { return run(QStringLiteral("ip"), args, &error); }
    static bool ipn(const QString& ns, const QString& command, QString& error)
    {
        return run(QStringLiteral("ip"), QStringList{QStringLiteral("-n"), ns} + command.split(QLatin1Char(' ')), &error);
    }

    static void removeNamespace(const QString& ns)
    {
        // A namespace goes only when nothing runs in it any more.
        QProcess pids;
        pids.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("pids"), ns});
        pids.waitForFinished(5000);
        for (const QByteArray& line : pids.readAllStandardOutput().split('\n')) {
            bool ok = false;
            const int pid = line.trimmed().toInt(&ok);
            if (ok && pid > 1 && pid != ::getpid())
                ::kill(pid, SIGKILL);
        }
        run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), ns});
    }

    // A killed program may linger as a zombie until its parent reaps it: that counts as gone.
    static bool processAlive(int pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        const int close = int(text.lastIndexOf(')'));
        return close < 0 || text.mid(close + 2, 1) != "Z";
    }

    // Namespaces of earlier runs whose program is gone (a crash, a killed run).
    static void removeStale()
    {
        QProcess list;
        list.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("list")});
        list.waitForFinished(5000);
        static const QRegularExpression re(QStringLiteral("^(qlmt(\\d+)-\\w+)"));
        for (const QByteArray& line : list.readAllStandardOutput().split('\n')) {
            const QRegularExpressionMatch m = re.match(QString::fromLatin1(line));
            if (!m.hasMatch())
                continue;
            const int owner = m.captured(2).toInt();
            if (owner == ::getpid() || !processAlive(owner))
                removeNamespace(m.captured(1));
        }
    }

    bool m_created = false;
};
