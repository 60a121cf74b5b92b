#pragma once
// The moment each top-level window's first frame reaches the screen, for the start-up benchmark.
// Off unless QLM_FIRST_FRAME_LOG names a file; then one line is appended per window:
//   <steady clock, ns> <window object name> <left> <top> <width> <height> <processor time, ns>
// The steady clock is the system's monotonic clock, so a launcher of the program can subtract the
// moment it started it; the processor time is the process's own, all threads.

class QEvent;
class QObject;

namespace FirstFrame {

// True when the report is wanted (read once).
bool enabled();

// Called after an event has been handled: the first expose of a window is painted and flushed by
// the time its handling returns; the window system is then asked to finish drawing it.
void afterEvent(QObject* receiver, QEvent* event);

// Makes sure the window system has carried out every drawing request sent so far.
void waitForScreen();

} // namespace FirstFrame
