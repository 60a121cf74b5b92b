#pragma once
// The address page: the static LAN address, mask and gateway the device shall keep. Next sends
// them only when they differ from what the device reported.

#include "app/gui/Uframebase.h"
#include "pages/Usettingschange.h"

class QGroupBox;
class QLabel;
class QRadioButton;
class TFrameIPEditRect;
class TImage;
class TTrifaceBtn;

class TFrameDevIPCfg : public TFrameBase
{
    Q_OBJECT

public:
    explicit TFrameDevIPCfg(QWidget* parent = nullptr);

    TImage* ImgBG;
    QGroupBox* GBoxCfg;
    QLabel* LbCfgInfo;
    QLabel* LbIP;
    TFrameIPEditRect* IPEditIP;
    QLabel* LbMask;
    TFrameIPEditRect* IPEditMask;
    QLabel* LbGateway;
    TFrameIPEditRect* IPEditGateway;
    QLabel* LbDNS1;
    TFrameIPEditRect* IPEditDNS1;
    QLabel* LbDNS2;
    TFrameIPEditRect* IPEditDNS2;
    QLabel* LbStaticIPInfo;
    QRadioButton* RBtnDHCP;
    QRadioButton* RBtnStatic;
    QLabel* LbClickNext;
    TTrifaceBtn* BtnExit;
    TTrifaceBtn* BtnBack;
    TTrifaceBtn* BtnNext;

    void InitPage() override;
    bool CanEnterPage(TFrameBase* from, int direction, LPARAM param) override;

protected:
    bool AppMessage(CAppMessage* message) override;

private:
    void BtnNextClick();
    void RBtnDHCPClick();
    void IPEditMaskEnter();
    // The address controls in the keyboard order of the page.
    QList<TFrameIPEditRect*> AddressControls() const;

    SettingsChange m_change;
};
