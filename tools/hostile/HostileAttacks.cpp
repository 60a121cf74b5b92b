/*
 * Builds lists of malformed datagrams that pose as device replies, so a receiving client can be
 * tested against them. Most attacks start from a well-formed packet built with the context's MAC
 * and then corrupt one thing: the datagram's size, the magic, the version, the header's length
 * field, a record's length, a value's width or a text's length. Session replies are RC4-ciphered
 * with the context's password, so they decipher and reach record parsing, while discover replies
 * go plain. HostileAttack picks a builder by name. Every random byte comes from the generator in
 * the shared context, so the order of calls changes what is drawn.
 */
#include "tools/hostile/HostileAttacks.h"

#include "protocol/Upacket.h"
#include "protocol/Urc4encry.h"

#include <cstring>

namespace {

// The payload is taken by value, so RC4 runs in place on the copy. RC4 is symmetric: the same call
// turns ciphertext back into plain.
QByteArray cipher(const QByteArray& password, QByteArray payload)
{
    RC4Encrypt(reinterpret_cast<const quint8*>(password.constData()), int(password.size()), reinterpret_cast<quint8*>(payload.data()),
               int(payload.size()));
    return payload;
}

// A record written as it stands on the wire, whatever its length byte claims.
QByteArray rawRecord(quint8 type, quint8 claimedLength, const QByteArray& value)
{
    // Nothing ties claimedLength to value.size(). A larger claim makes the record run past its
    // bytes; a smaller one leaves value bytes to be read as the next record.
    QByteArray r;
    r.append(char(type));
    r.append(char(claimedLength));
    r.append(value);
    return r;
}

void setLengthField(QByteArray& datagram, int length)
{
    // Writes a big-endian 16-bit value, truncating length to quint16, so the datagram must already
    // reach past the length field. Every caller passes a built packet.
    PutBE16(reinterpret_cast<quint8*>(datagram.data()) + PACKET_OFS_LENGTH, quint16(length));
}

QByteArray randomBytes(HostileContext& c, int size)
{
    // Each byte is drawn from c.random (0 to 255), so every call advances the shared generator.
    QByteArray out(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        out[i] = char(c.random.bounded(256));
    return out;
}

QByteArray discoverFrom(const HostileContext& c, const QByteArray& payload)
{
    // Discover replies carry their payload plain; only session replies go through cipher.
    return PacketBuild(c.mac, OPCODE_DISCOVER, payload);
}

// A discover reply that a wizard may rightly take as a device comes from a MAC of its own, so
// that each such reply shows as its own row.
QByteArray discoverFromVariant(const HostileContext& c, char tag, const QByteArray& payload)
{
    quint8 mac[6];
    // The variant differs from c.mac only in its last byte, which is the tag.
    HostileVariantMac(c.mac, tag, mac);
    return PacketBuild(mac, OPCODE_DISCOVER, payload);
}

QList<QByteArray> shortDatagrams(HostileContext& c)
{
    // Every length below a whole header, cut from a valid reply, down to an empty datagram.
    const QByteArray whole = discoverFrom(c, TlvRecord(TLVTYPE_DEV_NAME, "short"));
    QList<QByteArray> out;
    // n runs from 0 to PACKET_HEADER_LEN - 1, so this yields PACKET_HEADER_LEN datagrams, the
    // first of them empty.
    for (int n = 0; n < PACKET_HEADER_LEN; ++n)
        out.append(whole.left(n));
    return out;
}

QList<QByteArray> wrongMagic(HostileContext& c)
{
    QList<QByteArray> out;
    for (const char* magic : {"SWP12346", "swp12345", "SWP1234\0", "\0\0\0\0\0\0\0\0", "XSWP1234"}) {
        QByteArray d = discoverFrom(c, TlvRecord(TLVTYPE_DEV_NAME, "wrong-magic"));
        // memcpy copies exactly PACKET_MAGIC_LEN bytes, so the NULs written inside the literals go
        // out as bytes rather than ending the text.
        std::memcpy(d.data(), magic, PACKET_MAGIC_LEN);
        out.append(d);
    }
    return out;
}

QList<QByteArray> wrongVersion(HostileContext& c)
{
    QList<QByteArray> out;
    for (quint8 version : {0, 1, 3, 0x20, 0xFF}) {
        QByteArray d = discoverFrom(c, TlvRecord(TLVTYPE_DEV_NAME, "wrong-version"));
        // Only the version byte changes; magic, MAC, opcode and length stay valid.
        d[PACKET_OFS_VERSION] = char(version);
        out.append(d);
    }
    return out;
}

QList<QByteArray> lyingLengths(HostileContext& c)
{
    // The length field says more or less than the datagram carries, for a discover reply (read in
    // plain) and for each session reply.
    QList<QByteArray> out;
    const QByteArray name = TlvRecord(TLVTYPE_DEV_NAME, "lying-length");
    // With N the record's size, the field claims N+1, N-1, N+200 and 0, where 0 means a header
    // with no payload.
    for (int delta : {1, -1, 200, -int(name.size())}) {
        QByteArray d = discoverFrom(c, name);
        setLengthField(d, int(name.size()) + delta);
        out.append(d);
    }
    QByteArray huge = discoverFrom(c, name);
    setLengthField(huge, 0xFFFF);
    out.append(huge);
    // Five opcodes, two datagrams each, give ten session replies: one claiming 0xFFFF bytes, and
    // one claiming only 3 bytes of a payload that holds two records.
    for (quint8 opcode : {OPCODE_LOGIN, OPCODE_LOGOUT, OPCODE_GET_CONFIG, OPCODE_SET_CONFIG, OPCODE_EVENT}) {
        QByteArray d = HostileSessionReply(c, opcode, TlvByte(TLVTYPE_OTHER_RESULT, 1));
        setLengthField(d, 0xFFFF);
        out.append(d);
        QByteArray e = HostileSessionReply(c, opcode, TlvByte(TLVTYPE_OTHER_RESULT, 1) + TlvByte(TLVTYPE_OTHER_RESULT, 1));
        setLengthField(e, 3);
        out.append(e);
    }
    return out;
}

QList<QByteArray> overrunningRecords(HostileContext& c)
{
    // The header's length is right; a record inside claims more bytes than the payload holds.
    QList<QByteArray> out;
    // The record claims 200 bytes but holds the 7 bytes of "overrun".
    out.append(discoverFrom(c, rawRecord(TLVTYPE_DEV_NAME, 200, "overrun")));
    out.append(discoverFromVariant(c, HOSTILE_TAG_OVERRUN, TlvRecord(TLVTYPE_DEV_NAME, "first") + rawRecord(TLVTYPE_DEV_NAME, 255, "second")));
    // A lone type byte, with no length byte behind it.
    out.append(discoverFrom(c, QByteArray(1, char(TLVTYPE_DEV_NAME))));
    out.append(HostileSessionReply(c, OPCODE_LOGIN, rawRecord(TLVTYPE_OTHER_RESULT, 5, QByteArray(1, '\1'))));
    out.append(HostileSessionReply(c, OPCODE_LOGIN, TlvByte(TLVTYPE_OTHER_RESULT, 1) + rawRecord(TLVTYPE_OTHER_PORT, 2, QByteArray(1, '\x17'))));
    out.append(HostileSessionReply(c, OPCODE_LOGOUT, rawRecord(TLVTYPE_OTHER_RESULT, 255, QByteArray())));
    out.append(HostileSessionReply(c, OPCODE_GET_CONFIG, rawRecord(TLVTYPE_WL_SSID, 255, "overrun-ssid")));
    out.append(HostileSessionReply(c, OPCODE_GET_CONFIG, rawRecord(TLVTYPE_WL_CH_LIST, 255, "\1\6\13")));
    out.append(HostileSessionReply(c, OPCODE_GET_CONFIG, TlvByte(TLVTYPE_IP_MODE, 0) + rawRecord(TLVTYPE_LAN_IP, 4, "\12\0")));
    out.append(HostileSessionReply(c, OPCODE_SET_CONFIG, rawRecord(TLVTYPE_OTHER_RESULT, 2, QByteArray())));
    out.append(HostileSessionReply(c, OPCODE_EVENT, rawRecord(TLVTYPE_OTHER_WPS_STATUS, 4, QByteArray("\0\0", 2))));
    // A trailing single byte behind a whole record.
    out.append(HostileSessionReply(c, OPCODE_SET_CONFIG, TlvByte(TLVTYPE_OTHER_RESULT, 0) + QByteArray(1, char(TLVTYPE_OTHER_RESULT))));
    return out;
}

QList<QByteArray> zeroWidthRecords(HostileContext& c)
{
    // Records whose value has a fixed width, sent with length 0 (or a shorter length).
    const QByteArray none;
    QList<QByteArray> out;
    out.append(discoverFromVariant(c, HOSTILE_TAG_ZERO, TlvRecord(TLVTYPE_DEV_NAME, none)));
    out.append(HostileSessionReply(c, OPCODE_LOGIN, TlvRecord(TLVTYPE_OTHER_RESULT, none) + TlvRecord(TLVTYPE_OTHER_PORT, none)));
    out.append(HostileSessionReply(c, OPCODE_LOGIN, TlvRecord(TLVTYPE_OTHER_PORT, "\x17")));
    out.append(HostileSessionReply(c, OPCODE_LOGOUT, TlvRecord(TLVTYPE_OTHER_RESULT, none)));
    QByteArray config;
    // Each fixed-width field is sent with length 0 in a single get-config reply, so a parser meets
    // all of them in one payload.
    for (quint8 type : {TLVTYPE_IP_MODE, TLVTYPE_LAN_IP, TLVTYPE_LAN_NETMASK, TLVTYPE_LAN_GATEWAY, TLVTYPE_WL_EXT_CH, TLVTYPE_WL_STD_CH,
                        TLVTYPE_WL_SECURITY_MODE, TLVTYPE_WL_AUTH_MODE, TLVTYPE_WL_WEPKEY_LEN, TLVTYPE_WL_WEPKEY_INDEX, TLVTYPE_WL_WPA_MODE,
                        TLVTYPE_WL_WPA_CIPHER, TLVTYPE_WL_WPS_PIN, TLVTYPE_WL_SSID, TLVTYPE_WL_CH_LIST})
        config += TlvRecord(type, none);
    out.append(HostileSessionReply(c, OPCODE_GET_CONFIG, config));
    out.append(HostileSessionReply(c, OPCODE_GET_CONFIG, TlvRecord(TLVTYPE_LAN_IP, "\12\0") + TlvRecord(TLVTYPE_WL_WPS_PIN, "\1\2\3")));
    out.append(HostileSessionReply(c, OPCODE_SET_CONFIG, TlvRecord(TLVTYPE_OTHER_RESULT, none)));
    out.append(HostileSessionReply(c, OPCODE_EVENT, TlvRecord(TLVTYPE_OTHER_WPS_STATUS, none)));
    out.append(HostileSessionReply(c, OPCODE_EVENT, TlvRecord(TLVTYPE_OTHER_WPS_STATUS, "\0\0\042")));
    return out;
}

QList<QByteArray> longTexts(HostileContext& c)
{
    QList<QByteArray> out;
    out.append(discoverFromVariant(c, HOSTILE_TAG_LONG, TlvRecord(TLVTYPE_DEV_NAME, HostileLongName())));
    out.append(HostileSessionReply(c, OPCODE_GET_CONFIG, TlvRecord(TLVTYPE_WL_SSID, HostileLongSsid())));
    // Channel numbers 1 to 255 fill the longest value a one-byte length can state.
    QByteArray channels(255, '\0');
    for (int i = 0; i < channels.size(); ++i)
        channels[i] = char(i + 1);
    out.append(HostileSessionReply(c, OPCODE_GET_CONFIG, TlvRecord(TLVTYPE_WL_CH_LIST, channels)));
    return out;
}

QList<QByteArray> largestDatagrams(HostileContext& c)
{
    // The room left after the header, the most payload a single datagram of HOSTILE_MAX_DATAGRAM
    // can carry.
    const int payload = HOSTILE_MAX_DATAGRAM - PACKET_HEADER_LEN;
    QList<QByteArray> out;
    // Header and length right, the payload full of unknown records up to the last byte, the last
    // record running past it.
    QByteArray records;
    // The 257 and the 2 count each record as a type byte, a length byte and its value. Example:
    // with a payload of 1000, three 257-byte records take 771, and the last record gets 227 bytes
    // while claiming 255, so the records end exactly at the payload's last byte.
    while (records.size() + 257 <= payload)
        records += TlvRecord(0x7F, QByteArray(255, 'J'));
    records += rawRecord(TLVTYPE_DEV_NAME, 255, QByteArray(payload - records.size() - 2, 'K'));
    out.append(discoverFromVariant(c, HOSTILE_TAG_JUMBO, records));
    out.append(HostileSessionReply(c, OPCODE_GET_CONFIG, records));
    out.append(HostileSessionReply(c, OPCODE_EVENT, records));
    // The length field says a header only.
    QByteArray lying = discoverFrom(c, randomBytes(c, payload));
    // The field claims 0 although a full random payload follows the header.
    setLengthField(lying, 0);
    out.append(lying);
    // Random bytes throughout.
    out.append(randomBytes(c, HOSTILE_MAX_DATAGRAM));
    return out;
}

} // namespace

void HostileVariantMac(const quint8* base, char tag, quint8* mac)
{
    // mac must hold six bytes. Only the sixth is replaced by the tag, so the base's first five
    // stay.
    std::memcpy(mac, base, 6);
    mac[5] = quint8(tag);
}

QByteArray HostileLongName()
{
    // Pads with the letter at index size mod 26 until the name is 255 bytes, the most a one-byte
    // record length can state.
    QByteArray name("HOSTILE-NAME-0123456789-ABCDEFGHIJ");
    while (name.size() < 255)
        name.append(char('a' + name.size() % 26));
    return name;
}

QByteArray HostileLongSsid()
{
    // Same padding as HostileLongName, from a different prefix, up to 255 bytes.
    QByteArray ssid("HOSTILE-SSID-0123456789-ABCDEFGH");
    while (ssid.size() < 255)
        ssid.append(char('a' + ssid.size() % 26));
    return ssid;
}

QStringList HostileMalformedAttacks()
{
    // These eight names are the ones HostileAttack dispatches.
    return {QStringLiteral("short"),   QStringLiteral("magic"), QStringLiteral("version"), QStringLiteral("length"),
            QStringLiteral("overrun"), QStringLiteral("zero"),  QStringLiteral("long"),    QStringLiteral("jumbo")};
}

QStringList HostileAttackNames()
{
    // HostileAttack returns an empty list for "macs" and "random", as it does for any name it does
    // not know.
    return HostileMalformedAttacks() + QStringList{QStringLiteral("macs"), QStringLiteral("random")};
}

QList<QByteArray> HostileAttack(const QString& name, HostileContext& context)
{
    if (name == QLatin1String("short"))
        return shortDatagrams(context);
    if (name == QLatin1String("magic"))
        return wrongMagic(context);
    if (name == QLatin1String("version"))
        return wrongVersion(context);
    if (name == QLatin1String("length"))
        return lyingLengths(context);
    if (name == QLatin1String("overrun"))
        return overrunningRecords(context);
    if (name == QLatin1String("zero"))
        return zeroWidthRecords(context);
    if (name == QLatin1String("long"))
        return longTexts(context);
    if (name == QLatin1String("jumbo"))
        return largestDatagrams(context);
    return {};
}

QByteArray HostileDiscoverReply(const quint8* mac, const QByteArray& name)
{
    return PacketBuild(mac, OPCODE_DISCOVER, TlvRecord(TLVTYPE_DEV_NAME, name));
}

QByteArray HostileMacReply(quint32 n)
{
    // The first octet 0x02 sets the locally administered bit; the last four bytes are n
    // big-endian. The name pads n to five digits, so n = 42 gives "hostile-00042", and larger
    // numbers are not cut.
    const quint8 mac[6] = {0x02, 0x4D, quint8(n >> 24), quint8(n >> 16), quint8(n >> 8), quint8(n)};
    return HostileDiscoverReply(mac, QByteArrayLiteral("hostile-") + QByteArray::number(n).rightJustified(5, '0'));
}

QByteArray HostileRandomDatagram(HostileContext& context)
{
    // Sizes run from 1 to 1472 bytes.
    const int size = 1 + int(context.random.bounded(1472));
    QByteArray d = randomBytes(context, size);
    // Half of the datagrams long enough for a header get a header with the real MAC, an opcode
    // from 0 to 7 and a random length.
    if (context.random.bounded(2) == 0 && size >= PACKET_HEADER_LEN) {
        // Past the header checks, but the length field never accounts for the datagram: the flood
        // stays malformed and never reaches a handler.
        quint16 length = quint16(context.random.bounded(65536));
        // When the drawn length would match the datagram exactly, it is raised by one, so the
        // header never agrees with the size.
        if (PACKET_HEADER_LEN + int(length) == size)
            ++length;
        quint8 mac[6];
        std::memcpy(mac, context.mac, 6);
        PacketBuildHeader(reinterpret_cast<quint8*>(d.data()), mac, quint8(context.random.bounded(8)), length);
    }
    return d;
}

QByteArray HostileSessionReply(HostileContext& context, quint8 opcode, const QByteArray& payload)
{
    // The payload is ciphered with context.password, so a client sharing that password deciphers
    // it and parses the records.
    return PacketBuild(context.mac, opcode, cipher(context.password, payload));
}
