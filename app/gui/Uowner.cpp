#include "app/gui/Uowner.h"

#include <QChildEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>

namespace {

const char kOwnerProperty[] = "qlmOwner";
const char kContainerProperty[] = "qlmContainer";

// Stamps every object created below an owner with a creation number, so that the order of
// ownership survives Qt's reordering of children when controls are raised or lowered.
class CreationTracker : public QObject
{
public:
    static CreationTracker& instance()
    {
        static CreationTracker* tracker = new CreationTracker;
        return *tracker;
    }

    void watch(QObject* object)
    {
        object->removeEventFilter(this);
        object->installEventFilter(this);
    }

    void stamp(QObject* object)
    {
        if (m_numbers.contains(object))
            return;
        m_numbers.insert(object, ++m_counter);
        connect(object, &QObject::destroyed, this, [this](QObject* gone) { m_numbers.remove(gone); });
        // Controls created inside this one (a group box's contents) belong to the same owner.
        watch(object);
    }

    quint64 number(const QObject* object) const { return m_numbers.value(object, 0); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded)
            stamp(static_cast<QChildEvent*>(event)->child());
        return QObject::eventFilter(watched, event);
    }

private:
    QHash<const QObject*, quint64> m_numbers;
    quint64 m_counter = 0;
};

bool isPlainContainer(const QObject* object)
{
    if (!object->isWidgetType())
        return false;
    if (IsContainer(object))
        return true;
    const QMetaObject* meta = object->metaObject();
    return qobject_cast<const QGroupBox*>(object) || qobject_cast<const QMenuBar*>(object) || qobject_cast<const QMenu*>(object)
        || meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject;
}

bool isInternal(const QObject* object)
{
    // Qt's own helper objects (viewports, size grips and the like) carry names beginning "qt_".
    return object->objectName().startsWith(QLatin1String("qt_"));
}

QList<QObject*> inCreationOrder(const QObject* parent)
{
    QList<QObject*> children = parent->children();
    // Stable: objects created before their owner was marked keep Qt's order, ahead of the rest.
    std::stable_sort(children.begin(), children.end(),
                     [](const QObject* a, const QObject* b) { return CreationNumber(a) < CreationNumber(b); });
    return children;
}

void collect(const QObject* parent, QList<QObject*>& out)
{
    for (QObject* child : inCreationOrder(parent)) {
        if (isInternal(child))
            continue;
        out.append(child);
        if (!IsOwner(child) && isPlainContainer(child))
            collect(child, out);
    }
}

} // namespace

void MarkOwner(QWidget* owner)
{
    if (!owner)
        return;
    owner->setProperty(kOwnerProperty, true);
    CreationTracker::instance().watch(owner);
}

bool IsOwner(const QObject* object)
{
    return object && object->property(kOwnerProperty).toBool();
}

void MarkContainer(QWidget* container)
{
    if (container)
        container->setProperty(kContainerProperty, true);
}

bool IsContainer(const QObject* object)
{
    return object && object->property(kContainerProperty).toBool();
}

QList<QObject*> OwnedComponents(const QObject* owner)
{
    QList<QObject*> out;
    if (owner)
        collect(owner, out);
    return out;
}

quint64 CreationNumber(const QObject* object)
{
    return CreationTracker::instance().number(object);
}
