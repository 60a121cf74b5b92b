/*
 * A single scale factor turns the program's durations into real ones: ms multiplies by it and
 * rounds up, and both tick counts divide real elapsed time by it. setScale changes it for every
 * later call.
 */
#include "app/core/Utiming.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
double g_scale = 1.0;

QElapsedTimer& monotonicClock()
{
    // The clock starts on first use, so tickCount counts from its own first call.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
} // namespace

namespace Timing {

int ms(qint64 productMs)
{
    if (productMs <= 0)
        return 0;
    // Rounding up keeps short durations from vanishing: 1 ms at scale 0.001 gives ceil(0.001) = 1,
    // and 25000 ms gives 25.
    double real = g_scale == 1.0 ? double(productMs) : std::ceil(double(productMs) * g_scale);
    real = std::min(real, double(std::numeric_limits<int>::max()));
    return std::max(1, int(real));
}

void setInterval(QTimer& timer, qint64 productMs)
{
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(ms(productMs));
}

void startSingleShot(qint64 productMs, const QObject* context, std::function<void()> function)
{
    QTimer::singleShot(ms(productMs), Qt::PreciseTimer, context, std::move(function));
}

qint64 tickCount()
{
    const qint64 real = monotonicClock().elapsed();
    // Dividing stretches real time back to program time: 5 real ms at scale 0.01 gives 500.
    return g_scale == 1.0 ? real : qint64(double(real) / g_scale);
}

quint32 systemTickCount()
{
    // The monotonic clock counts from the system's start.
    QElapsedTimer now;
    now.start();
    const qint64 real = now.msecsSinceReference();
    // Truncating to 32 bits gives the wrap at 2^32.
    return quint32(quint64(g_scale == 1.0 ? real : qint64(double(real) / g_scale)));
}

void setScale(double scale)
{
    // NaN also fails the comparison, so it restores real time too.
    g_scale = scale > 0 ? scale : 1.0;
}

double scale()
{
    return g_scale;
}

} // namespace Timing
