#pragma once
// The device protocol engine: builds, enciphers and broadcasts requests on every adapter, checks
// and dispatches the replies and events, keeps the table of discovered devices and the one
// request whose reply is awaited, and reports every outcome by a message posted to the
// application's main window (UM_UDP_RESULT, UM_UDP_TIMEOUT, UM_UDP_EVENT).
//
// Non-visual and single-threaded, driven by the event loop of the thread that made it. A program
// uses it like this:
//   QCoreApplication app(argc, argv);
//   Receiver receiver;            // a QObject whose event() takes CAppMessage::from(event)
//   SetMainWindow(&receiver);
//   TFormUDP engine;              // sets FormUDP
//   engine.SendDiscover(4000, true); // opens the sockets; UM_UDP_TIMEOUT(REQ_DISCOVER) ends the wait
//   ... GetDevices(list), copy the chosen one into GlobalVar.CurDevice, set GlobalVar.Password,
//   SendLogin(2000) -> UM_UDP_RESULT(REQ_LOGIN, result), and so on.
// Requests sent before the first discovery with reset go nowhere: no socket is open yet.

#include "protocol/Ucudpsocket.h"
#include "app/core/Uglobalvar.h"
#include "app/core/Umessages.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QElapsedTimer>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class QUdpSocket;

// Buffer sizes of requests and of one received datagram.
constexpr int UDP_REQUEST_BUFFER = 1024;
constexpr int UDP_DISCOVER_BUFFER = 256;
constexpr int UDP_RECEIVE_BUFFER = 65536;
// Devices one discovery records at most; replies from further MACs are dropped. Far beyond any
// LAN (a site with 20,000 access points on one segment is still recorded whole), yet it keeps a
// flood of invented MACs from growing the table and the device list without end.
constexpr int MAX_DEVICES = 32768;
// The longest the interface thread spends on received datagrams in one go; the rest waits for
// the next turn of the event loop, after timers and input.
constexpr int UDP_SLICE_MS = 8;
// A burst counts as still coming in while the last datagram was read less than UDP_BURST_PAUSE_MS
// ago; the interface thread holds back from recording for UDP_BURST_HOLD_MS at most.
constexpr int UDP_BURST_PAUSE_MS = 2;
constexpr int UDP_BURST_HOLD_MS = 250;

// wParam of UM_UDP_EVENT: the record type of the WPS status.
constexpr WPARAM UDP_EVENT_WPS_STATUS = 150;

enum DumpDirection { DUMP_TX = 0, DUMP_RX = 1 };

class TFormUDP : public QObject
{
    Q_OBJECT

public:
    explicit TFormUDP(QObject* parent = nullptr);
    ~TFormUDP() override;

    // Discovery and device table. False only when reset was asked and no socket could be opened.
    bool SendDiscover(int wait, bool reset);
    void ClearDevices();
    // Appends a copy of every device found, in order of arrival.
    void GetDevices(QList<DEV_INFO>& list) const;

    // Session requests; wait in milliseconds (0: nothing is awaited). Each returns true.
    bool SendLogin(int wait);
    bool SendLogout(int wait);
    bool SendGetConfig(int wait);
    bool SendIPSetting(int wait);
    bool SendWlSetting(int wait);
    bool SendWPSPBC(int wait);
    bool SendWPSPIN(int wait);

    // Sockets: one per adapter address. True if at least one was opened.
    bool OpenSockets();
    void CloseSockets();
    // Why sockets of the last OpenSockets could not be opened, one line each ("UDP port 5433 on
    // 10.0.0.5: <the system's reason>"); empty when all opened.
    QStringList socketFailures() const { return m_socketFailures; }
    // How many settings records the last configuration reply carried (0: the device sent none, and
    // the current records kept what they held).
    int configRecordsRead() const { return m_configRecords; }

    // Packets.
    void BuildHeader(quint8* packet);
    void SendPacket(quint8* packet, int size);
    void UDPSocketRead(CUDPSocket* socket);
    void ProcRecvData(quint8* packet, int size, CUDPSocket* socket, quint16 port, const QString& address);
    void DumpPacket(DumpDirection direction, const quint8* packet, quint16 port, const QString& address, int size);

    // Reply and event handlers, by operation code.
    void RecvDiscover(const quint8* packet, const QString& address, CUDPSocket* socket, quint16 port);
    void RecvLogin(const quint8* packet, const QString& address, CUDPSocket* socket, quint16 port);
    void RecvLogout(const quint8* packet, const QString& address, CUDPSocket* socket, quint16 port);
    void RecvGetConfig(const quint8* packet, const QString& address, CUDPSocket* socket, quint16 port);
    void RecvSetConfig(const quint8* packet, const QString& address, CUDPSocket* socket, quint16 port);
    void RecvEvent(const quint8* packet, const QString& address, CUDPSocket* socket, quint16 port);

    void TimerWaitTimer();

    // Engine state (read by the pages and the tools; tests may also set it).
    int PendingReq = REQ_NONE;
    QTimer TimerWait;
    quint8 DevMACFilter[6];
    quint16 DevPort;
    bool LoggedIn = false;
    quint8 OwnMAC[6];
    QList<CUDPSocket*> SocketList; // owned
    QList<DEV_INFO> DevList;

    // Test seam: sees each copy of a request as it goes to a socket (payload enciphered, header
    // naming that socket's adapter). Null removes it.
    using SendHook = std::function<void(CUDPSocket* socket, const QByteArray& datagram)>;
    void setSendHook(SendHook hook);

protected:
    bool event(QEvent* event) override;

private:
    void sendRequest(quint8* packet, int size, int kind, int wait);
    void stopWait();
    void cipher(quint8* packet, int size);
    bool openBroadcastListener();
    void closeBroadcastListener();
    void readBroadcastListener();
    void startReading();
    void shareBroadcasts(QList<CUDPReader::Source>& sources);
    void takeReceived();
    CUDPSocket* socketForDatagram(quint32 sender, int ifIndex) const;
    bool knownDevice(const quint8* mac);
    // The result TLV of a reply, 0 when it has none (login, logout and set replies).
    int readResult(const quint8* packet, quint16* port = nullptr);

    std::unique_ptr<QUdpSocket> m_broadcastListener;
    qintptr m_listenerDescriptor = -1; // the wildcard socket once the reader reads it
    QList<qintptr> m_listenerShares;    // the sockets that share its broadcast replies with it
    std::unique_ptr<CUDPReader> m_reader;
    std::deque<UDP_DATAGRAM> m_received; // taken from the reader, not yet handed to a socket
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QTimer m_holdTimer;    // the next look while a burst comes in
    QElapsedTimer m_held;  // since when recording is held back
    bool m_holding = false;
    bool m_catchingUp = false; // a hold ran out: all that waits is recorded before the next
    // The MACs of DevList, so that a reply from a device already listed costs one look-up.
    std::unordered_set<quint64> m_knownMacs;
    QStringList m_socketFailures;
    int m_configRecords = 0;
    SendHook m_sendHook;
    std::vector<quint8> m_rxBuffer;
};

// The program's one engine, set by its constructor.
extern TFormUDP* FormUDP;
