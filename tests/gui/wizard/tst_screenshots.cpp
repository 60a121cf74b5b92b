// The program's real windows as a person sees them, with the program's font and style: the
// launcher, every page of the wizard (the device list searching, filled, and with a row chosen) and
// the progress window, saved as PNG into <build>/screenshots/ for people to look at. The checks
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
#include "pages/Upagekit.h"
#include "protocol/Uformudp.h"
#include "protocol/Uiphelp.h"
#include "protocol/Upacket.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

namespace {

void save(QWidget* window, const QString& name)
{
    const QString dir = QStringLiteral(QLM_BINARY_DIR "/screenshots");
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
        QTest::mouseClick(page->ChkAccept, Qt::LeftButton);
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
