/*
 * Edits the network name of GlobalVar.NewWlConfig. Each entry by Next proposes a name. The Next
 * handler refuses an empty one, stores the name in the record's 8-bit form with both channels
 * reset, and posts WIZCMD_NEXT.
 */
#include "pages/Uframewlprofssid.h"

#include "app/core/Uglobalvar.h"
#include "app/core/Uutility.h"
#include "app/gui/Uutilitygui.h"
#include "controls/Uimage.h"
#include "controls/Utrifacebtn.h"
#include "pages/Upagekit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {
// Longest name the edit accepts, in characters.
constexpr int kSsidLength = 32;
} // namespace

TFrameWlProfSSID::TFrameWlProfSSID(QWidget* parent)
    : TFrameBase(parent)
{
    ImgBG = CreatePageBackground(this);
    GBoxSSID = CreatePageGroup(this, "GBoxSSID", QStringLiteral("Wireless Network"));
    LbSSID = CreateFieldCaption(GBoxSSID, "LbSSID", QStringLiteral("SSID:"), 88);
    EdtSSID = CreateEdit(GBoxSSID, "EdtSSID", QRect(160, 85, 313, 21), kSsidLength);

    const PageButtons buttons = CreatePageButtons(this, [this] { BtnNextClick(); });
    BtnExit = buttons.BtnExit;
    BtnBack = buttons.BtnBack;
    BtnNext = buttons.BtnNext;
}

void TFrameWlProfSSID::InitPage()
{
    ApplyPageSkin(ImgBG, {BtnExit, BtnBack, BtnNext});
    TFrameBase::InitPage();
}

bool TFrameWlProfSSID::CanEnterPage(TFrameBase* from, int direction, LPARAM param)
{
    // The settings file may propose the network's name; otherwise the device's own stays.
    if (direction == DIR_NEXT) {
        const QString device = AnsiToText(RecordText(GlobalVar.NewWlConfig.WL_SSID));
        // Read from key SSID in section Setting, with the name already in the record as fallback.
        EdtSSID->setText(GlobalVar.ReadString(QStringLiteral("Setting"), QStringLiteral("SSID"), device));
    }
    return TFrameBase::CanEnterPage(from, direction, param);
}

void TFrameWlProfSSID::PageShown(TFrameBase* from, int direction, LPARAM param)
{
    FocusEdit(EdtSSID);
    TFrameBase::PageShown(from, direction, param);
}

void TFrameWlProfSSID::BtnNextClick()
{
    const QString ssid = EdtSSID->text();
    // An empty name is refused with a message and nothing is stored.
    if (ssid.isEmpty()) {
        ShowMessageBox(Msg::ER_Empty_SSID);
        return;
    }
    WL_CONFIG& config = GlobalVar.NewWlConfig;
    SetRecordText(config.WL_SSID, TextToAnsi(ssid));
    // A standard channel of 0 lets the device choose; no extension channel goes with it.
    config.WL_STD_CH = 0;
    config.WL_EXT_CH = 0;
    PostWizardCmd(WIZCMD_NEXT);
}
