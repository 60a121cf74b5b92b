#include "app/gui/Uapplication.h"

#include "app/core/Udebug.h"
#include "app/core/Uexception.h"
#include "app/core/Uglobalvar.h"
#include "app/core/Umsgbox.h"
#include "app/gui/Ucaption.h"
#include "app/gui/Ufirstframe.h"
#include "app/gui/Umessagebox.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QWidget>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        const bool result = QApplication::notify(receiver, event);
        // The window system library names a window without caption after the program; the caption
        // an empty setting gives stays empty.
        if ((event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange) && receiver->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(receiver);
            if (widget->isWindow() && widget->windowTitle().isEmpty())
                Caption::showExactly(widget);
        }
        if (FirstFrame::enabled())
            FirstFrame::afterEvent(receiver, event);
        return result;
    } catch (const std::exception& error) {
        ShowException(&error);
    } catch (...) {
        ShowException(nullptr);
    }
    return false;
}

void TApplication::ShowException(const std::exception* error)
{
    QString text;
    if (const auto* graphics = dynamic_cast<const EGraphicsError*>(error))
        text = graphics->message();
    else if (error)
        text = QString::fromLocal8Bit(error->what());
    LogPrintf("Exception: %s", text.toLocal8Bit().constData());
    AppMessageBox(text, GlobalVar.AppTitle, MB_OK | MB_ICONERROR);
}

void TApplication::configure()
{
    // No application display name: the window system would add it to every caption.
    registerFallbackFonts();
    QFont font(QStringLiteral("Tahoma"));
    // 8 point on a 96 dpi screen, fixed in pixels: the windows' layouts are laid out in pixels.
    font.setPixelSize(11);
    QApplication::setFont(font);
    MessageBox::install();
}

void TApplication::registerFallbackFonts()
{
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"), Qt::CaseInsensitive))
        return;
    static const char* const folders[] = {"/usr/share/wine/fonts", "/usr/share/fonts/truetype/wine", "/usr/share/fonts/wine"};
    for (const char* folder : folders) {
        bool found = false;
        for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
            const QString path = QDir(QString::fromLatin1(folder)).filePath(QString::fromLatin1(file));
            if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0)
                found = true;
        }
        if (found)
            return;
    }
}
