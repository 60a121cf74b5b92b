#pragma once
// The datagrams a hostile access point sends to the wizard's client port: each attack is a list of
// whole datagrams (header and payload as they go on the wire). Valid parts are built with the
// protocol's own header and record helpers, so only the part an attack is about is wrong; replies
// other than discover replies are enciphered under the password the attacker knows.

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

struct HostileContext
{
    quint8 mac[6] = {0x02, 0x48, 0x4F, 0x53, 0x54, 0x00}; // sender MAC of the faked replies
    QByteArray password;                                // RC4 key of faked session replies
    QRandomGenerator random{1};
};

// The largest datagram UDP carries over IPv4.
constexpr int HOSTILE_MAX_DATAGRAM = 65507;
// The name the long-name attack sends (255 bytes): the wizard's record holds its first 33.
QByteArray HostileLongName();
// The SSID the long-SSID reply carries (255 bytes): the wizard's record holds its first 32.
QByteArray HostileLongSsid();

// The malformed attacks carry a few discover replies that are well formed enough to list a device
// (a first whole name record before one that runs past the end, an empty name, a 255-byte name,
// a 65,507-byte reply whose last record runs past the end). Each comes from the attacker's MAC with
// its last byte replaced by a tag; every other discover reply from the attacker's own MAC is
// malformed and must list nothing.
constexpr char HOSTILE_TAG_OVERRUN = 'O';
constexpr char HOSTILE_TAG_ZERO = 'Z';
constexpr char HOSTILE_TAG_LONG = 'L';
constexpr char HOSTILE_TAG_JUMBO = 'J';
void HostileVariantMac(const quint8* base, char tag, quint8* mac);

// Names of the fixed attacks, in the order "malformed" sends them.
QStringList HostileMalformedAttacks();
// Every attack name the tool knows (the malformed ones, "macs" and "random").
QStringList HostileAttackNames();

// The datagrams of one fixed attack (empty list for an unknown name).
QList<QByteArray> HostileAttack(const QString& name, HostileContext& context);

// One valid discover reply from the given MAC with the given name.
QByteArray HostileDiscoverReply(const quint8* mac, const QByteArray& name);
// The n-th of the distinct-MAC discover replies (MAC 02:4D:xx:xx:xx:xx, name "hostile-%05d").
QByteArray HostileMacReply(quint32 n);
// One datagram of the random flood: random bytes of random size (1 to 1472), every other one
// behind a valid header whose length field never matches, so the later checks are reached too.
QByteArray HostileRandomDatagram(HostileContext& context);

// A reply of the given operation code from context.mac with the payload enciphered.
QByteArray HostileSessionReply(HostileContext& context, quint8 opcode, const QByteArray& payload);
