#pragma once
// The device list page: searches the LAN and lets the user choose the access point to set up.

#include "app/gui/Uframebase.h"
#include "app/core/Uglobalvar.h"

#include <QList>
#include <QTimer>

class QGroupBox;
class QLabel;
class TImage;
class TPaintPanel;
class TSortListView;
class TTrifaceBtn;

class TFrameDevList : public TFrameBase
{
    Q_OBJECT

public:
    explicit TFrameDevList(QWidget* parent = nullptr);

    TImage* ImgBG;
    QGroupBox* GBoxDevList;
    QLabel* LbDevListInfo;
    TSortListView* LvDevList;
    TTrifaceBtn* BtnRefresh;
    TPaintPanel* PlSearch;
    TTrifaceBtn* BtnExit;
    TTrifaceBtn* BtnBack;
    TTrifaceBtn* BtnCfg;
    QTimer* TimerSearch;

    void InitPage() override;
    void ReleasePage() override;
    bool CanEnterPage(TFrameBase* from, int direction, LPARAM param) override;

    // The device record of each row, in row order.
    const QList<DEV_INFO>& Devices() const { return m_devices; }

protected:
    bool AppMessage(CAppMessage* message) override;

private:
    void ClearList();
    void BtnRefreshClick();
    void TimerSearchTimer();
    void LvDevListSelectItem();
    void BtnCfgClick();

    QList<DEV_INFO> m_devices;
};
