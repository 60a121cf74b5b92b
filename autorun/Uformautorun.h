#pragma once
// The launcher: the program's main window. It starts the wizard modally, opens the user guide
// (offering the PDF reader installer when nothing can open it) and the product registration, and
// passes the wizard commands and engine messages posted to the main window on to the wizard.

#include <QTimer>
#include <QWidget>

class TImage;
class TTrifaceBtn;

class TFormAutorun : public QWidget
{
    Q_OBJECT

public:
    explicit TFormAutorun(QWidget* parent = nullptr);

    TImage* ImgBG;
    TTrifaceBtn* BtnSetupWizard;
    TTrifaceBtn* BtnUG;
    TTrifaceBtn* BtnProductReg;
    TTrifaceBtn* BtnExit;
    // Saves the support bundle; hidden unless the layout settings show it.
    TTrifaceBtn* BtnSupportBundle;
    QTimer* TimerInstAcrobat;

    // Ticks of the installer watch without the installer's window.
    int InstallerWatchCount() const { return m_watchCount; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void BtnSetupWizardClick();
    void BtnUGClick();
    void BtnProductRegClick();
    void BtnExitClick();
    void BtnSupportBundleClick();
    void TimerInstAcrobatTimer();
    void InstallerWatchAnswer(bool installerWindowFound);

    int m_watchCount = 0;
    bool m_watchAsking = false;
    bool m_placed = false;
};

extern TFormAutorun* FormAutorun;
