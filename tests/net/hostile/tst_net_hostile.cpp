// The wizard in one process, its real engine in the PC's network namespace, while qlm-hostile
// attacks the client port from a device's namespace: malformed datagrams, thousands of distinct
// devices and a flood of random bytes, on the device list while it searches and during a session
// with a real qlm-devsim. The program must keep running, list only what the protocol makes a
// device (names cut to their field), keep its memory and its log bounded, and answer the user
// within 100 ms throughout.

#include "tests/common/ProgramFixture.h"
#include "tests/net/common/DevsimProcess.h"
#include "tests/net/common/NetnsEnter.h"
#include "tests/net/common/NetnsFixture.h"
#include "tests/net/common/WizardSession.h"

#include "app/core/Udebug.h"
#include "app/core/Uutility.h"
#include "controls/Paintpanel.h"
#include "controls/Sortlistview.h"
#include "pages/Uframedevlist.h"
#include "pages/Uframepassword.h"
#include "pages/Uframesetupmethod.h"
#include "pages/Uframesetwlmethod.h"
#include "pages/Uframesuccess.h"
#include "pages/Uframewlprofconfirm.h"
#include "pages/Uframewlprofile.h"
#include "pages/Uframewlprofsecurity.h"
#include "pages/Uframewlprofssid.h"
#include "protocol/Uformudp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const QString HOSTILE = QStringLiteral(QLM_BIN_DIR "/qlm-hostile");
const QString HOSTILE_MAC = QStringLiteral("02:48:4F:53:54:00");
const QString PASSWORD = QStringLiteral("qovex");


// The flood the program must stand: 10,000 datagrams a second for 10 seconds.
constexpr int kFloodRate = 10000;
constexpr int kFloodSeconds = 10;
// A click must be answered within this many milliseconds, flood or not.
constexpr qint64 kAnswerLimit = 100;
// Rows the device list may hold after thousands of distinct devices answered: a site of 20,000
// access points is listed whole, and the page still fills it at once; a flood of invented MACs
// stops there.
constexpr int kListLimit = 32768;
// Growth of the process's memory a whole attack may cause.
constexpr qint64 kMemoryLimitKb = 40 * 1024;

// Under the address sanitizer the resident size holds its shadow memory and the quarantine of
// freed blocks, and every read and write is checked, several times slower: neither the memory
// nor the delay figures say anything of the program then. They are checked in the normal build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFiguresMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kFiguresMeasurable = false;
#else
constexpr bool kFiguresMeasurable = true;
#endif
#else
constexpr bool kFiguresMeasurable = true;
#endif

// The program's windows, its log and an engine whose sockets live in the PC's namespace. Members
// go in reverse order: the engine closes its sockets before the thread leaves the namespace.
class LoggedSession
{
public:
    LoggedSession()
        : fx(kIni)
        , log(fx.settings)
    {
    }
    ~LoggedSession()
    {
        engine.reset();
        ns.leave();
        if (FormMain)
            FormMain->hide();
    }

    bool start(const QString& pcNamespace, QString& error)
    {
        if (!ns.enter(pcNamespace, error))
            return false;
        engine = std::make_unique<TFormUDP>();
        FormMain->show();
        FormMain->activateWindow();
        if (!QTest::qWaitForWindowActive(FormMain)) {
            error = QStringLiteral("the wizard window did not become active");
            return false;
        }
        return true;
    }

    ProgramFixture fx;
    LogFile log;
    MessageAnswers answers;
    NetnsEnter ns;
    std::unique_ptr<TFormUDP> engine;
};

// How late the user-interface thread answers: a precise 20 ms timer notes the largest gap between
// its ticks, and each tick posts an event whose delivery delay is noted too (what a click waits).
class LoopProbe : public QObject
{
public:
    LoopProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTick);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.elapsed();
            if (m_last >= 0)
                m_worstTimer = std::max(m_worstTimer, now - m_last - kTick);
            m_last = now;
            QCoreApplication::postEvent(this, new StampEvent(now));
        });
        m_clock.start();
        m_timer.start();
    }

    // The worst delay in milliseconds seen so far, of either kind.
    qint64 worst() const { return std::max(m_worstTimer, m_worstPosted); }
    qint64 worstTimer() const { return m_worstTimer; }
    qint64 worstPosted() const { return m_worstPosted; }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == StampEvent::kType) {
            m_worstPosted = std::max(m_worstPosted, m_clock.elapsed() - static_cast<StampEvent*>(e)->stamp);
            return true;
        }
        return QObject::event(e);
    }

private:
    struct StampEvent : QEvent
    {
        static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 711);
        explicit StampEvent(qint64 t)
            : QEvent(kType)
            , stamp(t)
        {
        }
        qint64 stamp;
    };
    static constexpr int kTick = 20;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_worstTimer = 0;
    qint64 m_worstPosted = 0;
};

// One field of /proc/self/status in kB.
qint64 statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// qlm-hostile running inside a device's namespace; the test waits for it with the event loop
// running, so the wizard keeps handling what arrives.
class HostileProcess
{
public:
    HostileProcess(const QString& ns, const QStringList& args)
    {
        m_process.setProgram(QStringLiteral("ip"));
        m_process.setArguments(QStringList{QStringLiteral("netns"), QStringLiteral("exec"), ns, HOSTILE, QStringLiteral("--exit-with-parent")} + args);
    }
    ~HostileProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    bool start()
    {
        m_process.start();
        return m_process.waitForStarted(5000);
    }
    bool finished() const { return m_process.state() == QProcess::NotRunning; }
    bool succeeded() const { return finished() && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0; }
    // What it printed so far (one line per attack, then its totals).
    QString output()
    {
        m_output += m_process.readAllStandardOutput();
        return QString::fromLocal8Bit(m_output) + QString::fromLocal8Bit(m_process.readAllStandardError());
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

QString variantMac(char tag)
{
    return HOSTILE_MAC.left(15) + QStringLiteral("%1").arg(int(quint8(tag)), 2, 16, QLatin1Char('0')).toUpper();
}

// The rows of the device list as "MAC name".
QStringList rows(const TFrameDevList* list)
{
    QStringList out;
    for (int i = 0; i < list->LvDevList->topLevelItemCount(); ++i)
        out.append(list->LvDevList->topLevelItem(i)->text(1) + QLatin1Char(' ') + list->LvDevList->topLevelItem(i)->text(0));
    return out;
}

} // namespace

class TestNetHostile : public QObject
{
    Q_OBJECT

private:
    NetnsFixture m_net;
    std::vector<std::unique_ptr<DevsimProcess>> m_sims;

    DevsimProcess* device(const QString& ns, const QString& mac)
    {
        auto sim = std::make_unique<DevsimProcess>(
            DEVSIM, QStringList{QStringLiteral("--mac"), mac, QStringLiteral("--name"), QStringLiteral("QLM-205WX"), QStringLiteral("--password"), PASSWORD},
            ns);
        QString error;
        if (!sim->start(error)) {
            qWarning("%s", qPrintable(error));
            return nullptr;
        }
        m_sims.push_back(std::move(sim));
        return m_sims.back().get();
    }

    // Presses Refresh and waits (event loop running) until the search has ended.
    void search(TFrameDevList* list, int limitMs)
    {
        press(list->BtnRefresh);
        QVERIFY(list->PlSearch->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!list->PlSearch->isVisible() && list->BtnRefresh->isEnabled(), limitMs);
    }

private slots:
    void initTestCase()
    {
        const QString reason = NetnsFixture::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QVERIFY(QFile::exists(DEVSIM));
        QVERIFY(QFile::exists(HOSTILE));
        qunsetenv("QLM_ADAPTERS");
        QString error;
        QVERIFY2(m_net.setUp(error), qPrintable(error));
    }

    void cleanup() { m_sims.clear(); }

    void cleanupTestCase()
    {
        m_sims.clear();
        m_net.tearDown();
    }

    // Every malformed kind, by broadcast and by unicast, while the list searches at real time: each
    // is dropped with its own log line, and the list holds the real device and only those replies
    // the protocol makes a device, their names cut to the record's 33 characters.
    void malformedWhileSearching()
    {
        QVERIFY(device(m_net.devB, MAC_B));
        LoggedSession s;
        QVERIFY(s.log.isOpen());
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));
        TFrameDevList* list = FormMain->FrameDevList1;
        QTRY_COMPARE(FormMain->CurPage, page(list));
        LoopProbe probe;

        press(list->BtnRefresh);
        QVERIFY(list->PlSearch->isVisible());
        HostileProcess hostile(m_net.devB, {QStringLiteral("--to"), QLatin1String(NetnsFixture::PC_ADDR1), QStringLiteral("--broadcast"),
                                            QStringLiteral("eth0"), QStringLiteral("--mac"), HOSTILE_MAC, QStringLiteral("malformed")});
        QVERIFY(hostile.start());
        QTRY_VERIFY_WITH_TIMEOUT(hostile.finished(), 10000);
        QVERIFY2(hostile.succeeded(), qPrintable(hostile.output()));
        // The search ends at the engine's real 4 s wait.
        QTRY_VERIFY_WITH_TIMEOUT(!list->PlSearch->isVisible() && list->BtnRefresh->isEnabled(), 6000);

        const QString longName = QStringLiteral("HOSTILE-NAME-0123456789-ABCDEFGHIJ").left(33);
        QStringList expected{MAC_B + QStringLiteral(" QLM-205WX"), variantMac('O') + QStringLiteral(" first"), variantMac('Z') + QLatin1Char(' '),
                             variantMac('L') + QLatin1Char(' ') + longName, variantMac('J') + QLatin1Char(' ')};
        QStringList shown = rows(list);
        shown.sort();
        expected.sort();
        QCOMPARE(shown, expected);

        const QString log = s.log.text();
        for (const char* line : {"TFormUDP::ProcRecvData() FAIL length", "TFormUDP::ProcRecvData() FAIL magic word", "TFormUDP::ProcRecvData() FAIL version",
                                 "TFormUDP::ProcRecvData() FAIL total length", "  not enough bytes in buffer", "TFormUDP::UDPSocketRead() 0"})
            QVERIFY2(log.contains(QLatin1String(line)), line);
        QVERIFY(log.contains(QStringLiteral("  DevName=%1\r\n").arg(longName)));
        // Enciphered replies no request waits for.
        QVERIFY(log.contains(QLatin1String("TFormUDP::RecvGetConfig()\r\n")));
        QVERIFY(log.contains(QLatin1String("  ignore data")));
        qInfo("worst delay %lld ms (timer %lld, posted %lld)", probe.worst(), probe.worstTimer(), probe.worstPosted());
        if (kFiguresMeasurable)
            QVERIFY2(probe.worst() < kAnswerLimit, qPrintable(QString::number(probe.worst())));
        QVERIFY(MessageAnswers::texts().isEmpty());
    }

    // 10,000 distinct devices answer one search, then random bytes flood the client port at 10,000
    // datagrams a second for 10 s while the user searches again: the list stays bounded, the real
    // device is found under the flood, the loop answers within 100 ms, memory and log stay bounded.
    void floodOnDeviceList()
    {
        QVERIFY(device(m_net.devB, MAC_B));
        LoggedSession s;
        QVERIFY(s.log.isOpen());
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));
        TFrameDevList* list = FormMain->FrameDevList1;
        QTRY_COMPARE(FormMain->CurPage, page(list));
        const qint64 rssBefore = statusKb("VmRSS:");
        LoopProbe probe;

        // The thousands of replies come within the first second of a 4 s search, after the real
        // device's.
        press(list->BtnRefresh);
        QTRY_COMPARE(s.engine->DevList.size(), qsizetype(1));
        HostileProcess hostile(m_net.devB, {QStringLiteral("--broadcast"), QStringLiteral("eth0"), QStringLiteral("--rate"), QString::number(kFloodRate),
                                            QStringLiteral("--duration"), QString::number(kFloodSeconds), QStringLiteral("macs"), QStringLiteral("random")});
        QVERIFY(hostile.start());
        QTRY_VERIFY_WITH_TIMEOUT(!list->PlSearch->isVisible() && list->BtnRefresh->isEnabled(), 6000);
        const int listed = list->LvDevList->topLevelItemCount();
        QVERIFY2(listed > 1 && listed <= kListLimit, qPrintable(QString::number(listed)));
        QVERIFY(rows(list).contains(MAC_B + QStringLiteral(" QLM-205WX")));
        const qint64 logAfterMacs = s.log.size();

        // Searching again in the middle of the flood finds the real device alone.
        QTRY_VERIFY_WITH_TIMEOUT(hostile.output().contains(QLatin1String("macs:")), 5000);
        search(list, 6000);
        QCOMPARE(rows(list), QStringList{MAC_B + QStringLiteral(" QLM-205WX")});
        QTRY_VERIFY_WITH_TIMEOUT(hostile.finished(), (kFloodSeconds + 5) * 1000);
        QVERIFY2(hostile.succeeded(), qPrintable(hostile.output()));
        const QString out = hostile.output();
        qInfo("%s", qPrintable(out.trimmed()));
        QVERIFY(out.contains(QStringLiteral("random:")));
        // Let the last datagrams in and see the list still answer a search.
        search(list, 6000);
        QCOMPARE(rows(list), QStringList{MAC_B + QStringLiteral(" QLM-205WX")});

        const qint64 hwm = statusKb("VmHWM:");
        const qint64 logFlood = s.log.size() - logAfterMacs;
        qInfo("worst delay %lld ms (timer %lld, posted %lld); memory %lld kB before, peak %lld kB; log %lld bytes after the replies, "
              "%lld bytes more under the flood",
              probe.worst(), probe.worstTimer(), probe.worstPosted(), rssBefore, hwm, logAfterMacs, logFlood);
        if (kFiguresMeasurable)
            QVERIFY2(probe.worst() < kAnswerLimit, qPrintable(QString::number(probe.worst())));
        if (kFiguresMeasurable)
            QVERIFY2(hwm - rssBefore < kMemoryLimitKb, qPrintable(QString::number(hwm - rssBefore)));
        // Every dropped datagram of the flood is not a line of its own: repeated lines are summed up.
        QVERIFY2(logFlood < 512 * 1024, qPrintable(QString::number(logFlood)));
        const QString log = s.log.text();
        QVERIFY(log.contains(QLatin1String("TFormUDP::ProcRecvData() FAIL magic word")));
        QVERIFY(log.contains(QLatin1String("TFormUDP::ProcRecvData() FAIL total length")));
        QVERIFY(log.contains(QRegularExpression(QStringLiteral("TFormUDP::ProcRecvData\\(\\) FAIL magic word \\(repeated \\d+ times\\)"))));
        QVERIFY(MessageAnswers::texts().isEmpty());
    }

    // Logged in to a real device: the attacker knows its MAC and password, so its replies pass the
    // session's filter and decipher. Malformed replies on the setup-method page change nothing;
    // then a wireless change goes through under the random flood, and the device holds it.
    void floodDuringSession()
    {
        DevsimProcess* c = device(m_net.devC, MAC_C);
        QVERIFY(c);
        LoggedSession s;
        QVERIFY(s.log.isOpen());
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));
        ScaleGuard searchScale(0.2);
        TFrameDevList* list = FormMain->FrameDevList1;
        QTRY_COMPARE(FormMain->CurPage, page(list));
        search(list, 5000);
        QCOMPARE(rows(list), QStringList{MAC_C + QStringLiteral(" QLM-205WX")});
        QTreeWidgetItem* row = list->LvDevList->topLevelItem(0);
        QTest::mouseClick(list->LvDevList->viewport(), Qt::LeftButton, Qt::NoModifier, list->LvDevList->visualItemRect(row).center());
        press(list->BtnCfg);
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FramePassword1));
        QLineEdit* password = FormMain->FramePassword1->EdtPassword;
        QTest::keyClick(password, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(password, PASSWORD);
        press(FormMain->FramePassword1->BtnLogin);
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSetupMethod1));
        QVERIFY(s.engine->LoggedIn);
        const IP_CONFIG ipBefore = GlobalVar.CurIPConfig;
        const WL_CONFIG wlBefore = GlobalVar.CurWlConfig;
        const qint64 rssBefore = statusKb("VmRSS:");
        const qint64 logBefore = s.log.size();
        LoopProbe probe;

        HostileProcess hostile(m_net.devC, {QStringLiteral("--to"), QLatin1String(NetnsFixture::PC_ADDR3), QStringLiteral("--mac"), MAC_C, QStringLiteral("--password"), PASSWORD,
                                            QStringLiteral("--rate"), QString::number(kFloodRate), QStringLiteral("--duration"),
                                            QString::number(kFloodSeconds), QStringLiteral("malformed"), QStringLiteral("random")});
        QVERIFY(hostile.start());
        QTRY_VERIFY_WITH_TIMEOUT(hostile.output().contains(QLatin1String("jumbo:")), 5000);
        // Once the largest event has been walked, nothing may have moved: no request was pending.
        QTRY_VERIFY_WITH_TIMEOUT(s.log.text().contains(QLatin1String("  TLV=0x7F")), 3000);
        QCOMPARE(FormMain->CurPage, page(FormMain->FrameSetupMethod1));
        QVERIFY(std::memcmp(&GlobalVar.CurIPConfig, &ipBefore, sizeof ipBefore) == 0);
        QVERIFY(std::memcmp(&GlobalVar.CurWlConfig, &wlBefore, sizeof wlBefore) == 0);
        QVERIFY(MessageAnswers::texts().isEmpty());

        // A wireless change while the flood goes on: its wait and pause run scaled, well inside it.
        ScaleGuard changeScale(0.05);
        press(FormMain->FrameSetupMethod1->BtnNext);
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSetWlMethod1));
        press(FormMain->FrameSetWlMethod1->BtnNext);
        TFrameWlProfile* profile = FormMain->FrameWlProfile1;
        QTRY_COMPARE(profile->CurSubPage, page(profile->FrameWlProfSSID1));
        QLineEdit* ssid = profile->FrameWlProfSSID1->EdtSSID;
        QTest::keyClick(ssid, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(ssid, Qt::Key_Delete);
        QTest::keyClicks(ssid, QStringLiteral("under fire"));
        press(profile->FrameWlProfSSID1->BtnNext);
        QTRY_COMPARE(profile->CurSubPage, page(profile->FrameWlProfSecurity1));
        press(profile->FrameWlProfSecurity1->BtnNext);
        QTRY_COMPARE(profile->CurSubPage, page(profile->FrameWlProfConfirm1));
        QVERIFY2(!hostile.finished(), "the change must run under the flood");
        press(profile->FrameWlProfConfirm1->BtnNext);
        QTRY_COMPARE_WITH_TIMEOUT(FormMain->CurPage, page(FormMain->FrameSuccess1), 8000);
        QVERIFY2(!hostile.finished(), "the change must run under the flood");
        QVERIFY(MessageAnswers::texts().isEmpty());
        QCOMPARE(RecordText(GlobalVar.CurWlConfig.WL_SSID), QByteArray("under fire"));
        const QList<QJsonObject> sets = c->entries(QStringLiteral("rx"), QStringLiteral("set-wl"));
        QCOMPARE(sets.size(), 1);
        QCOMPARE(journalTlv(sets.first(), QStringLiteral("WL_SSID")).toString(), QStringLiteral("under fire"));

        QTRY_VERIFY_WITH_TIMEOUT(hostile.finished(), (kFloodSeconds + 5) * 1000);
        QVERIFY2(hostile.succeeded(), qPrintable(hostile.output()));
        qInfo("%s", qPrintable(hostile.output().trimmed()));
        const qint64 hwm = statusKb("VmHWM:");
        const qint64 logGrowth = s.log.size() - logBefore;
        qInfo("worst delay %lld ms (timer %lld, posted %lld); memory %lld kB before, peak %lld kB; log grew %lld bytes", probe.worst(),
              probe.worstTimer(), probe.worstPosted(), rssBefore, hwm, logGrowth);
        if (kFiguresMeasurable)
            QVERIFY2(probe.worst() < kAnswerLimit, qPrintable(QString::number(probe.worst())));
        if (kFiguresMeasurable)
            QVERIFY2(hwm - rssBefore < kMemoryLimitKb, qPrintable(QString::number(hwm - rssBefore)));
        // The 65,507-byte replies that pass every check are dumped whole (a few MB); the flood
        // adds only summaries.
        QVERIFY2(logGrowth < 4 * 1024 * 1024, qPrintable(QString::number(logGrowth)));
        const QString log = s.log.text();
        for (const char* line : {"TFormUDP::ProcRecvData() FAIL length", "TFormUDP::ProcRecvData() FAIL magic word", "TFormUDP::ProcRecvData() FAIL version",
                                 "TFormUDP::ProcRecvData() FAIL total length", "  not enough bytes in buffer"})
            QVERIFY2(log.contains(QLatin1String(line)), line);
        QVERIFY(log.contains(QRegularExpression(QStringLiteral("FAIL total length \\(repeated \\d+ times\\)"))));
    }
};

QTEST_MAIN(TestNetHostile)
#include "tst_net_hostile.moc"
