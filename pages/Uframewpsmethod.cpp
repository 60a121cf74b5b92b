/*
 * Runs the WPS step of the wizard: the user picks push button or PIN, and Next stores the choice
 * in GlobalVar, then opens a modal progress window whose start sends the WPS request, logging in
 * first when needed. AppMessage takes the engine's UDP replies, timeouts and status events only
 * while m_progress is set. A status of configured, or idle soon after a start, leads to a settings
 * read whose reply closes the window with 1; a refusal, a second timeout, a fail status or
 * TimerTimerout closes it with 2. m_acceptStatus lets status events through only between an
 * accepted request and its outcome.
 */
#include "pages/Uframewpsmethod.h"

#include "app/core/Udebug.h"
#include "app/core/Uglobalvar.h"
#include "app/core/Utiming.h"
#include "app/core/Uutility.h"
#include "app/core/Uwaits.h"
#include "app/core/Uwpsstatus.h"
#include "controls/Uimage.h"
#include "controls/Utrifacebtn.h"
#include "pages/Uformprogress.h"
#include "pages/Upagekit.h"
#include "protocol/Uformudp.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

// Static, so a start seen during one attempt still stands for the idle check of a later attempt
// until a newer start replaces it.
quint32 TFrameWPSMethod::StartTick = 0;

namespace {

// Also bounds the value toInt reads: at most 99999999, which fits an int.
constexpr int kPinLength = 8;

} // namespace

TFrameWPSMethod::TFrameWPSMethod(QWidget* parent)
    : TFrameBase(parent)
{
    ImgBG = CreatePageBackground(this);
    GBoxWPSMethod = CreatePageGroup(this, "GBoxWPSMethod", QStringLiteral("Wi-Fi Protected Setup"));
    QWidget* group = GBoxWPSMethod;
    RBtnPBC = CreateChoice(group, "RBtnPBC", QStringLiteral("Push Button Method"), QRect(72, 32, 400, 17));
    LbPBCInfo = CreateNote(group, "LbPBCInfo",
        QStringLiteral("This devise and an adapter is setup automatically by pushing the WPS buttons on each "
                       "respective device. The Push Button Method is recommended."),
        QRect(90, 52, 430, 34));
    RBtnPIN = CreateChoice(group, "RBtnPIN", QStringLiteral("PIN Method"), QRect(72, 95, 400, 17));
    LbDevPIN = CreateLabel(group, "LbDevPIN", QStringLiteral("Wireless Device PIN:"), QRect(90, 120, 120, 13));
    EdtPIN = CreateEdit(group, "EdtPIN", QRect(214, 116, 121, 21), kPinLength);
    LbPINInfo = CreateNote(group, "LbPINInfo",
        QStringLiteral("This devise and an adapter is setup by imputing the PIN number from each respective device. "),
        QRect(90, 143, 430, 30));
    LbWPSMethodMsg = CreateNote(group, "LbWPSMethodMsg",
        QStringLiteral("When using Wi-Fi Protected Setup, select the one of the two options available, refer to your "
                       "User\u2019s Guide for further instructions."),
        QRect(32, 190, 490, 40));
    // With these two calls Tab goes from the PIN choice to the push-button choice and then to the
    // PIN box.
    QWidget::setTabOrder(RBtnPIN, RBtnPBC);
    QWidget::setTabOrder(RBtnPBC, EdtPIN);

    // Next runs the WPS exchange instead of posting the wizard command; Exit and Back keep their
    // default commands.
    const PageButtons buttons = CreatePageButtons(this, [this] { BtnNextClick(); });
    BtnExit = buttons.BtnExit;
    BtnBack = buttons.BtnBack;
    BtnNext = buttons.BtnNext;

    // Started for each accepted request; when it fires with no outcome yet, TimerTimeroutTimer
    // ends the attempt with 2, and each outcome stops it.
    TimerTimerout = new QTimer(this);
    TimerTimerout->setObjectName(QStringLiteral("TimerTimerout"));
    TimerTimerout->setSingleShot(false);
    Timing::setInterval(*TimerTimerout, WPS_OUTCOME_LIMIT);

    // Both choices feed the same handler, so the PIN box is enabled only while PIN is chosen,
    // whichever button changed.
    connect(RBtnPBC, &QAbstractButton::toggled, this, &TFrameWPSMethod::RBtnPINClick);
    connect(RBtnPIN, &QAbstractButton::toggled, this, &TFrameWPSMethod::RBtnPINClick);
    connect(TimerTimerout, &QTimer::timeout, this, &TFrameWPSMethod::TimerTimeroutTimer);
}

void TFrameWPSMethod::InitPage()
{
    ApplyPageSkin(ImgBG, {BtnExit, BtnBack, BtnNext});
    // The pattern also matches an empty text, so the box may be left empty; BtnNextClick refuses
    // that case.
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    EdtPIN->setValidator(new QRegularExpressionValidator(digits, EdtPIN));
    TFrameBase::InitPage();
}

bool TFrameWPSMethod::CanEnterPage(TFrameBase* from, int direction, LPARAM param)
{
    // Only on forward entry does the page fall back to push button; coming back from a later page
    // keeps the user's choice. The handler is called directly because setChecked on an already
    // checked button emits no toggled signal.
    if (direction == DIR_NEXT) {
        RBtnPBC->setChecked(true);
        RBtnPINClick();
    }
    return TFrameBase::CanEnterPage(from, direction, param);
}

void TFrameWPSMethod::RBtnPINClick()
{
    EdtPIN->setEnabled(RBtnPIN->isChecked());
}

void TFrameWPSMethod::BtnNextClick()
{
    // WpsMethod 1 means push button, 0 means PIN; StartRoutine picks the request by it.
    if (RBtnPBC->isChecked()) {
        GlobalVar.WpsMethod = 1;
    } else {
        if (EdtPIN->text().isEmpty()) {
            ShowMessageBox(Msg::ER_PIN_Code);
            return;
        }
        GlobalVar.WpsMethod = 0;
        // The validator and maximum length keep this to up to eight digits, e.g. "12345670" gives
        // 12345670.
        GlobalVar.NewWlConfig.WL_WPS_CLIENT_PIN = EdtPIN->text().toInt();
    }
    // Grants one login retry for this attempt, used by StartRoutine or by the first timeout of the
    // request.
    m_firstAttempt = true;
    // 2 is the failure result, kept if Execute gives nothing else.
    int result = 2;
    {
        // The window lives only in this block; m_progress points to it just while Execute runs, so
        // later messages are ignored by AppMessage and EndProgress does nothing.
        TFormProgress progress(window());
        progress.OnStart = [this] { StartRoutine(); };
        m_progress = &progress;
        result = progress.Execute(this);
        m_progress = nullptr;
    }
    // Whatever the outcome, status events that come later belong to no attempt.
    m_acceptStatus = false;
    TimerTimerout->stop();
    if (result == 1) {
        PostWizardCmd(WIZCMD_NEXT);
        return;
    }
    ShowMessageBox(Msg::ER_CONNECT);
    // With NonWorking set the wizard still moves on after the error message.
    if (GlobalVar.NonWorking)
        PostWizardCmd(WIZCMD_NEXT);
}

// A no-op when no progress window is open, so a late timer or message cannot close anything.
void TFrameWPSMethod::EndProgress(int result)
{
    if (m_progress)
        m_progress->SetModalResult(result);
}

// Three cases: logged in, send the request; not logged in on the first attempt, log in once, and
// the login's reply calls this again; otherwise fail at once.
void TFrameWPSMethod::StartRoutine()
{
    if (FormUDP && FormUDP->LoggedIn) {
        if (GlobalVar.WpsMethod == 1)
            FormUDP->SendWPSPBC(WAIT_WPS);
        else
            FormUDP->SendWPSPIN(WAIT_WPS);
    } else if (FormUDP && m_firstAttempt) {
        m_firstAttempt = false;
        FormUDP->SendLogin(WAIT_LOGIN);
    } else {
        EndProgress(2);
    }
}

bool TFrameWPSMethod::AppMessage(CAppMessage* message)
{
    // False lets the message go elsewhere when no attempt is running.
    if (!m_progress)
        return false;
    const int kind = int(message->wParam);
    if (message->msg == UM_UDP_RESULT) {
        if (kind == REQ_WPS_PBC || kind == REQ_WPS_PIN) {
            // A nonzero lParam means the device took the request; the outcome then comes as status
            // events, not as this reply.
            if (message->lParam != 0) {
                m_acceptStatus = true;
                // Armed afresh for each accepted request, on the program's clock as it is now.
                Timing::setInterval(*TimerTimerout, WPS_OUTCOME_LIMIT);
                TimerTimerout->start();
            } else {
                EndProgress(2);
            }
        } else if (kind == REQ_LOGIN) {
            if (message->lParam != 0)
                StartRoutine();
            else
                EndProgress(2);
        } else if (kind == REQ_GET_CONFIG) {
            // A settings read is only sent after a configured status or a timely idle, so its
            // reply means success.
            EndProgress(1);
        }
        return true;
    }
    if (message->msg == UM_UDP_TIMEOUT) {
        if (kind == REQ_WPS_PBC || kind == REQ_WPS_PIN) {
            // The logout and login are queued together; the login's reply calls StartRoutine,
            // which sends the request again, and a second timeout then fails because the retry is
            // spent. If StartRoutine already used the retry to log in, the first timeout fails.
            if (m_firstAttempt && FormUDP) {
                // The device may have ended the session: one fresh login, then the request again.
                m_firstAttempt = false;
                FormUDP->SendLogout(WAIT_LOGOUT);
                FormUDP->SendLogin(WAIT_LOGIN);
            } else {
                EndProgress(2);
            }
        } else if (kind == REQ_LOGIN || kind == REQ_GET_CONFIG) {
            EndProgress(2);
        }
        return true;
    }
    if (message->msg == UM_UDP_EVENT) {
        // Events outside an accepted request are only logged, but still count as handled.
        if (!m_acceptStatus)
            LogPrintf("TFrameWPSMethod::WndProc ignore UM_UDP_EVENT %d, %d", kind, int(message->lParam));
        else if (message->wParam == UDP_EVENT_WPS_STATUS)
            RecvWPSStatus(int(message->lParam));
        else
            LogPrintf("TFrameWPSMethod::WndProc UM_UDP_EVENT, %d, %d", kind, int(message->lParam));
        return true;
    }
    return false;
}

void TFrameWPSMethod::RecvWPSStatus(int status)
{
    LogPrintf("TFrameWPSMethod::RecvWPSStatus %d=%s", status, qPrintable(WpsStatusText(status)));
    switch (status) {
    case WPS_STATUS_IDLE: {
        m_acceptStatus = false;
        TimerTimerout->stop();
        // Idle soon after the exchange started means it ended well; much later, or with no start
        // seen at all, it means the device gave up.
        const quint32 since = Timing::systemTickCount() - StartTick;
        if (since <= quint32(WPS_IDLE_AFTER_START_LIMIT)) {
            WaitPumping(PAUSE_AFTER_CHANGE);
            // Checked again after the pause, since the window can close during it; the read's
            // reply then ends the attempt with 1 through AppMessage.
            if (m_progress && m_progress->isVisible() && FormUDP)
                FormUDP->SendGetConfig(WAIT_GET_CONFIG_AFTER_CHANGE);
        } else {
            EndProgress(2);
        }
        break;
    }
    case WPS_STATUS_FAIL:
        m_acceptStatus = false;
        TimerTimerout->stop();
        EndProgress(2);
        break;
    case WPS_STATUS_START:
        // Only records the time; the timer keeps running and events are still accepted.
        StartTick = Timing::systemTickCount();
        break;
    case WPS_STATUS_CONFIGURED:
        m_acceptStatus = false;
        TimerTimerout->stop();
        WaitPumping(PAUSE_AFTER_WPS_CONFIGURED);
        if (m_progress && m_progress->isVisible() && FormUDP)
            FormUDP->SendGetConfig(WAIT_GET_CONFIG_AFTER_CHANGE);
        break;
    // Any other status changes nothing and the timer keeps running.
    default:
        break;
    }
}

// Fires when an accepted request has had no outcome within WPS_OUTCOME_LIMIT.
void TFrameWPSMethod::TimerTimeroutTimer()
{
    LogPrintf("TFrameWPSMethod::TimerTimeroutTimer");
    m_acceptStatus = false;
    TimerTimerout->stop();
    EndProgress(2);
}
