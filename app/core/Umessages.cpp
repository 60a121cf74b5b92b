/*
 * Carries window messages as one registered Qt event type. Posting hands a heap event to Qt's
 * queue; sending builds the event on the stack and reads back the receiver's result. A guarded
 * pointer keeps the main window.
 */
#include "app/core/Umessages.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
// The guarded pointer turns null when the window is destroyed, so posting to it then returns
// false.
QPointer<QObject> g_mainWindow;
}

CAppMessage::CAppMessage(unsigned msg, WPARAM wParam, LPARAM lParam)
    : QEvent(eventType())
    , msg(msg)
    , wParam(wParam)
    , lParam(lParam)
{
}

QEvent::Type CAppMessage::eventType()
{
    // Registered on first use; every message shares this one type, which from() checks.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

CAppMessage* CAppMessage::from(QEvent* event)
{
    return event && event->type() == eventType() ? static_cast<CAppMessage*>(event) : nullptr;
}

void SetMainWindow(QObject* window)
{
    g_mainWindow = window;
}

QObject* MainWindow()
{
    return g_mainWindow.data();
}

bool PostAppMessage(QObject* target, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    if (!target)
        return false;
    // Qt takes ownership of the posted event and deletes it after delivery.
    QCoreApplication::postEvent(target, new CAppMessage(msg, wParam, lParam));
    return true;
}

bool PostToMainWindow(unsigned msg, WPARAM wParam, LPARAM lParam)
{
    return PostAppMessage(MainWindow(), msg, wParam, lParam);
}

LPARAM SendAppMessage(QObject* target, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    if (!target)
        return 0;
    CAppMessage message(msg, wParam, lParam);
    QCoreApplication::sendEvent(target, &message);
    return message.result;
}
