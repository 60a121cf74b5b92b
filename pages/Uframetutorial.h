#pragma once
// The second page: one picture showing how to connect the access point.

#include "app/gui/Uframebase.h"

class TImage;
class TTrifaceBtn;

class TFrameTutorial : public TFrameBase
{
    Q_OBJECT

public:
    explicit TFrameTutorial(QWidget* parent = nullptr);

    TImage* ImgBG;
    TImage* ImgTutorial;
    TTrifaceBtn* BtnExit;
    TTrifaceBtn* BtnBack;
    TTrifaceBtn* BtnNext;

    void InitPage() override;
    bool CanEnterPage(TFrameBase* from, int direction, LPARAM param) override;
};
