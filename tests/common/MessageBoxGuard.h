#pragma once
// The widget message box as the program's message box, with a clean queue of test answers and of
// boxes shown; everything is put back when the scope ends, also when a check fails.

#include "app/gui/Umessagebox.h"
#include "tests/common/Guards.h"

class MessageBoxGuard
{
public:
    MessageBoxGuard()
        : m_handler(&MessageBox::show)
    {
        clear();
    }
    ~MessageBoxGuard() { clear(); }
    MessageBoxGuard(const MessageBoxGuard&) = delete;
    MessageBoxGuard& operator=(const MessageBoxGuard&) = delete;

private:
    static void clear()
    {
        MessageBox::setNextAnswer(0);
        MessageBox::takeShown();
    }
    MessageBoxHandlerGuard m_handler;
};
