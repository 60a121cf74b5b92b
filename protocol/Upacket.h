#pragma once
// The device protocol's datagram layout: an 18-byte plain header ("SWP12345", version 2, sender
// MAC, operation code, big-endian payload length) followed by type-length-value records. The engine
// and the simulated access point build and check headers and write records only through the
// helpers here, so both ends read and write one format.

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

constexpr char PACKET_MAGIC[] = "SWP12345";
constexpr int PACKET_MAGIC_LEN = 8;
constexpr quint8 PACKET_VERSION = 2;
constexpr int PACKET_HEADER_LEN = 18;
constexpr int PACKET_OFS_VERSION = 8;
constexpr int PACKET_OFS_MAC = 9;
constexpr int PACKET_OFS_OPCODE = 15;
constexpr int PACKET_OFS_LENGTH = 16;

constexpr quint16 UDP_CLIENT_PORT = 5433;
constexpr quint16 UDP_DEVICE_PORT = 5432;

enum : quint8 {
    OPCODE_DISCOVER = 0,
    OPCODE_LOGIN = 1,
    OPCODE_LOGOUT = 2,
    OPCODE_GET_CONFIG = 3,
    OPCODE_SET_CONFIG = 4,
    OPCODE_EVENT = 6,
};

enum : quint8 {
    TLVTYPE_DEV_NAME = 0x01,
    TLVTYPE_DEV_MAC = 0x02,
    TLVTYPE_IP_MODE = 0x30,
    TLVTYPE_LAN_IP = 0x31,
    TLVTYPE_LAN_NETMASK = 0x32,
    TLVTYPE_LAN_GATEWAY = 0x33,
    TLVTYPE_WL_SSID = 0x50,
    TLVTYPE_WL_CH_LIST = 0x51,
    TLVTYPE_WL_EXT_CH = 0x52,
    TLVTYPE_WL_STD_CH = 0x53,
    TLVTYPE_WL_SECURITY_MODE = 0x60,
    TLVTYPE_WL_AUTH_MODE = 0x61,
    TLVTYPE_WL_WEPKEY_LEN = 0x62,
    TLVTYPE_WL_WEPKEY = 0x63,
    TLVTYPE_WL_WEPKEY_INDEX = 0x67,
    TLVTYPE_WL_WPA_MODE = 0x68,
    TLVTYPE_WL_WPA_CIPHER = 0x69,
    TLVTYPE_WL_WPA_PSK = 0x6A,
    TLVTYPE_WL_WPS_PBC = 0x6B,
    TLVTYPE_WL_WPS_PIN = 0x6C,
    TLVTYPE_OTHER_AUTH = 0x90,
    TLVTYPE_OTHER_RESULT = 0x91,
    TLVTYPE_OTHER_PORT = 0x92,
    TLVTYPE_OTHER_GETCONFIG = 0x93,
    TLVTYPE_OTHER_CONNECTTIMEOUT = 0x95,
    TLVTYPE_OTHER_WPS_STATUS = 0x96,
};

// The fixed authentication text of the login request (91 characters, sent without terminator).
constexpr char LOGIN_AUTH_TEXT[] =
    "QLM-205WX setup client asks the access point to open a session. Halvoria handshake message.";
constexpr int LOGIN_AUTH_LEN = int(sizeof LOGIN_AUTH_TEXT - 1);
static_assert(LOGIN_AUTH_LEN == 91, "the authentication text is 91 characters");

inline quint16 GetBE16(const quint8* p) { return quint16((p[0] << 8) | p[1]); }
inline quint32 GetBE32(const quint8* p) { return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3]; }
inline void PutBE16(quint8* p, quint16 v) { p[0] = quint8(v >> 8); p[1] = quint8(v); }
inline void PutBE32(quint8* p, quint32 v)
{
    p[0] = quint8(v >> 24);
    p[1] = quint8(v >> 16);
    p[2] = quint8(v >> 8);
    p[3] = quint8(v);
}

inline const quint8* PacketSenderMac(const quint8* packet) { return packet + PACKET_OFS_MAC; }
inline int PacketPayloadLength(const quint8* packet) { return GetBE16(packet + PACKET_OFS_LENGTH); }

// Writes the 18-byte header at the start of a packet buffer. Requests are built with opcode and
// length left at 0 and filled in once their records are written.
inline void PacketBuildHeader(quint8* packet, const quint8* senderMac, quint8 opcode = 0, quint16 payloadLength = 0)
{
    std::memcpy(packet, PACKET_MAGIC, PACKET_MAGIC_LEN);
    packet[PACKET_OFS_VERSION] = PACKET_VERSION;
    std::memcpy(packet + PACKET_OFS_MAC, senderMac, 6);
    packet[PACKET_OFS_OPCODE] = opcode;
    PutBE16(packet + PACKET_OFS_LENGTH, payloadLength);
}

// A whole datagram: header and the payload as given (already enciphered where it must be).
inline QByteArray PacketBuild(const quint8* senderMac, quint8 opcode, const QByteArray& payload)
{
    QByteArray packet(PACKET_HEADER_LEN, '\0');
    PacketBuildHeader(reinterpret_cast<quint8*>(packet.data()), senderMac, opcode, quint16(payload.size()));
    return packet + payload;
}

// Why a received datagram is not a packet of this protocol. Both ends check in the same order:
// the header first (length, magic word, version), then, after their own sender checks, whether the
// payload length accounts for the whole datagram.
enum class PacketFault { None, Length, Magic, Version, TotalLength };

inline PacketFault PacketCheckHeader(const quint8* data, int size)
{
    if (!data || size < PACKET_HEADER_LEN)
        return PacketFault::Length;
    if (std::memcmp(data, PACKET_MAGIC, PACKET_MAGIC_LEN) != 0)
        return PacketFault::Magic;
    if (data[PACKET_OFS_VERSION] != PACKET_VERSION)
        return PacketFault::Version;
    return PacketFault::None;
}

// Only for a datagram whose header passed PacketCheckHeader.
inline PacketFault PacketCheckTotalLength(const quint8* data, int size)
{
    return PACKET_HEADER_LEN + PacketPayloadLength(data) == size ? PacketFault::None : PacketFault::TotalLength;
}

// The words the logs use for each fault ("FAIL magic word").
inline const char* PacketFaultText(PacketFault fault)
{
    switch (fault) {
    case PacketFault::Length:
        return "length";
    case PacketFault::Magic:
        return "magic word";
    case PacketFault::Version:
        return "version";
    case PacketFault::TotalLength:
        return "total length";
    case PacketFault::None:
        break;
    }
    return "";
}

// Writes one record (type, length, value) at `at` when it fits in `room` bytes and its value is at
// most 255 bytes; answers the bytes written, 0 when it does not fit.
inline int TlvPut(quint8* at, int room, quint8 type, const void* value, int length)
{
    if (length < 0 || length > 255 || 2 + length > room)
        return 0;
    at[0] = type;
    at[1] = quint8(length);
    if (length)
        std::memcpy(at + 2, value, size_t(length));
    return 2 + length;
}

// Records for a payload that grows as it is built (the device side). A value longer than a record
// holds is cut to 255 bytes.
inline QByteArray TlvRecord(quint8 type, const QByteArray& value)
{
    const QByteArray v = value.left(255);
    QByteArray record(2 + v.size(), Qt::Uninitialized);
    TlvPut(reinterpret_cast<quint8*>(record.data()), int(record.size()), type, v.constData(), int(v.size()));
    return record;
}
inline QByteArray TlvByte(quint8 type, quint8 v) { return TlvRecord(type, QByteArray(1, char(v))); }
inline QByteArray TlvBE16(quint8 type, quint16 v)
{
    quint8 b[2];
    PutBE16(b, v);
    return TlvRecord(type, QByteArray(reinterpret_cast<const char*>(b), 2));
}
inline QByteArray TlvBE32(quint8 type, quint32 v)
{
    quint8 b[4];
    PutBE32(b, v);
    return TlvRecord(type, QByteArray(reinterpret_cast<const char*>(b), 4));
}

// Appends TLVs to a packet buffer behind its header, never past the buffer's capacity, and keeps
// the header's payload length up to date.
class CTlvWriter
{
public:
    CTlvWriter(quint8* packet, int capacity)
        : m_packet(packet)
        , m_capacity(capacity)
        , m_pos(PACKET_HEADER_LEN)
    {
    }

    // False (and nothing written) when the record does not fit or is longer than 255 bytes.
    bool add(quint8 type, const void* value, int length)
    {
        const int written = TlvPut(m_packet + m_pos, m_capacity - m_pos, type, value, length);
        if (written == 0)
            return false;
        m_pos += written;
        PutBE16(m_packet + PACKET_OFS_LENGTH, quint16(m_pos - PACKET_HEADER_LEN));
        return true;
    }
    bool addByte(quint8 type, quint8 v) { return add(type, &v, 1); }
    bool addBE16(quint8 type, quint16 v)
    {
        quint8 b[2];
        PutBE16(b, v);
        return add(type, b, 2);
    }
    bool addBE32(quint8 type, quint32 v)
    {
        quint8 b[4];
        PutBE32(b, v);
        return add(type, b, 4);
    }
    bool addText(quint8 type, const QByteArray& text) { return add(type, text.constData(), int(text.size())); }

    int totalSize() const { return m_pos; }
    int payloadLength() const { return m_pos - PACKET_HEADER_LEN; }

private:
    quint8* m_packet;
    int m_capacity;
    int m_pos;
};

// Walks the TLVs of a payload. Every read checks the bytes that remain first: a record whose length
// runs past the payload ends the walk (truncated() tells), and a trailing single byte is ignored.
class CTlvReader
{
public:
    CTlvReader(const quint8* payload, int length)
        : m_payload(payload)
        , m_length(length < 0 ? 0 : length)
    {
    }

    // Moves to the next record; false at the end of the payload or at a truncated record.
    bool next()
    {
        if (m_started)
            m_pos += 2 + m_valueLength;
        m_started = true;
        if (m_length - m_pos < 2)
            return false;
        const int len = m_payload[m_pos + 1];
        if (m_pos + 2 + len > m_length) {
            m_truncated = true;
            return false;
        }
        m_type = m_payload[m_pos];
        m_valueLength = len;
        return true;
    }

    bool truncated() const { return m_truncated; }
    quint8 type() const { return m_type; }
    int length() const { return m_valueLength; }
    const quint8* value() const { return m_payload + m_pos + 2; }

    // Fixed-width values; false when the record is shorter than the width (the value is not read).
    bool byteValue(quint8& v) const
    {
        if (m_valueLength < 1)
            return false;
        v = value()[0];
        return true;
    }
    bool be16Value(quint16& v) const
    {
        if (m_valueLength < 2)
            return false;
        v = GetBE16(value());
        return true;
    }
    bool be32Value(quint32& v) const
    {
        if (m_valueLength < 4)
            return false;
        v = GetBE32(value());
        return true;
    }
    QByteArray bytes() const { return QByteArray(reinterpret_cast<const char*>(value()), m_valueLength); }

private:
    const quint8* m_payload;
    int m_length;
    int m_pos = 0;
    bool m_started = false;
    bool m_truncated = false;
    quint8 m_type = 0;
    int m_valueLength = 0;
};
