#pragma once
// Every duration of the program passes through here. The program always runs on real time; tests
// may shrink every duration by a common factor so that long pauses and limits run in milliseconds.

#include <QtGlobal>

#include <functional>

class QObject;
class QTimer;

namespace Timing {

// The real number of milliseconds for a duration the program states in milliseconds.
int ms(qint64 productMs);

// Arms a timer with a duration of the program (scaled under test). Every timer of the program is
// armed through here: it also makes the timer precise, since the default timer may fire up to 5 %
// early, which ends a 2000 ms reply wait after 1900 ms and loses a reply that was on time.
void setInterval(QTimer& timer, qint64 productMs);

// Calls a function once, a duration of the program from now, on a precise timer; nothing happens
// if context is gone by then.
void startSingleShot(qint64 productMs, const QObject* context, std::function<void()> function);

// Milliseconds since an arbitrary start, on the program's own time scale: under a scale of 0.01
// one real millisecond counts as 100.
qint64 tickCount();

// Milliseconds since the system started, wrapping at 2^32 as the home platform's tick count does,
// on the program's own time scale.
quint32 systemTickCount();

// Test seam only: 1.0 is real time; 0.001 turns 25 s into 25 ms. Values <= 0 restore real time.
void setScale(double scale);
double scale();

} // namespace Timing
