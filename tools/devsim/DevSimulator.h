#pragma once
// The device side of every exchange, for one or more simulated access points in one process.
//
// One socket on every address (port 5432, and the session port when one is named) hears the
// client's broadcasts; one socket per interface address and port sends the answers, so they leave
// from the device's own address on the link the request came in on, by broadcast or to the sender.
// Each device deciphers a request with its own password: a login it cannot decipher is refused,
// a login naming another device is not for it, and session requests need its own login first.

#include "tools/devsim/DevJournal.h"
#include "tools/devsim/DevSimConfig.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class QUdpSocket;
class QTimer;

class DevSimulator : public QObject
{
    Q_OBJECT

public:
    explicit DevSimulator(const SimSettings& settings, QObject* parent = nullptr);
    ~DevSimulator() override;

    // Opens the sockets and the journal. False with a message when the devices cannot listen.
    bool start(QString& error);
    // One line saying what listens where, for the operator and for tests waiting on the start.
    QString startMessage() const;

    // Commands from the operator: end every open session with a connect-timeout event; send a
    // WPS status event to every device's last client.
    void sendConnectTimeout();
    void sendWpsStatus(quint32 status);

    // A datagram as the sockets hand it over (public so it can be driven without a network).
    void handleDatagram(const QNetworkDatagram& datagram, quint16 localPort, int socketIfIndex);

private:
    // Where a device answers: the client's address and port, and the link and local port the
    // request came in on.
    struct Endpoint
    {
        QHostAddress peer;
        quint16 peerPort = 0;
        int ifIndex = 0;
        quint16 localPort = 0;
        bool valid() const { return !peer.isNull(); }
    };

    struct Device
    {
        DeviceSettings settings;
        LanSettings lan;
        WirelessSettings wireless;
        bool sessionOpen = false;
        MacAddress sessionClient{};
        Endpoint last; // the endpoint of the latest request answered
        std::unique_ptr<QTimer> idleTimer;
        int wpsGeneration = 0;
        bool wpsRunning = false;
        QHash<RequestKind, int> answered; // answers given per kind, for silent_after
    };

    struct Sender
    {
        QUdpSocket* socket = nullptr;
        QHostAddress local;
        quint16 port = 0;
        int ifIndex = 0; // 0 for the socket on every address
    };

    struct Outcome
    {
        QString action; // answer, refuse, silent, ignore
        QString note;
        QByteArray reply; // plain payload of the answer
    };

    bool openPort(quint16 port, QString& error);
    void readSocket(QUdpSocket* socket, quint16 localPort, int ifIndex);
    void handleForDevice(Device& dev, const QByteArray& data, const Endpoint& from, const QJsonObject& rxBase);
    Outcome decide(Device& dev, RequestKind kind, const QByteArray& plain, bool wellFormed, const MacAddress& client);
    void reply(Device& dev, const Endpoint& to, quint8 opcode, RequestKind kind, const QByteArray& plainPayload);
    void sendEvent(Device& dev, const QByteArray& plainPayload, const QString& what);
    void endSession(Device& dev, bool notify);
    void touchSession(Device& dev);
    void startWps(Device& dev);
    QByteArray configPayload(const Device& dev) const;
    bool applyLan(Device& dev, const QByteArray& plain, QString& note);
    bool applyWireless(Device& dev, const QByteArray& plain, QString& note);
    Sender* senderFor(const Endpoint& to);
    bool isOwnMac(const quint8* mac) const;
    QString interfaceName(int ifIndex) const;

    SimSettings m_settings;
    std::vector<std::unique_ptr<Device>> m_devices;
    QList<Sender> m_senders;
    QList<QUdpSocket*> m_sockets; // owned (children)
    QSet<int> m_allowedIf;        // empty: every interface
    QList<quint16> m_ports;
    DevJournal m_journal;
};
