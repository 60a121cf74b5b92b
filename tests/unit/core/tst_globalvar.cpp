// Loading the settings into the global object, message texts and the configuration records.

#include "tests/common/FakeShell.h"
#include "tests/common/SettingsFixture.h"
#include "app/core/Uglobalvar.h"
#include "app/core/Uplatform.h"

#include <QTest>

#include <optional>

namespace {

// One entry per message box, as caption, text and style in hexadecimal, joined by '|'.
QStringList g_boxes;
// Answers IDYES, so a test can check that ShowMessageBox returns the handler's answer.
int recordBox(const QString& text, const QString& caption, unsigned style)
{
    g_boxes << caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(style, 16);
    return IDYES;
}

} // namespace

class TestGlobalVar : public QObject
{
    Q_OBJECT

    // Every test's message boxes are recorded, and the handler put back after it.
    std::optional<MessageBoxHandlerGuard> m_boxes;

private slots:
    // QtTest runs init and cleanup around every test function and every data row, so each row
    // starts with an empty record and a fresh handler.
    void init()
    {
        g_boxes.clear();
        m_boxes.emplace(&recordBox);
    }
    void cleanup() { m_boxes.reset(); }

    // The built-in field values hold before anything is loaded. Loading with no file takes ExeDir
    // (with a trailing slash), AppTitle and MsgTitle from the program path without ".exe", and
    // names the ini file after the program, in the same folder.
    void builtInValuesBeforeAndWithoutSettings()
    {
        SettingsFixture fx(QStringLiteral("MyWizard.exe"));
        QCOMPARE(GlobalVar.SecurityWPAPSK, QStringLiteral("WPA-PSK"));
        QCOMPARE(GlobalVar.CipherAuto, QStringLiteral("TKIP and AES"));
        QCOMPARE(GlobalVar.SetupMode, 0);
        QVERIFY(!GlobalVar.Ini);
        // Before the settings are loaded, message texts are the built-in ones.
        QCOMPARE(MessageText(Msg::ER_CONNECT), QStringLiteral("Unable to connect to the device."));

        fx.loadWithoutFile();
        QCOMPARE(GlobalVar.ExeDir, fx.dir() + QLatin1Char('/'));
        QCOMPARE(GlobalVar.ShortName, QStringLiteral("QLM-205WX"));
        // MutexName is ShortName followed by "_Mutex".
        QCOMPARE(GlobalVar.MutexName, QStringLiteral("QLM-205WX_Mutex"));
        QCOMPARE(GlobalVar.AppTitle, QStringLiteral("MyWizard"));
        QCOMPARE(GlobalVar.MsgTitle, QStringLiteral("MyWizard"));
        QCOMPARE(GlobalVar.AcrobatReaderPath, QString());
        QCOMPARE(GlobalVar.AcrobatReaderTitle, QStringLiteral("Adobe Reader 7.0.5 - Setup"));
        QCOMPARE(GlobalVar.Password, QStringLiteral("qovex"));
        QCOMPARE(GlobalVar.NonWorking, false);
        QCOMPARE(GlobalVar.Ini->FileName(), fx.dir() + QStringLiteral("/MyWizard.ini"));
    }

    // Section and key names match regardless of case. The loaded values show trimming ("Other "
    // gives "Other"), quote removal, a relative AcrobatReader path joined to the program folder,
    // and "0x1" read as true.
    void productSettings()
    {
        SettingsFixture fx;
        fx.load("[product]\r\nshortname = Other \r\nAppTitle=\"My AP\"\r\nAcrobatReader=setup/AdbeRdr.exe\r\n"
                "[Setting]\r\nNonWorking=0x1\r\n[String]\r\nSecurityWEP=Wired Equivalent\r\nWEP64=\r\n");
        QCOMPARE(GlobalVar.MutexName, QStringLiteral("Other_Mutex"));
        QCOMPARE(GlobalVar.AppTitle, QStringLiteral("My AP"));
        QCOMPARE(GlobalVar.MsgTitle, QStringLiteral("My AP"));
        QCOMPARE(GlobalVar.AcrobatReaderPath, fx.dir() + QStringLiteral("/setup/AdbeRdr.exe"));
        QCOMPARE(GlobalVar.NonWorking, true);
        QCOMPARE(GlobalVar.SecurityWEP, QStringLiteral("Wired Equivalent"));
        // An empty value replaces the built-in text with an empty one, while the absent WEP128
        // keeps its built-in "128 bit".
        QCOMPARE(GlobalVar.WEP64, QString());
        QCOMPARE(GlobalVar.WEP128, QStringLiteral("128 bit"));
    }

    // The caption falls back to AppTitle only when MsgTitle is absent; a present but empty
    // MsgTitle gives an empty caption. The fixture's default settings give the caption QLMSetup.
    void messageBoxCaptionAndText_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no settings") << QByteArray() << "QLMSetup|Unable to connect to the device.|40";
        QTest::newRow("MsgTitle absent takes AppTitle") << QByteArray("[Product]\nAppTitle=T\n") << "T|Unable to connect to the device.|40";
        QTest::newRow("MsgTitle empty gives empty caption") << QByteArray("[Product]\nAppTitle=T\nMsgTitle=\n") << "|Unable to connect to the device.|40";
        QTest::newRow("empty message text") << QByteArray("[Message]\nER_CONNECT=\n") << "QLMSetup||40";
        QTest::newRow("replaced text") << QByteArray("[Message]\nER_CONNECT=No answer\n") << "QLMSetup|No answer|40";
    }
    void messageBoxCaptionAndText()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, shown);
        SettingsFixture fx;
        fx.load(ini);
        QCOMPARE(ShowMessageBox(Msg::ER_CONNECT), int(IDYES));
        QCOMPARE(g_boxes, QStringList{shown});
    }

    void yesNoStyleAndLayeredTexts()
    {
        SettingsFixture fx;
        fx.load("[Message]\nER_WEPKey=Bad key\nER_WEP128=Bad long key\n");
        ShowMessageBox(Msg::MSG_Exit);
        // The exit question is recorded with style 4, while the error boxes above use 40; both are
        // printed in hex by recordBox.
        QCOMPARE(g_boxes.value(0), QStringLiteral("QLMSetup|Do you want to exit the Setup Wizard?|4"));
        // One text for every WEP key error, or one per case.
        const QString wep = MessageText(Msg::ER_WEPKey);
        // ER_WEP64 is not set, so the two-argument form falls back to the given text, while
        // ER_WEP128 has its own entry.
        QCOMPARE(MessageText(QStringLiteral("ER_WEP64"), wep), QStringLiteral("Bad key"));
        QCOMPARE(MessageText(QStringLiteral("ER_WEP128"), wep), QStringLiteral("Bad long key"));
    }

    // ResetWlConfig reads SSID from the ini file on each call, so the rewrite after loading is
    // seen; ShortName was read once at load and keeps its value.
    void perUseKeysSeeChangesOnDisk()
    {
        SettingsFixture fx;
        fx.load("[Setting]\nSSID=first\n");
        WL_CONFIG wl;
        GlobalVar.ResetWlConfig(wl);
        QCOMPARE(RecordText(wl.WL_SSID), QByteArray("first"));
        fx.writeIni("[Setting]\nSSID=second one\n[Product]\nShortName=Changed\n");
        GlobalVar.ResetWlConfig(wl);
        QCOMPARE(RecordText(wl.WL_SSID), QByteArray("second one"));
        // Start-up keys keep what was read at start-up.
        QCOMPARE(GlobalVar.ShortName, QStringLiteral("QLM-205WX"));
    }

    // Both records are first filled with a non-zero byte, so any field the reset skipped would
    // fail the compares below.
    void resetRecords()
    {
        SettingsFixture fx;
        fx.load("[Setting]\nSSID=" + QByteArray(40, 'S') + "\n");
        IP_CONFIG ip;
        std::memset(&ip, 0x5A, sizeof ip);
        GlobalVar.ResetIPConfig(ip);
        QCOMPARE(ip.IP_MODE, 1);
        QCOMPARE(ip.LAN_IP, 0u);
        QCOMPARE(ip.DNS2, 0u);

        WL_CONFIG wl;
        std::memset(&wl, 0x5A, sizeof wl);
        GlobalVar.ResetWlConfig(wl);
        // The 40-character SSID is cut to 32, with a terminator at index 32.
        QCOMPARE(RecordText(wl.WL_SSID), QByteArray(32, 'S'));
        QCOMPARE(wl.WL_SSID[32], '\0');
        QCOMPARE(int(wl.WL_STD_CH), 0);
        QCOMPARE(int(wl.WL_EXT_CH), 0);
        QVERIFY(std::all_of(std::begin(wl.WL_CH_LIST), std::end(wl.WL_CH_LIST), [](quint8 b) { return b == 0; }));
        QCOMPARE(wl.WL_SECURITY_MODE, 0);
        QCOMPARE(wl.WL_AUTH_MODE, 2);
        QCOMPARE(wl.WL_WEPKEY_LEN, 0);
        QCOMPARE(wl.WL_WEPKEY_INDEX, 1);
        QVERIFY(std::all_of(std::begin(wl.WL_WEPKEY), std::end(wl.WL_WEPKEY), [](char b) { return b == 0; }));
        QCOMPARE(wl.WL_WPA_MODE, 2);
        QCOMPARE(wl.WL_WPA_CIPHER, 2);
        QVERIFY(std::all_of(std::begin(wl.WL_WPA_PSK), std::end(wl.WL_WPA_PSK), [](char b) { return b == 0; }));
        QCOMPARE(wl.WL_WPS_PIN, 0u);
        QCOMPARE(wl.WL_WPS_CLIENT_PIN, 0);
    }

    // DEV_INFO is filled with 'x', so DevName has no terminator and RecordText stops at the
    // field's 34 bytes. SetRecordText stores at most 33 characters, which leaves room for the
    // terminator.
    void recordTextsNeverOverrun()
    {
        DEV_INFO dev;
        std::memset(&dev, 'x', sizeof dev);
        // A name field without a terminator is read only to its end.
        QCOMPARE(RecordText(dev.DevName).size(), 34);
        SetRecordText(dev.DevName, QByteArray(100, 'n'));
        QCOMPARE(RecordText(dev.DevName), QByteArray(33, 'n'));
        // The copy must match the original byte for byte.
        DEV_INFO copy = dev;
        QCOMPARE(std::memcmp(&copy, &dev, sizeof dev), 0);

        // Records compare with == and !=, and a change in a single field such as DNS1 makes them
        // differ.
        IP_CONFIG a{}, b{};
        QVERIFY(a == b);
        b.DNS1 = 1;
        QVERIFY(a != b);
    }

    // OpenUserGuide returns 0 when the guide was handed to the shell and 3 when no program is
    // available. It returns 2 when no guide is set, the file is missing, or the shell's open
    // fails.
    void openUserGuide_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("createFile");
        QTest::addColumn<bool>("hasProgram");
        QTest::addColumn<bool>("openWorks");
        QTest::addColumn<int>("result");
        QTest::newRow("not configured") << QByteArray() << true << true << true << 2;
        QTest::newRow("file missing") << QByteArray("[Product]\nUserGuide=guide.pdf\n") << false << true << true << 2;
        QTest::newRow("no PDF viewer") << QByteArray("[Product]\nUserGuide=guide.pdf\n") << true << false << true << 3;
        QTest::newRow("opened") << QByteArray("[Product]\nUserGuide=guide.pdf\n") << true << true << true << 0;
        QTest::newRow("opening fails") << QByteArray("[Product]\nUserGuide=guide.pdf\n") << true << true << false << 2;
    }
    void openUserGuide()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, createFile);
        QFETCH(bool, hasProgram);
        QFETCH(bool, openWorks);
        QFETCH(int, result);
        SettingsFixture fx;
        if (createFile)
            fx.writeFile(QStringLiteral("guide.pdf"), "%PDF-1.4\n");
        fx.load(ini);
        ScopedFakeShell shell;
        shell.hasProgram = hasProgram;
        shell.openResult = openWorks;
        QCOMPARE(GlobalVar.OpenUserGuide(), result);
        // On success the shell receives the configured name joined to the program folder.
        if (result == 0)
            QCOMPARE(shell.opened, QStringList{fx.dir() + QStringLiteral("/guide.pdf")});
    }

    // An absolute UserGuide is still joined to the program folder. The result is a path that does
    // not exist, so the call gives 2, just as it does for a missing file.
    void absoluteGuidePathIsJoinedToo()
    {
        SettingsFixture fx;
        fx.writeFile(QStringLiteral("guide.pdf"), "%PDF-1.4\n");
        fx.load("[Product]\nUserGuide=" + (fx.dir() + QStringLiteral("/guide.pdf")).toLocal8Bit() + "\n");
        ScopedFakeShell shell;
        QCOMPARE(GlobalVar.OpenUserGuide(), 2);
    }
};

QTEST_GUILESS_MAIN(TestGlobalVar)
#include "tst_globalvar.moc"
