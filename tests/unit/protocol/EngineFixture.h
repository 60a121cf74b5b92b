#pragma once
// An engine on a made-up PC: a fake adapter list (so the engine's own MAC is known), one socket
// that is never opened (so nothing leaves the machine), the log lines and the messages posted to
// the main window recorded, and every copy of a request captured as it goes to the socket.

#include "tests/common/GoldenPackets.h"
#include "tests/common/SettingsFixture.h"
#include "app/core/Udebug.h"
#include "protocol/Uformudp.h"
#include "protocol/Uiphelp.h"
#include "app/core/Umessages.h"
#include "protocol/Upacket.h"
#include "protocol/Urc4encry.h"
#include "app/core/Utiming.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QList>
#include <QObject>

#include <array>
#include <memory>

using Posted = std::array<qint64, 3>; // message, wParam, lParam

class MainWindowRecorder : public QObject
{
public:
    QList<Posted> seen;
    bool event(QEvent* e) override
    {
        if (CAppMessage* m = CAppMessage::from(e)) {
            seen.append({qint64(m->msg), qint64(m->wParam), qint64(m->lParam)});
            return true;
        }
        return QObject::event(e);
    }
};

class FakeAdapters : public IAdapterSource
{
public:
    QList<ADAPTER_INFO> list;
    bool fail = false;
    bool adapters(QList<ADAPTER_INFO>& out) override
    {
        out = list;
        return !fail;
    }
    static ADAPTER_INFO adapter(const QByteArray& mac, const QList<std::pair<const char*, const char*>>& entries,
                                const QString& name = QStringLiteral("eth0"), int index = 2)
    {
        ADAPTER_INFO a;
        std::copy(mac.constBegin(), mac.constBegin() + 6, a.Address);
        a.Description = name;
        a.Index = index;
        for (const auto& e : entries)
            a.IpAddressList.append({TextToAddr(QString::fromLatin1(e.first)), TextToAddr(QString::fromLatin1(e.second))});
        return a;
    }
};

inline QByteArray bytesOf(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// The PC of the tests: its first adapter gives the engine's own MAC; the socket names another.
inline const QByteArray PC_MAC = bytesOf("020000000001");
inline const QByteArray SOCKET_MAC = bytesOf("001122334455");
inline const QByteArray DEV_MAC = bytesOf("00aabbccddee");
inline const QByteArray OTHER_DEV_MAC = bytesOf("00aabbccdd99");
inline const QString PASSWORD = QStringLiteral("secret");

// A datagram as a device sends it: header, then the payload enciphered under the password
// (discover replies travel in plain). payloadLength < 0 means the real length.
inline QByteArray devicePacket(quint8 opcode, const QByteArray& payload, const QByteArray& mac = DEV_MAC,
                               int payloadLength = -1, const QByteArray& password = PASSWORD.toLatin1())
{
    return Golden::packet(opcode, mac, payload, password, payloadLength);
}

// A hex dump line of the log ("53 57 50 ").
inline bool isDumpLine(const QByteArray& line)
{
    if (line.isEmpty() || line.size() % 3 != 0)
        return false;
    for (int i = 0; i < line.size(); i += 3) {
        if (!std::isxdigit(uchar(line[i])) || !std::isxdigit(uchar(line[i + 1])) || line[i + 2] != ' ')
            return false;
    }
    return true;
}

class EngineFixture
{
public:
    EngineFixture()
    {
        adapters.list = {FakeAdapters::adapter(PC_MAC, {{"192.168.0.10", "255.255.255.0"}})};
        CIPHelp::setSource(&adapters);
        DebugLog().setObserver([this](const QByteArray& line) { log.append(line); });
        SetMainWindow(&main);
        GlobalVar.Password = PASSWORD;
        std::memcpy(GlobalVar.CurDevice.DevMAC, DEV_MAC.constData(), 6);
        engine = std::make_unique<TFormUDP>();
        socket = new CUDPSocket;
        std::memcpy(socket->MAC, SOCKET_MAC.constData(), 6);
        socket->LocalIP = QStringLiteral("192.168.0.10");
        socket->LocalMask = QStringLiteral("255.255.255.0");
        socket->LocalPort = UDP_CLIENT_PORT;
        engine->SocketList.append(socket);
        engine->setSendHook([this](CUDPSocket* s, const QByteArray& datagram) {
            sent.append(datagram);
            sentThrough.append(s);
        });
        log.clear();
    }

    ~EngineFixture()
    {
        engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMainWindow(nullptr);
        DebugLog().setObserver(nullptr);
        CIPHelp::setSource(nullptr);
        Timing::setScale(1.0);
    }

    // Feeds one received datagram as if it came from 192.168.0.20:5432 on the test socket.
    void receive(QByteArray datagram, const QString& from = QStringLiteral("192.168.0.20"), quint16 port = 5432)
    {
        engine->ProcRecvData(reinterpret_cast<quint8*>(datagram.data()), int(datagram.size()), socket, port, from);
    }

    // Log lines without the hex dump.
    QByteArrayList lines() const
    {
        QByteArrayList out;
        for (const QByteArray& l : log) {
            if (!isDumpLine(l) && !l.startsWith("[Rx] ") && !l.startsWith("[Tx] "))
                out.append(l);
        }
        return out;
    }

    QList<Posted> posted()
    {
        QCoreApplication::sendPostedEvents(&main);
        return main.seen;
    }

    // The plain form of the last request as the socket got it.
    QByteArray lastSentPlain() const
    {
        QByteArray p = sent.last();
        const QByteArray key = PASSWORD.toLatin1();
        RC4Encrypt(reinterpret_cast<const quint8*>(key.constData()), int(key.size()),
                   reinterpret_cast<quint8*>(p.data()) + PACKET_HEADER_LEN, int(p.size()) - PACKET_HEADER_LEN);
        return p;
    }

    SettingsFixture settings;
    FakeAdapters adapters;
    MainWindowRecorder main;
    QByteArrayList log;
    QByteArrayList sent;
    QList<CUDPSocket*> sentThrough;
    std::unique_ptr<TFormUDP> engine;
    CUDPSocket* socket = nullptr;
};
