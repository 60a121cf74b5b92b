/*
 * Applies a settings change under a modal progress window, in the same steps as LanChange, with
 * the request kind and the sending function given at construction. run opens the window; sendStep
 * calls m_send when logged in, or logs in once first; message, fed the engine's replies while the
 * window runs, answers an accepted change with a pause and a settings read, whose reply closes the
 * window with 1. A refusal, a failed login or a second timeout closes it with 2.
 */
#include "pages/Usettingschange.h"

#include "app/core/Uutility.h"
#include "app/core/Uwaits.h"
#include "pages/Uformprogress.h"
#include "protocol/Uformudp.h"


// requestKind must be the wParam of the reply and timeout of what send sends, or those fall to the
// default cases and nothing happens.
SettingsChange::SettingsChange(int requestKind, std::function<void()> send)
    : m_requestKind(requestKind)
    , m_send(std::move(send))
{
}

bool SettingsChange::run(QWidget* page)
{
    // Reset for each run, so every change gets one login retry.
    m_retryAllowed = true;
    TFormProgress progress(page ? page->window() : nullptr);
    progress.OnStart = [this] { sendStep(); };
    m_progress = &progress;
    const int result = progress.Execute(page);
    m_progress = nullptr;
    return result == 1;
}

void SettingsChange::fail()
{
    if (m_progress)
        m_progress->SetModalResult(2);
}

void SettingsChange::sendStep()
{
    if (FormUDP && FormUDP->LoggedIn) {
        // Its reply comes back as UM_UDP_RESULT with wParam equal to m_requestKind.
        m_send();
    } else if (FormUDP && m_retryAllowed) {
        m_retryAllowed = false;
        FormUDP->SendLogin(WAIT_LOGIN);
    } else {
        fail();
    }
}

bool SettingsChange::message(const CAppMessage& message)
{
    if (!m_progress)
        return false;
    if (message.msg == UM_UDP_RESULT) {
        // Checked before the switch, so a request kind equal to REQ_LOGIN or REQ_GET_CONFIG would
        // be taken as the change itself.
        if (int(message.wParam) == m_requestKind) {
            if (message.lParam == 0) {
                fail();
                return true;
            }
            // The device restarts its network side to take the new settings; it answers again after this.
            WaitPumping(PAUSE_AFTER_CHANGE);
            // The progress window may have given up meanwhile; it closes once this returns.
            if (m_progress && m_progress->isVisible() && FormUDP)
                FormUDP->SendGetConfig(WAIT_GET_CONFIG_AFTER_CHANGE);
            return true;
        }
        switch (message.wParam) {
        case REQ_LOGIN:
            if (message.lParam != 0)
                sendStep();
            else
                fail();
            break;
        case REQ_GET_CONFIG:
            m_progress->SetModalResult(1);
            break;
        default:
            break;
        }
        return true;
    }
    if (message.msg == UM_UDP_TIMEOUT) {
        if (int(message.wParam) == m_requestKind) {
            // The retry is shared with sendStep: if a login was already spent there, this timeout
            // fails at once.
            if (m_retryAllowed && FormUDP) {
                // The device may have ended the session: one fresh login, then the change again.
                m_retryAllowed = false;
                FormUDP->SendLogout(WAIT_LOGOUT);
                FormUDP->SendLogin(WAIT_LOGIN);
            } else {
                fail();
            }
            return true;
        }
        switch (message.wParam) {
        case REQ_LOGIN:
        case REQ_GET_CONFIG:
            fail();
            break;
        default:
            break;
        }
        return true;
    }
    return false;
}
