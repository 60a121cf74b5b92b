// The requests the engine builds, byte for byte, as they leave through an adapter's socket.

#include "tests/unit/protocol/EngineFixture.h"

#include <QTest>

#include <functional>

// Registers the function type so it can be a QTest data column in goldenPackets_data.
Q_DECLARE_METATYPE(std::function<void()>)

namespace {
// Header of every request sent through the test socket: magic "SWP12345", version 02, the socket's
// adapter MAC 00-11-22-33-44-55, then operation code and payload length (given per packet).
const char HEADER[] = "5357503132333435" "02" "001122334455";

QByteArray authHex()
{
    // Hex form of the authentication text, spliced into the expected login packet.
    return QByteArray(LOGIN_AUTH_TEXT).toHex();
}
} // namespace

class TestRequests : public QObject
{
    Q_OBJECT

private slots:
    void goldenPackets_data()
    {
        // Each row gives a step that sets the new configuration, the send call, the expected plain
        // packet, and the request kind that must be left pending.
        QTest::addColumn<std::function<void()>>("prepare");
        QTest::addColumn<std::function<bool()>>("send");
        // Spaces are allowed in this hex; goldenPackets removes them before decoding.
        QTest::addColumn<QByteArray>("expected"); // plain form, hex
        QTest::addColumn<int>("kind");

        // Used by rows that need no configuration.
        auto noPrep = [] {};
        // Each request with the wait 1000 so it stays pending.
        QTest::newRow("discover")
            << std::function<void()>(noPrep) << std::function<bool()>([] { return FormUDP->SendDiscover(1000, false); })
            << QByteArray(HEADER) + "00" "0000" << int(REQ_DISCOVER);
        // The payload is 2+6 bytes for the device MAC field plus 2+0x5b (91) for the text, 101 in
        // all, so 18 header bytes plus 101 give 119.
        QTest::newRow("login: 119 bytes, payload length 0x0065")
            << std::function<void()>(noPrep) << std::function<bool()>([] { return FormUDP->SendLogin(1000); })
            << QByteArray(HEADER) + "01" "0065"
                   + "02" "06" "00aabbccddee"   // device MAC: the chosen device
                   + "90" "5b" + authHex()      // authentication text, 91 characters
            << int(REQ_LOGIN);
        QTest::newRow("logout")
            << std::function<void()>(noPrep) << std::function<bool()>([] { return FormUDP->SendLogout(1000); })
            << QByteArray(HEADER) + "02" "0000" << int(REQ_LOGOUT);
        // Three payload bytes, 18+3=21 on the wire.
        QTest::newRow("get configuration")
            << std::function<void()>(noPrep) << std::function<bool()>([] { return FormUDP->SendGetConfig(1000); })
            << QByteArray(HEADER) + "03" "0003" + "93" "01" "00" << int(REQ_GET_CONFIG);
        // With IP mode 1 only the mode field goes out, 3 payload bytes, so 18+3=21.
        QTest::newRow("set LAN, obtained automatically: 21 bytes")
            << std::function<void()>([] {
                   GlobalVar.NewIPConfig.IP_MODE = 1;
                   GlobalVar.NewIPConfig.LAN_IP = 0xC0A80032; // not sent
               })
            << std::function<bool()>([] { return FormUDP->SendIPSetting(1000); })
            << QByteArray(HEADER) + "04" "0003" + "30" "01" "01" << int(REQ_IP_SETTING);
        QTest::newRow("set LAN, static: 39 bytes")
            << std::function<void()>([] {
                   // The values fill NewIPConfig's fields in declaration order, the mode first.
                   GlobalVar.NewIPConfig = {0, 0xC0A80032, 0xFFFFFF00, 0xC0A80001, 0x08080808, 0x08080404};
               })
            << std::function<bool()>([] { return FormUDP->SendIPSetting(1000); })
            << QByteArray(HEADER) + "04" "0015"
                   + "30" "01" "00"           // IP mode static
                   + "31" "04" "c0a80032"     // 192.168.0.50
                   + "32" "04" "ffffff00"     // 255.255.255.0
                   + "33" "04" "c0a80001"     // 192.168.0.1; the DNS fields are never sent
            << int(REQ_IP_SETTING);
        QTest::newRow("set wireless, none, standard channel 6")
            << std::function<void()>([] {
                   SetRecordText(GlobalVar.NewWlConfig.WL_SSID, "home");
                   GlobalVar.NewWlConfig.WL_STD_CH = 6;
                   GlobalVar.NewWlConfig.WL_EXT_CH = 2;
                   GlobalVar.NewWlConfig.WL_SECURITY_MODE = SECURITY_NONE;
                   SetRecordText(GlobalVar.NewWlConfig.WL_WPA_PSK, "unused!!"); // not sent
               })
            << std::function<bool()>([] { return FormUDP->SendWlSetting(1000); })
            << QByteArray(HEADER) + "04" "000f"
                   + "50" "04" "686f6d65" // SSID "home", no terminator
                   + "53" "01" "06"       // standard channel
                   + "52" "01" "02"       // extension channel, sent as the standard one is not 0
                   + "60" "01" "00"       // security none: nothing more
            << int(REQ_WL_SETTING);
        // The security mode is not set here, so it stays at the value ResetWlConfig gives it in
        // goldenPackets.
        QTest::newRow("set wireless, none, automatic channel")
            << std::function<void()>([] {
                   SetRecordText(GlobalVar.NewWlConfig.WL_SSID, "home");
                   GlobalVar.NewWlConfig.WL_STD_CH = 0;
                   GlobalVar.NewWlConfig.WL_EXT_CH = 2;
               })
            << std::function<bool()>([] { return FormUDP->SendWlSetting(1000); })
            << QByteArray(HEADER) + "04" "000c"
                   + "50" "04" "686f6d65" + "53" "01" "00" // no extension channel
                   + "60" "01" "00"
            << int(REQ_WL_SETTING);
        QTest::newRow("set wireless, WEP")
            << std::function<void()>([] {
                   // The standard channel is not set, so it stays at the value the reset gives it,
                   // which the expected bytes show as 0.
                   SetRecordText(GlobalVar.NewWlConfig.WL_SSID, "ap");
                   GlobalVar.NewWlConfig.WL_SECURITY_MODE = SECURITY_WEP;
                   GlobalVar.NewWlConfig.WL_AUTH_MODE = 1;
                   GlobalVar.NewWlConfig.WL_WEPKEY_INDEX = 3;
                   SetRecordText(GlobalVar.NewWlConfig.WL_WEPKEY, "12345");
               })
            << std::function<bool()>([] { return FormUDP->SendWlSetting(1000); })
            << QByteArray(HEADER) + "04" "0017"
                   + "50" "02" "6170"           // SSID "ap"
                   + "53" "01" "00"             // standard channel 0
                   + "60" "01" "01"             // security WEP
                   + "61" "01" "01"             // authentication shared
                   + "63" "05" "3132333435"     // key text "12345", up to its terminator
                   + "67" "01" "00"             // key index: always 0
            << int(REQ_WL_SETTING);
        QTest::newRow("set wireless, WPA-PSK")
            << std::function<void()>([] {
                   SetRecordText(GlobalVar.NewWlConfig.WL_SSID, "ap");
                   GlobalVar.NewWlConfig.WL_STD_CH = 11;
                   GlobalVar.NewWlConfig.WL_EXT_CH = 1;
                   GlobalVar.NewWlConfig.WL_SECURITY_MODE = SECURITY_WPAPSK;
                   GlobalVar.NewWlConfig.WL_WPA_MODE = 1;
                   GlobalVar.NewWlConfig.WL_WPA_CIPHER = 1;
                   SetRecordText(GlobalVar.NewWlConfig.WL_WPA_PSK, "passphrase1");
                   SetRecordText(GlobalVar.NewWlConfig.WL_WEPKEY, "unused"); // not sent
               })
            << std::function<bool()>([] { return FormUDP->SendWlSetting(1000); })
            << QByteArray(HEADER) + "04" "0020"
                   + "50" "02" "6170"
                   + "53" "01" "0b"                     // standard channel 11
                   + "52" "01" "01"                     // extension channel 1
                   + "60" "01" "02"                     // security WPA-PSK
                   + "68" "01" "01"                     // WPA2 only
                   + "69" "01" "01"                     // AES
                   + "6a" "0b" "70617373706872617365 31" // pass phrase "passphrase1"
            << int(REQ_WL_SETTING);
        QTest::newRow("WPS push button: 20 bytes")
            << std::function<void()>(noPrep) << std::function<bool()>([] { return FormUDP->SendWPSPBC(1000); })
            << QByteArray(HEADER) + "04" "0002" + "6b" "00" << int(REQ_WPS_PBC);
        QTest::newRow("WPS PIN padded to eight digits: 28 bytes")
            << std::function<void()>([] { GlobalVar.NewWlConfig.WL_WPS_CLIENT_PIN = 1234; })
            << std::function<bool()>([] { return FormUDP->SendWPSPIN(1000); })
            << QByteArray(HEADER) + "04" "000a" + "6c" "08" + QByteArray("00001234").toHex() << int(REQ_WPS_PIN);
    }

    void goldenPackets()
    {
        QFETCH(std::function<void()>, prepare);
        QFETCH(std::function<bool()>, send);
        QFETCH(QByteArray, expected);
        QFETCH(int, kind);
        EngineFixture f;
        // Both configurations are reset before prepare runs, so each row starts from the defaults
        // whatever earlier rows set.
        GlobalVar.ResetWlConfig(GlobalVar.NewWlConfig);
        GlobalVar.ResetIPConfig(GlobalVar.NewIPConfig);
        prepare();
        QVERIFY(send());
        QCOMPARE(f.sent.size(), 1);
        // replace works on the fetched copy; removing the spaces lets fromHex read hex that is
        // split for readability.
        const QByteArray golden = QByteArray::fromHex(expected.replace(' ', ""));
        // Compared as spaced hex so a difference shows at its byte.
        QCOMPARE(f.lastSentPlain().toHex(' '), golden.toHex(' '));
        // The payload travels enciphered, the header in plain.
        QCOMPARE(f.sent.last().left(PACKET_HEADER_LEN), golden.left(PACKET_HEADER_LEN));
        // Discover and logout have no payload, so only their header is checked.
        if (golden.size() > PACKET_HEADER_LEN)
            QVERIFY(f.sent.last().mid(PACKET_HEADER_LEN) != golden.mid(PACKET_HEADER_LEN));
        // The wait of 1000 keeps the request pending with its wait timer running.
        QCOMPARE(f.engine->PendingReq, kind);
        QVERIFY(f.engine->TimerWait.isActive());
    }

    void discoverThroughTheSpecimenAdapterIsTheGivenEighteenBytes()
    {
        EngineFixture f;
        // With a wait of 0 the discover packet is still sent, and it is only the 18 header bytes
        // with operation 00 and length 0.
        QVERIFY(f.engine->SendDiscover(0, false));
        QCOMPARE(f.sent.size(), 1);
        QCOMPARE(f.sent.last(), bytesOf("53 57 50 31 32 33 34 35 02 00 11 22 33 44 55 00 00 00"));
    }

    void loginIsOneHundredNineteenBytes()
    {
        EngineFixture f;
        f.engine->SendLogin(0);
        QCOMPARE(f.sent.last().size(), 119);
        // Bytes 16 and 17 are the length field: after 8 magic, 1 version, 6 MAC and 1 operation
        // byte.
        QCOMPARE(f.sent.last().mid(16, 2), bytesOf("0065"));
    }

    // The dump shows the request before enciphering, with the PC's own MAC in the header.
    void transmitDumpShowsThePlainPacketWithTheOwnMac()
    {
        EngineFixture f;
        f.engine->SendLogin(0);
        // Checked first so the indexed reads below stay in range.
        QVERIFY(f.log.size() >= 9);
        QCOMPARE(f.log[0], QByteArray("TFormUDP::SendLogin()"));
        QCOMPARE(f.log[1], QByteArray("[Tx] size=119"));
        // The dump's MAC differs from SOCKET_MAC, the adapter MAC the sent packets carry.
        QCOMPARE(f.log[2], QByteArray("53 57 50 31 32 33 34 35 02 02 00 00 00 00 01 01 "));
        // Each dump line holds 16 bytes, each followed by a space.
        QCOMPARE(f.log[3], QByteArray("00 65 02 06 00 AA BB CC DD EE 90 5B 51 4C 4D 2D "));
        // 119 bytes: seven full lines and one of seven bytes.
        QCOMPARE(f.log[9], QByteArray("65 73 73 61 67 65 2E ")); // "essage."
        // Name line, size line and eight dump lines, since 119 is 7×16 plus 7.
        QCOMPARE(f.log.size(), 10);
    }

    // One copy per adapter address, each naming its own adapter; the payload is enciphered once.
    void everySocketGetsItsOwnCopy()
    {
        EngineFixture f;
        // A second adapter socket with its own MAC, added to the engine's list.
        auto* second = new CUDPSocket;
        std::memcpy(second->MAC, bytesOf("00ffeeddccbb").constData(), 6);
        f.engine->SocketList.append(second);
        f.engine->SendGetConfig(0);
        QCOMPARE(f.sent.size(), 2);
        // Packets go out through the sockets in list order.
        QCOMPARE(f.sentThrough, (QList<CUDPSocket*>{f.socket, second}));
        QCOMPARE(f.sent[0].mid(PACKET_OFS_MAC, 6), SOCKET_MAC);
        QCOMPARE(f.sent[1].mid(PACKET_OFS_MAC, 6), bytesOf("00ffeeddccbb"));
        // The enciphered payloads are identical, only the MAC in the header differs.
        QCOMPARE(f.sent[0].mid(PACKET_HEADER_LEN), f.sent[1].mid(PACKET_HEADER_LEN));
    }

    void emptyPasswordEnciphersWithTheFixedKey()
    {
        EngineFixture f;
        GlobalVar.Password.clear();
        f.engine->SendGetConfig(0);
        QByteArray payload = f.sent.last().mid(PACKET_HEADER_LEN);
        // Deciphering the 3 payload bytes with the fixed key must give back the get-configuration
        // payload from the golden row.
        RC4Encrypt(reinterpret_cast<const quint8*>(RC4_FIXED_KEY), 20, reinterpret_cast<quint8*>(payload.data()), 3);
        QCOMPARE(payload, bytesOf("930100"));
    }

    // The password is taken as its 8-bit text, not as UTF-8.
    void passwordKeyIsTheAnsiText()
    {
        EngineFixture f;
        // U+00E4 is a single byte 0xE4 in 8-bit text but two bytes in UTF-8, so a UTF-8 key would
        // have 5 bytes, not the 4 used below.
        GlobalVar.Password = QStringLiteral("p\u00e4ss");
        f.engine->SendGetConfig(0);
        QByteArray payload = f.sent.last().mid(PACKET_HEADER_LEN);
        RC4Encrypt(reinterpret_cast<const quint8*>("p\xe4ss"), 4, reinterpret_cast<quint8*>(payload.data()), 3);
        QCOMPARE(payload, bytesOf("930100"));
    }

    void loginAlwaysGoesToTheWellKnownPort()
    {
        EngineFixture f;
        f.engine->DevPort = 6000;
        f.engine->SendGetConfig(0);
        // A request other than login leaves a changed device port alone.
        QCOMPARE(f.engine->DevPort, quint16(6000));
        f.engine->SendLogin(0);
        // Login sets the port back to UDP_DEVICE_PORT.
        QCOMPARE(f.engine->DevPort, quint16(UDP_DEVICE_PORT));
    }
};

QTEST_GUILESS_MAIN(TestRequests)
#include "tst_requests.moc"
