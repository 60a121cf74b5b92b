// The adapter list on Windows: GetAdaptersInfo of the IP Helper library, loaded at run time so a
// system without it still starts (with no adapters).

#include "protocol/Uiphelp.h"

#include "protocol/Ucudpsocket.h"

#include <QProcess>
#include <QUdpSocket>

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstdlib>
#include <vector>

namespace {

quint32 parseAddress(const char* text)
{
    return TextToAddr(QString::fromLatin1(text));
}

class WindowsAdapterSource : public IAdapterSource
{
public:
    WindowsAdapterSource()
    {
        m_library = ::LoadLibraryW(L"iphlpapi.dll");
        if (m_library)
            m_getAdaptersInfo = reinterpret_cast<GetAdaptersInfoFn>(::GetProcAddress(m_library, "GetAdaptersInfo"));
    }
    ~WindowsAdapterSource() override
    {
        if (m_library)
            ::FreeLibrary(m_library);
    }

    bool adapters(QList<ADAPTER_INFO>& list) override
    {
        if (!m_getAdaptersInfo)
            return false;
        ULONG size = 0;
        if (m_getAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW)
            return false;
        std::vector<char> block(size, 0);
        auto* first = reinterpret_cast<IP_ADAPTER_INFO*>(block.data());
        if (m_getAdaptersInfo(first, &size) != ERROR_SUCCESS)
            return false;
        for (const IP_ADAPTER_INFO* a = first; a; a = a->Next) {
            ADAPTER_INFO info;
            for (UINT i = 0; i < 6 && i < a->AddressLength; ++i)
                info.Address[i] = a->Address[i];
            info.Description = QString::fromLocal8Bit(a->Description);
            info.Index = int(a->Index);
            info.Gateway = parseAddress(a->GatewayList.IpAddress.String);
            for (const IP_ADDR_STRING* e = &a->IpAddressList; e; e = e->Next)
                info.IpAddressList.append({parseAddress(e->IpAddress.String), parseAddress(e->IpMask.String)});
            list.append(info);
        }
        return true;
    }

private:
    using GetAdaptersInfoFn = DWORD(WINAPI*)(PIP_ADAPTER_INFO, PULONG);
    HMODULE m_library = nullptr;
    GetAdaptersInfoFn m_getAdaptersInfo = nullptr;
};

} // namespace

IAdapterSource& SystemAdapterSource()
{
    static WindowsAdapterSource source;
    return source;
}

void SystemFlushAddressCache()
{
    QProcess::startDetached(QStringLiteral("arp"), {QStringLiteral("-d"), QStringLiteral("*")});
    QProcess::startDetached(QStringLiteral("arp"), {QStringLiteral("-d")});
}

bool NeedsWildcardListener()
{
    // A socket bound to an adapter's address receives the broadcasts arriving on that adapter.
    return false;
}

int EnlargeReceiveBuffer(qintptr descriptor)
{
    // Windows grants the size asked for to every process.
    const SOCKET s = SOCKET(descriptor);
    const int bytes = UDP_SYSTEM_RECEIVE_BUFFER;
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
    int held = 0;
    int length = sizeof held;
    if (::getsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&held), &length) != 0)
        return 0;
    return held;
}

int BroadcastShareCount()
{
    // Every process gets the receive buffer it asks for, and broadcasts arrive on the adapters'
    // own sockets: one socket is enough.
    return 1;
}

bool KeepBroadcastShare(qintptr, int index, int count)
{
    return index == 0 && count == 1;
}

qintptr OpenBroadcastShare(quint16, int, int)
{
    return -1;
}

qintptr DetachDescriptor(QUdpSocket& socket)
{
    const SOCKET s = SOCKET(socket.socketDescriptor());
    if (s == INVALID_SOCKET)
        return -1;
    // A second handle of the same socket for this process: it keeps the binding when Qt's goes.
    WSAPROTOCOL_INFOW info{};
    if (::WSADuplicateSocketW(s, ::GetCurrentProcessId(), &info) != 0)
        return -1;
    const SOCKET own = ::WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0, 0);
    if (own == INVALID_SOCKET)
        return -1;
    socket.close();
    return qintptr(own);
}

bool SendOnDescriptor(qintptr descriptor, const quint8* data, int length, quint32 address, quint16 port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = ::htons(port);
    to.sin_addr.s_addr = ::htonl(address);
    return ::sendto(SOCKET(descriptor), reinterpret_cast<const char*>(data), length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) == length;
}

void CloseDescriptor(qintptr descriptor)
{
    if (descriptor >= 0)
        ::closesocket(SOCKET(descriptor));
}
