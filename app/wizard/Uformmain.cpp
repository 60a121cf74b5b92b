/*
 * Builds the wizard dialog with its background and ten pages in fixed places, then drives the flow
 * from page to page. A Next command posted at creation starts the flow from no page. Each Next or
 * Back command runs Follow over a static route table: the first row for the current page whose
 * condition holds is taken, and SwitchPage carries it out, where the current page may refuse to
 * leave and the target may refuse to enter. Engine result messages go only to the current page.
 * CurPage, m_places and GlobalVar's SetupMode and WlMethod are the state the routes read.
 */
#include "app/wizard/Uformmain.h"

#include "app/core/Udebug.h"

#include "app/gui/Uformres.h"
#include "pages/Uframedevipcfg.h"
#include "pages/Uframedevlist.h"
#include "pages/Uframelicense.h"
#include "pages/Uframepassword.h"
#include "pages/Uframesetupmethod.h"
#include "pages/Uframesetwlmethod.h"
#include "pages/Uframesuccess.h"
#include "pages/Uframetutorial.h"
#include "pages/Uframewlprofile.h"
#include "pages/Uframewpsmethod.h"
#include "pages/Upagekit.h"
#include "app/core/Uglobalvar.h"
#include "controls/Uimage.h"
#include "controls/Utrifacebtn.h"
#include "pages/Upagekit.h"
#include "app/gui/Uloaders.h"
#include "app/gui/Uowner.h"

#include <QCloseEvent>
#include <QRadioButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

TFormMain* FormMain = nullptr;

TFormMain::TFormMain(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // FormMain is set before anything else, so code run while the pages are built can already
    // reach the window through it.
    FormMain = this;
    setObjectName(QStringLiteral("FormMain"));
    // This must come before any control is created, so that the background and the pages are
    // stamped in creation order.
    MarkOwner(this);
    setModal(true);

    ImgBG = new TImage(this);
    ImgBG->setObjectName(QStringLiteral("ImgBG"));
    ImgBG->setAutoSize(true);
    ImgBG->setDragsWindow(true);
    ImgBG->setGeometry(0, 0, 600, 450);

    // Creation order, which is also the order of InitPage.
    FrameLicense1 = addPage<TFrameLicense>(PageId::License, "FrameLicense1");
    FrameTutorial1 = addPage<TFrameTutorial>(PageId::Tutorial, "FrameTutorial1");
    FrameDevList1 = addPage<TFrameDevList>(PageId::DevList, "FrameDevList1");
    FramePassword1 = addPage<TFramePassword>(PageId::Password, "FramePassword1");
    FrameSetupMethod1 = addPage<TFrameSetupMethod>(PageId::SetupMethod, "FrameSetupMethod1");
    FrameDevIPCfg1 = addPage<TFrameDevIPCfg>(PageId::DevIPCfg, "FrameDevIPCfg1");
    FrameSetWlMethod1 = addPage<TFrameSetWlMethod>(PageId::SetWlMethod, "FrameSetWlMethod1");
    FrameWPSMethod1 = addPage<TFrameWPSMethod>(PageId::WPSMethod, "FrameWPSMethod1");
    FrameSuccess1 = addPage<TFrameSuccess>(PageId::Success, "FrameSuccess1");
    FrameWlProfile1 = addPage<TFrameWlProfile>(PageId::WlProfile, "FrameWlProfile1");

    resize(600, 450);
    // FormCreate needs every page to exist, because it initialises each of them and posts the
    // first Next.
    FormCreate();
}

TFormMain::~TFormMain()
{
    // FormDestroy is guarded by m_released, so the pages are released only once. FormMain is
    // cleared only while it still points here, so the pointer of another window is left alone.
    FormDestroy();
    if (FormMain == this)
        FormMain = nullptr;
}

template <class Page>
Page* TFormMain::addPage(PageId id, const char* name)
{
    // Each page is a child of the window, placed below the header at y 104, 600 by 323. It is
    // recorded at the slot of its PageId: DevList, for example, is slot 2.
    auto* page = new Page(this);
    page->setObjectName(QString::fromLatin1(name));
    page->setGeometry(0, 104, 600, 323);
    m_places[std::size_t(id)] = page;
    return page;
}

QList<TFrameBase*> TFormMain::Pages() const
{
    QList<TFrameBase*> pages;
    // Slots are walked in PageId order, which matches creation order, and empty slots are skipped.
    for (std::size_t i = 0; i < m_places.size(); ++i) {
        if (m_places[i])
            pages.append(m_places[i]);
    }
    return pages;
}

TFrameBase* TFormMain::Page(PageId id) const
{
    // None (-1) and Count are rejected before indexing, since either value lies outside the array.
    if (id == PageId::None || id == PageId::Count)
        return nullptr;
    return m_places[std::size_t(id)];
}

PageId TFormMain::PlaceOf(const TFrameBase* page) const
{
    if (!page)
        return PageId::None;
    // A linear search over the ten slots. A page from another window yields None, just as null
    // does.
    for (std::size_t i = 0; i < m_places.size(); ++i) {
        if (m_places[i] == page)
            return PageId(i);
    }
    return PageId::None;
}

// Texts come first, then the background sets the fixed size, then the layout is loaded. Every page
// is initialised and hidden, so none shows until the first route is taken. With CurPage null, the
// posted Next matches the None row when it is handled and opens License.
void TFormMain::FormCreate()
{
    setWindowTitle(GlobalVar.AppTitle);
    LoadTexts(this, QStringLiteral("FormMain"));
    if (FormRes)
        ShowSkinPicture(ImgBG, QStringLiteral("ImgBGMain"), FormRes->ImageSize(QStringLiteral("ImgBGMain")));
    else
        ImgBG->setPicture(QPixmap());
    // The window is as large as its background picture.
    setFixedSize(ImgBG->size());
    // The layout is loaded after setFixedSize, so it is applied to the window at its final size.
    LoadLayout(this, QStringLiteral("FormMain"));
    const QList<TFrameBase*> pages = Pages();
    for (TFrameBase* page : pages) {
        page->InitPage();
        page->hide();
    }
    CurPage = nullptr;
    // The command is posted rather than run here, so the first page is chosen from the event loop
    // once construction has finished.
    PostAppMessage(this, UM_WIZARD_CMD, WIZCMD_NEXT, 0);
}

void TFormMain::FormDestroy()
{
    // FormDestroy may be reached more than once; m_released makes every call after the first do
    // nothing.
    if (m_released)
        return;
    m_released = true;
    const QList<TFrameBase*> pages = Pages();
    for (TFrameBase* page : pages)
        page->ReleasePage();
}

// The wizard is recentred on the primary screen every time it is shown, unlike the launcher, which
// is centred only once.
void TFormMain::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the desktop each time it is shown.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    activateWindow();
}

void TFormMain::keyPressEvent(QKeyEvent* event)
{
    // Escape must not close the wizard behind the pages' backs: leaving goes through Exit.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Return in a field (an edit box, a choice, the device list) moves the page on, as its Next,
    // Configure or Login button would; a focused button takes Return itself.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        TTrifaceBtn* forward = ForwardButton(CurPage);
        if (forward && forward->isEnabled() && !event->isAutoRepeat())
            forward->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // Closed by the window system (Alt+F4): like Back on the first pages, the launcher comes back;
    // the program ends only through Exit and its question.
    event->ignore();
    done(2);
}

bool TFormMain::event(QEvent* event)
{
    // Every application message is consumed here, listed or not. UDP messages are dropped while no
    // page is current.
    if (CAppMessage* message = CAppMessage::from(event)) {
        switch (message->msg) {
        case UM_WIZARD_CMD:
            WizardCommand(message->wParam, message->lParam);
            break;
        case UM_UDP_RESULT:
        case UM_UDP_TIMEOUT:
        case UM_UDP_EVENT:
            if (CurPage)
                SendAppMessage(CurPage, message->msg, message->wParam, message->lParam);
            break;
        default:
            break;
        }
        return true;
    }
    return QDialog::event(event);
}

void TFormMain::WizardCommand(WPARAM command, LPARAM param)
{
    switch (command) {
    case WIZCMD_EXIT:
        // Any answer other than IDNO ends exec with 1, and the launcher takes that result as the
        // end of the program.
        if (ShowMessageBox(Msg::MSG_Exit) != IDNO)
            done(1);
        break;
    case WIZCMD_NEXT:
        GoNext(param);
        break;
    case WIZCMD_BACK:
        GoBack(param);
        break;
    default:
        break;
    }
}

void TFormMain::CopyDeviceSettings()
{
    // SetupMode becomes 1, so a later Next from SetupMethod takes the SetupMode1 row directly
    // instead of the two SetupMode 0 rows.
    GlobalVar.SetupMode = 1;
    GlobalVar.NewIPConfig = GlobalVar.CurIPConfig;
    GlobalVar.NewWlConfig = GlobalVar.CurWlConfig;
}

bool TFormMain::StaticAddressChosen() const
{
    // A missing SetupMethod page counts as the static address not being chosen.
    return FrameSetupMethod1 && FrameSetupMethod1->RBtnSetIP->isChecked();
}

bool TFormMain::ProfileStepsOut(bool forward)
{
    // Step changes the profile container's state, so it must be called only when its route row is
    // actually being tested.
    return FrameWlProfile1 && FrameWlProfile1->Step(forward);
}

const QList<PageRoute>& TFormMain::NextRoutes()
{
    // For SetupMethod, SetupMode 0 with a static address goes to DevIPCfg, SetupMode 0 otherwise
    // copies the device settings and goes to SetWlMethod, and SetupMode 1 goes to SetWlMethod. If
    // WlProfile has not stepped out, no row matches and no switch happens. Success leads back to
    // SetupMethod.
    static const QList<PageRoute> routes = {
        {PageId::None, RouteWhen::Always, RouteDo::Switch, PageId::License},
        {PageId::License, RouteWhen::Always, RouteDo::Switch, PageId::Tutorial},
        {PageId::Tutorial, RouteWhen::Always, RouteDo::Switch, PageId::DevList},
        {PageId::DevList, RouteWhen::Always, RouteDo::Switch, PageId::Password},
        {PageId::Password, RouteWhen::Always, RouteDo::Switch, PageId::SetupMethod},
        {PageId::SetupMethod, RouteWhen::SetupMode0Static, RouteDo::Switch, PageId::DevIPCfg},
        {PageId::SetupMethod, RouteWhen::SetupMode0Dynamic, RouteDo::CopyDeviceThenSwitch, PageId::SetWlMethod},
        {PageId::SetupMethod, RouteWhen::SetupMode1, RouteDo::Switch, PageId::SetWlMethod},
        {PageId::DevIPCfg, RouteWhen::Always, RouteDo::CopyDeviceThenSwitch, PageId::SetWlMethod},
        {PageId::SetWlMethod, RouteWhen::WlMethod0, RouteDo::Switch, PageId::WPSMethod},
        {PageId::SetWlMethod, RouteWhen::WlMethod1, RouteDo::Switch, PageId::WlProfile},
        {PageId::WlProfile, RouteWhen::ProfileStepsOut, RouteDo::Switch, PageId::Success},
        {PageId::WPSMethod, RouteWhen::Always, RouteDo::Switch, PageId::Success},
        {PageId::Success, RouteWhen::Always, RouteDo::Switch, PageId::SetupMethod},
    };
    return routes;
}

const QList<PageRoute>& TFormMain::BackRoutes()
{
    // License and Tutorial close the wizard with result 2. For SetWlMethod the StaticChosen row is
    // tested first, so the Always row below it catches every other case.
    static const QList<PageRoute> routes = {
        {PageId::License, RouteWhen::Always, RouteDo::CloseWizard, PageId::None},
        {PageId::Tutorial, RouteWhen::Always, RouteDo::CloseWizard, PageId::None},
        {PageId::DevList, RouteWhen::Always, RouteDo::Switch, PageId::Tutorial},
        {PageId::Password, RouteWhen::Always, RouteDo::Switch, PageId::DevList},
        {PageId::SetupMethod, RouteWhen::Always, RouteDo::Switch, PageId::DevList},
        {PageId::DevIPCfg, RouteWhen::Always, RouteDo::Switch, PageId::SetupMethod},
        {PageId::SetWlMethod, RouteWhen::StaticChosen, RouteDo::Switch, PageId::DevIPCfg},
        {PageId::SetWlMethod, RouteWhen::Always, RouteDo::Switch, PageId::SetupMethod},
        {PageId::WlProfile, RouteWhen::ProfileStepsOut, RouteDo::Switch, PageId::SetWlMethod},
        {PageId::WPSMethod, RouteWhen::Always, RouteDo::Switch, PageId::SetWlMethod},
        {PageId::Success, RouteWhen::Always, RouteDo::Switch, PageId::SetupMethod},
    };
    return routes;
}

bool TFormMain::RouteApplies(RouteWhen when, int direction)
{
    // The direction matters only for the profile step. A value that no case handles yields false,
    // so its row is never taken.
    switch (when) {
    case RouteWhen::Always:
        return true;
    case RouteWhen::SetupMode0Static:
        return GlobalVar.SetupMode == 0 && StaticAddressChosen();
    case RouteWhen::SetupMode0Dynamic:
        return GlobalVar.SetupMode == 0 && !StaticAddressChosen();
    case RouteWhen::SetupMode1:
        return GlobalVar.SetupMode == 1;
    case RouteWhen::WlMethod0:
        return GlobalVar.WlMethod == 0;
    case RouteWhen::WlMethod1:
        return GlobalVar.WlMethod == 1;
    case RouteWhen::StaticChosen:
        return StaticAddressChosen();
    case RouteWhen::ProfileStepsOut:
        return ProfileStepsOut(direction == DIR_NEXT);
    }
    return false;
}

void TFormMain::Follow(const QList<PageRoute>& routes, int direction, LPARAM param)
{
    // With no current page, from is None, so only the None rows can match.
    const PageId from = PlaceOf(CurPage);
    if (CurPage && from == PageId::None)
        return; // a page this window does not know has no routes
    for (const PageRoute& route : routes) {
        // Conditions are asked only for the current page's rows, in order: asking the profile
        // container makes it step.
        if (route.from != from || !RouteApplies(route.when, direction))
            continue;
        switch (route.action) {
        case RouteDo::CloseWizard:
            done(2);
            return;
        case RouteDo::CopyDeviceThenSwitch:
            CopyDeviceSettings();
            break;
        case RouteDo::Switch:
            break;
        }
        // A place still empty has no page to go to: no switch.
        if (TFrameBase* target = Page(route.to))
            SwitchPage(target, direction, param);
        return;
    }
}

void TFormMain::GoNext(LPARAM param)
{
    Follow(NextRoutes(), DIR_NEXT, param);
}

void TFormMain::GoBack(LPARAM param)
{
    Follow(BackRoutes(), DIR_BACK, param);
}

// Leaving is checked before entering. The old page loses focus and is hidden before PageHidden;
// the new page is shown before PageShown and then gets focus. CurPage changes last, so both
// callbacks still see the previous value. A refusal returns false and leaves CurPage as it was. A
// null target hides the current page and leaves no page current.
bool TFormMain::SwitchPage(TFrameBase* target, int direction, LPARAM param)
{
    // Switching to the page already shown succeeds at once, without any callback.
    if (target == CurPage)
        return true;
    if (CurPage && !CurPage->CanLeavePage(target, direction, param))
        return false;
    if (target && !target->CanEnterPage(CurPage, direction, param))
        return false;
    TFrameBase* const former = CurPage;
    if (former) {
        ReleaseFocus(former);
        former->hide();
        former->PageHidden(target, direction, param);
    }
    if (target) {
        target->show();
        target->PageShown(former, direction, param);
        FocusFirstField(target);
    }
    CurPage = target;
    // Support staff follow the user's way through the pages in the log.
    LogPrintf("TFormMain::SwitchPage() %s", target ? qPrintable(target->objectName()) : "none");
    return true;
}
