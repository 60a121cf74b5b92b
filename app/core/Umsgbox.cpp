/*
 * Shows message boxes through one replaceable handler. By default it prints them to standard error
 * and answers questions No. SetMessageBoxHandler returns the previous handler, so a caller can
 * restore it.
 */
#include "app/core/Umsgbox.h"

#include <cstdio>

namespace {

int consoleMessageBox(const QString& text, const QString& caption, unsigned style)
{
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    // Nobody can answer a question here; the careful answer is No.
    return (style & 0xF) == MB_YESNO ? IDNO : IDOK;
}

MessageBoxHandler g_handler = consoleMessageBox;

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    const MessageBoxHandler previous = g_handler;
    // A null handler brings back the console handler, so AppMessageBox always has one to call.
    g_handler = handler ? handler : consoleMessageBox;
    return previous;
}

int AppMessageBox(const QString& text, const QString& caption, unsigned style)
{
    return g_handler(text, caption, style);
}
