#pragma once
// The windows of the program, created by the entry in their fixed order: the skin holder, the
// launcher (the main window), the hidden wizard with its first page chosen, and the engine.

#include <memory>

class TFormAutorun;
class TFormMain;
class TFormRes;
class TFormUDP;

class ProgramWindows
{
public:
    ProgramWindows();
    ~ProgramWindows();

    void create();
    // Shut-down of the entry: the skin holder goes first.
    void destroyResources();

private:
    std::unique_ptr<TFormAutorun> m_autorun;
    std::unique_ptr<TFormMain> m_main;
    std::unique_ptr<TFormUDP> m_udp;
};
