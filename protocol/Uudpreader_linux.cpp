// The reader thread on Linux: one poll over the engine's sockets and an event descriptor that
// stop() signals; each readable socket is emptied with recvmmsg, up to UDP_READ_BATCH datagrams a
// call, with the adapter each came in on.

#include "protocol/Uudpreader.h"

#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <unistd.h>

bool CUDPReader::platformStart()
{
    if (m_stopSignal < 0)
        m_stopSignal = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_stopSignal < 0)
        return false;
    // Which adapter a broadcast came in on decides the socket that takes it.
    const int on = 1;
    for (const Source& s : std::as_const(m_sources))
        ::setsockopt(int(s.Descriptor), IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    return true;
}

void CUDPReader::platformInterrupt()
{
    const quint64 one = 1;
    if (m_stopSignal >= 0)
        (void)!::write(int(m_stopSignal), &one, sizeof one);
}

void CUDPReader::platformStop()
{
    if (m_stopSignal >= 0) {
        ::close(int(m_stopSignal));
        m_stopSignal = -1;
    }
}

namespace {

// The scheduler's request size for this thread. A burst fills a normal user's receive buffer
// within a millisecond: on a busy PC the reader must get the processor back quickly each time a
// datagram wakes it, and it never needs long. Systems without per-thread slices ignore it.
void askShortSlices()
{
    struct
    {
        quint32 size;
        quint32 policy;
        quint64 flags;
        qint32 nice;
        quint32 priority;
        quint64 runtime;
        quint64 deadline;
        quint64 period;
    } attr{};
    attr.size = sizeof attr;
    attr.policy = SCHED_OTHER;
    attr.nice = qint32(::getpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid))));
    attr.runtime = 100 * 1000; // nanoseconds, the shortest the system grants
    ::syscall(SYS_sched_setattr, 0, &attr, 0);
}

} // namespace

void CUDPReader::run()
{
    askShortSlices();
    constexpr int kSlot = 65536; // the largest datagram
    std::vector<char> slab(size_t(UDP_READ_BATCH) * kSlot);
    std::vector<mmsghdr> msgs(UDP_READ_BATCH);
    std::vector<iovec> iov(UDP_READ_BATCH);
    std::vector<sockaddr_in> from(UDP_READ_BATCH);
    constexpr size_t kControl = CMSG_SPACE(sizeof(in_pktinfo));
    std::vector<char> control(UDP_READ_BATCH * kControl);
    std::vector<pollfd> fds;
    for (const Source& s : std::as_const(m_sources))
        fds.push_back({int(s.Descriptor), POLLIN, 0});
    fds.push_back({int(m_stopSignal), POLLIN, 0});
    std::deque<UDP_DATAGRAM> batch;

    while (!m_stopping) {
        if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0 && errno != EINTR)
            break;
        if (fds.back().revents)
            break;
        waitWhileHeld();
        for (size_t k = 0; k + 1 < fds.size(); ++k) {
            if (!(fds[k].revents & POLLIN))
                continue;
            for (;;) {
                for (int i = 0; i < UDP_READ_BATCH; ++i) {
                    iov[i] = {slab.data() + size_t(i) * kSlot, kSlot};
                    msgs[i] = {};
                    msgs[i].msg_hdr.msg_name = &from[i];
                    msgs[i].msg_hdr.msg_namelen = sizeof from[i];
                    msgs[i].msg_hdr.msg_iov = &iov[i];
                    msgs[i].msg_hdr.msg_iovlen = 1;
                    msgs[i].msg_hdr.msg_control = control.data() + size_t(i) * kControl;
                    msgs[i].msg_hdr.msg_controllen = kControl;
                }
                const int n = ::recvmmsg(fds[k].fd, msgs.data(), UDP_READ_BATCH, MSG_DONTWAIT, nullptr);
                if (n <= 0)
                    break;
                for (int i = 0; i < n; ++i) {
                    UDP_DATAGRAM d;
                    d.Data = QByteArray(slab.data() + size_t(i) * kSlot, int(msgs[i].msg_len));
                    d.From = qFromBigEndian(quint32(from[i].sin_addr.s_addr));
                    d.FromPort = qFromBigEndian(from[i].sin_port);
                    d.Tag = m_sources[qsizetype(k)].Tag;
                    for (cmsghdr* c = CMSG_FIRSTHDR(&msgs[i].msg_hdr); c; c = CMSG_NXTHDR(&msgs[i].msg_hdr, c)) {
                        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                            in_pktinfo info;
                            std::memcpy(&info, CMSG_DATA(c), sizeof info);
                            d.IfIndex = info.ipi_ifindex;
                        }
                    }
                    batch.push_back(std::move(d));
                }
                push(batch);
                if (n < UDP_READ_BATCH)
                    break;
            }
        }
    }
}
