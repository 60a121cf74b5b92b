/*
 * Small widget helpers: choosing a combo item by its attached integer, giving focus only when it
 * can land, and holding back a style sheet or a font until a widget is first shown. The holding
 * back works through a helper object that is parented to the widget and filters the widget's
 * events. On the first Show event the helper applies its value and deletes itself. Each setter
 * first removes any pending helper of its own kind, so only the latest value is applied.
 */
#include "app/gui/Uutilitygui.h"

#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QWidget>

bool SelectComboByData(QComboBox* combo, qint32 value)
{
    if (!combo)
        return false;
    // Items whose data does not convert to an integer are skipped. With duplicates the lowest
    // index wins: for data 5, 7, 5 and value 5, index 0 is selected.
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
    // Nothing is queued for later: if the window is hidden, or the edit is hidden, disabled or
    // takes no focus, the call does nothing.
    if (!window || !window->isVisible())
        return;
    if (!edit->isVisible() || !edit->isEnabled() || edit->focusPolicy() == Qt::NoFocus)
        return;
    edit->setFocus(Qt::OtherFocusReason);
}

namespace {

// Sets the sheet on the widget's first show and then goes.
class StyleSheetOnShow : public QObject
{
public:
    // Because the helper is a child of the widget, it is destroyed with the widget if that widget
    // is never shown.
    StyleSheetOnShow(QWidget* widget, const QString& sheet)
        : QObject(widget)
        , m_sheet(sheet)
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false lets the Show event reach the widget unchanged. Removing the filter
        // before deleteLater keeps any further event from reaching a helper that is about to be
        // deleted.
        if (event->type() == QEvent::Show && watched == parent()) {
            auto* widget = static_cast<QWidget*>(watched);
            widget->removeEventFilter(this);
            widget->setStyleSheet(m_sheet);
            deleteLater();
        }
        return false;
    }

private:
    QString m_sheet;
};

// Sets the font on the widget's first show and then goes.
class FontOnShow : public QObject
{
public:
    FontOnShow(QWidget* widget, const QFont& font)
        : QObject(widget)
        , m_font(font)
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto* widget = static_cast<QWidget*>(watched);
            widget->removeEventFilter(this);
            widget->setFont(m_font);
            deleteLater();
        }
        return false;
    }

private:
    QFont m_font;
};

} // namespace

void SetStyleSheetWhenShown(QWidget* widget, const QString& sheet)
{
    if (!widget)
        return;
    // A later call replaces an earlier one that has not been applied yet.
    const QObjectList children = widget->children();
    for (QObject* child : children) {
        // Both the filter and the helper are removed, so an older pending sheet can never be
        // applied after this newer one.
        if (auto* pending = dynamic_cast<StyleSheetOnShow*>(child)) {
            widget->removeEventFilter(pending);
            delete pending;
        }
    }
    // A widget that is already visible gets its value at once, because no further first Show will
    // come.
    if (widget->isVisible())
        widget->setStyleSheet(sheet);
    else
        new StyleSheetOnShow(widget, sheet);
}

void SetFontWhenShown(QWidget* widget, const QFont& font)
{
    if (!widget)
        return;
    // A later call replaces an earlier one that has not been applied yet.
    const QObjectList children = widget->children();
    for (QObject* child : children) {
        if (auto* pending = dynamic_cast<FontOnShow*>(child)) {
            widget->removeEventFilter(pending);
            delete pending;
        }
    }
    if (widget->isVisible())
        widget->setFont(font);
    else
        new FontOnShow(widget, font);
}
