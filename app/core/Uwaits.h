#pragma once
// How long the wizard waits for the device and pauses for it, in the program's milliseconds (the
// timing seam scales them under test). The pages, qlmctl and the simulated access point's defaults
// use these, so a command-line session behaves on the wire as the wizard does.

// Reply waits passed to the engine's requests.
constexpr int WAIT_DISCOVER = 4000;
constexpr int WAIT_LOGIN = 2000;
constexpr int WAIT_LOGOUT = 0; // a logout is never waited for
constexpr int WAIT_GET_CONFIG_AFTER_LOGIN = 2000;
constexpr int WAIT_GET_CONFIG_AFTER_CHANGE = 5000;
constexpr int WAIT_SET_LAN = 10000;
constexpr int WAIT_SET_WIRELESS = 20000;
constexpr int WAIT_WPS = 10000;

// The device list's own bound on a search, in case the engine's time-out never reaches the page.
constexpr int SEARCH_LIMIT = 10000;

// Pauses while the device applies accepted settings, before its configuration is read again.
constexpr int PAUSE_AFTER_CHANGE = 25000;
constexpr int PAUSE_AFTER_WPS_CONFIGURED = 10000;

// WPS: how long the status events are followed after the device accepted the request, and how
// soon after "Start WSC Process" an "Idle" still counts as success.
constexpr int WPS_OUTCOME_LIMIT = 180000;
constexpr int WPS_IDLE_AFTER_START_LIMIT = 100000;

// The progress window: one tick every 200 ms, giving up after 1500 ticks past the first.
constexpr int PROGRESS_TICK = 200;
constexpr int PROGRESS_TICK_LIMIT = 1500;
