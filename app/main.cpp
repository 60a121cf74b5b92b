// Entry of the setup wizard: settings, single instance, windows, message loop. Always ends with 0.

#include "app/gui/Uapplication.h"
#include "app/core/Udebug.h"
#include "app/core/Uglobalvar.h"
#include "app/gui/Umessagebox.h"
#include "app/core/Umessages.h"
#include "app/core/Uplatform.h"

#include "app/Uprogram.h"

#include <QFont>

#include <memory>

int main(int argc, char* argv[])
{
    CNamedMutex instance;
    std::unique_ptr<TApplication> app;
    ProgramWindows windows;
    try {
        if (!GlobalVar.Load())
            return 0;

        switch (instance.create(GlobalVar.MutexName)) {
        case CNamedMutex::Failed:
            LogPrintf("FAIL CreateMutex()");
            return 0;
        case CNamedMutex::AlreadyExists:
            LogPrintf("FAIL another instance is running");
            return 0;
        case CNamedMutex::Created:
            break;
        }

#if defined(Q_OS_LINUX)
        // Without any screen the window system library would abort the process; the program ends
        // quietly with 0 instead, as on every other path.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            LogPrintf("FAIL no display");
            return 0;
        }
#endif
        app = std::make_unique<TApplication>(argc, argv);
        QApplication::setApplicationName(GlobalVar.AppTitle);
        QApplication::setApplicationDisplayName(GlobalVar.AppTitle);
        TApplication::registerFallbackFonts();
        QFont font(QStringLiteral("Tahoma"));
        // 8 point on a 96 dpi screen, fixed in pixels: the windows' layouts are laid out in pixels.
        font.setPixelSize(11);
        QApplication::setFont(font);
        MessageBox::install();

        windows.create();
        app->exec();
    } catch (const std::exception& error) {
        if (app)
            TApplication::ShowException(&error);
        else
            LogPrintf("Exception: %s", error.what());
    } catch (...) {
        if (app)
            TApplication::ShowException(nullptr);
        else
            LogPrintf("Exception: unknown");
    }
    windows.destroyResources();
    instance.close();
    return 0;
}
