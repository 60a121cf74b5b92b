#pragma once
// The small modal wait window every page shows while it talks to the device. The page's start
// routine runs on the first tick; the page ends the wait with 1 (success) or 2 (failure) from its
// message handler, and the window gives up with 2 after 1 + 1500 ticks of 200 ms.

#include <QDialog>
#include <QTimer>

#include <functional>

class QLabel;
class QProgressBar;
class TImage;

class TFormProgress : public QDialog
{
    Q_OBJECT

public:
    explicit TFormProgress(QWidget* parent = nullptr);

    std::function<void()> OnStart;

    TImage* ImgBG;
    QLabel* LbWait;
    QProgressBar* ProgressBar1;
    QTimer* TimerProc;

    // Places the window over the form holding the page (or the main window) and runs it modally.
    // Returns the modal result: 1, 2, or 0 when showing it failed.
    int Execute(QWidget* page);

    // The caller ends the wait: 1 success, 2 failure.
    void SetModalResult(int result);
    // Ticks counted since the window was shown (the first tick runs the start routine).
    int TickCount() const { return m_tick; }

    static constexpr int TickInterval = 200;
    static constexpr int TickLimit = 1500;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void TimerProcTimer();

    int m_tick = 0;
    bool m_ending = false;
};
