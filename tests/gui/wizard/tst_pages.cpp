// The progress window, the licence text formats and the device list page.

#include "tests/common/ProgramFixture.h"
#include "controls/Paintpanel.h"
#include "controls/Sortlistview.h"
#include "pages/Uformprogress.h"
#include "protocol/Uformudp.h"
#include "pages/Uframedevlist.h"
#include "pages/Uframelicense.h"
#include "pages/Uframesuccess.h"
#include "pages/Uframetutorial.h"
#include "controls/Utrifacebtn.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTextEdit>

namespace {

// Builds a record with the given name, a MAC address ending in last, and an address equal to
// 0xC0A80001 plus last. For last = 0x02, the MAC ends in 02 and DevIP is 0xC0A80003, as the checks
// below expect.
DEV_INFO device(const char* name, quint8 last)
{
    DEV_INFO d{};
    SetRecordText(d.DevName, QByteArray(name));
    const quint8 mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, last};
    std::memcpy(d.DevMAC, mac, 6);
    d.DevIP = 0xC0A80001u + last;
    return d;
}

} // namespace

// The progress tests use only SettingsFixture. The page tests need ProgramFixture, and a TFormUDP
// created in the test, so that the page reads its DevList.
class TestPages : public QObject
{
    Q_OBJECT

private slots:
    // Some tests shrink the timing scale. Restoring it after each one keeps later tests at full
    // speed.
    void cleanup() { Timing::setScale(1.0); }

    // With nothing ending it, Execute returns 2 once the tick limit is passed. That is one
    // starting tick plus 1500 more. Without a settings file, LbWait shows its own object name.
    void progressGivesUpAfterItsTickLimit()
    {
        SettingsFixture settings;
        settings.loadWithoutFile();
        Timing::setScale(0.01); // 200 ms ticks -> 2 ms
        TFormProgress progress;
        int starts = 0;
        progress.OnStart = [&] { ++starts; };
        QCOMPARE(progress.LbWait->text(), QStringLiteral("LbWait"));
        QCOMPARE(progress.Execute(nullptr), 2);
        QCOMPARE(starts, 1);
        QCOMPARE(progress.TickCount(), 1 + 1500);
    }

    // SetModalResult called inside OnStart ends the run after the first tick, and Execute returns
    // the value given.
    void progressEndedByTheCallerFromTheCallback()
    {
        SettingsFixture settings;
        settings.load("[FormProgress]\nLbWait=Please wait...\n");
        TFormProgress progress;
        QCOMPARE(progress.LbWait->text(), QStringLiteral("Please wait..."));
        progress.OnStart = [&] { progress.SetModalResult(1); };
        QCOMPARE(progress.Execute(nullptr), 1);
        QCOMPARE(progress.TickCount(), 1);
    }

    // The state is checked inside the callback, the only time the window is up. Alt+F4, Escape and
    // close() all leave it visible.
    void progressCannotBeClosedByTheUser()
    {
        SettingsFixture settings;
        settings.loadWithoutFile();
        TFormProgress progress;
        bool stillUp = false;
        progress.OnStart = [&] {
            QKeyEvent altF4(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
            QCoreApplication::sendEvent(&progress, &altF4);
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&progress, &escape);
            progress.close();
            stillUp = progress.isVisible();
            progress.SetModalResult(2);
        };
        QCOMPARE(progress.Execute(nullptr), 2);
        QVERIFY(stillUp);
    }

    void progressIsPlacedOverThePagesWindow()
    {
        ProgramFixture fx("[Product]\nLicense=L.txt\n", {{QStringLiteral("L.txt"), "x"}});
        FormMain->show();
        TFormProgress progress;
        QPoint placed;
        progress.OnStart = [&] {
            placed = progress.pos();
            progress.SetModalResult(1);
        };
        QCOMPARE(progress.Execute(FormMain->FrameLicense1), 1);
        // The window is centred on the pages window: a 600×450 window and a 190×50 progress give
        // an offset of (205, 200).
        QCOMPARE(placed, FormMain->pos() + QPoint((600 - 190) / 2, (450 - 50) / 2));
        FormMain->hide();
    }

    // A .txt file shows tags literally and reads bytes that are not UTF-8 in a single-byte
    // encoding. HTML and RTF files are rendered with their formatting.
    void licenceFormats_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("boldSeen");
        QTest::newRow("plain ANSI") << "L.txt" << QByteArray("Caf\xe9 <b>not bold</b>\n") << QString::fromUtf8("Café <b>not bold</b>") << false;
        QTest::newRow("plain UTF-8") << "L.txt" << QByteArray("Caf\xc3\xa9\n") << QString::fromUtf8("Café") << false;
        QTest::newRow("HTML") << "L.htm" << QByteArray("<p>Read <b>this</b></p>") << "Read this" << true;
        QTest::newRow("RTF") << "L.rtf"
                             << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
                                           "\\f0 Licence \\b terms\\b0\\par Caf\\'e9 \\u8364?!}")
                             << QString::fromUtf8("Licence terms\nCafé €!") << true;
        // Damaged RTF must not fail: unclosed groups and bad escapes are dropped, while the text
        // and its bold survive.
        QTest::newRow("broken RTF") << "L.rtf" << QByteArray("{\\rtf1 {{{\\b unclosed \\'zz \\u99999999999") << "unclosed" << true;
    }
    void licenceFormats()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, shown);
        QFETCH(bool, boldSeen);
        SettingsFixture settings;
        settings.writeFile(file, content);
        QTextEdit edit;
        TFrameLicense::LoadLicenseFile(&edit, settings.dir() + QLatin1Char('/') + file);
        QCOMPARE(edit.toPlainText().trimmed(), shown);
        // Bold is detected by the weight that QTextEdit writes into its HTML export.
        QCOMPARE(edit.toHtml().contains(QLatin1String("font-weight:700")), boldSeen);
    }

    // Search results reach the page only when the main window receives the discovery timeout. The
    // page then copies the engine's DevList into the list.
    void deviceListShowsWhatTheEngineFound()
    {
        ProgramFixture fx("[Setting]\nSkipLicense=1\nSkipTutorial=1\nSSID=home\n");
        TFormUDP engine; // no socket is opened until a discovery with reset
        QTRY_COMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameDevList1));
        TFrameDevList* page = FormMain->FrameDevList1;
        QCOMPARE(page->LvDevList->headerItem()->text(0), QStringLiteral("Name"));
        QCOMPARE(page->LvDevList->headerItem()->text(1), QStringLiteral("MAC Address"));

        engine.DevList = {device("QLM-205WX", 0x01), device("QLM-205WX", 0x02), device("Office AP", 0x03)};
        page->PlSearch->show();
        page->TimerSearch->start();
        // The timeout for REQ_DISCOVER ends the search. sendPostedEvents delivers it before the
        // checks run.
        PostToMainWindow(UM_UDP_TIMEOUT, REQ_DISCOVER, 0);
        QCoreApplication::sendPostedEvents();

        QCOMPARE(page->LvDevList->topLevelItemCount(), 3);
        QCOMPARE(page->LvDevList->topLevelItem(1)->text(0), QStringLiteral("QLM-205WX"));
        QCOMPARE(page->LvDevList->topLevelItem(1)->text(1), QStringLiteral("00:1A:2B:3C:4D:02"));
        QCOMPARE(page->LvDevList->topLevelItem(2)->text(0), QStringLiteral("Office AP"));
        QVERIFY(page->BtnRefresh->isEnabled());
        QVERIFY(!page->PlSearch->isVisible());
        QVERIFY(!page->BtnCfg->isEnabled());

        page->LvDevList->setCurrentItem(page->LvDevList->topLevelItem(1));
        QVERIFY(page->BtnCfg->isEnabled());
        // These are seeded with other values so the click is seen to reset them. Configure clears
        // the LAN address, sets IP_MODE to 1 and the security mode to 0, and takes the SSID from
        // the settings.
        GlobalVar.CurIPConfig.LAN_IP = 0x0A000001;
        GlobalVar.NewWlConfig.WL_SECURITY_MODE = 2;
        page->BtnCfg->click();
        QCOMPARE(GlobalVar.CurDevice.DevMAC[5], quint8(0x02));
        QCOMPARE(GlobalVar.CurDevice.DevIP, 0xC0A80003u);
        QCOMPARE(GlobalVar.CurIPConfig.LAN_IP, 0u);
        QCOMPARE(GlobalVar.CurIPConfig.IP_MODE, 1);
        QCOMPARE(GlobalVar.NewWlConfig.WL_SECURITY_MODE, 0);
        QCOMPARE(RecordText(GlobalVar.NewWlConfig.WL_SSID), QByteArray("home"));

        // Clearing the selection disables Configure again.
        page->LvDevList->clearSelection();
        QVERIFY(!page->BtnCfg->isEnabled());
    }

    // In NonWorking mode, Configure is enabled with an empty list, and clicking it still resets
    // the LAN address.
    void deviceListInDemonstrationMode()
    {
        ProgramFixture fx("[Setting]\nSkipLicense=1\nSkipTutorial=1\nNonWorking=1\n");
        TFormUDP engine;
        QTRY_COMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameDevList1));
        TFrameDevList* page = FormMain->FrameDevList1;
        page->TimerSearch->start();
        PostToMainWindow(UM_UDP_TIMEOUT, REQ_DISCOVER, 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(page->LvDevList->topLevelItemCount(), 0);
        QVERIFY(page->BtnCfg->isEnabled());
        GlobalVar.CurIPConfig.LAN_IP = 7;
        page->BtnCfg->click();
        QCOMPARE(GlobalVar.CurIPConfig.LAN_IP, 0u);
    }
};

QTEST_MAIN(TestPages)
#include "tst_pages.moc"
