#pragma once
// Window captions exactly as the settings give them. The window system library fills an empty
// caption with the program's name; an empty caption from the settings must stay empty.

class QWidget;

namespace Caption {

// Writes the window's caption to the window system as it is, once the window exists there.
void showExactly(QWidget* window);

} // namespace Caption
