/*
 * Builds the wizard page where the user types the device's LAN address, mask and gateway in
 * four-box address controls. The DNS controls and the DHCP/static choice are created but hidden.
 * Entering the page forward fills the controls from GlobalVar.NewIPConfig. Next copies them back,
 * compares them with GlobalVar.CurIPConfig, and only on a difference asks m_change to send them
 * through FormUDP. AppMessage passes each application message to m_change, so its wait can see the
 * device's answers.
 */
#include "pages/Uframedevipcfg.h"

#include "app/core/Uglobalvar.h"
#include "app/core/Uutility.h"
#include "app/core/Uwaits.h"
#include "controls/Centeredit.h"
#include "controls/Uimage.h"
#include "controls/Utrifacebtn.h"
#include "pages/Uframeipeditrect.h"
#include "pages/Upagekit.h"
#include "protocol/Uformudp.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace {

TFrameIPEditRect* AddressControl(QWidget* parent, const char* name, const QRect& bounds)
{
    auto* control = new TFrameIPEditRect(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(bounds);
    return control;
}

// An address control shows a non-zero address in dotted decimal and 0 as empty boxes.
void ShowAddress(TFrameIPEditRect* control, quint32 address)
{
    control->SetAddress(address != 0 ? IPToText(address) : QString());
}

} // namespace

TFrameDevIPCfg::TFrameDevIPCfg(QWidget* parent)
    : TFrameBase(parent)
    , m_change(REQ_IP_SETTING, [] {
        if (FormUDP)
            FormUDP->SendIPSetting(WAIT_SET_LAN);
    })
{
    ImgBG = CreatePageBackground(this);
    GBoxCfg = CreatePageGroup(this, "GBoxCfg");
    QWidget* group = GBoxCfg;
    LbCfgInfo = CreateLabel(group, "LbCfgInfo", QStringLiteral("Specify IP Address:"), QRect(32, 32, 409, 13));
    LbIP = CreateLabel(group, "LbIP", QStringLiteral("IP Address:"), QRect(72, 55, 110, 13));
    IPEditIP = AddressControl(group, "IPEditIP", QRect(186, 51, 116, 21));
    LbMask = CreateLabel(group, "LbMask", QStringLiteral("Subnet:"), QRect(72, 87, 110, 13));
    IPEditMask = AddressControl(group, "IPEditMask", QRect(186, 83, 116, 21));
    LbGateway = CreateLabel(group, "LbGateway", QStringLiteral("Gateway:"), QRect(72, 119, 110, 13));
    IPEditGateway = AddressControl(group, "IPEditGateway", QRect(186, 115, 116, 21));
    LbDNS1 = CreateLabel(group, "LbDNS1", QStringLiteral("DNS 1:"), QRect(318, 55, 110, 13));
    IPEditDNS1 = AddressControl(group, "IPEditDNS1", QRect(434, 51, 116, 21));
    LbDNS2 = CreateLabel(group, "LbDNS2", QStringLiteral("DNS 2:"), QRect(318, 87, 110, 13));
    IPEditDNS2 = AddressControl(group, "IPEditDNS2", QRect(434, 83, 116, 21));
    // The DNS controls stay in AddressControls, so they are still filled, enabled and read like
    // the visible ones.
    for (QWidget* hidden : std::initializer_list<QWidget*>{LbDNS1, IPEditDNS1, LbDNS2, IPEditDNS2})
        hidden->hide();
    LbStaticIPInfo = CreateNote(group, "LbStaticIPInfo",
        QStringLiteral("Note: Please refer to your computer\u2019s user guide regarding management of "
                       "\u2018Static IP Address\u2019 information."),
        QRect(74, 152, 455, 56));
    RBtnDHCP = CreateChoice(group, "RBtnDHCP", QStringLiteral("Obtain network settings automatically"), QRect(16, 214, 225, 17));
    RBtnStatic = CreateChoice(group, "RBtnStatic", QStringLiteral("Specify network settings"), QRect(16, 237, 225, 17));
    // With both choices hidden, CanEnterPage checking RBtnStatic keeps the page in static mode, so
    // BtnNextClick writes IP_MODE 0.
    RBtnDHCP->hide();
    RBtnStatic->hide();
    LbClickNext = CreateLabel(group, "LbClickNext", QStringLiteral("Click Next to continue"), QRect(333, 236, 201, 13));
    LbClickNext->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Next runs BtnNextClick instead of moving on directly.
    const PageButtons buttons = CreatePageButtons(this, [this] { BtnNextClick(); });
    BtnExit = buttons.BtnExit;
    BtnBack = buttons.BtnBack;
    BtnNext = buttons.BtnNext;

    // Keyboard order: the two choices, the DNS boxes, then gateway, address and mask.
    QList<QWidget*> chain{RBtnDHCP, RBtnStatic};
    for (TFrameIPEditRect* control : AddressControls()) {
        for (QWidget* box : control->Boxes())
            chain.append(box);
    }
    // Links each widget to the next one: 2 choices plus 5 controls of 4 boxes give 22 widgets and
    // 21 links.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));

    connect(RBtnDHCP, &QAbstractButton::clicked, this, &TFrameDevIPCfg::RBtnDHCPClick);
    // Both buttons share one handler, which reads only RBtnStatic.
    connect(RBtnStatic, &QAbstractButton::clicked, this, &TFrameDevIPCfg::RBtnDHCPClick);
    // Entering the mask control may fill in a default mask taken from the address.
    connect(IPEditMask, &TFrameIPEditRect::entered, this, &TFrameDevIPCfg::IPEditMaskEnter);
}

QList<TFrameIPEditRect*> TFrameDevIPCfg::AddressControls() const
{
    return {IPEditDNS1, IPEditDNS2, IPEditGateway, IPEditIP, IPEditMask};
}

void TFrameDevIPCfg::InitPage()
{
    // The skin is applied before the base class prepares the page.
    ApplyPageSkin(ImgBG, {BtnExit, BtnBack, BtnNext});
    TFrameBase::InitPage();
}

bool TFrameDevIPCfg::CanEnterPage(TFrameBase* from, int direction, LPARAM param)
{
    // Only forward entry reloads the fields, so coming back from a later page keeps what the user
    // typed.
    if (direction == DIR_NEXT) {
        RBtnStatic->setChecked(true);
        const IP_CONFIG& config = GlobalVar.NewIPConfig;
        ShowAddress(IPEditIP, config.LAN_IP);
        ShowAddress(IPEditMask, config.LAN_NETMASK);
        ShowAddress(IPEditGateway, config.LAN_GATEWAY);
        ShowAddress(IPEditDNS1, config.DNS1);
        ShowAddress(IPEditDNS2, config.DNS2);
        // Runs after static is checked, so every address control starts enabled.
        RBtnDHCPClick();
    }
    return TFrameBase::CanEnterPage(from, direction, param);
}

void TFrameDevIPCfg::RBtnDHCPClick()
{
    const bool fixed = RBtnStatic->isChecked();
    // All five controls, the hidden DNS ones included, follow the choice.
    for (TFrameIPEditRect* control : AddressControls())
        control->SetEnabled(fixed);
}

void TFrameDevIPCfg::IPEditMaskEnter()
{
    // The mask is guessed only when it is still empty and an address has been typed.
    if (!IPEditMask->GetAddress().isEmpty() || IPEditIP->GetAddress().isEmpty())
        return;
    // Only a first part holding digits says which class of network the address belongs to.
    const QString first = IPEditIP->GetOctet(1);
    bool ok = false;
    const int value = first.toInt(&ok);
    if (first.isEmpty() || !ok)
        return;
    if (value < 128)
        IPEditMask->SetAddress(QStringLiteral("255.0.0.0"));
    else if (value < 192)
        IPEditMask->SetAddress(QStringLiteral("255.255.0.0"));
    else
        IPEditMask->SetAddress(QStringLiteral("255.255.255.0"));
}

void TFrameDevIPCfg::BtnNextClick()
{
    IP_CONFIG& config = GlobalVar.NewIPConfig;
    // 1 stands for the automatic choice and 0 for static settings.
    config.IP_MODE = RBtnDHCP->isChecked() ? 1 : 0;
    // An empty control converts to 0, which is what the device's record holds for the DNS
    // servers it never reports: hidden, empty DNS boxes then leave an unchanged static
    // configuration unchanged, and nothing is sent.
    config.LAN_IP = TextToIP(IPEditIP->GetAddress());
    config.LAN_NETMASK = TextToIP(IPEditMask->GetAddress());
    config.LAN_GATEWAY = TextToIP(IPEditGateway->GetAddress());
    config.DNS1 = TextToIP(IPEditDNS1->GetAddress());
    config.DNS2 = TextToIP(IPEditDNS2->GetAddress());

    const IP_CONFIG& device = GlobalVar.CurIPConfig;
    const bool unchanged = config.IP_MODE == device.IP_MODE && config.LAN_IP == device.LAN_IP
        && config.LAN_NETMASK == device.LAN_NETMASK && config.LAN_GATEWAY == device.LAN_GATEWAY
        && config.DNS1 == device.DNS1 && config.DNS2 == device.DNS2;
    // Because of the short circuit, an unchanged configuration moves on without sending anything.
    if (unchanged || m_change.run(this)) {
        PostWizardCmd(WIZCMD_NEXT);
        return;
    }
    // On failure the user sees a connection error; in non-working mode the wizard moves on anyway.
    ShowMessageBox(Msg::ER_CONNECT);
    if (GlobalVar.NonWorking)
        PostWizardCmd(WIZCMD_NEXT);
}

bool TFrameDevIPCfg::AppMessage(CAppMessage* message)
{
    // The answer of m_change decides whether the message counts as handled.
    return m_change.message(*message);
}
