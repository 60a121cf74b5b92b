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
#include <linux/filter.h>
#include <linux/if_packet.h>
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

namespace {

// Sockets on every address that share the broadcast replies. A burst of replies arrives faster
// than a reader given the processor only now and then drains one user's buffer (about 500
// replies, under a millisecond of a large site's answer); eight buffers hold about 4,000.
constexpr int kBroadcastShares = 8;

// The system's filter for share `index` of `count`: a datagram sent to this PC alone is kept by
// whichever socket the system chose (only one gets it); a broadcast, which every socket of the
// port gets a copy of, is kept by the socket whose share its sender's address and port fall in.
// Runs in the system for every datagram, before it takes room in the socket's buffer.
bool attachShareFilter(int fd, int index, int count)
{
    static_assert(sizeof(sock_filter) == 8, "classic filter instruction");
    const quint32 kLimitedBroadcast = 0xFFFFFFFFu;
    sock_filter code[] = {
        // 0: the kind of the frame, 1: addressed to this PC alone: keep it ...
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, quint32(SKF_AD_OFF + SKF_AD_PKTTYPE)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PACKET_HOST, 0, 2),
        // ... unless it went to the limited broadcast address (as broadcasts on loopback do).
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, quint32(SKF_NET_OFF + 16)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kLimitedBroadcast, 0, 8),
        // 4: the sender's address mixed with its port (the first field of the UDP header).
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, quint32(SKF_NET_OFF + 12)),
        BPF_STMT(BPF_MISC | BPF_TAX, 0),
        BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 0),
        BPF_STMT(BPF_ALU | BPF_XOR | BPF_X, 0),
        BPF_STMT(BPF_ALU | BPF_MUL | BPF_K, 0x9E3779B1u),
        BPF_STMT(BPF_ALU | BPF_RSH | BPF_K, 16),
        BPF_STMT(BPF_ALU | BPF_MOD | BPF_K, quint32(count)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, quint32(index), 0, 1),
        // 12: keep the whole datagram; 13: leave it to another socket of the group.
        BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFFu),
        BPF_STMT(BPF_RET | BPF_K, 0),
    };
    const sock_fprog program{quint16(sizeof code / sizeof code[0]), code};
    return ::setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0;
}

} // namespace

int BroadcastShareCount()
{
    return kBroadcastShares;
}

bool KeepBroadcastShare(qintptr descriptor, int index, int count)
{
    return descriptor >= 0 && count > 0 && index >= 0 && index < count && attachShareFilter(int(descriptor), index, count);
}

qintptr OpenBroadcastShare(quint16 port, int index, int count)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The filter comes before the binding, so the socket never holds another share's reply.
    // Shared like the port's other sockets; the plain buffer request: the system's limit times
    // the group is what a user's burst gets, and a process that may force its buffer does so on
    // the first socket only.
    const int on = 1;
    const int bytes = UDP_SYSTEM_RECEIVE_BUFFER;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = qToBigEndian(port);
    local.sin_addr.s_addr = qToBigEndian(quint32(INADDR_ANY));
    if (!KeepBroadcastShare(fd, index, count) || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0
        || ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) != 0
        || ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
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
