#pragma once
// Last page of the wireless profile: the settings about to be applied, saved to a text file or
// printed on request, and sent to the device on Next. The printout and the "Save QR code" picture
// carry a Wi-Fi QR code a phone scans to join the new network.

#include "app/gui/Uframebase.h"
#include "pages/Usettingschange.h"

#include <QList>
#include <QPair>

class QGroupBox;
class QLabel;
class TImage;
class TTrifaceBtn;

class TFrameWlProfConfirm : public TFrameBase
{
    Q_OBJECT

public:
    explicit TFrameWlProfConfirm(QWidget* parent = nullptr);

    TImage* ImgBG;
    QGroupBox* GBoxConfirm;
    QLabel* LbNetworkInfo;
    QLabel* LbIP;
    QLabel* LblIP;
    QLabel* LbMask;
    QLabel* LblMask;
    QLabel* LbGateway;
    QLabel* LblGateway;
    QLabel* LbWirelessInfo;
    QLabel* LbSSID;
    QLabel* LblSSID;
    QLabel* LbSecurity;
    QLabel* LblSecurity;
    QLabel* LbInfo1;
    QLabel* LblInfo1;
    QLabel* LbInfo2;
    QLabel* LblInfo2;
    QLabel* LbInfo3;
    QLabel* LblInfo3;
    QLabel* LbComfirmMsg;
    TTrifaceBtn* BtnSave;
    TTrifaceBtn* BtnPrint;
    TTrifaceBtn* BtnSaveQR;
    TTrifaceBtn* BtnExit;
    TTrifaceBtn* BtnBack;
    TTrifaceBtn* BtnNext;

    void InitPage() override;
    bool CanEnterPage(TFrameBase* from, int direction, LPARAM param) override;

    // The sheet as saved and printed: a heading, then caption and value pairs, another heading,
    // and its pairs (the key rows only where their caption is not empty).
    struct Sheet
    {
        QString networkHeading;
        QList<QPair<QString, QString>> network;
        QString wirelessHeading;
        QList<QPair<QString, QString>> wireless;
    };
    Sheet SettingsSheet() const;
    // The saved file's bytes: CR LF line ends, the program's 8-bit text.
    QByteArray SettingsFileText() const;
    // What the QR code carries: the new profile's name, security and key in the Wi-Fi join format.
    QString WifiPayload() const;

protected:
    bool AppMessage(CAppMessage* message) override;

private:
    void FillLabels();
    void BtnNextClick();
    void BtnSaveClick();
    void BtnPrintClick();
    void BtnSaveQRClick();
    QString SSIDText() const;

    SettingsChange m_change;
    QString m_ssid; // the whole name; the label may show it shortened
};
