/*
 * Edits the WPA mode, pre-shared key and cipher of GlobalVar.NewWlConfig. InitPage fills both
 * combos with values 0 to 2, CanEnterPage loads the stored values on entry by Next, and the Next
 * handler checks the key, writes all three back and posts WIZCMD_NEXT.
 */
#include "pages/Uframewlprofpsk.h"

#include "app/core/Uglobalvar.h"
#include "app/core/Ukeyrules.h"
#include "app/core/Uutility.h"
#include "app/gui/Uutilitygui.h"
#include "controls/Uimage.h"
#include "controls/Utrifacebtn.h"
#include "pages/Upagekit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

TFrameWlProfPSK::TFrameWlProfPSK(QWidget* parent)
    : TFrameBase(parent)
{
    ImgBG = CreatePageBackground(this);
    GBoxPSK = CreatePageGroup(this, "GBoxPSK", QStringLiteral("Wireless Security"));
    LbWPAMode = CreateFieldCaption(GBoxPSK, "LbWPAMode", QStringLiteral("WPA Mode:"), 64);
    CmbWPAMode = CreateCombo(GBoxPSK, "CmbWPAMode", QRect(160, 61, 185, 21));
    LbPassphrase = CreateFieldCaption(GBoxPSK, "LbPassphrase", QStringLiteral("Pre-Shared Key:"), 96);
    // The key field accepts up to PSK_HEX_LEN characters.
    EdtPassphrase = CreateEdit(GBoxPSK, "EdtPassphrase", QRect(160, 93, 313, 21), PSK_HEX_LEN);
    LbCipher = CreateFieldCaption(GBoxPSK, "LbCipher", QStringLiteral("Cipher Type:"), 128);
    CmbCipher = CreateCombo(GBoxPSK, "CmbCipher", QRect(160, 125, 185, 21));
    // Tab runs mode, key, cipher, matching the layout top to bottom.
    QWidget::setTabOrder(CmbWPAMode, EdtPassphrase);
    QWidget::setTabOrder(EdtPassphrase, CmbCipher);

    const PageButtons buttons = CreatePageButtons(this, [this] { BtnNextClick(); });
    BtnExit = buttons.BtnExit;
    BtnBack = buttons.BtnBack;
    BtnNext = buttons.BtnNext;
}

void TFrameWlProfPSK::InitPage()
{
    ApplyPageSkin(ImgBG, {BtnExit, BtnBack, BtnNext});
    FillCombo(CmbWPAMode, {{GlobalVar.WPA_WPA, 0}, {GlobalVar.WPA_WPA2, 1}, {GlobalVar.WPA_WPAAuto, 2}});
    FillCombo(CmbCipher, {{GlobalVar.CipherTKIP, 0}, {GlobalVar.CipherAES, 1}, {GlobalVar.CipherAuto, 2}});
    TFrameBase::InitPage();
}

bool TFrameWlProfPSK::CanEnterPage(TFrameBase* from, int direction, LPARAM param)
{
    if (direction == DIR_NEXT) {
        const WL_CONFIG& config = GlobalVar.NewWlConfig;
        // A stored value the combo does not list falls back to 2, the Auto entry; the cipher below
        // does the same.
        if (!SelectComboByData(CmbWPAMode, config.WL_WPA_MODE))
            SelectComboByData(CmbWPAMode, 2);
        EdtPassphrase->setText(AnsiToText(RecordText(config.WL_WPA_PSK)));
        if (!SelectComboByData(CmbCipher, config.WL_WPA_CIPHER))
            SelectComboByData(CmbCipher, 2);
    }
    return TFrameBase::CanEnterPage(from, direction, param);
}

void TFrameWlProfPSK::PageShown(TFrameBase* from, int direction, LPARAM param)
{
    // Focus goes into the key before the base handling.
    FocusEdit(EdtPassphrase);
    TFrameBase::PageShown(from, direction, param);
}

void TFrameWlProfPSK::BtnNextClick()
{
    const QString key = EdtPassphrase->text();
    const KeyVerdict verdict = CheckPskKey(key);
    // A rejected key stores nothing: focus returns to the field, and a BadHex verdict gets its own
    // message while every other rejection gets the general one.
    if (!KeyAccepted(verdict)) {
        FocusEdit(EdtPassphrase);
        ShowMessageBox(verdict == KeyVerdict::BadHex ? Msg::ER_PSKKeyHex : Msg::ER_PSKKey);
        return;
    }
    WL_CONFIG& config = GlobalVar.NewWlConfig;
    // With no selection the mode and cipher default to 2, as on entry.
    config.WL_WPA_MODE = SelectedValue(CmbWPAMode, 2);
    // Kept exactly as typed: a 64-digit key keeps its case.
    SetRecordText(config.WL_WPA_PSK, TextToAnsi(key));
    config.WL_WPA_CIPHER = SelectedValue(CmbCipher, 2);
    PostWizardCmd(WIZCMD_NEXT);
}
