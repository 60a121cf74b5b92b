#include "app/gui/Uutilitygui.h"

#include <QComboBox>
#include <QWidget>

bool SelectComboByData(QComboBox* combo, qint32 value)
{
    if (!combo)
        return false;
    for (int i = 0; i < combo->count(); ++i) {
        bool ok = false;
        const qint32 data = combo->itemData(i).toInt(&ok);
        if (ok && data == value) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void FocusEdit(QWidget* edit)
{
    if (!edit)
        return;
    QWidget* window = edit->window();
    if (!window || !window->isVisible())
        return;
    if (!edit->isVisible() || !edit->isEnabled() || edit->focusPolicy() == Qt::NoFocus)
        return;
    edit->setFocus(Qt::OtherFocusReason);
}
