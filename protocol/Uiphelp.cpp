/*
 * Implements the adapter helper over a swappable source: each lookup asks the injected test source
 * when one is set, otherwise the system's, and FindAdapter scans that list for an IPv4 entry, also
 * converting addresses to and from dotted text.
 */
#include "protocol/Uiphelp.h"

#include <QHostAddress>

namespace {
IAdapterSource* g_source = nullptr;

IAdapterSource& source()
{
    return g_source ? *g_source : SystemAdapterSource();
}
} // namespace

bool CIPHelp::GetAdapterList(QList<ADAPTER_INFO>& list) const
{
    list.clear();
    // A failing source may have partly filled the list, so it is emptied again; a source that
    // succeeds with no adapters still yields false.
    if (!source().adapters(list)) {
        list.clear();
        return false;
    }
    return !list.isEmpty();
}

bool CIPHelp::FindAdapter(quint32& address, quint32& netmask, quint32& gateway, quint8* mac) const
{
    QList<ADAPTER_INFO> list;
    if (!GetAdapterList(list))
        return false;
    bool haveFirst = false;
    quint32 firstMask = 0, firstGateway = 0;
    for (const ADAPTER_INFO& adapter : list) {
        for (const IP_ADDR_ENTRY& entry : adapter.IpAddressList) {
            // Zero entries are skipped, so a query for address 0 picks the first non-zero entry
            // instead.
            if (entry.Address == 0)
                continue;
            if (!haveFirst) {
                haveFirst = true;
                firstMask = entry.Mask;
                firstGateway = adapter.Gateway;
            }
            if (address == 0 || entry.Address == address) {
                address = entry.Address;
                netmask = entry.Mask;
                gateway = adapter.Gateway;
                if (mac)
                    std::copy(adapter.Address, adapter.Address + 6, mac);
                return true;
            }
        }
    }
    netmask = firstMask;
    gateway = firstGateway;
    return false;
}

void CIPHelp::setSource(IAdapterSource* source)
{
    g_source = source;
}

void CIPHelp::FlushAddressCache()
{
    // A fake adapter list stands for a PC the tests made up: leave the real one's cache alone.
    if (!g_source)
        SystemFlushAddressCache();
}

CIPHelp& IPHelp()
{
    static CIPHelp help;
    return help;
}

QString AddrToText(quint32 address)
{
    return QHostAddress(address).toString();
}

quint32 TextToAddr(const QString& text)
{
    bool ok = false;
    const quint32 v = QHostAddress(text).toIPv4Address(&ok);
    return ok ? v : 0;
}
