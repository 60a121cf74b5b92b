/*
 * Builds request datagrams and decodes reply datagrams for tests that talk UDP to a simulated
 * device over loopback, with no engine in between. The free helpers wrap the Golden packet and
 * record builders, so requests match the tests' reference layout. RawClient owns a socket bound to
 * a loopback port chosen by the system, plus the password and client MAC it puts into each
 * request. send builds a packet through requestPacket, and receive hands the next datagram to
 * parseReply with the same password. setPassword therefore changes how later requests are
 * enciphered and how later replies are read.
 */
#pragma once
// A bare protocol client for talking to qlm-devsim without the engine: builds requests from the
// tests' own golden packet layout and reads replies back into records.

#include "tests/common/GoldenPackets.h"
#include "protocol/Upacket.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMap>
#include <QNetworkDatagram>
#include <QUdpSocket>

inline QByteArray rc4(const QByteArray& key, const QByteArray& data)
{
    return Golden::rc4(key, data);
}

inline QByteArray tlv(quint8 type, const QByteArray& value)
{
    return Golden::tlv(type, value);
}

inline QByteArray tlvByte(quint8 type, quint8 v)
{
    return tlv(type, QByteArray(1, char(v)));
}

inline QByteArray tlvAddress(quint8 type, const char* dotted)
{
    quint8 b[4];
    PutBE32(b, QHostAddress(QString::fromLatin1(dotted)).toIPv4Address());
    return tlv(type, QByteArray(reinterpret_cast<const char*>(b), 4));
}

// The device's MAC record comes first, then the fixed authentication record with its given length.
inline QByteArray loginPayload(const QByteArray& deviceMac)
{
    return tlv(TLVTYPE_DEV_MAC, deviceMac) + tlv(TLVTYPE_OTHER_AUTH, QByteArray(LOGIN_AUTH_TEXT, LOGIN_AUTH_LEN));
}

// A request as the client sends it: header naming clientMac, payload enciphered (not for discover).
inline QByteArray requestPacket(quint8 opcode, const QByteArray& plain, const QByteArray& password, const QByteArray& clientMac)
{
    return Golden::packet(opcode, clientMac, plain, password);
}

// A default-constructed Reply is what receive returns on timeout: valid is false and opcode is
// 0xFF.
struct Reply
{
    bool valid = false;
    quint8 opcode = 0xFF;
    QByteArray mac;
    QByteArray plain;              // payload, deciphered
    QMap<int, QByteArray> records; // first value of each record type
    QList<int> order;              // record types in the order sent

    // Gives -1 when the record is absent or is not exactly one byte long, so any value from 0 to
    // 255 is a real answer.
    int byte(int type) const { return records.contains(type) && records[type].size() == 1 ? quint8(records[type][0]) : -1; }
    QString address(int type) const
    {
        const QByteArray v = records.value(type);
        return v.size() == 4 ? QHostAddress(GetBE32(reinterpret_cast<const quint8*>(v.constData()))).toString() : QString();
    }
    // Returns qint64 so that every 32-bit value and the -1 sentinel for a missing or wrong-sized
    // record all fit.
    qint64 be32(int type) const
    {
        const QByteArray v = records.value(type);
        return v.size() == 4 ? qint64(GetBE32(reinterpret_cast<const quint8*>(v.constData()))) : -1;
    }
};

inline Reply parseReply(const QByteArray& datagram, const QByteArray& password)
{
    Reply r;
    // A short datagram, or one without the 8-byte magic, comes back with every field at its
    // default.
    if (datagram.size() < Golden::HEADER_LEN || !datagram.startsWith(QByteArray(Golden::MAGIC, 8)))
        return r;
    const auto* h = reinterpret_cast<const quint8*>(datagram.constData());
    // The two length bytes are read big-endian. The reply is valid only when HEADER_LEN plus that
    // length equals the datagram size and the version byte is 2. The remaining fields are still
    // filled in when the check fails.
    r.valid = Golden::HEADER_LEN + ((h[Golden::OFS_LENGTH] << 8) | h[Golden::OFS_LENGTH + 1]) == datagram.size()
        && h[Golden::OFS_VERSION] == 2;
    r.opcode = h[Golden::OFS_OPCODE];
    r.mac = datagram.mid(Golden::OFS_MAC, 6);
    r.plain = datagram.mid(Golden::HEADER_LEN);
    // Discover payloads travel in the clear. Every other payload goes through the same rc4 call
    // that enciphered the request.
    if (r.opcode != OPCODE_DISCOVER)
        r.plain = rc4(password, r.plain);
    CTlvReader reader(reinterpret_cast<const quint8*>(r.plain.constData()), int(r.plain.size()));
    // order keeps every record, duplicates included, while records keeps only the first value of
    // each type.
    while (reader.next()) {
        r.order.append(reader.type());
        if (!r.records.contains(reader.type()))
            r.records.insert(reader.type(), reader.bytes());
    }
    return r;
}

// A client socket on loopback, talking to one device port.
class RawClient
{
public:
    RawClient(quint16 devicePort, const QByteArray& password = "qovex", const QByteArray& mac = QByteArray::fromHex("0200000000c1"))
        : m_port(devicePort)
        , m_password(password)
        , m_mac(mac)
    {
        // Port 0 lets the system pick a free loopback port; the result of the bind is not checked.
        m_socket.bind(QHostAddress::LocalHost, 0);
    }

    void setPassword(const QByteArray& password) { m_password = password; }
    QByteArray password() const { return m_password; }
    quint16 localPort() const { return m_socket.localPort(); }

    void send(quint8 opcode, const QByteArray& plain, quint16 port = 0)
    {
        sendRaw(requestPacket(opcode, plain, m_password, m_mac), port);
    }
    void sendRaw(const QByteArray& datagram, quint16 port = 0)
    {
        // A port of 0 means the device port given to the constructor.
        m_socket.writeDatagram(datagram, QHostAddress::LocalHost, port ? port : m_port);
    }

    // The next datagram, or an invalid reply after timeoutMs.
    Reply receive(int timeoutMs = 3000)
    {
        QElapsedTimer t;
        t.start();
        while (!m_socket.hasPendingDatagrams()) {
            const qint64 left = timeoutMs - t.elapsed();
            // Each wait uses only the time left, so the whole call stays within timeoutMs even
            // when it wakes up more than once.
            if (left <= 0 || !m_socket.waitForReadyRead(int(left)))
                break;
        }
        if (!m_socket.hasPendingDatagrams())
            return Reply();
        // Reads one datagram per call; any others stay queued for the next receive.
        return parseReply(m_socket.receiveDatagram().data(), m_password);
    }

    // Datagrams already queued are not drained first, so an earlier unread reply would be the one
    // returned.
    Reply exchange(quint8 opcode, const QByteArray& plain, int timeoutMs = 3000)
    {
        send(opcode, plain);
        return receive(timeoutMs);
    }

private:
    QUdpSocket m_socket;
    quint16 m_port;
    QByteArray m_password;
    QByteArray m_mac;
};

// A UDP port on loopback that nothing uses at the moment.
inline quint16 freeUdpPort()
{
    // The socket is destroyed on return, which frees the port; nothing holds it for the caller
    // afterwards.
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}
