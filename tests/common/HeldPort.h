#pragma once
// A UDP port held the way another program on the PC would hold it: bound without address sharing,
// so nobody else can bind it. Optionally inside a named network namespace (`ip netns`), entered
// only for the bind; the socket stays in that namespace afterwards.

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

class HeldPort
{
public:
    HeldPort(const char* address, quint16 port, const QString& netns = QString())
    {
        int home = -1;
        if (!netns.isEmpty()) {
            home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
            const int target = ::open(QByteArray("/run/netns/" + netns.toLocal8Bit()).constData(), O_RDONLY | O_CLOEXEC);
            const bool entered = home >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
            if (target >= 0)
                ::close(target);
            if (!entered) {
                if (home >= 0)
                    ::close(home);
                return;
            }
        }
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        if (m_fd >= 0 && (::inet_pton(AF_INET, address, &a.sin_addr) != 1 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (home >= 0) {
            if (::setns(home, CLONE_NEWNET) != 0) {
                // Not back home: nothing later in this program could be trusted.
                ::_exit(99);
            }
            ::close(home);
        }
    }
    ~HeldPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
