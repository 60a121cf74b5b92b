#pragma once
// Base of every wizard page. The wizard window alone switches pages; it asks the page being left
// and the page being entered, through the operations below, whether the switch may happen.

#include "app/core/Umessages.h"

#include <QFrame>

enum : int {
    DIR_NEXT = 0,
    DIR_BACK = 1,
};

class TFrameBase : public QFrame
{
    Q_OBJECT

public:
    explicit TFrameBase(QWidget* parent = nullptr);

    // The page from which this page was last entered forward, or none.
    TFrameBase* PrevPage = nullptr;

    // Applies the page's texts from the settings section named after the page's class.
    virtual void InitPage();
    virtual void ReleasePage();
    virtual bool CanEnterPage(TFrameBase* from, int direction, LPARAM param);
    virtual void PageShown(TFrameBase* from, int direction, LPARAM param);
    virtual bool CanLeavePage(TFrameBase* to, int direction, LPARAM param);
    virtual void PageHidden(TFrameBase* to, int direction, LPARAM param);

    // The page's class name, which names its settings section.
    QString ClassName() const;

    // Asks the wizard to move on, back, or to confirm the exit.
    static void PostWizardCmd(int command, LPARAM param = 0);

protected:
    // Messages delivered to the page (engine results and the like); true when handled.
    virtual bool AppMessage(CAppMessage* message);
    bool event(QEvent* event) override;
};
