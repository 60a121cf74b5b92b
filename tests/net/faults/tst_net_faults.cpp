// The wizard's real pages in one process, with the real engine in the PC's network namespace,
// against qlm-devsim on a network that misbehaves: lost, delayed, duplicated and late replies, a
// second device answering on the same LAN, a device that ends the session or stops answering
// reads, and another program holding the client port. Whatever happens, the program keeps
// running, every wait ends within its limit, and a change is reported done only when the device
// answered it and was read back; the device then holds exactly what was typed.

#include "tests/common/HeldPort.h"
#include "tests/net/common/WizardSession.h"

#include "app/core/Uwaits.h"
#include "controls/Centeredit.h"
#include "pages/Uframedevipcfg.h"
#include "pages/Uframesuccess.h"
#include "pages/Uframeipeditrect.h"
#include "pages/Uframewlprofconfirm.h"
#include "pages/Uframewlprofile.h"
#include "pages/Uframewlprofpsk.h"
#include "pages/Uframewlprofsecurity.h"
#include "pages/Uframewlprofssid.h"
#include "protocol/Upacket.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRadioButton>

namespace {

// What the user types on every whole run.
const QString NEW_IP = QStringLiteral("10.50.0.77");
const QString NEW_SSID = QStringLiteral("lossy net");
const QString NEW_PSK = QStringLiteral("correct horse battery");
constexpr int NEW_WPA_MODE = 1;   // WPA2
constexpr int NEW_WPA_CIPHER = 1; // AES

const QByteArray kStaticLanC = R"({"lan": {"mode": "static", "ip": "10.50.0.2", "mask": "255.255.255.0", "gateway": "10.50.0.1"}})";
const QByteArray kDhcpLanC = R"({"lan": {"mode": "dhcp", "ip": "10.50.0.2", "mask": "255.255.255.0", "gateway": "10.50.0.1"}})";

// An nftables rule set of its own in a namespace, removed again when the guard goes.
class NftGuard
{
public:
    NftGuard(const QString& ns, const QString& table, const QString& ruleset)
        : m_ns(ns)
        , m_table(table)
    {
        m_ok = NetnsFixture::exec(ns, {QStringLiteral("nft"), QStringLiteral("-f"), QStringLiteral("-")}, &m_error, ruleset.toUtf8());
    }
    ~NftGuard()
    {
        if (m_ok)
            NetnsFixture::exec(m_ns, QStringLiteral("nft delete table %1").arg(m_table).split(QLatin1Char(' ')));
    }
    NftGuard(const NftGuard&) = delete;
    NftGuard& operator=(const NftGuard&) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

private:
    QString m_ns;
    QString m_table;
    QString m_error;
    bool m_ok = false;
};

// Drops `percent` of every hundred UDP datagrams to `port` arriving in a namespace: always the
// same ones of each hundred, picked once from `seed`, so a run loses the same datagrams every time
// without the losses falling into step with the wizard's retries.
QString lossRules(int percent, quint32 seed, int port)
{
    QList<int> all;
    for (int i = 0; i < 100; ++i)
        all.append(i);
    QStringList picked;
    for (int i = 0; i < percent; ++i) {
        seed = seed * 1103515245u + 12345u;
        picked.append(QString::number(all.takeAt(int((seed >> 16) % quint32(all.size())))));
    }
    return QStringLiteral("table inet qlmfault {\n  chain input {\n    type filter hook input priority 0; policy accept;\n"
                          "    udp dport %1 numgen inc mod 100 { %2 } counter drop\n  }\n}\n")
        .arg(port)
        .arg(picked.join(QStringLiteral(", ")));
}

// Journal position of the last entry with this direction and kind (and result, when given); -1.
int lastIndex(const QList<QJsonObject>& all, const QString& dir, const QString& op, int result = -1)
{
    for (int i = int(all.size()) - 1; i >= 0; --i) {
        const QJsonObject& e = all[i];
        if (e.value(QStringLiteral("dir")).toString() == dir && e.value(QStringLiteral("op")).toString() == op
            && (result < 0 || e.value(QStringLiteral("result")).toInt(-1) == result))
            return i;
    }
    return -1;
}

// The device's answer to the last read it sent after it had accepted the change `op`: what the
// PC can only have been shown if the change was answered and read back. Empty when there is none.
QJsonObject readBackAfter(const DevsimProcess* sim, const QString& op)
{
    const QList<QJsonObject> all = sim->journal();
    const int accepted = lastIndex(all, QStringLiteral("tx"), op, 1);
    const int read = lastIndex(all, QStringLiteral("tx"), QStringLiteral("get-config"));
    return accepted >= 0 && read > accepted ? all[read] : QJsonObject();
}

int countLines(const QString& log, const QString& line)
{
    return int(log.split(QLatin1Char('\n')).filter(line).size());
}

quint32 ipOf(const QString& text)
{
    return TextToIP(text);
}

} // namespace

class TestNetFaults : public QObject
{
    Q_OBJECT

private:
    NetnsFixture m_net;
    DevsimSet m_devices;

    // Device C, behind the PC's second adapter, on another subnet than the PC.
    DevsimProcess* deviceC(const QByteArray& json, const QStringList& extra = {})
    {
        return m_devices.start(m_net.devC, MAC_C, QStringList{QStringLiteral("--config"), m_devices.jsonFile(json)} + extra);
    }

    // Presses a button that runs an exchange under the progress window; returns when it is over,
    // with the time it took.
    static qint64 pressTimed(QAbstractButton* button)
    {
        QElapsedTimer clock;
        clock.start();
        press(button);
        const qint64 took = clock.elapsed();
        QCoreApplication::sendPostedEvents();
        return took;
    }

    // The longest a page may take for one press, from its waits (scaled), with room for the host.
    static qint64 limit(std::initializer_list<int> waits)
    {
        qint64 sum = 0;
        for (int w : waits)
            sum += Timing::ms(w);
        return sum + 1500;
    }

    // On the IP configuration page of device C: the last part of the address becomes 77.
    static void typeNewAddress()
    {
        TFrameDevIPCfg* cfg = FormMain->FrameDevIPCfg1;
        FormMain->activateWindow();
        QTRY_VERIFY(FormMain->isActiveWindow());
        TCenterEdit* last = cfg->IPEditIP->Boxes().at(3);
        QTest::mouseClick(last, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(last));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("77"));
        QCOMPARE(cfg->IPEditIP->GetAddress(), NEW_IP);
    }

    // From the wireless method page to the confirmation page with the WPA-PSK profile typed.
    static void typeProfile()
    {
        TFrameSetWlMethod* method = FormMain->FrameSetWlMethod1;
        TFrameWlProfile* profile = FormMain->FrameWlProfile1;
        QTRY_COMPARE(FormMain->CurPage, page(method));
        QVERIFY(method->RBtnManual->isChecked());
        press(method->BtnNext);
        QTRY_COMPARE(FormMain->CurPage, page(profile));
        QTRY_COMPARE(profile->CurSubPage, page(profile->FrameWlProfSSID1));
        retype(profile->FrameWlProfSSID1->EdtSSID, NEW_SSID);
        press(profile->FrameWlProfSSID1->BtnNext);
        QTRY_COMPARE(profile->CurSubPage, page(profile->FrameWlProfSecurity1));
        chooseByKeys(profile->FrameWlProfSecurity1->CmbSecurity, 2);
        press(profile->FrameWlProfSecurity1->BtnNext);
        TFrameWlProfPSK* psk = profile->FrameWlProfPSK1;
        QTRY_COMPARE(profile->CurSubPage, page(psk));
        chooseByKeys(psk->CmbWPAMode, NEW_WPA_MODE);
        retype(psk->EdtPassphrase, NEW_PSK);
        chooseByKeys(psk->CmbCipher, NEW_WPA_CIPHER);
        press(psk->BtnNext);
        QTRY_COMPARE(profile->CurSubPage, page(profile->FrameWlProfConfirm1));
    }

    // The profile the pages will send is still the one typed.
    static void checkProfileIntact()
    {
        const WL_CONFIG& n = GlobalVar.NewWlConfig;
        QCOMPARE(RecordText(n.WL_SSID), NEW_SSID.toLatin1());
        QCOMPARE(n.WL_SECURITY_MODE, 2);
        QCOMPARE(n.WL_WPA_MODE, NEW_WPA_MODE);
        QCOMPARE(n.WL_WPA_CIPHER, NEW_WPA_CIPHER);
        QCOMPARE(RecordText(n.WL_WPA_PSK), NEW_PSK.toLatin1());
    }

    // The address change was answered and read back, and the PC shows what the device reported.
    static void checkAddressDone(const DevsimProcess* sim)
    {
        // The device writes its journal line just after it sent the datagram.
        QTRY_VERIFY2_WITH_TIMEOUT(!readBackAfter(sim, QStringLiteral("set-lan")).isEmpty(),
                                  "the address change was reported done without being answered and read back", 2000);
        const QJsonObject read = readBackAfter(sim, QStringLiteral("set-lan"));
        QCOMPARE(journalTlv(read, QStringLiteral("LAN_IP")).toString(), NEW_IP);
        QCOMPARE(journalTlv(read, QStringLiteral("IP_MODE")).toInt(), 0);
        QCOMPARE(GlobalVar.CurIPConfig.LAN_IP, ipOf(NEW_IP));
        QCOMPARE(GlobalVar.CurIPConfig.LAN_NETMASK, ipOf(QStringLiteral("255.255.255.0")));
        QCOMPARE(GlobalVar.CurIPConfig.LAN_GATEWAY, ipOf(QStringLiteral("10.50.0.1")));
        QCOMPARE(GlobalVar.CurIPConfig.IP_MODE, 0);
    }

    // The wireless change was answered and read back; the device and the PC hold what was typed.
    static void checkProfileDone(const DevsimProcess* sim)
    {
        QTRY_VERIFY2_WITH_TIMEOUT(!readBackAfter(sim, QStringLiteral("set-wl")).isEmpty(),
                                  "the wireless change was reported done without being answered and read back", 2000);
        const QJsonObject read = readBackAfter(sim, QStringLiteral("set-wl"));
        QCOMPARE(journalTlv(read, QStringLiteral("WL_SSID")).toString(), NEW_SSID);
        QCOMPARE(journalTlv(read, QStringLiteral("WL_SECURITY_MODE")).toInt(), 2);
        QCOMPARE(journalTlv(read, QStringLiteral("WL_WPA_MODE")).toInt(), NEW_WPA_MODE);
        QCOMPARE(journalTlv(read, QStringLiteral("WL_WPA_CIPHER")).toInt(), NEW_WPA_CIPHER);
        QCOMPARE(journalTlv(read, QStringLiteral("LAN_IP")).toString(), NEW_IP);
        // The pass phrase is never read back: the change the device accepted carried it.
        const QList<QJsonObject> sets = sim->entries(QStringLiteral("rx"), QStringLiteral("set-wl"));
        QVERIFY(!sets.isEmpty());
        for (const QJsonObject& set : sets)
            QCOMPARE(journalTlv(set, QStringLiteral("WL_WPA_PSK")).toString(), NEW_PSK);
        const WL_CONFIG& cur = GlobalVar.CurWlConfig;
        QCOMPARE(RecordText(cur.WL_SSID), NEW_SSID.toLatin1());
        QCOMPARE(cur.WL_SECURITY_MODE, 2);
        QCOMPARE(cur.WL_WPA_MODE, NEW_WPA_MODE);
        QCOMPARE(cur.WL_WPA_CIPHER, NEW_WPA_CIPHER);
        QCOMPARE(GlobalVar.CurIPConfig.LAN_IP, ipOf(NEW_IP));
    }

    // A whole run as a patient user makes it: search, log in, a static address, a WPA-PSK profile,
    // each step pressed again after a failure, at most `attempts` times. Every failure must be
    // the step's own message with the page kept; every success must be real. Returns the number
    // of failures met in `failures`; `completed` tells whether the success page was reached.
    void patientRun(DevsimProcess* sim, int attempts, int& failures, bool& completed)
    {
        failures = 0;
        completed = false;
        for (int i = 0; i < 64; ++i)
            MessageBox::setNextAnswer(IDOK);

        // Device list.
        TFrameDevList* list = FormMain->FrameDevList1;
        QTRY_COMPARE_WITH_TIMEOUT(FormMain->CurPage, page(list), 5000);
        bool found = false;
        for (int a = 0; a < attempts && !found; ++a) {
            press(list->BtnRefresh);
            QTRY_VERIFY_WITH_TIMEOUT(!list->PlSearch->isVisible() && list->BtnRefresh->isEnabled(), int(limit({SEARCH_LIMIT})));
            found = list->LvDevList->topLevelItemCount() == 1;
            if (!found)
                ++failures;
        }
        if (!found)
            return;
        QTreeWidgetItem* row = list->LvDevList->topLevelItem(0);
        QCOMPARE(row->text(1), MAC_C);
        QTest::mouseClick(list->LvDevList->viewport(), Qt::LeftButton, Qt::NoModifier, list->LvDevList->visualItemRect(row).center());
        press(list->BtnCfg);
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FramePassword1));

        // Login and the first read.
        bool in = false;
        for (int a = 0; a < attempts && !in; ++a) {
            const qint64 took = pressTimed(FormMain->FramePassword1->BtnLogin);
            [&] { QVERIFY2(took <= limit({WAIT_LOGIN, WAIT_GET_CONFIG_AFTER_LOGIN}), qPrintable(QString::number(took))); }();
            if (QTest::currentTestFailed())
                return;
            const QStringList shown = MessageAnswers::texts();
            qInfo("login: attempt %d took %lld ms%s", a + 1, took, qPrintable(shown.isEmpty() ? QString() : QStringLiteral(", ") + shown.join(QLatin1String("; "))));
            in = shown.isEmpty();
            if (!in) {
                [&] { QCOMPARE(shown, QStringList{ER_LOGIN}); }();
                [&] { QCOMPARE(FormMain->CurPage, page(FormMain->FramePassword1)); }();
                if (QTest::currentTestFailed())
                    return;
                ++failures;
            }
        }
        if (!in)
            return;
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSetupMethod1));

        // The static address.
        TFrameSetupMethod* setup = FormMain->FrameSetupMethod1;
        QTest::mouseClick(setup->RBtnSetIP, Qt::LeftButton, Qt::NoModifier, QPoint(8, setup->RBtnSetIP->height() / 2));
        press(setup->BtnNext);
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameDevIPCfg1));
        typeNewAddress();
        if (QTest::currentTestFailed())
            return;
        const qint64 ipLimit = limit({WAIT_SET_LAN, WAIT_LOGIN, WAIT_SET_LAN, PAUSE_AFTER_CHANGE, WAIT_GET_CONFIG_AFTER_CHANGE});
        bool changed = false;
        for (int a = 0; a < attempts && !changed; ++a) {
            const qint64 took = pressTimed(FormMain->FrameDevIPCfg1->BtnNext);
            [&] { QVERIFY2(took <= ipLimit, qPrintable(QString::number(took))); }();
            const QStringList shown = MessageAnswers::texts();
            qInfo("address: attempt %d took %lld ms%s", a + 1, took, qPrintable(shown.isEmpty() ? QString() : QStringLiteral(", ") + shown.join(QLatin1String("; "))));
            changed = shown.isEmpty();
            if (!changed) {
                [&] { QCOMPARE(shown, QStringList{ER_CONNECT}); }();
                [&] { QCOMPARE(FormMain->CurPage, page(FormMain->FrameDevIPCfg1)); }();
                [&] { QCOMPARE(FormMain->FrameDevIPCfg1->IPEditIP->GetAddress(), NEW_IP); }();
                ++failures;
            }
            if (QTest::currentTestFailed())
                return;
        }
        if (!changed)
            return;
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSetWlMethod1));
        checkAddressDone(sim);
        if (QTest::currentTestFailed())
            return;

        // The wireless profile.
        typeProfile();
        if (QTest::currentTestFailed())
            return;
        TFrameWlProfile* profile = FormMain->FrameWlProfile1;
        const qint64 wlLimit = limit({WAIT_SET_WIRELESS, WAIT_LOGIN, WAIT_SET_WIRELESS, PAUSE_AFTER_CHANGE, WAIT_GET_CONFIG_AFTER_CHANGE});
        bool applied = false;
        for (int a = 0; a < attempts && !applied; ++a) {
            const qint64 took = pressTimed(profile->FrameWlProfConfirm1->BtnNext);
            [&] { QVERIFY2(took <= wlLimit, qPrintable(QString::number(took))); }();
            const QStringList shown = MessageAnswers::texts();
            qInfo("wireless: attempt %d took %lld ms%s", a + 1, took, qPrintable(shown.isEmpty() ? QString() : QStringLiteral(", ") + shown.join(QLatin1String("; "))));
            applied = shown.isEmpty();
            if (!applied) {
                [&] { QCOMPARE(shown, QStringList{ER_CONNECT}); }();
                [&] { QCOMPARE(FormMain->CurPage, page(profile)); }();
                [&] { QCOMPARE(profile->CurSubPage, page(profile->FrameWlProfConfirm1)); }();
                checkProfileIntact();
                ++failures;
            }
            if (QTest::currentTestFailed())
                return;
        }
        if (!applied)
            return;
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSuccess1));
        checkProfileDone(sim);
        completed = !QTest::currentTestFailed();
    }

private slots:
    void initTestCase()
    {
        const QString reason = NetnsFixture::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QVERIFY(QFile::exists(DEVSIM));
        qunsetenv("QLM_ADAPTERS");
        QString error;
        QVERIFY2(m_net.setUp(error), qPrintable(error));
    }

    void cleanup() { m_devices.clear(); }

    void cleanupTestCase()
    {
        m_devices.clear();
        m_net.tearDown();
    }

    void lossAndDelay_data()
    {
        QTest::addColumn<int>("lossPercent"); // of the requests into the device and of the replies into the PC
        QTest::addColumn<int>("attempts");   // presses of each step a patient user makes
        QTest::addColumn<bool>("mustComplete");
        QTest::newRow("10 % lost both ways, replies 200 ms late") << 10 << 6 << true;
        QTest::newRow("30 % lost both ways, replies 200 ms late") << 30 << 6 << false;
    }

    // Requests and replies lost, every reply 200 ms late: the run completes with the device
    // holding exactly what was typed, or each failed step says so and keeps its page; nothing
    // hangs and nothing lost is reported done.
    void lossAndDelay()
    {
        QFETCH(int, lossPercent);
        QFETCH(int, attempts);
        QFETCH(bool, mustComplete);
        NftGuard intoDevice(m_net.devC, QStringLiteral("inet qlmfault"), lossRules(lossPercent, 7, UDP_DEVICE_PORT));
        NftGuard intoPc(m_net.pc, QStringLiteral("inet qlmfault"), lossRules(lossPercent, 8, UDP_CLIENT_PORT));
        if (!intoDevice.ok() || !intoPc.ok())
            QSKIP(qPrintable(QStringLiteral("no nftables here: ") + intoDevice.error() + intoPc.error()));
        DevsimProcess* c = deviceC(kStaticLanC, {QStringLiteral("--delay"), QStringLiteral("200")});
        QVERIFY(c);
        Session s(kIni);
        LogFile log(s.fx.settings);
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));

        QElapsedTimer clock;
        clock.start();
        int failures = 0;
        bool completed = false;
        patientRun(c, attempts, failures, completed);
        if (QTest::currentTestFailed())
            return;
        const QList<QJsonObject> heard = c->entries(QStringLiteral("rx"));
        qInfo("%d %% lost each way: %s after %d failed step(s), %lld ms; the device heard %lld request(s)", lossPercent,
              completed ? "completed" : "not completed", failures, clock.elapsed(), qlonglong(heard.size()));
        if (mustComplete)
            QVERIFY2(completed, "the wizard did not complete within the user's attempts");
    }

    void duplicatedAndLateReplies_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("every reply twice") << "dup";
        QTest::newRow("first wireless answer after its wait") << "late";
    }

    // Replies come twice, or the answer to the first wireless request arrives only after the
    // page gave up on it and sent it again: each reply is taken once, for the request it answers.
    void duplicatedAndLateReplies()
    {
        QFETCH(QString, fault);
        const bool dup = fault == QLatin1String("dup");
        // Every datagram the device sends leaves twice on its link.
        std::unique_ptr<NftGuard> twice;
        if (dup) {
            twice = std::make_unique<NftGuard>(m_net.devC, QStringLiteral("ip qlmdup"),
                                               QStringLiteral("table ip qlmdup {\n  chain output {\n    type filter hook output priority 0; policy accept;\n"
                                                              "    udp sport %1 dup to %2 device eth0\n  }\n}\n")
                                                   .arg(UDP_DEVICE_PORT)
                                                   .arg(QLatin1String(NetnsFixture::PC_ADDR3)));
            if (!twice->ok())
                QSKIP(qPrintable(QStringLiteral("no nftables duplication here: ") + twice->error()));
        }
        const double scale = 0.05; // 20 s wait -> 1 s, 25 s pause -> 1.25 s
        DevsimProcess* c = deviceC(kStaticLanC, dup ? QStringList() : QStringList{QStringLiteral("--delay"), QStringLiteral("set-wl=1300")});
        QVERIFY(c);
        Session s(kIni);
        LogFile log(s.fx.settings);
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));
        searchAndConfigure(MAC_C);
        QVERIFY(!QTest::currentTestFailed());
        login();
        QVERIFY(!QTest::currentTestFailed());
        TFrameSetupMethod* setup = FormMain->FrameSetupMethod1;
        QTest::mouseClick(setup->RBtnSetIP, Qt::LeftButton, Qt::NoModifier, QPoint(8, setup->RBtnSetIP->height() / 2));
        press(setup->BtnNext);
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameDevIPCfg1));
        typeNewAddress();
        QVERIFY(!QTest::currentTestFailed());
        {
            ScaleGuard fast(scale);
            press(FormMain->FrameDevIPCfg1->BtnNext);
        }
        QCOMPARE(MessageAnswers::texts(), QStringList());
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSetWlMethod1));
        checkAddressDone(c);
        QVERIFY(!QTest::currentTestFailed());
        typeProfile();
        QVERIFY(!QTest::currentTestFailed());
        {
            ScaleGuard fast(scale);
            press(FormMain->FrameWlProfile1->FrameWlProfConfirm1->BtnNext);
        }
        QCOMPARE(MessageAnswers::texts(), QStringList());
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSuccess1));
        checkProfileDone(c);
        QVERIFY(!QTest::currentTestFailed());

        const QString text = log.text();
        QStringList order;
        for (const QJsonObject& e : c->entries(QStringLiteral("rx"))) {
            const QString op = e.value(QStringLiteral("op")).toString();
            if (op != QLatin1String("discover"))
                order.append(op);
        }
        if (dup) {
            // Nothing was sent twice because an answer came twice.
            QCOMPARE(order, (QStringList{"login", "get-config", "set-lan", "get-config", "set-wl", "get-config"}));
            // Both copies of every reply reached the engine; the second of each was left alone.
            QCOMPARE(countLines(text, QStringLiteral("TFormUDP::RecvDiscover()")), 2);
            QCOMPARE(countLines(text, QStringLiteral("  already exist")), 1);
            QCOMPARE(countLines(text, QStringLiteral("TFormUDP::RecvLogin()")), 2);
            QCOMPARE(countLines(text, QStringLiteral("TFormUDP::RecvGetConfig()")), 6);
            QCOMPARE(countLines(text, QStringLiteral("TFormUDP::RecvSetConfig()")), 4);
            QCOMPARE(countLines(text, QStringLiteral("  ignore data")), 1 + 3 + 2);
            return;
        }
        // The wait for the first wireless request ran out: logout, fresh login, the request
        // again. The late answer to the first came while the second was pending and was taken as
        // its answer; the answer to the second came during the pause and was left alone.
        QCOMPARE(order, (QStringList{"login", "get-config", "set-lan", "get-config", "set-wl", "logout", "login", "set-wl", "get-config"}));
        QCOMPARE(countLines(text, QStringLiteral("TFormUDP::RecvSetConfig()")), 3);
        QCOMPARE(countLines(text, QStringLiteral("TFormUDP::TimerWaitTimer() 5")), 1);
        const QStringList lines = text.split(QLatin1Char('\n'));
        int lastSet = -1;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].contains(QLatin1String("TFormUDP::RecvSetConfig()")))
                lastSet = i;
        }
        QVERIFY(lastSet >= 0 && lastSet + 1 < lines.size());
        QVERIFY2(lines[lastSet + 1].contains(QLatin1String("  ignore data")), qPrintable(lines.mid(lastSet, 3).join(QLatin1Char('\n'))));
    }

    // A second device on the PC's LAN answers every request without a session of its own, first,
    // refusing changes and reporting other settings. After the login the session stays with the
    // chosen device: nothing of the other one's reaches the records, its refusals change nothing.
    void secondDeviceIsFilteredAfterLogin()
    {
        const QByteArray settingsA = R"({"lan": {"mode": "static", "ip": "10.40.0.2", "mask": "255.255.255.0", "gateway": "10.40.0.1"},
                                        "wireless": {"ssid": "chosen-net"}})";
        const QByteArray settingsB = R"({"lan": {"mode": "dhcp", "ip": "10.31.1.50", "mask": "255.255.0.0", "gateway": "10.31.1.254"},
                                        "wireless": {"ssid": "other-net", "std_channel": 11}})";
        DevsimProcess* a = m_devices.start(m_net.devA, MAC_A, {QStringLiteral("--config"), m_devices.jsonFile(settingsA), QStringLiteral("--delay"), QStringLiteral("150")});
        DevsimProcess* b = m_devices.start(m_net.devB, MAC_B,
                                           {QStringLiteral("--config"), m_devices.jsonFile(settingsB), QStringLiteral("--no-session-check"),
                                            QStringLiteral("--refuse"), QStringLiteral("set-lan,set-wl")});
        QVERIFY(a && b);
        Session s(kIni);
        LogFile log(s.fx.settings);
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));
        searchAndConfigure(MAC_A, 2);
        QVERIFY(!QTest::currentTestFailed());
        login();
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(GlobalVar.CurIPConfig.LAN_IP, ipOf(QStringLiteral("10.40.0.2")));
        QCOMPARE(GlobalVar.CurIPConfig.IP_MODE, 0);
        QCOMPARE(RecordText(GlobalVar.CurWlConfig.WL_SSID), QByteArray("chosen-net"));
        // A status event from the other device reaches the PC too.
        b->command("wps 34");

        const double scale = 0.05;
        TFrameSetupMethod* setup = FormMain->FrameSetupMethod1;
        QTest::mouseClick(setup->RBtnSetIP, Qt::LeftButton, Qt::NoModifier, QPoint(8, setup->RBtnSetIP->height() / 2));
        press(setup->BtnNext);
        TFrameDevIPCfg* cfg = FormMain->FrameDevIPCfg1;
        QTRY_COMPARE(FormMain->CurPage, page(cfg));
        QCOMPARE(cfg->IPEditIP->GetAddress(), QStringLiteral("10.40.0.2"));
        FormMain->activateWindow();
        QTRY_VERIFY(FormMain->isActiveWindow());
        TCenterEdit* last = cfg->IPEditIP->Boxes().at(3);
        QTest::mouseClick(last, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(last));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
        {
            ScaleGuard fast(scale);
            press(cfg->BtnNext);
        }
        QCOMPARE(MessageAnswers::texts(), QStringList());
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSetWlMethod1));
        QCOMPARE(GlobalVar.CurIPConfig.LAN_IP, ipOf(QStringLiteral("10.40.0.9")));
        QCOMPARE(GlobalVar.CurIPConfig.LAN_NETMASK, ipOf(QStringLiteral("255.255.255.0")));
        QCOMPARE(GlobalVar.CurIPConfig.IP_MODE, 0);
        QCOMPARE(RecordText(GlobalVar.CurWlConfig.WL_SSID), QByteArray("chosen-net"));

        typeProfile();
        QVERIFY(!QTest::currentTestFailed());
        {
            ScaleGuard fast(scale);
            press(FormMain->FrameWlProfile1->FrameWlProfConfirm1->BtnNext);
        }
        QCOMPARE(MessageAnswers::texts(), QStringList());
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSuccess1));
        const WL_CONFIG& cur = GlobalVar.CurWlConfig;
        QCOMPARE(RecordText(cur.WL_SSID), NEW_SSID.toLatin1());
        QCOMPARE(cur.WL_SECURITY_MODE, 2);
        QCOMPARE(cur.WL_WPA_MODE, NEW_WPA_MODE);
        QCOMPARE(cur.WL_WPA_CIPHER, NEW_WPA_CIPHER);
        QCOMPARE(GlobalVar.CurIPConfig.LAN_IP, ipOf(QStringLiteral("10.40.0.9")));
        QCOMPARE(MacToText(GlobalVar.CurDevice.DevMAC), MAC_A);
        QTRY_VERIFY_WITH_TIMEOUT(!readBackAfter(a, QStringLiteral("set-wl")).isEmpty(), 2000);
        const QJsonObject read = readBackAfter(a, QStringLiteral("set-wl"));
        QCOMPARE(journalTlv(read, QStringLiteral("WL_SSID")).toString(), NEW_SSID);

        // The other device did answer: every read with its own settings, every change refused,
        // and a status event; the engine dropped all of it.
        const int readsB = int(b->entries(QStringLiteral("tx"), QStringLiteral("get-config")).size());
        const int refusalsB = int(b->entries(QStringLiteral("tx"), QStringLiteral("set-lan")).size() + b->entries(QStringLiteral("tx"), QStringLiteral("set-wl")).size());
        QVERIFY2(readsB >= 3 && refusalsB >= 2, qPrintable(QStringLiteral("%1 %2").arg(readsB).arg(refusalsB)));
        QVERIFY(!b->entries(QStringLiteral("tx"), QStringLiteral("event")).isEmpty());
        const QString text = log.text();
        QVERIFY2(countLines(text, QStringLiteral("TFormUDP::ProcRecvData() FAIL destination address doesn't match")) >= readsB + refusalsB + 1,
                 qPrintable(text.right(2000)));
        QVERIFY(!text.contains(QLatin1String("WL_SSID=other-net")));
    }

    void connectTimeoutMidSession_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("completes");
        QTest::newRow("the device's operator ends the session") << "command" << true;
        QTest::newRow("the session idles out") << "idle" << true;
        QTest::newRow("ended right after the change is answered") << "after-change" << false;
    }

    // The device ends the session while the wizard sits on a page, or right after answering the
    // change: the next change logs in again once and completes, or fails with its message;
    // never a success without the change answered and read back.
    void connectTimeoutMidSession()
    {
        QFETCH(QString, how);
        QFETCH(bool, completes);
        QStringList extra;
        if (how == QLatin1String("idle"))
            extra << QStringLiteral("--connect-timeout-after") << QStringLiteral("2000");
        else if (how == QLatin1String("after-change"))
            extra << QStringLiteral("--connect-timeout-on") << QStringLiteral("set-lan");
        DevsimProcess* c = deviceC(kStaticLanC, extra);
        QVERIFY(c);
        Session s(kIni);
        LogFile log(s.fx.settings);
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));
        reachSetupMethod();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(s.engine->LoggedIn);
        if (how == QLatin1String("command"))
            c->command("connect-timeout");
        if (how != QLatin1String("after-change")) {
            QTRY_VERIFY_WITH_TIMEOUT(!s.engine->LoggedIn, 5000);
            QVERIFY(log.text().contains(QLatin1String("  TLVTYPE_OTHER_CONNECTTIMEOUT")));
        }

        TFrameSetupMethod* setup = FormMain->FrameSetupMethod1;
        QTest::mouseClick(setup->RBtnSetIP, Qt::LeftButton, Qt::NoModifier, QPoint(8, setup->RBtnSetIP->height() / 2));
        press(setup->BtnNext);
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameDevIPCfg1));
        typeNewAddress();
        QVERIFY(!QTest::currentTestFailed());
        const double scale = 0.05; // 25 s pause -> 1.25 s, within the device's 2 s idle limit
        ScaleGuard fast(scale);
        const qint64 took = pressTimed(FormMain->FrameDevIPCfg1->BtnNext);
        QVERIFY2(took <= limit({WAIT_SET_LAN, WAIT_LOGIN, WAIT_SET_LAN, PAUSE_AFTER_CHANGE, WAIT_GET_CONFIG_AFTER_CHANGE}), qPrintable(QString::number(took)));

        QStringList order;
        for (const QJsonObject& e : c->entries(QStringLiteral("rx"))) {
            const QString op = e.value(QStringLiteral("op")).toString();
            if (op != QLatin1String("discover"))
                order.append(op + QLatin1Char(':') + e.value(QStringLiteral("action")).toString());
        }
        if (completes) {
            QCOMPARE(MessageAnswers::texts(), QStringList());
            QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSetWlMethod1));
            // One fresh login, then the change and its read.
            QCOMPARE(order, (QStringList{"login:answer", "get-config:answer", "login:answer", "set-lan:answer", "get-config:answer"}));
            checkAddressDone(c);
            return;
        }
        // The device took the change and ended the session; the read after the pause went
        // unheard, so the change is not reported done.
        QCOMPARE(MessageAnswers::texts(), QStringList{ER_CONNECT});
        QCOMPARE(FormMain->CurPage, page(FormMain->FrameDevIPCfg1));
        QCOMPARE(FormMain->FrameDevIPCfg1->IPEditIP->GetAddress(), NEW_IP);
        QCOMPARE(order, (QStringList{"login:answer", "get-config:answer", "set-lan:answer", "get-config:ignore"}));
        QVERIFY(!s.engine->LoggedIn);
        QCOMPARE(GlobalVar.CurIPConfig.LAN_IP, ipOf(QStringLiteral("10.50.0.2")));
    }

    // The device takes the wireless settings and then never answers the read: after the pause
    // and the read's wait the page says it could not reach the device, stays, and keeps the
    // profile for another try.
    void wirelessTakenButNeverRead()
    {
        DevsimProcess* c = deviceC(kDhcpLanC, {QStringLiteral("--silent-after"), QStringLiteral("get-config=1")});
        QVERIFY(c);
        Session s(kIni);
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));
        reachSetupMethod();
        QVERIFY(!QTest::currentTestFailed());
        press(FormMain->FrameSetupMethod1->BtnNext);
        typeProfile();
        QVERIFY(!QTest::currentTestFailed());

        const double scale = 0.05; // pause 1.25 s, read's wait 250 ms
        ScaleGuard fast(scale);
        TFrameWlProfile* profile = FormMain->FrameWlProfile1;
        const qint64 took = pressTimed(profile->FrameWlProfConfirm1->BtnNext);
        const qint64 expected = Timing::ms(PAUSE_AFTER_CHANGE) + Timing::ms(WAIT_GET_CONFIG_AFTER_CHANGE);
        QVERIFY2(took >= expected - 20 && took <= expected + 1000, qPrintable(QStringLiteral("%1 ms, expected %2").arg(took).arg(expected)));
        QCOMPARE(MessageAnswers::texts(), QStringList{ER_CONNECT});
        QCOMPARE(FormMain->CurPage, page(profile));
        QCOMPARE(profile->CurSubPage, page(profile->FrameWlProfConfirm1));
        checkProfileIntact();
        QVERIFY(!QTest::currentTestFailed());
        // The change was taken; the read went unanswered; no fresh login was tried.
        QStringList order;
        for (const QJsonObject& e : c->entries(QStringLiteral("rx"))) {
            const QString op = e.value(QStringLiteral("op")).toString();
            if (op != QLatin1String("discover"))
                order.append(op + QLatin1Char(':') + e.value(QStringLiteral("action")).toString());
        }
        QCOMPARE(order, (QStringList{"login:answer", "get-config:answer", "set-wl:answer", "get-config:silent"}));
        // What the PC holds is still what the device reported before the change.
        QCOMPARE(RecordText(GlobalVar.CurWlConfig.WL_SSID), QByteArray("QLM-205WX"));
        QCOMPARE(GlobalVar.CurWlConfig.WL_SECURITY_MODE, 0);
    }

    // Another program holds the client port on every address: the search says the adapters
    // cannot be used and why, the log names each address with the system's reason, and the page
    // stays usable; once the port is free again the same Refresh finds the device.
    void clientPortTaken()
    {
        DevsimProcess* c = deviceC(kStaticLanC);
        QVERIFY(c);
        auto other = std::make_unique<HeldPort>("0.0.0.0", UDP_CLIENT_PORT, m_net.pc);
        QVERIFY(other->held());
        Session s(kIni);
        LogFile log(s.fx.settings);
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));
        TFrameDevList* list = FormMain->FrameDevList1;
        QTRY_COMPARE(FormMain->CurPage, page(list));
        MessageAnswers::texts();
        press(list->BtnRefresh);
        QCoreApplication::sendPostedEvents();

        const QStringList shown = MessageAnswers::texts();
        QCOMPARE(shown.size(), 1);
        const QStringList lines = shown.first().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), QStringLiteral("Unable to initialize adapter interface."));
        // One line per address of the PC (its loopback one too), naming the port and the cause.
        QCOMPARE(lines.size(), 5);
        for (const QString& line : lines.mid(1))
            QVERIFY2(line.startsWith(QLatin1String("UDP port 5433 on ")) && line.endsWith(QLatin1String(": The bound address is already in use")),
                     qPrintable(line));
        for (const char* address : {NetnsFixture::PC_ADDR1, NetnsFixture::PC_ADDR2, NetnsFixture::PC_ADDR3})
            QVERIFY2(lines.contains(QStringLiteral("UDP port 5433 on %1: The bound address is already in use").arg(QLatin1String(address))),
                     qPrintable(shown.first()));
        const QString text = log.text();
        for (const char* address : {NetnsFixture::PC_ADDR1, NetnsFixture::PC_ADDR2, NetnsFixture::PC_ADDR3})
            QVERIFY2(text.contains(QStringLiteral("CUDPSocket::CreateSocket() FAIL bind %1:5433 The bound address is already in use").arg(QLatin1String(address))),
                     qPrintable(text));
        QVERIFY(text.contains(QLatin1String("TFormUDP::SendDiscover() FAIL init interface")));
        QVERIFY(!list->PlSearch->isVisible());
        QVERIFY(list->BtnRefresh->isEnabled());
        QVERIFY(!list->BtnCfg->isEnabled());
        QCOMPARE(list->LvDevList->topLevelItemCount(), 0);
        QVERIFY(c->entries(QStringLiteral("rx")).isEmpty());

        other.reset();
        searchAndConfigure(MAC_C);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(MessageAnswers::texts().isEmpty());
    }
};

QTEST_MAIN(TestNetFaults)
#include "tst_net_faults.moc"
