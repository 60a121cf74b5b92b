/*
 * Edits the WEP key length, key and authentication of GlobalVar.NewWlConfig. The length combo sets
 * how many characters the key field takes, both when the user picks a length and on entry. Next
 * checks the key against the chosen length, writes the three values back and posts WIZCMD_NEXT.
 */
#include "pages/Uframewlprofwep.h"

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

TFrameWlProfWEP::TFrameWlProfWEP(QWidget* parent)
    : TFrameBase(parent)
{
    ImgBG = CreatePageBackground(this);
    GBoxWEP = CreatePageGroup(this, "GBoxWEP", QStringLiteral("Wireless Security"));
    LbWEP = CreateFieldCaption(GBoxWEP, "LbWEP", QStringLiteral("WEP Key Length:"), 64);
    CmbWEP = CreateCombo(GBoxWEP, "CmbWEP", QRect(160, 61, 185, 21));
    LbWEPKey = CreateFieldCaption(GBoxWEP, "LbWEPKey", QStringLiteral("WEP Key:"), 96);
    // Starts at the 64-bit hex length; CmbWEPSelect resets it from the combo.
    EdtKey1 = CreateEdit(GBoxWEP, "EdtKey1", QRect(160, 93, 313, 21), WEP64_HEX_LEN);
    LbAuthen = CreateFieldCaption(GBoxWEP, "LbAuthen", QStringLiteral("Authentication:"), 128);
    CmbAuthen = CreateCombo(GBoxWEP, "CmbAuthen", QRect(160, 125, 185, 21));
    QWidget::setTabOrder(CmbWEP, EdtKey1);
    QWidget::setTabOrder(EdtKey1, CmbAuthen);

    const PageButtons buttons = CreatePageButtons(this, [this] { BtnNextClick(); });
    BtnExit = buttons.BtnExit;
    BtnBack = buttons.BtnBack;
    BtnNext = buttons.BtnNext;
    // activated fires only on a user's choice, which is why CanEnterPage calls CmbWEPSelect
    // itself.
    connect(CmbWEP, &QComboBox::activated, this, &TFrameWlProfWEP::CmbWEPSelect);
}

void TFrameWlProfWEP::InitPage()
{
    ApplyPageSkin(ImgBG, {BtnExit, BtnBack, BtnNext});
    FillCombo(CmbWEP, {{GlobalVar.WEP64, WEPKEY_LEN_64}, {GlobalVar.WEP128, WEPKEY_LEN_128}});
    FillCombo(CmbAuthen, {{GlobalVar.AuthenOpen, 0}, {GlobalVar.AuthenShared, 1}, {GlobalVar.AuthenAuto, 2}});
    TFrameBase::InitPage();
}

bool TFrameWlProfWEP::CanEnterPage(TFrameBase* from, int direction, LPARAM param)
{
    if (direction == DIR_NEXT) {
        const WL_CONFIG& config = GlobalVar.NewWlConfig;
        // A length the combo does not list falls back to 64-bit.
        if (!SelectComboByData(CmbWEP, config.WL_WEPKEY_LEN))
            SelectComboByData(CmbWEP, WEPKEY_LEN_64);
        // Must come before the key is set, because CmbWEPSelect clears the field.
        CmbWEPSelect();
        EdtKey1->setText(AnsiToText(RecordText(config.WL_WEPKEY)));
        // An unlisted authentication value falls back to 2, the Auto entry.
        if (!SelectComboByData(CmbAuthen, config.WL_AUTH_MODE))
            SelectComboByData(CmbAuthen, 2);
    }
    return TFrameBase::CanEnterPage(from, direction, param);
}

void TFrameWlProfWEP::PageShown(TFrameBase* from, int direction, LPARAM param)
{
    FocusEdit(EdtKey1);
    TFrameBase::PageShown(from, direction, param);
}

void TFrameWlProfWEP::CmbWEPSelect()
{
    // Switching length also clears the key, so none typed for the other length stays.
    EdtKey1->setMaxLength(WepKeyMaxLength(SelectedValue(CmbWEP, WEPKEY_LEN_64)));
    EdtKey1->clear();
}

void TFrameWlProfWEP::BtnNextClick()
{
    const int length = SelectedValue(CmbWEP, WEPKEY_LEN_64);
    const QString key = EdtKey1->text();
    const KeyVerdict verdict = CheckWepKey(key, length);
    if (!KeyAccepted(verdict)) {
        // One general text serves every WEP key error unless the settings give a more precise one.
        const QString general = MessageText(Msg::ER_WEPKey);
        const bool hexLength = verdict == KeyVerdict::BadHex;
        // One of four message keys, chosen by key length and by whether the verdict is BadHex.
        const char* messageKey = length == WEPKEY_LEN_128 ? (hexLength ? "ER_WEP128Hex" : "ER_WEP128")
                                                          : (hexLength ? "ER_WEP64Hex" : "ER_WEP64");
        FocusEdit(EdtKey1);
        ShowMessageBox(QString::fromLatin1(messageKey), general, Msg::Info);
        return;
    }
    WL_CONFIG& config = GlobalVar.NewWlConfig;
    // Any length other than 128-bit is stored as 64-bit.
    config.WL_WEPKEY_LEN = length == WEPKEY_LEN_128 ? WEPKEY_LEN_128 : WEPKEY_LEN_64;
    // A key judged hex is stored uppercased, for example abcdef0123 as ABCDEF0123; any other is
    // stored as typed.
    SetRecordText(config.WL_WEPKEY, TextToAnsi(verdict == KeyVerdict::Hex ? key.toUpper() : key));
    // With no selection authentication defaults to 2, as on entry.
    config.WL_AUTH_MODE = SelectedValue(CmbAuthen, 2);
    PostWizardCmd(WIZCMD_NEXT);
}
