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
//
// A socket on its own reads its datagrams on the thread that made it. The engine instead takes
// the reading over (takeReading()): its reader thread empties the system socket and the engine
// hands each datagram back with deliver(), on the interface thread, in the order they came.

#include "app/core/Umessages.h"
#include "protocol/Uudpreader.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QString>

#include <deque>
#include <memory>

class QObject;
class QUdpSocket;

// The readiness event a notification carries (the home platform's read event).
constexpr LPARAM FD_READ = 0x01;
// Receive buffer asked of the system: room for a burst of thousands of discover replies.
constexpr int UDP_SYSTEM_RECEIVE_BUFFER = 4 * 1024 * 1024;

// Asks the system for UDP_SYSTEM_RECEIVE_BUFFER bytes of receive buffer (implemented per system).
// A process that may go past the system's limit does (SO_RCVBUFFORCE on Linux); any other gets
// what the limit allows. Answers the bytes the socket holds afterwards (0 when unknown).
int EnlargeReceiveBuffer(qintptr descriptor);

// The system socket behind a bound Qt socket, taken out of it: a descriptor of its own that reads
// and sends, and the Qt socket closed, so nothing on the interface thread waits on it any more
// (-1 when it cannot be had; the Qt socket is then left as it was). Implemented per system.
qintptr DetachDescriptor(QUdpSocket& socket);
bool SendOnDescriptor(qintptr descriptor, const quint8* data, int length, quint32 address, quint16 port);
void CloseDescriptor(qintptr descriptor);

// Broadcast replies on the client port may be spread over a group of sockets on every address,
// each taking the replies of its share of the senders, so that a burst waits in several receive
// buffers (a normal user's one holds about 500 replies). Where one socket's buffer is as large as
// asked, the group is one socket. Implemented per system.
int BroadcastShareCount();
// Makes the socket on every address `descriptor` take only share `index` of `count` of the
// broadcast replies (every sender's replies go to one share, in the order they came); datagrams
// sent to this PC alone stay with the socket the system gives them to.
bool KeepBroadcastShare(qintptr descriptor, int index, int count);
// Opens another socket on every address of `port` that takes share `index` of `count` (-1 when
// it cannot).
qintptr OpenBroadcastShare(quint16 port, int index, int count);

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

    // The engine reads this socket from now on: answers the system socket to read (-1 when the
    // socket is closed or cannot be handed over; it then goes on reading by itself).
    qintptr takeReading();
    // A datagram the engine read for this socket or received on its adapter by its wildcard socket.
    void deliver(UDP_DATAGRAM&& datagram);
    // Whether a sender lies in this socket's subnet.
    bool holdsInSubnet(quint32 sender) const;

    quint8 MAC[6] = {};
    QString LocalIP;
    QString LocalMask;
    quint16 LocalPort = 0;
    int IfIndex = 0; // the system's index of the adapter, matched against received datagrams

private:
    void readPending();
    void notifyQueued();
    WPARAM descriptor() const;

    bool open() const { return m_socket || m_native >= 0; }

    std::unique_ptr<QUdpSocket> m_socket;
    qintptr m_native = -1; // once the engine reads it
    QObject* m_notifyWnd = nullptr;
    unsigned m_notifyMsg = 0;
    QString m_errorText;
    std::deque<UDP_DATAGRAM> m_handedOver;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
