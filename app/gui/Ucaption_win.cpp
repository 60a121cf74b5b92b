/*
 * Writes the caption, empty text included, to the native window once it exists.
 */
#include "app/gui/Ucaption.h"

#include <QWidget>

#include <windows.h>

namespace Caption {

void showExactly(QWidget* window)
{
    if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return;
    // utf16() is zero-terminated, as SetWindowTextW needs.
    SetWindowTextW(reinterpret_cast<HWND>(window->winId()), reinterpret_cast<LPCWSTR>(window->windowTitle().utf16()));
}

} // namespace Caption
