#pragma once
// Starts the system's font configuration on a worker thread at the very start of the program, so
// that reading its configuration and font lists overlaps the settings, the window system
// connection and the windows' creation instead of coming after them. The application's own font
// database is still only used on the interface thread, once the application object exists.

#include <memory>

class FontWarmUp
{
public:
    // Starts the work (where the system has such a step; elsewhere nothing happens).
    FontWarmUp();
    // Waits for the work if it still runs.
    ~FontWarmUp();

    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Waits until the work is done; called before the first use of the font database.
    void wait();

private:
    struct Work;
    std::unique_ptr<Work> m_work;
};
