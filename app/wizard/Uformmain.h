#pragma once
// The wizard window: borderless, skinned, hosting every page at (0, 104) and showing one at a
// time. It alone chooses the next page, from one table of routes; engine messages go to the page
// now shown.

#include "app/gui/Uframebase.h"

#include <QDialog>

#include <array>

class TImage;
class TFrameDevList;
class TFrameLicense;
class TFrameTutorial;
class TFramePassword;
class TFrameSetupMethod;
class TFrameDevIPCfg;
class TFrameWlProfile;
class TFrameSetWlMethod;
class TFrameWPSMethod;
class TFrameSuccess;

// The places of the pages in the window, in creation order (also the order of InitPage and
// ReleasePage). None stands for "no page".
enum class PageId : int {
    None = -1,
    License,
    Tutorial,
    DevList,
    Password,
    SetupMethod,
    DevIPCfg,
    SetWlMethod,
    WPSMethod,
    Success,
    WlProfile,
    Count
};

// When a route applies, besides its page being current.
enum class RouteWhen : int {
    Always,
    SetupMode0Static,  // SetupMode 0 and the static-address choice selected
    SetupMode0Dynamic, // SetupMode 0 and the static-address choice not selected
    SetupMode1,
    WlMethod0,
    WlMethod1,
    StaticChosen,    // the static-address choice selected, whatever SetupMode says
    ProfileStepsOut, // the profile container, asked to step in the route's direction, answers that
                     // it has been left (otherwise it moved inside itself, or its sub-page refused)
};

// What a route does once chosen.
enum class RouteDo : int {
    Switch,               // switch to the target
    CopyDeviceThenSwitch, // start the wireless part from the device's own settings, then switch
    CloseWizard,          // no switch: the wizard closes with result 2 and the launcher returns
};

// One row of the page flow: from this page, when the condition holds, do this (to that page). The
// first row that matches the current page and whose condition holds is taken; with none, nothing
// happens.
struct PageRoute
{
    PageId from;
    RouteWhen when;
    RouteDo action;
    PageId to;
};

class TFormMain : public QDialog
{
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    TImage* ImgBG = nullptr;
    TFrameDevList* FrameDevList1 = nullptr;
    TFrameLicense* FrameLicense1 = nullptr;
    TFrameTutorial* FrameTutorial1 = nullptr;
    TFramePassword* FramePassword1 = nullptr;
    TFrameSetupMethod* FrameSetupMethod1 = nullptr;
    TFrameDevIPCfg* FrameDevIPCfg1 = nullptr;
    TFrameWlProfile* FrameWlProfile1 = nullptr;
    TFrameSetWlMethod* FrameSetWlMethod1 = nullptr;
    TFrameWPSMethod* FrameWPSMethod1 = nullptr;
    TFrameSuccess* FrameSuccess1 = nullptr;
    TFrameBase* CurPage = nullptr;

    // Every page built into the window, in creation order.
    QList<TFrameBase*> Pages() const;
    // The page at a place, or null while that place is empty.
    TFrameBase* Page(PageId id) const;
    // The place of a page of this window; None for no page or a page not in the window.
    PageId PlaceOf(const TFrameBase* page) const;

    // The page flow: the rows GoNext and GoBack choose from.
    static const QList<PageRoute>& NextRoutes();
    static const QList<PageRoute>& BackRoutes();

    bool SwitchPage(TFrameBase* target, int direction, LPARAM param);
    void GoNext(LPARAM param);
    void GoBack(LPARAM param);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void WizardCommand(WPARAM command, LPARAM param);
    void CopyDeviceSettings();
    bool StaticAddressChosen() const;
    bool ProfileStepsOut(bool forward);
    bool RouteApplies(RouteWhen when, int direction);
    void Follow(const QList<PageRoute>& routes, int direction, LPARAM param);
    template <class Page>
    Page* addPage(PageId id, const char* name);

    std::array<TFrameBase*, std::size_t(PageId::Count)> m_places{};
    bool m_released = false;
};

extern TFormMain* FormMain;
