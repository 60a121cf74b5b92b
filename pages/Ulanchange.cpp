/*
 * Changes the device's LAN address inside a modal progress window: run opens the window, whose
 * start calls sendStep, and the caller feeds engine messages to message while it runs. The change
 * and any login go out through FormUDP; a refusal, a failed login or a second timeout closes the
 * window with 2.
 */
#include "pages/Ulanchange.h"

#include "app/core/Uutility.h"
#include "app/core/Uwaits.h"
#include "pages/Uformprogress.h"
#include "protocol/Uformudp.h"


bool LanChange::run(QWidget* page)
{
    // Reset for each run, so every change gets its own single login retry.
    m_retryAllowed = true;
    TFormProgress progress(page ? page->window() : nullptr);
    progress.OnStart = [this] { sendStep(); };
    // Set only while Execute runs; outside that, message returns false and fail does nothing.
    m_progress = &progress;
    const int result = progress.Execute(page);
    m_progress = nullptr;
    return result == 1;
}

void LanChange::fail()
{
    if (m_progress)
        m_progress->SetModalResult(2);
}

void LanChange::sendStep()
{
    // When not logged in, the one retry is spent on a login whose successful reply calls sendStep
    // again; with the retry gone, the change fails.
    if (FormUDP && FormUDP->LoggedIn) {
        FormUDP->SendIPSetting(WAIT_SET_LAN);
    } else if (FormUDP && m_retryAllowed) {
        m_retryAllowed = false;
        FormUDP->SendLogin(WAIT_LOGIN);
    } else {
        fail();
    }
}

bool LanChange::message(const CAppMessage& message)
{
    if (!m_progress)
        return false;
    if (message.msg == UM_UDP_RESULT) {
        switch (message.wParam) {
        case REQ_IP_SETTING:
            if (message.lParam == 0) {
                fail();
                break;
            }
            // The device restarts its network side after a change of address and answers again after this.
            WaitPumping(PAUSE_AFTER_CHANGE);
            // The progress window may have given up meanwhile; it closes once this returns.
            if (m_progress && m_progress->isVisible() && FormUDP)
                FormUDP->SendGetConfig(WAIT_GET_CONFIG_AFTER_CHANGE);
            break;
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
        switch (message.wParam) {
        case REQ_IP_SETTING:
            // The retry is shared with sendStep: if it already logged in once, a timeout here
            // fails at once.
            if (m_retryAllowed && FormUDP) {
                // The device may have ended the session: one fresh login, then the change again.
                m_retryAllowed = false;
                FormUDP->SendLogout(WAIT_LOGOUT);
                FormUDP->SendLogin(WAIT_LOGIN);
            } else {
                fail();
            }
            break;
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
