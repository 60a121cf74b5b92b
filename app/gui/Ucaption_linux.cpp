/*
 * Writes a window's caption straight to its X11 properties, the UTF-8 _NET_WM_NAME and the Latin-1
 * WM_NAME, so an empty caption reaches the window manager as empty. Each call looks the atoms up
 * by name again.
 */
#include "app/gui/Ucaption.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // With only_if_exists set to 0 the server creates the atom if needed. The reply is freed, and
    // a failed look-up gives XCB_ATOM_NONE.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, quint16(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

} // namespace

namespace Caption {

void showExactly(QWidget* window)
{
    // Without a native window there is nothing to write; TApplication::notify calls this again on
    // Show and on each caption change.
    if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return;
    // Only an X screen needs this; elsewhere (no screen, other window systems) nothing is done.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t id = xcb_window_t(window->winId());
    const QByteArray utf8 = window->windowTitle().toUtf8();
    // toLatin1 turns characters outside Latin-1 into '?'.
    const QByteArray latin1 = window->windowTitle().toLatin1();
    const xcb_atom_t netWmName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8String = atom(connection, "UTF8_STRING");
    // If either atom is missing, _NET_WM_NAME is left alone, while WM_NAME is written in every
    // case.
    if (netWmName != XCB_ATOM_NONE && utf8String != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmName, utf8String, 8, quint32(utf8.size()), utf8.constData());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, quint32(latin1.size()),
                        latin1.constData());
    // Flushed so the properties reach the server without waiting for the next event round.
    xcb_flush(connection);
}

} // namespace Caption
