// The wizard's device pages in one process, through their real buttons and keys, with the real
// engine in the PC's network namespace talking over UDP to qlm-devsim in the devices' namespaces.
// The search and the logins run on a mild time scale (the devices have 800 ms to answer a
// search); the long pauses and limits of a change run on a smaller one, set once the wizard is
// logged in. Assertions are on the pages, the records, the message boxes, each simulator's
// journal and, for WPS, the program's own log.

#include "tests/net/common/WizardSession.h"

#include "app/core/Udebug.h"
#include "app/core/Uutility.h"
#include "app/core/Uwaits.h"
#include "controls/Centeredit.h"
#include "controls/Paintpanel.h"
#include "controls/Sortlistview.h"
#include "pages/Uframedevipcfg.h"
#include "pages/Uframedevlist.h"
#include "pages/Uframeipeditrect.h"
#include "pages/Uframepassword.h"
#include "pages/Uframesetupmethod.h"
#include "pages/Uframesetwlmethod.h"
#include "pages/Uframesuccess.h"
#include "pages/Uframewlprofconfirm.h"
#include "pages/Uframewlprofile.h"
#include "pages/Uframewlprofpsk.h"
#include "pages/Uframewlprofsecurity.h"
#include "pages/Uframewlprofssid.h"
#include "pages/Uframewlprofwep.h"
#include "pages/Uframewpsmethod.h"
#include "protocol/Uformudp.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include <memory>


// Each test function starts its own simulators through m_devices and its own Session, and cleanup
// stops the simulators after every function and data row, so no journal carries entries into the
// next row. The namespaces in m_net are built once for the whole case and shared by every test.
class TestNetPages : public QObject
{
    Q_OBJECT

private:
    // Holds the PC's namespace (pc) and the device namespaces devA, devB and devC; built in
    // initTestCase and torn down in cleanupTestCase.
    NetnsFixture m_net;
    // The running simulators; cleared after each test function and again before the namespaces go.
    DevsimSet m_devices;

    // Starts a simulator in namespace ns answering for mac, with extra command-line arguments;
    // callers QVERIFY the pointer, so a null result fails the test.
    DevsimProcess* device(const QString& ns, const QString& mac, const QStringList& extra = {}) { return m_devices.start(ns, mac, extra); }
    // Hands the JSON to m_devices and returns the name that callers pass after --config.
    QString jsonFile(const QByteArray& json) { return m_devices.jsonFile(json); }

    // The device behind the PC's second adapter, with the given LAN settings (and wireless ones).
    DevsimProcess* deviceC(const QByteArray& lanJson, const QStringList& extra = {}, const QByteArray& wirelessJson = "{}")
    {
        // Builds {"lan": lanJson, "wireless": wirelessJson}; with staticLanC() and the default
        // this is {"lan": {"mode": "static", ...}, "wireless": {}}. Any extra arguments follow the
        // --config pair.
        return device(m_net.devC, MAC_C,
                      QStringList{QStringLiteral("--config"), jsonFile("{\"lan\": " + lanJson + ", \"wireless\": " + wirelessJson + "}")} + extra);
    }

    // staticLanC() and dhcpLanC() differ only in mode, with the same addresses. The setup page
    // starts with DHCP checked either way, so a static device makes that choice a change and a
    // DHCP device makes it none.
    static QByteArray staticLanC() { return R"({"mode": "static", "ip": "10.50.0.2", "mask": "255.255.255.0", "gateway": "10.50.0.1"})"; }
    static QByteArray dhcpLanC() { return R"({"mode": "dhcp", "ip": "10.50.0.2", "mask": "255.255.255.0", "gateway": "10.50.0.1"})"; }

private slots:
    // Skips the whole case with the fixture's reason when namespaces cannot be made here, and
    // fails if the simulator binary at DEVSIM is absent.
    void initTestCase()
    {
        const QString reason = NetnsFixture::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QVERIFY(QFile::exists(DEVSIM));
        // The engine in this process must see every adapter of the PC's namespace.
        qunsetenv("QLM_ADAPTERS");
        QString error;
        QVERIFY2(m_net.setUp(error), qPrintable(error));
    }

    // Runs after every test function and every data row, so each row meets fresh simulators with
    // empty journals.
    void cleanup() { m_devices.clear(); }

    // The simulators are stopped before the namespaces they run in are removed.
    void cleanupTestCase()
    {
        m_devices.clear();
        m_net.tearDown();
    }

    // Two devices on the PC's LAN; the second row is chosen. A wrong password keeps the login page
    // with its message; the right one logs in to the chosen device only and shows its addresses.
    void configureTakesTheChosenDevice()
    {
        // The two devices differ in network and mask, so the addresses on the setup page show
        // which one was read.
        const QString lanA = QStringLiteral(R"({"lan": {"mode": "static", "ip": "10.40.0.2", "mask": "255.255.255.0", "gateway": "10.40.0.1"}})");
        const QString lanB = QStringLiteral(R"({"lan": {"mode": "static", "ip": "10.31.1.50", "mask": "255.255.0.0", "gateway": "10.31.1.254"}})");
        DevsimProcess* a = device(m_net.devA, MAC_A, {QStringLiteral("--password"), QStringLiteral("right"), QStringLiteral("--config"), jsonFile(lanA.toLatin1())});
        // Device B answers with --reply unicast; both need the password "right".
        DevsimProcess* b = device(m_net.devB, MAC_B,
                                  {QStringLiteral("--password"), QStringLiteral("right"), QStringLiteral("--reply"), QStringLiteral("unicast"),
                                   QStringLiteral("--config"), jsonFile(lanB.toLatin1())});
        QVERIFY(a && b);
        Session s(kIni);
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));

        TFrameDevList* list = FormMain->FrameDevList1;
        QTRY_COMPARE(FormMain->CurPage, page(list));
        press(list->BtnRefresh);
        // Waits up to 5 s for the search panel to hide and Refresh to come back; both devices must
        // then be listed.
        QTRY_VERIFY_WITH_TIMEOUT(!list->PlSearch->isVisible() && list->BtnRefresh->isEnabled(), 5000);
        QCOMPARE(list->LvDevList->topLevelItemCount(), 2);
        QTreeWidgetItem* second = list->LvDevList->topLevelItem(1);
        // The order of the rows is not fixed, so the MAC in column 1 of the second row decides
        // which simulator is the chosen one and which the other.
        const QString chosenMac = second->text(1);
        QVERIFY(chosenMac == MAC_A || chosenMac == MAC_B);
        DevsimProcess* chosen = chosenMac == MAC_A ? a : b;
        DevsimProcess* other = chosenMac == MAC_A ? b : a;
        // A click at the centre of the row's rectangle selects it before Configure is pressed.
        QTest::mouseClick(list->LvDevList->viewport(), Qt::LeftButton, Qt::NoModifier, list->LvDevList->visualItemRect(second).center());
        press(list->BtnCfg);
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FramePassword1));
        QCOMPARE(MacToText(GlobalVar.CurDevice.DevMAC), chosenMac);

        // The box starts with the program's initial password, masked.
        TFramePassword* p = FormMain->FramePassword1;
        // The box starts with the program's initial password, masked, before anything is typed.
        QCOMPARE(p->EdtPassword->text(), QStringLiteral("qovex"));
        QCOMPARE(p->EdtPassword->echoMode(), QLineEdit::Password);

        retype(p->EdtPassword, QStringLiteral("wrong"));
        press(p->BtnLogin);
        QCOMPARE(MessageAnswers::texts(), QStringList{ER_LOGIN});
        // Posted events are handled first, so a page switch the refused login might post would
        // already show when the page is checked.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(FormMain->CurPage, page(p));
        // The wrong password stays in the box after the refusal.
        QCOMPARE(p->EdtPassword->text(), QStringLiteral("wrong"));
        QVERIFY(!s.engine->LoggedIn);

        retype(p->EdtPassword, QStringLiteral("right"));
        press(p->BtnLogin);
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSetupMethod1));
        QVERIFY(MessageAnswers::texts().isEmpty());
        TFrameSetupMethod* setup = FormMain->FrameSetupMethod1;
        // Both devices are static, yet the DHCP choice is checked below; the labels show the
        // chosen device's own addresses.
        if (chosen == a) {
            QCOMPARE(setup->LblIP->text(), QStringLiteral("10.40.0.2"));
            QCOMPARE(setup->LblMask->text(), QStringLiteral("255.255.255.0"));
            QCOMPARE(setup->LblGateway->text(), QStringLiteral("10.40.0.1"));
        } else {
            QCOMPARE(setup->LblIP->text(), QStringLiteral("10.31.1.50"));
            QCOMPARE(setup->LblMask->text(), QStringLiteral("255.255.0.0"));
            QCOMPARE(setup->LblGateway->text(), QStringLiteral("10.31.1.254"));
        }
        QVERIFY(setup->RBtnSetIPDHCP->isChecked());

        // The chosen device: the refused login (it could not read it), then the login and the read.
        // Every request comes twice, once from each of the PC's addresses on this LAN.
        const QString pcAddress = QString::fromLatin1(NetnsFixture::PC_ADDR1);
        // Filtered to requests from PC_ADDR1: the wrong login, the right login and the read.
        // Counted over both PC addresses the list has six entries.
        QCOMPARE(requestsTaken(chosen, pcAddress), (QStringList{QStringLiteral("login"), QStringLiteral("login"), QStringLiteral("get-config")}));
        QCOMPARE(requestsTaken(chosen).size(), 6);
        QList<int> results;
        // Results of the login answers in journal order: 0, 0 for the two copies of the wrong
        // login, then 1, 1 for the two copies of the right one.
        for (const QJsonObject& e : chosen->entries(QStringLiteral("tx"), QStringLiteral("login")))
            results.append(e.value(QStringLiteral("result")).toInt());
        QCOMPARE(results, (QList<int>{0, 0, 1, 1}));
        // The last login the chosen device received names it by DEV_MAC.
        QCOMPARE(journalTlv(chosen->entries(QStringLiteral("rx"), QStringLiteral("login")).last(), QStringLiteral("DEV_MAC")).toString(), chosenMac);
        // The other device could not read the wrong password's login either and refused it, as
        // the chosen one did; the right login named the chosen device, so it logged no one in and
        // answered nothing else.
        QCOMPARE(other->entries(QStringLiteral("rx"), QStringLiteral("login")).last().value(QStringLiteral("note")).toString(),
                 QStringLiteral("login for another device"));
        // Everything the other device sent is a discover answer or a login refused with result 0.
        for (const QJsonObject& e : other->entries(QStringLiteral("tx"))) {
            const QString op = e.value(QStringLiteral("op")).toString();
            QVERIFY2(op == QLatin1String("discover") || (op == QLatin1String("login") && e.value(QStringLiteral("result")).toInt() == 0), qPrintable(op));
        }
    }

    void dynamicAddress_data()
    {
        QTest::addColumn<bool>("alreadyAutomatic");
        QTest::newRow("device already automatic: nothing sent") << true;
        QTest::newRow("static device: change, pause, read") << false;
    }

    // Chooses DHCP on the setup page. For a device already on DHCP nothing is sent and no pause
    // runs; for a static one a set-lan carrying only IP_MODE goes out and the device is read again
    // after the scaled pause.
    void dynamicAddress()
    {
        QFETCH(bool, alreadyAutomatic);
        DevsimProcess* c = deviceC(alreadyAutomatic ? dhcpLanC() : staticLanC());
        QVERIFY(c);
        Session s(kIni);
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));
        reachSetupMethod();
        QVERIFY(!QTest::currentTestFailed());

        const double scale = 0.05; // 25 s pause -> 1.25 s
        // The scale is set only now, after the login, so the search and the login ran on the
        // session's milder scale.
        ScaleGuard fast(scale);
        TFrameSetupMethod* setup = FormMain->FrameSetupMethod1;
        QVERIFY(setup->RBtnSetIPDHCP->isChecked());
        // took times press() itself; in the already-automatic row it must stay under the scaled
        // pause, 25000 × 0.05 = 1250 ms, which shows no pause ran.
        QElapsedTimer clock;
        clock.start();
        press(setup->BtnNext);
        const qint64 took = clock.elapsed();
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSetWlMethod1));
        QVERIFY(MessageAnswers::texts().isEmpty());
        // After the page both the current and the new configuration hold mode 1, the value sent
        // for DHCP below.
        QCOMPARE(GlobalVar.CurIPConfig.IP_MODE, 1);
        QCOMPARE(GlobalVar.NewIPConfig.IP_MODE, 1);

        if (alreadyAutomatic) {
            QCOMPARE(requestsTaken(c), (QStringList{QStringLiteral("login"), QStringLiteral("get-config")}));
            QVERIFY(c->entries(QStringLiteral("rx"), QStringLiteral("set-lan")).isEmpty());
            QVERIFY2(took < qint64(PAUSE_AFTER_CHANGE * scale), qPrintable(QString::number(took)));
            return;
        }
        QCOMPARE(requestsTaken(c), (QStringList{QStringLiteral("login"), QStringLiteral("get-config"), QStringLiteral("set-lan"), QStringLiteral("get-config")}));
        // The change carries the IP_MODE record alone, set to 1, and no addresses.
        const QJsonObject set = c->entries(QStringLiteral("rx"), QStringLiteral("set-lan")).first();
        QCOMPARE(tlvNames(set), QStringList{QStringLiteral("IP_MODE")});
        QCOMPARE(journalTlv(set, QStringLiteral("IP_MODE")).toInt(), 1);
        // The device was read again only after the pause.
        const qint64 gap = journalGap(c, QStringLiteral("tx"), QStringLiteral("set-lan"), QStringLiteral("rx"), QStringLiteral("get-config"));
        QVERIFY2(gap >= qint64(PAUSE_AFTER_CHANGE * scale) - 5, qPrintable(QString::number(gap)));
    }

    void unansweredChange_data()
    {
        QTest::addColumn<bool>("bothLost");
        QTest::newRow("second silence: failure") << true;
        QTest::newRow("first lost, resent after a fresh login") << false;
    }

    // The first change goes unanswered: logout, fresh login, the change once more. A second
    // silence is a failure with its message; an answer to the resent one goes on.
    void unansweredChange()
    {
        // In the bothLost row --silent set-lan makes the simulator leave every set-lan unanswered.
        QFETCH(bool, bothLost);
        QStringList extra;
        if (bothLost) {
            extra << QStringLiteral("--silent") << QStringLiteral("set-lan");
        } else {
            // Every other set request into the device is dropped, the first one included (the
            // operation code is byte 15 of the plain header).
            QString error;
            // In the other row a packet filter in devC's namespace drops every second set request,
            // starting with the first, so only the change sent after the fresh login arrives. The
            // rule is given in two forms; if it cannot be installed the row is skipped rather than
            // failed.
            if (!NetnsFixture::addInputDrop(m_net.devC, QStringLiteral("udp dport 5432 @th,184,8 4 numgen inc mod 2 0 counter drop"),
                                            {QStringLiteral("-p"), QStringLiteral("udp"), QStringLiteral("--dport"), QStringLiteral("5432"),
                                             QStringLiteral("-m"), QStringLiteral("u32"), QStringLiteral("--u32"), QStringLiteral("0>>22&0x3C@20&0xFF=4"),
                                             QStringLiteral("-m"), QStringLiteral("statistic"), QStringLiteral("--mode"), QStringLiteral("nth"),
                                             QStringLiteral("--every"), QStringLiteral("2"), QStringLiteral("--packet"), QStringLiteral("0")},
                                            &error))
                QSKIP(qPrintable(QStringLiteral("no packet filter usable here: ") + error));
        }
        // Its destructor clears devC's input drops on every return after this point, a failed
        // QVERIFY included; it runs in both rows.
        struct ClearDrops
        {
            QString ns;
            ~ClearDrops() { NetnsFixture::clearInputDrops(ns); }
        } clearDrops{m_net.devC};

        DevsimProcess* c = deviceC(staticLanC(), extra);
        QVERIFY(c);
        Session s(kIni);
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));
        reachSetupMethod();
        QVERIFY(!QTest::currentTestFailed());

        ScaleGuard fast(0.05); // 10 s wait -> 500 ms, fresh login 100 ms, pause 1.25 s
        TFrameSetupMethod* setup = FormMain->FrameSetupMethod1;
        // In the failure row press() returns with the failure already reported; handling posted
        // events first lets the page checks run without waiting.
        press(setup->BtnNext);
        QCoreApplication::sendPostedEvents();
        const QStringList before{QStringLiteral("login"), QStringLiteral("get-config")};
        if (bothLost) {
            QCOMPARE(MessageAnswers::texts(), QStringList{ER_CONNECT});
            QCOMPARE(FormMain->CurPage, page(setup));
            // requestsTaken leaves out the two set-lan requests the device kept silent on; the rx
            // journal below still shows them in order.
            QCOMPARE(requestsTaken(c), (before + QStringList{QStringLiteral("logout"), QStringLiteral("login")}));
            // Both changes reached the device, which kept silent.
            QStringList order;
            for (const QJsonObject& e : c->entries(QStringLiteral("rx"))) {
                const QString op = e.value(QStringLiteral("op")).toString();
                if (op != QLatin1String("discover"))
                    order.append(op);
            }
            // The order received: the read, the first change, the logout, the fresh login and the
            // change once more.
            QCOMPARE(order, (before + QStringList{QStringLiteral("set-lan"), QStringLiteral("logout"), QStringLiteral("login"), QStringLiteral("set-lan")}));
            // Nothing was read after the failure.
            QCOMPARE(c->entries(QStringLiteral("rx"), QStringLiteral("get-config")).size(), 1);
        } else {
            QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSetWlMethod1));
            QVERIFY(MessageAnswers::texts().isEmpty());
            // In this row the dropped first change never reached the device, so after the logout
            // and fresh login the resent change is answered and followed by one read.
            QCOMPARE(requestsTaken(c), (before + QStringList{QStringLiteral("logout"), QStringLiteral("login"), QStringLiteral("set-lan"),
                                                             QStringLiteral("get-config")}));
            // The read after the change reports DHCP (mode 1).
            QCOMPARE(GlobalVar.CurIPConfig.IP_MODE, 1);
        }
    }

    void staticAddress_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("address changed: sent, read back") << true;
        QTest::newRow("unchanged: nothing sent") << false;
    }

    // Chooses a static address. The IP page is filled from the device's read; unless the address
    // is edited, Next sends nothing.
    void staticAddress()
    {
        QFETCH(bool, changed);
        DevsimProcess* c = deviceC(staticLanC());
        QVERIFY(c);
        Session s(kIni);
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));
        reachSetupMethod();
        QVERIFY(!QTest::currentTestFailed());

        TFrameSetupMethod* setup = FormMain->FrameSetupMethod1;
        // The click at x = 8, halfway down, lands on the radio button's indicator side.
        QTest::mouseClick(setup->RBtnSetIP, Qt::LeftButton, Qt::NoModifier, QPoint(8, setup->RBtnSetIP->height() / 2));
        QVERIFY(setup->RBtnSetIP->isChecked());
        press(setup->BtnNext);
        // The address page starts with the address, mask and gateway the device reported.
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameDevIPCfg1));
        TFrameDevIPCfg* cfg = FormMain->FrameDevIPCfg1;
        QCOMPARE(cfg->IPEditIP->GetAddress(), QStringLiteral("10.50.0.2"));
        QCOMPARE(cfg->IPEditMask->GetAddress(), QStringLiteral("255.255.255.0"));
        QCOMPARE(cfg->IPEditGateway->GetAddress(), QStringLiteral("10.50.0.1"));

        if (changed) {
            // Into the last box of the address: clear the 2, type 77.
            FormMain->activateWindow();
            QTRY_VERIFY(FormMain->isActiveWindow());
            TCenterEdit* last = cfg->IPEditIP->Boxes().at(3);
            QTest::mouseClick(last, Qt::LeftButton);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(last));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("77"));
            QCOMPARE(cfg->IPEditIP->GetAddress(), QStringLiteral("10.50.0.77"));
        }

        ScaleGuard fast(0.05);
        press(cfg->BtnNext);
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSetWlMethod1));
        QVERIFY(MessageAnswers::texts().isEmpty());
        const QList<QJsonObject> sets = c->entries(QStringLiteral("rx"), QStringLiteral("set-lan"));
        // With the address unchanged the device gets no set-lan, only the login and the read.
        if (!changed) {
            QVERIFY(sets.isEmpty());
            QCOMPARE(requestsTaken(c), (QStringList{QStringLiteral("login"), QStringLiteral("get-config")}));
            return;
        }
        QCOMPARE(sets.size(), 1);
        // Header 18, mode 3, three addresses of 6 bytes each.
        QCOMPARE(sets.first().value(QStringLiteral("size")).toInt(), 39);
        // The records come in the order mode, address, mask, gateway, and mode 0 marks the static
        // setting, where DHCP sent 1.
        QCOMPARE(tlvNames(sets.first()), (QStringList{QStringLiteral("IP_MODE"), QStringLiteral("LAN_IP"), QStringLiteral("LAN_NETMASK"), QStringLiteral("LAN_GATEWAY")}));
        QCOMPARE(journalTlv(sets.first(), QStringLiteral("IP_MODE")).toInt(), 0);
        QCOMPARE(journalTlv(sets.first(), QStringLiteral("LAN_IP")).toString(), QStringLiteral("10.50.0.77"));
        QCOMPARE(journalTlv(sets.first(), QStringLiteral("LAN_NETMASK")).toString(), QStringLiteral("255.255.255.0"));
        QCOMPARE(journalTlv(sets.first(), QStringLiteral("LAN_GATEWAY")).toString(), QStringLiteral("10.50.0.1"));
        // One read follows the change, and the values below come from it.
        QCOMPARE(requestsTaken(c), (QStringList{QStringLiteral("login"), QStringLiteral("get-config"), QStringLiteral("set-lan"), QStringLiteral("get-config")}));
        // What the device reports after the change; the wireless part starts from it.
        QCOMPARE(GlobalVar.CurIPConfig.LAN_IP, ip("10.50.0.77"));
        QCOMPARE(GlobalVar.CurIPConfig.IP_MODE, 0);
        // The new configuration follows the read as well, holding the edited address.
        QCOMPARE(GlobalVar.NewIPConfig.LAN_IP, ip("10.50.0.77"));
    }

    // Back on the setup page logs out at once and returns to the device list; the device answers
    // the logout with result 1, as it did the accepted login.
    void backOnSetupMethodLogsOut()
    {
        DevsimProcess* c = deviceC(staticLanC());
        QVERIFY(c);
        Session s(kIni);
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));
        reachSetupMethod();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(s.engine->LoggedIn);

        press(FormMain->FrameSetupMethod1->BtnBack);
        // The engine is already logged out when press() returns, before the page switch is
        // awaited.
        QVERIFY(!s.engine->LoggedIn);
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameDevList1));
        QTRY_COMPARE(requestsTaken(c), (QStringList{QStringLiteral("login"), QStringLiteral("get-config"), QStringLiteral("logout")}));
        QCOMPARE(c->entries(QStringLiteral("tx"), QStringLiteral("logout")).first().value(QStringLiteral("result")).toInt(), 1);
    }

    // Each row gives one simulator fault as a single argument, the message it must raise and the
    // page, by object name, that the wizard must reach anyway.
    void demonstrationModeMovesOn_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("landsOn");
        QTest::newRow("login refused") << "--refuse=login" << ER_LOGIN << "FrameSetupMethod1";
        QTest::newRow("address change unanswered") << "--silent=set-lan" << ER_CONNECT << "FrameSetWlMethod1";
        QTest::newRow("wireless settings refused") << "--refuse=set-wl" << ER_CONNECT << "FrameSuccess1";
    }

    // With NonWorking on, each failure still says so, and the wizard goes on anyway.
    void demonstrationModeMovesOn()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, landsOn);
        // The wireless-refusal row uses a DHCP device, so the setup step sends nothing and the
        // wizard gets to the wireless pages; the other rows use a static one so that a set-lan is
        // sent.
        DevsimProcess* c = deviceC(landsOn == QLatin1String("FrameSuccess1") ? dhcpLanC() : staticLanC(), {fault});
        QVERIFY(c);
        Session s(kDemoIni);
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));
        searchAndConfigure(MAC_C);
        QVERIFY(!QTest::currentTestFailed());
        // Login is pressed with the box as it starts.
        press(FormMain->FramePassword1->BtnLogin);
        ScaleGuard fast(0.05);
        // A refused login still gives its message, then moves on to the setup page.
        if (landsOn == QLatin1String("FrameSetupMethod1")) {
            QCOMPARE(MessageAnswers::texts(), QStringList{message});
            QTRY_COMPARE(FormMain->CurPage->objectName(), landsOn);
            return;
        }
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSetupMethod1));
        press(FormMain->FrameSetupMethod1->BtnNext);
        // In the wireless row each profile page is passed with Next on what it shows, so the
        // refused set-wl is the failure.
        if (landsOn == QLatin1String("FrameSuccess1")) {
            QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSetWlMethod1));
            press(FormMain->FrameSetWlMethod1->BtnNext);
            TFrameWlProfile* profile = FormMain->FrameWlProfile1;
            QTRY_COMPARE(profile->CurSubPage, page(profile->FrameWlProfSSID1));
            press(profile->FrameWlProfSSID1->BtnNext);
            QTRY_COMPARE(profile->CurSubPage, page(profile->FrameWlProfSecurity1));
            press(profile->FrameWlProfSecurity1->BtnNext);
            QTRY_COMPARE(profile->CurSubPage, page(profile->FrameWlProfConfirm1));
            press(profile->FrameWlProfConfirm1->BtnNext);
        }
        // Exactly one message, then the page the row names.
        QCOMPARE(MessageAnswers::texts(), QStringList{message});
        QTRY_COMPARE(FormMain->CurPage->objectName(), landsOn);
    }

    // length holds the WEP key length value or the WPA mode, and variant the WEP authentication or
    // the WPA cipher; records lists the record names the change must carry, in order, and sentKey
    // the key as sent.
    void wirelessProfile_data()
    {
        QTest::addColumn<int>("security");
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<QString>("typedKey");
        QTest::addColumn<int>("length");  // WEP key length value, or WPA mode
        QTest::addColumn<int>("variant"); // WEP authentication, or WPA cipher
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("sentKey");
        QTest::newRow("WPA-PSK, WPA2, AES")
            << 2 << "Lab & Net 5" << "correct horse battery" << 1 << 1
            << QStringList{"WL_SSID", "WL_STD_CH", "WL_SECURITY_MODE", "WL_WPA_MODE", "WL_WPA_CIPHER", "WL_WPA_PSK"} << "correct horse battery";
        // The key is typed in lower case and must be sent, and shown on the confirmation, in upper
        // case.
        QTest::newRow("WEP 128, lower-case hex, shared")
            << 1 << "wep-net" << "0123456789abcdef0123456789" << 1 << 1
            << QStringList{"WL_SSID", "WL_STD_CH", "WL_SECURITY_MODE", "WL_AUTH_MODE", "WL_WEPKEY", "WL_WEPKEY_INDEX"}
            << "0123456789ABCDEF0123456789";
        // With no security the change carries only the SSID, the channel and the security mode.
        QTest::newRow("None") << 0 << "open net" << "" << 0 << 0 << QStringList{"WL_SSID", "WL_STD_CH", "WL_SECURITY_MODE"} << "";
    }

    // A profile typed on the pages reaches the device as typed, and the read that follows shows it.
    void wirelessProfile()
    {
        QFETCH(int, security);
        QFETCH(QString, ssid);
        QFETCH(QString, typedKey);
        QFETCH(int, length);
        QFETCH(int, variant);
        QFETCH(QStringList, records);
        QFETCH(QString, sentKey);
        // The device starts on a fixed channel with WPA and a pass phrase, so that every field the
        // pages set or reset shows.
        DevsimProcess* c = deviceC(dhcpLanC(), {},
                                   R"({"ssid": "old-net", "std_channel": 11, "ext_channel": 7, "security": "wpa-psk", "wpa_mode": "wpa",
                                       "wpa_cipher": "tkip", "psk": "old pass phrase", "auth": "open", "wep_key_length": "64"})");
        // The device's settings are read before the pages, so the new profile starts from its
        // SSID.
        QVERIFY(c);
        Session s(kIni);
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));
        reachWirelessMethod();
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(RecordText(GlobalVar.NewWlConfig.WL_SSID), QByteArray("old-net"));

        TFrameSetWlMethod* method = FormMain->FrameSetWlMethod1;
        TFrameWlProfile* profile = FormMain->FrameWlProfile1;
        // Manual setup is the choice already made on the method page.
        QVERIFY(method->RBtnManual->isChecked());
        press(method->BtnNext);
        QTRY_COMPARE(FormMain->CurPage, page(profile));
        QCOMPARE(profile->CurSubPage, page(profile->FrameWlProfSSID1));
        // Back on the SSID page leaves the sub-wizard.
        press(profile->FrameWlProfSSID1->BtnBack);
        QTRY_COMPARE(FormMain->CurPage, page(method));
        press(method->BtnNext);
        QTRY_COMPARE(FormMain->CurPage, page(profile));
        QCOMPARE(profile->CurSubPage, page(profile->FrameWlProfSSID1));

        TFrameWlProfSSID* ssidPage = profile->FrameWlProfSSID1;
        // The SSID box shows the device's current SSID before it is retyped.
        QCOMPARE(ssidPage->EdtSSID->text(), QStringLiteral("old-net"));
        retype(ssidPage->EdtSSID, ssid);
        press(ssidPage->BtnNext);
        QTRY_COMPARE(profile->CurSubPage, page(profile->FrameWlProfSecurity1));
        TFrameWlProfSecurity* securityPage = profile->FrameWlProfSecurity1;
        // The security box starts at value 0 even though the device runs WPA.
        QCOMPARE(securityPage->CmbSecurity->currentData().toInt(), 0);
        // The entry chosen by keys is the value WL_SECURITY_MODE must carry below: 0 none, 1 WEP,
        // 2 WPA-PSK in these rows.
        chooseByKeys(securityPage->CmbSecurity, security);
        press(securityPage->BtnNext);

        // keyPage is the page before the confirmation: the key page for WEP and WPA, the security
        // page itself for none.
        TFrameBase* keyPage = securityPage;
        if (security == 2) {
            TFrameWlProfPSK* psk = profile->FrameWlProfPSK1;
            keyPage = psk;
            QTRY_COMPARE(profile->CurSubPage, keyPage);
            chooseByKeys(psk->CmbWPAMode, length);
            retype(psk->EdtPassphrase, typedKey);
            chooseByKeys(psk->CmbCipher, variant);
            press(psk->BtnNext);
        } else if (security == 1) {
            TFrameWlProfWEP* wep = profile->FrameWlProfWEP1;
            keyPage = wep;
            QTRY_COMPARE(profile->CurSubPage, keyPage);
            chooseByKeys(wep->CmbWEP, length);
            // The WEP key box starts empty, so the key is typed into it directly.
            QVERIFY(wep->EdtKey1->text().isEmpty());
            QTest::keyClicks(wep->EdtKey1, typedKey);
            chooseByKeys(wep->CmbAuthen, variant);
            press(wep->BtnNext);
        } else {
            // None empties every key field of the profile to send.
            const WL_CONFIG& n = GlobalVar.NewWlConfig;
            QCOMPARE(n.WL_SECURITY_MODE, 0);
            QCOMPARE(n.WL_AUTH_MODE, 0);
            QCOMPARE(n.WL_WEPKEY_LEN, 0);
            QCOMPARE(n.WL_WEPKEY_INDEX, 1);
            QCOMPARE(n.WL_WPA_MODE, 2);
            QCOMPARE(n.WL_WPA_CIPHER, 2);
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(n.WL_WEPKEY), sizeof n.WL_WEPKEY), QByteArray(sizeof n.WL_WEPKEY, '\0'));
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(n.WL_WPA_PSK), sizeof n.WL_WPA_PSK), QByteArray(sizeof n.WL_WPA_PSK, '\0'));
        }
        TFrameWlProfConfirm* confirm = profile->FrameWlProfConfirm1;
        QTRY_COMPARE(profile->CurSubPage, page(confirm));
        // The confirmation shows the SSID just typed.
        QCOMPARE(confirm->LblSSID->text(), ssid);

        // Back on the confirmation returns to the page it came from, which keeps what was typed.
        press(confirm->BtnBack);
        QTRY_COMPARE(profile->CurSubPage, keyPage);
        QCOMPARE(FormMain->CurPage, page(profile));
        // keyPage is held as a TFrameBase, so its Next button is found by object name; pressing it
        // again must reach the confirmation with the typed values kept.
        press(keyPage->findChild<TTrifaceBtn*>(QStringLiteral("BtnNext")));
        QTRY_COMPARE(profile->CurSubPage, page(confirm));
        // LblInfo3 shows the key as it will be sent, e.g. the WEP key in upper case.
        if (!sentKey.isEmpty())
            QCOMPARE(confirm->LblInfo3->text(), sentKey);

        const double scale = 0.05; // 20 s wait -> 1 s, 25 s pause -> 1.25 s
        ScaleGuard fast(scale);
        press(confirm->BtnNext);
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSuccess1));
        QVERIFY(MessageAnswers::texts().isEmpty());

        const QList<QJsonObject> sets = c->entries(QStringLiteral("rx"), QStringLiteral("set-wl"));
        // Exactly one set-wl arrived, and the device answered it.
        QCOMPARE(sets.size(), 1);
        const QJsonObject& set = sets.first();
        QCOMPARE(set.value(QStringLiteral("action")).toString(), QStringLiteral("answer"));
        QCOMPARE(tlvNames(set), records); // standard channel 0, so no extension channel record
        QCOMPARE(journalTlv(set, QStringLiteral("WL_SSID")).toString(), ssid);
        QCOMPARE(journalTlv(set, QStringLiteral("WL_STD_CH")).toInt(), 0);
        QCOMPARE(journalTlv(set, QStringLiteral("WL_SECURITY_MODE")).toInt(), security);
        // Header, then type and length before each value: the datagram holds nothing else.
        int size = 18 + 2 + int(ssid.size()) + 3 + 3;
        if (security == 2) {
            QCOMPARE(journalTlv(set, QStringLiteral("WL_WPA_MODE")).toInt(), length);
            QCOMPARE(journalTlv(set, QStringLiteral("WL_WPA_CIPHER")).toInt(), variant);
            QCOMPARE(journalTlv(set, QStringLiteral("WL_WPA_PSK")).toString(), sentKey);
            // WPA adds mode 3, cipher 3 and the pass phrase's 2 plus its length; for "Lab & Net 5"
            // and a 21-character phrase: 37 + 3 + 3 + 2 + 21 = 66.
            size += 3 + 3 + 2 + int(sentKey.size());
        } else if (security == 1) {
            QCOMPARE(journalTlv(set, QStringLiteral("WL_AUTH_MODE")).toInt(), variant);
            QCOMPARE(journalTlv(set, QStringLiteral("WL_WEPKEY")).toString(), sentKey);
            // WEP adds authentication 3, the key's 2 plus its 26 characters and the index 3; for
            // "wep-net": 33 + 3 + 28 + 3 = 67.
            size += 3 + 2 + int(sentKey.size()) + 3;
        }
        QCOMPARE(set.value(QStringLiteral("size")).toInt(), size);
        // Read again only after the pause.
        const qint64 gap = journalGap(c, QStringLiteral("tx"), QStringLiteral("set-wl"), QStringLiteral("rx"), QStringLiteral("get-config"));
        QVERIFY2(gap >= qint64(PAUSE_AFTER_CHANGE * scale) - 5, qPrintable(QString::number(gap)));

        // The read after the change shows the new profile.
        const WL_CONFIG& cur = GlobalVar.CurWlConfig;
        QCOMPARE(RecordText(cur.WL_SSID), ssid.toLatin1());
        QCOMPARE(cur.WL_STD_CH, 0);
        QCOMPARE(cur.WL_SECURITY_MODE, security);
        if (security == 2) {
            QCOMPARE(cur.WL_WPA_MODE, length);
            QCOMPARE(cur.WL_WPA_CIPHER, variant);
        } else if (security == 1) {
            // For WEP the key length value read back equals the row's length column.
            QCOMPARE(cur.WL_WEPKEY_LEN, length);
            QCOMPARE(cur.WL_AUTH_MODE, variant);
        }
    }

    // pin empty means push button; earlyStatus and pause 0 mean none and failure. logged is a line
    // the program's log must contain after the outcome.
    void wps_data()
    {
        QTest::addColumn<QString>("pin");        // empty: push button
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("earlyStatus");    // sent while the request is still unanswered; 0: none
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("pause");          // before the read on success; 0: failure
        QTest::addColumn<QString>("logged");
        // Success by Configured: the read waits PAUSE_AFTER_WPS_CONFIGURED after the event.
        QTest::newRow("configured") << "" << "30:3,30:10,30:34" << 0 << 0.1 << PAUSE_AFTER_WPS_CONFIGURED
                                    << "TFrameWPSMethod::RecvWPSStatus 34=Configured";
        // Idle soon after the start also counts as success, with the longer PAUSE_AFTER_CHANGE
        // before the read.
        QTest::newRow("idle soon after the start") << "" << "30:3,30:1" << 0 << 0.1 << PAUSE_AFTER_CHANGE
                                                   << "TFrameWPSMethod::RecvWPSStatus 1=Idle";
        // Status 2 ends the attempt as a failure.
        QTest::newRow("status 2") << "" << "30:3,30:2" << 0 << 0.1 << 0
                                  << "TFrameWPSMethod::RecvWPSStatus 2=WSC Fail(Ignore this if Intel/Marvell registrar used)";
        // No outcome arrives; at scale 0.02 the outcome limit runs out and its timer handler is
        // logged.
        QTest::newRow("no outcome within the limit") << "" << "30:3,30:10" << 0 << 0.02 << 0 << "TFrameWPSMethod::TimerTimeroutTimer";
        // The device delays its answer to the PIN request through --delay, and status 4 is sent in
        // that gap; the page must log that it ignored the event.
        QTest::newRow("PIN, status before the acceptance ignored") << "1234" << "30:3,30:34" << 4 << 0.1 << PAUSE_AFTER_WPS_CONFIGURED
                                                                   << "TFrameWPSMethod::WndProc ignore UM_UDP_EVENT 150, 4";
    }

    void wps()
    {
        QFETCH(QString, pin);
        QFETCH(QString, script);
        QFETCH(int, earlyStatus);
        QFETCH(double, scale);
        QFETCH(int, pause);
        QFETCH(QString, logged);
        QStringList extra{QStringLiteral("--wps-script"), script};
        // --delay is added only for the row with an early status, on the request PBC or PIN will
        // use.
        if (earlyStatus)
            extra << QStringLiteral("--delay") << (pin.isEmpty() ? QStringLiteral("wps-pbc=150") : QStringLiteral("wps-pin=150"));
        DevsimProcess* c = deviceC(dhcpLanC(), extra);
        QVERIFY(c);
        Session s(kIni);
        // The log is opened on the session's settings before the start, so the whole session is
        // written to it.
        LogFile log(s.fx.settings);
        QVERIFY(log.isOpen());
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));
        reachWirelessMethod();
        QVERIFY(!QTest::currentTestFailed());

        TFrameSetWlMethod* method = FormMain->FrameSetWlMethod1;
        QTest::mouseClick(method->RBtnWPS, Qt::LeftButton, Qt::NoModifier, QPoint(8, method->RBtnWPS->height() / 2));
        QVERIFY(method->RBtnWPS->isChecked());
        press(method->BtnNext);
        TFrameWPSMethod* wpsPage = FormMain->FrameWPSMethod1;
        QTRY_COMPARE(FormMain->CurPage, page(wpsPage));
        // Push button is the default and the PIN box stays disabled until the PIN choice is
        // clicked.
        QVERIFY(wpsPage->RBtnPBC->isChecked());
        QVERIFY(!wpsPage->EdtPIN->isEnabled());
        if (!pin.isEmpty()) {
            QTest::mouseClick(wpsPage->RBtnPIN, Qt::LeftButton, Qt::NoModifier, QPoint(8, wpsPage->RBtnPIN->height() / 2));
            QVERIFY(wpsPage->EdtPIN->isEnabled());
            QTest::keyClicks(wpsPage->EdtPIN, pin);
        }

        // A status event the device sends while its answer to the request is still on its way.
        bool earlySent = false;
        // Called on each datagram the engine sends; the first time the pending request is a WPS
        // one, the simulator is told to send the status event, and earlySent keeps that to once.
        SendHookGuard hook(*s.engine, [&](CUDPSocket*, const QByteArray&) {
            const bool wpsRequest = s.engine->PendingReq == REQ_WPS_PBC || s.engine->PendingReq == REQ_WPS_PIN;
            if (earlyStatus && wpsRequest && !earlySent) {
                earlySent = true;
                c->command("wps " + QByteArray::number(earlyStatus));
            }
        });

        // press() returns only once the attempt has ended, so took spans the wait for the outcome.
        ScaleGuard fast(scale);
        QElapsedTimer clock;
        clock.start();
        press(wpsPage->BtnNext);
        const qint64 took = clock.elapsed();
        QCoreApplication::sendPostedEvents();
        // After posted events are handled the outcome timer must have stopped, whatever the
        // outcome.
        QVERIFY(!wpsPage->TimerTimerout->isActive());

        const QString text = log.text();
        // On failure the last 3000 characters of the log are printed.
        QVERIFY2(text.contains(logged), qPrintable(text.right(3000)));
        const QString request = pin.isEmpty() ? QStringLiteral("wps-pbc") : QStringLiteral("wps-pin");
        QCOMPARE(c->entries(QStringLiteral("rx"), request).size(), 1);
        if (!pin.isEmpty())
            QCOMPARE(journalTlv(c->entries(QStringLiteral("rx"), request).first(), QStringLiteral("WL_WPS_PIN")).toString(), QStringLiteral("00001234"));
        if (earlyStatus) {
            QVERIFY(earlySent);
            // The event left the device before its answer did.
            const QList<QJsonObject> events = c->entries(QStringLiteral("tx"), QStringLiteral("event"));
            QVERIFY(!events.isEmpty());
            QCOMPARE(journalTlv(events.first(), QStringLiteral("OTHER_WPS_STATUS")).toInteger(), qint64(earlyStatus));
            QVERIFY(firstIndex(c, QStringLiteral("tx"), QStringLiteral("event")) < firstIndex(c, QStringLiteral("tx"), request));
            QVERIFY(!text.contains(QStringLiteral("TFrameWPSMethod::RecvWPSStatus %1=").arg(earlyStatus)));
        }

        if (pause == 0) {
            // Every failure row raises ER_CONNECT, stays on the WPS page and leaves the device
            // with only the first read.
            QCOMPARE(MessageAnswers::texts(), QStringList{ER_CONNECT});
            QCOMPARE(FormMain->CurPage, page(wpsPage));
            // No read followed the outcome.
            QCOMPARE(c->entries(QStringLiteral("rx"), QStringLiteral("get-config")).size(), 1);
            // The timeout row must have taken at least the scaled limit.
            if (logged.contains(QLatin1String("TimerTimeroutTimer")))
                QVERIFY2(took >= qint64(WPS_OUTCOME_LIMIT * scale), qPrintable(QString::number(took)));
            return;
        }
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSuccess1));
        QVERIFY(MessageAnswers::texts().isEmpty());
        // Success adds one read to the one made at login.
        QCOMPARE(c->entries(QStringLiteral("rx"), QStringLiteral("get-config")).size(), 2);
        // The read followed the outcome after its own pause: 10 s after Configured, 25 s after Idle.
        const qint64 gap = journalGap(c, QStringLiteral("tx"), QStringLiteral("event"), QStringLiteral("rx"), QStringLiteral("get-config"));
        QVERIFY2(gap >= qint64(pause * scale) - 5, qPrintable(QString::number(gap)));
        if (pause == PAUSE_AFTER_WPS_CONFIGURED)
            QVERIFY2(gap < qint64((PAUSE_AFTER_WPS_CONFIGURED + PAUSE_AFTER_CHANGE) / 2 * scale), qPrintable(QString::number(gap)));
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so its moc output is included here;
// QTEST_MAIN builds the application and runs the slots.
QTEST_MAIN(TestNetPages)
#include "tst_net_pages.moc"
