#include "app/gui/Ufirstframe.h"

#include <windows.h>

namespace FirstFrame {

void waitForScreen()
{
    // Drawing calls are batched per thread; flushing the batch hands the frame to the system.
    GdiFlush();
}

} // namespace FirstFrame
