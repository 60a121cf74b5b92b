// `qlmctl apply`: every device of a plan, with the wizard's requests, waits and single retry.
//
// The engine holds one session and awaits one reply at a time, as in the wizard. Several devices
// are still worked on at once: each keeps its own session state (device, password, settings read,
// the engine's MAC filter and session port) while another has the engine, and takes the engine back
// for its next request. The exchanges themselves take milliseconds; what takes the time is the
// pause while a device applies new settings (25 s per change), and those pauses overlap. A device
// keeps its session open through its pauses, as in the wizard; one whose session ended meanwhile
// gets the wizard's one fresh login.
//
// Requests after the login name no device: a device takes every session request whose sender MAC
// is the client it opened its session for. Sent under the adapter's own MAC, a LAN change meant for
// one device would be taken by every other device with an open session. So each device's session
// goes out under a client MAC of its own, made from the adapter's (locally administered, numbered
// by the device's row), never used for another device in the same run.
//
// A login is the one request every device reads: a device that cannot decipher it answers with a
// refusal, whichever device it named. Such a refusal arriving while another device's login is
// awaited would be taken for that device's answer. So a login leaves only when the answers to the
// previous one have had time to come in.

#include "tools/ctl/CtlPlan.h"
#include "tools/ctl/CtlSession.h"

#include "protocol/Uformudp.h"
#include "protocol/Uiphelp.h"
#include "protocol/Upacket.h"
#include "app/core/Uglobalvar.h"
#include "app/core/Uplatform.h"
#include "app/core/Utiming.h"
#include "app/core/Uutility.h"
#include "app/core/Uwaits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QTime>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Room left for the engine's own timer to end a wait before the guard gives up.
constexpr int GUARD_MARGIN_MS = 5000;
// Real milliseconds between the end of one login exchange and the next login: the time for every
// other device's refusal of the last one to arrive (the network's, so the test scale leaves it).
constexpr int LOGIN_GAP_MS = 250;

const QString APPLIED = QStringLiteral("applied");
const QString UNCHANGED = QStringLiteral("unchanged");
const QString REFUSED = QStringLiteral("refused");
const QString FAILED = QStringLiteral("failed");
const QString NOT_REACHED = QStringLiteral("not reached");

enum class Step { Login, ReadConfig, Change, Relogin, ReadBack, Logout };

struct Job
{
    PlanRow row;
    DEV_INFO device{};
    QStringList passwords;
    int passwordIndex = 0;
    // The engine's session with this device, kept here while other devices have the engine.
    IP_CONFIG curIp{};
    IP_CONFIG newIp{};
    WL_CONFIG curWl{};
    WL_CONFIG newWl{};
    quint8 filter[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    int clientNumber = 0; // which client MAC the session goes out under
    quint16 port = UDP_DEVICE_PORT;
    bool loggedIn = false;

    Step step = Step::Login;
    int change = REQ_NONE;    // REQ_IP_SETTING or REQ_WL_SETTING while one is applied
    bool retryAllowed = false; // the wizard's one fresh login per change
    bool logoutFirst = false;
    bool retried = false;
    QString lan;      // what became of the LAN part; empty while not reached
    QString wireless; // the same for the wireless part
    bool started = false;
    bool done = false;
    QString error;
    QString stage;
    QJsonObject config;
    qint64 startedMs = -1;
    qint64 finishedMs = -1;
};

QString partName(int change)
{
    return change == REQ_IP_SETTING ? QStringLiteral("lan") : QStringLiteral("wireless");
}

class PlanRunner
{
public:
    PlanRunner(TFormUDP& engine, CtlReceiver& receiver, const CtlOptions& options, const ApplyOptions& apply, const Plan& plan)
        : m_engine(engine)
        , m_receiver(receiver)
        , m_options(options)
        , m_apply(apply)
    {
        for (const PlanRow& row : plan.rows) {
            Job job;
            job.row = row;
            job.clientNumber = row.number;
            m_jobs.push_back(job);
        }
        m_guard.setSingleShot(true);
        m_guard.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_guard, &QTimer::timeout, &m_context, [this] { guardExpired(); });
        m_clock.start();
    }

    int run(const QString& format, QJsonObject& result, QString& error);

private:
    void progress(const Job& job, const QString& text);
    void fail(Job& job, const QString& stage, const QString& error);
    void finish(Job& job);
    void complete(Job& job);
    void startJobs();
    void enqueue(Job& job, Step step);
    void pump();
    void runStep(Job& job);
    void expect(Job& job, int kind, int waitMs);
    void onMessage(const EngineMessage& m);
    void guardExpired();
    void finishExchange(bool timeout, qint64 result);
    void handle(Job& job, bool timeout, qint64 result, int records);
    void nextChange(Job& job);
    void pauseThenReadBack(Job& job);
    QString readBackMismatch(const Job& job) const;
    void load(const Job& job);
    void save(Job& job);
    void useAdapterMacs();
    QJsonObject report(const Job& job) const;
    void summary(const QString& planName) const;

    TFormUDP& m_engine;
    CtlReceiver& m_receiver;
    CtlOptions m_options;
    ApplyOptions m_apply;
    std::vector<Job> m_jobs;
    QList<QByteArray> m_adapterMacs; // each socket's own MAC, in SocketList order
    QList<int> m_waiting; // jobs waiting for the engine, first come first served
    int m_owner = -1;     // the job whose request is awaited
    int m_pendingKind = REQ_NONE;
    int m_running = 0;
    int m_maxRunning = 0;
    int m_toRun = 0;
    int m_completed = 0;
    QObject m_context; // ends the timers with the run
    QTimer m_guard;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceLogin; // since the last login exchange ended
    bool m_pumpArmed = false;
};

void PlanRunner::progress(const Job& job, const QString& text)
{
    if (m_options.json)
        return;
    std::printf("%s  %-17s  line %-4d %s\n", QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toLatin1().constData(),
                job.row.macText.toLatin1().constData(), job.row.line, text.toLocal8Bit().constData());
    std::fflush(stdout);
}

void PlanRunner::fail(Job& job, const QString& stage, const QString& error)
{
    job.error = error;
    job.stage = stage;
    finish(job);
}

void PlanRunner::finish(Job& job)
{
    // The device's session ends with the job, as the engine ends the wizard's when it closes.
    if (job.loggedIn) {
        enqueue(job, Step::Logout);
        return;
    }
    complete(job);
}

void PlanRunner::complete(Job& job)
{
    job.done = true;
    job.finishedMs = m_clock.elapsed();
    if (job.started) {
        --m_running;
        ++m_completed;
    }
    if (job.error.isEmpty()) {
        QStringList parts;
        if (job.row.setLan)
            parts.append(QStringLiteral("LAN %1").arg(job.lan));
        if (job.row.setWireless)
            parts.append(QStringLiteral("wireless %1").arg(job.wireless));
        progress(job, QStringLiteral("done: %1").arg(parts.join(QStringLiteral(", "))));
    } else {
        progress(job, QStringLiteral("FAILED (%1): %2").arg(job.stage, job.error));
    }
    startJobs();
    if (m_completed == m_toRun)
        QCoreApplication::postEvent(&m_receiver, new CAppMessage(0, 0, 0));
}

void PlanRunner::startJobs()
{
    for (size_t i = 0; i < m_jobs.size() && m_running < m_apply.jobs; ++i) {
        Job& job = m_jobs[i];
        if (job.started || job.done || !job.error.isEmpty())
            continue;
        job.started = true;
        job.startedMs = m_clock.elapsed();
        ++m_running;
        m_maxRunning = std::max(m_maxRunning, m_running);
        progress(job, QStringLiteral("logging in to %1 at %2").arg(AnsiToText(RecordText(job.device.DevName)), AddrToText(job.device.DevIP)));
        enqueue(job, Step::Login);
    }
}

void PlanRunner::enqueue(Job& job, Step step)
{
    job.step = step;
    m_waiting.append(int(&job - m_jobs.data()));
    // Called from the handlers; the engine is taken once they are done.
    QTimer::singleShot(0, &m_context, [this] { pump(); });
}

void PlanRunner::pump()
{
    while (m_owner < 0 && !m_waiting.isEmpty()) {
        // First come first served, except that a login waits out the gap after the last one.
        const qint64 gapLeft = m_sinceLogin.isValid() ? LOGIN_GAP_MS - m_sinceLogin.elapsed() : 0;
        int pick = -1;
        for (int i = 0; i < m_waiting.size() && pick < 0; ++i) {
            const Step step = m_jobs[size_t(m_waiting[i])].step;
            const bool login = step == Step::Login || step == Step::Relogin
                || (step == Step::Change && !m_jobs[size_t(m_waiting[i])].loggedIn);
            if (!login || gapLeft <= 0)
                pick = i;
        }
        if (pick < 0) {
            if (!m_pumpArmed) {
                m_pumpArmed = true;
                QTimer::singleShot(int(gapLeft), Qt::PreciseTimer, &m_context, [this] {
                    m_pumpArmed = false;
                    pump();
                });
            }
            return;
        }
        Job& job = m_jobs[size_t(m_waiting.takeAt(pick))];
        load(job);
        runStep(job);
    }
}

void PlanRunner::load(const Job& job)
{
    GlobalVar.CurDevice = job.device;
    GlobalVar.Password = job.passwords.value(job.passwordIndex);
    GlobalVar.CurIPConfig = job.curIp;
    GlobalVar.NewIPConfig = job.newIp;
    GlobalVar.CurWlConfig = job.curWl;
    GlobalVar.NewWlConfig = job.newWl;
    std::memcpy(m_engine.DevMACFilter, job.filter, 6);
    m_engine.DevPort = job.port;
    m_engine.LoggedIn = job.loggedIn;
    for (int i = 0; i < m_engine.SocketList.size() && i < m_adapterMacs.size(); ++i) {
        quint8* mac = m_engine.SocketList[i]->MAC;
        std::memcpy(mac, m_adapterMacs[i].constData(), 6);
        // Unicast, locally administered, and never the adapter's own (bit 2 of the first byte
        // turned over); the last two bytes carry the device's number.
        mac[0] = quint8(((mac[0] | 0x02) & 0xFE) ^ 0x04);
        mac[4] = quint8(mac[4] ^ (job.clientNumber >> 8));
        mac[5] = quint8(mac[5] ^ job.clientNumber);
    }
}

void PlanRunner::useAdapterMacs()
{
    for (int i = 0; i < m_engine.SocketList.size() && i < m_adapterMacs.size(); ++i)
        std::memcpy(m_engine.SocketList[i]->MAC, m_adapterMacs[i].constData(), 6);
}

void PlanRunner::save(Job& job)
{
    job.curIp = GlobalVar.CurIPConfig;
    job.newIp = GlobalVar.NewIPConfig;
    job.curWl = GlobalVar.CurWlConfig;
    job.newWl = GlobalVar.NewWlConfig;
    std::memcpy(job.filter, m_engine.DevMACFilter, 6);
    job.port = m_engine.DevPort;
    job.loggedIn = m_engine.LoggedIn;
}

void PlanRunner::expect(Job& job, int kind, int waitMs)
{
    m_owner = int(&job - m_jobs.data());
    m_pendingKind = kind;
    m_guard.start(Timing::ms(waitMs) + GUARD_MARGIN_MS);
}

void PlanRunner::runStep(Job& job)
{
    switch (job.step) {
    case Step::Login:
        m_engine.SendLogin(WAIT_LOGIN);
        expect(job, REQ_LOGIN, WAIT_LOGIN);
        break;
    case Step::ReadConfig:
        // As the login page does: the settings are read at once, so changes start from them.
        m_engine.SendGetConfig(WAIT_GET_CONFIG_AFTER_LOGIN);
        expect(job, REQ_GET_CONFIG, WAIT_GET_CONFIG_AFTER_LOGIN);
        break;
    case Step::Change:
        if (!job.loggedIn) {
            // The device ended the session (connect-timeout event): one fresh login, which uses
            // up the change's retry.
            if (!job.retryAllowed) {
                save(job);
                fail(job, partName(job.change), QStringLiteral("the device ended the session and the fresh login is used up"));
                return;
            }
            job.retryAllowed = false;
            job.logoutFirst = false;
            progress(job, QStringLiteral("the device ended the session; logging in again"));
            job.step = Step::Relogin;
            runStep(job);
            return;
        }
        if (job.change == REQ_IP_SETTING) {
            m_engine.SendIPSetting(WAIT_SET_LAN);
            expect(job, REQ_IP_SETTING, WAIT_SET_LAN);
        } else {
            m_engine.SendWlSetting(WAIT_SET_WIRELESS);
            expect(job, REQ_WL_SETTING, WAIT_SET_WIRELESS);
        }
        break;
    case Step::Relogin:
        if (job.logoutFirst)
            m_engine.SendLogout(WAIT_LOGOUT);
        m_engine.SendLogin(WAIT_LOGIN);
        expect(job, REQ_LOGIN, WAIT_LOGIN);
        break;
    case Step::ReadBack:
        m_engine.SendGetConfig(WAIT_GET_CONFIG_AFTER_CHANGE);
        expect(job, REQ_GET_CONFIG, WAIT_GET_CONFIG_AFTER_CHANGE);
        break;
    case Step::Logout:
        // A logout is never waited for.
        m_engine.SendLogout(WAIT_LOGOUT);
        save(job);
        complete(job);
        break;
    }
}

void PlanRunner::onMessage(const EngineMessage& m)
{
    if ((m.msg != UM_UDP_RESULT && m.msg != UM_UDP_TIMEOUT) || m_owner < 0 || m.wParam != m_pendingKind)
        return;
    finishExchange(m.msg == UM_UDP_TIMEOUT, m.lParam);
}

void PlanRunner::guardExpired()
{
    if (m_owner < 0)
        return;
    // The engine's own timer normally ends every wait first.
    m_engine.TimerWait.stop();
    m_engine.PendingReq = REQ_NONE;
    finishExchange(true, 0);
}

void PlanRunner::finishExchange(bool timeout, qint64 result)
{
    m_guard.stop();
    Job& job = m_jobs[size_t(m_owner)];
    const int records = m_engine.configRecordsRead();
    if (m_pendingKind == REQ_LOGIN)
        m_sinceLogin.start();
    save(job);
    m_owner = -1;
    m_pendingKind = REQ_NONE;
    handle(job, timeout, result, records);
    pump();
}

void PlanRunner::handle(Job& job, bool timeout, qint64 result, int records)
{
    const QString changeName = RequestKindName(job.change);
    const int changeWait = job.change == REQ_IP_SETTING ? WAIT_SET_LAN : WAIT_SET_WIRELESS;
    QString& part = job.change == REQ_IP_SETTING ? job.lan : job.wireless;
    switch (job.step) {
    case Step::Login:
        if (timeout) {
            fail(job, QStringLiteral("login"), QStringLiteral("no answer to the login request within %1 ms").arg(WAIT_LOGIN));
        } else if (result == 0) {
            if (job.passwordIndex + 1 < job.passwords.size()) {
                ++job.passwordIndex;
                progress(job, QStringLiteral("the device refused password %1 of %2; trying the next").arg(job.passwordIndex).arg(job.passwords.size()));
                enqueue(job, Step::Login);
            } else {
                fail(job, QStringLiteral("login"), QStringLiteral("the device refused the login (wrong password?)"));
            }
        } else {
            enqueue(job, Step::ReadConfig);
        }
        break;
    case Step::ReadConfig:
        if (timeout) {
            fail(job, QStringLiteral("get-config"),
                 QStringLiteral("no answer to the configuration read within %1 ms").arg(WAIT_GET_CONFIG_AFTER_LOGIN));
        } else if (records == 0) {
            // Changes would start from the built-in defaults instead of the device's settings.
            fail(job, QStringLiteral("get-config"), QStringLiteral("the device answered the configuration read but sent no settings"));
        } else {
            nextChange(job);
        }
        break;
    case Step::Change:
        if (timeout) {
            if (job.retryAllowed) {
                job.retryAllowed = false;
                job.retried = true;
                job.logoutFirst = true;
                progress(job, QStringLiteral("no answer to the %1 within %2 ms; logging in again and repeating it").arg(changeName).arg(changeWait));
                enqueue(job, Step::Relogin);
            } else {
                part = FAILED;
                fail(job, partName(job.change),
                     QStringLiteral("no answer to the %1 request within %2 ms, also after a fresh login").arg(changeName).arg(changeWait));
            }
        } else if (result == 0) {
            part = REFUSED;
            fail(job, partName(job.change), QStringLiteral("the device refused the %1").arg(changeName));
        } else {
            pauseThenReadBack(job);
        }
        break;
    case Step::Relogin:
        if (timeout || result == 0) {
            part = FAILED;
            fail(job, partName(job.change),
                 timeout ? QStringLiteral("no answer to the fresh login before repeating the %1").arg(changeName)
                         : QStringLiteral("the device refused the fresh login before repeating the %1").arg(changeName));
        } else {
            enqueue(job, Step::Change);
        }
        break;
    case Step::ReadBack:
        if (timeout || records == 0) {
            part = FAILED;
            fail(job, QStringLiteral("get-config"),
                 timeout ? QStringLiteral("the device accepted the %1, but the configuration read that confirms it got no answer within %2 ms")
                               .arg(changeName)
                               .arg(WAIT_GET_CONFIG_AFTER_CHANGE)
                         : QStringLiteral("the device accepted the %1, but the configuration read that confirms it sent no settings").arg(changeName));
            return;
        }
        job.config = configJson(job.curIp, job.curWl);
        if (const QString differs = readBackMismatch(job); !differs.isEmpty()) {
            part = FAILED;
            fail(job, partName(job.change), QStringLiteral("the device accepted the %1 but reads back %2").arg(changeName, differs));
            return;
        }
        part = APPLIED;
        progress(job, QStringLiteral("%1 applied").arg(changeName));
        nextChange(job);
        break;
    case Step::Logout:
        break;
    }
}

void PlanRunner::nextChange(Job& job)
{
    // As the wizard does before editing: the new records start as copies of what the device said.
    job.newIp = job.curIp;
    job.newWl = job.curWl;
    job.config = configJson(job.curIp, job.curWl);
    if (job.row.setLan && job.lan.isEmpty()) {
        ApplyRequestToRecords(job.row.lan, job.newIp, job.newWl);
        // The address page sends nothing when nothing changed.
        if (job.newIp == job.curIp) {
            job.lan = UNCHANGED;
            progress(job, QStringLiteral("LAN settings already as planned; nothing sent"));
            nextChange(job);
            return;
        }
        job.change = REQ_IP_SETTING;
    } else if (job.row.setWireless && job.wireless.isEmpty()) {
        ApplyRequestToRecords(job.row.wireless, job.newIp, job.newWl);
        job.change = REQ_WL_SETTING;
    } else {
        finish(job);
        return;
    }
    job.retryAllowed = true;
    progress(job, QStringLiteral("sending the %1").arg(RequestKindName(job.change)));
    enqueue(job, Step::Change);
}

void PlanRunner::pauseThenReadBack(Job& job)
{
    const int productMs = PAUSE_AFTER_CHANGE;
    progress(job, QStringLiteral("the device accepted the %1; waiting %2 for it to apply them")
                      .arg(RequestKindName(job.change),
                           m_options.settleMs < 0 ? QStringLiteral("%1 s").arg(productMs / 1000) : QStringLiteral("%1 ms").arg(m_options.settleMs)));
    const int index = int(&job - m_jobs.data());
    auto readBack = [this, index] { enqueue(m_jobs[size_t(index)], Step::ReadBack); };
    if (m_options.settleMs < 0)
        Timing::startSingleShot(productMs, &m_context, readBack);
    else
        QTimer::singleShot(m_options.settleMs, Qt::PreciseTimer, &m_context, readBack);
}

// What the device reads back that differs from the change it accepted; empty when it holds it.
// Keys are not compared: the device never reports them.
QString PlanRunner::readBackMismatch(const Job& job) const
{
    QStringList out;
    if (job.change == REQ_IP_SETTING) {
        const SetRequest& want = job.row.lan;
        const IP_CONFIG& got = job.curIp;
        if (got.IP_MODE != (want.dhcp ? 1 : 0))
            out.append(got.IP_MODE ? QStringLiteral("an address obtained automatically") : QStringLiteral("a static address"));
        else if (!want.dhcp
                 && (got.LAN_IP != want.ip.LAN_IP || got.LAN_NETMASK != want.ip.LAN_NETMASK || got.LAN_GATEWAY != want.ip.LAN_GATEWAY))
            out.append(QStringLiteral("%1 mask %2 gateway %3").arg(AddrToText(got.LAN_IP), AddrToText(got.LAN_NETMASK), AddrToText(got.LAN_GATEWAY)));
    } else {
        const SetRequest& want = job.row.wireless;
        const WL_CONFIG& got = job.curWl;
        if (RecordText(got.WL_SSID) != want.ssid)
            out.append(QStringLiteral("SSID \"%1\"").arg(AnsiToText(RecordText(got.WL_SSID))));
        if (got.WL_SECURITY_MODE != want.security)
            out.append(QStringLiteral("security %1").arg(got.WL_SECURITY_MODE));
        else if (want.security == SECURITY_WEP && (got.WL_WEPKEY_LEN != want.wepKeyLength || got.WL_AUTH_MODE != want.auth))
            out.append(QStringLiteral("another WEP key length or authentication"));
        else if (want.security == SECURITY_WPAPSK && (got.WL_WPA_MODE != want.wpaMode || got.WL_WPA_CIPHER != want.wpaCipher))
            out.append(QStringLiteral("another WPA mode or cipher"));
    }
    return out.join(QStringLiteral(", "));
}

QJsonObject PlanRunner::report(const Job& job) const
{
    QJsonObject o{
        {QStringLiteral("line"), job.row.line},
        {QStringLiteral("row"), job.row.number},
        {QStringLiteral("mac"), job.row.macText},
        {QStringLiteral("ok"), job.error.isEmpty()},
    };
    if (job.row.setLan)
        o.insert(QStringLiteral("lan"), job.lan.isEmpty() ? NOT_REACHED : job.lan);
    if (job.row.setWireless)
        o.insert(QStringLiteral("wireless"), job.wireless.isEmpty() ? NOT_REACHED : job.wireless);
    if (!job.error.isEmpty()) {
        o.insert(QStringLiteral("error"), job.error);
        o.insert(QStringLiteral("stage"), job.stage);
    }
    if (job.retried)
        o.insert(QStringLiteral("retried"), true);
    if (job.started) {
        o.insert(QStringLiteral("device"), deviceJson(job.device));
        o.insert(QStringLiteral("started_ms"), job.startedMs);
        o.insert(QStringLiteral("finished_ms"), job.finishedMs);
    }
    if (!job.config.isEmpty())
        o.insert(QStringLiteral("config"), job.config);
    return o;
}

void PlanRunner::summary(const QString& planName) const
{
    int failed = 0;
    for (const Job& job : m_jobs)
        failed += job.error.isEmpty() ? 0 : 1;
    std::printf("\nPlan %s: %d device(s), %d configured, %d failed.\n", planName.toLocal8Bit().constData(), int(m_jobs.size()),
                int(m_jobs.size()) - failed, failed);
    std::printf("%-5s %-17s  %-6s  %-11s  %-11s  %s\n", "LINE", "MAC", "RESULT", "LAN", "WIRELESS", "WHY");
    for (const Job& job : m_jobs) {
        const QString lan = !job.row.setLan ? QStringLiteral("-") : job.lan.isEmpty() ? NOT_REACHED : job.lan;
        const QString wireless = !job.row.setWireless ? QStringLiteral("-") : job.wireless.isEmpty() ? NOT_REACHED : job.wireless;
        const QString why = job.error.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(job.stage, job.error);
        std::printf("%-5d %-17s  %-6s  %-11s  %-11s  %s\n", job.row.line, job.row.macText.toLocal8Bit().constData(),
                    job.error.isEmpty() ? "ok" : "FAILED", lan.toLatin1().constData(), wireless.toLatin1().constData(),
                    why.toLocal8Bit().constData());
    }
    std::fflush(stdout);
}

int PlanRunner::run(const QString& format, QJsonObject& result, QString& error)
{
    // Passwords for rows that name none: those given to qlmctl, in their order, then QLM_PASSWORD;
    // the terminal is asked once when there are none.
    QStringList shared = m_apply.passwords;
    if (qEnvironmentVariableIsSet("QLM_PASSWORD"))
        shared.append(qEnvironmentVariable("QLM_PASSWORD"));
    shared.removeDuplicates();
    bool needShared = false;
    for (const Job& job : m_jobs)
        needShared = needShared || (job.row.error.isEmpty() && job.row.password.isEmpty());
    if (needShared && shared.isEmpty()) {
        QString typed;
        if (Platform::readSecretFromTerminal(QStringLiteral("Password for the devices the plan gives none: "), typed))
            shared.append(typed);
    }

    int sound = 0;
    for (Job& job : m_jobs) {
        if (!job.row.error.isEmpty()) {
            job.error = job.row.error;
            job.stage = QStringLiteral("plan");
        } else if (job.row.password.isEmpty() && shared.isEmpty()) {
            job.error = QStringLiteral("no password: none in the plan, none given with --password or QLM_PASSWORD");
            job.stage = QStringLiteral("plan");
        } else {
            job.passwords = job.row.password.isEmpty() ? shared : QStringList{job.row.password};
            ++sound;
            continue;
        }
        progress(job, QStringLiteral("FAILED (plan): %1").arg(job.error));
    }

    int rc = EXIT_OK;
    if (sound > 0) {
        // One search finds every device of the plan, as the device list page finds them all.
        if (!m_options.json) {
            std::printf("Searching for %d device(s) for %d ms...\n", sound, m_options.discoverWait);
            std::fflush(stdout);
        }
        if (!m_engine.SendDiscover(m_options.discoverWait, true)) {
            const QStringList failures = m_engine.socketFailures();
            const QString why = QStringLiteral("no network adapter could be opened")
                + (failures.isEmpty() ? QString() : QStringLiteral(": ") + failures.join(QStringLiteral("; ")));
            for (Job& job : m_jobs) {
                if (job.error.isEmpty()) {
                    job.error = why;
                    job.stage = QStringLiteral("discover");
                }
            }
            rc = EXIT_NO_ADAPTER;
        } else {
            EngineMessage m;
            m_receiver.waitFor([](const EngineMessage& e) { return e.msg == UM_UDP_TIMEOUT && e.wParam == REQ_DISCOVER; },
                               Timing::ms(m_options.discoverWait) + GUARD_MARGIN_MS, m);
            QList<DEV_INFO> devices;
            m_engine.GetDevices(devices);
            for (const CUDPSocket* socket : std::as_const(m_engine.SocketList))
                m_adapterMacs.append(QByteArray(reinterpret_cast<const char*>(socket->MAC), 6));
            for (Job& job : m_jobs) {
                if (!job.error.isEmpty())
                    continue;
                bool found = false;
                for (const DEV_INFO& d : devices) {
                    if (std::memcmp(d.DevMAC, job.row.mac.constData(), 6) == 0) {
                        job.device = d;
                        found = true;
                        break;
                    }
                }
                if (found) {
                    ++m_toRun;
                    continue;
                }
                job.error = QStringLiteral("no answer to the discovery within %1 ms (not present, off, or out of reach)").arg(m_options.discoverWait);
                job.stage = QStringLiteral("discover");
                job.done = true;
                progress(job, QStringLiteral("FAILED (discover): %1").arg(job.error));
            }
            startJobs();
            while (m_completed < m_toRun) {
                EngineMessage m;
                if (m_receiver.waitFor([](const EngineMessage&) { return true; }, 60000, m))
                    onMessage(m);
            }
        }
    }
    // The last device's session was closed with its job: nothing is left for the engine to end.
    m_engine.LoggedIn = false;
    useAdapterMacs();

    int failed = 0;
    QJsonArray results;
    for (const Job& job : m_jobs) {
        failed += job.error.isEmpty() ? 0 : 1;
        results.append(report(job));
    }
    if (!m_options.json)
        summary(QFileInfo(m_apply.planPath).fileName());
    result.insert(QStringLiteral("ok"), failed == 0);
    result.insert(QStringLiteral("plan"), m_apply.planPath);
    result.insert(QStringLiteral("format"), format);
    result.insert(QStringLiteral("jobs"), m_apply.jobs);
    result.insert(QStringLiteral("most_at_once"), m_maxRunning);
    result.insert(QStringLiteral("devices"), int(m_jobs.size()));
    result.insert(QStringLiteral("succeeded"), int(m_jobs.size()) - failed);
    result.insert(QStringLiteral("failed"), failed);
    result.insert(QStringLiteral("results"), results);
    if (failed > 0) {
        error = QStringLiteral("%1 of %2 device(s) failed").arg(failed).arg(m_jobs.size());
        if (rc == EXIT_OK)
            rc = EXIT_FAILED;
    }
    return rc;
}

} // namespace

int CtlSession::apply(const ApplyOptions& options)
{
    Plan plan;
    QString error;
    if (!LoadPlan(options.planPath, plan, error)) {
        m_result.insert(QStringLiteral("plan"), options.planPath);
        return fail(EXIT_USAGE, error, QStringLiteral("plan"));
    }
    PlanRunner runner(m_engine, m_receiver, m_options, options, plan);
    const int rc = runner.run(plan.format, m_result, m_error);
    if (rc != EXIT_OK && m_error.isEmpty())
        m_error = QStringLiteral("no network adapter could be opened");
    return rc;
}
