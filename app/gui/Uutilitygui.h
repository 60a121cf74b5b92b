#pragma once
// Helpers of the pages that work on widgets.

#include <QtGlobal>

class QComboBox;
class QWidget;

// Selects the first item whose attached value (Qt::UserRole) equals value; false and no change when
// none carries it.
bool SelectComboByData(QComboBox* combo, qint32 value);
// Gives the edit box the keyboard focus when its window is shown and it can take the focus.
void FocusEdit(QWidget* edit);
