#pragma once
// The wireless profile: a small wizard inside the wizard. It holds the SSID, security, key and
// confirmation pages, shows one at a time with the same page protocol as the wizard window, and
// passes the engine's messages to the page it shows.

#include "app/gui/Uframebase.h"

class TFrameWlProfSSID;
class TFrameWlProfSecurity;
class TFrameWlProfWEP;
class TFrameWlProfPSK;
class TFrameWlProfConfirm;

class TFrameWlProfile : public TFrameBase
{
    Q_OBJECT

public:
    explicit TFrameWlProfile(QWidget* parent = nullptr);

    TFrameWlProfSSID* FrameWlProfSSID1;
    TFrameWlProfSecurity* FrameWlProfSecurity1;
    TFrameWlProfWEP* FrameWlProfWEP1;
    TFrameWlProfPSK* FrameWlProfPSK1;
    TFrameWlProfConfirm* FrameWlProfConfirm1;
    TFrameBase* CurSubPage = nullptr;

    // The sub-pages in creation order.
    QList<TFrameBase*> SubPages() const;

    void InitPage() override;
    void ReleasePage() override;
    bool CanEnterPage(TFrameBase* from, int direction, LPARAM param) override;
    void PageShown(TFrameBase* from, int direction, LPARAM param) override;

    // Moves inside the profile: true when the wizard must leave the container in that direction.
    bool Step(bool forward);
    bool ShowSubPage(TFrameBase* target, int direction);

protected:
    bool AppMessage(CAppMessage* message) override;
};
