#pragma once
// The receive buffer a normal user's program gets, imitated for a program that runs as root.
// A user's plain SO_RCVBUF request is held to net.core.rmem_max (212,992 bytes unless the
// administrator raised it; the system reports twice that, its own book-keeping included). Inside a
// test's network namespace that limit cannot be set (it is read-only there, and the host's may be
// higher), so every IPv4 UDP socket of this process is set back to what the request gets under
// that limit. Call it after the engine opened its sockets.

#include <dirent.h>
#include <sys/socket.h>

#include <cstdlib>

constexpr int USER_RMEM_MAX = 212992;

// Answers the buffer the last socket holds afterwards (0 when there was none).
inline int capReceiveBuffersAsForUser()
{
    int held = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return 0;
    while (dirent* e = ::readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        if (fd <= 2)
            continue;
        int type = 0, domain = 0;
        socklen_t len = sizeof type;
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_DGRAM)
            continue;
        len = sizeof domain;
        if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &len) != 0 || domain != AF_INET)
            continue;
        const int bytes = USER_RMEM_MAX;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
        len = sizeof held;
        ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &held, &len);
    }
    ::closedir(dir);
    return held;
}
