#pragma once
// Packets of the device protocol written out by hand for the tests, independent of the program's
// own packet code, so a fault there cannot hide behind the same fault here.
//
// Header, 18 bytes, never enciphered:
//   offset  0, 8 bytes  magic word, the ASCII bytes "SWP12345"
//   offset  8, 1 byte   version, always 2
//   offset  9, 6 bytes  sender MAC: the client adapter's in a request, the device's in a reply
//   offset 15, 1 byte   operation code (0 discover, 1 login, 2 logout, 3 get, 4 set, 6 event)
//   offset 16, 2 bytes  payload length, big-endian
// Payload: records of type (1 byte), length (1 byte), value; RC4 under the login password, except
// in discover packets, which travel in plain.

#include <QByteArray>
#include <QtGlobal>

#include <utility>

namespace Golden {

inline constexpr char MAGIC[] = "SWP12345";
inline constexpr int HEADER_LEN = 18;
inline constexpr int OFS_VERSION = 8;
inline constexpr int OFS_MAC = 9;
inline constexpr int OFS_OPCODE = 15;
inline constexpr int OFS_LENGTH = 16;
// The key used when the password is empty.
inline constexpr char FIXED_KEY[] = "mrotbwgaxy8162vnqhpj";

// The published RC4: key schedule, then the key stream XORed over the data.
inline QByteArray rc4(QByteArray key, QByteArray data)
{
    if (key.isEmpty())
        key = QByteArray(FIXED_KEY);
    quint8 s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = quint8(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + quint8(key[i % key.size()])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[n] = char(quint8(data[n]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
    return data;
}

// One record: type, length, value.
inline QByteArray tlv(quint8 type, const QByteArray& value)
{
    return QByteArray(1, char(type)) + QByteArray(1, char(quint8(value.size()))) + value;
}

inline QByteArray tlvByte(quint8 type, quint8 value)
{
    return tlv(type, QByteArray(1, char(value)));
}

// The 18 header bytes. payloadLength is what the length field says, which a test may make wrong.
inline QByteArray header(quint8 opcode, const QByteArray& senderMac, int payloadLength)
{
    QByteArray h;
    h += QByteArray(MAGIC, 8);                               // magic word
    h += char(2);                                            // version
    h += senderMac.left(6).leftJustified(6, '\0');           // sender MAC
    h += char(opcode);                                       // operation code
    h += char(quint8((payloadLength >> 8) & 0xFF));          // payload length, high byte
    h += char(quint8(payloadLength & 0xFF));                 //                 low byte
    return h;
}

// Header and payload, exactly as given (no cipher).
inline QByteArray plainPacket(quint8 opcode, const QByteArray& senderMac, const QByteArray& payload, int payloadLength = -1)
{
    return header(opcode, senderMac, payloadLength < 0 ? int(payload.size()) : payloadLength) + payload;
}

// A packet as it travels: the payload enciphered under the password, except for discover packets.
inline QByteArray packet(quint8 opcode, const QByteArray& senderMac, const QByteArray& plainPayload, const QByteArray& password,
                         int payloadLength = -1)
{
    const QByteArray body = opcode == 0 || plainPayload.isEmpty() ? plainPayload : rc4(password, plainPayload);
    return plainPacket(opcode, senderMac, body, payloadLength < 0 ? int(plainPayload.size()) : payloadLength);
}

} // namespace Golden
