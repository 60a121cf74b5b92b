/*
 * Chooses the security mode of GlobalVar.NewWlConfig from a combo listing none, WEP and WPA-PSK by
 * their SECURITY_ values. Every entry by Next selects no security, whatever was stored. The Next
 * handler stores the choice, which TFrameWlProfile::Step uses to pick the next page, and for no
 * security resets the key fields first.
 */
#include "pages/Uframewlprofsecurity.h"

#include "app/core/Uglobalvar.h"
#include "app/gui/Uutilitygui.h"
#include "controls/Uimage.h"
#include "controls/Utrifacebtn.h"
#include "pages/Upagekit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include <cstring>

TFrameWlProfSecurity::TFrameWlProfSecurity(QWidget* parent)
    : TFrameBase(parent)
{
    ImgBG = CreatePageBackground(this);
    GBoxSecurity = CreatePageGroup(this, "GBoxSecurity", QStringLiteral("Wireless Security"));
    LbSecurity = CreateFieldCaption(GBoxSecurity, "LbSecurity", QStringLiteral("Security Mode:"), 88);
    CmbSecurity = CreateCombo(GBoxSecurity, "CmbSecurity", QRect(160, 85, 185, 21));

    const PageButtons buttons = CreatePageButtons(this, [this] { BtnNextClick(); });
    BtnExit = buttons.BtnExit;
    BtnBack = buttons.BtnBack;
    BtnNext = buttons.BtnNext;
}

void TFrameWlProfSecurity::InitPage()
{
    ApplyPageSkin(ImgBG, {BtnExit, BtnBack, BtnNext});
    FillCombo(CmbSecurity, {{GlobalVar.SecurityNone, SECURITY_NONE},
                            {GlobalVar.SecurityWEP, SECURITY_WEP},
                            {GlobalVar.SecurityWPAPSK, SECURITY_WPAPSK}});
    TFrameBase::InitPage();
}

bool TFrameWlProfSecurity::CanEnterPage(TFrameBase* from, int direction, LPARAM param)
{
    // Forward entry always starts at no security, not at the stored mode.
    if (direction == DIR_NEXT)
        SelectComboByData(CmbSecurity, SECURITY_NONE);
    return TFrameBase::CanEnterPage(from, direction, param);
}

void TFrameWlProfSecurity::BtnNextClick()
{
    WL_CONFIG& config = GlobalVar.NewWlConfig;
    // With no selection the mode is no security.
    config.WL_SECURITY_MODE = SelectedValue(CmbSecurity, SECURITY_NONE);
    if (config.WL_SECURITY_MODE == SECURITY_NONE) {
        // An open network carries no key: the key pages start empty on a later pass.
        config.WL_AUTH_MODE = 0;
        config.WL_WEPKEY_LEN = 0;
        config.WL_WEPKEY_INDEX = 1;
        std::memset(config.WL_WEPKEY, 0, sizeof config.WL_WEPKEY);
        // 2 matches the fallback the PSK page uses for mode and cipher.
        config.WL_WPA_MODE = 2;
        config.WL_WPA_CIPHER = 2;
        std::memset(config.WL_WPA_PSK, 0, sizeof config.WL_WPA_PSK);
    }
    PostWizardCmd(WIZCMD_NEXT);
}
