#pragma once
// Keeps a flood of one and the same log line from filling the support log. A datagram the engine
// drops is one log line; a device or a program sending thousands of them a second would otherwise
// make the log grow by megabytes a minute and cost a disk write per datagram. Each distinct text
// is written at most LOG_REPEAT_LINES times per LOG_REPEAT_WINDOW; the rest of the window is
// counted and summed up in one line "<text> (repeated N times)" when the window has passed.

#include <QByteArray>

// Lines of one text written in full per window, and the window in milliseconds.
constexpr int LOG_REPEAT_LINES = 10;
constexpr int LOG_REPEAT_WINDOW = 1000;

// printf-style, like LogPrintf, for lines that a peer can make repeat without limit.
void LogRepeated(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Writes the summaries of every text counted so far (the engine calls it when it closes).
void LogRepeatedFlush();
