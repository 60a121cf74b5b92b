// The reader thread on Windows: select over the engine's sockets with a short time-out, so stop()
// is seen within it; each readable socket is emptied with non-blocking recvfrom. Sockets bound to
// an adapter's address receive its broadcasts here, so the adapter index is not needed.

#include "protocol/Uudpreader.h"

#include <QtEndian>

#include <vector>

#include <winsock2.h>
#include <ws2tcpip.h>

bool CUDPReader::platformStart()
{
    for (const Source& s : std::as_const(m_sources)) {
        u_long nonBlocking = 1;
        ::ioctlsocket(SOCKET(s.Descriptor), FIONBIO, &nonBlocking);
    }
    return true;
}

void CUDPReader::platformInterrupt()
{
    // The loop looks at m_stopping after every wait.
}

void CUDPReader::platformStop()
{
}

void CUDPReader::run()
{
    std::vector<char> buffer(65536);
    std::deque<UDP_DATAGRAM> batch;
    while (!m_stopping) {
        fd_set readable;
        FD_ZERO(&readable);
        for (const Source& s : std::as_const(m_sources))
            FD_SET(SOCKET(s.Descriptor), &readable);
        timeval wait{0, 50000};
        if (::select(0, &readable, nullptr, nullptr, &wait) <= 0)
            continue;
        waitWhileHeld();
        for (const Source& s : std::as_const(m_sources)) {
            if (!FD_ISSET(SOCKET(s.Descriptor), &readable))
                continue;
            for (int i = 0; i < UDP_READ_BATCH; ++i) {
                sockaddr_in from{};
                int fromLength = sizeof from;
                const int n = ::recvfrom(SOCKET(s.Descriptor), buffer.data(), int(buffer.size()), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
                // A datagram larger than the buffer or an ICMP refusal ends this socket's turn.
                if (n < 0)
                    break;
                UDP_DATAGRAM d;
                d.Data = QByteArray(buffer.data(), n);
                d.From = qFromBigEndian(quint32(from.sin_addr.s_addr));
                d.FromPort = qFromBigEndian(quint16(from.sin_port));
                d.Tag = s.Tag;
                batch.push_back(std::move(d));
            }
            push(batch);
        }
    }
}
