/*
 * Declares the page's widgets as public fields set up by the constructor; the overrides load the
 * stored profile on forward entry and put focus in the key field, and the private Next handler
 * checks and stores it.
 */
#pragma once
// The WPA pre-shared key page of the wireless profile: WPA mode, pass phrase and cipher.

#include "app/gui/Uframebase.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TImage;
class TTrifaceBtn;

class TFrameWlProfPSK : public TFrameBase
{
    Q_OBJECT

public:
    explicit TFrameWlProfPSK(QWidget* parent = nullptr);

    TImage* ImgBG;
    QGroupBox* GBoxPSK;
    QLabel* LbWPAMode;
    QComboBox* CmbWPAMode;
    QLabel* LbPassphrase;
    QLineEdit* EdtPassphrase;
    QLabel* LbCipher;
    QComboBox* CmbCipher;
    TTrifaceBtn* BtnExit;
    TTrifaceBtn* BtnBack;
    TTrifaceBtn* BtnNext;

    void InitPage() override;
    bool CanEnterPage(TFrameBase* from, int direction, LPARAM param) override;
    void PageShown(TFrameBase* from, int direction, LPARAM param) override;

private:
    void BtnNextClick();
};
