// The launcher: user guide with the PDF reader check and the installer watch, product
// registration, exit.

#include "tests/common/ProgramFixture.h"
#include "app/gui/Udialogs.h"
#include "controls/Utrifacebtn.h"

#include <QFile>
#include <QTemporaryDir>

#include <QSignalSpy>

namespace {
// Three keys are read from this section: the guide file, the installer file for the PDF reader and
// a window title. The tests below also depend on kGuide writing the guide file next to the
// settings.
const QByteArray kGuideIni = "[Product]\nUserGuide=Guide.pdf\nAcrobatReader=AdbeRdr.exe\nAcrobatReaderTitle=Reader Setup\n";
// Only the file's presence matters to these tests. A header line is enough, and the "file missing"
// row shows that a key naming an absent file is refused.
const QList<QPair<QString, QByteArray>> kGuide = {{QStringLiteral("Guide.pdf"), "%PDF-1.4\n"}};
} // namespace

// Each test builds its own ProgramFixture. Its shell double records what was opened or started.
// MessageBox takes queued answers and records each box shown, and takeShown returns that record
// and empties it.
class TestLauncher : public QObject
{
    Q_OBJECT

private slots:
    // Both rows must end alike: one box, and nothing handed to the shell, whether the key is
    // absent or names a file never written.
    void userGuideMissing_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("not configured") << QByteArray();
        QTest::newRow("file missing") << QByteArray("[Product]\nUserGuide=Nothing.pdf\n");
    }
    // The queued IDOK answers the single box. An empty fixture still shows the launcher, so BtnUG
    // can be clicked without a guide configured.
    void userGuideMissing()
    {
        QFETCH(QByteArray, ini);
        ProgramFixture fx(ini);
        MessageBox::setNextAnswer(IDOK);
        fx.autorun->BtnUG->click();
        QCOMPARE(MessageBox::takeShown(), QStringList{QStringLiteral("QLMSetup|Unable to open the user guide.|40")});
        QVERIFY(fx.shell.opened.isEmpty());
    }

    // With the default shell, which reports a program for the file, the guide is opened by its
    // full path: the settings directory joined to the configured name.
    void userGuideOpens()
    {
        ProgramFixture fx(kGuideIni, kGuide);
        fx.autorun->BtnUG->click();
        QVERIFY(MessageBox::takeShown().isEmpty());
        QCOMPARE(fx.shell.opened, QStringList{fx.settings.dir() + QStringLiteral("/Guide.pdf")});
    }

    // Traces the whole watch. The answer Yes starts the installer and a ten-second timer. While
    // the installer window is up, the timer looks every second. After four looks without the
    // window, the guide is opened.
    void noPdfViewerOffersTheInstallerAndWatchesIt()
    {
        ProgramFixture fx(kGuideIni, kGuide);
        Timing::setScale(0.01); // 10 s -> 100 ms, 1 s -> 10 ms
        fx.shell.hasProgram = false;
        MessageBox::setNextAnswer(IDYES);
        fx.autorun->BtnUG->click();
        QCOMPARE(MessageBox::takeShown(),
                 QStringList{QStringLiteral("QLMSetup|Acrobat Reader is not installed. Would you like to install it now?|4")});
        // The installer is started as a program; nothing was opened as a document.
        QCOMPARE(fx.shell.started, QStringList{fx.settings.dir() + QStringLiteral("/AdbeRdr.exe")});
        QVERIFY(fx.shell.opened.isEmpty());
        QVERIFY(fx.autorun->TimerInstAcrobat->isActive());
        // Timing::ms applies the same scale, so this expects 10000 ms scaled down to 100 ms.
        QCOMPARE(fx.autorun->TimerInstAcrobat->interval(), Timing::ms(10000));

        // A second press while the watch runs, still without a viewer, shows nothing.
        fx.autorun->BtnUG->click();
        QVERIFY(MessageBox::takeShown().isEmpty());

        // The installer's window is up: the watch looks every second and does not count.
        fx.shell.installerWindow = true;
        // QTRY is needed because the interval changes only when the next tick finds the window.
        QTRY_COMPARE(fx.autorun->TimerInstAcrobat->interval(), Timing::ms(1000));
        QCOMPARE(fx.autorun->InstallerWatchCount(), 0);

        // Installed: the fourth tick without the window opens the guide, with no message.
        fx.shell.hasProgram = true;
        // Queries are counted from here, since earlier ticks already asked while the window was
        // up.
        const int queriesBefore = fx.shell.windowQueries;
        fx.shell.installerWindow = false;
        QTRY_VERIFY(!fx.autorun->TimerInstAcrobat->isActive());
        // Exactly four looks without the window: the count reaches four, the timer stops and the
        // guide opens, and the count is reset to 0 for a later watch.
        QCOMPARE(fx.shell.windowQueries - queriesBefore, 4);
        QCOMPARE(fx.shell.opened.last(), fx.settings.dir() + QStringLiteral("/Guide.pdf"));
        QCOMPARE(fx.autorun->InstallerWatchCount(), 0);
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    // holdAnswers keeps each window look pending until answerHeld is called. This checks that a
    // tick arriving while a look is out neither starts a second look nor counts.
    void installerWatchWaitsForTheWindowLook()
    {
        ProgramFixture fx(kGuideIni, kGuide);
        Timing::setScale(0.01);
        fx.shell.hasProgram = false;
        fx.shell.holdAnswers = true;
        MessageBox::setNextAnswer(IDYES);
        fx.autorun->BtnUG->click();
        QSignalSpy ticks(fx.autorun->TimerInstAcrobat, &QTimer::timeout);
        QTRY_COMPARE(fx.shell.windowQueries, 1);
        // The look is still out: later ticks neither ask again nor count as ticks without the window.
        QTRY_VERIFY(ticks.count() >= 3);
        QCOMPARE(fx.shell.windowQueries, 1);
        QCOMPARE(fx.autorun->InstallerWatchCount(), 0);
        // The answer arrives: it counts once, and the next tick asks again.
        fx.shell.answerHeld(false);
        QCOMPARE(fx.autorun->InstallerWatchCount(), 1);
        QTRY_COMPARE(fx.shell.windowQueries, 2);
        // Later looks now answer at once, and the one still held is released. From there the count
        // runs to its end and the timer stops.
        fx.shell.holdAnswers = false;
        fx.shell.answerHeld(false);
        QTRY_VERIFY(!fx.autorun->TimerInstAcrobat->isActive());
    }

    // Two branches. No leaves nothing opened, started or watched. Yes with a failing shell shows a
    // second box and starts no watch.
    void installerAnsweredNoOrMissing()
    {
        ProgramFixture fx(kGuideIni, kGuide);
        fx.shell.hasProgram = false;
        MessageBox::setNextAnswer(IDNO);
        fx.autorun->BtnUG->click();
        QVERIFY(fx.shell.opened.isEmpty());
        QVERIFY(fx.shell.started.isEmpty());
        QVERIFY(!fx.autorun->TimerInstAcrobat->isActive());
        MessageBox::takeShown();

        // With openResult false the shell's start of the installer fails. The first box is the
        // same question as before.
        fx.shell.openResult = false;
        MessageBox::setNextAnswer(IDYES);
        // Answers are consumed in order: Yes for the question, then OK for the error box that
        // follows.
        MessageBox::setNextAnswer(IDOK);
        fx.autorun->BtnUG->click();
        const QStringList shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1], QStringLiteral("QLMSetup|Unable to find Acrobat Reader setup file.|40"));
        QVERIFY(!fx.autorun->TimerInstAcrobat->isActive());
    }

    // Product registration never shows a box. With no address, the click does nothing. With one,
    // the text goes to the shell unchanged, even when opening it fails.
    void productRegistration()
    {
        {
            ProgramFixture fx{QByteArray()};
            fx.autorun->BtnProductReg->click();
            QVERIFY(fx.shell.opened.isEmpty());
            QVERIFY(MessageBox::takeShown().isEmpty());
        }
        {
            ProgramFixture fx("[Product]\nProductReg=https://register.example/qlm\n");
            fx.shell.openResult = false; // a failure shows nothing either
            fx.autorun->BtnProductReg->click();
            QCOMPARE(fx.shell.opened, QStringList{QStringLiteral("https://register.example/qlm")});
            QVERIFY(MessageBox::takeShown().isEmpty());
        }
    }

    // AppTitle sets the caption. The window size and the button rectangles are fixed: four buttons
    // in one column, about 46 pixels apart.
    void launcherLayoutAndCaption()
    {
        ProgramFixture fx("[Product]\nAppTitle=My Setup\n");
        QCOMPARE(fx.autorun->windowTitle(), QStringLiteral("My Setup"));
        QCOMPARE(fx.autorun->size(), QSize(551, 407));
        QCOMPARE(fx.autorun->BtnSetupWizard->geometry(), QRect(335, 89, 193, 39));
        QCOMPARE(fx.autorun->BtnUG->geometry(), QRect(335, 134, 193, 39));
        QCOMPARE(fx.autorun->BtnProductReg->geometry(), QRect(335, 181, 193, 39));
        QCOMPARE(fx.autorun->BtnExit->geometry(), QRect(335, 228, 193, 39));
    }

    // The support bundle's button is hidden unless the layout shows it; shown, it saves a zip
    // file where the save dialog says, and a file it cannot write is reported, not passed over.
    void supportBundleButton()
    {
        {
            ProgramFixture fx{QByteArray()};
            QVERIFY(fx.autorun->BtnSupportBundle->isHidden());
        }
        // Three sections shape the hidden button: its caption, its visibility flag and its
        // position, given as "x, y".
        ProgramFixture fx("[FormAutorun]\nBtnSupportBundle=Bundle\n[FormAutorun_Visible]\nBtnSupportBundle=1\n"
                          "[FormAutorun_CtrlPos]\nBtnSupportBundle=20, 370\n");
        TTrifaceBtn* button = fx.autorun->BtnSupportBundle;
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Bundle"));
        QCOMPARE(button->pos(), QPoint(20, 370));
        // The guard's destructor clears any file-dialog answer left unused, so it cannot leak into
        // a later test even when a QVERIFY returns early.
        struct DialogAnswers
        {
            ~DialogAnswers() { FileDialog::clearNextAnswer(); }
        } answers;
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("support.zip"));
        FileDialog::setNextAnswer(zip);
        button->click();
        QFile saved(zip);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // A written zip file starts with these four signature bytes.
        QVERIFY(saved.read(4) == QByteArray("PK\x03\x04", 4));
        QVERIFY(MessageBox::takeShown().isEmpty());

        // The path lies inside a directory that was never created, so the save must fail. The box
        // must name that path.
        const QString blocked = dir.filePath(QStringLiteral("none/support.zip"));
        FileDialog::setNextAnswer(blocked);
        MessageBox::setNextAnswer(IDOK);
        button->click();
        const QStringList boxes = MessageBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(QStringLiteral("Unable to save the support bundle.")) && boxes.first().contains(blocked),
                 qPrintable(boxes.first()));
    }

    // Exit only hides the launcher here; the fixture still owns it.
    void exitClosesTheLauncher()
    {
        ProgramFixture fx{QByteArray()};
        fx.autorun->BtnExit->click();
        QVERIFY(!fx.autorun->isVisible());
    }
};

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
