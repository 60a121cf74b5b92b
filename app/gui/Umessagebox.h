#pragma once
// The window system's message box behind AppMessageBox, with a hook that lets tests give the next
// answer instead of a person.

#include "app/core/Umsgbox.h"

#include <QString>

namespace MessageBox {

// Installs the widget message box as the program's message box.
void install();

// The next message box is not shown but answered with this button (IDOK, IDYES, IDNO); several
// calls queue answers for the boxes that follow, 0 clears the queue. Tests only.
void setNextAnswer(int button);
// Every box shown or answered since the last call, as "caption|text|style" lines. Tests only.
QStringList takeShown();

int show(const QString& text, const QString& caption, unsigned style);

} // namespace MessageBox
