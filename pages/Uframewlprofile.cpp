/*
 * Hosts the five profile pages as children of one container, all at the same size and position,
 * and shows one at a time; CurSubPage records which. ShowSubPage runs the page protocol between
 * two sub-pages. Step picks the forward page from the current one and the chosen security mode, or
 * goes back to the recorded previous page, and tells the caller when the wizard must leave the
 * container. UDP result, timeout and event messages are passed to the shown sub-page.
 */
#include "pages/Uframewlprofile.h"

#include "app/core/Udebug.h"
#include "app/core/Uglobalvar.h"
#include "pages/Uframewlprofconfirm.h"
#include "pages/Uframewlprofpsk.h"
#include "pages/Uframewlprofsecurity.h"
#include "pages/Uframewlprofssid.h"
#include "pages/Uframewlprofwep.h"
#include "pages/Upagekit.h"

#include <QCoreApplication>

namespace {

// Each page is parented to the container, which thus owns it, and placed at 0,0 at 600 by 323.
template <class Page>
Page* AddSubPage(QWidget* container, const char* name)
{
    auto* page = new Page(container);
    page->setObjectName(QString::fromLatin1(name));
    page->setGeometry(0, 0, 600, 323);
    return page;
}

} // namespace

TFrameWlProfile::TFrameWlProfile(QWidget* parent)
    : TFrameBase(parent)
{
    FrameWlProfSSID1 = AddSubPage<TFrameWlProfSSID>(this, "FrameWlProfSSID1");
    FrameWlProfSecurity1 = AddSubPage<TFrameWlProfSecurity>(this, "FrameWlProfSecurity1");
    FrameWlProfWEP1 = AddSubPage<TFrameWlProfWEP>(this, "FrameWlProfWEP1");
    FrameWlProfPSK1 = AddSubPage<TFrameWlProfPSK>(this, "FrameWlProfPSK1");
    FrameWlProfConfirm1 = AddSubPage<TFrameWlProfConfirm>(this, "FrameWlProfConfirm1");
}

QList<TFrameBase*> TFrameWlProfile::SubPages() const
{
    return {FrameWlProfSSID1, FrameWlProfSecurity1, FrameWlProfWEP1, FrameWlProfPSK1, FrameWlProfConfirm1};
}

void TFrameWlProfile::InitPage()
{
    // Every sub-page is set up and hidden, so none shows until ShowSubPage picks one.
    for (TFrameBase* page : SubPages()) {
        page->InitPage();
        page->hide();
    }
    TFrameBase::InitPage();
}

void TFrameWlProfile::ReleasePage()
{
    for (TFrameBase* page : SubPages())
        page->ReleasePage();
    TFrameBase::ReleasePage();
}

bool TFrameWlProfile::CanEnterPage(TFrameBase* from, int direction, LPARAM param)
{
    // Every entry by Next starts the profile over at its first page.
    if (direction == DIR_NEXT)
        ShowSubPage(FrameWlProfSSID1, DIR_NEXT);
    return TFrameBase::CanEnterPage(from, direction, param);
}

void TFrameWlProfile::PageShown(TFrameBase* from, int direction, LPARAM param)
{
    TFrameBase::PageShown(from, direction, param);
    // The sub-page was shown while the container itself was still hidden, so it could not take
    // the keyboard focus then; now that it can be seen it is told again.
    if (CurSubPage)
        CurSubPage->PageShown(CurSubPage->PrevPage, direction, param);
}

bool TFrameWlProfile::ShowSubPage(TFrameBase* target, int direction)
{
    // A null target or a refusal leaves the current page shown and changes nothing.
    if (!target || !target->CanEnterPage(CurSubPage, direction, 0))
        return false;
    // The former page loses focus, is hidden and told so before the target is shown and told;
    // CurSubPage changes last, so it still names the former page while the target's handlers run.
    TFrameBase* former = CurSubPage;
    if (former) {
        ReleaseFocus(former);
        former->hide();
        former->PageHidden(target, direction, 0);
    }
    target->show();
    target->repaint();
    target->PageShown(former, direction, 0);
    FocusFirstField(target);
    CurSubPage = target;
    LogPrintf("TFrameWlProfile::ShowSubPage() %s", qPrintable(target->objectName()));
    return true;
}

bool TFrameWlProfile::Step(bool forward)
{
    if (forward) {
        if (CurSubPage && !CurSubPage->CanLeavePage(nullptr, DIR_NEXT, 0))
            return false;
        TFrameBase* target = nullptr;
        // Forward order: SSID, security, then WEP or PSK by mode (straight to confirm for no
        // security), then confirm; Next on confirm leaves the container.
        if (CurSubPage == FrameWlProfSSID1) {
            target = FrameWlProfSecurity1;
        } else if (CurSubPage == FrameWlProfSecurity1) {
            switch (GlobalVar.NewWlConfig.WL_SECURITY_MODE) {
            case SECURITY_NONE:
                target = FrameWlProfConfirm1;
                break;
            case SECURITY_WEP:
                target = FrameWlProfWEP1;
                break;
            case SECURITY_WPAPSK:
                target = FrameWlProfPSK1;
                break;
            // An unknown mode leaves target null, which ShowSubPage refuses, so the security page
            // stays.
            default:
                break;
            }
        } else if (CurSubPage == FrameWlProfWEP1 || CurSubPage == FrameWlProfPSK1) {
            target = FrameWlProfConfirm1;
        } else if (CurSubPage == FrameWlProfConfirm1) {
            return true;
        }
        ShowSubPage(target, DIR_NEXT);
        // False after any move inside, so the wizard stays on the container.
        return false;
    }
    // Taken before the page is asked: leaving backwards clears it.
    TFrameBase* previous = CurSubPage ? CurSubPage->PrevPage : nullptr;
    if (CurSubPage && !CurSubPage->CanLeavePage(nullptr, DIR_BACK, 0))
        return false;
    // With no previous page, or from the first page, Back leaves the container.
    if (!previous || CurSubPage == FrameWlProfSSID1)
        return true;
    ShowSubPage(previous, DIR_BACK);
    return false;
}

bool TFrameWlProfile::AppMessage(CAppMessage* message)
{
    // Only the three UDP messages are passed on, and only when a page is shown; the result is
    // always false.
    if (CurSubPage
        && (message->msg == UM_UDP_RESULT || message->msg == UM_UDP_TIMEOUT || message->msg == UM_UDP_EVENT)) {
        SendAppMessage(CurSubPage, message->msg, message->wParam, message->lParam);
    }
    return false;
}
