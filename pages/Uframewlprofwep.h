/*
 * Declares a wizard page built on TFrameBase, its widgets held as public pointers, overriding the
 * base hooks for first setup, the check before entry and the moment it is shown; two private
 * handlers serve the WEP list and the Next button.
 */
#pragma once
// The WEP key page of the wireless profile: key length, key and authentication.

#include "app/gui/Uframebase.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TImage;
class TTrifaceBtn;

class TFrameWlProfWEP : public TFrameBase
{
    Q_OBJECT

public:
    explicit TFrameWlProfWEP(QWidget* parent = nullptr);

    TImage* ImgBG;
    QGroupBox* GBoxWEP;
    QLabel* LbWEP;
    QComboBox* CmbWEP;
    QLabel* LbWEPKey;
    QLineEdit* EdtKey1;
    QLabel* LbAuthen;
    QComboBox* CmbAuthen;
    TTrifaceBtn* BtnExit;
    TTrifaceBtn* BtnBack;
    TTrifaceBtn* BtnNext;

    void InitPage() override;
    bool CanEnterPage(TFrameBase* from, int direction, LPARAM param) override;
    void PageShown(TFrameBase* from, int direction, LPARAM param) override;

private:
    void CmbWEPSelect();
    void BtnNextClick();
};
