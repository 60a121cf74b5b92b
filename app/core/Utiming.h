#pragma once
// Every duration of the program passes through here. The program always runs on real time; tests
// may shrink every duration by a common factor so that long pauses and limits run in milliseconds.

#include <QtGlobal>

class QTimer;

namespace Timing {

// The real number of milliseconds for a duration the program states in milliseconds.
int ms(qint64 productMs);

// Arms a timer with a duration of the program (scaled under test).
void setInterval(QTimer& timer, qint64 productMs);

// Milliseconds since an arbitrary start, on the program's own time scale: under a scale of 0.01
// one real millisecond counts as 100.
qint64 tickCount();

// Test seam only: 1.0 is real time; 0.001 turns 25 s into 25 ms. Values <= 0 restore real time.
void setScale(double scale);
double scale();

} // namespace Timing
