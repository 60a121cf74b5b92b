#include "app/gui/Ufirstframe.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace FirstFrame {

void waitForScreen()
{
    // The frame has been sent to the X server; a request that needs an answer comes back only after
    // the server has carried out every request before it, the frame's drawing included.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace FirstFrame
