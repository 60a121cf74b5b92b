#pragma once
// Test hooks of the core, each set by a guard that puts back what was there before when the scope
// ends, also when a check fails and the test function returns early.

#include "app/core/Umsgbox.h"
#include "app/core/Uplatform.h"

#include <utility>

// The shell answering the program's questions about files and windows.
class ShellGuard
{
public:
    explicit ShellGuard(IShell* shell)
        : m_previous(SetShell(shell))
    {
    }
    ~ShellGuard() { SetShell(m_previous); }
    ShellGuard(const ShellGuard&) = delete;
    ShellGuard& operator=(const ShellGuard&) = delete;

private:
    IShell* m_previous;
};

// The message box the program's AppMessageBox calls.
class MessageBoxHandlerGuard
{
public:
    explicit MessageBoxHandlerGuard(MessageBoxHandler handler)
        : m_previous(SetMessageBoxHandler(handler))
    {
    }
    ~MessageBoxHandlerGuard() { SetMessageBoxHandler(m_previous); }
    MessageBoxHandlerGuard(const MessageBoxHandlerGuard&) = delete;
    MessageBoxHandlerGuard& operator=(const MessageBoxHandlerGuard&) = delete;

private:
    MessageBoxHandler m_previous;
};

// The system write call behind the log (a disk that fills up).
class FileWriterGuard
{
public:
    explicit FileWriterGuard(Platform::FileWriter writer)
        : m_previous(Platform::setFileWriter(std::move(writer)))
    {
    }
    ~FileWriterGuard() { Platform::setFileWriter(std::move(m_previous)); }
    FileWriterGuard(const FileWriterGuard&) = delete;
    FileWriterGuard& operator=(const FileWriterGuard&) = delete;

private:
    Platform::FileWriter m_previous;
};
