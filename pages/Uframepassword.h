#pragma once
// The login page: the device's administrator password, then the login and a first read of the
// device's settings, so the following pages start from what the device holds.

#include "app/gui/Uframebase.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class TFormProgress;
class TImage;
class TTrifaceBtn;

class TFramePassword : public TFrameBase
{
    Q_OBJECT

public:
    explicit TFramePassword(QWidget* parent = nullptr);

    TImage* ImgBG;
    QGroupBox* GBoxPassword;
    QLabel* LbPassword;
    QLineEdit* EdtPassword;
    QLabel* LbInfo1;
    TTrifaceBtn* BtnExit;
    TTrifaceBtn* BtnBack;
    TTrifaceBtn* BtnLogin;

    void InitPage() override;
    bool CanEnterPage(TFrameBase* from, int direction, LPARAM param) override;
    void PageShown(TFrameBase* from, int direction, LPARAM param) override;

protected:
    bool AppMessage(CAppMessage* message) override;

private:
    void BtnLoginClick();

    TFormProgress* m_progress = nullptr;
};
