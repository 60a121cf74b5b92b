#include "tests/bench/discovery/BurstSender.h"

#include "protocol/Upacket.h"

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// One reply as a device sends it: discover replies travel in plain, with the device's name record.
QByteArray discoverReply(int index)
{
    const quint8 mac[6] = {0x02, 0xD5, quint8(index >> 24), quint8(index >> 16), quint8(index >> 8), quint8(index)};
    char name[32];
    const int n = std::snprintf(name, sizeof name, "QLM-205WX-%05d", index);
    quint8 record[64];
    const int size = TlvPut(record, sizeof record, TLVTYPE_DEV_NAME, name, n);
    return PacketBuild(mac, OPCODE_DISCOVER, QByteArray(reinterpret_cast<const char*>(record), size));
}

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

int runBurstSender(int count, int rate)
{
    // Pauses of tens of microseconds between batches must not stretch to the default slack.
    ::prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(UDP_DEVICE_PORT);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        std::perror("bind");
        return 2;
    }
    // One socket per source address, on the device port like a device's own.
    std::vector<int> senders;
    for (int a = 0; a < BURST_SENDER_ADDRESSES; ++a) {
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        sockaddr_in own{};
        own.sin_family = AF_INET;
        own.sin_port = htons(UDP_DEVICE_PORT);
        own.sin_addr.s_addr = htonl(BURST_SENDER_FIRST_ADDRESS + quint32(a));
        if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0) {
            std::perror("bind a device address");
            return 2;
        }
        senders.push_back(s);
    }
    QList<QByteArray> replies;
    replies.reserve(count);
    for (int i = 0; i < count; ++i)
        replies.append(discoverReply(i + 1));
    std::printf("ready\n");
    std::fflush(stdout);

    // The discover request (anything else on the port is not it).
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0) {
            std::fprintf(stderr, "no discover request\n");
            return 3;
        }
        quint8 request[2048];
        const ssize_t n = ::recv(fd, request, sizeof request, 0);
        if (n >= PACKET_HEADER_LEN && PacketCheckHeader(request, int(n)) == PacketFault::None && request[PACKET_OFS_OPCODE] == OPCODE_DISCOVER)
            break;
    }

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(UDP_CLIENT_PORT);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    constexpr int kBatch = 32;
    std::vector<mmsghdr> msgs(kBatch);
    std::vector<iovec> iov(kBatch);
    const qint64 start = nowUs();
    int sent = 0;
    int batches = 0;
    while (sent < count) {
        // Paced per batch: reply k leaves no earlier than k / rate seconds after the first.
        // Sleeping, not spinning: real devices do not take a core of the PC under test.
        const qint64 due = start + qint64(sent) * 1000000 / rate;
        const qint64 early = due - nowUs();
        if (early > 0) {
            const timespec pause{0, long(early * 1000)};
            ::nanosleep(&pause, nullptr);
        }
        const int batch = std::min(kBatch, count - sent);
        for (int i = 0; i < batch; ++i) {
            QByteArray& r = replies[sent + i];
            iov[i] = {r.data(), size_t(r.size())};
            msgs[i] = {};
            msgs[i].msg_hdr.msg_name = &to;
            msgs[i].msg_hdr.msg_namelen = sizeof to;
            msgs[i].msg_hdr.msg_iov = &iov[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
        }
        // The batch's devices share the next address; a batch sent in part goes on from it.
        const int n = ::sendmmsg(senders[size_t(batches % BURST_SENDER_ADDRESSES)], msgs.data(), unsigned(batch), 0);
        if (n <= 0)
            continue; // a full queue: the same batch again
        sent += n;
        if (n == batch)
            ++batches;
    }
    const qint64 took = nowUs() - start;
    std::printf("sent %d in %lld us\n", sent, static_cast<long long>(took));
    std::fflush(stdout);
    ::close(fd);
    for (const int s : senders)
        ::close(s);
    return 0;
}
