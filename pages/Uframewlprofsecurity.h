/*
 * Declares the security mode page; its Next handler stores the chosen mode, which the profile
 * container reads to pick the key page or the confirmation.
 */
#pragma once
// Second page of the wireless profile: the security mode.

#include "app/gui/Uframebase.h"

class QComboBox;
class QGroupBox;
class QLabel;
class TImage;
class TTrifaceBtn;

class TFrameWlProfSecurity : public TFrameBase
{
    Q_OBJECT

public:
    explicit TFrameWlProfSecurity(QWidget* parent = nullptr);

    TImage* ImgBG;
    QGroupBox* GBoxSecurity;
    QLabel* LbSecurity;
    QComboBox* CmbSecurity;
    TTrifaceBtn* BtnExit;
    TTrifaceBtn* BtnBack;
    TTrifaceBtn* BtnNext;

    void InitPage() override;
    bool CanEnterPage(TFrameBase* from, int direction, LPARAM param) override;

private:
    void BtnNextClick();
};
