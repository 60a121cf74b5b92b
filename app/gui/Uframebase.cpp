/*
 * Gives wizard pages their default behaviour, in which every enter or leave check lets the switch
 * happen. The checks also keep PrevPage: it is set when the page is entered forward and cleared
 * when it is left backward. Application messages pass from event to AppMessage.
 */
#include "app/gui/Uframebase.h"

#include "app/gui/Uloaders.h"
#include "app/gui/Uowner.h"

TFrameBase::TFrameBase(QWidget* parent)
    : QFrame(parent)
{
    // A page owns its controls; the text and layout loaders treat it as its own owner.
    MarkOwner(this);
    setFrameShape(QFrame::NoFrame);
    // Every page starts at the same fixed rectangle within its parent.
    setGeometry(0, 104, 600, 323);
}

QString TFrameBase::ClassName() const
{
    return QString::fromLatin1(metaObject()->className());
}

void TFrameBase::InitPage()
{
    LoadTexts(this, ClassName());
}

void TFrameBase::ReleasePage()
{
}

bool TFrameBase::CanEnterPage(TFrameBase* from, int direction, LPARAM)
{
    if (direction == DIR_NEXT)
        PrevPage = from;
    return true;
}

void TFrameBase::PageShown(TFrameBase*, int, LPARAM)
{
}

bool TFrameBase::CanLeavePage(TFrameBase*, int direction, LPARAM)
{
    if (direction == DIR_BACK)
        PrevPage = nullptr;
    return true;
}

void TFrameBase::PageHidden(TFrameBase*, int, LPARAM)
{
}

bool TFrameBase::AppMessage(CAppMessage*)
{
    return false;
}

bool TFrameBase::event(QEvent* event)
{
    if (CAppMessage* message = CAppMessage::from(event)) {
        AppMessage(message);
        // The event counts as handled whatever AppMessage returns, so an application message never
        // reaches QFrame.
        return true;
    }
    return QFrame::event(event);
}

void TFrameBase::PostWizardCmd(int command, LPARAM param)
{
    PostToMainWindow(UM_WIZARD_CMD, WPARAM(command), param);
}
