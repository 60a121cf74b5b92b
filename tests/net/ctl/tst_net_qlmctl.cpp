// The protocol engine against simulated access points across network namespaces: qlmctl runs in
// the PC's namespace (two addresses on one adapter, a second adapter), qlm-devsim in the devices'
// namespaces (another subnet answering by broadcast, the PC's own subnet answering by unicast,
// a device behind the second adapter). Assertions are on qlmctl's JSON and exit status, on the
// engine's trace, and on each simulator's journal.

#include "tests/net/common/DevsimProcess.h"
#include "tests/net/common/NetnsFixture.h"
#include "tests/common/HeldPort.h"

#include <QJsonArray>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Both binaries are looked up in the build's output directory; initTestCase fails unless each file
// exists.
const QString DEVSIM = QStringLiteral(QLM_BIN_DIR "/qlm-devsim");
const QString QLMCTL = QStringLiteral(QLM_BIN_DIR "/qlmctl");

// MACs of the three simulated devices A, B and C; the test cases give each simulator one of them
// and look devices up by it in qlmctl's JSON and the simulators' journals.
const QString MAC_A = QStringLiteral("02:51:4C:00:00:0A");
const QString MAC_B = QStringLiteral("02:51:4C:00:00:0B");
const QString MAC_C = QStringLiteral("02:51:4C:00:00:0C");

// Copies of the fixture's PC addresses as plain pointers, so that heldClientPortIsNamed can loop
// over them in a braced list.
const char* const PC_ADDR1 = NetnsFixture::PC_ADDR1;
const char* const PC_ADDR2 = NetnsFixture::PC_ADDR2;
const char* const PC_ADDR3 = NetnsFixture::PC_ADDR3;

// Long enough for every answer inside the namespaces, short enough to keep the suite quick.
const QString DISCOVER_WAIT = QStringLiteral("800");

// One qlmctl run as ctl collects it: exit status, parsed stdout, stderr and the contents of the
// trace file.
struct CtlRun
{
    // Stays -1 when qlmctl timed out or did not exit normally, so any assertion on a real exit
    // code fails.
    int code = -1;
    // Empty when stdout was not a JSON object, because QJsonDocument::fromJson then yields a null
    // document whose object() is empty.
    QJsonObject json;
    QString stderrText;
    // Empty when the trace file could not be opened.
    QString trace; // the engine's protocol trace
};

// Flattens a JSON array of strings; an element that is not a string becomes an empty string, so a
// comparison against expected MACs then fails.
QStringList strings(const QJsonArray& a)
{
    QStringList out;
    for (const QJsonValue& v : a)
        out.append(v.toString());
    return out;
}

} // namespace

// Each case starts simulators in the device namespaces, runs qlmctl once or more in the PC
// namespace through ctl, and checks results; cleanup drops the simulators after every case and
// every data row.
class TestNetQlmctl : public QObject
{
    Q_OBJECT

private:
    // Holds the namespaces for the whole run: set up once in initTestCase, torn down in
    // cleanupTestCase.
    NetnsFixture m_net;
    // Directory for generated device configs and qlmctl traces; it lives as long as the test
    // object, so files stay readable after a run.
    QTemporaryDir m_files;
    // Owns every running simulator of the current case; clearing the vector destroys them.
    std::vector<std::unique_ptr<DevsimProcess>> m_sims;

    // Starts a simulated device in a namespace; the simulator stays until the end of the case.
    DevsimProcess* device(const QString& ns, const QString& mac, const QString& name, const QStringList& extra = {})
    {
        // Every simulator gets a MAC and a name; extra options such as --reply, --config or
        // --refuse follow them.
        QStringList args{QStringLiteral("--mac"), mac, QStringLiteral("--name"), name};
        auto sim = std::make_unique<DevsimProcess>(DEVSIM, args + extra, ns);
        QString error;
        // On a failed start the simulator is dropped and nullptr returned; callers check it with
        // QVERIFY so the case fails there rather than on a null pointer later.
        if (!sim->start(error)) {
            qWarning("%s", qPrintable(error));
            return nullptr;
        }
        // Only a started simulator is kept, and the returned raw pointer stays valid until m_sims
        // is cleared.
        m_sims.push_back(std::move(sim));
        return m_sims.back().get();
    }

    QString jsonFile(const QByteArray& json)
    {
        // Static, so the counter is shared by all cases and names never repeat in one process:
        // dev1.json, dev2.json and so on.
        static int n = 0;
        const QString path = m_files.filePath(QStringLiteral("dev%1.json").arg(++n));
        // The JSON text is written unchanged, so the simulator receives exactly the raw string
        // literal the case passes.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(json);
        return path;
    }

    // qlmctl inside the PC's namespace, always with --json and its trace.
    CtlRun ctl(const QStringList& args, const QString& password = QStringLiteral("qovex"), const QString& timeScale = QString())
    {
        // Separate static counter from jsonFile, giving ctl1.log, ctl2.log and so on, so each
        // run's trace is read alone.
        static int n = 0;
        const QString trace = m_files.filePath(QStringLiteral("ctl%1.log").arg(++n));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The password always comes through the environment; cases pass a different one to test
        // failed logins.
        env.insert(QStringLiteral("QLM_PASSWORD"), password);
        // Removed so a value from the environment running the tests does not reach qlmctl.
        env.remove(QStringLiteral("QLM_ADAPTERS"));
        // An empty timeScale leaves QLM_TIME_SCALE unset, so qlmctl runs with its real timings.
        if (!timeScale.isEmpty())
            env.insert(QStringLiteral("QLM_TIME_SCALE"), timeScale);
        p.setProcessEnvironment(env);
        // The discovery keeps its real length under a time scale; a later --discover-wait in args wins.
        const QString discoverWait = timeScale.isEmpty() ? DISCOVER_WAIT : QString::number(qRound(DISCOVER_WAIT.toDouble() / timeScale.toDouble()));
        // qlmctl runs in the PC namespace through ip netns exec; the fixed options come first and
        // the case's args last.
        p.start(QStringLiteral("ip"), QStringList{QStringLiteral("netns"), QStringLiteral("exec"), m_net.pc, QLMCTL, QStringLiteral("--json"),
                                                  QStringLiteral("--discover-wait"), discoverWait, QStringLiteral("--log"), trace}
                                          + args);
        CtlRun r;
        // A 90-second ceiling, well above the scaled waits used here, so a hung qlmctl fails the
        // case instead of the suite.
        if (!p.waitForFinished(90000)) {
            // Killed and reaped before returning, so no process stays behind; stdout and stderr of
            // a killed run are not read.
            p.kill();
            p.waitForFinished();
            r.stderrText = QStringLiteral("qlmctl did not finish");
            return r;
        }
        // A crash maps to -1, like a timeout.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        r.stderrText = QString::fromLocal8Bit(p.readAllStandardError());
        QFile t(trace);
        if (t.open(QIODevice::ReadOnly))
            r.trace = QString::fromLatin1(t.readAll());
        return r;
    }

    // Failure text for QVERIFY2, with the exit code, stderr and compact JSON in one line.
    static QString describe(const CtlRun& r)
    {
        return QStringLiteral("exit %1; stderr: %2; json: %3")
            .arg(r.code)
            .arg(r.stderrText, QString::fromUtf8(QJsonDocument(r.json).toJson(QJsonDocument::Compact)));
    }

    // Missing keys give empty objects at each step, so a missing config shows up as a failed
    // comparison, not a crash.
    static QJsonObject wireless(const CtlRun& r) { return r.json.value(QStringLiteral("config")).toObject().value(QStringLiteral("wireless")).toObject(); }
    static QJsonObject lan(const CtlRun& r) { return r.json.value(QStringLiteral("config")).toObject().value(QStringLiteral("lan")).toObject(); }

private slots:
    // Runs once before all cases; a skip here skips the whole class when namespaces cannot be
    // used.
    void initTestCase()
    {
        const QString reason = NetnsFixture::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QVERIFY(QFile::exists(DEVSIM));
        QVERIFY(QFile::exists(QLMCTL));
        QString error;
        // setUp fills in the namespace names (pc, devA, devB, devC) that every case uses.
        QVERIFY2(m_net.setUp(error), qPrintable(error));
    }

    // Runs after each case and each data row, so every row starts with no simulators.
    void cleanup() { m_sims.clear(); }

    void cleanupTestCase()
    {
        // Simulators go before the namespaces they run in are torn down.
        m_sims.clear();
        m_net.tearDown();
    }

    void discoveryFindsEveryDeviceOnce()
    {
        // A answers discovery by broadcast from another subnet; B and C answer by unicast, B on
        // the first adapter's subnet and C behind the second adapter.
        DevsimProcess* a = device(m_net.devA, MAC_A, QStringLiteral("AP-A"), {QStringLiteral("--reply"), QStringLiteral("broadcast")});
        DevsimProcess* b = device(m_net.devB, MAC_B, QStringLiteral("AP-B"), {QStringLiteral("--reply"), QStringLiteral("unicast")});
        DevsimProcess* c = device(m_net.devC, MAC_C, QStringLiteral("AP-C"), {QStringLiteral("--reply"), QStringLiteral("unicast")});
        QVERIFY(a && b && c);

        const CtlRun r = ctl({QStringLiteral("discover")});
        QVERIFY2(r.code == 0, qPrintable(describe(r)));
        const QJsonArray devices = r.json.value(QStringLiteral("devices")).toArray();
        // Exactly three records, even though A and B each answered two probes.
        QCOMPARE(devices.size(), 3);
        QMap<QString, QJsonObject> byMac;
        for (const QJsonValue& v : devices)
            byMac.insert(v.toObject().value(QStringLiteral("mac")).toString(), v.toObject());
        QCOMPARE(byMac.size(), 3); // each device once, though the first adapter asked it twice

        // The first adapter has two addresses, and either may be the one a device is recorded at.
        const QStringList firstAdapter{QString::fromLatin1(NetnsFixture::PC_ADDR1), QString::fromLatin1(NetnsFixture::PC_ADDR2)};
        QCOMPARE(byMac[MAC_A].value(QStringLiteral("name")).toString(), QStringLiteral("AP-A"));
        QCOMPARE(byMac[MAC_A].value(QStringLiteral("ip")).toString(), QString::fromLatin1(NetnsFixture::DEV_A_ADDR));
        QVERIFY(firstAdapter.contains(byMac[MAC_A].value(QStringLiteral("adapter")).toString()));
        QCOMPARE(byMac[MAC_B].value(QStringLiteral("ip")).toString(), QString::fromLatin1(NetnsFixture::DEV_B_ADDR));
        QVERIFY(firstAdapter.contains(byMac[MAC_B].value(QStringLiteral("adapter")).toString()));
        QCOMPARE(byMac[MAC_C].value(QStringLiteral("ip")).toString(), QString::fromLatin1(NetnsFixture::DEV_C_ADDR));
        // C can only be reached through the second adapter, so its adapter and mask are fixed.
        QCOMPARE(byMac[MAC_C].value(QStringLiteral("adapter")).toString(), QString::fromLatin1(NetnsFixture::PC_ADDR3));
        QCOMPARE(byMac[MAC_C].value(QStringLiteral("adapter_mask")).toString(), QStringLiteral("255.255.255.0"));

        // One probe from every local address, each device recorded at exactly one of them.
        QMap<QString, QJsonObject> adapters;
        // Keyed by address; QMap iterates sorted, which is why keys() can be compared to a sorted
        // list including the loopback address.
        for (const QJsonValue& v : r.json.value(QStringLiteral("adapters")).toArray())
            adapters.insert(v.toObject().value(QStringLiteral("address")).toString(), v.toObject());
        QCOMPARE(adapters.keys(), (QStringList{QStringLiteral("10.31.1.1"), QStringLiteral("10.31.2.1"), QStringLiteral("10.32.0.1"),
                                               QStringLiteral("127.0.0.1")}));
        QStringList answered;
        for (const QJsonObject& ad : adapters) {
            // Each local address sent exactly one probe.
            QCOMPARE(ad.value(QStringLiteral("probes")).toInt(), 1);
            answered += strings(ad.value(QStringLiteral("answered")).toArray());
        }
        // Sorted to compare regardless of adapter order: every MAC must appear once in total over
        // all adapters.
        answered.sort();
        QCOMPARE(answered, (QStringList{MAC_A, MAC_B, MAC_C}));
        // The two addresses on one adapter share PC_MAC1; the second adapter, pc1, has PC_MAC2, as
        // C sees below.
        QCOMPARE(adapters[QStringLiteral("10.31.2.1")].value(QStringLiteral("mac")).toString(), QString::fromLatin1(NetnsFixture::PC_MAC1));
        QCOMPARE(adapters[QStringLiteral("10.32.0.1")].value(QStringLiteral("interface")).toString(), QStringLiteral("pc1"));

        // The devices' view: each copy names its adapter; broadcast and unicast answers as configured.
        const QList<QJsonObject> aRx = a->entries(QStringLiteral("rx"), QStringLiteral("discover"));
        QStringList aFrom;
        // Each of A's received probes was broadcast to port 5432 and carries the first adapter's
        // MAC.
        for (const QJsonObject& e : aRx) {
            aFrom.append(e.value(QStringLiteral("from")).toString());
            QCOMPARE(e.value(QStringLiteral("mac")).toString(), QString::fromLatin1(NetnsFixture::PC_MAC1));
            QCOMPARE(e.value(QStringLiteral("to")).toString(), QStringLiteral("255.255.255.255:5432"));
        }
        aFrom.sort();
        // One copy per address of the first adapter, both sent from client port 5433.
        QCOMPARE(aFrom, (QStringList{QStringLiteral("10.31.1.1:5433"), QStringLiteral("10.31.2.1:5433")}));
        // A, set to broadcast, sends its answers to the broadcast address on port 5433 from its
        // own address 10.40.0.2.
        for (const QJsonObject& e : a->entries(QStringLiteral("tx"), QStringLiteral("discover"))) {
            QCOMPARE(e.value(QStringLiteral("to")).toString(), QStringLiteral("255.255.255.255:5433"));
            QCOMPARE(e.value(QStringLiteral("from")).toString(), QStringLiteral("10.40.0.2:5432"));
        }
        QStringList bTo;
        for (const QJsonObject& e : b->entries(QStringLiteral("tx"), QStringLiteral("discover")))
            bTo.append(e.value(QStringLiteral("to")).toString());
        bTo.sort();
        // B, set to unicast, answered each copy straight to the address it came from.
        QCOMPARE(bTo, (QStringList{QStringLiteral("10.31.1.1:5433"), QStringLiteral("10.31.2.1:5433")}));
        const QList<QJsonObject> cRx = c->entries(QStringLiteral("rx"), QStringLiteral("discover"));
        // C heard only the second adapter's probe, on its eth0.
        QCOMPARE(cRx.size(), 1);
        QCOMPARE(cRx.first().value(QStringLiteral("mac")).toString(), QString::fromLatin1(NetnsFixture::PC_MAC2));
        QCOMPARE(cRx.first().value(QStringLiteral("iface")).toString(), QStringLiteral("eth0"));
        // Both copies of the first adapter's probe were answered; the engine kept one record.
        QVERIFY(r.trace.contains(QLatin1String("  already exist")));
    }

    void getReadsTheConfiguration()
    {
        // A full config; psk is included to check it is not echoed back, and wps_pin is a number
        // to check how it is reported.
        const QString cfg = jsonFile(R"({"lan": {"mode": "static", "ip": "10.50.0.2", "mask": "255.255.255.0", "gateway": "10.50.0.1"},
            "wireless": {"ssid": "lab-c", "std_channel": 11, "ext_channel": 7, "channels": [1, 6, 11], "security": "wpa-psk",
                         "wpa_mode": "wpa2", "wpa_cipher": "aes", "psk": "not-reported", "wps_pin": 1234567}})");
        DevsimProcess* c = device(m_net.devC, MAC_C, QStringLiteral("AP-C"), {QStringLiteral("--config"), cfg});
        QVERIFY(c);
        // get selects the device by MAC.
        const CtlRun r = ctl({QStringLiteral("get"), QStringLiteral("--mac"), MAC_C});
        QVERIFY2(r.code == 0, qPrintable(describe(r)));
        QCOMPARE(r.json.value(QStringLiteral("device")).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("AP-C"));
        QCOMPARE(lan(r).value(QStringLiteral("mode")).toString(), QStringLiteral("static"));
        QCOMPARE(lan(r).value(QStringLiteral("ip")).toString(), QStringLiteral("10.50.0.2"));
        QCOMPARE(lan(r).value(QStringLiteral("gateway")).toString(), QStringLiteral("10.50.0.1"));
        const QJsonObject wl = wireless(r);
        QCOMPARE(wl.value(QStringLiteral("ssid")).toString(), QStringLiteral("lab-c"));
        QCOMPARE(wl.value(QStringLiteral("std_channel")).toInt(), 11);
        QCOMPARE(wl.value(QStringLiteral("ext_channel")).toInt(), 7);
        QCOMPARE(wl.value(QStringLiteral("channels")).toArray(), (QJsonArray{1, 6, 11}));
        QCOMPARE(wl.value(QStringLiteral("security")).toString(), QStringLiteral("wpa-psk"));
        QCOMPARE(wl.value(QStringLiteral("wpa_mode")).toString(), QStringLiteral("wpa2"));
        QCOMPARE(wl.value(QStringLiteral("wpa_cipher")).toString(), QStringLiteral("aes"));
        // The number 1234567 comes back as eight digits with a leading zero: "01234567".
        QCOMPARE(wl.value(QStringLiteral("wps_pin")).toString(), QStringLiteral("01234567"));

        // Login names the chosen device and goes to the well-known port; the session ends with a logout.
        const QList<QJsonObject> login = c->entries(QStringLiteral("rx"), QStringLiteral("login"));
        // One login per session.
        QCOMPARE(login.size(), 1);
        QCOMPARE(journalTlv(login.first(), QStringLiteral("DEV_MAC")).toString(), MAC_C);
        QCOMPARE(login.first().value(QStringLiteral("to")).toString(), QStringLiteral("255.255.255.255:5432"));
        // QTRY_COMPARE waits, since the logout may be journaled after qlmctl has already returned.
        QTRY_COMPARE(c->entries(QStringLiteral("rx"), QStringLiteral("logout")).size(), 1);
    }

    void setLan_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("gateway");
        // A static change gives new values for all three fields.
        QTest::newRow("static") << QStringList{QStringLiteral("--ip"), QStringLiteral("192.168.7.9"), QStringLiteral("--mask"),
                                               QStringLiteral("255.255.255.0"), QStringLiteral("--gateway"), QStringLiteral("192.168.7.1")}
                                << QStringLiteral("static") << QStringLiteral("192.168.7.9") << QStringLiteral("192.168.7.1");
        QTest::newRow("automatic") << QStringList{QStringLiteral("--dhcp")} << QStringLiteral("dhcp") << QStringLiteral("192.168.0.1")
                                   << QStringLiteral("0.0.0.0");
    }

    void setLan()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, mode);
        QFETCH(QString, ip);
        QFETCH(QString, gateway);
        // The device starts static with those values, so both rows are changes.
        const QString cfg = jsonFile(R"({"lan": {"mode": "static", "ip": "192.168.0.1", "mask": "255.255.255.0", "gateway": "0.0.0.0"}})");
        DevsimProcess* c = device(m_net.devC, MAC_C, QStringLiteral("AP-C"), {QStringLiteral("--config"), cfg});
        QVERIFY(c);
        // --settle 0 is passed to each set-lan run in this file.
        const CtlRun r = ctl(QStringList{QStringLiteral("set-lan"), QStringLiteral("--mac"), MAC_C, QStringLiteral("--settle"), QStringLiteral("0")} + args);
        QVERIFY2(r.code == 0, qPrintable(describe(r)));
        QCOMPARE(lan(r).value(QStringLiteral("mode")).toString(), mode);
        QCOMPARE(lan(r).value(QStringLiteral("ip")).toString(), ip);
        QCOMPARE(lan(r).value(QStringLiteral("gateway")).toString(), gateway);
        const QList<QJsonObject> set = c->entries(QStringLiteral("rx"), QStringLiteral("set-lan"));
        QCOMPARE(set.size(), 1);
        // IP_MODE is 1 for DHCP and 0 for static.
        QCOMPARE(journalTlv(set.first(), QStringLiteral("IP_MODE")).toInt(), mode == QLatin1String("dhcp") ? 1 : 0);
        // LAN_IP travels only in a static change; for DHCP the record is absent.
        if (mode == QLatin1String("static"))
            QCOMPARE(journalTlv(set.first(), QStringLiteral("LAN_IP")).toString(), ip);
        else
            QVERIFY(journalTlv(set.first(), QStringLiteral("LAN_IP")).isUndefined());
        // Read back after the change, as the wizard does.
        QCOMPARE(c->entries(QStringLiteral("rx"), QStringLiteral("get-config")).size(), 2);
    }

    // record is the journal entry that carries the key and sent its expected value; both are empty
    // when security is none.
    void setWireless_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("security");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("sent");
        QTest::newRow("none") << QStringList{QStringLiteral("--security"), QStringLiteral("none")} << QStringLiteral("none") << QString() << QString();
        // 26 hex digits; the expected journal value is the same key in upper case, and the
        // reported key length is 128.
        QTest::newRow("WEP hex, shared") << QStringList{QStringLiteral("--security"), QStringLiteral("wep"), QStringLiteral("--wep-key"),
                                                        QStringLiteral("0123456789abcdef0123456789"), QStringLiteral("--auth"), QStringLiteral("shared")}
                                         << QStringLiteral("wep") << QStringLiteral("WL_WEPKEY") << QStringLiteral("0123456789ABCDEF0123456789");
        QTest::newRow("WPA2 AES") << QStringList{QStringLiteral("--security"), QStringLiteral("wpa-psk"), QStringLiteral("--psk"),
                                                 QStringLiteral("correct horse battery"), QStringLiteral("--wpa-mode"), QStringLiteral("wpa2"),
                                                 QStringLiteral("--cipher"), QStringLiteral("aes")}
                                  << QStringLiteral("wpa-psk") << QStringLiteral("WL_WPA_PSK") << QStringLiteral("correct horse battery");
    }

    // Every row sets SSID "new net" plus the row's security arguments.
    void setWireless()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, security);
        QFETCH(QString, record);
        QFETCH(QString, sent);
        DevsimProcess* c = device(m_net.devC, MAC_C, QStringLiteral("AP-C"));
        QVERIFY(c);
        const CtlRun r = ctl(QStringList{QStringLiteral("set-wl"), QStringLiteral("--mac"), MAC_C, QStringLiteral("--ssid"), QStringLiteral("new net"),
                                         QStringLiteral("--settle"), QStringLiteral("0")}
                             + args);
        QVERIFY2(r.code == 0, qPrintable(describe(r)));
        QCOMPARE(wireless(r).value(QStringLiteral("ssid")).toString(), QStringLiteral("new net"));
        QCOMPARE(wireless(r).value(QStringLiteral("security")).toString(), security);
        const QList<QJsonObject> set = c->entries(QStringLiteral("rx"), QStringLiteral("set-wl"));
        QCOMPARE(set.size(), 1);
        QCOMPARE(journalTlv(set.first(), QStringLiteral("WL_SSID")).toString(), QStringLiteral("new net"));
        // Key and passphrase are checked only for rows that send one.
        if (!record.isEmpty())
            QCOMPARE(journalTlv(set.first(), record).toString(), sent);
        // WEP is sent with key index 0, and the result reports the shared authentication and the
        // 128 length.
        if (security == QLatin1String("wep")) {
            QCOMPARE(journalTlv(set.first(), QStringLiteral("WL_WEPKEY_INDEX")).toInt(), 0);
            QCOMPARE(wireless(r).value(QStringLiteral("auth")).toString(), QStringLiteral("shared"));
            QCOMPARE(wireless(r).value(QStringLiteral("wep_key_length")).toInt(), 128);
        }
        if (security == QLatin1String("wpa-psk")) {
            QCOMPARE(wireless(r).value(QStringLiteral("wpa_mode")).toString(), QStringLiteral("wpa2"));
            QCOMPARE(wireless(r).value(QStringLiteral("wpa_cipher")).toString(), QStringLiteral("aes"));
        }
    }

    // script is passed to the simulator as given; statuses are the values qlmctl must list, in
    // order, under events.
    void wps_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QString>("timeScale");
        // Expected exit 0, with config in the JSON.
        QTest::newRow("push button, configured") << QStringList{QStringLiteral("wps-pbc")} << QStringLiteral("30:3,30:10,30:34") << 0
                                                 << QList<int>{3, 10, 34} << QString();
        QTest::newRow("PIN, idle soon after start") << QStringList{QStringLiteral("wps-pin"), QStringLiteral("--pin"), QStringLiteral("1234")}
                                                    << QStringLiteral("30:3,30:1") << 0 << QList<int>{3, 1} << QString();
        // This row and the next two expect a non-zero exit and an error that starts with "WPS ".
        QTest::newRow("failure status") << QStringList{QStringLiteral("wps-pbc")} << QStringLiteral("30:3,30:258,30:2") << 1 << QList<int>{3, 258, 2} << QString();
        QTest::newRow("idle without a start") << QStringList{QStringLiteral("wps-pbc")} << QStringLiteral("30:1") << 1 << QList<int>{1} << QString();
        // The three-minute limit, at a tenth of its length.
        QTest::newRow("no outcome within the limit") << QStringList{QStringLiteral("wps-pbc")} << QStringLiteral("30:3,30:10") << 3
                                                     << QList<int>{3, 10} << QStringLiteral("0.1");
    }

    // The device plays the row's script; qlmctl must report each status in the order sent.
    void wps()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, script);
        QFETCH(int, code);
        QFETCH(QList<int>, statuses);
        QFETCH(QString, timeScale);
        DevsimProcess* c = device(m_net.devC, MAC_C, QStringLiteral("AP-C"), {QStringLiteral("--wps-script"), script});
        QVERIFY(c);
        // Options follow the subcommand, which is args.first().
        const CtlRun r = ctl(args + QStringList{QStringLiteral("--mac"), MAC_C, QStringLiteral("--settle"), QStringLiteral("0")},
                             QStringLiteral("qovex"), timeScale);
        QVERIFY2(r.code == code, qPrintable(describe(r)));
        QList<int> seen;
        for (const QJsonValue& e : r.json.value(QStringLiteral("events")).toArray())
            seen.append(e.toObject().value(QStringLiteral("status")).toInt());
        // QList comparison checks both the values and their order.
        QCOMPARE(seen, statuses);
        // The PIN "1234" is sent padded to eight digits: "00001234".
        if (args.first() == QLatin1String("wps-pin")) {
            const QList<QJsonObject> pin = c->entries(QStringLiteral("rx"), QStringLiteral("wps-pin"));
            QCOMPARE(pin.size(), 1);
            QCOMPARE(journalTlv(pin.first(), QStringLiteral("WL_WPS_PIN")).toString(), QStringLiteral("00001234"));
        }
        // Only a completed run reads the configuration back.
        if (code == 0)
            QVERIFY(r.json.contains(QStringLiteral("config")));
        else
            QVERIFY(r.json.value(QStringLiteral("error")).toString().startsWith(QLatin1String("WPS ")));
    }

    // refuse names the one request the simulator turns down; message is a part of qlmctl's error
    // text.
    void refusedRequests_data()
    {
        QTest::addColumn<QString>("refuse");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("login") << QStringLiteral("login") << QStringList{QStringLiteral("get")} << QStringLiteral("refused the login");
        QTest::newRow("wireless") << QStringLiteral("set-wl")
                                  << QStringList{QStringLiteral("set-wl"), QStringLiteral("--ssid"), QStringLiteral("x"), QStringLiteral("--security"),
                                                 QStringLiteral("none")}
                                  << QStringLiteral("refused the wireless settings");
        QTest::newRow("WPS") << QStringLiteral("wps-pbc") << QStringList{QStringLiteral("wps-pbc")} << QStringLiteral("refused the WPS push-button");
    }

    // Every refusal must end with exit 1, an explaining error, and ok false.
    void refusedRequests()
    {
        QFETCH(QString, refuse);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        DevsimProcess* c = device(m_net.devC, MAC_C, QStringLiteral("AP-C"), {QStringLiteral("--refuse"), refuse});
        QVERIFY(c);
        const CtlRun r = ctl(args + QStringList{QStringLiteral("--mac"), MAC_C});
        QVERIFY2(r.code == 1, qPrintable(describe(r)));
        QVERIFY2(r.json.value(QStringLiteral("error")).toString().contains(message), qPrintable(describe(r)));
        // toBool(true) makes a missing ok key count as true, so the key must be there and false.
        QCOMPARE(r.json.value(QStringLiteral("ok")).toBool(true), false);
    }

    // The device expects "right" while qlmctl logs in with "wrong".
    void wrongPassword()
    {
        DevsimProcess* c = device(m_net.devC, MAC_C, QStringLiteral("AP-C"), {QStringLiteral("--password"), QStringLiteral("right")});
        QVERIFY(c);
        const CtlRun r = ctl({QStringLiteral("get"), QStringLiteral("--mac"), MAC_C}, QStringLiteral("wrong"));
        QVERIFY2(r.code == 1, qPrintable(describe(r)));
        // The simulator could not read the login at all, as its journal note shows.
        QCOMPARE(c->entries(QStringLiteral("rx"), QStringLiteral("login")).first().value(QStringLiteral("note")).toString(),
                 QStringLiteral("cannot decipher"));
    }

    // silent names the request the simulator never answers; loginsExpected counts logins the
    // device must see.
    void silentDevice_data()
    {
        QTest::addColumn<QString>("silent");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("loginsExpected");
        // 2000 ms, unscaled: this row passes no time scale.
        QTest::newRow("login") << QStringLiteral("login") << QStringList{QStringLiteral("get")}
                               << QStringLiteral("no answer to the login request within 2000 ms") << 1;
        // An unanswered change is sent once more after a logout and a fresh login.
        QTest::newRow("LAN change") << QStringLiteral("set-lan") << QStringList{QStringLiteral("set-lan"), QStringLiteral("--dhcp")}
                                    << QStringLiteral("no answer to the LAN settings request within 10000 ms, also after a fresh login") << 2;
    }

    // Each row expects exit 3 and an exact error message naming the wait that ran out.
    void silentDevice()
    {
        QFETCH(QString, silent);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QFETCH(int, loginsExpected);
        // The device starts static, so --dhcp is a change.
        const QString cfg = jsonFile(R"({"lan": {"mode": "static"}})");
        DevsimProcess* c = device(m_net.devC, MAC_C, QStringLiteral("AP-C"), {QStringLiteral("--silent"), silent, QStringLiteral("--config"), cfg});
        QVERIFY(c);
        // The 10 s wait of a change runs at a fifth of its length here.
        const CtlRun r = ctl(args + QStringList{QStringLiteral("--mac"), MAC_C}, QStringLiteral("qovex"),
                             silent == QLatin1String("login") ? QString() : QStringLiteral("0.2"));
        // Exit 3 is what this case expects on an unanswered request.
        QVERIFY2(r.code == 3, qPrintable(describe(r)));
        QCOMPARE(r.json.value(QStringLiteral("error")).toString(), message);
        QCOMPARE(c->entries(QStringLiteral("rx"), QStringLiteral("login")).size(), loginsExpected);
        // Only the change row retries: two set-lan requests, with a logout between the logins that
        // the device answered.
        if (loginsExpected == 2) {
            QCOMPARE(c->entries(QStringLiteral("rx"), QStringLiteral("set-lan")).size(), 2);
            QCOMPARE(c->entries(QStringLiteral("rx"), QStringLiteral("logout")).first().value(QStringLiteral("action")).toString(), QStringLiteral("answer"));
        }
        // The engine's timer is written to the trace for each row.
        QVERIFY(r.trace.contains(QLatin1String("TFormUDP::TimerWaitTimer()")));
    }

    void loginReplyNamesAnotherPort()
    {
        // A device on a static address, so that asking for an automatic one is a change.
        DevsimProcess* c = device(m_net.devC, MAC_C, QStringLiteral("AP-C"),
                                  {QStringLiteral("--session-port"), QStringLiteral("6000"), QStringLiteral("--config"), jsonFile(R"({"lan": {"mode": "static"}})")});
        QVERIFY(c);
        // The login is sent to 5432; the login reply names port 6000.
        const CtlRun r = ctl({QStringLiteral("set-lan"), QStringLiteral("--mac"), MAC_C, QStringLiteral("--dhcp"), QStringLiteral("--settle"), QStringLiteral("0")});
        QVERIFY2(r.code == 0, qPrintable(describe(r)));
        // The trace shows the port taken from the login reply.
        QVERIFY(r.trace.contains(QLatin1String("  Port=6000")));
        for (const QJsonObject& e : c->entries(QStringLiteral("rx"))) {
            const QString op = e.value(QStringLiteral("op")).toString();
            const QString port = e.value(QStringLiteral("to")).toString().section(QLatin1Char(':'), 1);
            // Only discover and login go to 5432; every later request must go to 6000.
            if (op == QLatin1String("discover") || op == QLatin1String("login"))
                QCOMPARE(port, QStringLiteral("5432"));
            else
                QVERIFY2(port == QLatin1String("6000"), qPrintable(op + QLatin1Char(' ') + port));
        }
        // One set-lan, so nothing was repeated after the port change.
        QCOMPARE(c->entries(QStringLiteral("rx"), QStringLiteral("set-lan")).size(), 1);
        QTRY_COMPARE(c->entries(QStringLiteral("rx"), QStringLiteral("logout")).size(), 1);
    }

    void secondDeviceIsFilteredAfterLogin()
    {
        // B answers every configuration read at once, without a session of its own; A answers
        // later. Once logged in to A, the engine hears A only.
        DevsimProcess* a = device(m_net.devA, MAC_A, QStringLiteral("AP-A"),
                                  {QStringLiteral("--config"), jsonFile(R"({"wireless": {"ssid": "ssid-of-a"}})"), QStringLiteral("--delay"),
                                   QStringLiteral("get-config=300")});
        // --no-session-check lets B answer configuration reads without having a session of its
        // own.
        DevsimProcess* b = device(m_net.devB, MAC_B, QStringLiteral("AP-B"),
                                  {QStringLiteral("--config"), jsonFile(R"({"wireless": {"ssid": "ssid-of-b"}})"), QStringLiteral("--no-session-check")});
        QVERIFY(a && b);
        const CtlRun r = ctl({QStringLiteral("get"), QStringLiteral("--mac"), MAC_A});
        QVERIFY2(r.code == 0, qPrintable(describe(r)));
        // The SSID is A's, so B's earlier reply was not taken.
        QCOMPARE(wireless(r).value(QStringLiteral("ssid")).toString(), QStringLiteral("ssid-of-a"));
        // B did send answers, so the filter had something to drop.
        QVERIFY(!b->entries(QStringLiteral("tx"), QStringLiteral("get-config")).isEmpty());
        // The trace shows a reply dropped for its address.
        QVERIFY(r.trace.contains(QLatin1String("FAIL destination address doesn't match")));
        // B never took the login meant for A.
        for (const QJsonObject& e : b->entries(QStringLiteral("rx"), QStringLiteral("login")))
            QCOMPARE(e.value(QStringLiteral("note")).toString(), QStringLiteral("login for another device"));
    }

    void loginIsDecidedByTheChosenDevice_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("code");
        // The password qlmctl uses decides the run: only A's "alpha" gives exit 0.
        QTest::newRow("chosen device's password") << QStringLiteral("alpha") << 0;
        QTest::newRow("other device's password") << QStringLiteral("bravo") << 1;
    }

    void loginIsDecidedByTheChosenDevice()
    {
        QFETCH(QString, password);
        QFETCH(int, code);
        // B cannot decipher a login under A's password and refuses it at once; A answers later.
        DevsimProcess* a = device(m_net.devA, MAC_A, QStringLiteral("AP-A"),
                                  {QStringLiteral("--password"), QStringLiteral("alpha"), QStringLiteral("--delay"), QStringLiteral("login=300")});
        // B answers at once, A 300 ms later, so a wrong early answer would come first.
        DevsimProcess* b = device(m_net.devB, MAC_B, QStringLiteral("AP-B"), {QStringLiteral("--password"), QStringLiteral("bravo")});
        QVERIFY(a && b);
        // The run must match code: 0 means the login went through with A.
        const CtlRun r = ctl({QStringLiteral("get"), QStringLiteral("--mac"), MAC_A}, password);
        QVERIFY2(r.code == code, qPrintable(describe(r)));
        if (code == 0) {
            const QList<QJsonObject> refused = b->entries(QStringLiteral("tx"), QStringLiteral("login"));
            QVERIFY(!refused.isEmpty());
            // result 0 is B's refusal, 1 is A's acceptance; qlmctl waited past the first.
            QCOMPARE(refused.first().value(QStringLiteral("result")).toInt(), 0);
            const QList<QJsonObject> accepted = a->entries(QStringLiteral("tx"), QStringLiteral("login"));
            QVERIFY(!accepted.isEmpty());
            QCOMPARE(accepted.first().value(QStringLiteral("result")).toInt(), 1);
        } else {
            // B could read the login but it named A; A could not read it.
            QCOMPARE(b->entries(QStringLiteral("rx"), QStringLiteral("login")).first().value(QStringLiteral("note")).toString(),
                     QStringLiteral("login for another device"));
            // Under "bravo" only B could read the login, and it named A; A, on "alpha", could not
            // read it.
            QCOMPARE(a->entries(QStringLiteral("rx"), QStringLiteral("login")).first().value(QStringLiteral("note")).toString(),
                     QStringLiteral("cannot decipher"));
        }
    }

    void lostChangeIsRepeatedAfterAFreshLogin()
    {
        // Every other set request into the device is dropped, the first one included: the header
        // is plain, so the operation code (byte 15 of the datagram) can be matched.
        QString error;
        // One drop rule in two forms, an nft expression and iptables arguments; if addInputDrop
        // returns false, the case is skipped rather than failed.
        if (!NetnsFixture::addInputDrop(m_net.devC, QStringLiteral("udp dport 5432 @th,184,8 4 numgen inc mod 2 0 counter drop"),
                                        {QStringLiteral("-p"), QStringLiteral("udp"), QStringLiteral("--dport"), QStringLiteral("5432"),
                                         QStringLiteral("-m"), QStringLiteral("u32"), QStringLiteral("--u32"), QStringLiteral("0>>22&0x3C@20&0xFF=4"),
                                         QStringLiteral("-m"), QStringLiteral("statistic"), QStringLiteral("--mode"), QStringLiteral("nth"),
                                         QStringLiteral("--every"), QStringLiteral("2"), QStringLiteral("--packet"), QStringLiteral("0")},
                                        &error))
            QSKIP(qPrintable(QStringLiteral("no packet filter usable here: ") + error));
        DevsimProcess* c = device(m_net.devC, MAC_C, QStringLiteral("AP-C"));
        QVERIFY(c);
        // 0.2 scales the 10 s wait for the lost request down to a fifth.
        const CtlRun r = ctl({QStringLiteral("set-lan"), QStringLiteral("--mac"), MAC_C, QStringLiteral("--ip"), QStringLiteral("10.50.0.77"),
                              QStringLiteral("--mask"), QStringLiteral("255.255.255.0"), QStringLiteral("--gateway"), QStringLiteral("10.50.0.1"),
                              QStringLiteral("--settle"), QStringLiteral("0")},
                             QStringLiteral("qovex"), QStringLiteral("0.2"));
        // Cleared before any assertion, so a failed check still leaves no drop rule for later
        // cases.
        NetnsFixture::clearInputDrops(m_net.devC);
        QVERIFY2(r.code == 0, qPrintable(describe(r)));
        // qlmctl reports that it retried.
        QCOMPARE(r.json.value(QStringLiteral("retried")).toBool(), true);
        QCOMPARE(lan(r).value(QStringLiteral("ip")).toString(), QStringLiteral("10.50.0.77"));
        // The device saw only the repeated request, after a logout and a second login.
        QStringList order;
        // discover and get-config are left out, leaving the login and change order to compare.
        for (const QJsonObject& e : c->entries(QStringLiteral("rx"))) {
            const QString op = e.value(QStringLiteral("op")).toString();
            if (op != QLatin1String("discover") && op != QLatin1String("get-config"))
                order.append(op);
        }
        // Only the first four are checked; more may follow after the change.
        QCOMPARE(order.mid(0, 4), (QStringList{QStringLiteral("login"), QStringLiteral("logout"), QStringLiteral("login"), QStringLiteral("set-lan")}));
    }

    void lossyDiscoveryStillFindsTheDevice()
    {
        // Every third discover answer on the way back is lost, counted from the first: with one
        // answer per probe copy (two addresses on the first adapter) no run loses both, so the
        // device is found every time and never listed twice.
        QString error;
        // Installed in the PC namespace, so it drops answers on their way back, not the probes.
        if (!NetnsFixture::addInputDrop(m_net.pc, QStringLiteral("udp dport 5433 numgen inc mod 3 0 counter drop"),
                                        {QStringLiteral("-p"), QStringLiteral("udp"), QStringLiteral("--dport"), QStringLiteral("5433"),
                                         QStringLiteral("-m"), QStringLiteral("statistic"), QStringLiteral("--mode"), QStringLiteral("nth"),
                                         QStringLiteral("--every"), QStringLiteral("3"), QStringLiteral("--packet"), QStringLiteral("0")},
                                        &error))
            QSKIP(qPrintable(QStringLiteral("no packet filter usable here: ") + error));
        DevsimProcess* b = device(m_net.devB, MAC_B, QStringLiteral("AP-B"), {QStringLiteral("--reply"), QStringLiteral("unicast")});
        QVERIFY(b);
        // Answers come in pairs per run, (1,2), (3,4) ... (11,12); each pair holds at most one of
        // 1, 4, 7, 10, so every run still hears one.
        const int runs = 6;
        int heard = 0;
        for (int i = 0; i < runs; ++i) {
            const CtlRun r = ctl({QStringLiteral("discover")});
            QVERIFY2(r.code == 0, qPrintable(describe(r)));
            // Exactly one record per run, so one lost answer neither hides nor doubles the device.
            QCOMPARE(r.json.value(QStringLiteral("devices")).toArray().size(), 1);
            // One trace line per answer received.
            heard += int(r.trace.count(QLatin1String("TFormUDP::RecvDiscover()")));
        }
        // Cleared before the counts are checked, so a failure leaves no drop rule for later cases.
        NetnsFixture::clearInputDrops(m_net.pc);
        // Every probe was answered, and exactly answers 1, 4, 7 and 10 of the twelve were lost.
        QCOMPARE(b->entries(QStringLiteral("tx"), QStringLiteral("discover")).size(), 2 * runs);
        QCOMPARE(heard, 2 * runs - 4);
    }

    // Another program holds the client port: qlmctl says which port on which address and why,
    // and its log says the same for every address.
    void heldClientPortIsNamed()
    {
        // Binds the client port on every address in the PC namespace, so qlmctl cannot bind 5433
        // on any address.
        HeldPort other("0.0.0.0", 5433, m_net.pc);
        QVERIFY(other.held());
        const CtlRun r = ctl({QStringLiteral("discover")});
        // Exit 5: no adapter could be opened.
        QVERIFY2(r.code == 5, qPrintable(describe(r)));
        const QString message = r.json.value(QStringLiteral("error")).toString();
        // The message starts with the first address, then lists each.
        QVERIFY2(message.startsWith(QLatin1String("no network adapter could be opened: UDP port 5433 on 10.31.1.1: ")), qPrintable(message));
        // Each address appears in the message and has its own failed bind in the trace.
        for (const char* address : {PC_ADDR1, PC_ADDR2, PC_ADDR3}) {
            QVERIFY2(message.contains(QStringLiteral("UDP port 5433 on %1: ").arg(QLatin1String(address))), qPrintable(message));
            QVERIFY2(r.trace.contains(QStringLiteral("CUDPSocket::CreateSocket() FAIL bind %1:5433 ").arg(QLatin1String(address))),
                     qPrintable(r.trace));
        }
        // The system's reason follows the address, in the message as in the log.
        const QString reason = message.section(QStringLiteral("UDP port 5433 on 10.31.1.1: "), 1).section(QLatin1Char(';'), 0, 0);
        QVERIFY(!reason.isEmpty());
        // The same reason text follows the address in the trace.
        QVERIFY(r.trace.contains(QStringLiteral("FAIL bind 10.31.1.1:5433 ") + reason));
    }

    // A device that answers the configuration read with nothing: qlmctl does not pass its own
    // defaults off as the device's settings.
    void getWithoutSettingsSaysSo()
    {
        // The simulator answers the read with no settings.
        QVERIFY(device(m_net.devC, MAC_C, QStringLiteral("AP-C"), {QStringLiteral("--empty-config")}));
        const CtlRun r = ctl({QStringLiteral("get"), QStringLiteral("--mac"), MAC_C});
        // Exit 1 with that exact message and no config key in the JSON.
        QVERIFY2(r.code == 1, qPrintable(describe(r)));
        QCOMPARE(r.json.value(QStringLiteral("error")).toString(),
                 QStringLiteral("the device answered the configuration read but sent no settings"));
        QVERIFY(!r.json.contains(QStringLiteral("config")));
    }

    void sessionEndedByTheDevice()
    {
        // The device ends the session right after the first configuration read. The change still
        // goes through: qlmctl logs in again, before the change or after its unanswered first try.
        DevsimProcess* c = device(m_net.devC, MAC_C, QStringLiteral("AP-C"),
                                  {QStringLiteral("--connect-timeout-on"), QStringLiteral("get-config"), QStringLiteral("--config"),
                                   jsonFile(R"({"lan": {"mode": "static"}})")});
        QVERIFY(c);
        // Under 0.2, an unanswered first try times out quickly.
        const CtlRun r = ctl({QStringLiteral("set-lan"), QStringLiteral("--mac"), MAC_C, QStringLiteral("--dhcp"), QStringLiteral("--settle"), QStringLiteral("0")},
                             QStringLiteral("qovex"), QStringLiteral("0.2"));
        // The read-back itself ends the session again, after its answer: that does not matter.
        QVERIFY2(r.code == 0, qPrintable(describe(r)));
        // The device's session end is in the trace.
        QVERIFY(r.trace.contains(QLatin1String("TLVTYPE_OTHER_CONNECTTIMEOUT")));
        // Two logins: the first, and the fresh one after the session ended.
        QCOMPARE(c->entries(QStringLiteral("rx"), QStringLiteral("login")).size(), 2);
        int answered = 0;
        // The change was answered once, on whichever try came after the fresh login.
        for (const QJsonObject& e : c->entries(QStringLiteral("rx"), QStringLiteral("set-lan")))
            answered += e.value(QStringLiteral("action")).toString() == QLatin1String("answer") ? 1 : 0;
        QCOMPARE(answered, 1);
    }

    void unknownDeviceAndBadArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // Exit 4: the MAC is valid but no device answered with it.
        QTest::newRow("no such MAC") << QStringList{QStringLiteral("get"), QStringLiteral("--mac"), QStringLiteral("02:00:00:00:00:99")} << 4;
        // The rows that expect 2 are refused before anything is sent: a short MAC, a
        // seven-character passphrase, a WEP key with no security, a mask with a hole, a nine-digit
        // PIN.
        QTest::newRow("bad MAC") << QStringList{QStringLiteral("get"), QStringLiteral("--mac"), QStringLiteral("02:00:00")} << 2;
        QTest::newRow("short WPA pass phrase") << QStringList{QStringLiteral("set-wl"), QStringLiteral("--mac"), MAC_C, QStringLiteral("--ssid"),
                                                              QStringLiteral("x"), QStringLiteral("--security"), QStringLiteral("wpa-psk"),
                                                              QStringLiteral("--psk"), QStringLiteral("1234567")}
                                               << 2;
        QTest::newRow("WEP key for no security") << QStringList{QStringLiteral("set-wl"), QStringLiteral("--mac"), MAC_C, QStringLiteral("--ssid"),
                                                                QStringLiteral("x"), QStringLiteral("--security"), QStringLiteral("none"),
                                                                QStringLiteral("--wep-key"), QStringLiteral("12345")}
                                                 << 2;
        QTest::newRow("mask with a hole") << QStringList{QStringLiteral("set-lan"), QStringLiteral("--mac"), MAC_C, QStringLiteral("--ip"),
                                                         QStringLiteral("10.0.0.2"), QStringLiteral("--mask"), QStringLiteral("255.0.255.0"),
                                                         QStringLiteral("--gateway"), QStringLiteral("10.0.0.1")}
                                          << 2;
        QTest::newRow("PIN of nine digits") << QStringList{QStringLiteral("wps-pin"), QStringLiteral("--mac"), MAC_C, QStringLiteral("--pin"),
                                                           QStringLiteral("123456789")}
                                            << 2;
    }

    void unknownDeviceAndBadArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        // A device is running, so only the arguments decide the outcome.
        QVERIFY(device(m_net.devC, MAC_C, QStringLiteral("AP-C")));
        const CtlRun r = ctl(args);
        QVERIFY2(r.code == code, qPrintable(describe(r)));
        // For argument errors qlmctl writes to stderr with its "qlmctl: " prefix; the one other
        // expected code, 4, names the missing MAC in the JSON error.
        if (code == 2)
            QVERIFY(r.stderrText.contains(QLatin1String("qlmctl: ")));
        else
            QVERIFY(r.json.value(QStringLiteral("error")).toString().contains(QLatin1String("no device with MAC 02:00:00:00:00:99")));
    }
};

// Runs without a GUI.
QTEST_GUILESS_MAIN(TestNetQlmctl)
#include "tst_net_qlmctl.moc"
