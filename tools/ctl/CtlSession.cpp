/*
 * Drives the engine the way the wizard's pages do, for qlmctl's commands. Each request is sent
 * through the engine, and CtlReceiver, which gets the engine's posted messages, queues them and
 * pumps an event loop until the matching result or time-out arrives or a guard deadline passes.
 * discover, get and set share one path: runDiscovery finds the devices, and chooseAndLogin picks
 * one by MAC, resets the global records, logs in and reads the settings. set then edits the new
 * records, sends them with one retry after a fresh login and confirms with a second read, while
 * WPS requests follow status events to an end state. Every outcome lands in m_result, and a
 * failure also in m_error, through fail.
 */
#include "tools/ctl/CtlSession.h"

#include "protocol/Uformudp.h"
#include "app/core/Uglobalvar.h"
#include "protocol/Uiphelp.h"
#include "protocol/Upacket.h"
#include "app/core/Utiming.h"
#include "app/core/Uwaits.h"
#include "app/core/Uwpsstatus.h"
#include "app/core/Uutility.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkInterface>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// The WPS status values followWps acts on; any other status is recorded and noted, then the wait
// goes on.
constexpr int WPS_IDLE = 1;
constexpr int WPS_FAIL = 2;
constexpr int WPS_START = 3;
constexpr int WPS_CONFIGURED = 34;

// Room left for the engine's own timer to end a wait before the guard gives up.
constexpr int GUARD_MARGIN_MS = 5000;

} // namespace

// Gives the words used for a request kind in notes, errors and the "stage" field; any other kind,
// REQ_NONE among them, becomes "request".
QString RequestKindName(int kind)
{
    switch (kind) {
    case REQ_DISCOVER:
        return QStringLiteral("discover");
    case REQ_LOGIN:
        return QStringLiteral("login");
    case REQ_LOGOUT:
        return QStringLiteral("logout");
    case REQ_IP_SETTING:
        return QStringLiteral("LAN settings");
    case REQ_WL_SETTING:
        return QStringLiteral("wireless settings");
    case REQ_GET_CONFIG:
        return QStringLiteral("configuration read");
    case REQ_WPS_PBC:
        return QStringLiteral("WPS push-button");
    case REQ_WPS_PIN:
        return QStringLiteral("WPS PIN");
    default:
        return QStringLiteral("request");
    }
}

namespace {

// When the device last reported "Start WSC Process"; -1 while it has not. The wizard counts an
// unseen start from the system's tick zero, which on a PC that has run for a while makes an early
// "Idle" a failure; a short-lived command-line run would turn the same rule into a success, so
// here an "Idle" without a start is a failure outright.
qint64 g_wpsStartTick = -1;

} // namespace

// A posted CAppMessage is only queued here, not handled, and a wait in progress is woken so
// waitFor can judge it; every other event goes to QObject as usual.
bool CtlReceiver::event(QEvent* e)
{
    if (CAppMessage* m = CAppMessage::from(e)) {
        m_queue.append({m->msg, int(m->wParam), qint64(m->lParam)});
        if (m_loop)
            m_loop->quit();
        return true;
    }
    return QObject::event(e);
}

// The queue is drained before any waiting, so messages that arrived before the call count too.
// Messages that accept rejects are removed for good, so no later wait sees them. When the deadline
// remains, a nested loop runs until a new message or the remaining time ends it, and the queue is
// drained again. A negative guardMs is treated as 0, which still looks at the queue once before
// returning false.
bool CtlReceiver::waitFor(const std::function<bool(const EngineMessage&)>& accept, int guardMs, EngineMessage& out)
{
    QDeadlineTimer deadline(std::max(0, guardMs));
    for (;;) {
        while (!m_queue.isEmpty()) {
            const EngineMessage m = m_queue.takeFirst();
            if (accept(m)) {
                out = m;
                return true;
            }
        }
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        guard.setTimerType(Qt::PreciseTimer);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        // remainingTime can be 0 just before expiry, so the timer is given at least 1 ms; the loop
        // then ends and the deadline check returns false.
        guard.start(int(std::max<qint64>(1, deadline.remainingTime())));
        // m_loop points at this stack loop only while it runs, so event() never quits a loop that
        // has ended.
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
    }
}

// For LAN, IP_MODE is 1 for DHCP and 0 for static, and the address, mask and gateway are copied
// only for static, so a DHCP request keeps the old addresses in the record. For wireless, the SSID
// and security mode are always copied, then only the fields of the chosen security: a switch to
// SECURITY_WEP writes key length, auth and key but leaves the WPA fields as they were. WPS kinds
// change nothing here.
void ApplyRequestToRecords(const SetRequest& req, IP_CONFIG& ip, WL_CONFIG& wl)
{
    switch (req.kind) {
    case SetRequest::Lan:
        ip.IP_MODE = req.dhcp ? 1 : 0;
        if (!req.dhcp) {
            ip.LAN_IP = req.ip.LAN_IP;
            ip.LAN_NETMASK = req.ip.LAN_NETMASK;
            ip.LAN_GATEWAY = req.ip.LAN_GATEWAY;
        }
        break;
    case SetRequest::Wireless:
        SetRecordText(wl.WL_SSID, req.ssid);
        wl.WL_SECURITY_MODE = req.security;
        if (req.security == SECURITY_WEP) {
            wl.WL_WEPKEY_LEN = req.wepKeyLength;
            wl.WL_AUTH_MODE = req.auth;
            SetRecordText(wl.WL_WEPKEY, req.wepKey);
        } else if (req.security == SECURITY_WPAPSK) {
            wl.WL_WPA_MODE = req.wpaMode;
            wl.WL_WPA_CIPHER = req.wpaCipher;
            SetRecordText(wl.WL_WPA_PSK, req.psk);
        }
        break;
    default:
        break;
    }
}

CtlSession::CtlSession(TFormUDP& engine, CtlReceiver& receiver, const CtlOptions& options)
    : m_engine(engine)
    , m_receiver(receiver)
    , m_options(options)
{
}

void CtlSession::note(const QString& line)
{
    std::fprintf(stderr, "qlmctl: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Stores the message as the one-line error and in the JSON result with the stage that failed, plus
// any WPS status events gathered so far; returns code so callers can end with return fail(...).
int CtlSession::fail(int code, const QString& message, const QString& stage)
{
    m_error = message;
    m_result.insert(QStringLiteral("ok"), false);
    m_result.insert(QStringLiteral("error"), message);
    m_result.insert(QStringLiteral("stage"), stage);
    if (!m_events.isEmpty())
        m_result.insert(QStringLiteral("events"), m_events);
    return code;
}

// The request goes out before the wait begins. The acceptor takes only a result or time-out
// message whose wParam is this kind. The guard is the engine's wait plus GUARD_MARGIN_MS, so the
// engine's own time-out message normally comes first; a guard that runs out counts as a time-out
// with result 0.
CtlSession::Outcome CtlSession::request(int kind, const std::function<void()>& send, int waitMs)
{
    send();
    EngineMessage m;
    const bool got = m_receiver.waitFor(
        [kind](const EngineMessage& e) { return (e.msg == UM_UDP_RESULT || e.msg == UM_UDP_TIMEOUT) && e.wParam == kind; },
        Timing::ms(waitMs) + GUARD_MARGIN_MS, m);
    Outcome o;
    o.timeout = !got || m.msg == UM_UDP_TIMEOUT;
    o.result = got ? m.lParam : 0;
    return o;
}

int CtlSession::runDiscovery(QList<DEV_INFO>& devices)
{
    m_probes.clear();
    // The hook sees every datagram the engine sends; for a discovery probe it records which
    // adapter sent it (address, mask, MAC, interface name) for the report. The size check keeps
    // the opcode read inside the datagram.
    m_engine.setSendHook([this](CUDPSocket* socket, const QByteArray& datagram) {
        if (datagram.size() > PACKET_OFS_OPCODE && quint8(datagram[PACKET_OFS_OPCODE]) == OPCODE_DISCOVER)
            m_probes.append({socket->LocalIP, socket->LocalMask, MacToText(socket->MAC),
                             QNetworkInterface::interfaceNameFromIndex(socket->IfIndex)});
    });
    const bool opened = m_engine.SendDiscover(m_options.discoverWait, true);
    const QStringList failures = m_engine.socketFailures();
    // Only when no socket opened at all is this a failure; adapters that could not be opened
    // beside working ones are just noted.
    if (!opened) {
        m_engine.setSendHook(nullptr);
        const QString why = failures.isEmpty() ? QString() : QStringLiteral(": ") + failures.join(QStringLiteral("; "));
        return fail(EXIT_NO_ADAPTER, QStringLiteral("no network adapter could be opened") + why, QStringLiteral("discover"));
    }
    for (const QString& failure : failures)
        note(QStringLiteral("cannot open %1").arg(failure));
    EngineMessage m;
    // Discovery ends with the engine's time-out message, and the devices that answered are
    // gathered by the engine meanwhile, so the outcome of this wait is not checked and whatever
    // devices the engine holds are read.
    m_receiver.waitFor([](const EngineMessage& e) { return e.msg == UM_UDP_TIMEOUT && e.wParam == REQ_DISCOVER; },
                       Timing::ms(m_options.discoverWait) + GUARD_MARGIN_MS, m);
    // Taken off before anything else is sent, so later requests are not recorded as probes.
    m_engine.setSendHook(nullptr);
    devices.clear();
    m_engine.GetDevices(devices);
    return EXIT_OK;
}

int CtlSession::discover()
{
    QList<DEV_INFO> devices;
    const int rc = runDiscovery(devices);
    if (rc != EXIT_OK)
        return rc;
    m_result = discoveryJson(devices, m_probes);
    m_result.insert(QStringLiteral("ok"), true);
    if (!m_options.json)
        std::printf("%s", discoveryText(devices, m_probes).toLocal8Bit().constData());
    return EXIT_OK;
}

int CtlSession::login()
{
    // A time-out (EXIT_TIMEOUT) and a refusal, result 0 (EXIT_FAILED), end with different exit
    // codes.
    const Outcome o = request(REQ_LOGIN, [this] { m_engine.SendLogin(WAIT_LOGIN); }, WAIT_LOGIN);
    if (o.timeout)
        return fail(EXIT_TIMEOUT, QStringLiteral("no answer to the login request within %1 ms").arg(WAIT_LOGIN), QStringLiteral("login"));
    if (o.result == 0)
        return fail(EXIT_FAILED, QStringLiteral("the device refused the login (wrong password?)"), QStringLiteral("login"));
    return EXIT_OK;
}

int CtlSession::chooseAndLogin(const QByteArray& mac)
{
    QList<DEV_INFO> devices;
    int rc = runDiscovery(devices);
    if (rc != EXIT_OK)
        return rc;
    // Points into devices, which lives until this function returns; it is copied into
    // GlobalVar.CurDevice before that. When one MAC answered twice, the last entry wins.
    const DEV_INFO* chosen = nullptr;
    QStringList found;
    for (const DEV_INFO& d : devices) {
        found.append(MacToText(d.DevMAC));
        if (std::memcmp(d.DevMAC, mac.constData(), 6) == 0)
            chosen = &d;
    }
    if (!chosen)
        return fail(EXIT_NOT_FOUND,
                    QStringLiteral("no device with MAC %1 answered (found: %2)")
                        .arg(MacToText(reinterpret_cast<const quint8*>(mac.constData())),
                             found.isEmpty() ? QStringLiteral("none") : found.join(QStringLiteral(", "))),
                    QStringLiteral("discover"));
    // As the device list page does when a device is chosen.
    GlobalVar.CurDevice = *chosen;
    // All four records are reset so nothing from an earlier device carries into this session's
    // read and edits.
    GlobalVar.ResetIPConfig(GlobalVar.CurIPConfig);
    GlobalVar.ResetIPConfig(GlobalVar.NewIPConfig);
    GlobalVar.ResetWlConfig(GlobalVar.CurWlConfig);
    GlobalVar.ResetWlConfig(GlobalVar.NewWlConfig);
    m_result.insert(QStringLiteral("device"), deviceJson(*chosen));
    note(QStringLiteral("logging in to %1").arg(deviceText(*chosen)));

    rc = login();
    if (rc != EXIT_OK)
        return rc;
    // As the login page does: the settings are read at once, so changes start from them.
    const Outcome cfg = request(REQ_GET_CONFIG, [this] { m_engine.SendGetConfig(WAIT_GET_CONFIG_AFTER_LOGIN); }, WAIT_GET_CONFIG_AFTER_LOGIN);
    // Only a time-out fails here; whether settings came back is judged by configRecordsRead, since
    // an answer can carry no records.
    if (cfg.timeout)
        return fail(EXIT_TIMEOUT, QStringLiteral("no answer to the configuration read within %1 ms").arg(WAIT_GET_CONFIG_AFTER_LOGIN),
                    QStringLiteral("get-config"));
    // get refuses to report without records, since the records would still hold the defaults.
    m_configSent = m_engine.configRecordsRead() > 0;
    return EXIT_OK;
}

int CtlSession::get(const QByteArray& mac)
{
    const int rc = chooseAndLogin(mac);
    if (rc != EXIT_OK)
        return rc;
    // Without a single record the settings held are the built-in defaults, not the device's.
    if (!m_configSent)
        return fail(EXIT_FAILED, QStringLiteral("the device answered the configuration read but sent no settings"), QStringLiteral("get-config"));
    m_result.insert(QStringLiteral("ok"), true);
    m_result.insert(QStringLiteral("config"), configJson(GlobalVar.CurIPConfig, GlobalVar.CurWlConfig));
    if (!m_options.json)
        std::printf("Device    %s\n%s", deviceText(GlobalVar.CurDevice).toLocal8Bit().constData(),
                    configText(GlobalVar.CurIPConfig, GlobalVar.CurWlConfig).toLocal8Bit().constData());
    return EXIT_OK;
}

// settleMs below 0 keeps the product pause, 0 skips it, and a positive value replaces it; the
// positive wait pumps an event loop so engine messages still arrive and are queued.
void CtlSession::pause(int productMs)
{
    if (m_options.settleMs < 0) {
        WaitPumping(quint32(productMs));
        return;
    }
    if (m_options.settleMs == 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(m_options.settleMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Confirms a change by reading the configuration again; success needs an answer with at least one
// record. The result and the printout then show the records the engine holds after that read, with
// any WPS events.
int CtlSession::readBack(const QString& stage)
{
    const Outcome cfg = request(REQ_GET_CONFIG, [this] { m_engine.SendGetConfig(WAIT_GET_CONFIG_AFTER_CHANGE); }, WAIT_GET_CONFIG_AFTER_CHANGE);
    if (cfg.timeout)
        return fail(EXIT_TIMEOUT,
                    QStringLiteral("%1, but the configuration read that confirms it got no answer within %2 ms").arg(stage).arg(WAIT_GET_CONFIG_AFTER_CHANGE),
                    QStringLiteral("get-config"));
    if (m_engine.configRecordsRead() == 0)
        return fail(EXIT_FAILED, QStringLiteral("%1, but the configuration read that confirms it sent no settings").arg(stage),
                    QStringLiteral("get-config"));
    m_result.insert(QStringLiteral("ok"), true);
    m_result.insert(QStringLiteral("config"), configJson(GlobalVar.CurIPConfig, GlobalVar.CurWlConfig));
    if (!m_events.isEmpty())
        m_result.insert(QStringLiteral("events"), m_events);
    if (!m_options.json)
        std::printf("%s.\n%s", stage.toLocal8Bit().constData(), configText(GlobalVar.CurIPConfig, GlobalVar.CurWlConfig).toLocal8Bit().constData());
    return EXIT_OK;
}

int CtlSession::set(const QByteArray& mac, const SetRequest& req)
{
    int rc = chooseAndLogin(mac);
    if (rc != EXIT_OK)
        return rc;
    // As the wizard does before editing: the new records start as copies of what the device said.
    GlobalVar.NewIPConfig = GlobalVar.CurIPConfig;
    GlobalVar.NewWlConfig = GlobalVar.CurWlConfig;
    // wl names the new wireless record; the WPS PIN case writes the client PIN into it too.
    WL_CONFIG& wl = GlobalVar.NewWlConfig;

    // Each case picks the request kind, its wait and its send call; the shared retry loop below
    // uses them.
    int kind = REQ_NONE;
    int wait = 0;
    std::function<void()> send;
    switch (req.kind) {
    case SetRequest::Lan:
        ApplyRequestToRecords(req, GlobalVar.NewIPConfig, wl);
        // The address page sends nothing when nothing changed.
        if (GlobalVar.NewIPConfig == GlobalVar.CurIPConfig) {
            // E.g. a static request whose mode, address, mask and gateway equal the device's makes
            // the records equal, so nothing is sent and the result says "unchanged".
            m_result.insert(QStringLiteral("ok"), true);
            m_result.insert(QStringLiteral("unchanged"), true);
            m_result.insert(QStringLiteral("config"), configJson(GlobalVar.CurIPConfig, GlobalVar.CurWlConfig));
            if (!m_options.json)
                std::printf("The device already has these LAN settings; nothing was sent.\n");
            return EXIT_OK;
        }
        kind = REQ_IP_SETTING;
        wait = WAIT_SET_LAN;
        send = [this] { m_engine.SendIPSetting(WAIT_SET_LAN); };
        break;
    case SetRequest::Wireless:
        // Unlike LAN, wireless settings are sent even when they equal what the device has.
        ApplyRequestToRecords(req, GlobalVar.NewIPConfig, wl);
        kind = REQ_WL_SETTING;
        wait = WAIT_SET_WIRELESS;
        send = [this] { m_engine.SendWlSetting(WAIT_SET_WIRELESS); };
        break;
    case SetRequest::WpsPbc:
        // WpsMethod is 1 for push-button and 0 for PIN, set before the request goes out.
        GlobalVar.WpsMethod = 1;
        kind = REQ_WPS_PBC;
        wait = WAIT_WPS;
        send = [this] { m_engine.SendWPSPBC(WAIT_WPS); };
        break;
    case SetRequest::WpsPin:
        GlobalVar.WpsMethod = 0;
        wl.WL_WPS_CLIENT_PIN = req.pin;
        kind = REQ_WPS_PIN;
        wait = WAIT_WPS;
        send = [this] { m_engine.SendWPSPIN(WAIT_WPS); };
        break;
    }

    // One logout and fresh login when the open session's request goes unanswered, as the pages do.
    // A session the device has already ended (connect-timeout event) is opened again first, and
    // that login uses up the retry.
    bool firstAttempt = true;
    // The engine clears LoggedIn when the device ends the session after chooseAndLogin; that case
    // logs in first and gives up the retry.
    if (!m_engine.LoggedIn) {
        note(QStringLiteral("the device ended the session; logging in again"));
        firstAttempt = false;
        rc = login();
        if (rc != EXIT_OK)
            return rc;
    }
    // Trace: first time-out, then logout, login and a repeat; a second time-out ends with
    // EXIT_TIMEOUT. A refusal (result 0) fails at once, with no retry.
    for (;;) {
        const Outcome o = request(kind, send, wait);
        if (!o.timeout) {
            if (o.result == 0)
                return fail(EXIT_FAILED, QStringLiteral("the device refused the %1").arg(RequestKindName(kind)), RequestKindName(kind));
            break;
        }
        if (!firstAttempt)
            return fail(EXIT_TIMEOUT, QStringLiteral("no answer to the %1 request within %2 ms, also after a fresh login").arg(RequestKindName(kind)).arg(wait),
                        RequestKindName(kind));
        firstAttempt = false;
        note(QStringLiteral("no answer to the %1 request within %2 ms; logging in again and repeating it").arg(RequestKindName(kind)).arg(wait));
        m_result.insert(QStringLiteral("retried"), true);
        // The logout is sent with wait 0 and its answer is not awaited.
        m_engine.SendLogout(0);
        rc = login();
        if (rc != EXIT_OK)
            return rc;
    }

    // An accepted WPS request has only started; its outcome comes from status events.
    if (kind == REQ_WPS_PBC || kind == REQ_WPS_PIN) {
        return followWps();
    }
    note(QStringLiteral("the device accepted the %1; waiting for it to apply them").arg(RequestKindName(kind)));
    // The pause gives the device time to apply the settings before the read that confirms them.
    pause(PAUSE_AFTER_CHANGE);
    return readBack(QStringLiteral("The device accepted the %1").arg(RequestKindName(kind)));
}

// One deadline of WPS_OUTCOME_LIMIT covers the whole follow; each status is added to m_events for
// the result. Idle counts as success only after a Start and at most WPS_IDLE_AFTER_START_LIMIT
// after the latest one; Fail fails, and Configured succeeds after its own pause.
int CtlSession::followWps()
{
    note(QStringLiteral("the device accepted the WPS request; following its status"));
    // Status events are taken from the accepted request on, for at most three minutes.
    QDeadlineTimer limit(Timing::ms(WPS_OUTCOME_LIMIT));
    for (;;) {
        EngineMessage m;
        // Each wait gets only what remains of the overall limit, so skipped non-WPS events do not
        // extend it.
        if (!m_receiver.waitFor([](const EngineMessage& e) { return e.msg == UM_UDP_EVENT; }, int(limit.remainingTime()), m))
            return fail(EXIT_TIMEOUT, QStringLiteral("WPS did not finish within %1 s").arg(WPS_OUTCOME_LIMIT / 1000), QStringLiteral("wps"));
        if (m.wParam != int(UDP_EVENT_WPS_STATUS))
            continue;
        const qint64 status = m.lParam;
        m_events.append(QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("text"), WpsStatusText(status)}});
        note(QStringLiteral("WPS status %1: %2").arg(status).arg(WpsStatusText(status)));
        switch (status) {
        case WPS_START:
            // A later Start overwrites this, so the Idle limit is measured from the latest Start.
            g_wpsStartTick = Timing::tickCount();
            break;
        case WPS_IDLE:
            if (g_wpsStartTick < 0)
                return fail(EXIT_FAILED, QStringLiteral("WPS went idle without having started"), QStringLiteral("wps"));
            if (quint64(Timing::tickCount() - g_wpsStartTick) > quint64(WPS_IDLE_AFTER_START_LIMIT))
                return fail(EXIT_FAILED, QStringLiteral("WPS went idle more than %1 s after it started").arg(WPS_IDLE_AFTER_START_LIMIT / 1000),
                            QStringLiteral("wps"));
            pause(PAUSE_AFTER_CHANGE);
            return readBack(QStringLiteral("WPS finished (Idle)"));
        case WPS_FAIL:
            return fail(EXIT_FAILED, QStringLiteral("WPS failed: %1").arg(WpsStatusText(status)), QStringLiteral("wps"));
        case WPS_CONFIGURED:
            pause(PAUSE_AFTER_WPS_CONFIGURED);
            return readBack(QStringLiteral("WPS finished (Configured)"));
        default:
            break;
        }
    }
}
