// The adapter list on Linux: the system's interfaces with their IPv4 entries, and each
// interface's default gateway from the kernel's routing table.

#include "protocol/Uiphelp.h"

#include "protocol/Ucudpsocket.h"

#include <QFile>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QProcess>
#include <QStringList>
#include <QtEndian>

#include <QUdpSocket>

#include <algorithm>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// First gateway of each interface: its default route's gateway. /proc/net/route holds addresses
// as host-order (little-endian) hex words.
quint32 defaultGateway(const QString& iface)
{
    QFile f(QStringLiteral("/proc/net/route"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    f.readLine(); // column heads
    while (!f.atEnd()) {
        const QList<QByteArray> cols = f.readLine().simplified().split(' ');
        if (cols.size() < 8 || QString::fromLatin1(cols[0]) != iface)
            continue;
        bool okDest = false, okGw = false, okMask = false;
        const quint32 dest = cols[1].toUInt(&okDest, 16);
        const quint32 gw = cols[2].toUInt(&okGw, 16);
        const quint32 mask = cols[7].toUInt(&okMask, 16);
        if (okDest && okGw && okMask && dest == 0 && mask == 0 && gw != 0)
            return qFromBigEndian(gw); // the word is the address's network-order bytes read natively
    }
    return 0;
}

// QLM_ADAPTERS (comma-separated interface names) keeps tests that run outside their own network
// namespace on the adapters they own, usually "lo". Unset: every adapter, as the product needs.
QStringList adapterFilter()
{
    const QString value = qEnvironmentVariable("QLM_ADAPTERS").trimmed();
    if (value.isEmpty())
        return {};
    QStringList names;
    for (const QString& n : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
        names.append(n.trimmed());
    return names;
}

class LinuxAdapterSource : public IAdapterSource
{
public:
    bool adapters(QList<ADAPTER_INFO>& list) override
    {
        const QStringList filter = adapterFilter();
        QList<ADAPTER_INFO> loopback;
        for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
            if (!nic.isValid() || !(nic.flags() & QNetworkInterface::IsUp))
                continue;
            if (!filter.isEmpty() && !filter.contains(nic.name()))
                continue;
            ADAPTER_INFO info;
            const QByteArray hw = QByteArray::fromHex(nic.hardwareAddress().toLatin1());
            std::copy(hw.constBegin(), hw.constBegin() + std::min<qsizetype>(hw.size(), 6), info.Address);
            info.Description = nic.humanReadableName();
            info.Index = nic.index();
            for (const QNetworkAddressEntry& e : nic.addressEntries()) {
                if (e.ip().protocol() != QAbstractSocket::IPv4Protocol)
                    continue;
                IP_ADDR_ENTRY entry;
                entry.Address = e.ip().toIPv4Address();
                entry.Mask = e.netmask().toIPv4Address();
                info.IpAddressList.append(entry);
            }
            if (info.IpAddressList.isEmpty())
                continue;
            info.Gateway = defaultGateway(nic.name());
            // The loopback adapter is an adapter here, so a device simulated on the same PC is
            // found; it goes last so the PC's own MAC is that of a real adapter whenever one exists.
            if (nic.type() == QNetworkInterface::Loopback)
                loopback.append(info);
            else
                list.append(info);
        }
        list.append(loopback);
        return true;
    }
};

} // namespace

IAdapterSource& SystemAdapterSource()
{
    static LinuxAdapterSource source;
    return source;
}

void SystemFlushAddressCache()
{
    QProcess::startDetached(QStringLiteral("ip"), {QStringLiteral("neigh"), QStringLiteral("flush"), QStringLiteral("all")});
}

bool NeedsWildcardListener()
{
    return true;
}

int EnlargeReceiveBuffer(qintptr descriptor)
{
    const int fd = int(descriptor);
    if (fd < 0)
        return 0;
    // A process with CAP_NET_ADMIN may go past net.core.rmem_max; any other gets at most that
    // limit for the plain request (212,992 bytes unless the administrator raised it, about 500
    // discover replies; the system reports twice the figure, its own book-keeping included).
    const int bytes = UDP_SYSTEM_RECEIVE_BUFFER;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    int held = 0;
    socklen_t length = sizeof held;
    if (::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &held, &length) != 0)
        return 0;
    return held;
}

qintptr DetachDescriptor(QUdpSocket& socket)
{
    const int fd = int(socket.socketDescriptor());
    if (fd < 0)
        return -1;
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return -1;
    // The duplicate keeps the socket and its binding; Qt's descriptor and its notifier go.
    socket.close();
    return own;
}

bool SendOnDescriptor(qintptr descriptor, const quint8* data, int length, quint32 address, quint16 port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = qToBigEndian(port);
    to.sin_addr.s_addr = qToBigEndian(address);
    return ::sendto(int(descriptor), data, size_t(length), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) == length;
}

void CloseDescriptor(qintptr descriptor)
{
    if (descriptor >= 0)
        ::close(int(descriptor));
}
