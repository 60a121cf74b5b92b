#include "protocol/Uudpreader.h"

#include <iterator>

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
    stop();
    m_sources = sources;
    if (m_sources.isEmpty())
        return false;
    m_stopping = false;
    if (!platformStart())
        return false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void CUDPReader::stop()
{
    if (m_thread.joinable()) {
        m_stopping = true;
        platformInterrupt();
        m_thread.join();
    }
    platformStop();
    std::lock_guard<std::mutex> guard(m_lock);
    m_queue.clear();
    m_woken = false;
    m_sources.clear();
}

void CUDPReader::push(std::deque<UDP_DATAGRAM>& batch)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const qsizetype room = UDP_QUEUE_LIMIT - qsizetype(m_queue.size());
        const qsizetype keep = std::max<qsizetype>(0, std::min<qsizetype>(room, qsizetype(batch.size())));
        if (keep < qsizetype(batch.size()))
            m_dropped += int(qsizetype(batch.size()) - keep);
        m_queue.insert(m_queue.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.begin() + keep));
        if (!m_queue.empty() && !m_woken) {
            m_woken = true;
            wake = true;
        }
    }
    batch.clear();
    if (wake && m_wake)
        m_wake();
}

int CUDPReader::take(std::deque<UDP_DATAGRAM>& out, int max)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const int n = int(std::min<size_t>(size_t(std::max(0, max)), m_queue.size()));
    out.insert(out.end(), std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.begin() + n));
    m_queue.erase(m_queue.begin(), m_queue.begin() + n);
    // An owner that found the queue empty is woken again by the next datagram.
    if (m_queue.empty())
        m_woken = false;
    return n;
}

bool CUDPReader::empty()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_queue.empty();
}
