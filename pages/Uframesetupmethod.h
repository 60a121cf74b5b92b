#pragma once
// The setup-method page: the device's current LAN address as read at login, and the choice of
// how the device gets its address. Dynamic is applied at once; Static goes on to the address page.

#include "app/gui/Uframebase.h"
#include "pages/Usettingschange.h"

class QGroupBox;
class QLabel;
class QRadioButton;
class TImage;
class TTrifaceBtn;

class TFrameSetupMethod : public TFrameBase
{
    Q_OBJECT

public:
    explicit TFrameSetupMethod(QWidget* parent = nullptr);

    TImage* ImgBG;
    QGroupBox* GBoxSetupMethod;
    QLabel* LbCurrentIP;
    QLabel* LbIP;
    QLabel* LblIP;
    QLabel* LbMask;
    QLabel* LblMask;
    QLabel* LbGateway;
    QLabel* LblGateway;
    QRadioButton* RBtnSetIPDHCP;
    QLabel* LbDHCPInfo;
    QRadioButton* RBtnSetIP;
    QLabel* LbSetIPInfo;
    QRadioButton* RBtnSetWireless;
    QRadioButton* RBtnWebUI;
    QRadioButton* RBtnSetAdvance;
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
    void BtnBackClick();
    // Switches the device to an automatic address; true when it already has one or took the change.
    bool ApplyDHCP();

    SettingsChange m_change;
};
