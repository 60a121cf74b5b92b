#include "app/gui/Ufontwarmup.h"

#include <fontconfig/fontconfig.h>

#include <system_error>
#include <thread>

// fontconfig loads its configuration once per process, safely from any thread; the first text
// the program measures would otherwise wait for it on the interface thread.
struct FontWarmUp::Work
{
    std::thread thread;
};

FontWarmUp::FontWarmUp()
    : m_work(std::make_unique<Work>())
{
    try {
        m_work->thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: the configuration is loaded when first needed, as without this.
    }
}

FontWarmUp::~FontWarmUp()
{
    wait();
}

void FontWarmUp::wait()
{
    if (m_work && m_work->thread.joinable())
        m_work->thread.join();
}
