// The support bundle's masking and archive: packet dumps lose their key, pass phrase and PIN
// records even when nobody told the bundle the secret, text fields naming a secret lose their
// value, known secrets go in every written form, and the archive holds every part. Expected
// texts are built here by hand, the way the program's log writes them.

#include "protocol/Upacket.h"
#include "protocol/Usupportbundle.h"
#include "tests/common/BundleReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const quint8 kMac[6] = {0x02, 0x51, 0x4C, 0x00, 0x00, 0x0C};

// A packet dumped as the log shows it: its header line, then 16 bytes a line, each line stamped.
QByteArray dumpLines(const QByteArray& header, const QByteArray& packet)
{
    QByteArray out = "07:40:01.123 " + header + QByteArray::number(packet.size()) + "\r\n";
    for (qsizetype i = 0; i < packet.size(); i += 16)
        out += "07:40:01.123 " + packet.mid(i, 16).toHex(' ').toUpper() + " \r\n";
    return out;
}

QByteArray setWl(const QByteArray& psk)
{
    return PacketBuild(kMac, OPCODE_SET_CONFIG,
                       TlvRecord(TLVTYPE_WL_SSID, "Lab & Net") + TlvByte(TLVTYPE_WL_SECURITY_MODE, 2) + TlvRecord(TLVTYPE_WL_WPA_PSK, psk)
                           + TlvByte(TLVTYPE_WL_WPA_CIPHER, 1));
}

QByteArray configReply(const QByteArray& wepKey, const QByteArray& psk, quint32 pin)
{
    return PacketBuild(kMac, OPCODE_GET_CONFIG,
                       TlvRecord(TLVTYPE_WL_SSID, "old-net") + TlvRecord(TLVTYPE_WL_WEPKEY, wepKey) + TlvRecord(TLVTYPE_WL_WPA_PSK, psk)
                           + TlvBE32(TLVTYPE_WL_WPS_PIN, pin) + TlvByte(TLVTYPE_WL_WPA_MODE, 1));
}

QByteArray be32(quint32 v)
{
    quint8 b[4];
    PutBE32(b, v);
    return QByteArray(reinterpret_cast<const char*>(b), 4);
}

} // namespace

class TestSupportBundle : public QObject
{
    Q_OBJECT

private slots:
    void maskLog_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QList<QByteArray>>("told");    // the secrets the bundle is given
        QTest::addColumn<QList<QByteArray>>("secrets"); // what must not show
        QTest::addColumn<QList<QByteArray>>("kept");    // what must still show

        // The pass phrase's bytes run over a line end of the dump.
        QTest::newRow("sent pass phrase, not told") << dumpLines("[Tx] size=", setWl("hunter2 pass phrase")) << QList<QByteArray>{}
                                                    << QList<QByteArray>{"hunter2 pass phrase", "hunter2", "phrase"}
                                                    << QList<QByteArray>{"53 57 50 31 32 33 34 35", "4C 61 62 20 26 20 4E 65 74"};
        QTest::newRow("read WEP key, pass phrase and PIN, not told")
            << dumpLines("[Rx] 10.50.0.2:5432 size=", configReply("0123456789ABCDEF0123456789", "old pass phrase", 12345670))
            << QList<QByteArray>{} << QList<QByteArray>{"0123456789ABCDEF0123456789", "old pass phrase", be32(12345670)}
            << QList<QByteArray>{"6F 6C 64 2D 6E 65 74"};
        QTest::newRow("PIN field of a text line") << QByteArray("07:40:01.200   WL_WPS_PIN=0x00BC614E\r\n07:40:01.200   WL_WEPKEY_LEN=1\r\n")
                                                  << QList<QByteArray>{} << QList<QByteArray>{"00BC614E"}
                                                  << QList<QByteArray>{"WL_WPS_PIN=********", "WL_WEPKEY_LEN=1"};
        const QByteArray secret = "S3cr3t;Pw:x";
        QTest::newRow("told secret in written forms")
            << QByteArray("a " + secret + " b " + secret.toHex() + " c " + secret.toHex(':').toUpper() + " d " + secret.toBase64() + " e "
                          + QUrl::toPercentEncoding(QString::fromLatin1(secret)) + " f " + QByteArray("S\0""3\0c\0r\0""3\0t\0;\0P\0w\0:\0x\0", 22)
                          + " g S3cr3t\\;Pw\\:x h\r\n")
            << QList<QByteArray>{secret} << QList<QByteArray>{secret, "S3cr3t\\;Pw\\:x"} << QList<QByteArray>{"a ", " h\r\n"};
        QTest::newRow("hex WEP key typed in lower case") << QByteArray("key 0123456789abcdef0123456789 typed\r\n")
                                                         << QList<QByteArray>{"0123456789ABCDEF0123456789"}
                                                         << QList<QByteArray>{"0123456789ABCDEF0123456789"} << QList<QByteArray>{"key ", " typed"};
        // Records that run past the payload: where a secret lies cannot be told, so nothing of
        // the payload is left.
        QByteArray lying = setWl("lying pass phrase");
        lying[18 + 12] = char(0x11); // the security record claims 17 bytes: the walk lands mid-key
        QTest::newRow("records that do not parse") << dumpLines("[Tx] size=", lying) << QList<QByteArray>{}
                                                   << QList<QByteArray>{"lying pass", "pass phrase"} << QList<QByteArray>{"53 57 50 31 32 33 34 35"};
        // A dump cut short (the disk filled up) is masked as far as it goes.
        QByteArray cut = dumpLines("[Tx] size=", setWl("cut pass phrase here"));
        cut.chop(cut.size() - cut.lastIndexOf("07:40"));
        QTest::newRow("dump cut short") << cut << QList<QByteArray>{} << QList<QByteArray>{"cut pass phras"} << QList<QByteArray>{"[Tx] size="};
    }
    void maskLog()
    {
        QFETCH(QByteArray, log);
        QFETCH(QList<QByteArray>, told);
        QFETCH(QList<QByteArray>, secrets);
        QFETCH(QList<QByteArray>, kept);
        const QByteArray masked = SupportBundle::MaskLog(log, told);
        const QStringList found = SecretsFound({{QStringLiteral("log"), masked}}, secrets);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n')) + QStringLiteral("\n") + QString::fromLatin1(masked)));
        for (const QByteArray& k : kept)
            QVERIFY2(masked.contains(k), qPrintable(QString::fromLatin1(k + " not in:\n" + masked)));
        // Lines stay lines: nothing is added or taken away.
        QCOMPARE(masked.count('\n'), log.count('\n'));
    }

    void maskSettings()
    {
        const QByteArray ini = "[FormMain_FramePassword1]\r\nEdtPassword=preset pw\r\n"
                               "[TFrameWlProfPSK]\r\nLbKey=Key:\r\nEdtPassphrase = typed phrase\r\n"
                               "[Message]\r\nER_PSKKey=Passphrase should be between 8 to 63 charachers in ASCII format.\r\n"
                               "; the old one was S3cr3t;Pw:x\r\n";
        const QByteArray masked = SupportBundle::MaskSettings(ini, {"S3cr3t;Pw:x"});
        QCOMPARE(masked, QByteArray("[FormMain_FramePassword1]\r\nEdtPassword=********\r\n"
                                    "[TFrameWlProfPSK]\r\nLbKey=Key:\r\nEdtPassphrase =********\r\n"
                                    "[Message]\r\nER_PSKKey=Passphrase should be between 8 to 63 charachers in ASCII format.\r\n"
                                    "; the old one was ********\r\n"));
    }

    // Every part in one readable archive, nothing secret in any of them; a missing settings file
    // or log is named in the contents list instead.
    void archive()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("QLMSetup.Log"));
        const QString ini = dir.filePath(QStringLiteral("QLMSetup.ini"));
        QFile f(log);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\r\n07:40:00.000 == START LOG ==\r\n" + dumpLines("[Tx] size=", setWl("told pass phrase")) + "07:40:02.000 login with pw4admin\r\n");
        f.close();
        QFile g(ini);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write("[Setting]\r\nSSID=wireless\r\n[FormMain_FramePassword1]\r\nEdtPassword=pw4admin\r\n");
        g.close();

        SupportBundle::Contents contents;
        contents.program = QStringLiteral("QLMSetup");
        contents.logFiles = {{QStringLiteral("QLMSetup.Log"), log}};
        contents.settingsFile = ini;
        contents.adapterTable = {QStringLiteral("Iface=eth0 Index=2 MAC=02:00:00:00:00:01 IP=10.0.0.5 Mask=255.255.255.0 UDP 5433: opened")};
        contents.secrets = {"pw4admin", "told pass phrase"};
        const QString zip = dir.filePath(QStringLiteral("bundle.zip"));
        QString error;
        QVERIFY2(SupportBundle::Write(zip, contents, error), qPrintable(error));
        const QMap<QString, QByteArray> entries = ReadBundle(zip, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(entries.keys(), (QStringList{"adapters.txt", "contents.txt", "log/QLMSetup.Log", "settings/QLMSetup.ini", "version.txt"}));
        QVERIFY(entries["adapters.txt"].contains("IP=10.0.0.5 Mask=255.255.255.0 UDP 5433: opened"));
        QVERIFY(entries["version.txt"].startsWith("Program: QLMSetup 1.0\r\n"));
        QVERIFY(entries["settings/QLMSetup.ini"].contains("SSID=wireless"));
        QVERIFY(entries["log/QLMSetup.Log"].contains("== START LOG =="));
        const QStringList found = SecretsFound(entries, contents.secrets);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));

        // Written again without log or settings: replaced whole, and the missing parts are named.
        QVERIFY(QFile::remove(ini));
        contents.logFiles.clear();
        QVERIFY2(SupportBundle::Write(zip, contents, error), qPrintable(error));
        const QMap<QString, QByteArray> again = ReadBundle(zip, error);
        QCOMPARE(again.keys(), (QStringList{"adapters.txt", "contents.txt", "version.txt"}));
        QVERIFY(again["contents.txt"].contains("log: off"));
        QVERIFY(again["contents.txt"].contains(QFile::encodeName(ini) + " not read"));

        // A folder that does not exist: refused with a reason, nothing written.
        QVERIFY(!SupportBundle::Write(dir.filePath(QStringLiteral("none/bundle.zip")), contents, error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestSupportBundle)
#include "tst_supportbundle.moc"
