/*
 * Shows the device's current LAN address and applies the user's choice of how the device gets one.
 * CanEnterPage fills the three value labels from CurIPConfig on every entry. BtnNextClick records
 * SetupMode and, for most choices, copies CurIPConfig into NewIPConfig before acting. Only the
 * dynamic choice sends anything: ApplyDHCP changes the copy's IP_MODE and runs m_change, which is
 * built with a sender for the IP setting, and AppMessage hands every message to m_change. Back
 * sends a logout and leaves at once.
 */
#include "pages/Uframesetupmethod.h"

#include "app/core/Uglobalvar.h"
#include "app/core/Uplatform.h"
#include "app/core/Uutility.h"
#include "app/core/Uwaits.h"
#include "controls/Uimage.h"
#include "controls/Utrifacebtn.h"
#include "pages/Upagekit.h"
#include "protocol/Uformudp.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace {

// Bold grey label with no text, filled later by CanEnterPage.
QLabel* ValueLabel(QWidget* parent, const char* name, const QRect& bounds)
{
    QLabel* label = CreateLabel(parent, name, QString(), bounds);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    QPalette grey = label->palette();
    grey.setColor(QPalette::WindowText, QColor(0x4F, 0x4F, 0x4F));
    label->setPalette(grey);
    return label;
}

QLabel* BoldLabel(QWidget* parent, const char* name, const QString& text, const QRect& bounds)
{
    QLabel* label = CreateLabel(parent, name, text, bounds);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

TFrameSetupMethod::TFrameSetupMethod(QWidget* parent)
    : TFrameBase(parent)
    , m_change(REQ_IP_SETTING, [] {
        // The sender m_change runs: the IP setting is sent with the LAN wait value, and nothing is
        // sent when FormUDP is absent.
        if (FormUDP)
            FormUDP->SendIPSetting(WAIT_SET_LAN);
    })
{
    ImgBG = CreatePageBackground(this);
    GBoxSetupMethod = CreatePageGroup(this, "GBoxSetupMethod");
    QWidget* group = GBoxSetupMethod;
    LbCurrentIP = CreateLabel(group, "LbCurrentIP", QStringLiteral("Current Network Information:"), QRect(32, 16, 409, 13));
    LbIP = BoldLabel(group, "LbIP", QStringLiteral("IP Address:"), QRect(71, 35, 106, 13));
    LblIP = ValueLabel(group, "LblIP", QRect(183, 35, 105, 13));
    LbMask = BoldLabel(group, "LbMask", QStringLiteral("Subnet:"), QRect(71, 54, 106, 13));
    LblMask = ValueLabel(group, "LblMask", QRect(183, 54, 105, 13));
    LbGateway = BoldLabel(group, "LbGateway", QStringLiteral("Gateway:"), QRect(71, 73, 106, 13));
    LblGateway = ValueLabel(group, "LblGateway", QRect(183, 73, 105, 13));
    RBtnSetIPDHCP = CreateChoice(group, "RBtnSetIPDHCP", QStringLiteral("\u2018Dynamic IP Address\u2019 Configuration"),
        QRect(32, 96, 434, 17));
    LbDHCPInfo = CreateNote(group, "LbDHCPInfo",
        QStringLiteral("With this setting the 300Mbps Wireless ZephraneTM will attain an IP address automatically. "
                       "This setting is recommend for most users."),
        QRect(48, 115, 486, 34));
    RBtnSetIP = CreateChoice(group, "RBtnSetIP", QStringLiteral("\u2018Static IP Address\u2019 Configuration"), QRect(32, 155, 434, 17));
    LbSetIPInfo = CreateNote(group, "LbSetIPInfo",
        QStringLiteral("With this setting the 300Mbps Wireless ZephraneTM will maintain a specific IP Address that does "
                       "not change. An additional step of inputting the specific IP Address is required. This feature "
                       "is recommended for advanced users only. "),
        QRect(48, 174, 486, 48));
    RBtnSetWireless = CreateChoice(group, "RBtnSetWireless", QStringLiteral("Wireless Configuration"), QRect(410, 35, 140, 17));
    RBtnWebUI = CreateChoice(group, "RBtnWebUI", QStringLiteral("Go to web UI"), QRect(410, 58, 140, 17));
    RBtnSetAdvance = CreateChoice(group, "RBtnSetAdvance", QStringLiteral("Advanced setting"), QRect(410, 81, 140, 17));
    // These three choices are built but hidden; only the dynamic and static buttons are shown.
    for (QRadioButton* hidden : {RBtnSetWireless, RBtnWebUI, RBtnSetAdvance})
        hidden->hide();
    LbClickNext = CreateLabel(group, "LbClickNext", QStringLiteral("Click Next to continue"), QRect(333, 236, 201, 13));
    LbClickNext->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    const PageButtons buttons = CreatePageButtons(this, [this] { BtnNextClick(); }, [this] { BtnBackClick(); });
    BtnExit = buttons.BtnExit;
    BtnBack = buttons.BtnBack;
    BtnNext = buttons.BtnNext;

}

void TFrameSetupMethod::InitPage()
{
    ApplyPageSkin(ImgBG, {BtnExit, BtnBack, BtnNext});
    TFrameBase::InitPage();
}

bool TFrameSetupMethod::CanEnterPage(TFrameBase* from, int direction, LPARAM param)
{
    LblIP->setText(IPToText(GlobalVar.CurIPConfig.LAN_IP));
    LblMask->setText(IPToText(GlobalVar.CurIPConfig.LAN_NETMASK));
    LblGateway->setText(IPToText(GlobalVar.CurIPConfig.LAN_GATEWAY));
    // Dynamic is preselected only on forward entry, so returning from a later page keeps the last
    // choice.
    if (direction == DIR_NEXT)
        RBtnSetIPDHCP->setChecked(true);
    return TFrameBase::CanEnterPage(from, direction, param);
}

void TFrameSetupMethod::BtnNextClick()
{
    if (RBtnSetIPDHCP->isChecked()) {
        GlobalVar.SetupMode = 0;
        // NewIPConfig starts as a copy of the current settings, so ApplyDHCP changes only its
        // mode.
        GlobalVar.NewIPConfig = GlobalVar.CurIPConfig;
        if (ApplyDHCP()) {
            PostWizardCmd(WIZCMD_NEXT);
        } else {
            // When ApplyDHCP returns false, the error is shown and the wizard stays on this page
            // unless NonWorking is set.
            ShowMessageBox(Msg::ER_CONNECT);
            if (GlobalVar.NonWorking)
                PostWizardCmd(WIZCMD_NEXT);
        }
    } else if (RBtnSetIP->isChecked()) {
        GlobalVar.SetupMode = 0;
        GlobalVar.NewIPConfig = GlobalVar.CurIPConfig;
        PostWizardCmd(WIZCMD_NEXT);
    } else if (RBtnSetWireless->isChecked()) {
        GlobalVar.SetupMode = 1;
        GlobalVar.NewIPConfig = GlobalVar.CurIPConfig;
        // The wireless path also copies the current wireless settings as the starting point for
        // NewWlConfig.
        GlobalVar.NewWlConfig = GlobalVar.CurWlConfig;
        PostWizardCmd(WIZCMD_NEXT);
    } else if (RBtnSetAdvance->isChecked()) {
        // The advanced path leaves NewIPConfig as it was.
        GlobalVar.SetupMode = 2;
        PostWizardCmd(WIZCMD_NEXT);
    } else if (RBtnWebUI->isChecked()) {
        // A browser that cannot be started is not the wizard's failure: nothing is reported.
        Shell().openDocument(QStringLiteral("http://%1/").arg(IPToText(GlobalVar.CurIPConfig.LAN_IP)));
    }
}

bool TFrameSetupMethod::ApplyDHCP()
{
    // Any non-zero IP_MODE returns true without a request. Only 0 is switched to 1, and the result
    // of m_change.run decides the outcome.
    if (GlobalVar.NewIPConfig.IP_MODE != 0)
        return true;
    GlobalVar.NewIPConfig.IP_MODE = 1;
    return m_change.run(this);
}

void TFrameSetupMethod::BtnBackClick()
{
    // The session ends here: the device list comes next, and a login follows any new choice.
    if (FormUDP)
        FormUDP->SendLogout(WAIT_LOGOUT);
    // The logout is not waited for; the Back command is posted straight after the send.
    PostWizardCmd(WIZCMD_BACK);
}

bool TFrameSetupMethod::AppMessage(CAppMessage* message)
{
    // Whether a message is consumed is left entirely to m_change.
    return m_change.message(*message);
}
