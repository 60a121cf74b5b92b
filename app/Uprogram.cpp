#include "app/Uprogram.h"

#include "app/gui/Uapplication.h"
#include "app/core/Uexception.h"
#include "autorun/Uformautorun.h"
#include "app/wizard/Uformmain.h"
#include "app/gui/Uformres.h"
#include "protocol/Uformudp.h"
#include "app/core/Umessages.h"

#include <QCoreApplication>

ProgramWindows::ProgramWindows() = default;

ProgramWindows::~ProgramWindows()
{
    // The wizard releases its pages before the engine and the launcher go.
    m_main.reset();
    m_udp.reset();
    m_autorun.reset();
    destroyResources();
}

void ProgramWindows::create()
{
    FormRes = new TFormRes(QCoreApplication::instance());
    try {
        FormRes->FormCreate();
    } catch (const std::exception& error) {
        // A replacement picture that cannot be read: reported, and the program goes on with the
        // pictures it has.
        TApplication::ShowException(&error);
    }

    m_autorun = std::make_unique<TFormAutorun>();
    SetMainWindow(m_autorun.get());
    // Created hidden; it posts its first Next to itself, so the first page is chosen as soon as
    // the message loop runs, before the launcher can be used.
    m_main = std::make_unique<TFormMain>();
    m_udp = std::make_unique<TFormUDP>();
    m_autorun->show();
}

void ProgramWindows::destroyResources()
{
    delete FormRes;
    FormRes = nullptr;
}
