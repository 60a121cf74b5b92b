// Entry of the setup wizard: settings, single instance, windows, message loop. Always ends with 0.

#include "app/gui/Uapplication.h"
#include "app/core/Udebug.h"
#include "app/core/Uglobalvar.h"
#include "app/core/Umessages.h"
#include "app/core/Uplatform.h"
#include "app/gui/Ufontwarmup.h"

#include "app/Uprogram.h"

#include <cstdlib>
#include <memory>

namespace {

QtMessageHandler g_previousHandler = nullptr;

// While the window system starts, its library ends the process on any failure (a screen that does
// not answer, a platform that does not exist). The program ends with 0 instead, as on every other
// path, and the log says why.
void windowSystemStartHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (g_previousHandler)
            g_previousHandler(type, context, message);
        return;
    }
    LogPrintf("FAIL window system: %s", message.section(QLatin1Char('\n'), 0, 0).toLocal8Bit().constData());
    std::_Exit(0);
}

} // namespace

int main(int argc, char* argv[])
{
    // First of all: the font configuration loads while the settings are read and the window
    // system starts.
    FontWarmUp fontWarmUp;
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

        const QString noWindowSystem = Platform::missingWindowSystem();
        if (!noWindowSystem.isEmpty()) {
            LogPrintf("FAIL %s", noWindowSystem.toLocal8Bit().constData());
            return 0;
        }
        g_previousHandler = qInstallMessageHandler(windowSystemStartHandler);
        app = std::make_unique<TApplication>(argc, argv);
        qInstallMessageHandler(g_previousHandler);
        fontWarmUp.wait();
        TApplication::configure();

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
