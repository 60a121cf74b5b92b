/*
 * Declares the SSID page: its widgets as public fields, the overrides that load the name on
 * forward entry and focus its field, and the private Next handler that checks and stores the name.
 */
#pragma once
// First page of the wireless profile: the network name.

#include "app/gui/Uframebase.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class TImage;
class TTrifaceBtn;

class TFrameWlProfSSID : public TFrameBase
{
    Q_OBJECT

public:
    explicit TFrameWlProfSSID(QWidget* parent = nullptr);

    TImage* ImgBG;
    QGroupBox* GBoxSSID;
    QLabel* LbSSID;
    QLineEdit* EdtSSID;
    TTrifaceBtn* BtnExit;
    TTrifaceBtn* BtnBack;
    TTrifaceBtn* BtnNext;

    void InitPage() override;
    bool CanEnterPage(TFrameBase* from, int direction, LPARAM param) override;
    void PageShown(TFrameBase* from, int direction, LPARAM param) override;

private:
    void BtnNextClick();
};
