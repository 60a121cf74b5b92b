#pragma once
// The WPS page: push button or the client's PIN. Next asks the device to start Wi-Fi Protected
// Setup and follows its status events under the progress window until it reports the outcome.

#include "app/gui/Uframebase.h"

#include <QTimer>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TFormProgress;
class TImage;
class TTrifaceBtn;

class TFrameWPSMethod : public TFrameBase
{
    Q_OBJECT

public:
    explicit TFrameWPSMethod(QWidget* parent = nullptr);

    TImage* ImgBG;
    QGroupBox* GBoxWPSMethod;
    QRadioButton* RBtnPBC;
    QLabel* LbPBCInfo;
    QRadioButton* RBtnPIN;
    QLabel* LbDevPIN;
    QLineEdit* EdtPIN;
    QLabel* LbPINInfo;
    QLabel* LbWPSMethodMsg;
    TTrifaceBtn* BtnExit;
    TTrifaceBtn* BtnBack;
    TTrifaceBtn* BtnNext;
    QTimer* TimerTimerout;

    void InitPage() override;
    bool CanEnterPage(TFrameBase* from, int direction, LPARAM param) override;

    // Tick count of the last "Start WSC Process" the device reported, program-wide and never
    // reset; 0 until one arrives.
    static quint32 StartTick;

protected:
    bool AppMessage(CAppMessage* message) override;

private:
    void RBtnPINClick();
    void BtnNextClick();
    void StartRoutine();
    void RecvWPSStatus(int status);
    void TimerTimeroutTimer();
    void EndProgress(int result);

    TFormProgress* m_progress = nullptr;
    bool m_firstAttempt = false;
    bool m_acceptStatus = false;
};
