// The program's real windows as a person sees them, with the program's font and style: the
// launcher, every page of the wizard (the device list searching, filled, and with a row chosen) and
// the progress window, saved as PNG into <build>/screenshots/ for people to look at (or into the
// folder QLM_SCREENSHOT_DIR names: the build runs this program to take the user guide's pictures,
// so the guide shows exactly the windows these checks passed). The checks
// catch what a person would see wrong: cut-away button corners that do not show the background,
// hover and pressed faces that do not change, a chosen row whose text cannot be read, a list that
// looks chosen before anything was chosen, a grey "Searching..." panel, a licence that wraps
// raggedly.

#include "tests/common/ProgramFixture.h"
#include "app/gui/Uapplication.h"
#include "controls/Paintpanel.h"
#include "controls/Sortlistview.h"
#include "controls/Uimage.h"
#include "pages/Uformprogress.h"
#include "pages/Uframedevlist.h"
#include "pages/Uframelicense.h"
#include "pages/Uframesuccess.h"
#include "pages/Uframetutorial.h"
#include "pages/Uframedevipcfg.h"
#include "pages/Uframeipeditrect.h"
#include "pages/Uframepassword.h"
#include "pages/Uframesetupmethod.h"
#include "pages/Uframesetwlmethod.h"
#include "pages/Uframewlprofconfirm.h"
#include "pages/Uframewlprofile.h"
#include "pages/Uframewlprofpsk.h"
#include "pages/Uframewlprofsecurity.h"
#include "pages/Uframewlprofssid.h"
#include "pages/Uframewlprofwep.h"
#include "pages/Uframewpsmethod.h"
#include "controls/Centeredit.h"
#include "pages/Upagekit.h"
#include "protocol/Uformudp.h"
#include "protocol/Uiphelp.h"
#include "protocol/Upacket.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

namespace {

void save(QWidget* window, const QString& name)
{
    QString dir = qEnvironmentVariable("QLM_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(QLM_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    QVERIFY(window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

QImage shot(QWidget* window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int distance(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// Relative luminance contrast of two colours (1 to 21), as readability is judged.
double contrast(const QColor& a, const QColor& b)
{
    auto lum = [](const QColor& c) {
        auto ch = [](double v) {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(c.red()) + 0.7152 * ch(c.green()) + 0.0722 * ch(c.blue());
    };
    const double la = lum(a);
    const double lb = lum(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The adapter list of a PC whose only adapter is the loopback one: the engine opens its sockets
// there, so a discovery never leaves the machine. The system's list comes back however the test ends.
class LoopbackOnly : public IAdapterSource
{
public:
    LoopbackOnly() { CIPHelp::setSource(this); }
    ~LoopbackOnly() override { CIPHelp::setSource(nullptr); }
    bool adapters(QList<ADAPTER_INFO>& list) override
    {
        ADAPTER_INFO lo;
        const quint8 mac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
        std::memcpy(lo.Address, mac, 6);
        lo.Description = QStringLiteral("lo");
        lo.Index = 1;
        lo.IpAddressList.append({0x7F000001u, 0xFF000000u});
        list = {lo};
        return true;
    }
};

// A discover reply as an access point sends it: header "SWP12345", version 2, the device's MAC,
// operation 0 (discover), payload length; then one record: type 0x01 (device name), length, name.
QByteArray discoverReply(const QByteArray& mac, const QByteArray& name)
{
    QByteArray packet("SWP12345");
    packet += char(2);
    packet += mac;
    packet += char(0);
    const QByteArray record = QByteArray(1, char(0x01)) + char(name.size()) + name;
    packet += char(record.size() >> 8);
    packet += char(record.size() & 0xFF);
    return packet + record;
}

const QByteArray kShotsIni = "[Product]\nLicense=License.txt\n[FormProgress]\nLbWait=Please wait...\n";

QByteArray shippedLicence()
{
    QFile file(QStringLiteral(QLM_SOURCE_DIR "/dist/License.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The wizard shown on a page, as the launcher's button would show it (without the modal run).
void showOn(TFrameBase* page)
{
    if (!FormMain->isVisible()) {
        FormMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FormMain));
    }
    if (FormMain->CurPage != page)
        QVERIFY(FormMain->SwitchPage(page, DIR_BACK, 0));
}

// Every caption of a page fits its control: a label's text is not cut at its right edge (or, when
// it wraps, at its bottom), a choice's text fits beside its mark.
void checkNothingClipped(QWidget* page)
{
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(page) || label->text().isEmpty() || !label->pixmap().isNull() || label->inherits("TImage"))
            continue;
        const QFontMetrics metrics(label->font());
        if (label->wordWrap()) {
            const int needed = metrics.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text()).height();
            QVERIFY2(needed <= label->height() + 2,
                     qPrintable(QStringLiteral("%1 needs %2 of %3 pixels").arg(label->objectName()).arg(needed).arg(label->height())));
        } else {
            const int needed = metrics.horizontalAdvance(label->text());
            QVERIFY2(needed <= label->width(),
                     qPrintable(QStringLiteral("%1 needs %2 of %3 pixels").arg(label->objectName()).arg(needed).arg(label->width())));
        }
    }
    for (QRadioButton* choice : page->findChildren<QRadioButton*>()) {
        if (choice->isVisibleTo(page))
            QVERIFY2(choice->sizeHint().width() <= choice->width(), qPrintable(choice->objectName()));
    }
}

// Enters a page forward, as the wizard does, and shows it.
void enter(TFrameBase* page)
{
    if (!FormMain->isVisible()) {
        FormMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FormMain));
    }
    FormMain->SwitchPage(nullptr, DIR_BACK, 0);
    QVERIFY(FormMain->SwitchPage(page, DIR_NEXT, 0));
}

} // namespace

class TestScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The program's own dialog font (see the entry).
        TApplication::registerFallbackFonts();
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(11);
        QApplication::setFont(font);
    }

    void cleanup() { Timing::setScale(1.0); }

    void launcher()
    {
        ProgramFixture fx(kShotsIni, {{QStringLiteral("License.txt"), shippedLicence()}});
        TFormAutorun* window = fx.autorun.get();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->size(), QSize(551, 407));
        const QImage normal = shot(window);
        const QImage background = FormRes->Image(QStringLiteral("ImgBGAutorun")).toImage();
        const QList<TTrifaceBtn*> buttons = {window->BtnSetupWizard, window->BtnUG, window->BtnProductReg, window->BtnExit};
        for (TTrifaceBtn* button : buttons) {
            const QRect bounds = button->geometry();
            // The cut-away corner shows the launcher's background; the middle shows the face.
            QCOMPARE(normal.pixelColor(bounds.topLeft()), background.pixelColor(bounds.topLeft()));
            const QPoint middle = bounds.center() - bounds.topLeft();
            QCOMPARE(normal.pixelColor(bounds.center()), button->Face().toImage().pixelColor(middle));
        }
        save(window, QStringLiteral("launcher"));

        for (TTrifaceBtn* button : buttons) {
            QTest::mouseMove(window->windowHandle(), button->geometry().center());
            QTRY_VERIFY(button->IsMouseOver());
            const QRect bounds = button->geometry();
            QVERIFY(shot(window).copy(bounds) != normal.copy(bounds));
            save(window, QStringLiteral("launcher_hover_") + button->objectName());
        }
        QTest::mouseMove(window->windowHandle(), QPoint(20, 20));
        QTRY_VERIFY(!buttons.last()->IsMouseOver());
    }

    void pageButtonFaces()
    {
        ProgramFixture fx(kShotsIni, {{QStringLiteral("License.txt"), shippedLicence()}});
        TFrameTutorial* page = FormMain->FrameTutorial1;
        showOn(page);
        const QRect next = page->BtnNext->geometry().translated(page->pos());
        const QImage normal = shot(FormMain);
        // The cut-away corner shows the page background, not the fuchsia of the picture.
        const QColor corner = normal.pixelColor(next.topLeft());
        QVERIFY2(corner != QColor(255, 0, 255), qPrintable(corner.name()));
        QCOMPARE(corner, FormRes->Image(QStringLiteral("ImgFrameBG")).toImage().pixelColor(page->BtnNext->pos()));
        save(FormMain, QStringLiteral("wizard_tutorial"));

        QTest::mouseMove(FormMain->windowHandle(), next.center());
        QTRY_VERIFY(page->BtnNext->IsMouseOver());
        const QImage hover = shot(FormMain);
        QVERIFY(hover.copy(next) != normal.copy(next));
        save(FormMain, QStringLiteral("wizard_tutorial_hover_next"));

        page->BtnNext->setDown(true);
        const QImage pressed = shot(FormMain);
        QVERIFY(pressed.copy(next) != hover.copy(next));
        save(FormMain, QStringLiteral("wizard_tutorial_pressed_next"));
        page->BtnNext->setDown(false);
        QTest::mouseMove(FormMain->windowHandle(), QPoint(300, 40));
        QTRY_VERIFY(!page->BtnNext->IsMouseOver());
        FormMain->hide();
    }

    void licenceWrapsItsParagraphs()
    {
        // The shipped text is one line per paragraph, blank lines between: the box wraps it.
        const QByteArray text = shippedLicence();
        QVERIFY(!text.isEmpty());
        const QList<QByteArray> lines = text.split('\n');
        for (int i = 0; i + 1 < lines.size(); ++i) {
            if (!lines[i].trimmed().isEmpty())
                QVERIFY2(lines[i + 1].trimmed().isEmpty(), qPrintable(QStringLiteral("line %1 is cut: ").arg(i + 1) + lines[i]));
        }

        ProgramFixture fx(kShotsIni, {{QStringLiteral("License.txt"), text}});
        TFrameLicense* page = FormMain->FrameLicense1;
        showOn(page);
        QTextEdit* box = page->REdtLicense;
        QVERIFY(!box->horizontalScrollBar()->isVisible());
        // Every wrapped line but a paragraph's last fills the box: no short stubs between long lines.
        const int width = box->viewport()->width();
        int wrapped = 0;
        for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
            QTextLayout* layout = block.layout();
            for (int l = 0; l + 1 < layout->lineCount(); ++l) {
                ++wrapped;
                QVERIFY2(layout->lineAt(l).naturalTextWidth() > width * 0.7,
                         qPrintable(QStringLiteral("ragged line in: ") + block.text().left(40)));
            }
        }
        QVERIFY(wrapped > 0);
        save(FormMain, QStringLiteral("wizard_licence"));
        // On the box itself: the check box reacts to its mark and caption, not to the blank part of
        // its row.
        QTest::mouseClick(page->ChkAccept, Qt::LeftButton, Qt::NoModifier, QPoint(8, page->ChkAccept->height() / 2));
        QVERIFY(page->ChkAccept->isChecked());
        QVERIFY(page->BtnNext->isEnabled());
        save(FormMain, QStringLiteral("wizard_licence_accepted"));
        FormMain->hide();
    }

    void deviceList()
    {
        ProgramFixture fx("[Setting]\nSkipLicense=1\nSkipTutorial=1\n");
        LoopbackOnly adapters;
        TFormUDP engine;
        Timing::setScale(0.05); // the 4 s discovery wait ends after 200 ms
        TFrameDevList* page = FormMain->FrameDevList1;
        QCOMPARE(FormMain->CurPage, static_cast<TFrameBase*>(page));
        showOn(page);

        // Refresh starts a real discovery on the loopback adapter: the "Searching..." panel shows,
        // white, over the middle of the list.
        page->BtnRefresh->click();
        QVERIFY(page->PlSearch->isVisible());
        save(FormMain, QStringLiteral("wizard_devlist_searching"));
        const QImage searching = shot(FormMain);
        const QRect panel(page->PlSearch->mapTo(FormMain, QPoint(0, 0)), page->PlSearch->size());
        for (const QPoint& spot : {panel.topLeft() + QPoint(4, 4), panel.bottomRight() - QPoint(4, 4)})
            QCOMPARE(searching.pixelColor(spot), QColor(Qt::white));

        // Two access points answer; the engine's wait ends and the page lists them.
        CUDPSocket* socket = engine.SocketList.value(0);
        QVERIFY(socket);
        for (const auto& device : {qMakePair(QByteArray::fromHex("001A2B3C4D01"), QByteArray("QLM-205WX")),
                                   qMakePair(QByteArray::fromHex("001A2B3C4D02"), QByteArray("Office AP"))}) {
            QByteArray reply = discoverReply(device.first, device.second);
            engine.ProcRecvData(reinterpret_cast<quint8*>(reply.data()), int(reply.size()), socket, UDP_DEVICE_PORT,
                                QStringLiteral("127.0.0.1"));
        }
        QTRY_VERIFY(!page->PlSearch->isVisible());
        TSortListView* list = page->LvDevList;
        QVERIFY(list->topLevelItemCount() >= 2);
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("00:1A:2B:3C:4D:01"));
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("Office AP"));

        // The list takes the keyboard focus as by Tab, which makes its first row the current one;
        // nothing is chosen yet, so no row may look chosen.
        FormMain->activateWindow();
        list->clearFocus();
        list->setFocus(Qt::TabFocusReason);
        QVERIFY(list->currentItem());
        QTRY_VERIFY(list->hasFocus());
        QVERIFY(!page->BtnCfg->isEnabled());
        const QColor base = list->viewport()->palette().color(QPalette::Base);
        auto rowSpot = [&](int row) {
            // In the name column, right of any name: the row's own background.
            const QRect r = list->visualItemRect(list->topLevelItem(row));
            return list->viewport()->mapTo(FormMain, QPoint(list->columnWidth(0) - 20, r.center().y()));
        };
        save(FormMain, QStringLiteral("wizard_devlist"));
        const QImage unchosen = shot(FormMain);
        for (int row = 0; row < 2; ++row)
            QVERIFY2(distance(unchosen.pixelColor(rowSpot(row)), base) < 30,
                     qPrintable(QStringLiteral("row %1 looks chosen: %2").arg(row).arg(unchosen.pixelColor(rowSpot(row)).name())));

        // A click chooses the second row: it looks chosen, and its name and MAC stay readable.
        const QRect second = list->visualItemRect(list->topLevelItem(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
        QVERIFY(page->BtnCfg->isEnabled());
        save(FormMain, QStringLiteral("wizard_devlist_chosen"));
        // The chosen row differs from the others and its name and MAC read clearly on it.
        auto checkChosen = [&](const QImage& image) {
            const QColor back = image.pixelColor(rowSpot(1));
            QVERIFY2(distance(back, base) >= 30, qPrintable(back.name()));
            QVERIFY(distance(image.pixelColor(rowSpot(0)), base) < 30);
            const QRect rowOnWindow(list->viewport()->mapTo(FormMain, second.topLeft()), second.size());
            for (int column = 0; column < 2; ++column) {
                const int left = rowOnWindow.left() + list->header()->sectionViewportPosition(column);
                const QRect cell(left + 2, rowOnWindow.top() + 1, 90, rowOnWindow.height() - 3);
                double best = 1.0;
                int ink = 0;
                for (int y = cell.top(); y <= cell.bottom(); ++y) {
                    for (int x = cell.left(); x <= cell.right(); ++x) {
                        const QColor c = image.pixelColor(x, y);
                        best = qMax(best, contrast(c, back));
                        ink += distance(c, back) > 150;
                    }
                }
                QVERIFY2(ink >= 20 && best >= 4.5,
                         qPrintable(QStringLiteral("column %1: %2 text pixels, contrast %3").arg(column).arg(ink).arg(best)));
            }
        };
        checkChosen(shot(FormMain));
        if (QTest::currentTestFailed())
            return;

        // Another window comes to the front: the choice stays visible and readable.
        QApplication::setActiveWindow(fx.autorun.get());
        QTRY_VERIFY(!FormMain->isActiveWindow());
        save(FormMain, QStringLiteral("wizard_devlist_chosen_inactive"));
        checkChosen(shot(FormMain));
        FormMain->hide();
    }

    void devicePagesWithData()
    {
        ProgramFixture fx(kShotsIni, {{QStringLiteral("License.txt"), shippedLicence()}});
        IP_CONFIG& device = GlobalVar.CurIPConfig;
        device.IP_MODE = 0;
        device.LAN_IP = 0xC0A80001;      // 192.168.0.1
        device.LAN_NETMASK = 0xFFFFFF00; // 255.255.255.0
        device.LAN_GATEWAY = 0xC0A800FE; // 192.168.0.254
        GlobalVar.NewIPConfig = device;

        TFramePassword* login = FormMain->FramePassword1;
        enter(login);
        QCOMPARE(login->EdtPassword->displayText(), QStringLiteral("*****"));
        checkNothingClipped(login);
        save(FormMain, QStringLiteral("wizard_login"));

        TFrameSetupMethod* method = FormMain->FrameSetupMethod1;
        enter(method);
        QCOMPARE(method->LblIP->text(), QStringLiteral("192.168.0.1"));
        QCOMPARE(method->LblGateway->text(), QStringLiteral("192.168.0.254"));
        QVERIFY(method->RBtnSetIPDHCP->isChecked());
        checkNothingClipped(method);
        save(FormMain, QStringLiteral("wizard_setupmethod"));

        TFrameDevIPCfg* address = FormMain->FrameDevIPCfg1;
        enter(address);
        QCOMPARE(address->IPEditIP->GetAddress(), QStringLiteral("192.168.0.1"));
        QCOMPARE(address->IPEditMask->GetAddress(), QStringLiteral("255.255.255.0"));
        checkNothingClipped(address);
        save(FormMain, QStringLiteral("wizard_devipcfg_first"));
        // Every octet is drawn whole inside its box: three digits fit.
        for (TCenterEdit* box : address->IPEditMask->Boxes())
            QVERIFY2(box->fontMetrics().horizontalAdvance(QStringLiteral("255")) <= box->width(), qPrintable(box->objectName()));
        save(FormMain, QStringLiteral("wizard_devipcfg"));
        address->RBtnDHCP->setChecked(true);
        emit address->RBtnDHCP->clicked();
        save(FormMain, QStringLiteral("wizard_devipcfg_disabled"));
        FormMain->hide();
    }

    void wirelessPagesWithData()
    {
        ProgramFixture fx(kShotsIni, {{QStringLiteral("License.txt"), shippedLicence()}});
        GlobalVar.NewIPConfig.LAN_IP = 0xC0A80001;
        GlobalVar.NewIPConfig.LAN_NETMASK = 0xFFFFFF00;
        GlobalVar.NewIPConfig.LAN_GATEWAY = 0xC0A800FE;
        WL_CONFIG& wl = GlobalVar.NewWlConfig;
        SetRecordText(wl.WL_SSID, "Home Network & Garden");
        wl.WL_SECURITY_MODE = SECURITY_WPAPSK;
        wl.WL_WEPKEY_LEN = 1;
        wl.WL_AUTH_MODE = 1;
        SetRecordText(wl.WL_WEPKEY, "0123456789ABCDEF0123456789");
        wl.WL_WPA_MODE = 1;
        wl.WL_WPA_CIPHER = 1;
        SetRecordText(wl.WL_WPA_PSK, "correct horse battery staple");

        TFrameSetWlMethod* method = FormMain->FrameSetWlMethod1;
        enter(method);
        QVERIFY(method->RBtnManual->isChecked());
        checkNothingClipped(method);
        save(FormMain, QStringLiteral("wizard_setwlmethod"));

        TFrameWPSMethod* wps = FormMain->FrameWPSMethod1;
        enter(wps);
        QVERIFY(!wps->EdtPIN->isEnabled());
        wps->RBtnPIN->click();
        QTest::keyClicks(wps->EdtPIN, QStringLiteral("12345670"));
        checkNothingClipped(wps);
        save(FormMain, QStringLiteral("wizard_wps"));

        TFrameWlProfile* profile = FormMain->FrameWlProfile1;
        enter(profile);
        QCOMPARE(profile->CurSubPage, static_cast<TFrameBase*>(profile->FrameWlProfSSID1));
        QCOMPARE(profile->FrameWlProfSSID1->EdtSSID->text(), QStringLiteral("Home Network & Garden"));
        checkNothingClipped(profile->FrameWlProfSSID1);
        save(FormMain, QStringLiteral("wizard_wlprof_ssid"));

        QVERIFY(profile->ShowSubPage(profile->FrameWlProfSecurity1, DIR_NEXT));
        profile->FrameWlProfSecurity1->CmbSecurity->setCurrentIndex(2);
        checkNothingClipped(profile->FrameWlProfSecurity1);
        save(FormMain, QStringLiteral("wizard_wlprof_security"));

        QVERIFY(profile->ShowSubPage(profile->FrameWlProfWEP1, DIR_NEXT));
        QCOMPARE(profile->FrameWlProfWEP1->EdtKey1->text(), QStringLiteral("0123456789ABCDEF0123456789"));
        checkNothingClipped(profile->FrameWlProfWEP1);
        save(FormMain, QStringLiteral("wizard_wlprof_wep"));

        QVERIFY(profile->ShowSubPage(profile->FrameWlProfPSK1, DIR_NEXT));
        QCOMPARE(profile->FrameWlProfPSK1->EdtPassphrase->text(), QStringLiteral("correct horse battery staple"));
        checkNothingClipped(profile->FrameWlProfPSK1);
        save(FormMain, QStringLiteral("wizard_wlprof_psk"));

        QVERIFY(profile->ShowSubPage(profile->FrameWlProfConfirm1, DIR_NEXT));
        TFrameWlProfConfirm* confirm = profile->FrameWlProfConfirm1;
        QCOMPARE(confirm->LblSSID->text(), QStringLiteral("Home Network & Garden"));
        QCOMPARE(confirm->LblInfo3->text(), QStringLiteral("correct horse battery staple"));
        checkNothingClipped(confirm);
        save(FormMain, QStringLiteral("wizard_wlprof_confirm"));

        // A name of 32 characters is shortened on the page, never cut mid-letter.
        SetRecordText(wl.WL_SSID, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
        QVERIFY(profile->ShowSubPage(profile->FrameWlProfSSID1, DIR_BACK));
        QVERIFY(profile->ShowSubPage(profile->FrameWlProfConfirm1, DIR_NEXT));
        QVERIFY(confirm->LblSSID->fontMetrics().horizontalAdvance(confirm->LblSSID->text()) <= confirm->LblSSID->width());
        FormMain->hide();
    }

    void successAndProgress()
    {
        ProgramFixture fx(kShotsIni, {{QStringLiteral("License.txt"), shippedLicence()}});
        showOn(FormMain->FrameSuccess1);
        save(FormMain, QStringLiteral("wizard_success"));
        FormMain->hide();

        TFormProgress progress;
        QCOMPARE(progress.size(), QSize(190, 50));
        QCOMPARE(progress.LbWait->text(), QStringLiteral("Please wait..."));
        progress.show();
        QVERIFY(QTest::qWaitForWindowExposed(&progress));
        save(&progress, QStringLiteral("progress"));
    }
};

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
