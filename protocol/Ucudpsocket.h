#pragma once
// One UDP socket per local adapter address, bound to that address and the client port, with
// broadcast enabled. Requests leave through it to the limited broadcast address, so they go out of
// its own adapter with its own source address. Unicast replies arrive on it directly. Where the
// system does not give broadcasts to address-bound sockets (Linux), broadcast replies are caught by
// the engine's one wildcard socket and handed to the socket of the adapter they came in on
// (deliver()).
//
// Each waiting datagram is announced to the notify target with one sent UM_UDP_SOCKET message
// (wParam 1, lParam this socket); the target reads exactly that one datagram with Recv().

#include "app/core/Umessages.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QString>

#include <memory>

class QObject;
class QUdpSocket;

// The readiness event a notification carries (the home platform's read event).
constexpr LPARAM FD_READ = 0x01;
// Receive buffer asked of the system: room for a burst of thousands of discover replies.
constexpr int UDP_SYSTEM_RECEIVE_BUFFER = 4 * 1024 * 1024;

// Datagrams taken off a system socket per readiness signal. A flood must not hold the thread in
// one loop: the rest stay with the system, which signals again once timers, input and posted
// messages have had their turn.
constexpr int UDP_READ_BATCH = 64;

// Asks the system for UDP_SYSTEM_RECEIVE_BUFFER bytes of receive buffer (implemented per system).
void EnlargeReceiveBuffer(QUdpSocket& socket);

class CUDPSocket
{
public:
    CUDPSocket();
    ~CUDPSocket();
    CUDPSocket(const CUDPSocket&) = delete;
    CUDPSocket& operator=(const CUDPSocket&) = delete;

    bool OpenSocket(QObject* notifyWnd, unsigned notifyMsg);
    bool CreateSocket();
    void CloseSocket();
    bool IsOpen() const;
    // Why the last CreateSocket failed, in the system's words; empty after a success.
    QString errorText() const { return m_errorText; }

    // False if the socket is closed or the send fails.
    bool SendTo(const quint8* data, int length, quint16 port, const QString& address);
    // One datagram: its size (cut to the buffer), 0 when closed or nothing is waiting, -1 on failure.
    int Recv(quint8* buffer, int size, quint16& port, QString& address);

    // Readiness of the system socket (wParam: its descriptor, lParam: the event).
    void OnUMSocket(WPARAM wParam, LPARAM lParam);

    // A datagram the engine's wildcard socket received on this socket's adapter.
    void deliver(const QNetworkDatagram& datagram);
    // Whether a sender lies in this socket's subnet.
    bool holdsInSubnet(const QHostAddress& sender) const;

    quint8 MAC[6] = {};
    QString LocalIP;
    QString LocalMask;
    quint16 LocalPort = 0;
    int IfIndex = 0; // the system's index of the adapter, matched against received datagrams

private:
    void readPending();
    void notifyQueued();
    WPARAM descriptor() const;

    std::unique_ptr<QUdpSocket> m_socket;
    QObject* m_notifyWnd = nullptr;
    unsigned m_notifyMsg = 0;
    QString m_errorText;
    QList<QNetworkDatagram> m_handedOver;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
