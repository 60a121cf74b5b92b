/*
 * Runs a frameless, modal wait dialog whose progress bar cycles on a timer while a start routine
 * does its work. Showing the window resets the tick count and starts the timer. The first tick
 * stops the timer, runs OnStart, and restarts the timer only if the wait is still open. Later
 * ticks count toward TickLimit, and past it the window ends itself with 2. SetModalResult is the
 * only code that sets m_ending, and closeEvent refuses any close until it is set.
 */
#include "pages/Uformprogress.h"

#include "app/core/Udebug.h"
#include "app/gui/Uformres.h"
#include "pages/Upagekit.h"
#include "app/core/Uglobalvar.h"
#include "controls/Uimage.h"
#include "app/gui/Uloaders.h"
#include "app/core/Umessages.h"
#include "app/gui/Uowner.h"
#include "app/core/Utiming.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QProgressBar>

TFormProgress::TFormProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormProgress"));
    MarkOwner(this);
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    ImgBG = new TImage(this);
    ImgBG->setObjectName(QStringLiteral("ImgBG"));
    ImgBG->setGeometry(0, 0, 190, 50);
    ImgBG->setAutoSize(true);
    LbWait = new QLabel(QStringLiteral("LbWait"), this);
    LbWait->setObjectName(QStringLiteral("LbWait"));
    LbWait->setGeometry(20, 8, 150, 13);
    QFont bold(QStringLiteral("Tahoma"));
    bold.setPixelSize(11);
    bold.setBold(true);
    LbWait->setFont(bold);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(20, 25, 150, 17);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    TimerProc = new QTimer(this);
    TimerProc->setObjectName(QStringLiteral("TimerProc"));
    Timing::setInterval(*TimerProc, TickInterval);
    connect(TimerProc, &QTimer::timeout, this, &TFormProgress::TimerProcTimer);

    resize(190, 50);
    FormCreate();
}

void TFormProgress::FormCreate()
{
    setWindowTitle(GlobalVar.AppTitle);
    LoadTexts(this, QStringLiteral("FormProgress"));
    if (FormRes)
        ShowSkinPicture(ImgBG, QStringLiteral("ImgBGProgress"), FormRes->ImageSize(QStringLiteral("ImgBGProgress")));
    // Falls back to 190 by 50 when the skin gave the image no size, as when FormRes is null.
    setFixedSize(ImgBG->size().isEmpty() ? QSize(190, 50) : ImgBG->size());
    LoadLayout(this, QStringLiteral("FormProgress"));
}

int TFormProgress::Execute(QWidget* page)
{
    try {
        QWidget* form = page ? page->window() : nullptr;
        // A page outside any window, or one shown inside this dialog, centres the dialog over the
        // main window instead.
        if (!form || form == this)
            form = qobject_cast<QWidget*>(MainWindow());
        if (form) {
            // For example, a form at x 100 with width 600 puts this 190-wide dialog at x 100 +
            // (600 - 190) / 2 = 305.
            move(form->x() + (form->width() - width()) / 2, form->y() + (form->height() - height()) / 2);
        }
        // Reset so a reused dialog again refuses closes until SetModalResult runs.
        m_ending = false;
        // The guarded pointer turns null if that window is destroyed while exec runs.
        const QPointer<QWidget> over = form;
        const int result = exec();
        // The keyboard goes back to the window the wait stood over, also where no window manager
        // hands it back.
        if (over && over->isVisible())
            over->activateWindow();
        return result;
    } catch (const std::exception& error) {
        LogPrintf("TFormProgress::Execute() exception: %s", error.what());
        // Zero is neither success nor failure, so a caller can tell that the wait never ran.
        return 0;
    } catch (...) {
        LogPrintf("TFormProgress::Execute() exception");
        return 0;
    }
}

void TFormProgress::SetModalResult(int result)
{
    // Set first, so a start routine that ends the wait during the first tick keeps the timer from
    // being restarted.
    m_ending = true;
    TimerProc->stop();
    done(result);
}

void TFormProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Zero marks the next tick as the one that runs the start routine.
    m_tick = 0;
    TimerProc->start();
    activateWindow();
}

void TFormProgress::TimerProcTimer()
{
    const int next = ProgressBar1->value() + 1;
    // The bar wraps from 100 back to 0, so it cycles through 101 values.
    ProgressBar1->setValue(next > ProgressBar1->maximum() ? ProgressBar1->minimum() : next);
    if (m_tick == 0) {
        // Stopped so that no further tick arrives while the start routine runs.
        TimerProc->stop();
        m_tick = 1;
        if (OnStart)
            OnStart();
        // The start routine may already have ended the wait.
        if (!m_ending && isVisible())
            TimerProc->start();
        return;
    }
    ++m_tick;
    // After the start tick m_tick is 1, so the wait ends on the 1500th tick after it, when m_tick
    // reaches 1501.
    if (m_tick > TickLimit)
        SetModalResult(2);
}

void TFormProgress::keyPressEvent(QKeyEvent* event)
{
    // The wait cannot be cut short from the keyboard: no Escape, no Alt+F4.
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier))) {
        // Accepted, so the key goes no further than this dialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormProgress::closeEvent(QCloseEvent* event)
{
    // Only the caller's result or the window's own limit ends the wait.
    if (!m_ending)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
