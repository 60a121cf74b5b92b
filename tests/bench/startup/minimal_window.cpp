// The reference of the start-up benchmark: the least a Qt Widgets program does to show one 551x407
// borderless window with a picture. It reports its first frame exactly as the setup program does
// (QLM_FIRST_FRAME_LOG), so the two are timed by the same signal.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QWindow>

#include <xcb/xcb.h>

#include <chrono>
#include <ctime>
#include <cstdlib>

namespace {

class MinimalApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const bool result = QApplication::notify(receiver, event);
        if (event->type() == QEvent::Expose && receiver->isWindowType() && !m_reported &&
            static_cast<QWindow*>(receiver)->isExposed())
            report(static_cast<QWindow*>(receiver));
        return result;
    }

private:
    void report(QWindow* window)
    {
        m_reported = true;
        const QByteArray path = qgetenv("QLM_FIRST_FRAME_LOG");
        if (path.isEmpty())
            return;
        // A round trip to the X server: the frame sent before it has been drawn when it returns.
        if (auto* x11 = nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->connection())
            free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr));
        const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
        const QRect frame = window->geometry();
        const qint64 cpuNs = qint64(double(std::clock()) * 1e9 / CLOCKS_PER_SEC);
        QFile file(QString::fromLocal8Bit(path));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(QByteArray::number(qint64(now)) + " Minimal " + QByteArray::number(frame.x()) + ' ' +
                       QByteArray::number(frame.y()) + ' ' + QByteArray::number(frame.width()) + ' ' +
                       QByteArray::number(frame.height()) + ' ' + QByteArray::number(cpuNs) + '\n');
    }

    bool m_reported = false;
};

} // namespace

int main(int argc, char* argv[])
{
    MinimalApplication app(argc, argv);
    QLabel window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setPixmap(QPixmap(QStringLiteral(":/minimal/picture.jpg")));
    window.setFixedSize(551, 407);
    window.show();
    return app.exec();
}
