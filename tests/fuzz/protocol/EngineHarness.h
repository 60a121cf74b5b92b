#pragma once
// The engine as the fuzz programs drive it: one adapter socket that is never opened (requests go
// nowhere), no main window (results are dropped, not queued), and every received datagram placed
// at the very end of a readable region followed by an inaccessible page, so reading or writing one
// byte past it stops the program even without the address sanitizer.

#include "app/core/Udebug.h"
#include "app/core/Umessages.h"
#include "protocol/Uformudp.h"
#include "protocol/Uiphelp.h"
#include "protocol/Upacket.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/mman.h>
#include <unistd.h>

namespace FuzzEngine {

// The largest datagram UDP over IPv4 carries.
constexpr int MAX_DATAGRAM = 65507;
inline const QByteArray DEV_MAC = QByteArray::fromHex("00aabbccddee");
inline const QByteArray OTHER_MAC = QByteArray::fromHex("00aabbccdd01");
inline const QByteArray ADAPTER_MAC = QByteArray::fromHex("001122334455");
inline const QByteArray PASSWORDS[] = {"qovex", "", "a much longer password than usual"};

class FakeAdapters : public IAdapterSource
{
public:
    bool adapters(QList<ADAPTER_INFO>& list) override
    {
        ADAPTER_INFO a;
        const quint8 mac[6] = {0x02, 0, 0, 0, 0, 1};
        std::memcpy(a.Address, mac, 6);
        a.Description = QStringLiteral("fuzz0");
        a.IpAddressList.append({0xC0A8000A, 0xFFFFFF00});
        list = {a};
        return true;
    }
};

class GuardedBuffer
{
public:
    GuardedBuffer()
    {
        m_page = size_t(::sysconf(_SC_PAGESIZE));
        m_data = (size_t(UDP_RECEIVE_BUFFER) + m_page - 1) / m_page * m_page;
        void* p = ::mmap(nullptr, m_data + m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            std::perror("mmap");
            std::exit(2);
        }
        m_base = static_cast<quint8*>(p);
        ::mprotect(m_base + m_data, m_page, PROT_NONE);
    }
    ~GuardedBuffer() { ::munmap(m_base, m_data + m_page); }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    // The datagram copied so that its last byte is the last accessible one.
    quint8* place(const char* data, size_t size)
    {
        quint8* start = m_base + m_data - size;
        if (size)
            std::memcpy(start, data, size);
        return start;
    }

private:
    size_t m_page = 0;
    size_t m_data = 0;
    quint8* m_base = nullptr;
};

inline void fail(const char* what, long step)
{
    std::fprintf(stderr, "FAIL at step %ld: %s\n", step, what);
    std::abort();
}

template <size_t N>
bool terminated(const char (&field)[N])
{
    return std::memchr(field, 0, N) != nullptr;
}

// The engine's state must stay within its meaning whatever arrives.
inline void checkInvariants(const TFormUDP& engine, long step)
{
    if (engine.PendingReq < REQ_NONE || engine.PendingReq > REQ_WPS_PIN)
        fail("pending request out of range", step);
    for (const DEV_INFO& d : engine.DevList) {
        if (!terminated(d.DevName))
            fail("device name without terminator", step);
    }
    if (!terminated(GlobalVar.CurWlConfig.WL_SSID))
        fail("SSID without terminator", step);
    if (!std::memchr(GlobalVar.CurWlConfig.WL_CH_LIST, 0, sizeof GlobalVar.CurWlConfig.WL_CH_LIST))
        fail("channel list without terminator", step);
    if (GlobalVar.CurIPConfig.IP_MODE != 0 && GlobalVar.CurIPConfig.IP_MODE != 1)
        fail("IP mode out of range", step);
    // Only a successful login narrows the filter, and only to the chosen device.
    static const quint8 open[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    if (std::memcmp(engine.DevMACFilter, open, 6) != 0 && std::memcmp(engine.DevMACFilter, GlobalVar.CurDevice.DevMAC, 6) != 0)
        fail("receive filter names a device that was not chosen", step);
}

struct Harness
{
    Harness()
    {
        CIPHelp::setSource(&adapters);
        SetMainWindow(nullptr);
        std::memcpy(GlobalVar.CurDevice.DevMAC, DEV_MAC.constData(), 6);
        engine = std::make_unique<TFormUDP>();
        socket = new CUDPSocket;
        std::memcpy(socket->MAC, ADAPTER_MAC.constData(), 6);
        socket->LocalIP = QStringLiteral("192.168.0.10");
        socket->LocalMask = QStringLiteral("255.255.255.0");
        engine->SocketList.append(socket);
    }

    // Back to a fresh engine between inputs, so every input stands on its own.
    void reset()
    {
        engine->TimerWait.stop();
        engine->PendingReq = REQ_NONE;
        std::memset(engine->DevMACFilter, 0xFF, 6);
        engine->DevPort = UDP_DEVICE_PORT;
        engine->LoggedIn = false;
        engine->ClearDevices();
        std::memcpy(GlobalVar.CurDevice.DevMAC, DEV_MAC.constData(), 6);
        GlobalVar.Password = QString::fromLatin1(PASSWORDS[0]);
        GlobalVar.ResetIPConfig(GlobalVar.CurIPConfig);
        GlobalVar.ResetWlConfig(GlobalVar.CurWlConfig);
    }

    void deliver(const char* data, size_t size)
    {
        if (size > size_t(MAX_DATAGRAM))
            size = size_t(MAX_DATAGRAM);
        // Discovery keeps every answer: a long sequence must not grow the table without end.
        if (engine->DevList.size() > 64)
            engine->ClearDevices();
        quint8* at = buffer.place(data, size);
        engine->ProcRecvData(at, int(size), socket, 5432, QStringLiteral("192.168.0.20"));
    }

    FakeAdapters adapters;
    GuardedBuffer buffer;
    std::unique_ptr<TFormUDP> engine;
    CUDPSocket* socket = nullptr;
};

} // namespace FuzzEngine
