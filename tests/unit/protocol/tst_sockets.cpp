// The engine on real sockets. The test program moves itself into a network namespace of its own
// before anything else runs, so only its private loopback adapter exists: nothing can leave the
// machine and no other test's sockets share the ports. Without the right to do so (not root) every
// case is skipped.

#include "tests/common/GoldenPackets.h"
#include "tests/common/HeldPort.h"
#include "tests/common/UserReceiveBuffer.h"
#include "app/core/Udebug.h"
#include "protocol/Ucudpsocket.h"
#include "protocol/Uformudp.h"
#include "protocol/Uiphelp.h"
#include "app/core/Umessages.h"
#include "app/core/Umsgbox.h"
#include "protocol/Upacket.h"
#include "protocol/Urc4encry.h"
#include "app/core/Uutility.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QNetworkDatagram>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <linux/capability.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/syscall.h>
#include <thread>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool g_isolated = false;

bool isolateNetwork()
{
    if (::unshare(CLONE_NEWNET) != 0)
        return false;
    // The new namespace's loopback adapter starts down.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ifreq req{};
    std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &req) == 0;
    req.ifr_flags |= IFF_UP;
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &req) == 0;
    ::close(fd);
    return up;
}

bool ip(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class Recorder : public QObject
{
public:
    QList<std::array<qint64, 3>> seen;
    bool event(QEvent* e) override
    {
        if (CAppMessage* m = CAppMessage::from(e)) {
            seen.append({qint64(m->msg), qint64(m->wParam), qint64(m->lParam)});
            return true;
        }
        return QObject::event(e);
    }
};

// A device on the same PC: listens on every address of the device port, as the access point does.
class LoopbackDevice
{
public:
    LoopbackDevice()
    {
        listener.bind(QHostAddress(QHostAddress::AnyIPv4), UDP_DEVICE_PORT, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    }

    QList<QNetworkDatagram> requests()
    {
        while (listener.hasPendingDatagrams())
            received.append(listener.receiveDatagram());
        return received;
    }

    static QByteArray reply(quint8 opcode, const QByteArray& mac, const QByteArray& payload, const QByteArray& password = {})
    {
        return Golden::packet(opcode, mac, payload, password);
    }

    QUdpSocket listener;
    QList<QNetworkDatagram> received;
};

// Devices on the loopback adapter, each with an address of its own (127.0.0.2 on), answering by
// broadcast as the access point does.
class BroadcastDevices
{
public:
    explicit BroadcastDevices(int count)
    {
        const int on = 1;
        for (int a = 0; a < count; ++a) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in own{};
            own.sin_family = AF_INET;
            own.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + quint32(a));
            // The namespace has no route: the limited broadcast leaves by the adapter named.
            if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0
                || ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, "lo", 3) != 0
                || ::bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0) {
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            m_fds.append(fd);
        }
    }
    ~BroadcastDevices()
    {
        for (const int fd : std::as_const(m_fds))
            ::close(fd);
    }
    BroadcastDevices(const BroadcastDevices&) = delete;
    BroadcastDevices& operator=(const BroadcastDevices&) = delete;

    bool valid(int count) const { return m_fds.size() == count; }
    static quint32 address(int device) { return INADDR_LOOPBACK + 1 + quint32(device); }
    bool send(int device, const QByteArray& data, quint16 port, quint32 to = INADDR_BROADCAST) const
    {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        target.sin_addr.s_addr = htonl(to);
        return ::sendto(m_fds[device], data.constData(), size_t(data.size()), 0, reinterpret_cast<const sockaddr*>(&target), sizeof target)
            == ssize_t(data.size());
    }

private:
    QList<int> m_fds;
};

// Whether a socket may take the port alone, as it can once nothing else holds it.
bool portIsFree(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

QByteArray nameTlv(const QByteArray& name)
{
    return QByteArray(1, char(TLVTYPE_DEV_NAME)) + QByteArray(1, char(name.size())) + name;
}

} // namespace

class TestSockets : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!g_isolated)
            QSKIP("needs a network namespace of its own (run as root)");
        SetMainWindow(&m_main);
        m_main.seen.clear();
        GlobalVar.Password = QStringLiteral("qovex");
    }

    void cleanup()
    {
        SetMainWindow(nullptr);
        DebugLog().setObserver(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void loopbackIsAnAdapter()
    {
        QByteArrayList log;
        DebugLog().setObserver([&](const QByteArray& l) { log.append(l); });
        TFormUDP engine;
        QVERIFY(engine.OpenSockets());
        QCOMPARE(engine.SocketList.size(), 1);
        CUDPSocket* s = engine.SocketList.first();
        QVERIFY(s->IsOpen());
        QCOMPARE(s->LocalIP, QStringLiteral("127.0.0.1"));
        QCOMPARE(s->LocalMask, QStringLiteral("255.0.0.0"));
        QCOMPARE(s->LocalPort, quint16(5433));
        QVERIFY(log.contains("Addr=00:00:00:00:00:00, IP=127.0.0.1, Iface=lo"));
    }

    // A request broadcast from the loopback address reaches a device listening on the same PC;
    // the device's unicast answer comes back on the adapter's socket, its broadcast answer
    // through the wildcard socket, and both land on the loopback adapter.
    void discoveryFindsDevicesOnThisPc()
    {
        LoopbackDevice device;
        TFormUDP engine;
        QVERIFY(engine.SendDiscover(60000, true));
        QTRY_COMPARE_WITH_TIMEOUT(device.requests().size(), 1, 5000);
        const QNetworkDatagram request = device.requests().first();
        QCOMPARE(request.data().size(), PACKET_HEADER_LEN);
        QCOMPARE(request.senderAddress().toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(request.senderPort(), 5433);

        const QByteArray macA = QByteArray::fromHex("00aabbccdd01");
        const QByteArray macB = QByteArray::fromHex("00aabbccdd02");
        QUdpSocket answer;
        answer.writeDatagram(LoopbackDevice::reply(OPCODE_DISCOVER, macA, nameTlv("unicast")), request.senderAddress(), 5433);
        QUdpSocket broadcaster;
        QVERIFY(broadcaster.bind(QHostAddress::LocalHost, 0));
        QVERIFY(broadcaster.writeDatagram(LoopbackDevice::reply(OPCODE_DISCOVER, macB, nameTlv("broadcast")),
                                          QHostAddress::Broadcast, 5433) > 0);
        QTRY_COMPARE_WITH_TIMEOUT(engine.DevList.size(), 2, 5000);
        for (const DEV_INFO& d : engine.DevList) {
            QCOMPARE(d.AdapterIP, 0x7F000001u);
            QCOMPARE(d.AdapterMask, 0xFF000000u);
            QCOMPARE(d.DevIP, 0x7F000001u);
        }
        QStringList names{QString::fromLatin1(engine.DevList[0].DevName), QString::fromLatin1(engine.DevList[1].DevName)};
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("broadcast"), QStringLiteral("unicast")}));
    }

    // A burst of replies raises one readiness signal for many datagrams: every one is read and
    // recorded (the table's own bound is tried in tst_formudp).
    void burstOfRepliesIsReadCompletely()
    {
        int handled = 0;
        DebugLog().setObserver([&](const QByteArray& line) {
            if (line == "TFormUDP::RecvDiscover()")
                ++handled;
        });
        const auto unobserve = qScopeGuard([] { DebugLog().setObserver(nullptr); });
        LoopbackDevice device;
        TFormUDP engine;
        QVERIFY(engine.SendDiscover(60000, true));
        QTRY_COMPARE_WITH_TIMEOUT(device.requests().size(), 1, 5000);
        QUdpSocket answer;
        constexpr int count = 2000;
        for (int i = 0; i < count; ++i) {
            QByteArray mac = QByteArray::fromHex("02cc00000000");
            PutBE32(reinterpret_cast<quint8*>(mac.data()) + 2, quint32(i));
            answer.writeDatagram(LoopbackDevice::reply(OPCODE_DISCOVER, mac, nameTlv("AP" + QByteArray::number(i))),
                                 QHostAddress::LocalHost, 5433);
        }
        QTRY_COMPARE_WITH_TIMEOUT(handled, count, 20000);
        QCOMPARE(engine.DevList.size(), std::min(count, MAX_DEVICES));
    }

    // Reading never waits for the interface thread: while it is busy with something else, a burst
    // many times what a normal user's receive buffer holds is taken off the system all the same,
    // and afterwards every reply is recorded, in the order it was sent.
    void burstWhileTheInterfaceIsBusyIsKept()
    {
        LoopbackDevice device;
        TFormUDP engine;
        QVERIFY(engine.OpenSockets());
        const int held = capReceiveBuffersAsForUser();
        QVERIFY2(held > 0 && held <= 2 * USER_RMEM_MAX, qPrintable(QString::number(held)));
        QVERIFY(engine.SendDiscover(60000, false));
        QTRY_COMPARE_WITH_TIMEOUT(device.requests().size(), 1, 5000);
        const QNetworkDatagram request = device.requests().first();
        auto macOf = [](int i) {
            QByteArray mac = QByteArray::fromHex("02dd00000000");
            PutBE32(reinterpret_cast<quint8*>(mac.data()) + 2, quint32(i));
            return mac;
        };
        // About 4,000 replies at some 40,000 a second, with this thread away from its event loop
        // all along: the buffer alone would keep about 500 of them.
        constexpr int count = 4000;
        QUdpSocket answer;
        QElapsedTimer busy;
        busy.start();
        for (int i = 0; i < count; ++i) {
            answer.writeDatagram(LoopbackDevice::reply(OPCODE_DISCOVER, macOf(i), nameTlv("AP")), request.senderAddress(),
                                 quint16(request.senderPort()));
            while (busy.nsecsElapsed() < qint64(i) * 25000) {
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(engine.DevList.size(), qsizetype(count), 20000);
        for (int i = 0; i < count; ++i) {
            if (QByteArray(reinterpret_cast<const char*>(engine.DevList[i].DevMAC), 6) != macOf(i))
                QFAIL(qPrintable(QStringLiteral("row %1 is not the %1th reply").arg(i)));
        }
    }

    // Broadcast replies wait in several receive buffers: a burst of four times what a user's one
    // buffer holds, sent by 200 devices while the reader gets no processor, is recorded whole,
    // each device's replies in the order it sent them; the sockets go with the engine.
    void broadcastBurstWhileTheReaderWaitsIsKept()
    {
        int handled = 0;
        DebugLog().setObserver([&](const QByteArray& line) {
            if (line == "TFormUDP::RecvDiscover()")
                ++handled;
        });
        const auto unobserve = qScopeGuard([] { DebugLog().setObserver(nullptr); });
        constexpr int devices = 200;
        constexpr int count = 2000;
        BroadcastDevices senders(devices);
        QVERIFY(senders.valid(devices));
        LoopbackDevice device;
        {
            TFormUDP engine;
            QVERIFY(engine.OpenSockets());
            const int held = capReceiveBuffersAsForUser();
            QVERIFY2(held > 0 && held <= 2 * USER_RMEM_MAX, qPrintable(QString::number(held)));
            QVERIFY(engine.SendDiscover(60000, false));
            QTRY_COMPARE_WITH_TIMEOUT(device.requests().size(), 1, 5000);
            auto macOf = [](int i) {
                QByteArray mac = QByteArray::fromHex("02ee00000000");
                PutBE32(reinterpret_cast<quint8*>(mac.data()) + 2, quint32(i));
                return mac;
            };
            {
                const CUDPReader::HoldReading away;
                // Reply i comes from device i % 200.
                for (int i = 0; i < count; ++i)
                    QVERIFY(senders.send(i % devices, LoopbackDevice::reply(OPCODE_DISCOVER, macOf(i), nameTlv("AP")), UDP_CLIENT_PORT));
            }
            QTRY_COMPARE_WITH_TIMEOUT(engine.DevList.size(), qsizetype(count), 20000);
            QList<int> last(devices, -1);
            for (const DEV_INFO& row : std::as_const(engine.DevList)) {
                const int i = int(GetBE32(row.DevMAC + 2));
                QCOMPARE(row.DevIP, BroadcastDevices::address(i % devices));
                QVERIFY2(i > last[i % devices], qPrintable(QStringLiteral("reply %1 came before an earlier one of its device").arg(i)));
                last[i % devices] = i;
            }
            QCOMPARE(handled, count);
            QVERIFY(!portIsFree(UDP_CLIENT_PORT));
        }
        QVERIFY(portIsFree(UDP_CLIENT_PORT));
    }

    // The sockets sharing the port's broadcasts: each broadcast is kept by exactly one of them,
    // every sender's by the same one and in the order sent, and the shares are spread over all;
    // a datagram sent to this PC alone is kept by the one the system gives it to.
    void broadcastSharesKeepEachDatagramOnce()
    {
        constexpr quint16 port = 47123;
        constexpr int devices = 64;
        constexpr int each = 5;
        const int count = BroadcastShareCount();
        QVERIFY(count > 1);
        BroadcastDevices senders(devices);
        QVERIFY(senders.valid(devices));
        QUdpSocket first;
        QVERIFY(first.bind(QHostAddress(QHostAddress::AnyIPv4), port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
        QList<qintptr> group{first.socketDescriptor()};
        const auto closeGroup = qScopeGuard([&] {
            for (qsizetype k = 1; k < group.size(); ++k)
                CloseDescriptor(group[k]);
        });
        for (int i = 1; i < count; ++i) {
            group.append(OpenBroadcastShare(port, i, count));
            QVERIFY(group.last() >= 0);
        }
        QVERIFY(KeepBroadcastShare(group.first(), 0, count));
        for (int n = 0; n < each; ++n) {
            for (int a = 0; a < devices; ++a) {
                QVERIFY(senders.send(a, QByteArray::number(a) + ' ' + QByteArray::number(n), port));
                QVERIFY(senders.send(a, "to this PC " + QByteArray::number(a) + ' ' + QByteArray::number(n), port, INADDR_LOOPBACK));
            }
        }
        // Last, one end mark from every device: the system queues datagrams in the order sent, so
        // once every mark is read, whatever any socket kept twice has been read too.
        for (int a = 0; a < devices; ++a)
            QVERIFY(senders.send(a, "end", port));
        QMap<quint32, int> shareOf;
        QMap<quint32, int> next;
        QList<QByteArray> direct;
        QSet<int> used;
        int broadcasts = 0;
        int ends = 0;
        QElapsedTimer waited;
        waited.start();
        while (ends < devices && waited.elapsed() < 5000) {
            for (int k = 0; k < count; ++k) {
                char data[64];
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t n = ::recvfrom(int(group[k]), data, sizeof data, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
                if (n <= 0)
                    continue;
                const QByteArray text(data, int(n));
                if (text.startsWith("to this PC")) {
                    direct.append(text);
                    continue;
                }
                const quint32 sender = ntohl(from.sin_addr.s_addr);
                QVERIFY2(shareOf.value(sender, k) == k, "one sender's broadcasts in two sockets");
                shareOf[sender] = k;
                used.insert(k);
                if (text == "end") {
                    QCOMPARE(next[sender], each);
                    ++ends;
                    continue;
                }
                QCOMPARE(text, QByteArray::number(int(sender - BroadcastDevices::address(0))) + ' ' + QByteArray::number(next[sender]++));
                ++broadcasts;
            }
        }
        QCOMPARE(ends, devices);
        QCOMPARE(broadcasts, devices * each);
        QCOMPARE(direct.size(), devices * each);
        QCOMPARE(QSet<QByteArray>(direct.cbegin(), direct.cend()).size(), devices * each);
        QCOMPARE(used.size(), count);
    }

    // Where the process may, the receive buffer goes past the system's limit; where it may not
    // (a normal user), it still grows as far as the limit allows.
    void receiveBufferAsLargeAsAllowed()
    {
        QFile limitFile(QStringLiteral("/proc/sys/net/core/rmem_max"));
        QVERIFY(limitFile.open(QIODevice::ReadOnly));
        const int limit = limitFile.readAll().trimmed().toInt();
        QVERIFY(limit > 0);
        auto enlarged = [] {
            QUdpSocket s;
            if (!s.bind(QHostAddress::LocalHost, 0))
                return -1;
            return EnlargeReceiveBuffer(s.socketDescriptor());
        };
        // The system reports twice what was set.
        QCOMPARE(enlarged(), 2 * UDP_SYSTEM_RECEIVE_BUFFER);
        int asUser = 0;
        std::thread user([&] {
            // Capabilities belong to a thread: this one has no CAP_NET_ADMIN, as a user has none.
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct data[2] = {};
            ::syscall(SYS_capget, &header, data);
            data[CAP_NET_ADMIN / 32].effective &= ~(1u << (CAP_NET_ADMIN % 32));
            if (::syscall(SYS_capset, &header, data) == 0)
                asUser = enlarged();
        });
        user.join();
        QCOMPARE(asUser, 2 * std::min(UDP_SYSTEM_RECEIVE_BUFFER, limit));
    }

    void sessionReplyIsDecipheredAndPosted()
    {
        LoopbackDevice device;
        TFormUDP engine;
        QVERIFY(engine.SendDiscover(0, true));
        const QByteArray mac = QByteArray::fromHex("00aabbccdd01");
        std::memcpy(GlobalVar.CurDevice.DevMAC, mac.constData(), 6);
        device.received.clear();
        engine.SendLogin(5000);
        QTRY_VERIFY_WITH_TIMEOUT(device.requests().size() >= 2, 5000); // the discover and the login
        const QNetworkDatagram login = device.requests().last();
        QCOMPARE(login.data().size(), 119);
        QUdpSocket answer;
        const QByteArray result = QByteArray::fromHex("910101" "92021770");
        answer.writeDatagram(LoopbackDevice::reply(OPCODE_LOGIN, mac, result, "qovex"), login.senderAddress(),
                             quint16(login.senderPort()));
        QTRY_VERIFY_WITH_TIMEOUT(engine.LoggedIn, 5000);
        QCOMPARE(engine.DevPort, quint16(6000));
        QTRY_COMPARE_WITH_TIMEOUT(m_main.seen.size(), 1, 5000);
        QCOMPARE(m_main.seen.first(), (std::array<qint64, 3>{UM_UDP_RESULT, REQ_LOGIN, 1}));
    }

    // An adapter with two addresses gets two sockets, and every request leaves once from each.
    void everyAddressSendsItsOwnCopy()
    {
        if (!ip({"addr", "add", "127.0.0.2/8", "dev", "lo"}))
            QSKIP("cannot add an address (no ip command)");
        LoopbackDevice device;
        {
            TFormUDP engine;
            QVERIFY(engine.SendDiscover(0, true));
            QCOMPARE(engine.SocketList.size(), 2);
            QTRY_COMPARE_WITH_TIMEOUT(device.requests().size(), 2, 5000);
        }
        QStringList sources;
        for (const QNetworkDatagram& d : device.requests())
            sources.append(d.senderAddress().toString());
        sources.sort();
        QCOMPARE(sources, (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")}));
        ip({"addr", "del", "127.0.0.2/8", "dev", "lo"});
    }

    // Another program holding the client port: the log names the address, the port and the
    // system's reason for every socket that cannot be opened, and so does the engine's answer.
    void socketsThatCannotOpenSayWhy_data()
    {
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QByteArray>("logged");
        QTest::addColumn<QString>("failure");
        QTest::newRow("the adapter's address") << QByteArray("127.0.0.1") << false
                                               << QByteArray("CUDPSocket::CreateSocket() FAIL bind 127.0.0.1:5433 ")
                                               << QStringLiteral("UDP port 5433 on 127.0.0.1: ");
        // Bound to an address of no adapter, it still keeps the wildcard socket from the port.
        QTest::newRow("the wildcard listener") << QByteArray("127.0.0.2") << true
                                               << QByteArray("TFormUDP::OpenSockets() FAIL bind 0.0.0.0:5433 ")
                                               << QStringLiteral("UDP port 5433 on every address: ");
    }

    void socketsThatCannotOpenSayWhy()
    {
        QFETCH(QByteArray, held);
        QFETCH(bool, opened);
        QFETCH(QByteArray, logged);
        QFETCH(QString, failure);
        HeldPort other(held.constData(), 5433);
        QVERIFY(other.held());
        QByteArrayList log;
        DebugLog().setObserver([&](const QByteArray& l) { log.append(l); });
        SetMessageBoxHandler([](const QString&, const QString&, unsigned) { return int(IDOK); });
        TFormUDP engine;
        const bool result = engine.SendDiscover(0, true);
        SetMessageBoxHandler(nullptr);
        QCOMPARE(result, opened);
        QCOMPARE(engine.socketFailures().size(), 1);
        const QString reason = engine.socketFailures().first();
        QVERIFY2(reason.startsWith(failure) && reason.size() > failure.size(), qPrintable(reason));
        QByteArray line;
        for (const QByteArray& l : log) {
            if (l.startsWith(logged))
                line = l;
        }
        QVERIFY2(line.size() > logged.size(), log.join('\n').constData());
        // The system's reason, in the log and in the answer alike.
        QVERIFY(line.endsWith(reason.mid(failure.size()).toLocal8Bit()));
    }

    // A refresh closes every socket and binds them again on the same port.
    void refreshReopensTheSockets()
    {
        TFormUDP engine;
        QVERIFY(engine.SendDiscover(0, true));
        QVERIFY(engine.SendDiscover(0, true));
        QCOMPARE(engine.SocketList.size(), 1);
        QVERIFY(engine.SocketList.first()->IsOpen());
    }

    void notificationForAnotherSocketOrEventIsOnlyLogged()
    {
        QByteArrayList log;
        DebugLog().setObserver([&](const QByteArray& l) { log.append(l); });
        Recorder target;
        CUDPSocket socket;
        socket.LocalIP = QStringLiteral("127.0.0.1");
        QVERIFY(socket.OpenSocket(&target, UM_UDP_SOCKET));
        socket.OnUMSocket(WPARAM(0x7777), FD_READ);
        QVERIFY(target.seen.isEmpty());
        QCOMPARE(log, QByteArrayList{"CUDPSocket::OnUMSocket(00:00:00:00:00:00) 7777 1"});
        // A real datagram is announced once, as a sent message naming the socket.
        QUdpSocket peer;
        peer.writeDatagram("x", 1, QHostAddress::LocalHost, socket.LocalPort);
        QTRY_COMPARE_WITH_TIMEOUT(target.seen.size(), 1, 5000);
        QCOMPARE(target.seen.first()[0], qint64(UM_UDP_SOCKET));
        QCOMPARE(target.seen.first()[1], qint64(1));
        QCOMPARE(target.seen.first()[2], qint64(reinterpret_cast<LPARAM>(&socket)));
    }

    void closedSocketNeitherSendsNorReceives()
    {
        CUDPSocket socket;
        socket.LocalIP = QStringLiteral("127.0.0.1");
        quint8 data[4] = {};
        QVERIFY(!socket.SendTo(data, 4, 5432, QStringLiteral("255.255.255.255")));
        quint16 port = 0;
        QString from;
        QCOMPARE(socket.Recv(data, 4, port, from), 0);
        QVERIFY(socket.OpenSocket(nullptr, UM_UDP_SOCKET));
        socket.CloseSocket();
        QVERIFY(!socket.IsOpen());
    }

private:
    Recorder m_main;
};

int main(int argc, char** argv)
{
    // Before any thread exists, so the whole program lives in the new namespace.
    g_isolated = isolateNetwork();
    QCoreApplication app(argc, argv);
    TestSockets test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sockets.moc"
