#include "protocol/Ucudpsocket.h"

#include "app/core/Udebug.h"
#include "protocol/Uiphelp.h"
#include "protocol/Ulogrepeat.h"
#include "app/core/Uutility.h"

#include <QCoreApplication>
#include <QUdpSocket>

CUDPSocket::CUDPSocket() = default;

CUDPSocket::~CUDPSocket()
{
    *m_alive = false;
    CloseSocket();
}

bool CUDPSocket::OpenSocket(QObject* notifyWnd, unsigned notifyMsg)
{
    m_notifyWnd = notifyWnd;
    m_notifyMsg = notifyMsg;
    return CreateSocket();
}

bool CUDPSocket::CreateSocket()
{
    CloseSocket();
    auto socket = std::make_unique<QUdpSocket>();
    // Every socket of the client port shares it: one per adapter address plus the engine's
    // wildcard socket. Qt enables broadcast on every UDP socket it creates.
    const QHostAddress local = LocalIP.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(LocalIP);
    if (local.isNull()) {
        m_errorText = QStringLiteral("not an address");
        LogPrintf("CUDPSocket::CreateSocket() FAIL %s:%d %s", LocalIP.toLatin1().constData(), int(LocalPort), "not an address");
        return false;
    }
    if (!socket->bind(local, LocalPort, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        // Support staff need the address, the port and the system's reason, e.g. another program
        // holding the client port.
        m_errorText = socket->errorString();
        LogPrintf("CUDPSocket::CreateSocket() FAIL bind %s:%d %s", local.toString().toLatin1().constData(), int(LocalPort),
                  m_errorText.toLocal8Bit().constData());
        return false;
    }
    m_errorText.clear();
    EnlargeReceiveBuffer(socket->socketDescriptor());
    LocalIP = socket->localAddress().toString();
    LocalPort = socket->localPort();
    QUdpSocket* raw = socket.get();
    QObject::connect(raw, &QUdpSocket::readyRead, raw, [this] { readPending(); });
    m_socket = std::move(socket);
    return true;
}

void CUDPSocket::CloseSocket()
{
    m_handedOver.clear();
    if (m_native >= 0) {
        CloseDescriptor(m_native);
        m_native = -1;
    }
    if (!m_socket)
        return;
    // The socket may be closed from within its own notification: release the system socket at
    // once and leave the object to the event loop.
    QUdpSocket* socket = m_socket.release();
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->close();
    if (QCoreApplication::instance())
        socket->deleteLater();
    else
        delete socket;
}

bool CUDPSocket::IsOpen() const
{
    return m_native >= 0 || (m_socket && m_socket->state() == QAbstractSocket::BoundState);
}

qintptr CUDPSocket::takeReading()
{
    if (m_native >= 0)
        return m_native;
    if (!IsOpen())
        return -1;
    // Anything already taken off by the Qt socket is announced before it goes.
    readPending();
    if (!m_socket)
        return -1;
    const qintptr native = DetachDescriptor(*m_socket);
    if (native < 0)
        return -1;
    QUdpSocket* socket = m_socket.release();
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    if (QCoreApplication::instance())
        socket->deleteLater();
    else
        delete socket;
    m_native = native;
    return m_native;
}

bool CUDPSocket::SendTo(const quint8* data, int length, quint16 port, const QString& address)
{
    if (!IsOpen())
        return false;
    const QHostAddress to(address);
    if (to.isNull())
        return false;
    if (m_native >= 0) {
        bool isV4 = false;
        const quint32 v4 = to.toIPv4Address(&isV4);
        return isV4 && SendOnDescriptor(m_native, data, length, v4, port);
    }
    return m_socket->writeDatagram(reinterpret_cast<const char*>(data), length, to, port) == length;
}

int CUDPSocket::Recv(quint8* buffer, int size, quint16& port, QString& address)
{
    if (!open())
        return 0;
    if (m_handedOver.empty())
        return 0;
    const UDP_DATAGRAM datagram = std::move(m_handedOver.front());
    m_handedOver.pop_front();
    if (datagram.Failed)
        return -1;
    const int n = int(std::min<qsizetype>(datagram.Data.size(), size));
    if (n > 0)
        std::memcpy(buffer, datagram.Data.constData(), size_t(n));
    address = AddrToText(datagram.From);
    port = datagram.FromPort;
    return n;
}

void CUDPSocket::OnUMSocket(WPARAM wParam, LPARAM lParam)
{
    if (DebugLog().wanted())
        LogRepeated("CUDPSocket::OnUMSocket(%s) %x %x", MacToText(MAC).toLatin1().constData(), unsigned(wParam), unsigned(lParam));
    if (open() && wParam == descriptor() && (lParam & 0xFFFF) == FD_READ)
        SendAppMessage(m_notifyWnd, m_notifyMsg, 1, reinterpret_cast<LPARAM>(this));
}

void CUDPSocket::deliver(UDP_DATAGRAM&& datagram)
{
    if (!open())
        return;
    m_handedOver.push_back(std::move(datagram));
    notifyQueued();
}

bool CUDPSocket::holdsInSubnet(quint32 sender) const
{
    const quint32 mask = TextToAddr(LocalMask);
    return (sender & mask) == (TextToAddr(LocalIP) & mask);
}

void CUDPSocket::readPending()
{
    // One readiness signal may stand for many datagrams: take a batch off the system socket
    // first, then announce them one by one.
    for (int n = 0; n < UDP_READ_BATCH && m_socket && m_socket->hasPendingDatagrams(); ++n) {
        const QNetworkDatagram received = m_socket->receiveDatagram();
        UDP_DATAGRAM d;
        d.Failed = !received.isValid();
        if (!d.Failed) {
            d.Data = received.data();
            d.From = received.senderAddress().toIPv4Address();
            d.FromPort = quint16(received.senderPort());
            d.IfIndex = int(received.interfaceIndex());
        }
        m_handedOver.push_back(std::move(d));
    }
    notifyQueued();
}

void CUDPSocket::notifyQueued()
{
    const std::shared_ptr<bool> alive = m_alive;
    while (*alive && open() && !m_handedOver.empty()) {
        const size_t before = m_handedOver.size();
        OnUMSocket(descriptor(), FD_READ);
        // A datagram nobody read is dropped, so the queue always moves on.
        if (*alive && m_handedOver.size() == before)
            m_handedOver.pop_front();
    }
}

WPARAM CUDPSocket::descriptor() const
{
    if (m_native >= 0)
        return WPARAM(m_native);
    return m_socket ? WPARAM(m_socket->socketDescriptor()) : WPARAM(-1);
}
