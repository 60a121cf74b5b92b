#pragma once
// The WPS status values the device reports in its events, and their texts for the log. Only Idle,
// a failure, the start of the exchange and Configured change the course of a WPS attempt.

#include <QString>

enum : int {
    WPS_STATUS_IDLE = 1,
    WPS_STATUS_FAIL = 2,
    WPS_STATUS_START = 3,
    WPS_STATUS_CONFIGURED = 34,
};

// "Idle", "Start WSC Process", ... and "Unknown" for a value without a text.
QString WpsStatusText(qint64 status);
