#include "app/wizard/Uformmain.h"

#include "app/gui/Uformres.h"
#include "pages/Uframedevlist.h"
#include "pages/Uframelicense.h"
#include "pages/Uframesuccess.h"
#include "pages/Uframetutorial.h"
#include "app/core/Uglobalvar.h"
#include "controls/Uimage.h"
#include "app/gui/Uloaders.h"
#include "app/gui/Uowner.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

TFormMain* FormMain = nullptr;

TFormMain::TFormMain(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    FormMain = this;
    setObjectName(QStringLiteral("FormMain"));
    MarkOwner(this);
    setModal(true);

    ImgBG = new TImage(this);
    ImgBG->setObjectName(QStringLiteral("ImgBG"));
    ImgBG->setAutoSize(true);
    ImgBG->setDragsWindow(true);
    ImgBG->setGeometry(0, 0, 600, 450);

    // Creation order: it is also the order in which the pages are initialised.
    FrameLicense1 = addPage<TFrameLicense>("FrameLicense1");
    FrameTutorial1 = addPage<TFrameTutorial>("FrameTutorial1");
    FrameDevList1 = addPage<TFrameDevList>("FrameDevList1");
    FrameSuccess1 = addPage<TFrameSuccess>("FrameSuccess1");

    resize(600, 450);
    FormCreate();
}

TFormMain::~TFormMain()
{
    FormDestroy();
    if (FormMain == this)
        FormMain = nullptr;
}

template <class Page>
Page* TFormMain::addPage(const char* name)
{
    auto* page = new Page(this);
    page->setObjectName(QString::fromLatin1(name));
    page->setGeometry(0, 104, 600, 323);
    m_pages.append(page);
    return page;
}

void TFormMain::FormCreate()
{
    setWindowTitle(GlobalVar.AppTitle);
    LoadTexts(this, QStringLiteral("FormMain"));
    ImgBG->setPicture(FormRes ? FormRes->Image(QStringLiteral("ImgBGMain")) : QPixmap());
    // The window is as large as its background picture.
    setFixedSize(ImgBG->size());
    LoadLayout(this, QStringLiteral("FormMain"));
    for (TFrameBase* page : std::as_const(m_pages)) {
        page->InitPage();
        page->hide();
    }
    CurPage = nullptr;
    PostAppMessage(this, UM_WIZARD_CMD, WIZCMD_NEXT, 0);
}

void TFormMain::FormDestroy()
{
    if (m_released)
        return;
    m_released = true;
    for (TFrameBase* page : std::as_const(m_pages))
        page->ReleasePage();
}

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
    GlobalVar.SetupMode = 1;
    GlobalVar.NewIPConfig = GlobalVar.CurIPConfig;
    GlobalVar.NewWlConfig = GlobalVar.CurWlConfig;
}

bool TFormMain::StaticAddressChosen() const
{
    if (!FrameSetupMethod1)
        return false;
    const auto* choice = FrameSetupMethod1->findChild<QAbstractButton*>(QStringLiteral("RBtnSetIP"));
    return choice && choice->isChecked();
}

bool TFormMain::StepProfile(bool forward)
{
    bool leftContainer = false;
    QMetaObject::invokeMethod(FrameWlProfile1, "Step", Qt::DirectConnection, Q_RETURN_ARG(bool, leftContainer),
                              Q_ARG(bool, forward));
    return leftContainer;
}

void TFormMain::GoNext(LPARAM param)
{
    // A target that is null has no page in this window: no switch.
    TFrameBase* target = nullptr;
    bool haveTarget = true;
    TFrameBase* const cur = CurPage;
    if (!cur) {
        target = FrameLicense1;
    } else if (cur == FrameLicense1) {
        target = FrameTutorial1;
    } else if (cur == FrameTutorial1) {
        target = FrameDevList1;
    } else if (cur == FrameDevList1) {
        target = FramePassword1;
    } else if (cur == FramePassword1) {
        target = FrameSetupMethod1;
    } else if (cur == FrameSetupMethod1) {
        if (GlobalVar.SetupMode == 0 && StaticAddressChosen()) {
            target = FrameDevIPCfg1;
        } else if (GlobalVar.SetupMode == 0) {
            CopyDeviceSettings();
            target = FrameSetWlMethod1;
        } else if (GlobalVar.SetupMode == 1) {
            target = FrameSetWlMethod1;
        } else {
            haveTarget = false;
        }
    } else if (cur == FrameDevIPCfg1) {
        CopyDeviceSettings();
        target = FrameSetWlMethod1;
    } else if (cur == FrameSetWlMethod1) {
        if (GlobalVar.WlMethod == 0)
            target = FrameWPSMethod1;
        else if (GlobalVar.WlMethod == 1)
            target = FrameWlProfile1;
        else
            haveTarget = false;
    } else if (cur == FrameWlProfile1) {
        haveTarget = StepProfile(true);
        target = FrameSuccess1;
    } else if (cur == FrameWPSMethod1) {
        target = FrameSuccess1;
    } else if (cur == FrameSuccess1) {
        target = FrameSetupMethod1;
    } else {
        haveTarget = false;
    }
    if (haveTarget && target)
        SwitchPage(target, DIR_NEXT, param);
}

void TFormMain::GoBack(LPARAM param)
{
    TFrameBase* target = nullptr;
    bool haveTarget = true;
    TFrameBase* const cur = CurPage;
    if (cur == FrameLicense1 || cur == FrameTutorial1) {
        // Back on the first pages leaves the wizard; the launcher comes back.
        done(2);
        return;
    } else if (cur == FrameDevList1) {
        target = FrameTutorial1;
    } else if (cur == FramePassword1) {
        target = FrameDevList1;
    } else if (cur == FrameSetupMethod1) {
        target = FrameDevList1;
    } else if (cur == FrameDevIPCfg1) {
        target = FrameSetupMethod1;
    } else if (cur == FrameSetWlMethod1) {
        target = StaticAddressChosen() ? FrameDevIPCfg1 : FrameSetupMethod1;
    } else if (cur == FrameWlProfile1) {
        haveTarget = StepProfile(false);
        target = FrameSetWlMethod1;
    } else if (cur == FrameWPSMethod1) {
        target = FrameSetWlMethod1;
    } else if (cur == FrameSuccess1) {
        target = FrameSetupMethod1;
    } else {
        haveTarget = false;
    }
    if (haveTarget && target)
        SwitchPage(target, DIR_BACK, param);
}

bool TFormMain::SwitchPage(TFrameBase* target, int direction, LPARAM param)
{
    if (target == CurPage)
        return true;
    if (CurPage && !CurPage->CanLeavePage(target, direction, param))
        return false;
    if (target && !target->CanEnterPage(CurPage, direction, param))
        return false;
    TFrameBase* const former = CurPage;
    if (former) {
        former->hide();
        former->PageHidden(target, direction, param);
    }
    if (target) {
        target->show();
        target->PageShown(former, direction, param);
    }
    CurPage = target;
    return true;
}
