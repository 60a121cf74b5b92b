// The wizard window and its first pages, driven through the real buttons.

#include "tests/common/ProgramFixture.h"
#include "pages/Uframedevlist.h"
#include "pages/Uframelicense.h"
#include "pages/Uframesuccess.h"
#include "pages/Uframetutorial.h"
#include "controls/Paintpanel.h"
#include "controls/Uimage.h"
#include "controls/Utrifacebtn.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QTextEdit>

namespace {
const QByteArray kLicenseIni = "[Product]\nLicense=License.txt\n";
const QList<QPair<QString, QByteArray>> kLicenseFile = {{QStringLiteral("License.txt"), "Terms.\nMore terms.\n"}};

void dragBy(QWidget* widget, QPoint from, QPoint delta)
{
    const QPoint globalFrom = widget->mapToGlobal(from);
    QMouseEvent press(QEvent::MouseButtonPress, from, globalFrom, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    for (int step = 1; step <= 3; ++step) {
        const QPoint d = delta * step / 3;
        QMouseEvent move(QEvent::MouseMove, from + d, globalFrom + d, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, from + delta, globalFrom + delta, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}
} // namespace

class TestWizard : public QObject
{
    Q_OBJECT

private slots:
    void startLandsOnLicenceBeforeTheWizardIsShown()
    {
        ProgramFixture fx(kLicenseIni, kLicenseFile);
        QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameLicense1));
        QVERIFY(!FormMain->isVisible());
        QVERIFY(fx.autorun->isVisible());
        QVERIFY(FormMain->FrameLicense1->REdtLicense->toPlainText().contains(QStringLiteral("More terms.")));
        // Every other page is hidden, whatever their own visibility said.
        for (TFrameBase* page : FormMain->Pages())
            QCOMPARE(page->isVisibleTo(FormMain), page == FormMain->CurPage);
        QCOMPARE(FormMain->size(), QSize(600, 450));
        QCOMPARE(FormMain->FrameLicense1->geometry(), QRect(0, 104, 600, 323));
    }

    void backOnLicenceOrTutorialReturnsToTheLauncher()
    {
        ProgramFixture fx(kLicenseIni, kLicenseFile);
        TFrameLicense* license = FormMain->FrameLicense1;
        fx.runWizard([&] {
            QVERIFY(!license->BtnNext->isEnabled());
            license->BtnBack->click();
        });
        QVERIFY(!FormMain->isVisible());
        QVERIFY(fx.autorun->isVisible());
        QCOMPARE(FormMain->result(), 2);
        QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(license));

        // Accept, go on to the tutorial, and leave from there: the next run opens on the tutorial.
        fx.runWizard([&] {
            QTest::mouseClick(license->ChkAccept, Qt::LeftButton);
            QVERIFY(license->BtnNext->isEnabled());
            license->BtnNext->click();
            QTRY_COMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameTutorial1));
            FormMain->FrameTutorial1->BtnBack->click();
        });
        QVERIFY(fx.autorun->isVisible());
        fx.runWizard([&] {
            QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameTutorial1));
            QVERIFY(FormMain->FrameTutorial1->isVisible());
            FormMain->FrameTutorial1->BtnBack->click();
        });
        QCOMPARE(FormMain->result(), 2);
    }

    void licenceNextNeedsTheTick()
    {
        ProgramFixture fx(kLicenseIni, kLicenseFile);
        TFrameLicense* license = FormMain->FrameLicense1;
        fx.runWizard([&] {
            QTest::mouseClick(license->ChkAccept, Qt::LeftButton);
            QVERIFY(license->BtnNext->isEnabled());
            QTest::mouseClick(license->ChkAccept, Qt::LeftButton);
            QVERIFY(!license->BtnNext->isEnabled());
            // A Next that arrives anyway (posted by hand) is refused by the page.
            PostToMainWindow(UM_WIZARD_CMD, WIZCMD_NEXT, 0);
            QCoreApplication::sendPostedEvents();
            QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(license));
            license->BtnBack->click();
        });
    }

    void missingLicenceFileStopsOnAnEmptyLicencePage()
    {
        ProgramFixture fx("[Product]\nLicense=nowhere.txt\n");
        TFrameLicense* license = FormMain->FrameLicense1;
        // The page pressed Next itself, which it refused: the box is not ticked.
        QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(license));
        QVERIFY(license->REdtLicense->toPlainText().isEmpty());
        QVERIFY(!license->BtnNext->isEnabled());
    }

    void skipBothOpensOnTheDeviceListAndBackThereCloses()
    {
        ProgramFixture fx("[Setting]\nSkipLicense=1\nSkipTutorial=0x1\n");
        QTRY_COMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameDevList1));
        QVERIFY(FormMain->FrameLicense1->ChkAccept->isChecked());
        fx.runWizard([&] {
            QVERIFY(FormMain->FrameDevList1->isVisible());
            FormMain->FrameDevList1->BtnBack->click();
        });
        QCOMPARE(FormMain->result(), 2);
        QVERIFY(fx.autorun->isVisible());
        // The tutorial passed the Back on and stays current for the next opening.
        QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameTutorial1));
    }

    void skipSwitchWithAWordIsOff()
    {
        ProgramFixture fx("[Setting]\nSkipLicense=yes\nSkipTutorial=yes\n[Product]\nLicense=License.txt\n", kLicenseFile);
        QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameLicense1));
    }

    void exitAnsweredNoChangesNothingYesEndsTheProgram()
    {
        ProgramFixture fx(kLicenseIni, kLicenseFile);
        TFrameLicense* license = FormMain->FrameLicense1;
        fx.runWizard([&] {
            QTest::mouseClick(license->ChkAccept, Qt::LeftButton);
            MessageBox::setNextAnswer(IDNO);
            license->BtnExit->click();
            QCoreApplication::sendPostedEvents();
            QVERIFY(FormMain->isVisible());
            QVERIFY(license->ChkAccept->isChecked());
            QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(license));
            MessageBox::setNextAnswer(IDYES);
            license->BtnExit->click();
        });
        const QStringList shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0], QStringLiteral("QLMSetup|Do you want to exit the Setup Wizard?|4"));
        QCOMPARE(FormMain->result(), 1);
        QVERIFY(!FormMain->isVisible());
        QVERIFY(!fx.autorun->isVisible());
    }

    void engineMessagesReachTheCurrentPageOnly()
    {
        ProgramFixture fx("[Setting]\nSkipLicense=1\nSkipTutorial=1\n");
        QTRY_COMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameDevList1));
        TFrameDevList* list = FormMain->FrameDevList1;
        // A search that is running ends at once on the engine's time-out, routed launcher ->
        // wizard -> current page, also while the wizard is hidden.
        list->PlSearch->show();
        list->TimerSearch->start();
        PostToMainWindow(UM_UDP_TIMEOUT, REQ_DISCOVER, 0);
        QCoreApplication::sendPostedEvents();
        QVERIFY(!list->TimerSearch->isActive());
        QVERIFY(!list->PlSearch->isVisible());

        // With no current page the message is dropped.
        FormMain->CurPage = nullptr;
        list->TimerSearch->start();
        PostToMainWindow(UM_UDP_TIMEOUT, REQ_DISCOVER, 0);
        QCoreApplication::sendPostedEvents();
        QVERIFY(list->TimerSearch->isActive());
        list->TimerSearch->stop();
    }

    void draggingTheBackgroundMovesTheWindowDraggingAPageDoesNot()
    {
        ProgramFixture fx(kLicenseIni, kLicenseFile);
        FormMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FormMain));
        const QPoint start = FormMain->pos();
        dragBy(FormMain->ImgBG, QPoint(300, 50), QPoint(40, 25));
        QCOMPARE(FormMain->pos(), start + QPoint(40, 25));

        const QPoint before = FormMain->pos();
        dragBy(FormMain->FrameLicense1->ImgBG, QPoint(300, 150), QPoint(40, 25));
        QCOMPARE(FormMain->pos(), before);
        FormMain->hide();
    }

    void successPageFlow()
    {
        ProgramFixture fx(kLicenseIni, kLicenseFile);
        TFrameSuccess* success = FormMain->FrameSuccess1;
        QVERIFY(!success->BtnNext->isVisibleTo(success));
        QCOMPARE(success->LbSuccess2->text(), QStringLiteral("Your 300Mbps Wireless Zephrane(TM) is Now Configured"));
        FormMain->show();
        FormMain->FrameLicense1->ChkAccept->setChecked(true);
        QVERIFY(FormMain->SwitchPage(success, DIR_NEXT, 0));
        MessageBox::setNextAnswer(IDNO);
        success->BtnExit->click();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(success));
        QVERIFY(FormMain->isVisible());
        FormMain->hide();
    }
};

QTEST_MAIN(TestWizard)
#include "tst_wizard.moc"
