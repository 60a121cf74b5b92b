#pragma once
// Applying new settings to the device, shared by the address pages and the wireless confirmation:
// the change under the progress window, one fresh login allowed while it runs (when the session is
// gone, or after the first change went unanswered), then the pause while the device takes the new
// settings and a read of its settings, whose reply means success.

#include "app/core/Umessages.h"

#include <functional>

class QWidget;
class TFormProgress;

class SettingsChange
{
public:
    // requestKind is the kind of the change's reply and time-out; send sends the change.
    SettingsChange(int requestKind, std::function<void()> send);

    // Runs the change modally over the page; true when the device took it and was read back.
    bool run(QWidget* page);
    // An engine message for the running change; false when no change runs.
    bool message(const CAppMessage& message);
    bool running() const { return m_progress != nullptr; }

private:
    void sendStep();
    void fail();

    int m_requestKind;
    std::function<void()> m_send;
    TFormProgress* m_progress = nullptr;
    bool m_retryAllowed = false;
};
