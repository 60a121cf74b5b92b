#pragma once
// Message boxes as the rest of the program asks for them: a text, a caption and a style in the
// values of the home platform, answered with the button pressed. The window system's own box is
// installed by the graphical part of the program; without one (the command-line companion, tests of
// the engine) the text goes to the standard error stream.

#include <QString>

enum : unsigned {
    MB_OK = 0x0,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONINFORMATION = 0x40,
};

enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

using MessageBoxHandler = int (*)(const QString& text, const QString& caption, unsigned style);

// Installs the handler; null restores the default one. Returns the handler in place before.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
int AppMessageBox(const QString& text, const QString& caption, unsigned style);
