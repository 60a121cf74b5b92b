#pragma once
// Takes datagrams off the engine's system sockets on a thread of its own, so that the system's
// receive buffer is emptied while a burst arrives, however long the interface thread takes to
// check and record each reply. A normal user's buffer holds a few hundred replies; a thousand
// devices answering one discover fill it within a millisecond.
//
// Datagrams of every socket wait in one queue in the order they were read. The owner is woken
// once when the queue stops being empty (the wake function runs on the reader thread: it should
// post to the owner's thread) and takes them in slices on its own thread. The queue is bounded;
// what a flood sends beyond it is counted and dropped, as the system would have dropped it.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// One datagram as read: its bytes, the sender (address with the first part most significant) and
// the system's index of the adapter it came in on (0 when unknown).
struct UDP_DATAGRAM
{
    QByteArray Data;
    quint32 From = 0;
    quint16 FromPort = 0;
    int IfIndex = 0;
    void* Tag = nullptr; // what the owner gave with the socket it was read from
    bool Failed = false; // the system reported an error instead of a datagram
};

// Datagrams, and bytes of them, waiting for the owner at most; more are dropped and counted.
// Far more than any discovery brings (65,536 replies of about 40 bytes), and a flood of large
// datagrams cannot hold more than a few megabytes.
constexpr int UDP_QUEUE_LIMIT = 65536;
constexpr qsizetype UDP_QUEUE_BYTES = 8 * 1024 * 1024;
// Datagrams taken off one socket with one system call.
constexpr int UDP_READ_BATCH = 64;

class CUDPReader
{
public:
    explicit CUDPReader(std::function<void()> wake);
    ~CUDPReader();
    CUDPReader(const CUDPReader&) = delete;
    CUDPReader& operator=(const CUDPReader&) = delete;

    struct Source
    {
        qintptr Descriptor;
        void* Tag;
    };
    // Starts reading the given system sockets (stopping an earlier run first). The sockets stay
    // the caller's; they must stay open until stop().
    bool start(const QList<Source>& sources);
    // Stops and waits for the thread; what was read and not taken is dropped.
    void stop();
    bool running() const { return m_thread.joinable(); }

    // Moves up to max waiting datagrams to the end of out, oldest first; answers how many.
    int take(std::deque<UDP_DATAGRAM>& out, int max);
    bool empty();
    // Whether a datagram was read within the last `ms` milliseconds.
    bool readWithin(int ms) const;
    // Datagrams dropped for a full queue since the last call.
    int takeDropped() { return m_dropped.exchange(0); }

    // For tests: while one lives, no reader takes anything off its sockets, as when the system
    // gives it no processor for that long.
    class HoldReading
    {
    public:
        HoldReading() { ++s_held; }
        ~HoldReading() { --s_held; }
        HoldReading(const HoldReading&) = delete;
        HoldReading& operator=(const HoldReading&) = delete;
    };

private:
    // Per system: the thread's loop, and how stop() interrupts its wait.
    void run();
    bool platformStart();
    void platformInterrupt();
    void platformStop();
    // Called by the loop with what one read gave.
    void push(std::deque<UDP_DATAGRAM>& batch);
    // Called by the loop before it reads: waits while a test holds reading back.
    void waitWhileHeld();

    static inline std::atomic<int> s_held{0};

    std::function<void()> m_wake;
    QList<Source> m_sources;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_dropped{0};
    std::atomic<qint64> m_lastRead{0}; // steady clock, nanoseconds
    std::mutex m_lock;
    std::deque<UDP_DATAGRAM> m_queue;
    qsizetype m_queuedBytes = 0;
    bool m_woken = false; // a wake is on its way and the owner has not emptied the queue since
    qintptr m_stopSignal = -1; // what the system's wait also watches, where stop() needs one
};
