// The engine's receive side: the checks every datagram passes, the reply handlers and what they
// post, the device table, the wait timer and the sockets' life.

#include "tests/common/Guards.h"
#include "tests/unit/protocol/EngineFixture.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

// Builds one record: a type byte, a one-byte length, then the value. A value longer than 255 bytes
// would wrap the length byte.
QByteArray tlv(quint8 type, const QByteArray& value)
{
    return QByteArray(1, char(type)) + QByteArray(1, char(value.size())) + value;
}

// A result record carrying the one-byte result r.
QByteArray result(quint8 r)
{
    return tlv(TLVTYPE_OTHER_RESULT, QByteArray(1, char(r)));
}

// Four bytes, most significant first: be32(3) is 00 00 00 03.
QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    PutBE32(reinterpret_cast<quint8*>(b.data()), v);
    return b;
}

// Returns a copy of the packet with one byte replaced, so that only one check fails.
QByteArray withByte(QByteArray packet, int offset, char value)
{
    packet[offset] = value;
    return packet;
}

// FilterOpen leaves the engine's MAC filter as constructed. FilterOnDevice narrows it to DEV_MAC,
// as a successful login does.
enum Filter { FilterOpen, FilterOnDevice };

// The UM_UDP_RESULT post a handler makes: wParam is the request kind, lParam the result.
Posted result(int kind, int value)
{
    return {qint64(UM_UDP_RESULT), kind, value};
}

// The UM_UDP_EVENT post expected for each WPS status record: wParam is fixed at 150 and lParam
// carries the status.
Posted wpsEvent(int status)
{
    return {qint64(UM_UDP_EVENT), 150, status};
}

} // namespace

// Needed so QList<Posted> can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(QList<Posted>)

class TestFormUDP : public QObject
{
    Q_OBJECT

private slots:
    // One datagram through ProcRecvData: the log lines (without the hex dump) and what is posted.
    void receive_data()
    {
        // The raw bytes fed to ProcRecvData.
        QTest::addColumn<QByteArray>("datagram");
        // The request kind written into PendingReq before the datagram arrives, in place of
        // sending a request.
        QTest::addColumn<int>("pending");
        // One of the Filter values above.
        QTest::addColumn<int>("filter");
        // Log lines after lines() drops the dump and the [Rx]/[Tx] lines.
        QTest::addColumn<QByteArrayList>("expectedLog");
        // Posts to the main window, in order.
        QTest::addColumn<QList<Posted>>("expectedPosts");

        // A valid login reply with result 1; several cases below derive from it.
        const QByteArray login = devicePacket(OPCODE_LOGIN, result(1));
        // The log lines a login reply with result 1 produces.
        const QByteArrayList loginOk{"TFormUDP::RecvLogin()", "  Result=1"};

        // The checks, in their order: each case breaks only its own check.
        QTest::newRow("17 bytes: length, before the magic word")
            << QByteArray("XXXXXXXXXXXXXXXXX") << int(REQ_LOGIN) << int(FilterOpen)
            << QByteArrayList{"TFormUDP::ProcRecvData() FAIL length"} << QList<Posted>{};
        // Byte 3 lies inside the magic word, so this packet fails there before the version is
        // looked at.
        QTest::newRow("magic word")
            << withByte(login, 3, '9') << int(REQ_LOGIN) << int(FilterOpen)
            << QByteArrayList{"TFormUDP::ProcRecvData() FAIL magic word"} << QList<Posted>{};
        // Only the version byte is changed, so the magic word passes and the version check rejects
        // it.
        QTest::newRow("version 1")
            << withByte(login, PACKET_OFS_VERSION, 1) << int(REQ_LOGIN) << int(FilterOpen)
            << QByteArrayList{"TFormUDP::ProcRecvData() FAIL version"} << QList<Posted>{};
        // A datagram carrying the socket's own MAC is one of the engine's own requests coming
        // back, and is dropped.
        QTest::newRow("own request back: socket MAC")
            << devicePacket(OPCODE_LOGIN, result(1), SOCKET_MAC) << int(REQ_LOGIN) << int(FilterOpen)
            << QByteArrayList{"TFormUDP::ProcRecvData() FAIL received a request"} << QList<Posted>{};
        // The same applies to the PC's MAC, taken from the first adapter.
        QTest::newRow("own request back: own MAC")
            << devicePacket(OPCODE_LOGIN, result(1), PC_MAC) << int(REQ_LOGIN) << int(FilterOpen)
            << QByteArrayList{"TFormUDP::ProcRecvData() FAIL received a request"} << QList<Posted>{};
        // The declared length of 40 is wrong too, but the own-request check comes first and
        // decides the log line.
        QTest::newRow("own request back wins over a wrong length")
            << devicePacket(OPCODE_LOGIN, result(1), SOCKET_MAC, 40) << int(REQ_LOGIN) << int(FilterOpen)
            << QByteArrayList{"TFormUDP::ProcRecvData() FAIL received a request"} << QList<Posted>{};
        // With the filter narrowed to DEV_MAC, a reply from OTHER_DEV_MAC is dropped even though a
        // request is pending.
        QTest::newRow("second device while logged in")
            << devicePacket(OPCODE_SET_CONFIG, result(1), OTHER_DEV_MAC) << int(REQ_WL_SETTING) << int(FilterOnDevice)
            << QByteArrayList{"TFormUDP::ProcRecvData() FAIL destination address doesn't match"} << QList<Posted>{};
        // Twelve payload bytes are carried (3 for the result record, 9 for the 0x42 record) but
        // the header says 10, so 18 + 10 does not match the 30-byte datagram.
        QTest::newRow("payload length 10, 12 bytes carried")
            << devicePacket(OPCODE_LOGIN, result(1) + tlv(0x42, "abcdefg"), DEV_MAC, 10) << int(REQ_LOGIN)
            << int(FilterOpen) << QByteArrayList{"TFormUDP::ProcRecvData() FAIL total length"} << QList<Posted>{};
        // A declared length far beyond the datagram must fail the same check rather than read past
        // the buffer.
        QTest::newRow("payload length beyond the datagram")
            << devicePacket(OPCODE_LOGIN, result(1), DEV_MAC, 0xFFFF) << int(REQ_LOGIN) << int(FilterOpen)
            << QByteArrayList{"TFormUDP::ProcRecvData() FAIL total length"} << QList<Posted>{};

        // The record walk.
        QTest::newRow("18 bytes, no records: result 0")
            << devicePacket(OPCODE_LOGIN, {}) << int(REQ_LOGIN) << int(FilterOpen)
            << QByteArrayList{"TFormUDP::RecvLogin()"} << QList<Posted>{result(REQ_LOGIN, 0)};
        // The basic accepted login reply with result 1.
        QTest::newRow("result 1") << login << int(REQ_LOGIN) << int(FilterOpen) << loginOk
                                  << QList<Posted>{result(REQ_LOGIN, 1)};
        // One byte is left over after the result record, too short to be a record header, and is
        // dropped without a log line.
        QTest::newRow("stray trailing byte ignored")
            << devicePacket(OPCODE_LOGIN, result(1) + QByteArray(1, '\0')) << int(REQ_LOGIN) << int(FilterOpen)
            << loginOk << QList<Posted>{result(REQ_LOGIN, 1)};
        // Type byte, then a claimed length of 5 with a single value byte. The walk stops with "not
        // enough bytes" and the result stays 0.
        QTest::newRow("record claiming 5 bytes with 1 present")
            << devicePacket(OPCODE_LOGIN, bytesOf("910501")) << int(REQ_LOGIN) << int(FilterOpen)
            << QByteArrayList{"TFormUDP::RecvLogin()", "  not enough bytes in buffer"}
            << QList<Posted>{result(REQ_LOGIN, 0)};
        // The complete result record is already taken when the truncated record stops the walk, so
        // 7 is still posted.
        QTest::newRow("truncated record after a complete one")
            << devicePacket(OPCODE_LOGIN, result(7) + bytesOf("9204 17")) << int(REQ_LOGIN) << int(FilterOpen)
            << QByteArrayList{"TFormUDP::RecvLogin()", "  Result=7", "  not enough bytes in buffer"}
            << QList<Posted>{result(REQ_LOGIN, 7)};
        // A result record with no value byte is treated as absent, so the posted result is 0.
        QTest::newRow("result record of length 0 is absent")
            << devicePacket(OPCODE_LOGIN, bytesOf("9100")) << int(REQ_LOGIN) << int(FilterOpen)
            << QByteArrayList{"TFormUDP::RecvLogin()"} << QList<Posted>{result(REQ_LOGIN, 0)};
        // A port needs two bytes; a one-byte port record is skipped with no Port line.
        QTest::newRow("port record of length 1 is absent")
            << devicePacket(OPCODE_LOGIN, result(1) + bytesOf("920117")) << int(REQ_LOGIN) << int(FilterOpen)
            << loginOk << QList<Posted>{result(REQ_LOGIN, 1)};
        // The port bytes 0x1770 read big-endian as 6000.
        QTest::newRow("login with port 6000")
            << devicePacket(OPCODE_LOGIN, result(1) + tlv(TLVTYPE_OTHER_PORT, bytesOf("1770"))) << int(REQ_LOGIN)
            << int(FilterOpen) << QByteArrayList{"TFormUDP::RecvLogin()", "  Result=1", "  Port=6000"}
            << QList<Posted>{result(REQ_LOGIN, 1)};

        // Replies nobody waits for.
        QTest::newRow("login reply, nothing pending")
            << login << int(REQ_NONE) << int(FilterOpen) << QByteArrayList{"TFormUDP::RecvLogin()", "  ignore data"}
            << QList<Posted>{};
        // A login reply from a device other than the one chosen is ignored, even though the filter
        // is open and a login is pending.
        QTest::newRow("login reply from a device not chosen")
            << devicePacket(OPCODE_LOGIN, result(0), OTHER_DEV_MAC) << int(REQ_LOGIN) << int(FilterOpen)
            << QByteArrayList{"TFormUDP::RecvLogin()", "  ignore data"} << QList<Posted>{};
        // Each reply kind is taken only while its own request kind is pending.
        QTest::newRow("logout reply while a get is pending")
            << devicePacket(OPCODE_LOGOUT, result(1)) << int(REQ_GET_CONFIG) << int(FilterOnDevice)
            << QByteArrayList{"TFormUDP::RecvLogout()", "  ignore data"} << QList<Posted>{};
        // A get reply is ignored while a login is pending.
        QTest::newRow("get reply while a login is pending")
            << devicePacket(OPCODE_GET_CONFIG, {}) << int(REQ_LOGIN) << int(FilterOpen)
            << QByteArrayList{"TFormUDP::RecvGetConfig()", "  ignore data"} << QList<Posted>{};
        // A set reply is ignored when nothing is pending.
        QTest::newRow("set reply, nothing pending")
            << devicePacket(OPCODE_SET_CONFIG, result(1)) << int(REQ_NONE) << int(FilterOnDevice)
            << QByteArrayList{"TFormUDP::RecvSetConfig()", "  ignore data"} << QList<Posted>{};
        // Discover replies are recorded only while REQ_DISCOVER is pending.
        QTest::newRow("discover reply after the wait")
            << devicePacket(OPCODE_DISCOVER, tlv(TLVTYPE_DEV_NAME, "AP")) << int(REQ_NONE) << int(FilterOpen)
            << QByteArrayList{"TFormUDP::RecvDiscover()", "  ignore data"} << QList<Posted>{};

        // Replies taken.
        QTest::newRow("logout accepted")
            << devicePacket(OPCODE_LOGOUT, result(1)) << int(REQ_LOGOUT) << int(FilterOnDevice)
            << QByteArrayList{"TFormUDP::RecvLogout()", "  Result=1"} << QList<Posted>{result(REQ_LOGOUT, 1)};
        // A get reply is an answer even with no records, so it still reports 1.
        QTest::newRow("empty get reply still reports 1")
            << devicePacket(OPCODE_GET_CONFIG, {}) << int(REQ_GET_CONFIG) << int(FilterOnDevice)
            << QByteArrayList{"TFormUDP::RecvGetConfig()"} << QList<Posted>{result(REQ_GET_CONFIG, 1)};
        // A set reply reports under whichever set request kind is pending, here REQ_WL_SETTING.
        QTest::newRow("set reply goes to the set request pending")
            << devicePacket(OPCODE_SET_CONFIG, result(1)) << int(REQ_WL_SETTING) << int(FilterOnDevice)
            << QByteArrayList{"TFormUDP::RecvSetConfig()", "  Result=1"} << QList<Posted>{result(REQ_WL_SETTING, 1)};
        // A refusal is posted with result 0 under the pending kind.
        QTest::newRow("set refused")
            << devicePacket(OPCODE_SET_CONFIG, result(0)) << int(REQ_WPS_PIN) << int(FilterOnDevice)
            << QByteArrayList{"TFormUDP::RecvSetConfig()", "  Result=0"} << QList<Posted>{result(REQ_WPS_PIN, 0)};

        // Events, whatever is pending.
        QTest::newRow("two WPS statuses in order")
            << devicePacket(OPCODE_EVENT, tlv(TLVTYPE_OTHER_WPS_STATUS, be32(3)) + tlv(TLVTYPE_OTHER_WPS_STATUS, be32(1)))
            << int(REQ_WPS_PBC) << int(FilterOnDevice)
            << QByteArrayList{"TFormUDP::RecvEvent()", "  TLVTYPE_OTHER_WPS_STATUS 3", "  TLVTYPE_OTHER_WPS_STATUS 1"}
            << QList<Posted>{wpsEvent(3), wpsEvent(1)};
        // A connect time-out record is logged but posts nothing.
        QTest::newRow("connect time-out posts nothing")
            << devicePacket(OPCODE_EVENT, tlv(TLVTYPE_OTHER_CONNECTTIMEOUT, {})) << int(REQ_IP_SETTING)
            << int(FilterOnDevice) << QByteArrayList{"TFormUDP::RecvEvent()", "  TLVTYPE_OTHER_CONNECTTIMEOUT"}
            << QList<Posted>{};
        // The unknown record is logged by its type. The two-byte status is too short for a 32-bit
        // value, so it is skipped with no line and no post.
        QTest::newRow("unknown event record, short status")
            << devicePacket(OPCODE_EVENT, tlv(0x42, "x") + tlv(TLVTYPE_OTHER_WPS_STATUS, bytesOf("0001"))) << int(REQ_NONE)
            << int(FilterOnDevice) << QByteArrayList{"TFormUDP::RecvEvent()", "  TLV=0x42"} << QList<Posted>{};

        // Operation codes without a handler pass the checks and the dump, then drop.
        QTest::newRow("operation code 5") << devicePacket(5, result(1)) << int(REQ_WL_SETTING) << int(FilterOpen)
                                          << QByteArrayList{} << QList<Posted>{};
        // Unhandled operation codes still pass the checks, but produce no line and no post.
        QTest::newRow("operation code 200") << devicePacket(200, result(1)) << int(REQ_LOGIN) << int(FilterOpen)
                                            << QByteArrayList{} << QList<Posted>{};
    }

    // Feeds one case's datagram and compares what was logged and posted.
    void receive()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(int, pending);
        QFETCH(int, filter);
        QFETCH(QByteArrayList, expectedLog);
        QFETCH(QList<Posted>, expectedPosts);
        EngineFixture f;
        // Stands in for a sent request without starting the wait timer.
        f.engine->PendingReq = pending;
        if (filter == FilterOnDevice)
            std::memcpy(f.engine->DevMACFilter, DEV_MAC.constData(), 6);
        f.receive(datagram);
        QCOMPARE(f.lines(), expectedLog);
        // posted() first delivers the queued events to the recorder, so this sees everything
        // ProcRecvData posted.
        QCOMPARE(f.posted(), expectedPosts);
        // A datagram that passed the checks is dumped deciphered.
        if (!f.log.isEmpty() && f.log.first().startsWith("[Rx] "))
            QCOMPARE(f.log.first(), QByteArray("[Rx] 192.168.0.20:5432 size=") + QByteArray::number(datagram.size()));
    }

    // Checks the dump of an accepted datagram, taken after it is deciphered.
    void receivedDumpShowsTheDecipheredPacket()
    {
        EngineFixture f;
        f.engine->PendingReq = REQ_LOGIN;
        f.receive(devicePacket(OPCODE_LOGIN, result(1)));
        // 21 bytes: the 18-byte header and the 3-byte result record. The dump puts 16 bytes on a
        // line, so the header's last two bytes and the record fill the second line.
        QCOMPARE(f.log.mid(0, 3), (QByteArrayList{"[Rx] 192.168.0.20:5432 size=21",
                                                  "53 57 50 31 32 33 34 35 02 00 AA BB CC DD EE 01 ", "00 03 91 01 01 "}));
    }

    // A failed check drops the datagram before it is deciphered or dumped, and the wait goes on.
    void failedCheckLeavesTheRequestWaiting()
    {
        // A rejected datagram must not end the wait of the request it seemed to answer.
        EngineFixture f;
        f.engine->SendLogin(2000);
        f.log.clear();
        f.receive(devicePacket(OPCODE_LOGIN, result(1), SOCKET_MAC));
        QCOMPARE(f.log, QByteArrayList{"TFormUDP::ProcRecvData() FAIL received a request"});
        QCOMPARE(f.engine->PendingReq, int(REQ_LOGIN));
        QVERIFY(f.engine->TimerWait.isActive());
    }

    // An accepted login with a port record opens the session: logged in, port 6000, filter set to
    // the device's MAC, nothing pending and the timer stopped.
    void loginWithPortOpensTheSessionOnThatPort()
    {
        EngineFixture f;
        f.engine->SendLogin(2000);
        f.receive(devicePacket(OPCODE_LOGIN, result(1) + tlv(TLVTYPE_OTHER_PORT, bytesOf("1770"))));
        QVERIFY(f.engine->LoggedIn);
        QCOMPARE(f.engine->DevPort, quint16(6000));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.engine->DevMACFilter), 6), DEV_MAC);
        QCOMPARE(f.engine->PendingReq, int(REQ_NONE));
        QVERIFY(!f.engine->TimerWait.isActive());
        // Requests within the session keep the port the login gave.
        f.engine->SendGetConfig(0);
        QCOMPARE(f.engine->DevPort, quint16(6000));
        // A new login goes back to UDP_DEVICE_PORT.
        f.engine->SendLogin(0);
        QCOMPARE(f.engine->DevPort, quint16(UDP_DEVICE_PORT));
    }

    // A refused login takes the port from its reply but leaves the filter open and the session
    // closed.
    void refusedLoginKeepsTheFilterOpenButTakesThePort()
    {
        EngineFixture f;
        f.engine->SendLogin(2000);
        f.receive(devicePacket(OPCODE_LOGIN, result(0) + tlv(TLVTYPE_OTHER_PORT, bytesOf("1771"))));
        QVERIFY(!f.engine->LoggedIn);
        // 0x1771 reads as 6001.
        QCOMPARE(f.engine->DevPort, quint16(6001));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.engine->DevMACFilter), 6), bytesOf("ffffffffffff"));
        QCOMPARE(f.posted(), QList<Posted>{result(REQ_LOGIN, 0)});
    }

    // Two access points on the LAN: the one not chosen cannot decipher the login and refuses it,
    // possibly first. Its answer must not decide the login.
    void loginAnswerOfAnotherAccessPointIsIgnored()
    {
        // The wrong device answers first from another address; the wait must go on until the
        // chosen device's answer arrives.
        EngineFixture f;
        f.engine->SendLogin(2000);
        f.receive(devicePacket(OPCODE_LOGIN, result(0), OTHER_DEV_MAC), QStringLiteral("192.168.0.30"));
        QCOMPARE(f.engine->PendingReq, int(REQ_LOGIN));
        QVERIFY(f.engine->TimerWait.isActive());
        QVERIFY(f.posted().isEmpty());
        f.receive(devicePacket(OPCODE_LOGIN, result(1)));
        QVERIFY(f.engine->LoggedIn);
        QCOMPARE(f.posted(), QList<Posted>{result(REQ_LOGIN, 1)});
    }

    // Only a logout result of 1 ends the session.
    void logoutResultDecidesTheSession()
    {
        EngineFixture f;
        f.engine->LoggedIn = true;
        f.engine->SendLogout(1000);
        f.receive(devicePacket(OPCODE_LOGOUT, result(0)));
        QVERIFY(f.engine->LoggedIn); // refused: the session stays open
        f.engine->SendLogout(1000);
        f.receive(devicePacket(OPCODE_LOGOUT, result(1)));
        QVERIFY(!f.engine->LoggedIn);
        f.engine->LoggedIn = true;
        f.engine->SendLogout(0); // not waited for: the session counts as closed at once
        QVERIFY(!f.engine->LoggedIn);
        QCOMPARE(f.engine->PendingReq, int(REQ_NONE));
    }

    // A full get reply with one record of each kind. Records the reply lacks, here DNS1, keep
    // their earlier values.
    void getConfigurationFillsTheCurrentRecords()
    {
        EngineFixture f;
        GlobalVar.ResetIPConfig(GlobalVar.CurIPConfig);
        GlobalVar.ResetWlConfig(GlobalVar.CurWlConfig);
        GlobalVar.CurIPConfig.DNS1 = 0x01020304;
        f.engine->SendGetConfig(5000);
        f.log.clear();
        // Sixteen records: fifteen settings and one of unknown type 0x7F.
        const QByteArray payload = tlv(TLVTYPE_IP_MODE, bytesOf("05")) + tlv(TLVTYPE_LAN_IP, bytesOf("c0a80032"))
            + tlv(TLVTYPE_LAN_NETMASK, bytesOf("ffffff00")) + tlv(TLVTYPE_LAN_GATEWAY, bytesOf("c0a80001"))
            + tlv(TLVTYPE_WL_SSID, "office") + tlv(TLVTYPE_WL_CH_LIST, bytesOf("01060b"))
            + tlv(TLVTYPE_WL_EXT_CH, bytesOf("01")) + tlv(TLVTYPE_WL_STD_CH, bytesOf("06"))
            + tlv(TLVTYPE_WL_SECURITY_MODE, bytesOf("02")) + tlv(TLVTYPE_WL_AUTH_MODE, bytesOf("01"))
            + tlv(TLVTYPE_WL_WEPKEY_LEN, bytesOf("01")) + tlv(TLVTYPE_WL_WEPKEY_INDEX, bytesOf("02"))
            + tlv(TLVTYPE_WL_WPA_MODE, bytesOf("01")) + tlv(TLVTYPE_WL_WPA_CIPHER, bytesOf("00"))
            + tlv(TLVTYPE_WL_WPS_PIN, bytesOf("00bc614e")) + tlv(0x7F, "?");
        f.receive(devicePacket(OPCODE_GET_CONFIG, payload));
        // Mode byte 5 is logged as 1. The three-entry channel list is logged with its count.
        QCOMPARE(f.lines(), (QByteArrayList{"TFormUDP::RecvGetConfig()", "  IP_MODE=1", "  LAN_IP=C0A80032",
                                            "  LAN_NETMASK=FFFFFF00", "  LAN_GATEWAY=C0A80001", "  WL_SSID=office",
                                            "  WL_CH_LIST=(3)  1 6 11", "  WL_EXT_CH=1", "  WL_STD_CH=6",
                                            "  WL_SECURITY_MODE=2", "  WL_AUTH_MODE=1", "  WL_WEPKEY_LEN=1",
                                            "  WL_WEPKEY_INDEX=2", "  WL_WPA_MODE=1", "  WL_WPA_CIPHER=0",
                                            "  WL_WPS_PIN=0x00BC614E", "  TLV=0x7F"}));
        const IP_CONFIG& ip = GlobalVar.CurIPConfig;
        // The mode byte 5 is stored as 1, as it was logged.
        QCOMPARE(ip.IP_MODE, 1);
        QCOMPARE(ip.LAN_IP, 0xC0A80032u);
        QCOMPARE(ip.LAN_NETMASK, 0xFFFFFF00u);
        QCOMPARE(ip.LAN_GATEWAY, 0xC0A80001u);
        QCOMPARE(ip.DNS1, 0x01020304u);
        const WL_CONFIG& wl = GlobalVar.CurWlConfig;
        QCOMPARE(RecordText(wl.WL_SSID), QByteArray("office"));
        // The three channels fill the front of the list and the next entry is zero.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(wl.WL_CH_LIST), 4), bytesOf("01060b00"));
        QCOMPARE(int(wl.WL_EXT_CH), 1);
        QCOMPARE(int(wl.WL_STD_CH), 6);
        QCOMPARE(wl.WL_SECURITY_MODE, 2);
        QCOMPARE(wl.WL_AUTH_MODE, 1);
        QCOMPARE(wl.WL_WEPKEY_LEN, 1);
        QCOMPARE(wl.WL_WEPKEY_INDEX, 1); // only logged
        QCOMPARE(wl.WL_WPA_MODE, 1);
        QCOMPARE(wl.WL_WPA_CIPHER, 0);
        // The pin bytes 00 bc 61 4e read big-endian as 12345678.
        QCOMPARE(wl.WL_WPS_PIN, 12345678u);
        QCOMPARE(f.posted(), QList<Posted>{result(REQ_GET_CONFIG, 1)});
        // Fifteen known settings were read; the 0x7F record is logged but not counted.
        QCOMPARE(f.engine->configRecordsRead(), 15); // the unknown record is no setting
    }

    // A reply without settings still counts as the answer, and tells that nothing came: the
    // current records hold only what they held before.
    void getConfigurationSaysWhenNoSettingsCame_data()
    {
        // The settings-only reply of the second request.
        QTest::addColumn<QByteArray>("payload");
        // How many setting records configRecordsRead() must report after that reply.
        QTest::addColumn<int>("records");
        QTest::newRow("empty payload") << QByteArray() << 0;
        QTest::newRow("only an unknown record") << tlv(0x7F, "?") << 0;
        // A LAN_IP record needs four bytes; two bytes are not read and not counted.
        QTest::newRow("only a record too short to read") << tlv(TLVTYPE_LAN_IP, bytesOf("c0a8")) << 0;
        QTest::newRow("one setting") << tlv(TLVTYPE_WL_SSID, "x") << 1;
    }

    // Each case follows a reply that set one record, so a count of 0 proves the count is reset for
    // each reply rather than kept.
    void getConfigurationSaysWhenNoSettingsCame()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, records);
        EngineFixture f;
        f.engine->SendGetConfig(5000);
        f.receive(devicePacket(OPCODE_GET_CONFIG, tlv(TLVTYPE_WL_SSID, "earlier")));
        QCOMPARE(f.engine->configRecordsRead(), 1);
        f.engine->SendGetConfig(5000);
        f.receive(devicePacket(OPCODE_GET_CONFIG, payload));
        QCOMPARE(f.engine->configRecordsRead(), records);
        // Both replies answer their request with 1, whatever they carried.
        QCOMPARE(f.posted(), (QList<Posted>{result(REQ_GET_CONFIG, 1), result(REQ_GET_CONFIG, 1)}));
    }

    // Records too short to read leave their fields as they were, and an overlong SSID is cut.
    void getConfigurationKeepsFieldsOfAbsentOrShortRecords()
    {
        EngineFixture f;
        GlobalVar.CurIPConfig = {0, 0x0A000005, 0xFF000000, 0x0A000001, 0, 0};
        SetRecordText(GlobalVar.CurWlConfig.WL_SSID, "before");
        GlobalVar.CurWlConfig.WL_WPS_PIN = 77;
        f.engine->PendingReq = REQ_GET_CONFIG;
        const QByteArray longSsid(40, 'S');
        // A 2-byte LAN_IP, a 3-byte WPS pin, an empty IP_MODE and a 40-byte SSID.
        f.receive(devicePacket(OPCODE_GET_CONFIG, tlv(TLVTYPE_LAN_IP, bytesOf("c0a8")) + tlv(TLVTYPE_WL_WPS_PIN, bytesOf("000001"))
                                                      + tlv(TLVTYPE_IP_MODE, {}) + tlv(TLVTYPE_WL_SSID, longSsid)));
        QCOMPARE(GlobalVar.CurIPConfig.LAN_IP, 0x0A000005u);
        QCOMPARE(GlobalVar.CurIPConfig.IP_MODE, 0);
        QCOMPARE(GlobalVar.CurWlConfig.WL_WPS_PIN, 77u);
        // The SSID keeps its first 32 bytes.
        QCOMPARE(RecordText(GlobalVar.CurWlConfig.WL_SSID), QByteArray(32, 'S'));
        QCOMPARE(f.posted(), QList<Posted>{result(REQ_GET_CONFIG, 1)});
    }

    // Replies to a discovery: one device answers twice, a second device gives no name, and two
    // replies carry no usable device.
    void discoveryRecordsEachDeviceOnce()
    {
        EngineFixture f;
        QVERIFY(f.engine->SendDiscover(4000, false));
        f.log.clear();
        // The same reply is delivered twice; the second logs "already exist" and adds no row.
        f.receive(devicePacket(OPCODE_DISCOVER, tlv(TLVTYPE_DEV_NAME, "QLM-205WX")), QStringLiteral("192.168.0.20"));
        f.receive(devicePacket(OPCODE_DISCOVER, tlv(TLVTYPE_DEV_NAME, "QLM-205WX")), QStringLiteral("192.168.0.20"));
        // A reply whose only record is of type 0x44 still lists its device, with an empty name.
        f.receive(devicePacket(OPCODE_DISCOVER, tlv(0x44, "x"), OTHER_DEV_MAC), QStringLiteral("10.1.1.1"));
        f.receive(devicePacket(OPCODE_DISCOVER, {}, bytesOf("001100110011")));            // no record: not a device
        f.receive(devicePacket(OPCODE_DISCOVER, bytesOf("0105"), bytesOf("001100110022"))); // cut short: not a device
        QCOMPARE(f.lines(), (QByteArrayList{"TFormUDP::RecvDiscover()", "  DevName=QLM-205WX", "TFormUDP::RecvDiscover()",
                                            "  already exist", "TFormUDP::RecvDiscover()", "TFormUDP::RecvDiscover()",
                                            "TFormUDP::RecvDiscover()", "  not enough bytes in buffer"}));
        QList<DEV_INFO> devices;
        f.engine->GetDevices(devices);
        QCOMPARE(devices.size(), 2);
        QCOMPARE(QByteArray(devices[0].DevName), QByteArray("QLM-205WX"));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(devices[0].DevMAC), 6), DEV_MAC);
        QCOMPARE(devices[0].AdapterIP, 0xC0A8000Au);
        QCOMPARE(devices[0].AdapterMask, 0xFFFFFF00u);
        QCOMPARE(devices[0].DevIP, 0xC0A80014u);
        QCOMPARE(QByteArray(devices[1].DevName), QByteArray());
        QCOMPARE(devices[1].DevIP, 0x0A010101u);
        // Copies: changing them leaves the table alone.
        devices[0].DevName[0] = 'X';
        QList<DEV_INFO> again;
        f.engine->GetDevices(again);
        QCOMPARE(QByteArray(again[0].DevName), QByteArray("QLM-205WX"));
        // Discover replies do not end the wait; it lasts until its timer expires.
        QCOMPARE(f.engine->PendingReq, int(REQ_DISCOVER)); // replies keep the wait open
        QVERIFY(f.posted().isEmpty());
    }

    // A site-sized discovery: every distinct MAC up to the table's bound is recorded once, in the
    // order the replies came, however many repeats arrive between them; beyond the bound the
    // table stops. A table the caller emptied or filled itself is what later replies are checked
    // against.
    void largeDiscoveryRecordsEveryDeviceOnceInOrder()
    {
        // Thousands of discover replies, repeats mixed in, with the table's bound and the caller's
        // changes to DevList checked.
        EngineFixture f;
        DebugLog().setObserver(nullptr); // thousands of lines nobody reads
        QVERIFY(f.engine->SendDiscover(4000, false));
        const int count = MAX_DEVICES + 100;
        // A count this large makes the duplicate check work at scale.
        QVERIFY(count > 20000);
        auto macOf = [](int i) {
            QByteArray mac = bytesOf("020000000000");
            // The multiplier is odd, so distinct i below 2^32 give distinct MACs.
            PutBE32(reinterpret_cast<quint8*>(mac.data()) + 2, quint32(i) * 2654435761u); // spread over the key space
            return mac;
        };
        for (int i = 0; i < count; ++i) {
            f.receive(devicePacket(OPCODE_DISCOVER, tlv(TLVTYPE_DEV_NAME, "AP"), macOf(i)));
            // Every device answers again now and then, as it does to every copy of the request.
            if (i % 7 == 0)
                f.receive(devicePacket(OPCODE_DISCOVER, tlv(TLVTYPE_DEV_NAME, "AP"), macOf(i / 2)));
        }
        // The 100 devices past MAX_DEVICES are not recorded.
        QCOMPARE(f.engine->DevList.size(), qsizetype(MAX_DEVICES));
        for (int i = 0; i < MAX_DEVICES; ++i) {
            if (QByteArray(reinterpret_cast<const char*>(f.engine->DevList[i].DevMAC), 6) != macOf(i))
                QFAIL(qPrintable(QStringLiteral("row %1 is not the device that answered %1th").arg(i)));
        }
        // Emptied by its caller: the same devices are new again.
        f.engine->DevList.clear();
        // After the caller empties DevList, a device seen before counts as new.
        f.receive(devicePacket(OPCODE_DISCOVER, tlv(TLVTYPE_DEV_NAME, "AP"), macOf(5)));
        QCOMPARE(f.engine->DevList.size(), qsizetype(1));
        // Filled by its caller: a listed device is not listed twice.
        DEV_INFO listed{};
        std::memcpy(listed.DevMAC, macOf(9).constData(), 6);
        // A row the caller appends counts for the duplicate check just as an engine-made one does.
        f.engine->DevList.append(listed);
        f.receive(devicePacket(OPCODE_DISCOVER, tlv(TLVTYPE_DEV_NAME, "AP"), macOf(9)));
        f.receive(devicePacket(OPCODE_DISCOVER, tlv(TLVTYPE_DEV_NAME, "AP"), macOf(5)));
        // The rows for macOf(5) and macOf(9); neither reply added another.
        QCOMPARE(f.engine->DevList.size(), qsizetype(2));
        // ClearDevices empties the table, so the next reply is recorded again.
        f.engine->ClearDevices();
        f.receive(devicePacket(OPCODE_DISCOVER, tlv(TLVTYPE_DEV_NAME, "AP"), macOf(9)));
        QCOMPARE(f.engine->DevList.size(), qsizetype(1));
    }

    void longDeviceNameIsCut()
    {
        EngineFixture f;
        f.engine->SendDiscover(4000, false);
        // A 200-byte name is stored as its first 33 bytes.
        f.receive(devicePacket(OPCODE_DISCOVER, tlv(TLVTYPE_DEV_NAME, QByteArray(200, 'n'))));
        QCOMPARE(QByteArray(f.engine->DevList.first().DevName), QByteArray(33, 'n'));
    }

    // A new discovery opens the MAC filter to all ff and goes back to the default port, so every
    // device may answer.
    void discoveryOpensTheFilterAgain()
    {
        EngineFixture f;
        std::memcpy(f.engine->DevMACFilter, DEV_MAC.constData(), 6);
        f.engine->DevPort = 6000;
        f.engine->SendDiscover(4000, false);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.engine->DevMACFilter), 6), bytesOf("ffffffffffff"));
        QCOMPARE(f.engine->DevPort, quint16(UDP_DEVICE_PORT));
        f.receive(devicePacket(OPCODE_DISCOVER, tlv(TLVTYPE_DEV_NAME, "B"), OTHER_DEV_MAC));
        QCOMPARE(f.engine->DevList.size(), 1);
    }

    // With no wait, nothing is pending, so replies are not recorded; one socket means one datagram
    // was sent.
    void discoverWithWaitZeroRecordsNothing()
    {
        EngineFixture f;
        QVERIFY(f.engine->SendDiscover(0, false));
        QCOMPARE(f.sent.size(), 1);
        f.receive(devicePacket(OPCODE_DISCOVER, tlv(TLVTYPE_DEV_NAME, "AP")));
        QVERIFY(f.engine->DevList.isEmpty());
    }

    // The scale shrinks waits: 20000 ms becomes a 20 ms interval.
    void waitExpiresWithATimeout()
    {
        EngineFixture f;
        Timing::setScale(0.001);
        f.engine->SendWlSetting(20000);
        QCOMPARE(f.engine->TimerWait.interval(), 20);
        // The timeout posts UM_UDP_TIMEOUT with the kind that was pending, then clears it.
        QTRY_COMPARE_WITH_TIMEOUT(f.posted(), (QList<Posted>{{qint64(UM_UDP_TIMEOUT), REQ_WL_SETTING, 0}}), 5000);
        QCOMPARE(f.engine->PendingReq, int(REQ_NONE));
        QVERIFY(f.lines().contains("TFormUDP::TimerWaitTimer() 5"));
        // The late reply finds nothing pending.
        f.log.clear();
        f.receive(devicePacket(OPCODE_SET_CONFIG, result(1)));
        QCOMPARE(f.lines(), (QByteArrayList{"TFormUDP::RecvSetConfig()", "  ignore data"}));
    }

    // The reply wait keeps its length: a 2000 ms login wait that ended after 1951 ms lost a reply
    // sent at 1960 ms. Real time here, on a short wait.
    void waitNeverEndsEarly()
    {
        // Later requests restart the wait with their own length; it must fire no earlier than the
        // requested 400 ms.
        EngineFixture f;
        f.engine->SendLogin(2000);
        // A precise timer is what stops the wait ending before its interval.
        QCOMPARE(f.engine->TimerWait.timerType(), Qt::PreciseTimer);
        QElapsedTimer clock;
        qint64 firedAt = -1;
        QObject::connect(&f.engine->TimerWait, &QTimer::timeout, [&] { firedAt = clock.elapsed(); });
        clock.start();
        f.engine->SendGetConfig(400);
        QTRY_VERIFY_WITH_TIMEOUT(firedAt >= 0, 5000);
        QVERIFY2(firedAt >= 400, qPrintable(QString::number(firedAt)));
        // Only the last request's timeout is posted; the login's 2000 ms wait was replaced.
        QCOMPARE(f.posted(), (QList<Posted>{{qint64(UM_UDP_TIMEOUT), REQ_GET_CONFIG, 0}}));
    }

    // A request sent with wait 0 does not stop the wait of an earlier one: that wait still
    // expires, now for no request.
    void waitZeroLeavesARunningWait()
    {
        // SendLogout(0) clears PendingReq but leaves the get's timer running.
        EngineFixture f;
        Timing::setScale(0.001);
        f.engine->SendGetConfig(2000);
        f.engine->SendLogout(0);
        QCOMPARE(f.engine->PendingReq, int(REQ_NONE));
        QVERIFY(f.engine->TimerWait.isActive());
        QTRY_COMPARE_WITH_TIMEOUT(f.posted(), (QList<Posted>{{qint64(UM_UDP_TIMEOUT), REQ_NONE, 0}}), 5000);
    }

    void getConfigurationWithWaitZeroIgnoresTheReply()
    {
        // With no wait, nothing is pending, so the reply is logged as ignored and nothing is
        // posted.
        EngineFixture f;
        f.engine->SendGetConfig(0);
        f.receive(devicePacket(OPCODE_GET_CONFIG, tlv(TLVTYPE_LAN_IP, bytesOf("01020304"))));
        QVERIFY(f.lines().contains("  ignore data"));
        QVERIFY(f.posted().isEmpty());
    }

    void connectTimeoutEventEndsTheSessionButNotTheWait()
    {
        // The connect time-out event ends the session, but the IP setting's reply still completes
        // its wait.
        EngineFixture f;
        f.engine->LoggedIn = true;
        std::memcpy(f.engine->DevMACFilter, DEV_MAC.constData(), 6);
        f.engine->SendIPSetting(10000);
        f.receive(devicePacket(OPCODE_EVENT, tlv(TLVTYPE_OTHER_CONNECTTIMEOUT, bytesOf("01"))));
        QVERIFY(!f.engine->LoggedIn);
        QCOMPARE(f.engine->PendingReq, int(REQ_IP_SETTING));
        QVERIFY(f.engine->TimerWait.isActive());
        f.receive(devicePacket(OPCODE_SET_CONFIG, result(1)));
        QCOMPARE(f.posted(), QList<Posted>{result(REQ_IP_SETTING, 1)});
    }

    void discoveryWithoutAdaptersFails()
    {
        // Static so the capture-less handler can reach it; cleared because it outlives each run.
        static QList<QStringList> boxes;
        boxes.clear();
        MessageBoxHandlerGuard handler([](const QString& text, const QString& caption, unsigned style) {
            boxes.append({text, caption, QString::number(style)});
            return int(IDOK);
        });
        EngineFixture f;
        GlobalVar.AppTitle = QStringLiteral("Setup");
        f.adapters.list.clear();
        // With no adapters the discovery fails, shows the message box because the second argument
        // is true, closes the sockets and sends nothing.
        QVERIFY(!f.engine->SendDiscover(4000, true));
        QCOMPARE(f.lines(), (QByteArrayList{"TFormUDP::SendDiscover()", "TFormUDP::SendDiscover() FAIL init interface"}));
        QCOMPARE(boxes, (QList<QStringList>{{QStringLiteral("Unable to initialize adapter interface."), QStringLiteral("Setup"),
                                             QStringLiteral("0")}}));
        QVERIFY(f.engine->SocketList.isEmpty());
        QVERIFY(f.sent.isEmpty());
    }

    // Closing the sockets while logged in sends one logout first, then clears the session and the
    // pending request.
    void closingTheSocketsWhileLoggedInLogsOutFirst()
    {
        EngineFixture f;
        f.engine->LoggedIn = true;
        f.engine->PendingReq = REQ_GET_CONFIG;
        f.engine->CloseSockets();
        QCOMPARE(f.sent.size(), 1);
        QCOMPARE(int(quint8(f.sent.last()[PACKET_OFS_OPCODE])), int(OPCODE_LOGOUT));
        QVERIFY(!f.engine->LoggedIn);
        QCOMPARE(f.engine->PendingReq, int(REQ_NONE));
        QVERIFY(f.engine->SocketList.isEmpty());
    }

    void ownMacIsTheFirstAdapterWithAnAddress()
    {
        FakeAdapters adapters;
        adapters.list = {FakeAdapters::adapter(bytesOf("0a0000000001"), {{"0.0.0.0", "0.0.0.0"}}),
                         FakeAdapters::adapter(bytesOf("0a0000000002"), {{"10.0.0.5", "255.0.0.0"}})};
        CIPHelp::setSource(&adapters);
        TFormUDP engine;
        // The source is removed before OwnMAC is checked, so the MAC must have been taken in the
        // constructor.
        CIPHelp::setSource(nullptr);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(engine.OwnMAC), 6), bytesOf("0a0000000002"));
        // Constructing a TFormUDP makes it the one the FormUDP global points to.
        QCOMPARE(FormUDP, &engine);
    }

    void findAdapter()
    {
        FakeAdapters adapters;
        ADAPTER_INFO a = FakeAdapters::adapter(bytesOf("0a0000000001"), {{"0.0.0.0", "0.0.0.0"}, {"192.168.0.10", "255.255.255.0"}});
        a.Gateway = 0xC0A80001;
        ADAPTER_INFO b = FakeAdapters::adapter(bytesOf("0a0000000002"), {{"10.0.0.5", "255.0.0.0"}});
        b.Gateway = 0x0A000001;
        adapters.list = {a, b};
        CIPHelp::setSource(&adapters);
        quint32 address = 0, mask = 0, gateway = 0;
        quint8 mac[6] = {};
        QVERIFY(IPHelp().FindAdapter(address, mask, gateway, mac));
        QCOMPARE(address, 0xC0A8000Au);
        QCOMPARE(mask, 0xFFFFFF00u);
        QCOMPARE(gateway, 0xC0A80001u);
        address = 0x0A000005;
        QVERIFY(IPHelp().FindAdapter(address, mask, gateway, mac));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(mac), 6), bytesOf("0a0000000002"));
        QCOMPARE(gateway, 0x0A000001u);
        address = 0x0B000001;
        QVERIFY(!IPHelp().FindAdapter(address, mask, gateway));
        QCOMPARE(mask, 0xFFFFFF00u); // those of the first entry
        QCOMPARE(gateway, 0xC0A80001u);
        // A failing adapter source makes the lookup fail.
        adapters.fail = true;
        address = 0;
        QVERIFY(!IPHelp().FindAdapter(address, mask, gateway));
        CIPHelp::setSource(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestFormUDP)
#include "tst_formudp.moc"
