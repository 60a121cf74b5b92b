#pragma once
// The wizard window: borderless, skinned, hosting every page at (0, 104) and showing one at a
// time. It alone chooses the next page; engine messages go to the page now shown.

#include "app/gui/Uframebase.h"

#include <QDialog>

class TImage;
class TFrameDevList;
class TFrameLicense;
class TFrameTutorial;
class TFrameSuccess;

class TFormMain : public QDialog
{
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    TImage* ImgBG = nullptr;
    TFrameDevList* FrameDevList1 = nullptr;
    TFrameLicense* FrameLicense1 = nullptr;
    TFrameTutorial* FrameTutorial1 = nullptr;
    TFrameBase* FramePassword1 = nullptr;
    TFrameBase* FrameSetupMethod1 = nullptr;
    TFrameBase* FrameDevIPCfg1 = nullptr;
    TFrameBase* FrameWlProfile1 = nullptr;
    TFrameBase* FrameSetWlMethod1 = nullptr;
    TFrameBase* FrameWPSMethod1 = nullptr;
    TFrameSuccess* FrameSuccess1 = nullptr;
    TFrameBase* CurPage = nullptr;

    // Every page in creation order (the order of InitPage and ReleasePage).
    QList<TFrameBase*> Pages() const { return m_pages; }

    bool SwitchPage(TFrameBase* target, int direction, LPARAM param);
    void GoNext(LPARAM param);
    void GoBack(LPARAM param);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void WizardCommand(WPARAM command, LPARAM param);
    void CopyDeviceSettings();
    bool StaticAddressChosen() const;
    bool StepProfile(bool forward);
    template <class Page>
    Page* addPage(const char* name);

    QList<TFrameBase*> m_pages;
    bool m_released = false;
};

extern TFormMain* FormMain;
