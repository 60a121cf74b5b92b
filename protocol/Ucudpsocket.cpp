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
    EnlargeReceiveBuffer(*socket);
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
    return m_socket && m_socket->state() == QAbstractSocket::BoundState;
}

bool CUDPSocket::SendTo(const quint8* data, int length, quint16 port, const QString& address)
{
    if (!IsOpen())
        return false;
    const QHostAddress to(address);
    if (to.isNull())
        return false;
    return m_socket->writeDatagram(reinterpret_cast<const char*>(data), length, to, port) == length;
}

int CUDPSocket::Recv(quint8* buffer, int size, quint16& port, QString& address)
{
    if (!m_socket)
        return 0;
    if (m_handedOver.isEmpty())
        return 0;
    const QNetworkDatagram datagram = m_handedOver.takeFirst();
    if (!datagram.isValid())
        return -1;
    const QByteArray data = datagram.data();
    const int n = int(std::min<qsizetype>(data.size(), size));
    if (n > 0)
        std::memcpy(buffer, data.constData(), size_t(n));
    bool isV4 = false;
    const quint32 v4 = datagram.senderAddress().toIPv4Address(&isV4);
    address = isV4 ? AddrToText(v4) : datagram.senderAddress().toString();
    port = quint16(datagram.senderPort());
    return n;
}

void CUDPSocket::OnUMSocket(WPARAM wParam, LPARAM lParam)
{
    LogRepeated("CUDPSocket::OnUMSocket(%s) %x %x", MacToText(MAC).toLatin1().constData(), unsigned(wParam), unsigned(lParam));
    if (m_socket && wParam == descriptor() && (lParam & 0xFFFF) == FD_READ)
        SendAppMessage(m_notifyWnd, m_notifyMsg, 1, reinterpret_cast<LPARAM>(this));
}

void CUDPSocket::deliver(const QNetworkDatagram& datagram)
{
    if (!m_socket)
        return;
    m_handedOver.append(datagram);
    notifyQueued();
}

bool CUDPSocket::holdsInSubnet(const QHostAddress& sender) const
{
    bool ok = false;
    const quint32 from = sender.toIPv4Address(&ok);
    if (!ok)
        return false;
    const quint32 mask = TextToAddr(LocalMask);
    return (from & mask) == (TextToAddr(LocalIP) & mask);
}

void CUDPSocket::readPending()
{
    // One readiness signal may stand for many datagrams: take a batch off the system socket
    // first, then announce them one by one.
    for (int n = 0; n < UDP_READ_BATCH && m_socket && m_socket->hasPendingDatagrams(); ++n)
        m_handedOver.append(m_socket->receiveDatagram());
    notifyQueued();
}

void CUDPSocket::notifyQueued()
{
    const std::shared_ptr<bool> alive = m_alive;
    while (*alive && m_socket && !m_handedOver.isEmpty()) {
        const qsizetype before = m_handedOver.size();
        OnUMSocket(descriptor(), FD_READ);
        // A datagram nobody read is dropped, so the queue always moves on.
        if (*alive && m_handedOver.size() == before)
            m_handedOver.removeFirst();
    }
}

WPARAM CUDPSocket::descriptor() const
{
    return m_socket ? WPARAM(m_socket->socketDescriptor()) : WPARAM(-1);
}
