/*
 * Declares the closing page: a constructor and an InitPage override, with its widgets held as
 * public pointers.
 */
#pragma once
// The last page of both wireless paths.

#include "app/gui/Uframebase.h"

class QGroupBox;
class QLabel;
class TImage;
class TTrifaceBtn;

class TFrameSuccess : public TFrameBase
{
    Q_OBJECT

public:
    explicit TFrameSuccess(QWidget* parent = nullptr);

    TImage* ImgBG;
    QGroupBox* GBoxSuccess;
    QLabel* LbSuccess1;
    QLabel* LbSuccess2;
    TTrifaceBtn* BtnExit;
    TTrifaceBtn* BtnBack;
    TTrifaceBtn* BtnNext;

    void InitPage() override;
};
