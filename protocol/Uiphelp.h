#pragma once
// The PC's network adapters as the engine needs them: per adapter its hardware address, a
// description, every IPv4 address with its netmask, and the first gateway. The list comes from the
// system (one implementation file per system) or, in tests, from an injected source.

#include <QList>
#include <QString>
#include <QtGlobal>

struct IP_ADDR_ENTRY
{
    quint32 Address = 0; // first dotted part most significant
    quint32 Mask = 0;
};

struct ADAPTER_INFO
{
    quint8 Address[6] = {}; // hardware address
    QString Description;    // human-readable name
    QList<IP_ADDR_ENTRY> IpAddressList;
    quint32 Gateway = 0;    // first gateway, 0 when none
    int Index = 0;          // the system's interface index (matches received datagrams to adapters)
};

// Where the adapter list comes from. Tests install a fake one.
class IAdapterSource
{
public:
    virtual ~IAdapterSource() = default;
    // False when the system cannot give a list at all.
    virtual bool adapters(QList<ADAPTER_INFO>& list) = 0;
};

class CIPHelp
{
public:
    CIPHelp() = default;
    CIPHelp(const CIPHelp&) = delete;
    CIPHelp& operator=(const CIPHelp&) = delete;

    // The adapter list in the system's order, or false when there is none.
    bool GetAdapterList(QList<ADAPTER_INFO>& list) const;

    // Looks up the adapter entry of address (0: the first non-zero entry, whose address is written
    // back). Answers its netmask, the adapter's gateway and, when mac is given, its hardware address.
    // When nothing answers, netmask and gateway are those of the first entry and the result is false.
    bool FindAdapter(quint32& address, quint32& netmask, quint32& gateway, quint8* mac = nullptr) const;

    // Test seam: replaces the system's adapter list; null restores it. The caller keeps ownership.
    static void setSource(IAdapterSource* source);

    // Empties the PC's address-resolution cache so a device that changed its address is reached at
    // once. Started in the background; the outcome does not matter.
    static void FlushAddressCache();
};

// The system's adapter list (implemented per system). On Linux every interface that is up and
// has an IPv4 address counts, the loopback adapter included (last), so a device simulated on the
// same PC is found. Tests that run outside a network namespace of their own may set QLM_ADAPTERS
// to a comma-separated list of interface names (usually "lo") to keep the engine off the others.
IAdapterSource& SystemAdapterSource();
void SystemFlushAddressCache();

// Whether the engine needs one extra socket on every address of the client port to hear broadcast
// replies and events (implemented per system). On Linux a socket bound to one address never
// receives a broadcast; on Windows it does, and an extra socket would hear every broadcast twice.
bool NeedsWildcardListener();

// The program's one adapter helper.
CIPHelp& IPHelp();

// Dotted text of an address held with the first part most significant, and back (0 when invalid).
QString AddrToText(quint32 address);
quint32 TextToAddr(const QString& text);
