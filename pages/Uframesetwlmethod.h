#pragma once
// The wireless method page: a wireless profile typed by hand, or Wi-Fi Protected Setup. It sends
// nothing; the wizard reads the choice when it picks the next page.

#include "app/gui/Uframebase.h"

class QGroupBox;
class QLabel;
class QRadioButton;
class TImage;
class TTrifaceBtn;

class TFrameSetWlMethod : public TFrameBase
{
    Q_OBJECT

public:
    explicit TFrameSetWlMethod(QWidget* parent = nullptr);

    TImage* ImgBG;
    QGroupBox* GBoxSetWlMethod;
    QLabel* LbSetWlInfo;
    QRadioButton* RBtnManual;
    QRadioButton* RBtnWPS;
    QLabel* LbSetWlMsg;
    QLabel* LbClickNext;
    TTrifaceBtn* BtnExit;
    TTrifaceBtn* BtnBack;
    TTrifaceBtn* BtnNext;

    void InitPage() override;
    bool CanEnterPage(TFrameBase* from, int direction, LPARAM param) override;

private:
    void BtnNextClick();
};
