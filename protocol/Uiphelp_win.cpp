// The adapter list on Windows: GetAdaptersInfo of the IP Helper library, loaded at run time so a
// system without it still starts (with no adapters).

#include "protocol/Uiphelp.h"

#include "protocol/Ucudpsocket.h"

#include <QProcess>
#include <QUdpSocket>
#include <QVariant>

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

void EnlargeReceiveBuffer(QUdpSocket& socket)
{
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(UDP_SYSTEM_RECEIVE_BUFFER));
}
