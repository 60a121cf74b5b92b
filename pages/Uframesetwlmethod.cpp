/*
 * Offers manual or WPS wireless setup and stores the choice in GlobalVar.WlMethod when Next is
 * pressed. CanEnterPage preselects manual only on forward entry, so a user coming back keeps the
 * earlier choice.
 */
#include "pages/Uframesetwlmethod.h"

#include "app/core/Uglobalvar.h"
#include "controls/Uimage.h"
#include "controls/Utrifacebtn.h"
#include "pages/Upagekit.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

TFrameSetWlMethod::TFrameSetWlMethod(QWidget* parent)
    : TFrameBase(parent)
{
    ImgBG = CreatePageBackground(this);
    GBoxSetWlMethod = CreatePageGroup(this, "GBoxSetWlMethod");
    QWidget* group = GBoxSetWlMethod;
    LbSetWlInfo = CreateLabel(group, "LbSetWlInfo", QStringLiteral("Wireless Configuration"), QRect(32, 24, 409, 13));
    QFont bold = LbSetWlInfo->font();
    bold.setBold(true);
    LbSetWlInfo->setFont(bold);
    RBtnManual = CreateChoice(group, "RBtnManual", QStringLiteral("Manual Setup"), QRect(48, 56, 400, 17));
    RBtnWPS = CreateChoice(group, "RBtnWPS", QStringLiteral("Wi-Fi Protected Setup (WPS)"), QRect(48, 88, 400, 17));
    LbSetWlMsg = CreateNote(group, "LbSetWlMsg",
        QStringLiteral("WPS automates the setup process between this device and another wireless adapter that supports "
                       "WPS. Please note that your wireless adapter must support WPS in order for this technology to "
                       "work. Not all adapters support WPS. Please refer to your wireless adapter\u2019s user guide to "
                       "confirm this feature is support."),
        QRect(64, 112, 441, 90));
    LbClickNext = CreateLabel(group, "LbClickNext", QStringLiteral("Click Next to continue"), QRect(333, 236, 201, 13));
    LbClickNext->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Tab moves from the manual choice to the WPS choice.
    QWidget::setTabOrder(RBtnManual, RBtnWPS);

    const PageButtons buttons = CreatePageButtons(this, [this] { BtnNextClick(); });
    BtnExit = buttons.BtnExit;
    BtnBack = buttons.BtnBack;
    BtnNext = buttons.BtnNext;
}

void TFrameSetWlMethod::InitPage()
{
    ApplyPageSkin(ImgBG, {BtnExit, BtnBack, BtnNext});
    TFrameBase::InitPage();
}

bool TFrameSetWlMethod::CanEnterPage(TFrameBase* from, int direction, LPARAM param)
{
    if (direction == DIR_NEXT)
        RBtnManual->setChecked(true);
    return TFrameBase::CanEnterPage(from, direction, param);
}

void TFrameSetWlMethod::BtnNextClick()
{
    // WPS is stored as 0 and manual as 1; with neither checked, the previous WlMethod stays.
    if (RBtnWPS->isChecked())
        GlobalVar.WlMethod = 0;
    else if (RBtnManual->isChecked())
        GlobalVar.WlMethod = 1;
    // Next is posted whatever is checked.
    PostWizardCmd(WIZCMD_NEXT);
}
