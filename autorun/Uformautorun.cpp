/*
 * The launcher window: borderless and skinned, with four picture buttons, a hidden support-bundle
 * button and a timer. Setup Wizard hides the launcher and runs the wizard modally; a result of 1
 * ends the program, and any other result shows the launcher again. Wizard and engine messages that
 * arrive here are passed on to the wizard, and its result is handed back. The user-guide button
 * can start a reader installer, then poll through the timer and an asynchronous window search
 * until the installer's window is gone, and then open the guide again.
 */
#include "autorun/Uformautorun.h"

#include "app/wizard/Uformmain.h"
#include "app/gui/Uformres.h"
#include "app/core/Uglobalvar.h"
#include "controls/Uimage.h"
#include "app/gui/Uloaders.h"
#include "app/core/Umessages.h"
#include "app/gui/Uowner.h"
#include "app/core/Uplatform.h"
#include "app/core/Utiming.h"
#include "app/core/Udebug.h"
#include "app/core/Uthreadini.h"
#include "app/gui/Udialogs.h"
#include "app/core/Umsgbox.h"
#include "protocol/Usupportbundle.h"
#include "pages/Upagekit.h"
#include "controls/Utrifacebtn.h"

#include <QApplication>
#include <QFileInfo>
#include <QUrl>
#include <QGuiApplication>
#include <QScreen>

TFormAutorun* FormAutorun = nullptr;

namespace {
// The first wait after the installer starts, followed by the shorter poll used while its window is
// still seen.
constexpr int kWatchFirst = 10000;
constexpr int kWatchWhileInstalling = 1000;

// The buttons carry no caption, only their pictures: a screen reader names them by what they do.
TTrifaceBtn* createButton(QWidget* parent, const char* name, const char* face, const QRect& bounds,
                          const QString& role, const QString& description)
{
    // The face the skin gives it below: the same picture then, so the button is shaped once.
    const QString image = QString::fromLatin1(face);
    // With no skin loaded, the built-in picture of the same face is used, so the button still gets
    // its shape.
    TTrifaceBtn* button = CreateShapedButton(parent, name, FormRes ? FormRes->Image(image) : TFormRes::BuiltInImage(image), bounds);
    button->setAccessibleName(role);
    button->setAccessibleDescription(description);
    return button;
}

// The launcher's buttons show their active picture both under the pointer and while pressed.
void skinButton(TTrifaceBtn* button, const char* normal, const char* active)
{
    // The same picture is passed for both the hover face and the pressed face.
    const QString down = QString::fromLatin1(active);
    SkinButton(button, QString::fromLatin1(normal), down, down);
}
} // namespace

TFormAutorun::TFormAutorun(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    FormAutorun = this;
    setObjectName(QStringLiteral("FormAutorun"));
    // This comes before any control is created, so the buttons and the timer are recorded in
    // creation order.
    MarkOwner(this);
    // Closing this window while it is shown can end the event loop; BtnExitClick relies on this.
    setAttribute(Qt::WA_QuitOnClose, true);

    ImgBG = new TImage(this);
    ImgBG->setObjectName(QStringLiteral("ImgBG"));
    ImgBG->setGeometry(0, 0, 551, 407);
    ImgBG->setAutoSize(true);
    ImgBG->setDragsWindow(true);
    BtnSetupWizard = createButton(this, "BtnSetupWizard", "ImgBtnSetupWizardN", QRect(335, 89, 193, 39),
                                  QStringLiteral("Setup Wizard"), QStringLiteral("Sets up the access point step by step"));
    BtnUG = createButton(this, "BtnUG", "ImgBtnUGN", QRect(335, 134, 193, 39), QStringLiteral("User Guide"),
                         QStringLiteral("Opens the user guide"));
    BtnProductReg = createButton(this, "BtnProductReg", "ImgBtnProductRegN", QRect(335, 181, 193, 39),
                                 QStringLiteral("Product Registration"), QStringLiteral("Opens the product registration"));
    BtnExit = createButton(this, "BtnExit", "ImgBtnExitN", QRect(335, 228, 193, 39), QStringLiteral("Exit"),
                           QStringLiteral("Closes this program"));
    BtnSupportBundle = CreatePageButton(this, "BtnSupportBundle", QStringLiteral("Support Bundle"), QRect(335, 275, 85, 21));
    BtnSupportBundle->hide();
    // The tab chain links only the four picture buttons; the hidden support-bundle button is left
    // out of it.
    setTabOrder(BtnSetupWizard, BtnUG);
    setTabOrder(BtnUG, BtnProductReg);
    setTabOrder(BtnProductReg, BtnExit);
    TimerInstAcrobat = new QTimer(this);
    TimerInstAcrobat->setObjectName(QStringLiteral("TimerInstAcrobat"));
    // This is only a starting value: BtnUGClick sets the interval again before it starts the
    // timer.
    Timing::setInterval(*TimerInstAcrobat, 2000);

    connect(BtnSetupWizard, &QAbstractButton::clicked, this, &TFormAutorun::BtnSetupWizardClick);
    connect(BtnUG, &QAbstractButton::clicked, this, &TFormAutorun::BtnUGClick);
    connect(BtnProductReg, &QAbstractButton::clicked, this, &TFormAutorun::BtnProductRegClick);
    connect(BtnExit, &QAbstractButton::clicked, this, &TFormAutorun::BtnExitClick);
    connect(BtnSupportBundle, &QAbstractButton::clicked, this, &TFormAutorun::BtnSupportBundleClick);
    connect(TimerInstAcrobat, &QTimer::timeout, this, &TFormAutorun::TimerInstAcrobatTimer);

    resize(551, 407);
    FormCreate();
}

void TFormAutorun::FormCreate()
{
    setWindowTitle(GlobalVar.AppTitle);
    LoadTexts(this, QStringLiteral("FormAutorun"));
    if (FormRes) {
        // The launcher is shown as soon as the other windows are built: its background is decoded
        // on a worker thread meanwhile, and taken when the launcher is shown.
        const QString background = QStringLiteral("ImgBGAutorun");
        // The prefetch is requested before ShowSkinPicture, so the decode is already under way
        // when the picture is taken.
        FormRes->Prefetch(background);
        ShowSkinPicture(ImgBG, background, FormRes->ImageSize(background));
    }
    skinButton(BtnSetupWizard, "ImgBtnSetupWizardN", "ImgBtnSetupWizardD");
    skinButton(BtnUG, "ImgBtnUGN", "ImgBtnUGD");
    skinButton(BtnProductReg, "ImgBtnProductRegN", "ImgBtnProductRegD");
    skinButton(BtnExit, "ImgBtnExitN", "ImgBtnExitD");
    ApplyButtonSkin(BtnSupportBundle);
    // The window takes the size of its background, which autosizes to the skin picture.
    setFixedSize(ImgBG->size());
    LoadLayout(this, QStringLiteral("FormAutorun"));
}

void TFormAutorun::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window is centred only on its first show; later shows keep wherever the user dragged it.
    if (!m_placed) {
        m_placed = true;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    activateWindow();
}

bool TFormAutorun::event(QEvent* event)
{
    if (CAppMessage* message = CAppMessage::from(event)) {
        switch (message->msg) {
        case UM_WIZARD_CMD:
        case UM_UDP_RESULT:
        case UM_UDP_TIMEOUT:
        case UM_UDP_EVENT:
            // Passed on at once, whether the wizard is shown or hidden.
            message->result = SendAppMessage(FormMain, message->msg, message->wParam, message->lParam);
            break;
        default:
            break;
        }
        return true;
    }
    return QWidget::event(event);
}

void TFormAutorun::BtnSetupWizardClick()
{
    if (!FormMain)
        return;
    hide();
    // exec runs a nested event loop while the launcher is hidden. Result 1 comes from the
    // confirmed Exit; 2 comes from Back on the first pages or from a window close.
    const int result = FormMain->exec();
    if (result == 1) {
        close();
        // The launcher is hidden, so closing it does not end the event loop by itself.
        QCoreApplication::quit();
        return;
    }
    show();
}

void TFormAutorun::BtnUGClick()
{
    // Result 2 reports a missing guide file. Result 3 offers to install the reader, but only while
    // no watch is already running. Any other result needs nothing more here.
    const int result = GlobalVar.OpenUserGuide();
    if (result == 2) {
        ShowMessageBox(Msg::ER_FILE_UG);
    } else if (result == 3 && !TimerInstAcrobat->isActive()) {
        if (ShowMessageBox(Msg::MSG_InstAcrobat) == IDYES) {
            if (!GlobalVar.AcrobatReaderPath.isEmpty() && Shell().startProgram(GlobalVar.AcrobatReaderPath)) {
                // The first check comes after the longer wait, giving the installer time to open
                // its window.
                Timing::setInterval(*TimerInstAcrobat, kWatchFirst);
                TimerInstAcrobat->start();
            } else {
                ShowMessageBox(Msg::ER_FILE_Acrobat);
            }
        }
    }
}

void TFormAutorun::TimerInstAcrobatTimer()
{
    // The look for the installer's window runs beside the event loop; a tick that comes while the
    // last look is still out waits for its answer instead of asking again.
    if (m_watchAsking)
        return;
    m_watchAsking = true;
    Shell().findTopLevelWindow(GlobalVar.AcrobatReaderTitle, this, [this](bool found) {
        m_watchAsking = false;
        InstallerWatchAnswer(found);
    });
}

// An answer that arrives after the timer has stopped is ignored. A found window switches to the
// short interval but leaves the miss count as it is, so misses add up over the whole watch. Misses
// 0, 1 and 2 keep polling; the miss with seen at 3 stops the timer, resets the count and opens the
// guide again.
void TFormAutorun::InstallerWatchAnswer(bool installerWindowFound)
{
    if (!TimerInstAcrobat->isActive())
        return;
    if (installerWindowFound) {
        Timing::setInterval(*TimerInstAcrobat, kWatchWhileInstalling);
        return;
    }
    const int seen = m_watchCount++;
    if (seen >= 3) {
        TimerInstAcrobat->stop();
        m_watchCount = 0;
        GlobalVar.OpenUserGuide();
    }
}

void TFormAutorun::BtnProductRegClick()
{
    QString target = GlobalVar.ReadString(QStringLiteral("Product"), QStringLiteral("ProductReg"), QString());
    if (target.isEmpty())
        return;
    // An address is opened as it is; a file named relative to the program is found beside it.
    const bool isAddress = QUrl(target).scheme().size() > 1;
    // A relative name is prefixed with ExeDir only when that file exists there; otherwise it is
    // opened as it was given.
    if (!isAddress && QFileInfo(target).isRelative() && QFileInfo::exists(GlobalVar.ExeDir + target))
        target = GlobalVar.ExeDir + target;
    Shell().openDocument(target);
}

void TFormAutorun::BtnExitClick()
{
    // Thanks to WA_QuitOnClose, closing the shown launcher ends the program.
    close();
}

void TFormAutorun::BtnSupportBundleClick()
{
    const QString fileName = FileDialog::getSaveFileName(this, QStringLiteral("Zip File(*.zip)"), QStringLiteral("zip"));
    if (fileName.isEmpty())
        return;
    // The bundle is named after the settings file's base name, or after a fixed name when no
    // settings file is loaded.
    const QString program = GlobalVar.Ini ? QFileInfo(GlobalVar.Ini->FileName()).completeBaseName() : QStringLiteral("QLMSetup");
    QString reason;
    // On success the file is only logged. On failure the reason is both logged and shown to the
    // user.
    if (SupportBundle::Write(fileName, SupportBundle::ForThisRun(program), reason)) {
        LogPrintf("TFormAutorun::BtnSupportBundleClick() %s", qPrintable(fileName));
        return;
    }
    LogPrintf("TFormAutorun::BtnSupportBundleClick() FAIL %s: %s", qPrintable(fileName), qPrintable(reason));
    AppMessageBox(QStringLiteral("Unable to save the support bundle.\n\n%1\n%2").arg(fileName, reason), GlobalVar.MsgTitle, MB_OK | MB_ICONERROR);
}
