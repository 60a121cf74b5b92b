#include "protocol/Uformudp.h"

#include "app/core/Udebug.h"
#include "protocol/Uadaptertable.h"
#include "protocol/Uiphelp.h"
#include "protocol/Ulogrepeat.h"
#include "app/core/Umsgbox.h"
#include "protocol/Upacket.h"
#include "protocol/Urc4encry.h"
#include "app/core/Utiming.h"
#include "app/core/Uutility.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

TFormUDP* FormUDP = nullptr;

namespace {

const char BROADCAST_ADDRESS[] = "255.255.255.255";

bool sameMac(const quint8* a, const quint8* b)
{
    return std::memcmp(a, b, 6) == 0;
}

// Walks the records of a packet whose total length was checked against its header. A record cut
// short ends the walk; what was handled before it stays in effect.
template <typename Handler>
void walkTlvs(const quint8* packet, Handler handle)
{
    CTlvReader reader(packet + PACKET_HEADER_LEN, PacketPayloadLength(packet));
    while (reader.next())
        handle(reader);
    if (reader.truncated())
        LogPrintf("  not enough bytes in buffer");
}

QByteArray logText(const QString& text)
{
    return TextToAnsi(text);
}

quint64 macKey(const quint8* mac)
{
    quint64 key = 0;
    for (int i = 0; i < 6; ++i)
        key = (key << 8) | mac[i];
    return key;
}

} // namespace

TFormUDP::TFormUDP(QObject* parent)
    : QObject(parent)
{
    FormUDP = this;
    TimerWait.setSingleShot(true);
    connect(&TimerWait, &QTimer::timeout, this, &TFormUDP::TimerWaitTimer);
    std::memset(DevMACFilter, 0xFF, sizeof DevMACFilter);
    DevPort = UDP_DEVICE_PORT;
    quint32 address = 0, netmask = 0, gateway = 0;
    if (!IPHelp().FindAdapter(address, netmask, gateway, OwnMAC)) {
        std::srand(unsigned(std::time(nullptr)));
        for (quint8& b : OwnMAC)
            b = quint8(std::rand());
    }
    m_rxBuffer.resize(UDP_RECEIVE_BUFFER);
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setTimerType(Qt::PreciseTimer);
    m_holdTimer.setInterval(1);
    connect(&m_holdTimer, &QTimer::timeout, this, &TFormUDP::takeReceived);
    // Runs on the reader thread: the datagrams are taken on this object's own thread.
    m_reader = std::make_unique<CUDPReader>([this] { QMetaObject::invokeMethod(this, &TFormUDP::takeReceived, Qt::QueuedConnection); });
}

TFormUDP::~TFormUDP()
{
    *m_alive = false;
    CloseSockets();
    ClearDevices();
    LogRepeatedFlush();
    if (FormUDP == this)
        FormUDP = nullptr;
}

bool TFormUDP::event(QEvent* e)
{
    if (CAppMessage* m = CAppMessage::from(e)) {
        if (m->msg == UM_UDP_SOCKET) {
            CUDPSocket* socket = reinterpret_cast<CUDPSocket*>(m->lParam);
            if (m->wParam == 1 && SocketList.contains(socket))
                UDPSocketRead(socket);
            return true;
        }
    }
    return QObject::event(e);
}

void TFormUDP::setSendHook(SendHook hook)
{
    m_sendHook = std::move(hook);
}

namespace {

QString noAdapterText()
{
    return QStringLiteral("no adapter with an IPv4 address");
}

} // namespace

// ---- discovery and device table --------------------------------------------------------------

bool TFormUDP::SendDiscover(int wait, bool reset)
{
    LogPrintf("TFormUDP::SendDiscover()");
    if (reset) {
        CloseSockets();
        ClearDevices();
        CIPHelp::FlushAddressCache();
        if (!OpenSockets()) {
            LogPrintf("TFormUDP::SendDiscover() FAIL init interface");
            // Adapters that are there but whose sockets could not be opened (another program
            // holding the client port, for one): the user is told why, below the usual text.
            QString text = MessageText(Msg::ER_Ethr_Interface);
            QStringList reasons = m_socketFailures;
            reasons.removeAll(noAdapterText());
            if (!reasons.isEmpty())
                text += QStringLiteral("\n\n") + reasons.join(QLatin1Char('\n'));
            AppMessageBox(text, GlobalVar.AppTitle, MB_OK);
            return false;
        }
    }
    // Every device may answer a discovery, even after a session had narrowed the filter.
    std::memset(DevMACFilter, 0xFF, sizeof DevMACFilter);
    DevPort = UDP_DEVICE_PORT;
    quint8 packet[UDP_DISCOVER_BUFFER] = {};
    BuildHeader(packet);
    packet[PACKET_OFS_OPCODE] = OPCODE_DISCOVER;
    sendRequest(packet, PACKET_HEADER_LEN, REQ_DISCOVER, wait);
    return true;
}

void TFormUDP::ClearDevices()
{
    DevList.clear();
    m_knownMacs.clear();
}

bool TFormUDP::knownDevice(const quint8* mac)
{
    // The table is public (tests and tools fill or empty it): the index follows it when they did.
    if (m_knownMacs.size() != size_t(DevList.size())) {
        m_knownMacs.clear();
        for (const DEV_INFO& known : std::as_const(DevList))
            m_knownMacs.insert(macKey(known.DevMAC));
    }
    return m_knownMacs.count(macKey(mac)) != 0;
}

void TFormUDP::GetDevices(QList<DEV_INFO>& list) const
{
    list.append(DevList);
}

void TFormUDP::RecvDiscover(const quint8* packet, const QString& address, CUDPSocket* socket, quint16 port)
{
    Q_UNUSED(port);
    LogPrintf("TFormUDP::RecvDiscover()");
    if (PendingReq != REQ_DISCOVER) {
        LogPrintf("  ignore data");
        return;
    }
    if (knownDevice(PacketSenderMac(packet))) {
        LogPrintf("  already exist");
        return;
    }
    // Beyond tens of thousands of answering MACs it is a flood, not a site: the table, and the list
    // the page fills from it in one go, stop at a size still filled without keeping the user waiting.
    if (DevList.size() >= MAX_DEVICES) {
        LogRepeated("  device table full");
        return;
    }
    DEV_INFO info;
    std::memset(&info, 0, sizeof info);
    bool isDevice = false;
    walkTlvs(packet, [&](const CTlvReader& tlv) {
        isDevice = true;
        if (tlv.type() == TLVTYPE_DEV_NAME) {
            // A longer name is cut to what the record holds.
            SetRecordText(info.DevName, tlv.bytes());
            LogPrintf("  DevName=%s", info.DevName);
        }
    });
    if (!isDevice)
        return;
    if (socket) {
        info.AdapterIP = TextToAddr(socket->LocalIP);
        info.AdapterMask = TextToAddr(socket->LocalMask);
    }
    info.DevIP = TextToAddr(address);
    std::memcpy(info.DevMAC, PacketSenderMac(packet), 6);
    DevList.append(info);
    m_knownMacs.insert(macKey(info.DevMAC));
}

// ---- session requests ------------------------------------------------------------------------

bool TFormUDP::SendLogin(int wait)
{
    LogPrintf("TFormUDP::SendLogin()");
    DevPort = UDP_DEVICE_PORT;
    quint8 packet[UDP_REQUEST_BUFFER] = {};
    BuildHeader(packet);
    CTlvWriter tlv(packet, sizeof packet);
    tlv.add(TLVTYPE_DEV_MAC, GlobalVar.CurDevice.DevMAC, 6);
    tlv.add(TLVTYPE_OTHER_AUTH, LOGIN_AUTH_TEXT, LOGIN_AUTH_LEN);
    packet[PACKET_OFS_OPCODE] = OPCODE_LOGIN;
    sendRequest(packet, tlv.totalSize(), REQ_LOGIN, wait);
    return true;
}

bool TFormUDP::SendLogout(int wait)
{
    LogPrintf("TFormUDP::SendLogout()");
    quint8 packet[UDP_REQUEST_BUFFER] = {};
    BuildHeader(packet);
    packet[PACKET_OFS_OPCODE] = OPCODE_LOGOUT;
    sendRequest(packet, PACKET_HEADER_LEN, REQ_LOGOUT, wait);
    if (wait <= 0)
        LoggedIn = false;
    return true;
}

bool TFormUDP::SendGetConfig(int wait)
{
    LogPrintf("TFormUDP::SendGetConfig()");
    quint8 packet[UDP_REQUEST_BUFFER] = {};
    BuildHeader(packet);
    CTlvWriter tlv(packet, sizeof packet);
    tlv.addByte(TLVTYPE_OTHER_GETCONFIG, 0);
    packet[PACKET_OFS_OPCODE] = OPCODE_GET_CONFIG;
    sendRequest(packet, tlv.totalSize(), REQ_GET_CONFIG, wait);
    return true;
}

bool TFormUDP::SendIPSetting(int wait)
{
    LogPrintf("TFormUDP::SendIPSetting()");
    const IP_CONFIG& config = GlobalVar.NewIPConfig;
    quint8 packet[UDP_REQUEST_BUFFER] = {};
    BuildHeader(packet);
    CTlvWriter tlv(packet, sizeof packet);
    if (config.IP_MODE != 0) {
        tlv.addByte(TLVTYPE_IP_MODE, 1);
    } else {
        tlv.addByte(TLVTYPE_IP_MODE, 0);
        tlv.addBE32(TLVTYPE_LAN_IP, config.LAN_IP);
        tlv.addBE32(TLVTYPE_LAN_NETMASK, config.LAN_NETMASK);
        tlv.addBE32(TLVTYPE_LAN_GATEWAY, config.LAN_GATEWAY);
    }
    packet[PACKET_OFS_OPCODE] = OPCODE_SET_CONFIG;
    sendRequest(packet, tlv.totalSize(), REQ_IP_SETTING, wait);
    return true;
}

bool TFormUDP::SendWlSetting(int wait)
{
    LogPrintf("TFormUDP::SendWlSetting()");
    const WL_CONFIG& config = GlobalVar.NewWlConfig;
    quint8 packet[UDP_REQUEST_BUFFER] = {};
    BuildHeader(packet);
    CTlvWriter tlv(packet, sizeof packet);
    tlv.addText(TLVTYPE_WL_SSID, RecordText(config.WL_SSID));
    tlv.addByte(TLVTYPE_WL_STD_CH, config.WL_STD_CH);
    if (config.WL_STD_CH != 0)
        tlv.addByte(TLVTYPE_WL_EXT_CH, config.WL_EXT_CH);
    tlv.addByte(TLVTYPE_WL_SECURITY_MODE, quint8(config.WL_SECURITY_MODE));
    if (config.WL_SECURITY_MODE == SECURITY_WEP) {
        tlv.addByte(TLVTYPE_WL_AUTH_MODE, quint8(config.WL_AUTH_MODE));
        tlv.addText(TLVTYPE_WL_WEPKEY, RecordText(config.WL_WEPKEY));
        tlv.addByte(TLVTYPE_WL_WEPKEY_INDEX, 0);
    } else if (config.WL_SECURITY_MODE == SECURITY_WPAPSK) {
        tlv.addByte(TLVTYPE_WL_WPA_MODE, quint8(config.WL_WPA_MODE));
        tlv.addByte(TLVTYPE_WL_WPA_CIPHER, quint8(config.WL_WPA_CIPHER));
        tlv.addText(TLVTYPE_WL_WPA_PSK, RecordText(config.WL_WPA_PSK));
    }
    packet[PACKET_OFS_OPCODE] = OPCODE_SET_CONFIG;
    sendRequest(packet, tlv.totalSize(), REQ_WL_SETTING, wait);
    return true;
}

bool TFormUDP::SendWPSPBC(int wait)
{
    LogPrintf("TFormUDP::SendWPSPBC()");
    quint8 packet[UDP_REQUEST_BUFFER] = {};
    BuildHeader(packet);
    CTlvWriter tlv(packet, sizeof packet);
    tlv.add(TLVTYPE_WL_WPS_PBC, nullptr, 0);
    packet[PACKET_OFS_OPCODE] = OPCODE_SET_CONFIG;
    sendRequest(packet, tlv.totalSize(), REQ_WPS_PBC, wait);
    return true;
}

bool TFormUDP::SendWPSPIN(int wait)
{
    LogPrintf("TFormUDP::SendWPSPIN()");
    quint8 packet[UDP_REQUEST_BUFFER] = {};
    BuildHeader(packet);
    CTlvWriter tlv(packet, sizeof packet);
    char pin[16];
    const int n = std::snprintf(pin, sizeof pin, "%08d", int(GlobalVar.NewWlConfig.WL_WPS_CLIENT_PIN));
    tlv.add(TLVTYPE_WL_WPS_PIN, pin, std::max(0, std::min(n, int(sizeof pin) - 1)));
    packet[PACKET_OFS_OPCODE] = OPCODE_SET_CONFIG;
    sendRequest(packet, tlv.totalSize(), REQ_WPS_PIN, wait);
    return true;
}

void TFormUDP::sendRequest(quint8* packet, int size, int kind, int wait)
{
    PendingReq = kind;
    SendPacket(packet, size);
    if (wait > 0) {
        Timing::setInterval(TimerWait, wait);
        TimerWait.start();
    } else {
        // Nothing is awaited; a wait still running for an earlier request runs on.
        PendingReq = REQ_NONE;
    }
}

void TFormUDP::stopWait()
{
    TimerWait.stop();
    PendingReq = REQ_NONE;
}

int TFormUDP::readResult(const quint8* packet, quint16* port)
{
    int result = 0;
    walkTlvs(packet, [&](const CTlvReader& tlv) {
        quint8 b = 0;
        quint16 p = 0;
        if (tlv.type() == TLVTYPE_OTHER_RESULT && tlv.byteValue(b)) {
            result = b;
            LogPrintf("  Result=%d", result);
        } else if (port && tlv.type() == TLVTYPE_OTHER_PORT && tlv.be16Value(p)) {
            *port = p;
            LogPrintf("  Port=%d", int(p));
        }
    });
    return result;
}

void TFormUDP::RecvLogin(const quint8* packet, const QString& address, CUDPSocket* socket, quint16 port)
{
    Q_UNUSED(address);
    Q_UNUSED(socket);
    Q_UNUSED(port);
    LogPrintf("TFormUDP::RecvLogin()");
    // Before a session exists every device passes the receive checks, and a device that cannot
    // decipher the request answers it with a refusal: only the chosen device's answer counts.
    if (PendingReq != REQ_LOGIN || !sameMac(PacketSenderMac(packet), GlobalVar.CurDevice.DevMAC)) {
        LogPrintf("  ignore data");
        return;
    }
    stopWait();
    quint16 devPort = DevPort;
    const int result = readResult(packet, &devPort);
    DevPort = devPort;
    LoggedIn = result != 0;
    if (result != 0)
        std::memcpy(DevMACFilter, PacketSenderMac(packet), 6);
    PostToMainWindow(UM_UDP_RESULT, REQ_LOGIN, result);
}

void TFormUDP::RecvLogout(const quint8* packet, const QString& address, CUDPSocket* socket, quint16 port)
{
    Q_UNUSED(address);
    Q_UNUSED(socket);
    Q_UNUSED(port);
    LogPrintf("TFormUDP::RecvLogout()");
    if (PendingReq != REQ_LOGOUT) {
        LogPrintf("  ignore data");
        return;
    }
    stopWait();
    const int result = readResult(packet);
    // A refused logout leaves the session open.
    LoggedIn = result == 0;
    PostToMainWindow(UM_UDP_RESULT, REQ_LOGOUT, result);
}

void TFormUDP::RecvGetConfig(const quint8* packet, const QString& address, CUDPSocket* socket, quint16 port)
{
    Q_UNUSED(address);
    Q_UNUSED(socket);
    Q_UNUSED(port);
    LogPrintf("TFormUDP::RecvGetConfig()");
    if (PendingReq != REQ_GET_CONFIG) {
        LogPrintf("  ignore data");
        return;
    }
    stopWait();
    m_configRecords = 0;
    IP_CONFIG& ip = GlobalVar.CurIPConfig;
    WL_CONFIG& wl = GlobalVar.CurWlConfig;
    // A record shorter than its value's width is taken as absent: the field keeps its value.
    walkTlvs(packet, [&](const CTlvReader& tlv) {
        quint8 b = 0;
        quint32 v = 0;
        switch (tlv.type()) {
        case TLVTYPE_IP_MODE:
            if (tlv.byteValue(b)) {
                ip.IP_MODE = b != 0 ? 1 : 0;
                ++m_configRecords;
                LogPrintf("  IP_MODE=%d", int(ip.IP_MODE));
            }
            break;
        case TLVTYPE_LAN_IP:
            if (tlv.be32Value(v)) {
                ip.LAN_IP = v;
                ++m_configRecords;
                LogPrintf("  LAN_IP=%X", unsigned(v));
            }
            break;
        case TLVTYPE_LAN_NETMASK:
            if (tlv.be32Value(v)) {
                ip.LAN_NETMASK = v;
                ++m_configRecords;
                LogPrintf("  LAN_NETMASK=%X", unsigned(v));
            }
            break;
        case TLVTYPE_LAN_GATEWAY:
            if (tlv.be32Value(v)) {
                ip.LAN_GATEWAY = v;
                ++m_configRecords;
                LogPrintf("  LAN_GATEWAY=%X", unsigned(v));
            }
            break;
        case TLVTYPE_WL_SSID:
            // A longer SSID is cut to what the record holds.
            SetRecordText(wl.WL_SSID, tlv.bytes());
            ++m_configRecords;
            LogPrintf("  WL_SSID=%s", wl.WL_SSID);
            break;
        case TLVTYPE_WL_CH_LIST: {
            std::memset(wl.WL_CH_LIST, 0, sizeof wl.WL_CH_LIST);
            std::memcpy(wl.WL_CH_LIST, tlv.value(), size_t(tlv.length())); // at most 255 and a terminator
            QByteArray channels;
            for (int i = 0; i < tlv.length(); ++i)
                channels += ' ' + QByteArray::number(tlv.value()[i]);
            ++m_configRecords;
            LogPrintf("  WL_CH_LIST=(%d) %s", tlv.length(), channels.constData());
            break;
        }
        case TLVTYPE_WL_EXT_CH:
            if (tlv.byteValue(b)) {
                wl.WL_EXT_CH = b;
                ++m_configRecords;
                LogPrintf("  WL_EXT_CH=%d", int(b));
            }
            break;
        case TLVTYPE_WL_STD_CH:
            if (tlv.byteValue(b)) {
                wl.WL_STD_CH = b;
                ++m_configRecords;
                LogPrintf("  WL_STD_CH=%d", int(b));
            }
            break;
        case TLVTYPE_WL_SECURITY_MODE:
            if (tlv.byteValue(b)) {
                wl.WL_SECURITY_MODE = b;
                ++m_configRecords;
                LogPrintf("  WL_SECURITY_MODE=%d", int(b));
            }
            break;
        case TLVTYPE_WL_AUTH_MODE:
            if (tlv.byteValue(b)) {
                wl.WL_AUTH_MODE = b;
                ++m_configRecords;
                LogPrintf("  WL_AUTH_MODE=%d", int(b));
            }
            break;
        case TLVTYPE_WL_WEPKEY_LEN:
            if (tlv.byteValue(b)) {
                wl.WL_WEPKEY_LEN = b;
                ++m_configRecords;
                LogPrintf("  WL_WEPKEY_LEN=%d", int(b));
            }
            break;
        case TLVTYPE_WL_WEPKEY_INDEX:
            if (tlv.byteValue(b)) {
                ++m_configRecords;
                LogPrintf("  WL_WEPKEY_INDEX=%d", int(b));
            }
            break;
        case TLVTYPE_WL_WPA_MODE:
            if (tlv.byteValue(b)) {
                wl.WL_WPA_MODE = b;
                ++m_configRecords;
                LogPrintf("  WL_WPA_MODE=%d", int(b));
            }
            break;
        case TLVTYPE_WL_WPA_CIPHER:
            if (tlv.byteValue(b)) {
                wl.WL_WPA_CIPHER = b;
                ++m_configRecords;
                LogPrintf("  WL_WPA_CIPHER=%d", int(b));
            }
            break;
        case TLVTYPE_WL_WPS_PIN:
            if (tlv.be32Value(v)) {
                wl.WL_WPS_PIN = v;
                ++m_configRecords;
                LogPrintf("  WL_WPS_PIN=0x%08X", unsigned(v));
            }
            break;
        default:
            LogPrintf("  TLV=0x%X", unsigned(tlv.type()));
            break;
        }
    });
    PostToMainWindow(UM_UDP_RESULT, REQ_GET_CONFIG, 1);
}

void TFormUDP::RecvSetConfig(const quint8* packet, const QString& address, CUDPSocket* socket, quint16 port)
{
    Q_UNUSED(address);
    Q_UNUSED(socket);
    Q_UNUSED(port);
    LogPrintf("TFormUDP::RecvSetConfig()");
    // Set replies carry no request identity: whichever set request is pending takes the reply.
    if (PendingReq != REQ_IP_SETTING && PendingReq != REQ_WL_SETTING && PendingReq != REQ_WPS_PBC && PendingReq != REQ_WPS_PIN) {
        LogPrintf("  ignore data");
        return;
    }
    const int result = readResult(packet);
    PostToMainWindow(UM_UDP_RESULT, WPARAM(PendingReq), result);
    stopWait();
}

void TFormUDP::RecvEvent(const quint8* packet, const QString& address, CUDPSocket* socket, quint16 port)
{
    Q_UNUSED(address);
    Q_UNUSED(socket);
    Q_UNUSED(port);
    LogPrintf("TFormUDP::RecvEvent()");
    walkTlvs(packet, [&](const CTlvReader& tlv) {
        quint32 status = 0;
        if (tlv.type() == TLVTYPE_OTHER_CONNECTTIMEOUT) {
            LoggedIn = false;
            LogPrintf("  TLVTYPE_OTHER_CONNECTTIMEOUT");
        } else if (tlv.type() == TLVTYPE_OTHER_WPS_STATUS) {
            if (tlv.be32Value(status)) {
                LogPrintf("  TLVTYPE_OTHER_WPS_STATUS %d", int(qint32(status)));
                PostToMainWindow(UM_UDP_EVENT, UDP_EVENT_WPS_STATUS, LPARAM(qint32(status)));
            }
        } else {
            LogPrintf("  TLV=0x%X", unsigned(tlv.type()));
        }
    });
}

void TFormUDP::TimerWaitTimer()
{
    TimerWait.stop();
    LogPrintf("TFormUDP::TimerWaitTimer() %d", PendingReq);
    PostToMainWindow(UM_UDP_TIMEOUT, WPARAM(PendingReq), 0);
    PendingReq = REQ_NONE;
}

// ---- sockets ---------------------------------------------------------------------------------

bool TFormUDP::OpenSockets()
{
    m_socketFailures.clear();
    AdapterTable::begin();
    QList<ADAPTER_INFO> adapters;
    if (!IPHelp().GetAdapterList(adapters)) {
        m_socketFailures.append(noAdapterText());
        AdapterTable::addNote(QStringLiteral("No adapter list: ") + noAdapterText());
        return false;
    }
    for (const ADAPTER_INFO& adapter : adapters) {
        for (const IP_ADDR_ENTRY& entry : adapter.IpAddressList) {
            if (entry.Address == 0) {
                AdapterTable::addAddress(adapter, entry, QStringLiteral("no address, no socket"));
                continue;
            }
            LogPrintf("Addr=%s, IP=%s, Iface=%s", MacToText(adapter.Address).toLatin1().constData(),
                      AddrToText(entry.Address).toLatin1().constData(), logText(adapter.Description).constData());
            auto* socket = new CUDPSocket;
            std::memcpy(socket->MAC, adapter.Address, 6);
            socket->LocalIP = AddrToText(entry.Address);
            socket->LocalMask = AddrToText(entry.Mask);
            socket->LocalPort = UDP_CLIENT_PORT;
            socket->IfIndex = adapter.Index;
            if (socket->OpenSocket(this, UM_UDP_SOCKET)) {
                SocketList.append(socket);
                AdapterTable::addAddress(adapter, entry, QStringLiteral("opened"));
            } else {
                m_socketFailures.append(QStringLiteral("UDP port %1 on %2: %3").arg(UDP_CLIENT_PORT).arg(AddrToText(entry.Address), socket->errorText()));
                AdapterTable::addAddress(adapter, entry, QStringLiteral("not opened: ") + socket->errorText());
                delete socket;
            }
        }
    }
    if (SocketList.isEmpty()) {
        if (m_socketFailures.isEmpty())
            m_socketFailures.append(noAdapterText());
        return false;
    }
    // Where address-bound sockets never see a broadcast reply, one socket on every address
    // catches them; where they do, a second socket would hand every reply over twice.
    if (NeedsWildcardListener()) {
        const bool listening = openBroadcastListener();
        AdapterTable::addNote(QStringLiteral("UDP %1 on every address, for broadcast replies: %2")
                                  .arg(QString::number(UDP_CLIENT_PORT), listening ? QStringLiteral("opened") : QStringLiteral("not opened: ") + m_socketFailures.last()));
    }
    startReading();
    return true;
}

void TFormUDP::startReading()
{
    QList<CUDPReader::Source> sources;
    for (CUDPSocket* socket : std::as_const(SocketList)) {
        const qintptr descriptor = socket->takeReading();
        if (descriptor >= 0)
            sources.append({descriptor, socket});
    }
    if (m_broadcastListener) {
        const qintptr descriptor = DetachDescriptor(*m_broadcastListener);
        if (descriptor >= 0) {
            closeBroadcastListener();
            m_listenerDescriptor = descriptor;
            sources.append({descriptor, nullptr});
            shareBroadcasts(sources);
        }
    }
    // Sockets that could not be handed over go on reading on this thread.
    if (!sources.isEmpty())
        m_reader->start(sources);
}

void TFormUDP::shareBroadcasts(QList<CUDPReader::Source>& sources)
{
    // A burst of broadcast replies waits in the buffers of a group of sockets, each keeping the
    // replies of its share of the devices; only the reader reads them. The group is whole or not
    // at all: a share without its socket would lose its devices. Nothing was sent yet, so a
    // broadcast that comes while the listener still keeps every share is at most seen twice.
    const int count = BroadcastShareCount();
    QList<qintptr> shares;
    for (int i = 1; i < count; ++i) {
        const qintptr share = OpenBroadcastShare(UDP_CLIENT_PORT, i, count);
        if (share < 0)
            break;
        shares.append(share);
    }
    if (count > 1 && (shares.size() + 1 < count || !KeepBroadcastShare(m_listenerDescriptor, 0, count))) {
        for (const qintptr share : std::as_const(shares))
            CloseDescriptor(share);
        LogPrintf("TFormUDP::OpenSockets() FAIL broadcast replies in one socket");
        return;
    }
    m_listenerShares = shares;
    for (const qintptr share : std::as_const(shares))
        sources.append({share, nullptr});
}

void TFormUDP::takeReceived()
{
    const std::shared_ptr<bool> alive = m_alive;
    // While a burst is still coming in, this thread leaves the processor to the reader: on a PC
    // with few cores both compete, and the reader must not fall behind the system's buffer. What
    // came is recorded once the burst pauses, or after a hold of UDP_BURST_HOLD_MS at most; then
    // everything waiting is recorded before the next hold, so a flood that never pauses delays a
    // reply by a hold and its backlog, never more.
    if (!m_catchingUp && m_reader->readWithin(UDP_BURST_PAUSE_MS)) {
        if (!m_holding) {
            m_holding = true;
            m_held.start();
        }
        if (m_held.elapsed() < UDP_BURST_HOLD_MS) {
            m_holdTimer.start();
            return;
        }
        m_catchingUp = true;
    }
    m_holding = false;
    QElapsedTimer slice;
    slice.start();
    while (slice.elapsed() < UDP_SLICE_MS) {
        if (m_received.empty() && m_reader->take(m_received, UDP_READ_BATCH) == 0)
            break;
        while (!m_received.empty() && slice.elapsed() < UDP_SLICE_MS) {
            UDP_DATAGRAM datagram = std::move(m_received.front());
            m_received.pop_front();
            CUDPSocket* socket = datagram.Tag ? static_cast<CUDPSocket*>(datagram.Tag) : socketForDatagram(datagram.From, datagram.IfIndex);
            // The sockets may have been closed and opened again by a handler since it was read.
            if (socket && SocketList.contains(socket))
                socket->deliver(std::move(datagram));
            if (!*alive)
                return;
        }
    }
    if (m_reader->takeDropped() > 0)
        LogRepeated("TFormUDP::UDPSocketRead() FAIL receive queue full");
    if (!m_received.empty() || !m_reader->empty())
        QMetaObject::invokeMethod(this, &TFormUDP::takeReceived, Qt::QueuedConnection);
    else
        m_catchingUp = false;
}

void TFormUDP::CloseSockets()
{
    if (LoggedIn)
        SendLogout(0);
    PendingReq = REQ_NONE;
    LoggedIn = false;
    // The reader lets go of the sockets before they close; what it read for them goes too.
    m_reader->stop();
    m_received.clear();
    m_holdTimer.stop();
    m_holding = false;
    m_catchingUp = false;
    closeBroadcastListener();
    CloseDescriptor(m_listenerDescriptor);
    m_listenerDescriptor = -1;
    for (const qintptr share : std::as_const(m_listenerShares))
        CloseDescriptor(share);
    m_listenerShares.clear();
    qDeleteAll(SocketList);
    SocketList.clear();
}

bool TFormUDP::openBroadcastListener()
{
    closeBroadcastListener();
    // A socket bound to one address never sees a broadcast reply; one socket on every address of
    // the client port catches them all and hands each to the socket of the adapter it came in on.
    auto listener = std::make_unique<QUdpSocket>();
    if (!listener->bind(QHostAddress(QHostAddress::AnyIPv4), UDP_CLIENT_PORT,
                        QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        // The adapters' own sockets still send and take unicast replies; broadcast replies are lost.
        const QString reason = listener->errorString();
        LogPrintf("TFormUDP::OpenSockets() FAIL bind 0.0.0.0:%d %s", int(UDP_CLIENT_PORT), reason.toLocal8Bit().constData());
        m_socketFailures.append(QStringLiteral("UDP port %1 on every address: %2").arg(UDP_CLIENT_PORT).arg(reason));
        return false;
    }
    EnlargeReceiveBuffer(listener->socketDescriptor());
    connect(listener.get(), &QUdpSocket::readyRead, this, &TFormUDP::readBroadcastListener);
    m_broadcastListener = std::move(listener);
    return true;
}

void TFormUDP::closeBroadcastListener()
{
    if (!m_broadcastListener)
        return;
    QUdpSocket* listener = m_broadcastListener.release();
    disconnect(listener, nullptr, this, nullptr);
    listener->close();
    listener->deleteLater();
}

void TFormUDP::readBroadcastListener()
{
    for (int n = 0; n < UDP_READ_BATCH && m_broadcastListener && m_broadcastListener->hasPendingDatagrams(); ++n) {
        const QNetworkDatagram received = m_broadcastListener->receiveDatagram();
        UDP_DATAGRAM datagram;
        datagram.Data = received.data();
        datagram.From = received.senderAddress().toIPv4Address();
        datagram.FromPort = quint16(received.senderPort());
        datagram.IfIndex = int(received.interfaceIndex());
        if (CUDPSocket* socket = socketForDatagram(datagram.From, datagram.IfIndex))
            socket->deliver(std::move(datagram));
    }
}

CUDPSocket* TFormUDP::socketForDatagram(quint32 sender, int ifIndex) const
{
    const uint index = uint(ifIndex);
    CUDPSocket* first = nullptr;
    for (CUDPSocket* socket : SocketList) {
        if (index != 0 && uint(socket->IfIndex) != index)
            continue;
        if (socket->holdsInSubnet(sender))
            return socket;
        if (!first && index != 0)
            first = socket;
    }
    return first;
}

// ---- packets ---------------------------------------------------------------------------------

void TFormUDP::BuildHeader(quint8* packet)
{
    PacketBuildHeader(packet, OwnMAC);
}

void TFormUDP::cipher(quint8* packet, int size)
{
    const int length = std::min(PacketPayloadLength(packet), size - PACKET_HEADER_LEN);
    if (length <= 0)
        return;
    const QByteArray key = TextToAnsi(GlobalVar.Password);
    RC4Encrypt(reinterpret_cast<const quint8*>(key.constData()), int(key.size()), packet + PACKET_HEADER_LEN, length);
}

void TFormUDP::SendPacket(quint8* packet, int size)
{
    if (size < PACKET_HEADER_LEN)
        return;
    DumpPacket(DUMP_TX, packet, 0, QString(), size);
    cipher(packet, size);
    // One copy per adapter address, each naming its own adapter as sender.
    for (CUDPSocket* socket : SocketList) {
        std::memcpy(packet + PACKET_OFS_MAC, socket->MAC, 6);
        if (m_sendHook)
            m_sendHook(socket, QByteArray(reinterpret_cast<const char*>(packet), size));
        socket->SendTo(packet, size, DevPort, QString::fromLatin1(BROADCAST_ADDRESS));
    }
}

void TFormUDP::UDPSocketRead(CUDPSocket* socket)
{
    quint16 port = 0;
    QString address;
    const int n = socket->Recv(m_rxBuffer.data(), int(m_rxBuffer.size()), port, address);
    if (n > 0)
        ProcRecvData(m_rxBuffer.data(), n, socket, port, address);
    else
        LogRepeated("TFormUDP::UDPSocketRead() %d", n);
}

void TFormUDP::ProcRecvData(quint8* packet, int size, CUDPSocket* socket, quint16 port, const QString& address)
{
    const PacketFault headerFault = PacketCheckHeader(packet, size);
    if (headerFault != PacketFault::None) {
        LogRepeated("TFormUDP::ProcRecvData() FAIL %s", PacketFaultText(headerFault));
        return;
    }
    // The PC's own broadcast coming back.
    for (const CUDPSocket* own : SocketList) {
        if (sameMac(PacketSenderMac(packet), own->MAC)) {
            LogRepeated("TFormUDP::ProcRecvData() FAIL received a request");
            return;
        }
    }
    if (sameMac(PacketSenderMac(packet), OwnMAC)) {
        LogRepeated("TFormUDP::ProcRecvData() FAIL received a request");
        return;
    }
    static const quint8 anyDevice[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Once a session is open only the logged-in device is heard.
    if (!sameMac(DevMACFilter, anyDevice) && !sameMac(PacketSenderMac(packet), DevMACFilter)) {
        LogRepeated("TFormUDP::ProcRecvData() FAIL destination address doesn't match");
        return;
    }
    if (PacketCheckTotalLength(packet, size) != PacketFault::None) {
        LogRepeated("TFormUDP::ProcRecvData() FAIL %s", PacketFaultText(PacketFault::TotalLength));
        return;
    }
    const quint8 opcode = packet[PACKET_OFS_OPCODE];
    // Discover replies travel in plain.
    if (opcode != OPCODE_DISCOVER)
        cipher(packet, size);
    DumpPacket(DUMP_RX, packet, port, address, size);
    switch (opcode) {
    case OPCODE_DISCOVER:
        RecvDiscover(packet, address, socket, port);
        break;
    case OPCODE_LOGIN:
        RecvLogin(packet, address, socket, port);
        break;
    case OPCODE_LOGOUT:
        RecvLogout(packet, address, socket, port);
        break;
    case OPCODE_GET_CONFIG:
        RecvGetConfig(packet, address, socket, port);
        break;
    case OPCODE_SET_CONFIG:
        RecvSetConfig(packet, address, socket, port);
        break;
    case OPCODE_EVENT:
        RecvEvent(packet, address, socket, port);
        break;
    default:
        break;
    }
}

void TFormUDP::DumpPacket(DumpDirection direction, const quint8* packet, quint16 port, const QString& address, int size)
{
    // With no log to write to, a datagram costs no text at all.
    if (!DebugLog().wanted())
        return;
    if (direction == DUMP_TX)
        LogPrintf("[Tx] size=%d", size);
    else
        LogPrintf("[Rx] %s:%d size=%d", logText(address).constData(), int(port), size);
    // A datagram of up to 64 KB is some 4,000 lines: written with one system call, not one each,
    // so that dumping it does not keep the user waiting.
    static const char hex[] = "0123456789ABCDEF";
    QList<QByteArray> lines;
    lines.reserve(size / 16 + 1);
    QByteArray line;
    for (int i = 0; i < size; ++i) {
        line.append(hex[packet[i] >> 4]).append(hex[packet[i] & 0x0F]).append(' ');
        if (line.size() == 16 * 3) {
            lines.append(line);
            line.clear();
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    DebugLog().WriteLines(lines);
}
