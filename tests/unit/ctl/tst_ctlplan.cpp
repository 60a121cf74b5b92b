// Reading the plans of `qlmctl apply`: CSV and JSON, sound rows and hostile ones. A plan that
// cannot be read at all is refused as a whole; a bad row is kept with its line and its reason.

#include "tools/ctl/CtlPlan.h"

#include "app/core/Ukeyrules.h"

#include <QTest>

namespace {

// Nine columns, so a row under this header must carry exactly nine fields; the "short and long
// rows" case counts against this.
const QByteArray HEADER = "mac,password,lan,ip,mask,gateway,ssid,security,key\n";

// What the rows became: "LINE ok" or "LINE !part of the reason".
QStringList outcome(const Plan& plan)
{
    QStringList out;
    for (const PlanRow& row : plan.rows)
        out.append(row.error.isEmpty() ? QStringLiteral("%1 ok").arg(row.line) : QStringLiteral("%1 !%2").arg(row.line).arg(row.error));
    return out;
}

// Builds n rows under a two-column header, each with a distinct MAC whose last two bytes are i /
// 256 and i % 256. Adding 0x100 and keeping the right two hex digits gives the leading zero: i =
// 300 gives 0x101 and 0x12c, so the MAC ends in ":01:2c". MACs stay distinct for n up to 65536.
QByteArray manyRows(int n)
{
    QByteArray out = "mac,lan\n";
    for (int i = 0; i < n; ++i)
        out += QByteArray("02:51:4C:00:") + QByteArray::number(0x100 + i / 256, 16).right(2) + ':' + QByteArray::number(0x100 + i % 256, 16).right(2)
            + ",dhcp\n";
    return out;
}

} // namespace

// Data-driven checks of ParsePlan and LoadPlan. A refused plan must leave no rows, and a readable
// plan must give one outcome per row in file order.
class TestCtlPlan : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        // The raw bytes handed to ParsePlan, exactly as a file would hold them.
        QTest::addColumn<QByteArray>("plan");
        QTest::addColumn<QString>("fatal");  // part of the reason the plan is refused; empty: readable
        QTest::addColumn<QStringList>("rows"); // "LINE ok" or "LINE !part of the reason"

        // MACs are accepted in lower case and with dashes, and empty lan fields are allowed. The
        // third row sets only wireless settings and still reads.
        QTest::newRow("csv: static + WPA, dhcp + WEP, wireless only")
            << HEADER + "02:51:4C:00:00:01,pw,static,192.168.0.50,255.255.255.0,192.168.0.1,office,wpa-psk,long pass phrase\n"
                        "02:51:4c:00:00:02,pw,dhcp,,,,lab,wep,0123456789\n"
                        "02-51-4C-00-00-03,,,,,,guest,none,\n"
            << QString() << QStringList{"2 ok", "3 ok", "4 ok"};
        QTest::newRow("csv: comments, blank lines, CRLF and a BOM keep the line numbers")
            << QByteArray("\xEF\xBB\xBF# site A\r\n") + HEADER.trimmed() + "\r\n\r\n# first floor\r\n02:51:4C:00:00:01,pw,dhcp,,,,,,\r\n"
            << QString() << QStringList{"5 ok"};
        QTest::newRow("csv: quoted separator, doubled quote and a line break inside a field")
            << HEADER + "02:51:4C:00:00:01,\"p,w\",,,,,\"a \"\"b\"\"\nc\",none,\n02:51:4C:00:00:02,pw,dhcp,,,,,,\n"
            << QString() << QStringList{"2 ok", "4 ok"};
        // The separator is taken from the header, so a semicolon header makes semicolons split
        // every row.
        QTest::newRow("csv: semicolons as a spreadsheet writes them")
            << QByteArray("mac;lan;ip;mask;gateway\n02:51:4C:00:00:01;static;10.0.0.2;255.0.0.0;0.0.0.0\n")
            << QString() << QStringList{"2 ok"};
        // "Wpa-Mode" and "PSK" are accepted names, so column names are compared after folding case
        // and treating - and _ alike.
        QTest::newRow("csv: column names in any case, - and _ alike")
            << QByteArray("MAC,Wpa-Mode,SSID,Security,PSK\n02:51:4C:00:00:01,wpa2,x,wpa-psk,12345678\n") << QString() << QStringList{"2 ok"};

        // From here to the file-size case every plan is refused whole, so the expected row list is
        // empty.
        QTest::newRow("csv: no mac column") << QByteArray("lan,ip\ndhcp,\n") << QStringLiteral("no \"mac\" column") << QStringList();
        QTest::newRow("csv: unknown column") << QByteArray("mac,pasword\n02:51:4C:00:00:01,x\n") << QStringLiteral("unknown column \"pasword\"")
                                             << QStringList();
        QTest::newRow("csv: column twice") << QByteArray("mac,ssid,SSID\n") << QStringLiteral("column \"ssid\" appears twice") << QStringList();
        // The open quote swallows the rest of the file, so no row boundary can be trusted and the
        // reason names the line where the quote opened.
        QTest::newRow("csv: unclosed quote") << HEADER + "02:51:4C:00:00:01,\"pw,dhcp\n02:51:4C:00:00:02,pw,dhcp\n"
                                             << QStringLiteral("quote opened on line 2 is never closed") << QStringList();
        QTest::newRow("empty file") << QByteArray("\n\n") << QStringLiteral("the plan is empty") << QStringList();
        QTest::newRow("header only") << HEADER << QStringLiteral("names no device") << QStringList();
        // The explicit size keeps the embedded NUL bytes that a size-less constructor would stop
        // at.
        QTest::newRow("NUL bytes") << QByteArray("mac\n02:51:4C:00:00:01\0\n", 24) << QStringLiteral("NUL") << QStringList();
        // One row over PLAN_MAX_ROWS; the reason must name the 1024-device bound.
        QTest::newRow("more devices than a discovery records") << manyRows(PLAN_MAX_ROWS + 1) << QStringLiteral("more than 1024 devices")
                                                               << QStringList();
        // One byte over PLAN_MAX_BYTES of nothing but 'a'. The size alone must refuse it, before
        // any header is looked for.
        QTest::newRow("file larger than the limit") << QByteArray(int(PLAN_MAX_BYTES) + 1, 'a') << QStringLiteral("larger than") << QStringList();

        // A wrong field count is a row error, not a refusal. The reason gives both counts, and
        // each row keeps its own line.
        QTest::newRow("csv: short and long rows")
            << HEADER + "02:51:4C:00:00:01,pw,dhcp\n02:51:4C:00:00:02,pw,dhcp,,,,,,,extra\n"
            << QString() << QStringList{"2 !3 fields where the header names 9", "3 !10 fields where the header names 9"};
        QTest::newRow("csv: the same MAC twice, spelled differently: neither row is applied")
            << HEADER + "02:51:4C:00:00:01,pw,dhcp,,,,,,\n02:51:4C:00:00:02,pw,dhcp,,,,,,\n02-51-4c-00-00-01,pw,static,10.0.0.2,255.0.0.0,0.0.0.0,,,\n"
            << QString()
            << QStringList{"2 !MAC 02:51:4C:00:00:01 is also on line 4", "3 ok", "4 !MAC 02:51:4C:00:00:01 is also on line 2"};
        // The 100000-character ssid is reported by its length, not its value; rows() also checks
        // every outcome stays under 400 characters.
        QTest::newRow("csv: a huge field")
            << HEADER + "02:51:4C:00:00:01,pw,,,,," + QByteArray(100000, 'x') + ",none,\n"
            << QString() << QStringList{"2 !ssid is 100000 characters long"};
        QTest::newRow("csv: field values the pages refuse")
            << HEADER + "nonsense,pw,dhcp,,,,,,\n"
                        ",pw,dhcp,,,,,,\n"
                        "02:51:4C:00:00:03,pw,fixed,,,,,,\n"
                        "02:51:4C:00:00:04,pw,dhcp,10.0.0.2,,,,,\n"
                        "02:51:4C:00:00:05,pw,static,10.0.0.300,255.0.0.0,0.0.0.0,,,\n"
                        "02:51:4C:00:00:06,pw,static,10.0.0.2,255.0.255.0,0.0.0.0,,,\n"
                        "02:51:4C:00:00:07,pw,,10.0.0.2,255.0.0.0,,,,\n"
                        "02:51:4C:00:00:08,pw,,,,,123456789012345678901234567890123,none,\n"
                        "02:51:4C:00:00:09,pw,,,,,x,,\n"
                        "02:51:4C:00:00:0A,pw,,,,,x,wpa,12345678\n"
                        "02:51:4C:00:00:0B,pw,,,,,x,wep,012345678g\n"
                        "02:51:4C:00:00:0C,pw,,,,,x,wep,123456\n"
                        "02:51:4C:00:00:0D,pw,,,,,x,wpa-psk,1234567\n"
                        "02:51:4C:00:00:0E,pw,,,,,x,none,secret99\n"
                        "02:51:4C:00:00:0F,pw,,,,,,wpa-psk,12345678\n"
                        "02:51:4C:00:00:10,pw,,,,,,,\n"
                        "02:51:4C:00:00:11,pw,,,,,\xe6\x97\xa5\xe6\x9c\xac,none,\n"
            << QString()
            << QStringList{"2 !mac \"nonsense\" is not XX:XX:XX:XX:XX:XX",
                           "3 !no MAC",
                           "4 !lan \"fixed\" is neither dhcp nor static",
                           "5 !lan dhcp takes no ip",
                           "6 !ip \"10.0.0.300\" is not an IPv4 address",
                           "7 !mask \"255.0.255.0\" is not a subnet mask",
                           "8 !gateway \"\" is not an IPv4 address",
                           "9 !is longer than 32 characters",
                           "10 !an ssid needs its security",
                           "11 !security \"wpa\" is not none, wep or wpa-psk",
                           "12 !characters that are not hex digits",
                           "13 !the WEP key is 6 characters long",
                           "14 !the pass phrase is 7 characters long",
                           "15 !key settings do not match security none",
                           "16 !wireless settings without an ssid",
                           "17 !the row sets neither LAN nor wireless settings",
                           "18 !has characters the device cannot hold"};

        QTest::newRow("json: objects with their lines")
            << QByteArray("[\n  {\"mac\": \"02:51:4C:00:00:01\", \"lan\": \"dhcp\"},\n\n  {\n    \"mac\": \"02:51:4C:00:00:02\",\n"
                          "    \"ssid\": \"a [\\\"quoted\\\"] {name}\", \"security\": \"wpa-psk\", \"psk\": \"long pass phrase\",\n"
                          "    \"comment\": null\n  }\n]\n")
            << QString() << QStringList{"2 ok", "4 ok"};
        // Bad array elements are row errors, so the well-formed rows still read. "wep-key" and
        // "wep_key" name the same field once - and _ are folded, hence "appears twice".
        QTest::newRow("json: bad elements")
            << QByteArray("[\n42,\n{\"mac\": \"02:51:4C:00:00:01\", \"lan\": true},\n{\"mac\": \"02:51:4C:00:00:02\", \"lan\": \"dhcp\", \"colour\": \"red\"},\n"
                          "{\"mac\": \"02:51:4C:00:00:03\", \"wep-key\": \"12345\", \"wep_key\": \"12345\", \"ssid\": \"x\", \"security\": \"wep\"}\n]")
            << QString()
            << QStringList{"2 !not an object", "3 !field \"lan\" must be text", "4 !unknown field \"colour\"", "5 !field \"wep_key\" appears twice"};
        // A top-level object instead of an array refuses the whole plan.
        QTest::newRow("json: not an array") << QByteArray("{\"mac\": \"02:51:4C:00:00:01\"}") << QStringLiteral("array of objects")
                                            << QStringList();
        QTest::newRow("json: broken") << QByteArray("[\n{\"mac\": \"02:51:4C:00:00:01\",\n \"lan\" \"dhcp\"}\n]")
                                      << QStringLiteral("line 3: not valid JSON") << QStringList();
        // An empty array is refused like a header without rows.
        QTest::newRow("json: empty array") << QByteArray("[]") << QStringLiteral("names no device") << QStringList();
    }

    // Runs each case through ParsePlan and compares the outcome strings built by outcome().
    void rows()
    {
        QFETCH(QByteArray, plan);
        QFETCH(QString, fatal);
        QFETCH(QStringList, rows);
        Plan parsed;
        QString error;
        // A false return means the plan was refused; row errors alone still return true.
        const bool ok = ParsePlan(plan, parsed, error);
        // Success must match exactly the cases whose fatal column is empty.
        QVERIFY2(ok == fatal.isEmpty(), qPrintable(error));
        if (!ok) {
            QVERIFY2(error.contains(fatal), qPrintable(error));
            // A refusal must not leave rows from before the point where reading stopped.
            QVERIFY(parsed.rows.isEmpty());
            return;
        }
        const QStringList got = outcome(parsed);
        // Checked first, so a missing or extra row shows as a count mismatch before any text
        // comparison.
        QCOMPARE(got.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QString& want = rows[i];
            // "ok" rows are compared whole. Error rows must match the "LINE !" prefix exactly and
            // contain the expected reason text: "9 !is longer than 32 characters" needs a result
            // starting "9 !" that contains "is longer than 32 characters".
            if (want.endsWith(QLatin1String(" ok")) || !want.contains(QLatin1Char('!')))
                QCOMPARE(got[i], want);
            else
                QVERIFY2(got[i].startsWith(want.section(QLatin1Char('!'), 0, 0) + QLatin1Char('!'))
                             && got[i].contains(want.section(QLatin1Char('!'), 1)),
                         qPrintable(QStringLiteral("%1 / wanted %2").arg(got[i], want)));
            // A reason never repeats a huge or hostile value in full.
            QVERIFY(got[i].size() < 400);
        }
    }

    // The same device in either format reads to the same requests, as the pages would send them.
    void values_data()
    {
        // Both cases describe the same two devices and must parse to identical values.
        QTest::addColumn<QByteArray>("plan");
        // Spaces around the mac and ip are trimmed, "Static" and "WEP" are read in any case, and
        // the quoted password keeps its spaces. The CSV ssid carries its é as one 8-bit byte,
        // while the JSON one carries it in UTF-8.
        QTest::newRow("csv") << QByteArray("mac,password,lan,ip,mask,gateway,ssid,security,key,auth\n"
                                           " 02:51:4c:00:00:0a ,\" pw \",Static, 10.1.2.3 ,255.255.0.0,10.1.0.1,Caf\xe9 net,WEP,abcdef0123,shared\n"
                                           "02:51:4C:00:00:0B,,,,,,x,wpa-psk,\" sixty chars or so \",\n");
        // The JSON form names the WEP key "wep_key" and the pass phrase "key", which must map to
        // the same fields as the CSV "key" column.
        QTest::newRow("json") << QByteArray("[{\"mac\": \"02:51:4c:00:00:0a\", \"password\": \" pw \", \"lan\": \"static\", \"ip\": \"10.1.2.3\",\n"
                                            "  \"mask\": \"255.255.0.0\", \"gateway\": \"10.1.0.1\", \"ssid\": \"Caf\xc3\xa9 net\", \"security\": \"wep\",\n"
                                            "  \"wep_key\": \"abcdef0123\", \"auth\": \"shared\"},\n"
                                            " {\"mac\": \"02:51:4C:00:00:0B\", \"ssid\": \"x\", \"security\": \"wpa-psk\", \"key\": \" sixty chars or so \"}]");
    }

    // Checks the values each format produces, field by field, for the two devices of values_data.
    void values()
    {
        QFETCH(QByteArray, plan);
        Plan parsed;
        QString error;
        QVERIFY2(ParsePlan(plan, parsed, error), qPrintable(error));
        QCOMPARE(parsed.rows.size(), 2);
        const PlanRow& a = parsed.rows[0];
        QVERIFY2(a.error.isEmpty(), qPrintable(a.error));
        // The six MAC bytes are parsed from the text, whatever its case or padding.
        QCOMPARE(a.mac, QByteArray("\x02\x51\x4C\x00\x00\x0A", 6));
        // macText is the normalised form: upper case, colon separated.
        QCOMPARE(a.macText, QStringLiteral("02:51:4C:00:00:0A"));
        QCOMPARE(a.password, QStringLiteral(" pw ")); // passwords are taken exactly as written
        QVERIFY(a.setLan);
        QVERIFY(!a.lan.dhcp);
        QCOMPARE(a.lan.ip.LAN_IP, 0x0A010203u);
        QCOMPARE(a.lan.ip.LAN_NETMASK, 0xFFFF0000u);
        QCOMPARE(a.lan.ip.LAN_GATEWAY, 0x0A010001u);
        QVERIFY(a.setWireless);
        QCOMPARE(a.wireless.ssid, QByteArray("Caf\xe9 net")); // the device's 8-bit text
        QCOMPARE(a.wireless.security, qint32(SECURITY_WEP));
        QCOMPARE(a.wireless.wepKey, QByteArray("ABCDEF0123")); // hex keys in upper case, as the WEP page stores them
        // Ten hex digits make a 64-bit WEP key.
        QCOMPARE(a.wireless.wepKeyLength, qint32(WEPKEY_LEN_64));
        // "shared" authentication is stored as 1.
        QCOMPARE(a.wireless.auth, qint32(1));

        const PlanRow& b = parsed.rows[1];
        QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
        // The second row leaves the password column empty, which reads as an empty password.
        QVERIFY(b.password.isEmpty());
        // The second row has no lan, ip, mask or gateway, so it leaves the LAN settings alone.
        QVERIFY(!b.setLan);
        QCOMPARE(b.wireless.security, qint32(SECURITY_WPAPSK));
        // The quoted pass phrase keeps its leading and trailing spaces.
        QCOMPARE(b.wireless.psk, QByteArray(" sixty chars or so "));
        // No wpa mode or cipher is given, yet both come out as 2.
        QCOMPARE(b.wireless.wpaMode, qint32(2));
        QCOMPARE(b.wireless.wpaCipher, qint32(2));
    }

    // LoadPlan must tell a missing path apart from a folder by its error text.
    void unreadableFile()
    {
        Plan plan;
        QString error;
        QVERIFY(!LoadPlan(QStringLiteral("/nonexistent/plan.csv"), plan, error));
        QVERIFY(error.contains(QLatin1String("cannot read the plan")));
        QVERIFY(!LoadPlan(QStringLiteral("/"), plan, error));
        QVERIFY(error.contains(QLatin1String("folder")));
    }
};

QTEST_APPLESS_MAIN(TestCtlPlan)
#include "tst_ctlplan.moc"
