/*
 * Simulates one or more network devices that answer a UDP configuration protocol. start opens, for
 * each port, one IPv4 wildcard socket plus one socket for each IPv4 address of each up and allowed
 * interface. handleDatagram checks each received datagram once and then hands it to every device
 * through handleForDevice. There each device deciphers the payload with its own password (discover
 * stays plain), classifies it, and lets decide pick answer, refuse, silent or ignore from
 * SimSettings and its session state; decide may also change the device's working LAN or wireless
 * copy. Replies, delayed or not, leave through the socket matching the request's port and
 * interface, while idle timers and WPS scripts send events to the device's last client; every step
 * is journaled.
 */
#include "tools/devsim/DevSimulator.h"

#include "app/core/Ukeyrules.h"
#include "app/core/Uutility.h"
#include "protocol/Upacket.h"
#include "protocol/Urc4encry.h"

#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Limited-broadcast destination used when a device's reply mode is broadcast.
const QHostAddress BROADCAST(QStringLiteral("255.255.255.255"));

QString endpointText(const QHostAddress& a, quint16 port)
{
    bool v4 = false;
    const quint32 n = a.toIPv4Address(&v4);
    return (v4 ? QHostAddress(n).toString() : a.toString()) + QLatin1Char(':') + QString::number(port);
}

// data is taken by value and ciphered in place, so the caller's array is left as it was. The same
// call deciphers requests and enciphers replies, because the cipher is symmetric.
QByteArray rc4(const QByteArray& key, QByteArray data)
{
    RC4Encrypt(reinterpret_cast<const quint8*>(key.constData()), int(key.size()), reinterpret_cast<quint8*>(data.data()),
               int(data.size()));
    return data;
}

// Thin wrappers that append one encoded record to a payload: raw bytes here, then a single byte,
// then a big-endian 32-bit value.
void addTlv(QByteArray& payload, quint8 type, const QByteArray& value)
{
    payload += TlvRecord(type, value);
}

void addByte(QByteArray& payload, quint8 type, quint8 v)
{
    payload += TlvByte(type, v);
}

void addBE32(QByteArray& payload, quint8 type, quint32 v)
{
    payload += TlvBE32(type, v);
}

// The record types a well-formed request of each operation may carry. A payload deciphered under
// the wrong password is random bytes and almost never passes.
bool typeBelongs(quint8 opcode, quint8 type)
{
    switch (opcode) {
    case OPCODE_LOGIN:
        return type == TLVTYPE_DEV_MAC || type == TLVTYPE_OTHER_AUTH;
    case OPCODE_GET_CONFIG:
        return type == TLVTYPE_OTHER_GETCONFIG;
    case OPCODE_SET_CONFIG:
        // Relies on the LAN types, the SSID to standard-channel types and the security-mode to
        // WPS-PIN types each being numbered consecutively. Any type outside these three ranges
        // makes the whole payload malformed.
        return (type >= TLVTYPE_IP_MODE && type <= TLVTYPE_LAN_GATEWAY) || (type >= TLVTYPE_WL_SSID && type <= TLVTYPE_WL_STD_CH)
            || (type >= TLVTYPE_WL_SECURITY_MODE && type <= TLVTYPE_WL_WPS_PIN);
    // Discover, logout and every other opcode accept no record at all. For them only an empty
    // payload counts as well formed, which handleForDevice allows for discover and logout.
    default:
        return false;
    }
}

// Every record counts two header bytes plus its value, and the total must equal the payload size,
// so leftover bytes the reader did not walk also fail. An empty payload gives zero consumed bytes
// and passes for any opcode unless the reader reports truncation.
bool wellFormed(quint8 opcode, const QByteArray& plain)
{
    CTlvReader r(reinterpret_cast<const quint8*>(plain.constData()), int(plain.size()));
    int consumed = 0;
    while (r.next()) {
        if (!typeBelongs(opcode, r.type()))
            return false;
        consumed += 2 + r.length();
    }
    return !r.truncated() && consumed == plain.size();
}

// The set-configuration request's purpose, from the records it carries.
RequestKind setKind(const QByteArray& plain)
{
    // The first of the four deciding record types wins, so record order matters: a payload with an
    // SSID record before an address-mode record is SetWl. Unknown when none of the four is
    // present.
    CTlvReader r(reinterpret_cast<const quint8*>(plain.constData()), int(plain.size()));
    while (r.next()) {
        switch (r.type()) {
        case TLVTYPE_IP_MODE:
            return RequestKind::SetLan;
        case TLVTYPE_WL_SSID:
            return RequestKind::SetWl;
        case TLVTYPE_WL_WPS_PBC:
            return RequestKind::WpsPbc;
        case TLVTYPE_WL_WPS_PIN:
            return RequestKind::WpsPin;
        default:
            break;
        }
    }
    return RequestKind::Unknown;
}

// Returns only the first record of the type, so later duplicates are ignored; value is left
// untouched when the type is absent.
bool findTlv(const QByteArray& plain, quint8 type, QByteArray& value)
{
    CTlvReader r(reinterpret_cast<const quint8*>(plain.constData()), int(plain.size()));
    while (r.next()) {
        if (r.type() == type) {
            value = r.bytes();
            return true;
        }
    }
    return false;
}

// ~mask + 1 isolates the lowest zero-to-one step. For 0xFFFFFF00 that gives 0x100, and 0x100 &
// 0xFF is 0, so the mask is accepted; for 0xFF00FF00 the result is 0x00FF0000, so it is rejected.
// All ones passes, and zero is excluded explicitly because ~0 + 1 wraps to 0.
bool contiguousMask(quint32 mask)
{
    return mask != 0 && ((~mask + 1) & ~mask) == 0;
}

} // namespace

// Each device gets working copies of its LAN and wireless settings, and the starting values stay
// in settings. Each also gets a single-shot idle timer whose timeout ends the session with a
// connect-timeout event. The captured raw pointer stays valid because the Device lives on the heap
// behind its unique_ptr.
DevSimulator::DevSimulator(const SimSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
{
    for (const DeviceSettings& s : m_settings.devices) {
        auto dev = std::make_unique<Device>();
        dev->settings = s;
        dev->lan = s.lan;
        dev->wireless = s.wireless;
        dev->idleTimer = std::make_unique<QTimer>();
        dev->idleTimer->setSingleShot(true);
        dev->idleTimer->setTimerType(Qt::PreciseTimer);
        Device* raw = dev.get();
        connect(dev->idleTimer.get(), &QTimer::timeout, this, [this, raw] { endSession(*raw, true); });
        m_devices.push_back(std::move(dev));
    }
}

DevSimulator::~DevSimulator() = default;

// The journal is opened first. Interface names are turned into indexes before any port opens,
// because openPort filters by m_allowedIf. The session port is added only when it differs from the
// main port, so no port is bound twice, and the first failure stops start with error set.
bool DevSimulator::start(QString& error)
{
    if (!m_settings.journal.isEmpty() && !m_journal.open(m_settings.journal, error))
        return false;
    for (const QString& name : m_settings.interfaces) {
        const QNetworkInterface nic = QNetworkInterface::interfaceFromName(name);
        if (!nic.isValid()) {
            error = QStringLiteral("no interface named %1").arg(name);
            return false;
        }
        m_allowedIf.insert(nic.index());
    }
    m_ports.append(m_settings.port);
    if (m_settings.sessionPort != 0 && m_settings.sessionPort != m_settings.port)
        m_ports.append(m_settings.sessionPort);
    for (quint16 port : m_ports) {
        if (!openPort(port, error))
            return false;
    }
    return true;
}

// Share and reuse options let the wildcard socket and the per-address sockets bind the same port
// side by side. Only a failed wildcard bind is fatal; per-address binds that fail are skipped. A
// sender whose ifIndex is 0 marks the wildcard socket.
bool DevSimulator::openPort(quint16 port, QString& error)
{
    const auto mode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    // Broadcasts reach only a socket on every address.
    auto* any = new QUdpSocket(this);
    if (!any->bind(QHostAddress(QHostAddress::AnyIPv4), port, mode)) {
        error = QStringLiteral("cannot listen on UDP port %1: %2").arg(port).arg(any->errorString());
        return false;
    }
    m_sockets.append(any);
    m_senders.append({any, QHostAddress(QHostAddress::AnyIPv4), port, 0});
    connect(any, &QUdpSocket::readyRead, this, [this, any, port] { readSocket(any, port, 0); });

    // Answers leave from the device's own address on the link of the request.
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        // Down interfaces, and interfaces outside a non-empty allow list, get no per-address
        // socket.
        if (!(nic.flags() & QNetworkInterface::IsUp))
            continue;
        if (!m_allowedIf.isEmpty() && !m_allowedIf.contains(nic.index()))
            continue;
        for (const QNetworkAddressEntry& e : nic.addressEntries()) {
            if (e.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            auto* s = new QUdpSocket(this);
            if (!s->bind(e.ip(), port, mode)) {
                delete s;
                continue;
            }
            m_sockets.append(s);
            const int index = nic.index();
            m_senders.append({s, e.ip(), port, index});
            connect(s, &QUdpSocket::readyRead, this, [this, s, port, index] { readSocket(s, port, index); });
        }
    }
    return true;
}

// More than three devices collapse to the first two plus a count, so five devices show two names
// and "... (3 more)". The reply mode is read from the first device only.
QString DevSimulator::startMessage() const
{
    QStringList devices;
    for (const auto& d : m_devices)
        devices.append(d->settings.name + QStringLiteral(" ") + MacToText(d->settings.mac.data()));
    if (devices.size() > 3) {
        const int more = int(devices.size()) - 2;
        devices = devices.mid(0, 2);
        devices.append(QStringLiteral("... (%1 more)").arg(more));
    }
    QStringList ports;
    for (quint16 p : m_ports)
        ports.append(QString::number(p));
    const QString where = m_settings.interfaces.isEmpty() ? QStringLiteral("every interface") : m_settings.interfaces.join(QLatin1Char(','));
    const bool unicast = !m_devices.empty() && m_devices.front()->settings.reply == ReplyMode::Unicast;
    return QStringLiteral("qlm-devsim: %1 device(s) [%2] listening on UDP %3 (%4), answering by %5")
        .arg(m_devices.size())
        .arg(devices.join(QStringLiteral(", ")), ports.join(QLatin1Char(',')), where,
             unicast ? QStringLiteral("unicast") : QStringLiteral("broadcast"));
}

// Drains every pending datagram on each readyRead signal, because one signal may stand for several
// datagrams.
void DevSimulator::readSocket(QUdpSocket* socket, quint16 localPort, int ifIndex)
{
    while (socket->hasPendingDatagrams())
        handleDatagram(socket->receiveDatagram(), localPort, ifIndex);
}

QString DevSimulator::interfaceName(int ifIndex) const
{
    // Index 0, used for the wildcard socket and for unknown links, gives an empty name.
    return ifIndex > 0 ? QNetworkInterface::interfaceNameFromIndex(ifIndex) : QString();
}

// Checks against every simulated device, so one device's broadcast reply is not taken as a request
// by another device on the same host.
bool DevSimulator::isOwnMac(const quint8* mac) const
{
    for (const auto& d : m_devices) {
        if (std::memcmp(d->settings.mac.data(), mac, 6) == 0)
            return true;
    }
    return false;
}

void DevSimulator::handleDatagram(const QNetworkDatagram& datagram, quint16 localPort, int socketIfIndex)
{
    if (!datagram.isValid())
        return;
    const QByteArray data = datagram.data();
    Endpoint from;
    from.peer = datagram.senderAddress();
    from.peerPort = quint16(datagram.senderPort());
    // The interface reported with the datagram wins; the socket's own interface is only a
    // fallback, and for the wildcard socket that fallback is 0.
    from.ifIndex = datagram.interfaceIndex() > 0 ? int(datagram.interfaceIndex()) : socketIfIndex;
    from.localPort = localPort;
    const QHostAddress dest = datagram.destinationAddress();

    QJsonObject base{
        {QStringLiteral("from"), endpointText(from.peer, from.peerPort)},
        {QStringLiteral("to"), dest.isNull() ? QStringLiteral("*:%1").arg(localPort) : endpointText(dest, localPort)},
        {QStringLiteral("iface"), interfaceName(from.ifIndex)},
        {QStringLiteral("size"), int(data.size())},
    };
    // Journals a dropped datagram with the fields already in base.
    auto drop = [&](const QString& reason) {
        QJsonObject e = base;
        e.insert(QStringLiteral("dir"), QStringLiteral("drop"));
        e.insert(QStringLiteral("reason"), reason);
        m_journal.write(e);
    };
    // Datagrams from disallowed links are dropped without a journal line.
    if (!m_allowedIf.isEmpty() && !m_allowedIf.contains(from.ifIndex))
        return; // another link: not ours to hear
    const auto* p = reinterpret_cast<const quint8*>(data.constData());
    const PacketFault headerFault = PacketCheckHeader(p, int(data.size()));
    // The header is validated before the sender MAC is read from it. The own-packet test comes
    // before the total-length check, so echoes of the devices' own replies are reported as such.
    if (headerFault != PacketFault::None)
        return drop(QString::fromLatin1(PacketFaultText(headerFault)));
    // On the same host the devices hear what they send themselves.
    if (isOwnMac(PacketSenderMac(p)))
        return drop(QStringLiteral("own packet"));
    if (PacketCheckTotalLength(p, int(data.size())) != PacketFault::None)
        return drop(QString::fromLatin1(PacketFaultText(PacketFault::TotalLength)));
    base.insert(QStringLiteral("opcode"), int(p[PACKET_OFS_OPCODE]));
    base.insert(QStringLiteral("mac"), MacToText(PacketSenderMac(p)));
    // Every device sees each accepted packet and writes its own rx line, since each one deciphers
    // with its own password and decides for itself.
    for (auto& dev : m_devices)
        handleForDevice(*dev, data, from, base);
}

void DevSimulator::handleForDevice(Device& dev, const QByteArray& data, const Endpoint& from, const QJsonObject& rxBase)
{
    const auto* p = reinterpret_cast<const quint8*>(data.constData());
    const quint8 opcode = p[PACKET_OFS_OPCODE];
    MacAddress client;
    std::memcpy(client.data(), p + PACKET_OFS_MAC, 6);
    const QByteArray payload = data.mid(PACKET_HEADER_LEN);

    // Set-configuration stays Unknown here and is classified by setKind after deciphering.
    RequestKind kind = RequestKind::Unknown;
    QByteArray plain;
    switch (opcode) {
    case OPCODE_DISCOVER:
        kind = RequestKind::Discover;
        plain = payload; // discover requests and replies travel in plain
        break;
    case OPCODE_LOGIN:
        kind = RequestKind::Login;
        break;
    case OPCODE_LOGOUT:
        kind = RequestKind::Logout;
        break;
    case OPCODE_GET_CONFIG:
        kind = RequestKind::GetConfig;
        break;
    default:
        break;
    }
    if (opcode != OPCODE_DISCOVER)
        plain = rc4(dev.settings.password, payload);
    if (opcode == OPCODE_SET_CONFIG)
        kind = setKind(plain);
    // Discover and logout may carry an empty payload; typeBelongs accepts no record for them, so
    // only an empty one passes.
    const bool formed = opcode == OPCODE_DISCOVER || opcode == OPCODE_LOGOUT ? plain.isEmpty() || wellFormed(opcode, plain)
                                                                               : wellFormed(opcode, plain);

    QJsonObject rx = rxBase;
    rx.insert(QStringLiteral("dir"), QStringLiteral("rx"));
    rx.insert(QStringLiteral("device"), MacToText(dev.settings.mac.data()));
    rx.insert(QStringLiteral("op"), kindName(kind));
    if (formed)
        rx.insert(QStringLiteral("tlvs"), decodeTlvs(plain));

    Outcome outcome;
    // A non-request is ignored here. A well-formed set-configuration with none of the deciding
    // records still goes to decide, where the session and silence checks run before its default
    // branch ignores it.
    if (kind == RequestKind::Unknown && !(opcode == OPCODE_SET_CONFIG && formed))
        outcome = {QStringLiteral("ignore"), opcode == OPCODE_SET_CONFIG ? QStringLiteral("cannot decipher") : QStringLiteral("not a request"), {}};
    else
        outcome = decide(dev, kind, plain, formed, client);
    rx.insert(QStringLiteral("action"), outcome.action);
    if (!outcome.note.isEmpty())
        rx.insert(QStringLiteral("note"), outcome.note);
    m_journal.write(rx);

    // Only answer and refuse send something; silent and ignore stop after the journal line and
    // touch neither last nor the idle timer.
    if (outcome.action != QLatin1String("answer") && outcome.action != QLatin1String("refuse"))
        return;
    // Any answered or refused request other than discover becomes the event target and restarts
    // the idle timer of an open session. A logout has already closed the session in decide, so its
    // timer is not restarted.
    if (kind != RequestKind::Discover) {
        dev.last = from;
        if (dev.sessionOpen)
            touchSession(dev);
    }
    // Everything the reply needs is captured by value, because with a delay send runs from a timer
    // after this frame is gone.
    const QByteArray replyPayload = outcome.reply;
    const int delay = m_settings.delayFor(kind);
    Device* target = &dev;
    auto send = [this, target, from, opcode, kind, replyPayload] {
        reply(*target, from, opcode, kind, replyPayload);
        // The script starts only when the reply's result byte is nonzero, so refused WPS requests
        // start nothing. It starts after the reply is sent, so the first status follows it by the
        // first step's delay.
        if (kind == RequestKind::WpsPbc || kind == RequestKind::WpsPin) {
            quint8 result = 0;
            QByteArray v;
            if (findTlv(replyPayload, TLVTYPE_OTHER_RESULT, v) && !v.isEmpty())
                result = quint8(v[0]);
            if (result != 0)
                startWps(*target);
        }
        // A kind listed in connectTimeoutOn closes the session right after its reply, including a
        // login that has just opened one.
        if (m_settings.connectTimeoutOn.contains(kind) && target->sessionOpen)
            endSession(*target, true);
    };
    // A zero delay replies synchronously, before readSocket handles the next datagram.
    if (delay > 0)
        QTimer::singleShot(delay, Qt::PreciseTimer, this, send);
    else
        send();
}

DevSimulator::Outcome DevSimulator::decide(Device& dev, RequestKind kind, const QByteArray& plain, bool formed, const MacAddress& client)
{
    const QString answer = QStringLiteral("answer");
    const QString refuse = QStringLiteral("refuse");
    QByteArray result0;
    addByte(result0, TLVTYPE_OTHER_RESULT, 0);

    // Discover carries no result record, so a refused discover stays silent. An answer carries
    // only the device name.
    if (kind == RequestKind::Discover) {
        if (m_settings.silent.contains(kind) || m_settings.refuse.contains(kind))
            return {QStringLiteral("silent"), {}, {}};
        QByteArray name;
        addTlv(name, TLVTYPE_DEV_NAME, dev.settings.name.toLatin1());
        return {answer, {}, name};
    }

    // Login passes neither the session check nor silentAfter and is never counted in answered. A
    // wrong password shows up as an auth record that does not match the fixed text; silent takes
    // priority over refuse in that case too.
    if (kind == RequestKind::Login) {
        QByteArray auth, mac;
        const bool deciphered = formed && findTlv(plain, TLVTYPE_OTHER_AUTH, auth)
            && auth == QByteArray(LOGIN_AUTH_TEXT, LOGIN_AUTH_LEN);
        if (!deciphered) {
            // Another password: the device cannot even tell whom the login is for.
            if (m_settings.silent.contains(kind))
                return {QStringLiteral("silent"), QStringLiteral("cannot decipher"), {}};
            return {refuse, QStringLiteral("cannot decipher"), result0};
        }
        // The login names its target device by MAC; every other device ignores it without a reply.
        if (!findTlv(plain, TLVTYPE_DEV_MAC, mac) || mac.size() != 6 || std::memcmp(mac.constData(), dev.settings.mac.data(), 6) != 0)
            return {QStringLiteral("ignore"), QStringLiteral("login for another device"), {}};
        if (m_settings.silent.contains(kind))
            return {QStringLiteral("silent"), {}, {}};
        if (m_settings.refuse.contains(kind))
            return {refuse, {}, result0};
        // The session is bound to the client's MAC, and a later login from another client takes it
        // over.
        dev.sessionOpen = true;
        dev.sessionClient = client;
        QByteArray ok;
        addByte(ok, TLVTYPE_OTHER_RESULT, 1);
        // The port record is sent only when a session port is configured.
        if (m_settings.sessionPort != 0) {
            ok += TlvBE16(TLVTYPE_OTHER_PORT, m_settings.sessionPort);
        }
        return {answer, {}, ok};
    }

    if (!formed)
        return {QStringLiteral("ignore"), QStringLiteral("cannot decipher"), {}};
    // With sessionCheck on, the request's MAC must be the one that logged in to this device.
    if (m_settings.sessionCheck && !(dev.sessionOpen && dev.sessionClient == client))
        return {QStringLiteral("ignore"), QStringLiteral("no session"), {}};
    if (m_settings.silent.contains(kind))
        return {QStringLiteral("silent"), {}, {}};
    // A device that took a request and then stops answering that kind.
    if (m_settings.silentAfter.contains(kind) && dev.answered.value(kind) >= m_settings.silentAfter.value(kind))
        return {QStringLiteral("silent"), QStringLiteral("silent after %1 answer(s)").arg(m_settings.silentAfter.value(kind)), {}};
    // The count is raised before the refuse check, so refusals use up the silentAfter allowance
    // too. With silentAfter 2 for a kind, the first two requests of that kind are handled and the
    // third goes silent.
    ++dev.answered[kind];
    if (m_settings.refuse.contains(kind))
        return {refuse, {}, result0};

    QByteArray ok;
    addByte(ok, TLVTYPE_OTHER_RESULT, 1);
    QString note;
    switch (kind) {
    case RequestKind::Logout:
        // No event is sent on logout, and the ok reply still goes out afterwards.
        endSession(dev, false);
        return {answer, {}, ok};
    case RequestKind::GetConfig:
        // With emptyConfig the reply holds no records at all, not even a result byte.
        return {answer, m_settings.emptyConfig ? QStringLiteral("empty configuration") : QString(),
                m_settings.emptyConfig ? QByteArray() : configPayload(dev)};
    case RequestKind::SetLan:
        if (!applyLan(dev, plain, note))
            return {refuse, note, result0};
        return {answer, {}, ok};
    case RequestKind::SetWl:
        if (!applyWireless(dev, plain, note))
            return {refuse, note, result0};
        return {answer, {}, ok};
    case RequestKind::WpsPbc:
        // A second push-button request while the script runs is still accepted, but startWps
        // returns at once, so the running script is not restarted.
        return {answer, dev.wpsRunning ? QStringLiteral("WPS already running") : QString(), ok};
    case RequestKind::WpsPin: {
        QByteArray pin;
        findTlv(plain, TLVTYPE_WL_WPS_PIN, pin);
        // A missing PIN record leaves pin empty and is refused as well; only eight ASCII digits
        // pass.
        if (pin.size() != 8 || !std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return {refuse, QStringLiteral("PIN must be eight digits"), result0};
        return {answer, dev.wpsRunning ? QStringLiteral("WPS already running") : QString(), ok};
    }
    default:
        return {QStringLiteral("ignore"), QStringLiteral("not a request"), {}};
    }
}

// Built from the device's working copies in a fixed record order. The WEP key and pass phrase are
// not included.
QByteArray DevSimulator::configPayload(const Device& dev) const
{
    const LanSettings& lan = dev.lan;
    const WirelessSettings& wl = dev.wireless;
    QByteArray p;
    addByte(p, TLVTYPE_IP_MODE, lan.mode);
    addBE32(p, TLVTYPE_LAN_IP, lan.ip);
    addBE32(p, TLVTYPE_LAN_NETMASK, lan.mask);
    addBE32(p, TLVTYPE_LAN_GATEWAY, lan.gateway);
    addTlv(p, TLVTYPE_WL_SSID, wl.ssid);
    addTlv(p, TLVTYPE_WL_CH_LIST, wl.channels);
    addByte(p, TLVTYPE_WL_EXT_CH, wl.extChannel);
    addByte(p, TLVTYPE_WL_STD_CH, wl.stdChannel);
    addByte(p, TLVTYPE_WL_SECURITY_MODE, wl.security);
    addByte(p, TLVTYPE_WL_AUTH_MODE, wl.auth);
    addByte(p, TLVTYPE_WL_WEPKEY_LEN, wl.wepKeyLength);
    addByte(p, TLVTYPE_WL_WEPKEY_INDEX, wl.wepKeyIndex);
    addByte(p, TLVTYPE_WL_WPA_MODE, wl.wpaMode);
    addByte(p, TLVTYPE_WL_WPA_CIPHER, wl.wpaCipher);
    addBE32(p, TLVTYPE_WL_WPS_PIN, wl.wpsPin);
    return p;
}

bool DevSimulator::applyLan(Device& dev, const QByteArray& plain, QString& note)
{
    QByteArray mode, ip, mask, gateway;
    if (!findTlv(plain, TLVTYPE_IP_MODE, mode) || mode.size() != 1) {
        note = QStringLiteral("no address mode");
        return false;
    }
    // Any nonzero mode means automatic, and the stored static address, mask and gateway are kept.
    if (mode[0] != 0) {
        dev.lan.mode = 1;
        return true;
    }
    if (!findTlv(plain, TLVTYPE_LAN_IP, ip) || !findTlv(plain, TLVTYPE_LAN_NETMASK, mask) || !findTlv(plain, TLVTYPE_LAN_GATEWAY, gateway)
        || ip.size() != 4 || mask.size() != 4 || gateway.size() != 4) {
        note = QStringLiteral("static address without address, mask or gateway");
        return false;
    }
    const quint32 a = GetBE32(reinterpret_cast<const quint8*>(ip.constData()));
    const quint32 m = GetBE32(reinterpret_cast<const quint8*>(mask.constData()));
    const quint32 g = GetBE32(reinterpret_cast<const quint8*>(gateway.constData()));
    if (a == 0 || a == 0xFFFFFFFF || (a >> 28) >= 14 || !contiguousMask(m)) {
        note = QStringLiteral("bad address or mask");
        return false;
    }
    if (g != 0 && (g & m) != (a & m)) {
        note = QStringLiteral("gateway outside the subnet");
        return false;
    }
    // Fields change only after every check has passed, so a refused request leaves the LAN
    // settings as they were.
    dev.lan.mode = 0;
    dev.lan.ip = a;
    dev.lan.mask = m;
    dev.lan.gateway = g;
    return true;
}

// Works on a copy and commits it only at the end, so any refusal leaves dev.wireless unchanged.
bool DevSimulator::applyWireless(Device& dev, const QByteArray& plain, QString& note)
{
    WirelessSettings wl = dev.wireless;
    QByteArray v;
    if (!findTlv(plain, TLVTYPE_WL_SSID, v) || v.isEmpty() || v.size() > 32) {
        note = QStringLiteral("SSID must be 1 to 32 characters");
        return false;
    }
    wl.ssid = v;
    // Channel records are optional and keep the current values when absent. A standard channel of
    // 0 skips the check against the device's own channel list.
    if (findTlv(plain, TLVTYPE_WL_STD_CH, v) && v.size() == 1)
        wl.stdChannel = quint8(v[0]);
    if (findTlv(plain, TLVTYPE_WL_EXT_CH, v) && v.size() == 1)
        wl.extChannel = quint8(v[0]);
    if (wl.stdChannel != 0 && !wl.channels.contains(char(wl.stdChannel))) {
        note = QStringLiteral("channel not in the channel list");
        return false;
    }
    if (!findTlv(plain, TLVTYPE_WL_SECURITY_MODE, v) || v.size() != 1 || quint8(v[0]) > 2) {
        note = QStringLiteral("bad security mode");
        return false;
    }
    wl.security = quint8(v[0]);
    // Security 0 only stores the mode, keeping any earlier WEP or WPA fields. WEP needs an
    // authentication mode and a key, and the stored key length is the one the key check reports.
    if (wl.security == 1) {
        QByteArray auth, key;
        if (!findTlv(plain, TLVTYPE_WL_AUTH_MODE, auth) || auth.size() != 1 || quint8(auth[0]) > 2
            || !findTlv(plain, TLVTYPE_WL_WEPKEY, key)) {
            note = QStringLiteral("WEP without authentication or key");
            return false;
        }
        int keyLength = 0;
        if (!KeyAccepted(CheckWepKeyAnyLength(QString::fromLatin1(key), keyLength))) {
            note = QStringLiteral("WEP key must be 5 or 13 characters, or 10 or 26 hex digits");
            return false;
        }
        wl.wepKeyLength = quint8(keyLength);
        wl.auth = quint8(auth[0]);
        wl.wepKey = key;
        if (findTlv(plain, TLVTYPE_WL_WEPKEY_INDEX, v) && v.size() == 1)
            wl.wepKeyIndex = quint8(v[0]);
    } else if (wl.security == 2) {
        QByteArray mode, cipher, psk;
        if (!findTlv(plain, TLVTYPE_WL_WPA_MODE, mode) || mode.size() != 1 || quint8(mode[0]) > 2
            || !findTlv(plain, TLVTYPE_WL_WPA_CIPHER, cipher) || cipher.size() != 1 || quint8(cipher[0]) > 2
            || !findTlv(plain, TLVTYPE_WL_WPA_PSK, psk)) {
            note = QStringLiteral("WPA-PSK without mode, cipher or pass phrase");
            return false;
        }
        if (!KeyAccepted(CheckPskKey(QString::fromLatin1(psk)))) {
            note = QStringLiteral("pass phrase must be 8 to 63 characters or 64 hex digits");
            return false;
        }
        wl.wpaMode = quint8(mode[0]);
        wl.wpaCipher = quint8(cipher[0]);
        wl.psk = psk;
    }
    dev.wireless = wl;
    return true;
}

// Prefers a per-address socket on the request's port and interface, then the first wildcard socket
// on that port, and then the first sender of all. With several addresses on one interface, the one
// bound first wins.
DevSimulator::Sender* DevSimulator::senderFor(const Endpoint& to)
{
    Sender* wildcard = nullptr;
    for (Sender& s : m_senders) {
        if (s.port != to.localPort)
            continue;
        if (s.ifIndex != 0 && s.ifIndex == to.ifIndex)
            return &s;
        if (s.ifIndex == 0 && !wildcard)
            wildcard = &s;
    }
    return wildcard ? wildcard : (m_senders.isEmpty() ? nullptr : &m_senders.first());
}

void DevSimulator::reply(Device& dev, const Endpoint& to, quint8 opcode, RequestKind kind, const QByteArray& plainPayload)
{
    // Only discover replies travel in plain; every other reply, events included, is enciphered
    // with the device's password.
    const QByteArray packet =
        PacketBuild(dev.settings.mac.data(), opcode, opcode == OPCODE_DISCOVER ? plainPayload : rc4(dev.settings.password, plainPayload));

    Sender* sender = senderFor(to);
    const bool unicast = dev.settings.reply == ReplyMode::Unicast;
    // The destination port is always the request's source port, whether the reply goes to the peer
    // or to broadcast.
    const QHostAddress dest = unicast ? to.peer : BROADCAST;
    qint64 written = -1;
    if (sender)
        written = sender->socket->writeDatagram(packet, dest, to.peerPort);

    QJsonObject tx{
        {QStringLiteral("dir"), QStringLiteral("tx")},
        {QStringLiteral("device"), MacToText(dev.settings.mac.data())},
        {QStringLiteral("op"), opcode == OPCODE_EVENT ? QStringLiteral("event") : kindName(kind)},
        {QStringLiteral("opcode"), int(opcode)},
        {QStringLiteral("from"), sender ? endpointText(sender->local, sender->port) : QString()},
        {QStringLiteral("to"), endpointText(dest, to.peerPort)},
        {QStringLiteral("iface"), interfaceName(to.ifIndex)},
        {QStringLiteral("mac"), MacToText(dev.settings.mac.data())},
        {QStringLiteral("tlvs"), decodeTlvs(plainPayload)},
    };
    QByteArray result;
    if (findTlv(plainPayload, TLVTYPE_OTHER_RESULT, result) && result.size() == 1)
        tx.insert(QStringLiteral("result"), int(quint8(result[0])));
    // A short or failed write, or the lack of a sender, is noted in the tx line; nothing is
    // retried.
    if (written != packet.size())
        tx.insert(QStringLiteral("error"), sender ? sender->socket->errorString() : QStringLiteral("no socket"));
    m_journal.write(tx);
}

void DevSimulator::sendEvent(Device& dev, const QByteArray& plainPayload, const QString& what)
{
    // Events go to the endpoint of the device's last answered or refused non-discover request.
    // Until there is one, the event is only journaled as not sent.
    if (!dev.last.valid()) {
        m_journal.write({{QStringLiteral("dir"), QStringLiteral("note")},
                         {QStringLiteral("device"), MacToText(dev.settings.mac.data())},
                         {QStringLiteral("note"), what + QStringLiteral(" not sent: no client yet")}});
        return;
    }
    reply(dev, dev.last, OPCODE_EVENT, RequestKind::Unknown, plainPayload);
}

void DevSimulator::touchSession(Device& dev)
{
    // Each call restarts the countdown from the full timeout; 0 leaves the timer off.
    if (m_settings.connectTimeoutAfterMs > 0)
        dev.idleTimer->start(m_settings.connectTimeoutAfterMs);
}

void DevSimulator::endSession(Device& dev, bool notify)
{
    dev.idleTimer->stop();
    const bool wasOpen = dev.sessionOpen;
    dev.sessionOpen = false;
    // The event goes out only if a session was open, so a timer firing or a repeated call after
    // logout sends nothing.
    if (notify && wasOpen) {
        QByteArray p;
        addTlv(p, TLVTYPE_OTHER_CONNECTTIMEOUT, QByteArray());
        sendEvent(dev, p, QStringLiteral("connect-timeout"));
    }
}

void DevSimulator::startWps(Device& dev)
{
    // A request that arrives while a script runs does not start a second one.
    if (dev.wpsRunning)
        return;
    dev.wpsRunning = true;
    const int generation = ++dev.wpsGeneration;
    Device* target = &dev;
    int at = 0;
    const int steps = int(m_settings.wpsScript.size());
    for (int i = 0; i < steps; ++i) {
        const WpsStep step = m_settings.wpsScript[i];
        // Step delays add up: the default script sends statuses at 100, 300 and 500 ms after the
        // accepting reply.
        at += step.delayMs;
        const bool last = i == steps - 1;
        QTimer::singleShot(at, Qt::PreciseTimer, this, [this, target, generation, step, last] {
            // A timer left over from an earlier run does nothing, because each start bumps the
            // generation.
            if (target->wpsGeneration != generation)
                return;
            QByteArray p;
            addBE32(p, TLVTYPE_OTHER_WPS_STATUS, step.status);
            sendEvent(*target, p, QStringLiteral("WPS status"));
            if (last)
                target->wpsRunning = false;
        });
    }
    // An empty script never sets a last step, so the running flag is cleared here at once.
    if (steps == 0)
        dev.wpsRunning = false;
}

// Ends every device's session; only devices with an open session send the connect-timeout event.
void DevSimulator::sendConnectTimeout()
{
    for (auto& dev : m_devices)
        endSession(*dev, true);
}

// Sends one status event from each device to its last client, whether or not a session is open or
// a script is running; devices with no client yet only journal a note.
void DevSimulator::sendWpsStatus(quint32 status)
{
    for (auto& dev : m_devices) {
        QByteArray p;
        addBE32(p, TLVTYPE_OTHER_WPS_STATUS, status);
        sendEvent(*dev, p, QStringLiteral("WPS status"));
    }
}
