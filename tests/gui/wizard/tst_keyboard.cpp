// The launcher and the wizard worked with the keyboard alone, and read by a screen reader: every
// picture button names itself; Tab visits a page's fields in their order and then its buttons;
// Return and Space press the focused button; Return in a field moves the page on; the device list
// is chosen with the arrow keys; a focused picture button shows a ring inside its outline once the
// keyboard moved the focus, and nothing changes for a user of the mouse.

#include "tests/common/ProgramFixture.h"
#include "controls/Paintpanel.h"
#include "controls/Sortlistview.h"
#include "controls/Ucolorbtn.h"
#include "pages/Upagekit.h"
#include "pages/Uframedevlist.h"
#include "pages/Uframeipeditrect.h"
#include "pages/Uframelicense.h"
#include "pages/Uframetutorial.h"
#include "pages/Uframewlprofile.h"
#include "pages/Uframewlprofssid.h"
#include "pages/Uframewlprofsecurity.h"
#include "protocol/Uformudp.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>

namespace {

const QByteArray kIni = "[Product]\nLicense=License.txt\n";
const QList<QPair<QString, QByteArray>> kFiles = {{QStringLiteral("License.txt"), "The licence text.\r\n"}};

DEV_INFO device(const char* name, quint8 last)
{
    DEV_INFO d{};
    SetRecordText(d.DevName, QByteArray(name));
    const quint8 mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, last};
    std::memcpy(d.DevMAC, mac, 6);
    d.DevIP = 0xC0A80001u + last;
    return d;
}

void activate(QWidget* window)
{
    if (!window->isVisible())
        window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Shows the launcher ("launcher") or the wizard on the named page or profile sub-page; returns
// the window and the page.
QPair<QWidget*, QWidget*> showPlace(ProgramFixture& fx, const QString& place)
{
    if (place == QLatin1String("launcher")) {
        FormMain->hide();
        activate(fx.autorun.get());
        return {fx.autorun.get(), fx.autorun.get()};
    }
    activate(FormMain);
    TFrameWlProfile* profile = FormMain->FrameWlProfile1;
    auto* page = FormMain->findChild<TFrameBase*>(place);
    if (!page)
        return {FormMain, nullptr};
    if (page->parentWidget() == profile) {
        if (FormMain->CurPage != profile)
            FormMain->SwitchPage(profile, DIR_BACK, 0);
        profile->ShowSubPage(page, DIR_BACK);
    } else if (FormMain->CurPage != page) {
        FormMain->SwitchPage(page, DIR_BACK, 0);
    }
    return {FormMain, page};
}

// What has the keyboard focus, by name: the address control rather than one of its boxes.
QString focusName()
{
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (qobject_cast<TFrameIPEditRect*>(w))
            return w->objectName();
    }
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

void pressTab(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : window, Qt::Key_Tab);
}

// The controls Tab visits, starting from the first one named, until the focus comes back to where
// it started (an address control counts once, however many of its boxes Tab passes).
QStringList tabCycle(QWidget* window, const QString& first)
{
    for (int i = 0; i < 40 && focusName() != first; ++i)
        pressTab(window);
    QWidget* start = QApplication::focusWidget();
    if (focusName() != first)
        return {QStringLiteral("Tab never reaches ") + first};
    QStringList seen;
    do {
        if (seen.isEmpty() || seen.last() != focusName())
            seen << focusName();
        pressTab(window);
    } while (QApplication::focusWidget() != start && seen.size() < 40);
    return seen;
}

QImage picture(QWidget* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void accessibleNames_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        const auto row = [](const char* place, const char* button, const char* name) {
            QTest::addRow("%s %s", place, button) << QString::fromLatin1(place) << QString::fromLatin1(button)
                                                  << QString::fromLatin1(name);
        };
        row("launcher", "BtnSetupWizard", "Setup Wizard");
        row("launcher", "BtnUG", "User Guide");
        row("launcher", "BtnProductReg", "Product Registration");
        row("launcher", "BtnExit", "Exit");
        const char* const pages[] = {"FrameLicense1",      "FrameTutorial1",       "FrameDevList1",       "FramePassword1",
                                     "FrameSetupMethod1",  "FrameDevIPCfg1",       "FrameSetWlMethod1",   "FrameWPSMethod1",
                                     "FrameSuccess1",      "FrameWlProfSSID1",     "FrameWlProfSecurity1", "FrameWlProfWEP1",
                                     "FrameWlProfPSK1",    "FrameWlProfConfirm1"};
        for (const char* page : pages) {
            row(page, "BtnExit", "Exit");
            row(page, "BtnBack", "Back");
        }
        row("FrameLicense1", "BtnNext", "Next");
        row("FrameTutorial1", "BtnNext", "Next");
        row("FrameDevList1", "BtnRefresh", "Refresh");
        row("FrameDevList1", "BtnCfg", "Configure");
        row("FramePassword1", "BtnLogin", "Login");
        row("FrameSetupMethod1", "BtnNext", "Next");
        row("FrameDevIPCfg1", "BtnNext", "Next");
        row("FrameSetWlMethod1", "BtnNext", "Next");
        row("FrameWPSMethod1", "BtnNext", "Next");
        row("FrameSuccess1", "BtnNext", "Next");
        row("FrameWlProfSSID1", "BtnNext", "Next");
        row("FrameWlProfSecurity1", "BtnNext", "Next");
        row("FrameWlProfWEP1", "BtnNext", "Next");
        row("FrameWlProfPSK1", "BtnNext", "Next");
        row("FrameWlProfConfirm1", "BtnNext", "Next");
        row("FrameWlProfConfirm1", "BtnSave", "Save");
        row("FrameWlProfConfirm1", "BtnPrint", "Print");
        row("FrameWlProfConfirm1", "BtnSaveQR", "Save QR code");
    }

    // What a screen reader hears for each picture button: its caption, or for the launcher's
    // caption-less pictures what the button does; and a description of its effect.
    void accessibleNames()
    {
        QFETCH(QString, place);
        QFETCH(QString, button);
        QFETCH(QString, name);
        ProgramFixture fx(kIni, kFiles);
        QWidget* root = place == QLatin1String("launcher") ? static_cast<QWidget*>(fx.autorun.get())
                                                           : FormMain->findChild<TFrameBase*>(place);
        QVERIFY(root);
        auto* target = root->findChild<TColorBtn*>(button);
        QVERIFY(target);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(target);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Button);
        QCOMPARE(face->text(QAccessible::Name), name);
        QVERIFY2(!face->text(QAccessible::Description).isEmpty(), "no description");
    }

    // No picture button of either window is left nameless, including any added later.
    void everyPictureButtonIsNamed()
    {
        ProgramFixture fx(kIni, kFiles);
        QList<TColorBtn*> buttons = fx.autorun->findChildren<TColorBtn*>();
        buttons += FormMain->findChildren<TColorBtn*>();
        QVERIFY(buttons.size() >= 4 + 14 * 3);
        for (TColorBtn* button : buttons) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
            QVERIFY(face);
            QVERIFY2(!face->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(button->objectName()));
        }
    }

    void tabOrder_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QStringList>("order");
        const QStringList buttons = {"BtnExit", "BtnBack", "BtnNext"};
        QTest::newRow("launcher") << "launcher" << QString()
                                  << QStringList{"BtnSetupWizard", "BtnUG", "BtnProductReg", "BtnExit"};
        // Next stays out while the licence is not accepted: a disabled button takes no focus.
        QTest::newRow("licence") << "FrameLicense1" << QString()
                                 << QStringList{"REdtLicense", "ChkAccept", "BtnExit", "BtnBack"};
        QTest::newRow("tutorial") << "FrameTutorial1" << QString() << buttons;
        QTest::newRow("device list") << "FrameDevList1" << QString()
                                     << QStringList{"LvDevList", "BtnRefresh", "BtnExit", "BtnBack"};
        QTest::newRow("login") << "FramePassword1" << QString()
                               << QStringList{"EdtPassword", "BtnExit", "BtnBack", "BtnLogin"};
        QTest::newRow("setup method") << "FrameSetupMethod1" << QString()
                                      << QStringList{"RBtnSetIPDHCP"} + buttons;
        // The hidden choices and name servers are passed by: gateway, address, mask.
        QTest::newRow("address") << "FrameDevIPCfg1" << QString()
                                 << QStringList{"IPEditGateway", "IPEditIP", "IPEditMask"} + buttons;
        QTest::newRow("address, all shown")
            << "FrameDevIPCfg1"
            << "[FormMain_FrameDevIPCfg1_Visible]\nRBtnDHCP=1\nRBtnStatic=1\nIPEditDNS1=1\nIPEditDNS2=1\n"
            << QStringList{"RBtnDHCP", "IPEditDNS1", "IPEditDNS2", "IPEditGateway", "IPEditIP", "IPEditMask"}
                   + buttons;
        QTest::newRow("wireless method") << "FrameSetWlMethod1" << QString()
                                         << QStringList{"RBtnManual"} + buttons;
        QTest::newRow("wps") << "FrameWPSMethod1" << QString() << QStringList{"RBtnPIN", "EdtPIN"} + buttons;
        QTest::newRow("success") << "FrameSuccess1" << QString() << QStringList{"BtnExit", "BtnBack"};
        QTest::newRow("ssid") << "FrameWlProfSSID1" << QString() << QStringList{"EdtSSID"} + buttons;
        QTest::newRow("security") << "FrameWlProfSecurity1" << QString() << QStringList{"CmbSecurity"} + buttons;
        QTest::newRow("wep") << "FrameWlProfWEP1" << QString() << QStringList{"CmbWEP", "EdtKey1", "CmbAuthen"} + buttons;
        QTest::newRow("wpa") << "FrameWlProfPSK1" << QString()
                             << QStringList{"CmbWPAMode", "EdtPassphrase", "CmbCipher"} + buttons;
        QTest::newRow("confirm") << "FrameWlProfConfirm1" << QString() << QStringList{"BtnSave", "BtnPrint", "BtnSaveQR"} + buttons;
    }

    // Tab visits the fields in the order the page gives them, then the page's buttons from left to
    // right, and comes round again. A group of choices is one stop, its chosen one (the arrow keys
    // move the choice, below).
    void tabOrder()
    {
        QFETCH(QString, place);
        QFETCH(QString, ini);
        QFETCH(QStringList, order);
        ProgramFixture fx(kIni + ini.toLatin1(), kFiles);
        const auto shown = showPlace(fx, place);
        QVERIFY(shown.second);
        QCOMPARE(tabCycle(shown.first, order.first()).join(QLatin1Char(' ')), order.join(QLatin1Char(' ')));
    }

    // A choice is made with the arrow keys once Tab has reached its group.
    void arrowsMoveTheChoice()
    {
        ProgramFixture fx(kIni, kFiles);
        showPlace(fx, QStringLiteral("FrameSetWlMethod1"));
        QRadioButton* manual = FormMain->findChild<QRadioButton*>(QStringLiteral("RBtnManual"));
        QRadioButton* wps = FormMain->findChild<QRadioButton*>(QStringLiteral("RBtnWPS"));
        QVERIFY(manual && wps);
        manual->setChecked(true);
        QCOMPARE(tabCycle(FormMain, QStringLiteral("RBtnManual")).first(), QStringLiteral("RBtnManual"));
        QTest::keyClick(manual, Qt::Key_Down);
        QVERIFY(wps->isChecked());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(wps));
    }

    void keysPressFocusedButton_data()
    {
        QTest::addColumn<bool>("inDialog");
        QTest::addColumn<int>("key");
        for (bool dialog : {false, true}) {
            const char* where = dialog ? "dialog" : "window";
            QTest::addRow("%s Return", where) << dialog << int(Qt::Key_Return);
            QTest::addRow("%s Enter", where) << dialog << int(Qt::Key_Enter);
            QTest::addRow("%s Space", where) << dialog << int(Qt::Key_Space);
        }
    }

    // A page button reached with Tab is pressed by Return, Enter and Space, once, in a dialog (the
    // wizard) as in a plain window (the launcher); Tab alone presses nothing.
    void keysPressFocusedButton()
    {
        QFETCH(bool, inDialog);
        QFETCH(int, key);
        SettingsFixture settings;
        settings.load(QByteArray());
        std::unique_ptr<QWidget> window(inDialog ? new QDialog : new QWidget);
        window->resize(200, 60);
        auto* edit = new QLineEdit(window.get());
        edit->setObjectName(QStringLiteral("edit"));
        TTrifaceBtn* button = CreatePageButton(window.get(), "BtnGo", QStringLiteral("Go"), QRect(100, 20, 85, 21));
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        activate(window.get());
        edit->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
        QCOMPARE(clicked.count(), 0);
        QTest::keyClick(button, Qt::Key(key));
        QCOMPARE(clicked.count(), 1);
    }

    void returnInFieldMovesPageOn_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("page");
        QTest::newRow("accepted") << true << "FrameTutorial1";
        QTest::newRow("not accepted") << false << "FrameLicense1";
    }

    // The licence by keys: Tab to the box, Space ticks it, Return moves on as Next does; unticked,
    // Next is disabled and Return leaves the page where it is.
    void returnInFieldMovesPageOn()
    {
        QFETCH(bool, accept);
        QFETCH(QString, page);
        ProgramFixture fx(kIni, kFiles);
        QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameLicense1));
        activate(FormMain);
        TFrameLicense* licence = FormMain->FrameLicense1;
        for (int i = 0; i < 10 && QApplication::focusWidget() != licence->ChkAccept; ++i)
            pressTab(FormMain);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(licence->ChkAccept));
        if (accept)
            QTest::keyClick(licence->ChkAccept, Qt::Key_Space);
        QCOMPARE(licence->ChkAccept->isChecked(), accept);
        QCOMPARE(licence->BtnNext->isEnabled(), accept);
        QTest::keyClick(licence->ChkAccept, Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(FormMain->CurPage->objectName(), page);
        QVERIFY(FormMain->isVisible());
    }

    // Once the keyboard has moved the focus, a page just shown takes it on its first field, or on
    // its forward button when it has none; the focus never passes from the page left to the next
    // page's Exit, where the next Return would ask to leave the wizard.
    void focusFollowsThePage()
    {
        ProgramFixture fx(kIni, kFiles);
        activate(FormMain);
        TFrameLicense* licence = FormMain->FrameLicense1;
        QCOMPARE(tabCycle(FormMain, QStringLiteral("ChkAccept")).first(), QStringLiteral("ChkAccept"));
        QTest::keyClick(licence->ChkAccept, Qt::Key_Space);
        for (int i = 0; i < 10 && QApplication::focusWidget() != licence->BtnNext; ++i)
            pressTab(FormMain);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(licence->BtnNext));
        QTest::keyClick(licence->BtnNext, Qt::Key_Return);
        QTRY_COMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameTutorial1));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(FormMain->FrameTutorial1->BtnNext));

        // Inside the wireless profile: the SSID typed, Return, and the security list has the focus.
        TFrameWlProfile* profile = FormMain->FrameWlProfile1;
        showPlace(fx, QStringLiteral("FrameWlProfSSID1"));
        QLineEdit* ssid = profile->FrameWlProfSSID1->EdtSSID;
        QCOMPARE(tabCycle(FormMain, QStringLiteral("EdtSSID")).first(), QStringLiteral("EdtSSID"));
        ssid->clear();
        QTest::keyClicks(ssid, QStringLiteral("Home"));
        QTest::keyClick(ssid, Qt::Key_Return);
        QTRY_COMPARE(profile->CurSubPage, static_cast<TFrameBase*>(profile->FrameWlProfSecurity1));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(profile->FrameWlProfSecurity1->CmbSecurity));
    }

    // The device list by keys: Tab into the list, the first Down chooses the first row (the one the
    // focus sits on), the next Down the second, and Return configures the device chosen.
    void deviceListByKeys()
    {
        ProgramFixture fx("[Setting]\nSkipLicense=1\nSkipTutorial=1\n");
        TFormUDP engine;
        QTRY_COMPARE(FormMain->CurPage, static_cast<TFrameBase*>(FormMain->FrameDevList1));
        TFrameDevList* page = FormMain->FrameDevList1;
        engine.DevList = {device("QLM-205WX", 0x01), device("QLM-205WX", 0x02), device("Office AP", 0x03)};
        page->PlSearch->show();
        page->TimerSearch->start();
        PostToMainWindow(UM_UDP_TIMEOUT, REQ_DISCOVER, 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(page->LvDevList->topLevelItemCount(), 3);
        activate(FormMain);
        for (int i = 0; i < 10 && QApplication::focusWidget() != page->LvDevList; ++i)
            pressTab(FormMain);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page->LvDevList));
        QVERIFY(page->LvDevList->selectedItems().isEmpty());
        QVERIFY(!page->BtnCfg->isEnabled());

        QTest::keyClick(page->LvDevList, Qt::Key_Down);
        QCOMPARE(page->LvDevList->selectedItems(), QList<QTreeWidgetItem*>{page->LvDevList->topLevelItem(0)});
        QVERIFY(page->BtnCfg->isEnabled());
        QTest::keyClick(page->LvDevList, Qt::Key_Down);
        QCOMPARE(page->LvDevList->selectedItems(), QList<QTreeWidgetItem*>{page->LvDevList->topLevelItem(1)});

        QSignalSpy configure(page->BtnCfg, &QAbstractButton::clicked);
        QTest::keyClick(page->LvDevList, Qt::Key_Return);
        QCOMPARE(configure.count(), 1);
        QCOMPARE(GlobalVar.CurDevice.DevMAC[5], quint8(0x02));
    }

    void focusRing_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("button");
        QTest::newRow("launcher picture") << "launcher" << "BtnUG";
        QTest::newRow("page Next") << "FrameTutorial1" << "BtnNext";
        QTest::newRow("device list Refresh") << "FrameDevList1" << "BtnRefresh";
        QTest::newRow("confirmation Save") << "FrameWlProfConfirm1" << "BtnSave";
    }

    // Focus given without the keyboard (as a click or the window's activation gives it) changes no
    // pixel. Focus reached with Tab marks the button inside its outline: pixels change, all of them
    // on the button's opaque part and clear of its edge, and the outline stays as it was.
    void focusRing()
    {
        QFETCH(QString, place);
        QFETCH(QString, button);
        ProgramFixture fx(kIni, kFiles);
        const auto shown = showPlace(fx, place);
        QVERIFY(shown.second);
        auto* target = shown.second->findChild<TColorBtn*>(button);
        QVERIFY(target && target->isVisible());
        if (target->hasFocus())
            target->clearFocus();
        const QRegion outline = target->mask();
        QVERIFY(!outline.isEmpty());
        const QImage plain = picture(target);

        target->setFocus(Qt::MouseFocusReason);
        QVERIFY(target->hasFocus());
        QCOMPARE(picture(target), plain);
        target->clearFocus();

        for (int i = 0; i < 20 && QApplication::focusWidget() != target; ++i)
            pressTab(shown.first);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(target));
        const QImage focused = picture(target);
        QCOMPARE(target->mask(), outline);
        int changed = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                if (plain.pixel(x, y) == focused.pixel(x, y))
                    continue;
                ++changed;
                QVERIFY2(outline.contains(QPoint(x, y)), qPrintable(QStringLiteral("pixel %1,%2 outside").arg(x).arg(y)));
                QVERIFY(x >= 2 && y >= 2 && x < plain.width() - 2 && y < plain.height() - 2);
            }
        }
        QVERIFY2(changed >= 40, qPrintable(QStringLiteral("%1 pixels changed").arg(changed)));

        // Leaving by Tab takes the mark away again.
        pressTab(shown.first);
        QVERIFY(!target->hasFocus());
        QCOMPARE(picture(target), plain);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
