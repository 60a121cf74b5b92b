/*
 * Applies the settings file's overrides to the components an owner owns, visited in the order
 * OwnedComponents gives. Each value is read with the component's current state as its default and
 * is written back only when it differs, so a missing key changes nothing. LoadLayout descends into
 * nested owners with a longer prefix, and LoadTexts leaves them out.
 */
#include "app/gui/Uloaders.h"

#include "controls/Ucolorbtn.h"
#include "app/core/Uglobalvar.h"
#include "app/gui/Uowner.h"
#include "app/core/Uutility.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// Picture controls are labels in Qt but show no text of their own.
bool isPictureControl(const QObject* object)
{
    // The class is matched by name, so a TImage is skipped by LoadTexts even though it is a
    // QLabel.
    return object->inherits("TImage");
}

QString readString(const QString& section, const QString& key, const QString& current)
{
    return GlobalVar.ReadString(section, key, current);
}

} // namespace

void SetControlBounds(QWidget* control, int left, int top, int width, int height)
{
    // A TColorBtn goes through its own SetBounds; every other widget gets setGeometry.
    if (auto* button = qobject_cast<TColorBtn*>(control))
        button->SetBounds(left, top, width, height);
    else
        control->setGeometry(left, top, width, height);
}

void LoadTexts(QWidget* owner, const QString& section)
{
    if (!owner)
        return;
    // One check of the settings file for the whole window.
    CIniRun run(GlobalVar.Ini.get());

    // Only an owner that is a window has its title read; an owner embedded in another widget keeps
    // its title.
    if (owner->isWindow()) {
        const QString caption = readString(section, owner->objectName(), owner->windowTitle());
        if (caption != owner->windowTitle())
            owner->setWindowTitle(caption);
    }

    for (QObject* component : OwnedComponents(owner)) {
        const QString name = component->objectName();
        if (auto* label = qobject_cast<QLabel*>(component)) {
            if (isPictureControl(label))
                continue;
            const QString text = readString(section, name, label->text());
            if (text != label->text())
                label->setText(text);
        } else if (qobject_cast<QPushButton*>(component) || qobject_cast<QCheckBox*>(component)
                   || qobject_cast<QRadioButton*>(component)) {
            // All three button kinds share QAbstractButton, so one cast serves them.
            auto* button = static_cast<QAbstractButton*>(component);
            const QString text = readString(section, name, button->text());
            if (text != button->text())
                button->setText(text);
        } else if (auto* list = qobject_cast<QTreeWidget*>(component)) {
            QTreeWidgetItem* header = list->headerItem();
            for (int column = 0; header && column < list->columnCount(); ++column) {
                // For a tree named Files, column 2 reads the key Files_Col2.
                const QString key = QString::asprintf("%s_Col%d", name.toLocal8Bit().constData(), column);
                const QString text = readString(section, key, header->text(column));
                if (text != header->text(column))
                    header->setText(column, text);
            }
        } else if (auto* group = qobject_cast<QGroupBox*>(component)) {
            // A group-box caption always has one blank at each end, with or without settings.
            QString title = readString(section, name, group->title());
            PadWithSpaces(title);
            if (title != group->title())
                group->setTitle(title);
        } else if (auto* item = qobject_cast<QAction*>(component)) {
            const QString text = readString(section, name, item->text());
            if (text != item->text())
                item->setText(text);
        }
    }
}

void LoadLayout(QWidget* owner, const QString& prefix)
{
    if (!owner)
        return;
    CIniRun run(GlobalVar.Ini.get());
    const QString positions = prefix + QStringLiteral("_CtrlPos");
    const QString visibility = prefix + QStringLiteral("_Visible");

    for (QObject* component : OwnedComponents(owner)) {
        const QString name = component->objectName();
        // Actions are not widgets, so they take only their visibility and skip the position step.
        if (auto* item = qobject_cast<QAction*>(component)) {
            const bool shown = GlobalVar.ReadBool(visibility, name, item->isVisible());
            if (shown != item->isVisible())
                item->setVisible(shown);
            continue;
        }
        if (!component->isWidgetType())
            continue;
        auto* control = static_cast<QWidget*>(component);

        // A nested owner is laid out first. With prefix Main and a page named PageA, the page's
        // controls read Main_PageA_CtrlPos, and the page itself is then placed from Main_CtrlPos.
        if (IsOwner(control))
            LoadLayout(control, QStringLiteral("%1_%2").arg(prefix, name));

        const QString value = GlobalVar.ReadString(positions, name, QString()).trimmed();
        if (!value.isEmpty()) {
            constexpr int kMaxNumbers = 16;
            qint32 numbers[kMaxNumbers] = {};
            // The count is capped at the array size, so indexing numbers stays in range. A shorter
            // list keeps the rest of the current geometry: a value holding only 10 and 20 moves
            // the control to (10, 20) and keeps its width and height.
            const int found = qMin(ParseIntList(value, numbers, kMaxNumbers), kMaxNumbers);
            if (found > 0) {
                // Hostile values are held to what a widget can take, so no edge overflows.
                auto position = [](qint32 v) { return qBound(-QWIDGETSIZE_MAX, v, QWIDGETSIZE_MAX); };
                // Width and height are never negative, while a position may be, down to minus the
                // largest widget size.
                auto extent = [](qint32 v) { return qBound(0, v, QWIDGETSIZE_MAX); };
                const QRect current = control->geometry();
                const int left = found >= 1 ? position(numbers[0]) : current.x();
                const int top = found >= 2 ? position(numbers[1]) : current.y();
                const int width = found >= 3 ? extent(numbers[2]) : current.width();
                const int height = found >= 4 ? extent(numbers[3]) : current.height();
                SetControlBounds(control, left, top, width, height);
            }
        }

        // "Shown" is the control's own flag, not whether its window is on screen yet.
        const bool shownNow = !control->isHidden();
        const bool shown = GlobalVar.ReadBool(visibility, name, shownNow);
        if (shown != shownNow)
            control->setVisible(shown);
    }
}
