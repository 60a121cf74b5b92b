/*
 * Final page showing a completion message, with Next hidden so only Exit and Back remain. The
 * constructor gives the buttons the built-in over and down faces. Unlike the other pages, InitPage
 * does not call ApplyPageSkin; when FormRes exists, it only loads the skin's background picture.
 */
#include "pages/Uframesuccess.h"

#include "app/gui/Uutilitygui.h"
#include "app/gui/Uformres.h"
#include "controls/Uimage.h"
#include "pages/Upagekit.h"
#include "controls/Utrifacebtn.h"

#include <QGroupBox>
#include <QLabel>

TFrameSuccess::TFrameSuccess(QWidget* parent)
    : TFrameBase(parent)
{
    ImgBG = CreatePageBackground(this);
    GBoxSuccess = new QGroupBox(this);
    GBoxSuccess->setObjectName(QStringLiteral("GBoxSuccess"));
    GBoxSuccess->setGeometry(24, 16, 553, 257);
    SetStyleSheetWhenShown(GBoxSuccess, QStringLiteral("QGroupBox#GBoxSuccess { background: white; }"));
    LbSuccess1 = new QLabel(QStringLiteral("Congratulations!"), GBoxSuccess);
    LbSuccess1->setObjectName(QStringLiteral("LbSuccess1"));
    LbSuccess1->setGeometry(32, 32, 505, 29);
    QFont big = LbSuccess1->font();
    big.setPixelSize(20);
    big.setBold(true);
    LbSuccess1->setFont(big);
    LbSuccess2 = new QLabel(QStringLiteral("Your 300Mbps Wireless Zephrane(TM) is Now Configured"), GBoxSuccess);
    LbSuccess2->setObjectName(QStringLiteral("LbSuccess2"));
    LbSuccess2->setGeometry(32, 75, 505, 113);
    LbSuccess2->setWordWrap(true);
    LbSuccess2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const PageButtons buttons = CreatePageButtons(this);
    BtnExit = buttons.BtnExit;
    BtnBack = buttons.BtnBack;
    BtnNext = buttons.BtnNext;
    BtnNext->hide();
    // The buttons keep the faces laid out with the page: the built-in ones, not a replaced skin.
    for (TTrifaceBtn* button : {BtnExit, BtnBack, BtnNext}) {
        button->setFaceOver(TFormRes::BuiltInImage(QStringLiteral("ImgBtnH")));
        button->setFaceDown(TFormRes::BuiltInImage(QStringLiteral("ImgBtnD")));
    }
}

void TFrameSuccess::InitPage()
{
    // Without FormRes, the background is left as CreatePageBackground made it.
    if (FormRes)
        ShowSkinPicture(ImgBG, QStringLiteral("ImgFrameBG"));
    TFrameBase::InitPage();
}
