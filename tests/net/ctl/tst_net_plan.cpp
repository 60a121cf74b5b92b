// `qlmctl apply` against fifty simulated access points across network namespaces: devices that take
// their settings, devices that refuse the password, devices that stay silent at the login or drop
// the wireless change, and plan rows for devices that are not there or that the plan gets wrong.
// Assertions are on qlmctl's JSON report, progress lines and exit status, and on the simulators'
// journals: what each device was sent and took, and how many sessions were open at once.

#include "tests/net/common/DevsimProcess.h"
#include "tests/net/common/NetnsFixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Both programs come from the build's binary directory; initTestCase checks that they exist.
const QString DEVSIM = QStringLiteral(QLM_BIN_DIR "/qlm-devsim");
const QString QLMCTL = QStringLiteral(QLM_BIN_DIR "/qlmctl");

// Every wait and pause of qlmctl at a twentieth: the 25 s pause after a change takes 1.25 s, a
// login is awaited 100 ms, still far longer than a simulator under load takes to answer.
const QString TIME_SCALE = QStringLiteral("0.05");
// The discovery's real length stays 800 ms under the scale.
const QString DISCOVER_WAIT = QStringLiteral("16000");
// Passed as --jobs. The simulators' session overlap must not exceed it, and the report's
// most_at_once must equal it.
const int JOBS = 4;

// code stays -1 when qlmctl crashed or did not finish. ms is wall time measured around the ip
// netns exec call.
struct Run
{
    int code = -1;
    QByteArray out;
    QString err;
    QJsonObject json;
    qint64 ms = 0;
};

QString macOf(int group, int n)
{
    // Writes both numbers as two hex digits and upper-cases the result, so macOf(0xC0, 10) gives
    // "02:51:4C:00:C0:0A".
    return QStringLiteral("02:51:4C:00:%1:%2").arg(group, 2, 16, QLatin1Char('0')).arg(n, 2, 16, QLatin1Char('0')).toUpper();
}

// Groups of the fifty devices.
constexpr int GOOD = 34;    // behind the second adapter: take their settings
// Together with GOOD these groups make 50 devices. Three absent devices and three bad plan rows
// bring the plan to the 56 rows checked in the report.
constexpr int REFUSING = 6; // same simulator, another password
constexpr int DROPPING = 5; // on the LAN: take the LAN change, never answer the wireless change
constexpr int MUTE = 5;     // on the PC's subnet: found, but never answer the login

QString ssidOf(int i)
{
    // Pads to two digits, so 7 gives "site-07".
    return QStringLiteral("site-%1").arg(i, 2, 10, QLatin1Char('0'));
}

QString ipOf(int i)
{
    return QStringLiteral("10.60.0.%1").arg(100 + i);
}

// Longest run of overlapping [start, end] intervals.
int mostAtOnce(QList<QPair<qint64, qint64>> spans)
{
    QList<QPair<qint64, int>> edges;
    for (const auto& s : spans) {
        edges.append({s.first, +1});
        edges.append({s.second, -1});
    }
    // An end and a start at the same moment do not overlap.
    std::sort(edges.begin(), edges.end(), [](const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : a.second < b.second; });
    // For spans [0,10], [5,15] and [10,20], the sorted edges give running counts 1, 2, 1, 2, 1, 0,
    // so the result is 2.
    int now = 0, most = 0;
    for (const auto& e : edges) {
        now += e.second;
        most = std::max(most, now);
    }
    return most;
}

} // namespace

class TestNetPlan : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order: m_sims goes first, so simulators stop before m_net
    // removes their namespaces.
    NetnsFixture m_net;
    QTemporaryDir m_files;
    std::vector<std::unique_ptr<DevsimProcess>> m_sims;

    // Returns null after a warning when the simulator fails to start, and callers verify it.
    // Otherwise m_sims owns the simulator until the case's cleanup.
    DevsimProcess* simulator(const QString& ns, const QStringList& args)
    {
        auto sim = std::make_unique<DevsimProcess>(DEVSIM, args, ns);
        QString error;
        if (!sim->start(error)) {
            qWarning("%s", qPrintable(error));
            return nullptr;
        }
        m_sims.push_back(std::move(sim));
        return m_sims.back().get();
    }

    QString file(const QString& name, const QByteArray& content)
    {
        // Each call overwrites any earlier file of the same name in the program's temporary
        // directory.
        const QString path = m_files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }

    // qlmctl in the PC's namespace, on the scaled clock.
    Run ctl(const QStringList& args, const QString& password = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QLM_ADAPTERS and QLM_PASSWORD from the test's own environment are removed, so only the
        // password argument reaches qlmctl.
        env.remove(QStringLiteral("QLM_ADAPTERS"));
        env.remove(QStringLiteral("QLM_PASSWORD"));
        if (!password.isEmpty())
            env.insert(QStringLiteral("QLM_PASSWORD"), password);
        env.insert(QStringLiteral("QLM_TIME_SCALE"), TIME_SCALE);
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        // Every run gets --discover-wait 16000 ahead of the case's arguments. Under the 0.05 scale
        // that is 800 ms.
        p.start(QStringLiteral("ip"), QStringList{QStringLiteral("netns"), QStringLiteral("exec"), m_net.pc, QLMCTL, QStringLiteral("--discover-wait"),
                                                  DISCOVER_WAIT}
                                          + args);
        Run r;
        // After 80 s the process is killed. The Run then keeps code -1 and empty output, so its
        // JSON is an empty object.
        if (!p.waitForFinished(80000)) {
            p.kill();
            p.waitForFinished();
            r.err = QStringLiteral("qlmctl did not finish");
            return r;
        }
        r.ms = t.elapsed();
        // An abnormal exit, such as a crash, is recorded as -1 rather than as whatever exit code
        // Qt reports.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        // Output that does not parse gives an empty object. fiftyDevices checks separately that
        // stdout is one JSON object.
        r.json = QJsonDocument::fromJson(r.out).object();
        return r;
    }

    static QString describe(const Run& r)
    {
        // Only the first 4000 bytes of stdout go into the message, which keeps failure output
        // short.
        return QStringLiteral("exit %1; stderr: %2; stdout: %3").arg(r.code).arg(r.err, QString::fromUtf8(r.out.left(4000)));
    }

    static QMultiMap<QString, QJsonObject> byMac(const Run& r)
    {
        // A multi-map, because both twin plan rows report the same MAC. For a MAC missing from the
        // results, value() returns an empty object, so the checks on it fail.
        QMultiMap<QString, QJsonObject> out;
        for (const QJsonValue& v : r.json.value(QStringLiteral("results")).toArray())
            out.insert(v.toObject().value(QStringLiteral("mac")).toString(), v.toObject());
        return out;
    }

private slots:
    void initTestCase()
    {
        // The whole program is skipped when it is not run as root or ip netns is missing. The
        // namespaces are then built once for all cases.
        const QString reason = NetnsFixture::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QVERIFY(QFile::exists(DEVSIM));
        QVERIFY(QFile::exists(QLMCTL));
        QString error;
        QVERIFY2(m_net.setUp(error), qPrintable(error));
    }

    // Stops each case's simulators so the next case starts with none running, in the same
    // namespaces.
    void cleanup() { m_sims.clear(); }

    void cleanupTestCase()
    {
        m_sims.clear();
        m_net.tearDown();
    }

    void fiftyDevices()
    {
        // Forty devices in one simulator behind the second adapter, half answering by broadcast,
        // half by unicast; the last six have another password.
        QJsonArray devices;
        // Odd-numbered devices reply by broadcast and even-numbered ones by unicast. Devices 35 to
        // 40 use the password "other".
        for (int i = 1; i <= GOOD + REFUSING; ++i) {
            devices.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("AP-%1").arg(i)},
                                       {QStringLiteral("mac"), macOf(0xC0, i)},
                                       {QStringLiteral("password"), i <= GOOD ? QStringLiteral("qovex") : QStringLiteral("other")},
                                       {QStringLiteral("reply"), i % 2 ? QStringLiteral("broadcast") : QStringLiteral("unicast")}});
        }
        const QString config = file(QStringLiteral("forty.json"), QJsonDocument(QJsonObject{{QStringLiteral("devices"), devices}}).toJson());
        // The forty run in devC, behind the PC's second adapter. The dropping group runs in devA
        // and the mute group in devB. The later checks expect each --count simulator to answer for
        // macOf(group, 1) through macOf(group, 5).
        DevsimProcess* forty = simulator(m_net.devC, {QStringLiteral("--config"), config});
        DevsimProcess* dropping = simulator(m_net.devA, {QStringLiteral("--count"), QString::number(DROPPING), QStringLiteral("--mac"), macOf(0xA0, 1),
                                                         QStringLiteral("--silent"), QStringLiteral("set-wl")});
        DevsimProcess* mute = simulator(m_net.devB, {QStringLiteral("--count"), QString::number(MUTE), QStringLiteral("--mac"), macOf(0xB0, 1),
                                                     QStringLiteral("--silent"), QStringLiteral("login"), QStringLiteral("--reply"), QStringLiteral("unicast")});
        QVERIFY(forty && dropping && mute);

        // The plan: a row for each of the fifty, three for devices that are not there, one the
        // plan gets wrong and two for the same device.
        QByteArray plan = "mac,password,lan,ip,mask,gateway,ssid,security,key\n";
        QMap<QString, int> lineOf;
        int line = 1;
        auto row = [&](const QString& mac, const QString& text) {
            plan += text.toUtf8() + '\n';
            lineOf.insert(mac, ++line);
        };
        for (int i = 1; i <= GOOD + REFUSING; ++i) {
            // Every third row leaves the password to --password; the refusing ones fail with both.
            const QString password = i % 3 == 0 ? QString() : QStringLiteral("qovex");
            const QString lan = i % 4 == 0 ? QStringLiteral("dhcp,,,") : QStringLiteral("static,%1,255.255.255.0,10.60.0.1").arg(ipOf(i));
            // When i is a multiple of 5 the row uses WEP with a four-digit key, so i = 10 gives
            // "site-10,wep,k0010". All other rows use WPA-PSK with a passphrase.
            const QString wireless = i % 5 == 0 ? QStringLiteral("%1,wep,k%2").arg(ssidOf(i)).arg(i, 4, 10, QLatin1Char('0'))
                                                : QStringLiteral("%1,wpa-psk,pass phrase %2").arg(ssidOf(i)).arg(i);
            row(macOf(0xC0, i), QStringLiteral("%1,%2,%3,%4").arg(macOf(0xC0, i), password, lan, wireless));
        }
        for (int i = 1; i <= DROPPING; ++i)
            row(macOf(0xA0, i), QStringLiteral("%1,qovex,static,10.61.0.%2,255.255.255.0,10.61.0.1,dropped,none,").arg(macOf(0xA0, i)).arg(i + 10));
        for (int i = 1; i <= MUTE; ++i)
            row(macOf(0xB0, i), QStringLiteral("%1,qovex,dhcp,,,,quiet,none,").arg(macOf(0xB0, i)));
        // No simulator answers for group 0xD0, so these three rows can only fail at discovery.
        for (int i = 1; i <= 3; ++i)
            row(macOf(0xD0, i), QStringLiteral("%1,qovex,dhcp,,,,absent,none,").arg(macOf(0xD0, i)));
        row(macOf(0xE0, 1), QStringLiteral("%1,qovex,static,10.0.0.2,255.0.255.0,10.0.0.1,,,").arg(macOf(0xE0, 1)));
        row(macOf(0xE0, 2), QStringLiteral("%1,qovex,dhcp,,,,,,").arg(macOf(0xE0, 2)));
        // Because row increments line before storing it, firstTwin is the first twin's line and
        // the second twin is on firstTwin + 1.
        const int firstTwin = line;
        row(macOf(0xE0, 2), QStringLiteral("%1,qovex,dhcp,,,,,,").arg(macOf(0xE0, 2)));
        const QString planPath = file(QStringLiteral("fifty.csv"), plan);

        const Run r = ctl({QStringLiteral("apply"), QStringLiteral("--plan"), planPath, QStringLiteral("--json"), QStringLiteral("--jobs"),
                           QString::number(JOBS), QStringLiteral("--password"), QStringLiteral("nope"), QStringLiteral("--password"),
                           QStringLiteral("qovex")});
        // Exit status 1 is expected because some devices fail while others succeed.
        QVERIFY2(r.code == 1, qPrintable(describe(r)));
        // With --json the report is all there is.
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY2(QJsonDocument::fromJson(r.out).isObject(), r.out.left(400).constData());
        QVERIFY2(r.ms < 60000, qPrintable(QString::number(r.ms)));

        QCOMPARE(r.json.value(QStringLiteral("ok")).toBool(), false);
        // The report counts every plan row, the invalid and duplicate rows included.
        QCOMPARE(r.json.value(QStringLiteral("devices")).toInt(), 56);
        const QMultiMap<QString, QJsonObject> results = byMac(r);

        for (int i = 1; i <= GOOD; ++i) {
            const QJsonObject o = results.value(macOf(0xC0, i));
            QVERIFY2(o.value(QStringLiteral("ok")).toBool(), qPrintable(QJsonDocument(o).toJson()));
            QCOMPARE(o.value(QStringLiteral("line")).toInt(), lineOf[macOf(0xC0, i)]);
            // The simulator starts on an obtained address: a dhcp row has nothing to send.
            QCOMPARE(o.value(QStringLiteral("lan")).toString(), i % 4 == 0 ? QStringLiteral("unchanged") : QStringLiteral("applied"));
            QCOMPARE(o.value(QStringLiteral("wireless")).toString(), QStringLiteral("applied"));
            const QJsonObject config = o.value(QStringLiteral("config")).toObject();
            QCOMPARE(config.value(QStringLiteral("wireless")).toObject().value(QStringLiteral("ssid")).toString(), ssidOf(i));
            QCOMPARE(config.value(QStringLiteral("wireless")).toObject().value(QStringLiteral("security")).toString(),
                     i % 5 == 0 ? QStringLiteral("wep") : QStringLiteral("wpa-psk"));
            QCOMPARE(config.value(QStringLiteral("lan")).toObject().value(QStringLiteral("mode")).toString(),
                     i % 4 == 0 ? QStringLiteral("dhcp") : QStringLiteral("static"));
            if (i % 4 != 0)
                QCOMPARE(config.value(QStringLiteral("lan")).toObject().value(QStringLiteral("ip")).toString(), ipOf(i));
        }
        for (int i = GOOD + 1; i <= GOOD + REFUSING; ++i) {
            const QJsonObject o = results.value(macOf(0xC0, i));
            QCOMPARE(o.value(QStringLiteral("ok")).toBool(), false);
            QCOMPARE(o.value(QStringLiteral("stage")).toString(), QStringLiteral("login"));
            QVERIFY(o.value(QStringLiteral("error")).toString().contains(QLatin1String("refused the login")));
            // A refused login means no change was attempted, so the LAN status reads "not
            // reached".
            QCOMPARE(o.value(QStringLiteral("lan")).toString(), QStringLiteral("not reached"));
        }
        for (int i = 1; i <= DROPPING; ++i) {
            const QJsonObject o = results.value(macOf(0xA0, i));
            QCOMPARE(o.value(QStringLiteral("ok")).toBool(), false);
            QCOMPARE(o.value(QStringLiteral("lan")).toString(), QStringLiteral("applied"));
            QCOMPARE(o.value(QStringLiteral("wireless")).toString(), QStringLiteral("failed"));
            QCOMPARE(o.value(QStringLiteral("stage")).toString(), QStringLiteral("wireless"));
            // The wireless change was sent again in a second session, which the journal check
            // below confirms.
            QCOMPARE(o.value(QStringLiteral("retried")).toBool(), true);
            QVERIFY(o.value(QStringLiteral("error")).toString().contains(QLatin1String("also after a fresh login")));
        }
        for (int i = 1; i <= MUTE; ++i) {
            const QJsonObject o = results.value(macOf(0xB0, i));
            QCOMPARE(o.value(QStringLiteral("stage")).toString(), QStringLiteral("login"));
            QVERIFY(o.value(QStringLiteral("error")).toString().contains(QLatin1String("no answer to the login request within 2000 ms")));
        }
        for (int i = 1; i <= 3; ++i) {
            const QJsonObject o = results.value(macOf(0xD0, i));
            QCOMPARE(o.value(QStringLiteral("stage")).toString(), QStringLiteral("discover"));
            QVERIFY(o.value(QStringLiteral("error")).toString().contains(QLatin1String("no answer to the discovery")));
        }
        QCOMPARE(r.json.value(QStringLiteral("succeeded")).toInt(), GOOD);
        // 56 rows minus the 34 good devices leaves 22 failed.
        QCOMPARE(r.json.value(QStringLiteral("failed")).toInt(), 56 - GOOD);
        const QJsonObject badMask = results.value(macOf(0xE0, 1));
        QCOMPARE(badMask.value(QStringLiteral("stage")).toString(), QStringLiteral("plan"));
        QCOMPARE(badMask.value(QStringLiteral("line")).toInt(), lineOf[macOf(0xE0, 1)]);
        QVERIFY(badMask.value(QStringLiteral("error")).toString().contains(QLatin1String("not a subnet mask")));
        const QList<QJsonObject> twins = results.values(macOf(0xE0, 2));
        QCOMPARE(twins.size(), 2);
        for (const QJsonObject& o : twins) {
            QCOMPARE(o.value(QStringLiteral("stage")).toString(), QStringLiteral("plan"));
            QVERIFY(o.value(QStringLiteral("error")).toString().contains(QStringLiteral("is also on line")));
            QVERIFY(o.value(QStringLiteral("line")).toInt() == firstTwin || o.value(QStringLiteral("line")).toInt() == firstTwin + 1);
        }

        // What the devices were sent: every device took only its own settings, each session under
        // a client MAC of its own, and at most JOBS sessions were open at once.
        QList<QPair<qint64, qint64>> sessions;
        QSet<QString> clients;
        const QList<QJsonObject> fortyJournal = forty->journal();
        for (int i = 1; i <= GOOD + REFUSING; ++i) {
            const QString mac = macOf(0xC0, i);
            qint64 opened = -1, closed = -1;
            QString client;
            int wirelessChanges = 0;
            // Only entries the simulator received and answered for this device count. A later
            // answered login would overwrite opened and client.
            for (const QJsonObject& e : fortyJournal) {
                if (e.value(QStringLiteral("device")).toString() != mac || e.value(QStringLiteral("dir")).toString() != QLatin1String("rx")
                    || e.value(QStringLiteral("action")).toString() != QLatin1String("answer"))
                    continue;
                const QString op = e.value(QStringLiteral("op")).toString();
                const QString from = e.value(QStringLiteral("mac")).toString();
                if (op == QLatin1String("login")) {
                    opened = e.value(QStringLiteral("t")).toInteger();
                    client = from;
                } else if (op == QLatin1String("logout")) {
                    closed = e.value(QStringLiteral("t")).toInteger();
                } else if (op == QLatin1String("set-wl")) {
                    ++wirelessChanges;
                    QCOMPARE(journalTlv(e, QStringLiteral("WL_SSID")).toString(), ssidOf(i));
                    QCOMPARE(from, client);
                } else if (op == QLatin1String("set-lan")) {
                    QVERIFY2(i % 4 != 0, qPrintable(mac)); // nothing is sent for an unchanged LAN
                    QCOMPARE(journalTlv(e, QStringLiteral("LAN_IP")).toString(), ipOf(i));
                    QCOMPARE(from, client);
                }
            }
            // Devices 35 to 40 must show no answered login at all.
            if (i > GOOD) {
                QCOMPARE(opened, qint64(-1)); // refused logins open nothing
                continue;
            }
            QCOMPARE(wirelessChanges, 1);
            QVERIFY2(opened >= 0 && closed >= opened, qPrintable(mac));
            // Each session's client MAC must differ from the hardware MAC of the PC's second
            // adapter, through which these devices are reached.
            QVERIFY(client != QLatin1String(NetnsFixture::PC_MAC2));
            clients.insert(client);
            sessions.append({opened, closed});
        }
        // 34 distinct client MACs mean that no two good sessions shared one.
        QCOMPARE(clients.size(), GOOD);
        const int overlap = mostAtOnce(sessions);
        // The lower bound of 2 shows that sessions really ran side by side and did not merely stay
        // under the limit.
        QVERIFY2(overlap <= JOBS && overlap >= 2, qPrintable(QString::number(overlap)));
        QCOMPARE(r.json.value(QStringLiteral("most_at_once")).toInt(), JOBS);
        QList<QPair<qint64, qint64>> jobs;
        for (const QJsonObject& o : results) {
            // Only rows that reached a job carry started_ms. Plan-stage rows and absent devices
            // have none, which leaves the 50 counted below.
            if (o.contains(QStringLiteral("started_ms")))
                jobs.append({o.value(QStringLiteral("started_ms")).toInteger(), o.value(QStringLiteral("finished_ms")).toInteger()});
        }
        QCOMPARE(jobs.size(), GOOD + REFUSING + DROPPING + MUTE);
        QVERIFY(mostAtOnce(jobs) <= JOBS);

        // A dropping device heard the wireless change twice, with a fresh login between, all under
        // the client MAC of its own session (counting the copies from one of the PC's two
        // addresses on that link).
        const QList<QJsonObject> droppingJournal = dropping->journal();
        for (int i = 1; i <= DROPPING; ++i) {
            QString client, from;
            QStringList ops;
            for (const QJsonObject& e : droppingJournal) {
                if (e.value(QStringLiteral("device")).toString() != macOf(0xA0, i) || e.value(QStringLiteral("dir")).toString() != QLatin1String("rx"))
                    continue;
                // The first answered login fixes both the client MAC and the sender address. The
                // filter below then keeps only entries from that pair, so copies arriving from the
                // PC's other address on the LAN are left out.
                if (client.isEmpty() && e.value(QStringLiteral("op")).toString() == QLatin1String("login")
                    && e.value(QStringLiteral("action")).toString() == QLatin1String("answer"))
                    client = e.value(QStringLiteral("mac")).toString(), from = e.value(QStringLiteral("from")).toString();
                if (!client.isEmpty() && e.value(QStringLiteral("mac")).toString() == client && e.value(QStringLiteral("from")).toString() == from)
                    ops.append(e.value(QStringLiteral("op")).toString() + QLatin1Char(' ') + e.value(QStringLiteral("action")).toString());
            }
            // Each get-config answer before set-lan and before set-wl shows the current settings
            // being read before a change is sent. After the silent set-wl, the second session logs
            // in again, resends only the wireless change and logs out.
            QCOMPARE(ops, (QStringList{"login answer", "get-config answer", "set-lan answer", "get-config answer", "set-wl silent", "logout answer",
                                       "login answer", "set-wl silent", "logout answer"}));
        }
        // A device that never answered the login took nothing.
        for (const QJsonObject& e : mute->entries(QStringLiteral("rx"))) {
            // Discover requests are answered normally. Any other request this group received must
            // not have been answered.
            if (e.value(QStringLiteral("op")).toString() != QLatin1String("discover"))
                QVERIFY2(e.value(QStringLiteral("action")).toString() != QLatin1String("answer"), qPrintable(QJsonDocument(e).toJson()));
        }

        // The device's own word, in a session of its own.
        const Run get = ctl({QStringLiteral("get"), QStringLiteral("--json"), QStringLiteral("--mac"), macOf(0xC0, 1)}, QStringLiteral("qovex"));
        // A separate qlmctl run with the password passed in the environment, which reads back what
        // device 1 now reports.
        QVERIFY2(get.code == 0, qPrintable(describe(get)));
        const QJsonObject read = get.json.value(QStringLiteral("config")).toObject();
        QCOMPARE(read.value(QStringLiteral("wireless")).toObject().value(QStringLiteral("ssid")).toString(), ssidOf(1));
        QCOMPARE(read.value(QStringLiteral("lan")).toObject().value(QStringLiteral("ip")).toString(), ipOf(1));
    }

    // On a terminal: a line per device as it changes state, then the table; the same exit status.
    void progressLines()
    {
        // Devices macOf(0xC0, 1) and macOf(0xC0, 2) run in one simulator behind the PC's second
        // adapter.
        DevsimProcess* sim = simulator(m_net.devC, {QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--mac"), macOf(0xC0, 1)});
        QVERIFY(sim);
        // Row one changes both LAN and wireless, row two has the wrong password, and row three
        // names a device no simulator answers for.
        const QString planPath = file(QStringLiteral("three.json"),
                                      "[\n"
                                      " {\"mac\": \"" + macOf(0xC0, 1).toLatin1() + "\", \"lan\": \"static\", \"ip\": \"10.60.0.1\", \"mask\": \"255.255.255.0\",\n"
                                      "  \"gateway\": \"0.0.0.0\", \"ssid\": \"one\", \"security\": \"wpa-psk\", \"key\": \"pass phrase one\"},\n"
                                      " {\"mac\": \"" + macOf(0xC0, 2).toLatin1() + "\", \"password\": \"wrong\", \"lan\": \"dhcp\"},\n"
                                      " {\"mac\": \"" + macOf(0xD0, 1).toLatin1() + "\", \"lan\": \"dhcp\"}\n"
                                      "]\n");
        // Without --json, progress lines and the summary table go to stdout and the failure
        // summary goes to stderr.
        const Run r = ctl({QStringLiteral("apply"), QStringLiteral("--plan"), planPath}, QStringLiteral("qovex"));
        QVERIFY2(r.code == 1, qPrintable(describe(r)));
        const QStringList lines = QString::fromLocal8Bit(r.out).split(QLatin1Char('\n'));
        // For each stdout line holding the MAC and "  line ", keeps the text after the first word
        // that follows "  line ", so only the message remains.
        auto linesOf = [&](const QString& mac) {
            QStringList out;
            for (const QString& l : lines) {
                if (l.contains(mac) && l.contains(QLatin1String("  line ")))
                    out.append(l.section(QStringLiteral("  line "), 1).section(QLatin1Char(' '), 1).trimmed());
            }
            return out;
        };
        // The messages still say 25 s although the pause itself runs on the scaled clock.
        QCOMPARE(linesOf(macOf(0xC0, 1)),
                 (QStringList{QStringLiteral("logging in to QLM-205WX-1 at %1").arg(QLatin1String(NetnsFixture::DEV_C_ADDR)),
                              "sending the LAN settings", "the device accepted the LAN settings; waiting 25 s for it to apply them",
                              "LAN settings applied", "sending the wireless settings",
                              "the device accepted the wireless settings; waiting 25 s for it to apply them", "wireless settings applied",
                              "done: LAN applied, wireless applied"}));
        // Only the final line is compared, because it carries the failure stage and reason.
        QCOMPARE(linesOf(macOf(0xC0, 2)).last(), QStringLiteral("FAILED (login): the device refused the login (wrong password?)"));
        QVERIFY(linesOf(macOf(0xD0, 1)).last().startsWith(QLatin1String("FAILED (discover): no answer to the discovery")));
        QVERIFY2(lines.contains(QStringLiteral("Plan three.json: 3 device(s), 1 configured, 2 failed.")), r.out.constData());
        QVERIFY2(r.err.contains(QLatin1String("2 of 3 device(s) failed")), qPrintable(r.err));
    }

    void unreadablePlan_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("error");
        QTest::newRow("no file") << QByteArray() << QStringLiteral("cannot read the plan");
        QTest::newRow("broken JSON") << QByteArray("[\n{\"mac\": }\n]") << QStringLiteral("line 2: not valid JSON");
        QTest::newRow("unknown column") << QByteArray("mac,colour\n02:51:4C:00:00:01,red\n") << QStringLiteral("unknown column \"colour\"");
    }

    void unreadablePlan()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        // missing.csv is never written, so qlmctl is given a path that does not exist.
        const QString path = content.isEmpty() ? m_files.filePath(QStringLiteral("missing.csv")) : file(QStringLiteral("bad.plan"), content);
        const Run r = ctl({QStringLiteral("apply"), QStringLiteral("--json"), QStringLiteral("--plan"), path}, QStringLiteral("qovex"));
        // A plan that cannot be read ends with exit status 2, which sets it apart from status 1
        // for device failures.
        QCOMPARE(r.code, 2);
        // The default of true makes a missing "ok" key fail this check.
        QCOMPARE(r.json.value(QStringLiteral("ok")).toBool(true), false);
        QCOMPARE(r.json.value(QStringLiteral("stage")).toString(), QStringLiteral("plan"));
        QVERIFY2(r.json.value(QStringLiteral("error")).toString().contains(error), qPrintable(describe(r)));
    }
};

// GUILESS_MAIN fits because this program only runs external processes and reads their output; it
// opens no windows.
QTEST_GUILESS_MAIN(TestNetPlan)
#include "tst_net_plan.moc"
