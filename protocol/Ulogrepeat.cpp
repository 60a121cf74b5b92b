#include "protocol/Ulogrepeat.h"

#include "app/core/Udebug.h"
#include "app/core/Utiming.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <cstdarg>
#include <cstdio>

namespace {

// Distinct texts followed at once; beyond that, texts whose window is over are forgotten, and if
// none is, a new text is written without being counted.
constexpr int kMaxTexts = 64;

class CLogRepeats
{
public:
    void write(const QByteArray& text)
    {
        const qint64 now = Timing::tickCount();
        auto it = m_texts.find(text);
        if (it == m_texts.end()) {
            if (m_texts.size() >= kMaxTexts)
                forgetIdle(now);
            if (m_texts.size() >= kMaxTexts) {
                LogPrintf("%s", text.constData());
                return;
            }
            it = m_texts.insert(text, Entry{now, 0, 0});
        }
        Entry& e = it.value();
        if (now - e.windowStart >= LOG_REPEAT_WINDOW) {
            summarise(text, e);
            e.windowStart = now;
            e.written = 0;
        }
        if (e.written < LOG_REPEAT_LINES) {
            ++e.written;
            LogPrintf("%s", text.constData());
            return;
        }
        ++e.suppressed;
        armTimer();
    }

    // Summaries of the windows that are over (all of them when `all`).
    void flush(bool all)
    {
        const qint64 now = Timing::tickCount();
        bool pending = false;
        for (auto it = m_texts.begin(); it != m_texts.end(); ++it) {
            Entry& e = it.value();
            if (e.suppressed == 0)
                continue;
            if (all || now - e.windowStart >= LOG_REPEAT_WINDOW) {
                summarise(it.key(), e);
                e.windowStart = now;
                e.written = 0;
            } else {
                pending = true;
            }
        }
        if (pending)
            armTimer();
    }

private:
    struct Entry
    {
        qint64 windowStart;
        int written;
        int suppressed;
    };

    static void summarise(const QByteArray& text, Entry& e)
    {
        if (e.suppressed > 0)
            LogPrintf("%s (repeated %d times)", text.constData(), e.suppressed);
        e.suppressed = 0;
    }

    void forgetIdle(qint64 now)
    {
        for (auto it = m_texts.begin(); it != m_texts.end();) {
            if (it.value().suppressed == 0 && now - it.value().windowStart >= LOG_REPEAT_WINDOW)
                it = m_texts.erase(it);
            else
                ++it;
        }
    }

    // The last count of a flood that stops is written when its window ends, not at the next
    // datagram, which may never come.
    void armTimer()
    {
        if (!m_timer) {
            QCoreApplication* app = QCoreApplication::instance();
            if (!app)
                return;
            // Owned by the application, so it goes with the event loop it runs on.
            m_timer = new QTimer(app);
            m_timer->setSingleShot(true);
            QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { flush(false); });
        }
        if (!m_timer->isActive()) {
            Timing::setInterval(*m_timer, LOG_REPEAT_WINDOW);
            m_timer->start();
        }
    }

    QHash<QByteArray, Entry> m_texts;
    QPointer<QTimer> m_timer;
};

CLogRepeats& repeats()
{
    // Never destroyed: an engine that goes away while the program exits still writes its last
    // summaries through it, whatever order the exit destroys things in.
    static CLogRepeats* const instance = new CLogRepeats;
    return *instance;
}

} // namespace

void LogRepeated(const char* format, ...)
{
    // Nothing to write to: neither the text nor its count is kept.
    if (!DebugLog().wanted())
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0)
        text[0] = '\0';
    repeats().write(QByteArray(text));
}

void LogRepeatedFlush()
{
    repeats().flush(true);
}
