/*
 * Shows one skin picture between the standard page buttons, and can be passed over by a setting.
 */
#include "pages/Uframetutorial.h"

#include "app/gui/Uformres.h"
#include "app/core/Uglobalvar.h"
#include "controls/Uimage.h"
#include "pages/Upagekit.h"
#include "controls/Utrifacebtn.h"

TFrameTutorial::TFrameTutorial(QWidget* parent)
    : TFrameBase(parent)
{
    ImgBG = CreatePageBackground(this);
    ImgTutorial = new TImage(this);
    ImgTutorial->setObjectName(QStringLiteral("ImgTutorial"));
    ImgTutorial->setGeometry(134, 10, 332, 275);
    const PageButtons buttons = CreatePageButtons(this);
    BtnExit = buttons.BtnExit;
    BtnBack = buttons.BtnBack;
    BtnNext = buttons.BtnNext;
}

void TFrameTutorial::InitPage()
{
    ApplyPageSkin(ImgBG, {BtnExit, BtnBack, BtnNext});
    // The tutorial picture is loaded from the skin only when FormRes exists.
    if (FormRes)
        ShowSkinPicture(ImgTutorial, QStringLiteral("ImgTutorial"));
    TFrameBase::InitPage();
}

bool TFrameTutorial::CanEnterPage(TFrameBase* from, int direction, LPARAM param)
{
    // With SkipTutorial set, the button is clicked during entry, and the base check still runs
    // afterwards.
    if (GlobalVar.ReadBool(QStringLiteral("Setting"), QStringLiteral("SkipTutorial"), false)) {
        // Passed by in the direction the user is going.
        if (direction == DIR_NEXT)
            BtnNext->click();
        else
            BtnBack->click();
    }
    return TFrameBase::CanEnterPage(from, direction, param);
}
