// qlm-devsim on loopback, driven by raw packets: what each device answers, when it stays quiet,
// how set requests change what a later configuration read reports, the WPS script, the
// connect-timeout event, the session port, and bad datagrams. Every run uses its own free port and
// unicast answers, so nothing else on this host hears it.

#include "tests/net/common/DevsimProcess.h"
#include "tests/net/common/RawClient.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QtTest>

#include <memory>

namespace {

// Each test starts the simulator binary as a child process through DevsimProcess, talks to it with
// RawClient, and checks both the decoded replies and the simulator's JSON journal. startSim, or
// demoConfigurationLoads for its own process, picks a free UDP port, stores it in m_port and
// replaces m_sim. cleanup resets m_sim after every test, so each process ends before the next test
// starts one. A missing reply is proven in two steps: the journal must show the request arriving,
// and then a following discover's answer must be the first datagram back. DEV_MAC matches the
// --mac value that startSim passes.
const QByteArray DEV_MAC = QByteArray::fromHex("02514c000001");
// A MAC that no device in the login test has, so a login addressed to it draws no answer at all
// rather than a refusal.
const QByteArray OTHER_MAC = QByteArray::fromHex("02514c0000ff");

// Record types a get-config reply must carry, in this exact order: the test compares it with
// Reply::order, so a record added to the simulator must be added here at the same position.
const QList<int> CONFIG_RECORDS = {0x30, 0x31, 0x32, 0x33, 0x50, 0x51, 0x52, 0x53, 0x60, 0x61, 0x62, 0x67, 0x68, 0x69, 0x6C};

} // namespace

// Qt Test class: each private slot is one test, and each slot with a matching _data slot runs once
// per row.
class TestDevsimLoopback : public QObject
{
    Q_OBJECT

private:
    // Port of the current simulator. RawClient takes it at construction, so it must be set before
    // any client is made.
    quint16 m_port = 0;
    // Owns the running simulator. Assigning a new one destroys the previous process, and reset in
    // cleanup ends the current one.
    std::unique_ptr<DevsimProcess> m_sim;

    // Starts a simulator on a fresh port with the given extra options.
    bool startSim(const QStringList& extra)
    {
        // Set before the argument list is built, because "--port" is read from it.
        m_port = freeUdpPort();
        // With "--count 3" the devices after the first take the next MACs, ending in 02 and 03, as
        // discoverAnswersAsEveryDevice expects.
        QStringList args{QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--interface"), QStringLiteral("lo"),
                         QStringLiteral("--reply"), QStringLiteral("unicast"), QStringLiteral("--mac"), QStringLiteral("02:51:4C:00:00:01")};
        m_sim = std::make_unique<DevsimProcess>(QStringLiteral(QLM_BIN_DIR "/qlm-devsim"), args + extra);
        QString error;
        // start fills error on failure. It is printed here because callers wrap startSim in
        // QVERIFY, which would only report false.
        if (!m_sim->start(error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        return true;
    }

    // Logs in to DEV_MAC under the client's current password. Returns true only for a valid login
    // reply whose result is 1, which get-config and set-config requests need first.
    static bool login(RawClient& client)
    {
        const Reply r = client.exchange(OPCODE_LOGIN, loginPayload(DEV_MAC));
        return r.valid && r.opcode == OPCODE_LOGIN && r.byte(TLVTYPE_OTHER_RESULT) == 1;
    }

    // Proves that nothing was sent for the previous request: the answer to a discover is the
    // very next datagram.
    static void verifyNothingBefore(RawClient& client)
    {
        // send, not exchange: if the simulator had answered the earlier request, that reply would
        // be the next datagram, and the opcode check would fail.
        client.send(OPCODE_DISCOVER, QByteArray());
        const Reply r = client.receive();
        QVERIFY(r.valid);
        QCOMPARE(int(r.opcode), int(OPCODE_DISCOVER));
    }

private slots:
    // Qt Test calls this after every test and every data row, so no simulator outlives the test
    // that started it.
    void cleanup() { m_sim.reset(); }

    void discoverAnswersAsEveryDevice()
    {
        // The %d in the name pattern is numbered from 1, so the names are AP-1, AP-2 and AP-3,
        // matched to consecutive MACs below.
        QVERIFY(startSim({QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--name-pattern"), QStringLiteral("AP-%d")}));
        QVERIFY(m_sim->startLine().contains(QLatin1String("3 device(s)")));
        RawClient client(m_port);
        client.send(OPCODE_DISCOVER, QByteArray());
        // Keyed by MAC so the three replies may arrive in any order. Two replies with one MAC
        // would leave a name missing and fail the checks.
        QMap<QByteArray, QByteArray> seen;
        for (int i = 0; i < 3; ++i) {
            const Reply r = client.receive();
            QVERIFY(r.valid);
            QCOMPARE(int(r.opcode), int(OPCODE_DISCOVER));
            seen.insert(r.mac.toHex(), r.records.value(TLVTYPE_DEV_NAME));
        }
        QCOMPARE(seen.value("02514c000001"), QByteArray("AP-1"));
        QCOMPARE(seen.value("02514c000002"), QByteArray("AP-2"));
        QCOMPARE(seen.value("02514c000003"), QByteArray("AP-3"));
    }

    void login_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("named");
        QTest::addColumn<int>("expected"); // -1: no answer

        // expected 1 means accepted, 0 means answered with a refusal, and -1 means the device
        // stays silent.
        QTest::newRow("own password, own MAC") << QByteArray("secret") << DEV_MAC << 1;
        QTest::newRow("another password") << QByteArray("qovex") << DEV_MAC << 0;
        // An empty client password is treated like any wrong one: refused with result 0.
        QTest::newRow("empty password (fixed key)") << QByteArray() << DEV_MAC << 0;
        QTest::newRow("another device's MAC") << QByteArray("secret") << OTHER_MAC << -1;
    }

    void login()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, named);
        QFETCH(int, expected);
        QVERIFY(startSim({QStringLiteral("--password"), QStringLiteral("secret")}));
        // The request is enciphered under the row's password, not the device's.
        RawClient client(m_port, password);
        client.send(OPCODE_LOGIN, loginPayload(named));
        // Silent case: wait until the journal shows the login arrived with its note, then prove
        // that nothing was sent.
        if (expected < 0) {
            QTRY_COMPARE(m_sim->entries(QStringLiteral("rx"), QStringLiteral("login")).size(), 1);
            QCOMPARE(m_sim->entries(QStringLiteral("rx"), QStringLiteral("login")).first().value(QStringLiteral("note")).toString(),
                     QStringLiteral("login for another device"));
            verifyNothingBefore(client);
            return;
        }
        // The answer is enciphered under the device's own password, whatever the client used.
        client.setPassword("secret");
        // receive rather than exchange, because the login was already sent before the password
        // switch.
        const Reply r = client.receive();
        QVERIFY(r.valid);
        QCOMPARE(int(r.opcode), int(OPCODE_LOGIN));
        QCOMPARE(r.mac, DEV_MAC);
        QCOMPARE(r.byte(TLVTYPE_OTHER_RESULT), expected);
        // A login reply carries no port record unless "--session-port" is given (see
        // sessionPortIsNamedAndHeard).
        QVERIFY(!r.records.contains(TLVTYPE_OTHER_PORT));
    }

    void configurationNeedsLoginAndListsEveryRecord()
    {
        QVERIFY(startSim({}));
        RawClient client(m_port);
        // Before any login the request is journaled with the note "no session" and gets no answer.
        client.send(OPCODE_GET_CONFIG, tlvByte(TLVTYPE_OTHER_GETCONFIG, 0));
        QTRY_COMPARE(m_sim->entries(QStringLiteral("rx"), QStringLiteral("get-config")).size(), 1);
        QCOMPARE(m_sim->entries(QStringLiteral("rx"), QStringLiteral("get-config")).first().value(QStringLiteral("note")).toString(),
                 QStringLiteral("no session"));
        verifyNothingBefore(client);

        QVERIFY(login(client));
        const Reply r = client.exchange(OPCODE_GET_CONFIG, tlvByte(TLVTYPE_OTHER_GETCONFIG, 0));
        QVERIFY(r.valid);
        QCOMPARE(int(r.opcode), int(OPCODE_GET_CONFIG));
        // order lists the record types as they appear in the reply, so a reordering fails here
        // even if the set is the same.
        QCOMPARE(r.order, CONFIG_RECORDS);
        QCOMPARE(r.records.value(TLVTYPE_WL_SSID), QByteArray("QLM-205WX"));
        // address() renders a four-byte record as dotted text.
        QCOMPARE(r.address(TLVTYPE_LAN_NETMASK), QStringLiteral("255.255.255.0"));
    }

    void setRequestsChangeTheConfiguration_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<QVariantMap>("expected"); // record type (hex text) -> value after the request

        // Builds a QVariantMap keyed by lowercase hex text, for example 0x6C becomes "6c". The
        // test parses the key back with base 16.
        auto m = [](std::initializer_list<std::pair<int, QVariant>> l) {
            QVariantMap v;
            for (const auto& p : l)
                v.insert(QString::number(p.first, 16), p.second);
            return v;
        };
        // All four LAN records together; the "without gateway record" row shows that a static mode
        // missing the gateway is refused.
        const QByteArray staticLan = tlvByte(TLVTYPE_IP_MODE, 0) + tlvAddress(TLVTYPE_LAN_IP, "10.1.2.3")
            + tlvAddress(TLVTYPE_LAN_NETMASK, "255.255.0.0") + tlvAddress(TLVTYPE_LAN_GATEWAY, "10.1.0.1");
        QTest::newRow("static LAN") << staticLan << 1
                                    << m({{0x30, 0}, {0x31, QStringLiteral("10.1.2.3")}, {0x32, QStringLiteral("255.255.0.0")}, {0x33, QStringLiteral("10.1.0.1")}});
        QTest::newRow("automatic LAN") << tlvByte(TLVTYPE_IP_MODE, 1) << 1 << m({{0x30, 1}});
        QTest::newRow("mask with a hole") << tlvByte(TLVTYPE_IP_MODE, 0) + tlvAddress(TLVTYPE_LAN_IP, "10.1.2.3")
                + tlvAddress(TLVTYPE_LAN_NETMASK, "255.0.255.0") + tlvAddress(TLVTYPE_LAN_GATEWAY, "0.0.0.0")
                                          << 0 << m({{0x30, 1}, {0x31, QStringLiteral("192.168.0.1")}});
        QTest::newRow("static LAN without gateway record") << tlvByte(TLVTYPE_IP_MODE, 0) + tlvAddress(TLVTYPE_LAN_IP, "10.1.2.3") << 0
                                                           << m({{0x30, 1}});
        QTest::newRow("WPA-PSK") << tlv(TLVTYPE_WL_SSID, "office") + tlvByte(TLVTYPE_WL_STD_CH, 11) + tlvByte(TLVTYPE_WL_EXT_CH, 0)
                + tlvByte(TLVTYPE_WL_SECURITY_MODE, 2) + tlvByte(TLVTYPE_WL_WPA_MODE, 1) + tlvByte(TLVTYPE_WL_WPA_CIPHER, 1)
                + tlv(TLVTYPE_WL_WPA_PSK, "correct horse")
                                 << 1 << m({{0x50, QStringLiteral("office")}, {0x53, 11}, {0x60, 2}, {0x68, 1}, {0x69, 1}});
        // A 26-character hex key is accepted here; 0x62 reads back as 1 afterwards.
        QTest::newRow("WEP 128-bit hex") << tlv(TLVTYPE_WL_SSID, "lab") + tlvByte(TLVTYPE_WL_STD_CH, 0)
                + tlvByte(TLVTYPE_WL_SECURITY_MODE, 1) + tlvByte(TLVTYPE_WL_AUTH_MODE, 1)
                + tlv(TLVTYPE_WL_WEPKEY, "0123456789ABCDEF0123456789") + tlvByte(TLVTYPE_WL_WEPKEY_INDEX, 0)
                                         << 1 << m({{0x50, QStringLiteral("lab")}, {0x53, 0}, {0x60, 1}, {0x61, 1}, {0x62, 1}});
        // A 7-character WEP key is refused, so the SSID keeps its starting value and 0x60 stays 0.
        QTest::newRow("WEP key of 7 characters") << tlv(TLVTYPE_WL_SSID, "lab") + tlvByte(TLVTYPE_WL_STD_CH, 0)
                + tlvByte(TLVTYPE_WL_SECURITY_MODE, 1) + tlvByte(TLVTYPE_WL_AUTH_MODE, 0) + tlv(TLVTYPE_WL_WEPKEY, "abcdefg")
                + tlvByte(TLVTYPE_WL_WEPKEY_INDEX, 0)
                                                 << 0 << m({{0x50, QStringLiteral("QLM-205WX")}, {0x60, 0}});
        // A 7-character pass phrase is refused, and the SSID stays unchanged.
        QTest::newRow("pass phrase of 7 characters") << tlv(TLVTYPE_WL_SSID, "x") + tlvByte(TLVTYPE_WL_STD_CH, 0)
                + tlvByte(TLVTYPE_WL_SECURITY_MODE, 2) + tlvByte(TLVTYPE_WL_WPA_MODE, 0) + tlvByte(TLVTYPE_WL_WPA_CIPHER, 0)
                + tlv(TLVTYPE_WL_WPA_PSK, "1234567")
                                                     << 0 << m({{0x50, QStringLiteral("QLM-205WX")}});
        QTest::newRow("no security, channel 1") << tlv(TLVTYPE_WL_SSID, "open net") + tlvByte(TLVTYPE_WL_STD_CH, 1)
                + tlvByte(TLVTYPE_WL_EXT_CH, 0) + tlvByte(TLVTYPE_WL_SECURITY_MODE, 0)
                                                << 1 << m({{0x50, QStringLiteral("open net")}, {0x53, 1}, {0x60, 0}});
        // Channel 14 is refused, and 0x53 keeps its starting value of 6.
        QTest::newRow("channel the device lacks") << tlv(TLVTYPE_WL_SSID, "x") + tlvByte(TLVTYPE_WL_STD_CH, 14)
                + tlvByte(TLVTYPE_WL_EXT_CH, 0) + tlvByte(TLVTYPE_WL_SECURITY_MODE, 0)
                                                  << 0 << m({{0x53, 6}});
    }

    void setRequestsChangeTheConfiguration()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(QVariantMap, expected);
        QVERIFY(startSim({}));
        RawClient client(m_port);
        QVERIFY(login(client));
        // exchange sends the request and returns the next reply.
        const Reply set = client.exchange(OPCODE_SET_CONFIG, request);
        QVERIFY(set.valid);
        QCOMPARE(int(set.opcode), int(OPCODE_SET_CONFIG));
        QCOMPARE(set.byte(TLVTYPE_OTHER_RESULT), result);

        const Reply cfg = client.exchange(OPCODE_GET_CONFIG, tlvByte(TLVTYPE_OTHER_GETCONFIG, 0));
        QVERIFY(cfg.valid);
        // String values are compared as text. Types 0x31 to 0x33 go through address(), other
        // strings are raw bytes, and integers go through byte(). Example: key "53" becomes 0x53,
        // and in the WPA-PSK row byte(0x53) must equal 11.
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const int type = it.key().toInt(nullptr, 16);
            if (it.value().typeId() == QMetaType::QString) {
                const QString got = (type >= 0x31 && type <= 0x33) ? cfg.address(type) : QString::fromLatin1(cfg.records.value(type));
                QCOMPARE(got, it.value().toString());
            } else {
                QCOMPARE(cfg.byte(type), it.value().toInt());
            }
        }
    }

    void refusedAndSilentKinds()
    {
        // A refused kind is answered with result 0; a silent kind is journaled with action
        // "silent" and answered with nothing.
        QVERIFY(startSim({QStringLiteral("--refuse"), QStringLiteral("set-wl"), QStringLiteral("--silent"), QStringLiteral("get-config")}));
        RawClient client(m_port);
        QVERIFY(login(client));
        const Reply wl = client.exchange(OPCODE_SET_CONFIG, tlv(TLVTYPE_WL_SSID, "net") + tlvByte(TLVTYPE_WL_STD_CH, 0)
                                                                + tlvByte(TLVTYPE_WL_SECURITY_MODE, 0));
        // Refused means answered, with result 0, unlike the silent get-config below.
        QCOMPARE(wl.byte(TLVTYPE_OTHER_RESULT), 0);
        client.send(OPCODE_GET_CONFIG, tlvByte(TLVTYPE_OTHER_GETCONFIG, 0));
        QTRY_COMPARE(m_sim->entries(QStringLiteral("rx"), QStringLiteral("get-config")).size(), 1);
        QCOMPARE(m_sim->entries(QStringLiteral("rx"), QStringLiteral("get-config")).first().value(QStringLiteral("action")).toString(),
                 QStringLiteral("silent"));
        verifyNothingBefore(client);
        // The refused kind changed nothing and other kinds still work.
        const Reply lan = client.exchange(OPCODE_SET_CONFIG, tlvByte(TLVTYPE_IP_MODE, 1));
        QCOMPARE(lan.byte(TLVTYPE_OTHER_RESULT), 1);
    }

    void delayedReply()
    {
        // Only login replies are held back, by the value 300 given with the kind.
        QVERIFY(startSim({QStringLiteral("--delay"), QStringLiteral("login=300")}));
        RawClient client(m_port);
        QElapsedTimer t;
        t.start();
        QVERIFY(login(client));
        // The bound of 280 leaves 20 ms of slack below the configured 300 for timer granularity.
        // The message shows the measured time if it fails.
        QVERIFY2(t.elapsed() >= 280, qPrintable(QString::number(t.elapsed())));
        // Only the named kind waits.
        t.restart();
        QVERIFY(client.exchange(OPCODE_GET_CONFIG, tlvByte(TLVTYPE_OTHER_GETCONFIG, 0)).valid);
        // get-config returns faster than the login delay, which shows the delay applies per kind.
        QVERIFY(t.elapsed() < 280);
    }

    void wpsScriptFollowsTheAcceptedRequest_data()
    {
        QTest::addColumn<quint8>("record");
        QTest::addColumn<QByteArray>("value");
        // The push-button request carries an empty value.
        QTest::newRow("push button") << quint8(TLVTYPE_WL_WPS_PBC) << QByteArray();
        QTest::newRow("PIN") << quint8(TLVTYPE_WL_WPS_PIN) << QByteArray("00012345");
    }

    void wpsScriptFollowsTheAcceptedRequest()
    {
        QFETCH(quint8, record);
        QFETCH(QByteArray, value);
        // The number after each colon is the status that the events carry, in script order, as the
        // loop below checks.
        QVERIFY(startSim({QStringLiteral("--wps-script"), QStringLiteral("20:3,20:10,20:34")}));
        RawClient client(m_port);
        QVERIFY(login(client));
        // The SET_CONFIG reply comes before any of the scripted events.
        const Reply accepted = client.exchange(OPCODE_SET_CONFIG, tlv(record, value));
        QCOMPARE(int(accepted.opcode), int(OPCODE_SET_CONFIG));
        QCOMPARE(accepted.byte(TLVTYPE_OTHER_RESULT), 1);
        QList<qint64> statuses;
        for (int i = 0; i < 3; ++i) {
            const Reply e = client.receive();
            QVERIFY(e.valid);
            QCOMPARE(int(e.opcode), int(OPCODE_EVENT));
            QCOMPARE(e.mac, DEV_MAC);
            // The status record is read as a big-endian 32-bit value.
            statuses.append(e.be32(TLVTYPE_OTHER_WPS_STATUS));
        }
        QCOMPARE(statuses, (QList<qint64>{3, 10, 34}));
    }

    void wpsPinMustBeEightDigits()
    {
        // A one-step script, so an accepted request would produce one event that
        // verifyNothingBefore would catch.
        QVERIFY(startSim({QStringLiteral("--wps-script"), QStringLiteral("0:34")}));
        RawClient client(m_port);
        QVERIFY(login(client));
        // A four-digit PIN is refused with result 0.
        QCOMPARE(client.exchange(OPCODE_SET_CONFIG, tlv(TLVTYPE_WL_WPS_PIN, "1234")).byte(TLVTYPE_OTHER_RESULT), 0);
        verifyNothingBefore(client); // no status events after a refusal
    }

    void connectTimeoutEndsTheSession_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("byCommand");
        // Three triggers for the event: a set-lan request, the idle value 150, or a command sent
        // to the running process. Every row then expects the same outcome.
        QTest::newRow("after a kind") << QStringList{QStringLiteral("--connect-timeout-on"), QStringLiteral("set-lan")} << false;
        QTest::newRow("after idle time") << QStringList{QStringLiteral("--connect-timeout-after"), QStringLiteral("150")} << false;
        QTest::newRow("on command") << QStringList() << true;
    }

    void connectTimeoutEndsTheSession()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, byCommand);
        QVERIFY(startSim(options));
        RawClient client(m_port);
        QVERIFY(login(client));
        // Every row sends this set-lan request; in the first row it is what triggers the event.
        QCOMPARE(client.exchange(OPCODE_SET_CONFIG, tlvByte(TLVTYPE_IP_MODE, 1)).byte(TLVTYPE_OTHER_RESULT), 1);
        if (byCommand)
            m_sim->command("connect-timeout");
        // The event is unsolicited, so the test waits for it with receive.
        const Reply e = client.receive();
        QVERIFY(e.valid);
        QCOMPARE(int(e.opcode), int(OPCODE_EVENT));
        QVERIFY(e.records.contains(TLVTYPE_OTHER_CONNECTTIMEOUT));
        // The session is over: session requests go unanswered until the next login.
        client.send(OPCODE_GET_CONFIG, tlvByte(TLVTYPE_OTHER_GETCONFIG, 0));
        // Wait until the journal shows the get-config arrived, then check that its note is "no
        // session".
        QTRY_VERIFY(!m_sim->entries(QStringLiteral("rx"), QStringLiteral("get-config")).isEmpty());
        QCOMPARE(m_sim->entries(QStringLiteral("rx"), QStringLiteral("get-config")).last().value(QStringLiteral("note")).toString(),
                 QStringLiteral("no session"));
        verifyNothingBefore(client);
        // A fresh login succeeds, so the device accepts a new session after the timeout.
        QVERIFY(login(client));
    }

    void sessionPortIsNamedAndHeard()
    {
        // A second free port, which the simulator names in its login reply.
        const quint16 sessionPort = freeUdpPort();
        QVERIFY(startSim({QStringLiteral("--session-port"), QString::number(sessionPort)}));
        RawClient client(m_port);
        const Reply r = client.exchange(OPCODE_LOGIN, loginPayload(DEV_MAC));
        QCOMPARE(r.byte(TLVTYPE_OTHER_RESULT), 1);
        const QByteArray port = r.records.value(TLVTYPE_OTHER_PORT);
        QCOMPARE(port.size(), 2);
        // The port record is two bytes, big-endian, and must equal sessionPort.
        QCOMPARE(GetBE16(reinterpret_cast<const quint8*>(port.constData())), sessionPort);
        // The third argument chooses the destination port, so this request goes to the session
        // port instead of m_port.
        client.send(OPCODE_GET_CONFIG, tlvByte(TLVTYPE_OTHER_GETCONFIG, 0), sessionPort);
        const Reply cfg = client.receive();
        QCOMPARE(int(cfg.opcode), int(OPCODE_GET_CONFIG));
        // The journal's "to" field ends with ":<sessionPort>", which shows the request was heard
        // on the session port.
        QVERIFY(m_sim->entries(QStringLiteral("rx"), QStringLiteral("get-config")).first().value(QStringLiteral("to")).toString().endsWith(
            QLatin1Char(':') + QString::number(sessionPort)));
    }

    void badDatagramsAreDropped_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("reason");
        // A well-formed get-config under "qovex" from MAC ...c1. Each row changes one thing in it,
        // so exactly one drop reason applies.
        const QByteArray good = requestPacket(OPCODE_GET_CONFIG, tlvByte(TLVTYPE_OTHER_GETCONFIG, 0), "qovex", QByteArray::fromHex("0200000000c1"));
        QByteArray badMagic = good;
        badMagic[0] = 'X';
        QByteArray badVersion = good;
        badVersion[PACKET_OFS_VERSION] = 3;
        // Cut to 17 bytes, the datagram is dropped for "length".
        QTest::newRow("17 bytes") << good.left(17) << QStringLiteral("length");
        QTest::newRow("magic word") << badMagic << QStringLiteral("magic word");
        QTest::newRow("version") << badVersion << QStringLiteral("version");
        // Two trailing zero bytes make the datagram longer than the total length its header
        // states.
        QTest::newRow("longer than its header says") << good + QByteArray(2, '\0') << QStringLiteral("total length");
        // The source MAC equals the device's own, so the simulator drops it as its own packet.
        QTest::newRow("its own MAC") << requestPacket(OPCODE_DISCOVER, QByteArray(), "qovex", DEV_MAC) << QStringLiteral("own packet");
    }

    void badDatagramsAreDropped()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, reason);
        QVERIFY(startSim({}));
        RawClient client(m_port);
        client.sendRaw(datagram);
        // Exactly one drop is journaled, with the row's reason, and then no reply is sent.
        QTRY_COMPARE(m_sim->entries(QStringLiteral("drop")).size(), 1);
        QCOMPARE(m_sim->entries(QStringLiteral("drop")).first().value(QStringLiteral("reason")).toString(), reason);
        verifyNothingBefore(client);
    }

    void garbageNeverStopsTheDevice()
    {
        QVERIFY(startSim({}));
        RawClient client(m_port);
        // Valid headers with random payloads under every operation code, and headers alone.
        QRandomGenerator rng(7);
        for (int i = 0; i < 300; ++i) {
            // Payload lengths range from 0 to 299 bytes, and opcodes from 0 to 7.
            QByteArray payload(int(rng.bounded(0, 300)), '\0');
            for (char& c : payload)
                c = char(rng.bounded(256));
            client.sendRaw(requestPacket(quint8(rng.bounded(8)), payload, "qovex", QByteArray::fromHex("0200000000c1")));
        }
        // Some of it passes for a login under another password and is refused; the device still
        // answers a discover afterwards.
        client.send(OPCODE_DISCOVER, QByteArray());
        Reply r;
        // Skips up to 400 replies that the garbage may have drawn until the discover answer
        // arrives.
        for (int i = 0; i < 400 && r.opcode != OPCODE_DISCOVER; ++i)
            r = client.receive();
        QCOMPARE(int(r.opcode), int(OPCODE_DISCOVER));
        // The process must still be running, and no journal entry may carry an "unparsable" key.
        QVERIFY(m_sim->running());
        for (const QJsonObject& e : m_sim->journal())
            QVERIFY(!e.contains(QStringLiteral("unparsable")));
    }

    void journalRecordsBothDirections()
    {
        QVERIFY(startSim({}));
        RawClient client(m_port);
        QVERIFY(login(client));
        // Waits until the tx entry appears, so both directions are in the journal before they are
        // read.
        QTRY_COMPARE(m_sim->entries(QStringLiteral("tx"), QStringLiteral("login")).size(), 1);
        const QJsonObject rx = m_sim->entries(QStringLiteral("rx"), QStringLiteral("login")).first();
        QCOMPARE(rx.value(QStringLiteral("from")).toString(), QStringLiteral("127.0.0.1:%1").arg(client.localPort()));
        // The MAC carried in the client's request header, not the device's MAC.
        QCOMPARE(rx.value(QStringLiteral("mac")).toString(), QStringLiteral("02:00:00:00:00:C1"));
        QCOMPARE(rx.value(QStringLiteral("iface")).toString(), QStringLiteral("lo"));
        // journalTlv looks up a decoded record in the entry by its name.
        QCOMPARE(journalTlv(rx, QStringLiteral("DEV_MAC")).toString(), QStringLiteral("02:51:4C:00:00:01"));
        QCOMPARE(journalTlv(rx, QStringLiteral("OTHER_AUTH")).toString(), QString::fromLatin1(LOGIN_AUTH_TEXT));
        const QJsonObject tx = m_sim->entries(QStringLiteral("tx"), QStringLiteral("login")).first();
        QCOMPARE(tx.value(QStringLiteral("result")).toInt(), 1);
        QCOMPARE(tx.value(QStringLiteral("to")).toString(), QStringLiteral("127.0.0.1:%1").arg(client.localPort()));
        QCOMPARE(tx.value(QStringLiteral("from")).toString(), QStringLiteral("127.0.0.1:%1").arg(m_port));
    }

    void configFileAndCommandLine()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        // The file sets the name, password, SSID and a refuse list of set-lan.
        file.write(R"({"name": "FromFile", "password": "filepw", "wireless": {"ssid": "file-ssid"}, "refuse": ["set-lan"]})");
        file.close();
        // "--name" on the command line differs from the file. The discover reply shows FromCli, so
        // for this setting the command line wins, while the file's other settings still apply.
        QVERIFY(startSim({QStringLiteral("--config"), file.fileName(), QStringLiteral("--name"), QStringLiteral("FromCli")}));
        // The client uses the file's password, so a successful login shows that password is in
        // effect.
        RawClient client(m_port, "filepw");
        QCOMPARE(client.exchange(OPCODE_DISCOVER, QByteArray()).records.value(TLVTYPE_DEV_NAME), QByteArray("FromCli"));
        QVERIFY(login(client));
        QCOMPARE(client.exchange(OPCODE_GET_CONFIG, tlvByte(TLVTYPE_OTHER_GETCONFIG, 0)).records.value(TLVTYPE_WL_SSID), QByteArray("file-ssid"));
        // set-lan is refused because of the file's refuse list, giving result 0.
        QCOMPARE(client.exchange(OPCODE_SET_CONFIG, tlvByte(TLVTYPE_IP_MODE, 1)).byte(TLVTYPE_OTHER_RESULT), 0);
    }

    void badSettingsAreRefusedAtStart_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        // The key is misspelled on purpose; stderr must name it.
        QTest::newRow("unknown key") << QByteArray(R"({"nmae": "x"})") << QStringLiteral("unknown key nmae");
        QTest::newRow("bad kind") << QByteArray(R"({"silent": ["get"]})") << QStringLiteral("unknown request kind");
        QTest::newRow("bad MAC") << QByteArray(R"({"mac": "02:51"})") << QStringLiteral("bad value for mac");
        QTest::newRow("not JSON") << QByteArray("{") << QStringLiteral("not a JSON object");
    }

    void badSettingsAreRefusedAtStart()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(json);
        file.close();
        QProcess p;
        // No port is given. The process must exit by itself within the 10 s wait below, or the
        // test fails.
        p.start(QStringLiteral(QLM_BIN_DIR "/qlm-devsim"), {QStringLiteral("--config"), file.fileName()});
        QVERIFY(p.waitForFinished(10000));
        // Exit code 2 marks rejected settings, and stderr must contain the row's message.
        QCOMPARE(p.exitCode(), 2);
        QVERIFY2(p.readAllStandardError().contains(message.toLatin1()), qPrintable(message));
    }

    void demoConfigurationLoads()
    {
        // The demo answers on loopback only, so the wizard on this machine finds it and nothing
        // leaves the machine.
        QFile f(QStringLiteral(QLM_SOURCE_DIR "/tools/devsim/demo.json"));
        // The demo file is read from the source tree, and its settings are checked before it is
        // run.
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject demo = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(demo.value(QStringLiteral("interfaces")).toArray(), QJsonArray{QStringLiteral("lo")});
        QCOMPARE(demo.value(QStringLiteral("name")).toString(), QStringLiteral("QLM-205WX"));
        QCOMPARE(demo.value(QStringLiteral("password")).toString(), QStringLiteral("qovex"));

        m_port = freeUdpPort();
        // No "--interface", "--reply" or "--mac" options are passed, so the demo file alone
        // decides them; the start line must show "(lo)".
        m_sim = std::make_unique<DevsimProcess>(QStringLiteral(QLM_BIN_DIR "/qlm-devsim"),
                                                QStringList{QStringLiteral("--config"), f.fileName(), QStringLiteral("--port"), QString::number(m_port)});
        QString error;
        QVERIFY2(m_sim->start(error), qPrintable(error));
        QVERIFY(m_sim->startLine().contains(QLatin1String("QLM-205WX")));
        QVERIFY(m_sim->startLine().contains(QLatin1String("(lo)")));
        // The client uses its own MAC ending in c2 and the demo password.
        RawClient client(m_port, "qovex", QByteArray::fromHex("0200000000c2"));
        const Reply r = client.exchange(OPCODE_DISCOVER, QByteArray());
        QCOMPARE(r.records.value(TLVTYPE_DEV_NAME), QByteArray("QLM-205WX"));
        // The login names the MAC from the discover reply, because the demo file, not DEV_MAC,
        // decides the device's MAC.
        const Reply login = client.exchange(OPCODE_LOGIN, loginPayload(r.mac));
        QCOMPARE(login.byte(TLVTYPE_OTHER_RESULT), 1);
    }
};

// Generates main() without a GUI application object.
QTEST_GUILESS_MAIN(TestDevsimLoopback)
#include "tst_devsim_loopback.moc"
