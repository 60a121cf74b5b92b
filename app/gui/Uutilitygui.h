#pragma once
// Helpers of the pages that work on widgets.

#include <QtGlobal>

#include <functional>

class QComboBox;
class QString;
class QFont;
class QWidget;

// Selects the first item whose attached value (Qt::UserRole) equals value; false and no change when
// none carries it.
bool SelectComboByData(QComboBox* combo, qint32 value);
// Gives the edit box the keyboard focus when its window is shown and it can take the focus.
void FocusEdit(QWidget* edit);
// Gives the widget its style sheet just before it is first shown. A style sheet makes every widget
// under it match rules when it is polished, and the program polishes all its windows at start; a
// page seen later, or never, pays for its sheet only when it is shown. Until then the widget has
// no sheet (styleSheet() is empty).
void SetStyleSheetWhenShown(QWidget* widget, const QString& sheet);

// Gives the widget its font just before it is first shown (at once when it is visible already): a
// font of a size the program has not drawn yet loads a font face at the first measurement of its
// text, which a control seen later, or never, need not do at start. Until then the widget keeps the
// font it inherits.
void SetFontWhenShown(QWidget* widget, const QFont& font);
