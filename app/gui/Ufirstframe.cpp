/*
 * Writes one line per top-level window to the file named by QLM_FIRST_FRAME_LOG, the first time
 * that window is exposed. afterEvent keeps only expose events on windows that are exposed, and
 * remembers each reported window in a static set so that later exposes are ignored. It then waits
 * for the window system with waitForScreen before it stamps the time, the name, the geometry and
 * the processor time.
 */
#include "app/gui/Ufirstframe.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <ctime>
#include <cstdlib>

namespace FirstFrame {

namespace {

const QByteArray& logPath()
{
    // The variable is read on the first call only; a later change to it is not seen.
    static const QByteArray path = qgetenv("QLM_FIRST_FRAME_LOG");
    return path;
}

} // namespace

bool enabled()
{
    return !logPath().isEmpty();
}

void afterEvent(QObject* receiver, QEvent* event)
{
    if (event->type() != QEvent::Expose || !receiver->isWindowType())
        return;
    auto* window = static_cast<QWindow*>(receiver);
    if (!window->isExposed())
        return;
    static QSet<QWindow*> reported;
    if (reported.contains(window))
        return;
    reported.insert(window);
    // The wait comes before the clock is read, so the moment includes drawing the window system
    // still had to carry out.
    waitForScreen();
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // The widget behind the window names it; a window without a widget keeps the window's name.
    QString name = window->objectName();
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        if (top->windowHandle() == window) {
            name = top->objectName();
            break;
        }
    }
    const QRect frame = window->geometry();
    // Processor time so far, all threads: unlike the clock, it hardly changes with the machine's load.
    const qint64 cpuNs = qint64(double(std::clock()) * 1e9 / CLOCKS_PER_SEC);
    QFile file(QString::fromLocal8Bit(logPath()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // The file is opened and closed for each line; when it cannot be opened, that window's line is
    // lost but the window still counts as reported.
    file.write(QByteArray::number(qint64(now)) + ' ' + (name.isEmpty() ? QByteArray("-") : name.toUtf8()) + ' ' +
               QByteArray::number(frame.x()) + ' ' + QByteArray::number(frame.y()) + ' ' + QByteArray::number(frame.width()) +
               ' ' + QByteArray::number(frame.height()) + ' ' + QByteArray::number(cpuNs) + '\n');
}

} // namespace FirstFrame
