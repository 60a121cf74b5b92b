// The wizard window and its first pages, driven through the real buttons.

#include "tests/common/ProgramFixture.h"
#include "pages/Uframedevlist.h"
#include "pages/Uframelicense.h"
#include "pages/Uframesetupmethod.h"
#include "pages/Uframesetwlmethod.h"
#include "pages/Uframesuccess.h"
#include "pages/Uframetutorial.h"
#include "pages/Uframewlprofconfirm.h"
#include "pages/Uframewlprofile.h"
#include "pages/Uframewlprofsecurity.h"
#include "pages/Uframewlprofssid.h"
#include "controls/Paintpanel.h"
#include "controls/Uimage.h"
#include "controls/Utrifacebtn.h"
#include "pages/Upagekit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QMouseEvent>
#include <QTextEdit>

namespace {
const QByteArray kLicenseIni = "[Product]\nLicense=License.txt\n";
const QList<QPair<QString, QByteArray>> kLicenseFile = {{QStringLiteral("License.txt"), "Terms.\nMore terms.\n"}};

// Sends a left-button press, three moves and a release straight to the widget with sendEvent, so
// the whole drag runs synchronously without a real pointer; `from` is in the widget's own
// coordinates.
void dragBy(QWidget* widget, QPoint from, QPoint delta)
{
    // Mapped once, before anything moves, so each later global point is this start plus an offset
    // even after the window has followed the drag.
    const QPoint globalFrom = widget->mapToGlobal(from);
    QMouseEvent press(QEvent::MouseButtonPress, from, globalFrom, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // Three steps of a third each; QPoint divided by an int rounds, so a delta of (40, 25) moves
    // to (13, 8), (27, 17) and (40, 25), and the last move lands exactly on the release point.
    for (int step = 1; step <= 3; ++step) {
        const QPoint d = delta * step / 3;
        // No button changes during a move, but LeftButton stays in the held-buttons state, as in a
        // real drag.
        QMouseEvent move(QEvent::MouseMove, from + d, globalFrom + d, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, from + delta, globalFrom + delta, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}
// The page flow as the wizard must follow it: from a page, in a direction, with the choices made,
// to a page, or "closes" (result 2, launcher back) or "stays" (no rule). Written out independently
// of the wizard's own table.
struct FlowRow
{
    // Row label, also used as the row name of the data-driven pageFlow test.
    const char* name;
    // Page made current before the step; PageId::None leaves no current page, as the "back: no
    // page" row needs.
    PageId from;
    // DIR_NEXT or DIR_BACK; pageFlow calls GoNext for the first and GoBack otherwise.
    int direction;
    // Copied into GlobalVar.SetupMode; on the setup-method page the rows expect 1 to go on to the
    // wireless method and 2 to stay.
    int setupMode;
    // Copied into GlobalVar.WlMethod; on the wireless-method page the rows expect 0 to lead to
    // WPS, 1 to the profile and 2 to stay.
    int wlMethod;
    // True ticks RBtnSetIP on the setup-method page, false ticks RBtnSetIPDHCP.
    bool staticChosen;
    bool profileLeft; // the profile container, asked to step, answers that it has been left
    const char* to; // object name of the target page, "closes" or "stays"
    // True when the step must copy GlobalVar.CurIPConfig.LAN_IP into NewIPConfig and leave
    // SetupMode at 1; also matched against CopyDeviceThenSwitch routes.
    bool copiesDevice;
};

// Each row is one pageFlow case and a candidate for everyRouteOfTheWizardIsInTheFlow, so a route
// added to the wizard's tables without a matching row here fails that test.
const FlowRow kFlow[] = {
    {"next: start", PageId::None, DIR_NEXT, 0, 0, false, false, "FrameLicense1", false},
    {"next: licence", PageId::License, DIR_NEXT, 0, 0, false, false, "FrameTutorial1", false},
    {"next: tutorial", PageId::Tutorial, DIR_NEXT, 0, 0, false, false, "FrameDevList1", false},
    {"next: device list", PageId::DevList, DIR_NEXT, 0, 0, false, false, "FramePassword1", false},
    {"next: login", PageId::Password, DIR_NEXT, 0, 0, false, false, "FrameSetupMethod1", false},
    {"next: setup method, static", PageId::SetupMethod, DIR_NEXT, 0, 0, true, false, "FrameDevIPCfg1", false},
    {"next: setup method, dynamic", PageId::SetupMethod, DIR_NEXT, 0, 0, false, false, "FrameSetWlMethod1", true},
    {"next: setup method, mode 1", PageId::SetupMethod, DIR_NEXT, 1, 0, false, false, "FrameSetWlMethod1", false},
    {"next: setup method, mode 2", PageId::SetupMethod, DIR_NEXT, 2, 0, false, false, "stays", false},
    {"next: IP configuration", PageId::DevIPCfg, DIR_NEXT, 0, 0, false, false, "FrameSetWlMethod1", true},
    {"next: wireless method, WPS", PageId::SetWlMethod, DIR_NEXT, 1, 0, false, false, "FrameWPSMethod1", false},
    {"next: wireless method, manual", PageId::SetWlMethod, DIR_NEXT, 1, 1, false, false, "FrameWlProfile1", false},
    {"next: wireless method, other", PageId::SetWlMethod, DIR_NEXT, 1, 2, false, false, "stays", false},
    {"next: wireless profile, left", PageId::WlProfile, DIR_NEXT, 1, 1, false, true, "FrameSuccess1", false},
    {"next: wireless profile, stepped inside", PageId::WlProfile, DIR_NEXT, 1, 1, false, false, "stays", false},
    {"next: WPS", PageId::WPSMethod, DIR_NEXT, 1, 0, false, false, "FrameSuccess1", false},
    {"next: success", PageId::Success, DIR_NEXT, 1, 0, false, false, "FrameSetupMethod1", false},
    {"back: licence", PageId::License, DIR_BACK, 0, 0, false, false, "closes", false},
    {"back: tutorial", PageId::Tutorial, DIR_BACK, 0, 0, false, false, "closes", false},
    {"back: device list", PageId::DevList, DIR_BACK, 0, 0, false, false, "FrameTutorial1", false},
    {"back: login", PageId::Password, DIR_BACK, 0, 0, false, false, "FrameDevList1", false},
    {"back: setup method", PageId::SetupMethod, DIR_BACK, 0, 0, false, false, "FrameDevList1", false},
    {"back: IP configuration", PageId::DevIPCfg, DIR_BACK, 0, 0, false, false, "FrameSetupMethod1", false},
    {"back: wireless method, static", PageId::SetWlMethod, DIR_BACK, 1, 0, true, false, "FrameDevIPCfg1", false},
    {"back: wireless method, otherwise", PageId::SetWlMethod, DIR_BACK, 1, 0, false, false, "FrameSetupMethod1", false},
    {"back: wireless profile, left", PageId::WlProfile, DIR_BACK, 1, 1, false, true, "FrameSetWlMethod1", false},
    {"back: wireless profile, stepped inside", PageId::WlProfile, DIR_BACK, 1, 1, false, false, "stays", false},
    {"back: WPS", PageId::WPSMethod, DIR_BACK, 1, 0, false, false, "FrameSetWlMethod1", false},
    {"back: success", PageId::Success, DIR_BACK, 1, 0, false, false, "FrameSetupMethod1", false},
    {"back: no page", PageId::None, DIR_BACK, 0, 0, false, false, "stays", false},
};

// Comparing names rather than pointers lets a missing current page compare as "none".
QString pageName(TFrameBase* page)
{
    return page ? page->objectName() : QStringLiteral("none");
}
} // namespace

class TestWizard : public QObject
{
    Q_OBJECT

private slots:
    // The fixture alone, with no runWizard call, already makes the licence page current and loads
    // its text while only the launcher is visible.
    void startLandsOnLicenceBeforeTheWizardIsShown()
    {
        ProgramFixture fx(kLicenseIni, kLicenseFile);
        QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameLicense1));
        QVERIFY(!FormMain->isVisible());
        QVERIFY(fx.autorun->isVisible());
        QVERIFY(FormMain->FrameLicense1->REdtLicense->toPlainText().contains(QStringLiteral("More terms.")));
        // Every other page is hidden, whatever their own visibility said.
        for (TFrameBase* page : FormMain->Pages())
            QCOMPARE(page->isVisibleTo(FormMain), page == FormMain->CurPage);
        // The window has a fixed size, and each page fills the full width starting 104 pixels
        // down.
        QCOMPARE(FormMain->size(), QSize(600, 450));
        QCOMPARE(FormMain->FrameLicense1->geometry(), QRect(0, 104, 600, 323));
    }

    // Back on either of the first two pages ends the run with result 2 and shows the launcher
    // again, while the page that was current stays current for the next run.
    void backOnLicenceOrTutorialReturnsToTheLauncher()
    {
        ProgramFixture fx(kLicenseIni, kLicenseFile);
        TFrameLicense* license = FormMain->FrameLicense1;
        // The lambda acts on the open wizard; the checks after the call read what the run left
        // behind.
        fx.runWizard([&] {
            // Next starts disabled because the accept box is unticked.
            QVERIFY(!license->BtnNext->isEnabled());
            license->BtnBack->click();
        });
        QVERIFY(!FormMain->isVisible());
        QVERIFY(fx.autorun->isVisible());
        QCOMPARE(FormMain->result(), 2);
        QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(license));

        // Accept, go on to the tutorial, and leave from there: the next run opens on the tutorial.
        fx.runWizard([&] {
            QTest::mouseClick(license->ChkAccept, Qt::LeftButton);
            QVERIFY(license->BtnNext->isEnabled());
            license->BtnNext->click();
            // QTRY_ keeps processing events until the tutorial is current, as the switch need not
            // be finished when click returns.
            QTRY_COMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameTutorial1));
            FormMain->FrameTutorial1->BtnBack->click();
        });
        QVERIFY(fx.autorun->isVisible());
        fx.runWizard([&] {
            QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameTutorial1));
            QVERIFY(FormMain->FrameTutorial1->isVisible());
            FormMain->FrameTutorial1->BtnBack->click();
        });
        QCOMPARE(FormMain->result(), 2);
    }

    // Next follows the tick both ways; a second click clears the tick and disables Next again.
    void licenceNextNeedsTheTick()
    {
        ProgramFixture fx(kLicenseIni, kLicenseFile);
        TFrameLicense* license = FormMain->FrameLicense1;
        fx.runWizard([&] {
            QTest::mouseClick(license->ChkAccept, Qt::LeftButton);
            QVERIFY(license->BtnNext->isEnabled());
            QTest::mouseClick(license->ChkAccept, Qt::LeftButton);
            QVERIFY(!license->BtnNext->isEnabled());
            // A Next that arrives anyway (posted by hand) is refused by the page.
            PostToMainWindow(UM_WIZARD_CMD, WIZCMD_NEXT, 0);
            QCoreApplication::sendPostedEvents();
            QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(license));
            license->BtnBack->click();
        });
    }

    // The settings name a licence file that the fixture does not supply.
    void missingLicenceFileStopsOnAnEmptyLicencePage()
    {
        ProgramFixture fx("[Product]\nLicense=nowhere.txt\n");
        TFrameLicense* license = FormMain->FrameLicense1;
        // The page pressed Next itself, which it refused: the box is not ticked.
        QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(license));
        QVERIFY(license->REdtLicense->toPlainText().isEmpty());
        QVERIFY(!license->BtnNext->isEnabled());
    }

    void skipBothOpensOnTheDeviceListAndBackThereCloses()
    {
        // "0x1" counts as on just as "1" does; with both pages skipped, the start lands on the
        // device list and the skipped licence is treated as ticked.
        ProgramFixture fx("[Setting]\nSkipLicense=1\nSkipTutorial=0x1\n");
        QTRY_COMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameDevList1));
        QVERIFY(FormMain->FrameLicense1->ChkAccept->isChecked());
        fx.runWizard([&] {
            QVERIFY(FormMain->FrameDevList1->isVisible());
            FormMain->FrameDevList1->BtnBack->click();
        });
        QCOMPARE(FormMain->result(), 2);
        QVERIFY(fx.autorun->isVisible());
        // The tutorial passed the Back on and stays current for the next opening.
        QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameTutorial1));
    }

    // A word such as "yes" does not switch a skip on, so the licence page is current as in a plain
    // start.
    void skipSwitchWithAWordIsOff()
    {
        ProgramFixture fx("[Setting]\nSkipLicense=yes\nSkipTutorial=yes\n[Product]\nLicense=License.txt\n", kLicenseFile);
        QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameLicense1));
    }

    // Hover state must not carry over from one run to the next: Back is clicked while hovered,
    // then checked on reopening.
    void hoverFaceDoesNotOutliveTheWizard()
    {
        ProgramFixture fx(kLicenseIni, kLicenseFile);
        FormMain->FrameLicense1->ChkAccept->setChecked(true);
        PostToMainWindow(UM_WIZARD_CMD, WIZCMD_NEXT, 0);
        QCoreApplication::sendPostedEvents();
        TFrameTutorial* tutorial = FormMain->FrameTutorial1;
        QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(tutorial));
        TTrifaceBtn* back = tutorial->BtnBack;
        // Centre of Back in wizard coordinates; both the hover and the click go through the window
        // handle, so the button receives real enter and press events.
        const QPoint onBack = back->mapTo(FormMain, QPoint(back->width() / 2, back->height() / 2));

        // Back pressed with the pointer on it: the wizard closes under the pointer.
        fx.runWizard([&] {
            QVERIFY(QTest::qWaitForWindowExposed(FormMain));
            QTest::mouseMove(FormMain->windowHandle(), onBack);
            // Hover is reported through events, so wait until the button sees it before clicking.
            QTRY_VERIFY(back->IsMouseOver());
            QTest::mouseClick(FormMain->windowHandle(), Qt::LeftButton, Qt::NoModifier, onBack);
        });
        QCOMPARE(FormMain->result(), 2);

        // Opened again with the pointer elsewhere (it moved while no window of the program was
        // under it, so no window heard of it): Back shows its normal face.
        bool over = true;
        QImage drawn;
        fx.runWizard([&] {
            QVERIFY(QTest::qWaitForWindowExposed(FormMain));
            over = back->IsMouseOver();
            // Grabbed while the wizard is still open, before the click closes it.
            drawn = back->grab().toImage();
            back->click();
        });
        QVERIFY(!over);
        // Compares one pixel near the top centre of the drawn button with the same pixel of
        // Face(), both converted to RGB32 so differing image formats cannot matter.
        QCOMPARE(drawn.convertToFormat(QImage::Format_RGB32).pixelColor(back->width() / 2, 2),
                 back->Face().toImage().convertToFormat(QImage::Format_RGB32).pixelColor(back->width() / 2, 2));
    }

    // Answering No to the exit question keeps the wizard, page and tick unchanged; Yes ends the
    // run with result 1 and hides the launcher as well.
    void exitAnsweredNoChangesNothingYesEndsTheProgram()
    {
        ProgramFixture fx(kLicenseIni, kLicenseFile);
        TFrameLicense* license = FormMain->FrameLicense1;
        fx.runWizard([&] {
            QTest::mouseClick(license->ChkAccept, Qt::LeftButton);
            // Queues the answer the next message box returns, so no dialog waits for a user.
            MessageBox::setNextAnswer(IDNO);
            license->BtnExit->click();
            QCoreApplication::sendPostedEvents();
            QVERIFY(FormMain->isVisible());
            QVERIFY(license->ChkAccept->isChecked());
            QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(license));
            MessageBox::setNextAnswer(IDYES);
            license->BtnExit->click();
        });
        // One entry per box shown, here one for each Exit click; the first must match the exact
        // recorded text.
        const QStringList shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0], QStringLiteral("QLMSetup|Do you want to exit the Setup Wizard?|4"));
        // Result 1 tells quitting apart from a Back closing, which gives 2.
        QCOMPARE(FormMain->result(), 1);
        QVERIFY(!FormMain->isVisible());
        QVERIFY(!fx.autorun->isVisible());
    }

    void engineMessagesReachTheCurrentPageOnly()
    {
        ProgramFixture fx("[Setting]\nSkipLicense=1\nSkipTutorial=1\n");
        QTRY_COMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameDevList1));
        TFrameDevList* list = FormMain->FrameDevList1;
        // A search that is running ends at once on the engine's time-out, routed launcher ->
        // wizard -> current page, also while the wizard is hidden.
        list->PlSearch->show();
        // Puts the page into a running search so that its reaction to the time-out can be
        // observed.
        list->TimerSearch->start();
        // Posted to the main window as an engine message would be, while the wizard itself is
        // hidden.
        PostToMainWindow(UM_UDP_TIMEOUT, REQ_DISCOVER, 0);
        QCoreApplication::sendPostedEvents();
        QVERIFY(!list->TimerSearch->isActive());
        QVERIFY(!list->PlSearch->isVisible());

        // With no current page the message is dropped.
        FormMain->CurPage = nullptr;
        list->TimerSearch->start();
        PostToMainWindow(UM_UDP_TIMEOUT, REQ_DISCOVER, 0);
        QCoreApplication::sendPostedEvents();
        // A timer that is still running shows the device list never received the message.
        QVERIFY(list->TimerSearch->isActive());
        list->TimerSearch->stop();
    }

    void draggingTheBackgroundMovesTheWindowDraggingAPageDoesNot()
    {
        ProgramFixture fx(kLicenseIni, kLicenseFile);
        FormMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FormMain));
        const QPoint start = FormMain->pos();
        // (300, 50) lies on the main background above the page area, which begins at y 104.
        dragBy(FormMain->ImgBG, QPoint(300, 50), QPoint(40, 25));
        QCOMPARE(FormMain->pos(), start + QPoint(40, 25));

        const QPoint before = FormMain->pos();
        // (300, 150) lies on the licence page's own background, which must not move the window.
        dragBy(FormMain->FrameLicense1->ImgBG, QPoint(300, 150), QPoint(40, 25));
        QCOMPARE(FormMain->pos(), before);
        FormMain->hide();
    }

    void pagesAreCreatedInTheirOrder()
    {
        ProgramFixture fx(kLicenseIni, kLicenseFile);
        QStringList names;
        for (TFrameBase* page : FormMain->Pages())
            names << page->objectName();
        QCOMPARE(names, (QStringList{"FrameLicense1", "FrameTutorial1", "FrameDevList1", "FramePassword1",
                                     "FrameSetupMethod1", "FrameDevIPCfg1", "FrameSetWlMethod1", "FrameWPSMethod1",
                                     "FrameSuccess1", "FrameWlProfile1"}));
        // Pages() and InitPage follow the places; the places follow the creation of the widgets.
        QStringList created;
        // children() lists objects in creation order, so this ties the order of Pages() to the
        // order in which the widgets were created.
        for (QObject* child : FormMain->children()) {
            if (auto* page = qobject_cast<TFrameBase*>(child))
                created << page->objectName();
        }
        QCOMPARE(created, names);
        // Page and PlaceOf map between PageId and page in both directions.
        QCOMPARE(FormMain->Page(PageId::License), static_cast<TFrameBase*>(FormMain->FrameLicense1));
        QCOMPARE(FormMain->Page(PageId::Success), static_cast<TFrameBase*>(FormMain->FrameSuccess1));
        QCOMPARE(FormMain->PlaceOf(FormMain->FrameDevList1), PageId::DevList);
        QCOMPARE(FormMain->Page(PageId::WlProfile), static_cast<TFrameBase*>(FormMain->FrameWlProfile1));
    }

    void profileStartsWithTheFocusInTheSsidBox()
    {
        // The SSID page is shown inside the container before the container itself shows; the
        // box must still have the keyboard focus once the user sees it.
        ProgramFixture fx(kLicenseIni, kLicenseFile);
        FormMain->show();
        FormMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FormMain));
        FormMain->FrameLicense1->ChkAccept->setChecked(true);
        // Jumps straight to the wireless-method page; a true return means the switch happened.
        QVERIFY(FormMain->SwitchPage(FormMain->FrameSetWlMethod1, DIR_NEXT, 0));
        // Method 1 is the choice that pageFlow sends from this page on to the profile.
        GlobalVar.WlMethod = 1;
        FormMain->GoNext(0);
        QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameWlProfile1));
        // QTRY_ because focus arrives through window-system events after the switch.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(FormMain->FrameWlProfile1->FrameWlProfSSID1->EdtSSID));
        FormMain->hide();
    }

    void pageFlow_data()
    {
        // Each row carries only its index, so kFlow stays the single source of the case data.
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kFlow)); ++i)
            QTest::newRow(kFlow[i].name) << i;
    }
    void pageFlow()
    {
        QFETCH(int, row);
        const FlowRow& flow = kFlow[row];
        ProgramFixture fx(kLicenseIni, kLicenseFile);
        // Ticked so the licence never blocks a step taken from it.
        FormMain->FrameLicense1->ChkAccept->setChecked(true);
        // The fixture's current page is hidden and replaced by hand, so each row starts from its
        // own page with only that page shown.
        FormMain->CurPage->hide();
        TFrameBase* const from = FormMain->Page(flow.from);
        FormMain->CurPage = from;
        if (from)
            from->show();
        GlobalVar.SetupMode = flow.setupMode;
        GlobalVar.WlMethod = flow.wlMethod;
        // The choice on the setup-method page, read by the rows that ask for it.
        if (flow.staticChosen)
            FormMain->FrameSetupMethod1->RBtnSetIP->setChecked(true);
        else
            FormMain->FrameSetupMethod1->RBtnSetIPDHCP->setChecked(true);
        // The profile container leaves when its last sub-page goes on or its first goes back;
        // otherwise it moves inside itself.
        TFrameWlProfile* profile = FormMain->FrameWlProfile1;
        // Every row starts the profile on its SSID sub-page. Next-and-left moves it to the confirm
        // page and Back-and-stays to the security page, so the container's answer to the step
        // matches profileLeft.
        profile->ShowSubPage(profile->FrameWlProfSSID1, DIR_NEXT);
        if (flow.profileLeft && flow.direction == DIR_NEXT)
            profile->ShowSubPage(profile->FrameWlProfConfirm1, DIR_NEXT);
        if (!flow.profileLeft && flow.direction == DIR_BACK)
            profile->ShowSubPage(profile->FrameWlProfSecurity1, DIR_NEXT);
        // Two distinct values, so the final check can tell whether the step copied the current
        // address into the new configuration.
        GlobalVar.CurIPConfig.LAN_IP = 0x0A000002;
        GlobalVar.NewIPConfig.LAN_IP = 0x0A000099;
        // Cleared so that any result seen afterwards comes from this step.
        FormMain->setResult(0);

        if (flow.direction == DIR_NEXT)
            FormMain->GoNext(0);
        else
            FormMain->GoBack(0);

        const QString to = QString::fromLatin1(flow.to);
        // "stays" and "closes" both keep the current page; they differ only in the result, 2 for
        // closes and 0 for stays.
        if (to == QLatin1String("stays") || to == QLatin1String("closes")) {
            QCOMPARE(pageName(FormMain->CurPage), pageName(from));
            QCOMPARE(FormMain->result(), to == QLatin1String("closes") ? 2 : 0);
        } else {
            QCOMPARE(pageName(FormMain->CurPage), to);
            // The target must be visible within the wizard and the page it came from hidden.
            QVERIFY(FormMain->CurPage->isVisibleTo(FormMain));
            if (from)
                QVERIFY(!from->isVisibleTo(FormMain));
            QCOMPARE(FormMain->result(), 0);
        }
        // A copying row must end with 0x0A000002 in NewIPConfig; any other row keeps 0x0A000099.
        QCOMPARE(GlobalVar.NewIPConfig.LAN_IP, flow.copiesDevice ? 0x0A000002u : 0x0A000099u);
        if (flow.copiesDevice)
            QCOMPARE(GlobalVar.SetupMode, 1);
    }

    void everyRouteOfTheWizardIsInTheFlow()
    {
        // Each row of the wizard's own table is one the flow above walks (from, direction, target).
        auto covered = [](const PageRoute& route, int direction) {
            for (const FlowRow& flow : kFlow) {
                const QString to = QString::fromLatin1(flow.to);
                const bool sameTarget = route.action == RouteDo::CloseWizard ? to == QLatin1String("closes")
                                                                           : to != QLatin1String("closes")
                                                                                 && to != QLatin1String("stays");
                if (flow.from == route.from && flow.direction == direction && sameTarget
                    && (route.action == RouteDo::CopyDeviceThenSwitch) == flow.copiesDevice)
                    return true;
            }
            return false;
        };
        for (const PageRoute& route : TFormMain::NextRoutes())
            QVERIFY2(covered(route, DIR_NEXT), qPrintable(QString::number(int(route.from))));
        for (const PageRoute& route : TFormMain::BackRoutes())
            QVERIFY2(covered(route, DIR_BACK), qPrintable(QString::number(int(route.from))));
    }

    void pageKitWiresExitBackNext_data()
    {
        // The forward button's name differs by page; the Exit and Back names are the same on every
        // page.
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("nextName");
        QTest::newRow("licence") << int(PageId::License) << "BtnNext";
        QTest::newRow("tutorial") << int(PageId::Tutorial) << "BtnNext";
        QTest::newRow("device list") << int(PageId::DevList) << "BtnCfg";
        QTest::newRow("login") << int(PageId::Password) << "BtnLogin";
        QTest::newRow("setup method") << int(PageId::SetupMethod) << "BtnNext";
        QTest::newRow("address") << int(PageId::DevIPCfg) << "BtnNext";
        QTest::newRow("wireless method") << int(PageId::SetWlMethod) << "BtnNext";
        QTest::newRow("WPS") << int(PageId::WPSMethod) << "BtnNext";
        QTest::newRow("success") << int(PageId::Success) << "BtnNext";
    }
    void pageKitWiresExitBackNext()
    {
        QFETCH(int, place);
        QFETCH(QString, nextName);
        ProgramFixture fx(kLicenseIni, kLicenseFile);
        TFrameBase* page = FormMain->Page(PageId(place));
        // Posted commands are caught on their way to the wizard.
        QList<WPARAM> posted;
        // Filter on the launcher that records each UM_WIZARD_CMD and consumes it, so the wizard
        // never acts on these commands and the page stays where it is.
        struct Catch : QObject
        {
            QList<WPARAM>* seen;
            bool eventFilter(QObject*, QEvent* event) override
            {
                // Events that are not application messages yield null here and pass through.
                if (CAppMessage* message = CAppMessage::from(event)) {
                    if (message->msg == UM_WIZARD_CMD) {
                        seen->append(message->wParam);
                        return true;
                    }
                }
                return false;
            }
        } catcher;
        catcher.seen = &posted;
        fx.autorun->installEventFilter(&catcher);

        // Exit, Back and the page's forward button must each sit at the top left of the shared
        // layout rectangle.
        const QPair<QString, QRect> buttons[] = {
            {QStringLiteral("BtnExit"), kBtnExitRect}, {QStringLiteral("BtnBack"), kBtnBackRect}, {nextName, kBtnNextRect}};
        for (const auto& b : buttons) {
            auto* button = page->findChild<TTrifaceBtn*>(b.first);
            QVERIFY2(button, qPrintable(b.first));
            QCOMPARE(button->pos(), b.second.topLeft());
            // A click leaves the focus where it is; only the keyboard reaches the button.
            QCOMPARE(button->focusPolicy(), Qt::TabFocus);
            QVERIFY(button->AutoShape());
        }
        // Only Exit and Back are clicked; the captured commands must arrive in that same order.
        page->findChild<TTrifaceBtn*>(QStringLiteral("BtnExit"))->click();
        page->findChild<TTrifaceBtn*>(QStringLiteral("BtnBack"))->click();
        // Delivers only the events posted to the launcher, which is where the filter sits.
        QCoreApplication::sendPostedEvents(fx.autorun.get());
        QCOMPARE(posted, (QList<WPARAM>{WIZCMD_EXIT, WIZCMD_BACK}));
        fx.autorun->removeEventFilter(&catcher);
    }

    // The success page keeps its Next hidden, and Exit answered No leaves that page current with
    // the wizard still shown.
    void successPageFlow()
    {
        ProgramFixture fx(kLicenseIni, kLicenseFile);
        TFrameSuccess* success = FormMain->FrameSuccess1;
        QVERIFY(!success->BtnNext->isVisibleTo(success));
        QCOMPARE(success->LbSuccess2->text(), QStringLiteral("Your 300Mbps Wireless Zephrane(TM) is Now Configured"));
        FormMain->show();
        FormMain->FrameLicense1->ChkAccept->setChecked(true);
        // Switches straight to the success page, without stepping through the pages before it.
        QVERIFY(FormMain->SwitchPage(success, DIR_NEXT, 0));
        MessageBox::setNextAnswer(IDNO);
        success->BtnExit->click();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(success));
        QVERIFY(FormMain->isVisible());
        FormMain->hide();
    }
};

QTEST_MAIN(TestWizard)
#include "tst_wizard.moc"
