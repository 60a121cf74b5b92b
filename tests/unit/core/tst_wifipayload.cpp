// The Wi-Fi join text of the QR code: which characters phones need escaped, and the text for each
// kind of security. Expected texts are written out by hand, not built with the code under test.

#include "app/core/Uwifipayload.h"

#include <QTest>

class TestWifiPayload : public QObject
{
    Q_OBJECT

private slots:
    void escape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "Home Net 5" << "Home Net 5";
        QTest::newRow("backslash") << "a\\b" << "a\\\\b";
        QTest::newRow("semicolon") << "a;b" << "a\\;b";
        QTest::newRow("comma") << "a,b" << "a\\,b";
        QTest::newRow("colon") << "a:b" << "a\\:b";
        QTest::newRow("double quote") << "a\"b" << "a\\\"b";
        QTest::newRow("all, doubled, at both ends") << "\\;,:\"x\"\":;" << "\\\\\\;\\,\\:\\\"x\\\"\\\"\\:\\;";
        // Neither the single quote, the ampersand nor letters beyond ASCII are special.
        QTest::newRow("kept as they are") << QString::fromUtf8("it's Café & Bär") << QString::fromUtf8("it's Café & Bär");
        QTest::newRow("empty") << "" << "";
    }
    void escape()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(WifiQrEscape(text), escaped);
    }

    void payload_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("payload");
        QTest::newRow("WPA") << 2 << "Lab" << "pass;word" << "WIFI:T:WPA;S:Lab;P:pass\\;word;;";
        QTest::newRow("WEP") << 1 << "a:b" << "0123456789" << "WIFI:T:WEP;S:a\\:b;P:0123456789;;";
        // No key, and no P field at all, for an open network, whatever the records still hold.
        QTest::newRow("none") << 0 << "open,net" << "left over" << "WIFI:T:nopass;S:open\\,net;;";
        // "%1" in a name is no placeholder.
        QTest::newRow("percent signs") << 2 << "%1%2" << "%2 %1 pass" << "WIFI:T:WPA;S:%1%2;P:%2 %1 pass;;";
        QTest::newRow("unknown mode") << 7 << "x" << "y" << "";
    }
    void payload()
    {
        QFETCH(int, mode);
        QFETCH(QString, ssid);
        QFETCH(QString, key);
        QFETCH(QString, payload);
        QCOMPARE(WifiQrPayload(mode, ssid, key), payload);
    }
};

QTEST_APPLESS_MAIN(TestWifiPayload)
#include "tst_wifipayload.moc"
