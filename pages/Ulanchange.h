#pragma once
// Applying NewIPConfig to the device, shared by the setup-method and address pages: the change
// under the progress window, one fresh login allowed while it runs (when the session is gone, or
// after the first change went unanswered), then the pause while the device takes its new address
// and a read of its settings, whose reply means success.

#include "app/core/Umessages.h"

class QWidget;
class TFormProgress;

class LanChange
{
public:
    // Runs the change modally over the page; true when the device took it and was read back.
    bool run(QWidget* page);
    // An engine message for the running change; false when no change runs.
    bool message(const CAppMessage& message);
    bool running() const { return m_progress != nullptr; }

private:
    void sendStep();
    void fail();

    TFormProgress* m_progress = nullptr;
    bool m_retryAllowed = false;
};
