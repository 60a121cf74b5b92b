#pragma once
// Application-defined window messages and how they travel between the parts of the program.
//
// Every message keeps the number it has on the program's home platform (WM_APP + n); here it is
// carried by one Qt event type with the message number and its two parameters. Posting queues the
// message for the receiver's event loop; sending delivers it at once, on the caller's stack.

#include <QEvent>
#include <QtGlobal>

class QObject;

enum : unsigned {
    WM_APP = 0x8000,
    UM_SOCKET = 0x8001,      // socket readiness
    UM_WIZARD_CMD = 0x8064,  // wParam: WIZCMD_*; lParam: parameter for the page operations
    UM_UDP_SOCKET = 0x8065,  // a datagram is waiting (engine internal)
    UM_UDP_RESULT = 0x8066,  // wParam: request kind; lParam: result
    UM_UDP_TIMEOUT = 0x8067, // wParam: request kind that got no reply
    UM_UDP_EVENT = 0x8068,   // wParam: 150; lParam: WPS status
};

enum : int {
    WIZCMD_EXIT = 1,
    WIZCMD_NEXT = 2,
    WIZCMD_BACK = 3,
};

// Request kinds: which request a result or time-out belongs to.
enum : int {
    REQ_NONE = 0,
    REQ_DISCOVER = 1,
    REQ_LOGIN = 2,
    REQ_LOGOUT = 3,
    REQ_IP_SETTING = 4,
    REQ_WL_SETTING = 5,
    REQ_GET_CONFIG = 6,
    REQ_WPS_PBC = 7,
    REQ_WPS_PIN = 8,
};

using WPARAM = quintptr;
using LPARAM = qintptr;

class CAppMessage : public QEvent
{
public:
    CAppMessage(unsigned msg, WPARAM wParam, LPARAM lParam);

    static QEvent::Type eventType();
    // The message carried by an event, or null when the event is something else.
    static CAppMessage* from(QEvent* event);

    unsigned msg;
    WPARAM wParam;
    LPARAM lParam;
    LPARAM result = 0; // set by a receiver of a sent message
};

// The application's main window: the receiver of everything posted "to the main window". Set once
// at start-up (the launcher in the program, the companion's own receiver in the command-line tool).
void SetMainWindow(QObject* window);
QObject* MainWindow();

// Queues the message for the receiver; false when there is no receiver.
bool PostAppMessage(QObject* target, unsigned msg, WPARAM wParam, LPARAM lParam);
bool PostToMainWindow(unsigned msg, WPARAM wParam, LPARAM lParam);
// Delivers the message at once and returns what the receiver set as its result.
LPARAM SendAppMessage(QObject* target, unsigned msg, WPARAM wParam, LPARAM lParam);
