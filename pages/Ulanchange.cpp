#include "pages/Ulanchange.h"

#include "app/core/Uutility.h"
#include "pages/Uformprogress.h"
#include "protocol/Uformudp.h"

namespace {
constexpr int kSetWait = 10000;
constexpr int kLoginWait = 2000;
constexpr int kReadWait = 5000;
// The device restarts its network side after a change of address; it answers again after this.
constexpr quint32 kSettlePause = 25000;
} // namespace

bool LanChange::run(QWidget* page)
{
    m_retryAllowed = true;
    TFormProgress progress(page ? page->window() : nullptr);
    progress.OnStart = [this] { sendStep(); };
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
    if (FormUDP && FormUDP->LoggedIn) {
        FormUDP->SendIPSetting(kSetWait);
    } else if (FormUDP && m_retryAllowed) {
        m_retryAllowed = false;
        FormUDP->SendLogin(kLoginWait);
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
            WaitPumping(kSettlePause);
            // The progress window may have given up meanwhile; it closes once this returns.
            if (m_progress && m_progress->isVisible() && FormUDP)
                FormUDP->SendGetConfig(kReadWait);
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
            if (m_retryAllowed && FormUDP) {
                // The device may have ended the session: one fresh login, then the change again.
                m_retryAllowed = false;
                FormUDP->SendLogout(0);
                FormUDP->SendLogin(kLoginWait);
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
