/*
 * Takes the password typed on this page and logs in over UDP behind a modal progress form; when
 * the login is accepted, it reads the device configuration before moving on. BtnLoginClick stores
 * the password in GlobalVar and runs the progress form, whose OnStart sends the login request.
 * While m_progress is set, AppMessage feeds UDP results and timeouts into that form. A result of 1
 * moves to the next page; anything else reports a login error.
 */
#include "pages/Uframepassword.h"

#include "app/core/Uglobalvar.h"
#include "app/core/Uwaits.h"
#include "app/gui/Uutilitygui.h"
#include "controls/Uimage.h"
#include "controls/Utrifacebtn.h"
#include "pages/Uformprogress.h"
#include "pages/Upagekit.h"
#include "protocol/Uformudp.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int kPasswordLength = 16;
} // namespace

TFramePassword::TFramePassword(QWidget* parent)
    : TFrameBase(parent)
{
    ImgBG = CreatePageBackground(this);
    GBoxPassword = CreatePageGroup(this, "GBoxPassword");
    LbPassword = CreateFieldCaption(GBoxPassword, "LbPassword", QStringLiteral("Password:"), 88);
    EdtPassword = CreateEdit(GBoxPassword, "EdtPassword", QRect(160, 85, 313, 21), kPasswordLength);
    EdtPassword->setEchoMode(QLineEdit::Password);
    ShowPasswordAsStars(EdtPassword);
    LbInfo1 = CreateLabel(GBoxPassword, "LbInfo1",
        QStringLiteral("NOTE: For security purposed we recommend changing the default password after setup is complete."),
        QRect(160, 112, 273, 57));
    LbInfo1->setWordWrap(true);
    LbInfo1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont note(QStringLiteral("Tahoma"));
    note.setPixelSize(11);
    note.setBold(true);
    LbInfo1->setFont(note);
    QPalette grey = LbInfo1->palette();
    grey.setColor(QPalette::WindowText, QColor(0x4F, 0x4F, 0x4F));
    LbInfo1->setPalette(grey);

    const PageButtons buttons = CreatePageButtons(this, [this] { BtnLoginClick(); }, {}, NextButton{"BtnLogin", "Login"});
    BtnExit = buttons.BtnExit;
    BtnBack = buttons.BtnBack;
    BtnLogin = buttons.BtnNext;

}

void TFramePassword::InitPage()
{
    ApplyPageSkin(ImgBG, {BtnExit, BtnBack, BtnLogin});
    TFrameBase::InitPage();
}

bool TFramePassword::CanEnterPage(TFrameBase* from, int direction, LPARAM param)
{
    // Refilled from the last attempt, so a wrong password shows again when the user comes back.
    if (direction == DIR_NEXT)
        EdtPassword->setText(GlobalVar.Password);
    return TFrameBase::CanEnterPage(from, direction, param);
}

void TFramePassword::PageShown(TFrameBase* from, int direction, LPARAM param)
{
    FocusEdit(EdtPassword);
    TFrameBase::PageShown(from, direction, param);
}

void TFramePassword::BtnLoginClick()
{
    GlobalVar.Password = EdtPassword->text();
    // 2 means failure unless AppMessage reports the configuration read; it is also what a failed
    // send sets.
    int result = 2;
    {
        TFormProgress progress(window());
        progress.OnStart = [&progress] {
            if (!FormUDP || !FormUDP->SendLogin(WAIT_LOGIN))
                progress.SetModalResult(2);
        };
        // m_progress is set only while Execute runs, so UDP messages arriving before or after it
        // are not consumed by this page.
        m_progress = &progress;
        result = progress.Execute(this);
        m_progress = nullptr;
    }
    if (result == 1) {
        PostWizardCmd(WIZCMD_NEXT);
        return;
    }
    ShowMessageBox(Msg::ER_LOGIN);
    // With NonWorking set, the wizard carries on even after a failed login.
    if (GlobalVar.NonWorking)
        PostWizardCmd(WIZCMD_NEXT);
}

bool TFramePassword::AppMessage(CAppMessage* message)
{
    if (!m_progress)
        return false;
    if (message->msg == UM_UDP_RESULT) {
        if (message->wParam == REQ_LOGIN) {
            // A non-zero login result chains the configuration read; a zero result, or no FormUDP,
            // ends the attempt as failed.
            if (message->lParam != 0 && FormUDP)
                FormUDP->SendGetConfig(WAIT_GET_CONFIG_AFTER_LOGIN);
            else
                m_progress->SetModalResult(2);
        } else if (message->wParam == REQ_GET_CONFIG) {
            // The configuration reply completes the login whatever its result value.
            m_progress->SetModalResult(1);
        }
        // Every UDP result is consumed while the form runs, including results for other requests.
        return true;
    }
    if (message->msg == UM_UDP_TIMEOUT) {
        // Timeouts for other requests are consumed too, but do not close the form.
        if (message->wParam == REQ_LOGIN || message->wParam == REQ_GET_CONFIG)
            m_progress->SetModalResult(2);
        return true;
    }
    return false;
}
