#pragma once
// The program's windows in-process, as the entry creates them but without the protocol engine (no
// packets leave a GUI test): skin holder, launcher as main window, hidden wizard with its first page
// chosen. Settings come from a SettingsFixture folder.

#include "tests/common/FakeShell.h"
#include "tests/common/MessageBoxGuard.h"
#include "tests/common/SettingsFixture.h"
#include "autorun/Uformautorun.h"
#include "app/wizard/Uformmain.h"
#include "app/gui/Uformres.h"
#include "app/gui/Umessagebox.h"
#include "app/core/Umessages.h"
#include "app/core/Uplatform.h"
#include "app/core/Utiming.h"
#include "controls/Utrifacebtn.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <memory>

class ProgramFixture
{
public:
    explicit ProgramFixture(const QByteArray& ini, const QList<QPair<QString, QByteArray>>& files = {})
    {
        for (const auto& f : files)
            settings.writeFile(f.first, f.second);
        settings.load(ini);
        FormRes = new TFormRes(nullptr);
        FormRes->FormCreate();
        autorun = std::make_unique<TFormAutorun>();
        SetMainWindow(autorun.get());
        main = std::make_unique<TFormMain>();
        autorun->show();
        // The wizard's first Next (and any page that passes itself by) is handled by the loop.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }

    ~ProgramFixture()
    {
        main.reset();
        autorun.reset();
        delete FormRes;
        FormRes = nullptr;
        SetMainWindow(nullptr);
        Timing::setScale(1.0);
    }

    // Runs the wizard from the launcher; `inside` acts while the modal wizard is up and must end
    // it (through a page button). Returns when the modal run has ended.
    void runWizard(std::function<void()> inside)
    {
        // A test that fails inside must not leave the modal run waiting for ever.
        QTimer::singleShot(20000, main.get(), [this] {
            if (main->isVisible())
                main->done(99);
        });
        QTimer::singleShot(0, [inside] {
            QTRY_VERIFY(FormMain && FormMain->isVisible());
            inside();
        });
        autorun->BtnSetupWizard->click();
    }

    SettingsFixture settings;
    MessageBoxGuard messageBoxes;
    ScopedFakeShell shell;
    std::unique_ptr<TFormAutorun> autorun;
    std::unique_ptr<TFormMain> main;
};
