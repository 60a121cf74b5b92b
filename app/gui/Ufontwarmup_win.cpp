#include "app/gui/Ufontwarmup.h"

// The system's font list is always loaded and shared between processes: nothing to start early.
struct FontWarmUp::Work
{
};

FontWarmUp::FontWarmUp() = default;

FontWarmUp::~FontWarmUp() = default;

void FontWarmUp::wait()
{
}
