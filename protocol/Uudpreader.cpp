/*
 * The part of the reader shared by every system. start and stop bracket one reader thread. push,
 * called on that thread, appends to the queue under m_lock. take, called on the owner's thread,
 * drains that queue. m_woken limits the owner to one wake until a take leaves the queue empty.
 */
#include "protocol/Uudpreader.h"


CUDPReader::CUDPReader(std::function<void()> wake)
    : m_wake(std::move(wake))
{
}

CUDPReader::~CUDPReader()
{
    stop();
}

bool CUDPReader::start(const QList<Source>& sources)
{
    // Stopping first joins any earlier thread and empties its queue, so a second start never
    // leaves two threads reading.
    stop();
    m_sources = sources;
    if (m_sources.isEmpty())
        return false;
    m_stopping = false;
    if (!platformStart())
        return false;
    // The thread starts only after platformStart, so the stop signal and socket options exist
    // before run uses them.
    m_thread = std::thread([this] { run(); });
    return true;
}

void CUDPReader::stop()
{
    if (m_thread.joinable()) {
        // m_stopping is set before the interrupt, so the loop sees it as soon as its wait returns.
        m_stopping = true;
        platformInterrupt();
        m_thread.join();
    }
    platformStop();
    std::lock_guard<std::mutex> guard(m_lock);
    m_queue.clear();
    m_queuedBytes = 0;
    m_woken = false;
    m_sources.clear();
}

void CUDPReader::push(std::deque<UDP_DATAGRAM>& batch)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (UDP_DATAGRAM& d : batch) {
            // Both limits apply per datagram. With 100 bytes left under UDP_QUEUE_BYTES, a
            // 200-byte datagram is dropped, but a later 50-byte one is still queued.
            if (qsizetype(m_queue.size()) >= UDP_QUEUE_LIMIT || m_queuedBytes + d.Data.size() > UDP_QUEUE_BYTES) {
                ++m_dropped;
                continue;
            }
            m_queuedBytes += d.Data.size();
            m_queue.push_back(std::move(d));
        }
        if (!m_queue.empty() && !m_woken) {
            m_woken = true;
            wake = true;
        }
    }
    batch.clear();
    // This is stamped even when every datagram of the batch was dropped, so readWithin reports
    // traffic, not queued data.
    m_lastRead = qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    // The wake runs after the lock is released, so a wake function that calls take at once does
    // not wait on m_lock.
    if (wake && m_wake)
        m_wake();
}

void CUDPReader::waitWhileHeld()
{
    while (s_held.load() > 0 && !m_stopping)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int CUDPReader::take(std::deque<UDP_DATAGRAM>& out, int max)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A negative or zero max takes nothing.
    const int n = int(std::min<size_t>(size_t(std::max(0, max)), m_queue.size()));
    for (int i = 0; i < n; ++i) {
        m_queuedBytes -= m_queue.front().Data.size();
        out.push_back(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    // An owner that found the queue empty is woken again by the next datagram.
    if (m_queue.empty())
        m_woken = false;
    return n;
}

bool CUDPReader::readWithin(int ms) const
{
    const qint64 now = qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    return now - m_lastRead.load() < qint64(ms) * 1000000;
}

bool CUDPReader::empty()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_queue.empty();
}
