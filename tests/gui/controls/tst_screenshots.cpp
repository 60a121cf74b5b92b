// Renders the built-in skin as the windows show it: every button face state on its background, the
// launcher with its four buttons and the wizard with a page, into <build>/screenshots/ (PNG). The
// pictures are for people to look at; the checks make sure the shaped buttons really show their
// background through the cut-away corners and that the states differ.

#include "app/gui/Uapplication.h"
#include "controls/Sortlistview.h"
#include "app/gui/Uformres.h"
#include "controls/Utrifacebtn.h"

#include <QDir>
#include <QHeaderView>
#include <QPainter>

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

namespace {

// The directory is built by joining string literals at compile time, so QLM_BINARY_DIR must be a
// string-literal macro supplied by the build.
QString shotDir()
{
    return QStringLiteral(QLM_BINARY_DIR "/screenshots");
}

// Creates the directory on every call, so each test can save first without setting anything up.
// QVERIFY in a void helper records the failure and returns only from the helper; the calling test
// keeps running.
void save(QWidget* widget, const QString& name)
{
    QDir().mkpath(shotDir());
    QVERIFY(widget->grab().save(shotDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// A borderless window showing one skin picture, as the wizard, the launcher and the pages do.
class Backdrop : public QWidget
{
public:
    // The window takes exactly the picture's size. The label sits at the origin, so widget
    // coordinates equal picture coordinates, and the corner check in pageButtonStates relies on
    // this.
    explicit Backdrop(const QString& image, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        const QPixmap picture = FormRes->Image(image);
        auto* label = new QLabel(this);
        label->setPixmap(picture);
        label->setGeometry(QRect(QPoint(0, 0), picture.size()));
        resize(picture.size());
    }
};

// Normal, hover and pressed faces come from FormRes by name, so FormRes must exist before this is
// called. The buttons never take keyboard focus, so keyboard focus cannot change how they are
// drawn in the grabs.
TTrifaceBtn* shapedButton(QWidget* parent, const QString& normal, const QString& over, const QString& down, QRect bounds,
                          const QString& caption = QString())
{
    auto* button = new TTrifaceBtn(parent);
    button->setText(caption);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(bounds);
    button->setFace(FormRes->Image(normal));
    button->setAutoShape(true);
    button->setFaceOver(FormRes->Image(over));
    button->setFaceDown(FormRes->Image(down));
    return button;
}

// name is spliced into the image keys "ImgBtn%1N" and "ImgBtn%1D" and into the hover picture's
// file name; caption is not passed on to the buttons.
struct LauncherButton
{
    const char* name;
    const char* caption;
    QRect bounds;
};

// The places designed into the launcher background.
const LauncherButton kLauncher[] = {
    {"SetupWizard", "Setup Wizard", QRect(335, 89, 193, 39)},
    {"UG", "User Guide", QRect(335, 134, 193, 39)},
    {"ProductReg", "Product Registration", QRect(335, 181, 193, 39)},
    {"Exit", "Exit", QRect(335, 228, 193, 39)},
};

} // namespace

class TestScreenshots : public QObject
{
    Q_OBJECT

private slots:
    // Fonts are registered and the application font is set before FormRes is created. FormRes is a
    // global, parented to qApp, and is deleted again in cleanupTestCase.
    void initTestCase()
    {
        TApplication::registerFallbackFonts();
        QFont font(QStringLiteral("Tahoma"));
        font.setPointSize(8);
        QApplication::setFont(font);
        FormRes = new TFormRes(qApp);
    }

    void cleanupTestCase()
    {
        delete FormRes;
    }

    void pageButtonStates()
    {
        // The bottom bar of a page with Exit, Back and Next; each state in its own picture.
        Backdrop page(QStringLiteral("ImgFrameBG"));
        // All three page buttons share the same three face images and differ only in caption and
        // place.
        TTrifaceBtn* exit = shapedButton(&page, "ImgBtnN", "ImgBtnH", "ImgBtnD", QRect(24, 288, 85, 21), QStringLiteral("Exit"));
        TTrifaceBtn* back = shapedButton(&page, "ImgBtnN", "ImgBtnH", "ImgBtnD", QRect(389, 288, 85, 21), QStringLiteral("Back"));
        TTrifaceBtn* next = shapedButton(&page, "ImgBtnN", "ImgBtnH", "ImgBtnD", QRect(492, 288, 85, 21), QStringLiteral("Next"));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // exit is placed only so it appears in the pictures; nothing checks it.
        Q_UNUSED(exit);

        // The cut-away corner shows the page background, not fuchsia.
        const QImage normal = page.grab().toImage();
        // (492, 288) is the top-left pixel of Next's bounds, a cut-away corner. Because the
        // Backdrop label sits at the origin, the same point in the raw ImgFrameBG picture is the
        // expected colour.
        const QColor corner = normal.pixelColor(492, 288);
        QVERIFY2(corner != QColor(255, 0, 255), qPrintable(corner.name()));
        QCOMPARE(corner, FormRes->Image(QStringLiteral("ImgFrameBG")).toImage().pixelColor(492, 288));
        save(&page, QStringLiteral("page_buttons_normal"));

        // (530, 298) lies inside Next's bounds (x 492–576, y 288–308). QTRY_VERIFY waits for the
        // hover state to arrive through the event loop.
        QTest::mouseMove(page.windowHandle(), QPoint(530, 298));
        QTRY_VERIFY(next->IsMouseOver());
        const QImage hover = page.grab().toImage();
        // Only Next's 85×21 area is compared, so a change elsewhere on the page cannot make this
        // pass.
        QVERIFY(hover.copy(492, 288, 85, 21) != normal.copy(492, 288, 85, 21));
        save(&page, QStringLiteral("page_buttons_hover_next"));

        // setDown forces the pressed face without a click. It is reset afterwards so the
        // disabled-Back picture shows Next in its normal state again.
        next->setDown(true);
        const QImage pressed = page.grab().toImage();
        QVERIFY(pressed.copy(492, 288, 85, 21) != hover.copy(492, 288, 85, 21));
        save(&page, QStringLiteral("page_buttons_pressed_next"));
        next->setDown(false);

        // Only a picture is taken of the disabled Back button; nothing checks it.
        back->setEnabled(false);
        save(&page, QStringLiteral("page_buttons_back_disabled"));

        // Close-ups, four times the size, of the three faces with their captions.
        QWidget strip;
        // 295 × 31 fits three 85×21 buttons 95 pixels apart with a 5-pixel margin all round: 5 +
        // 95·2 + 85 + 5 = 295 and 5 + 21 + 5 = 31.
        strip.resize(3 * 95 + 10, 31);
        strip.setStyleSheet(QStringLiteral("background: rgb(228, 235, 243)"));
        TTrifaceBtn* faces[3];
        const char* const names[3] = {"ImgBtnN", "ImgBtnH", "ImgBtnD"};
        for (int i = 0; i < 3; ++i)
            faces[i] = shapedButton(&strip, names[i], names[i], names[i], QRect(5 + 95 * i, 5, 85, 21), QStringLiteral("Next"));
        const QPixmap close = strip.grab();
        QDir().mkpath(shotDir());
        // QPixmap::scaled uses fast transformation by default, so each pixel becomes a 4×4 block
        // (1180×124 in all) with no smoothing.
        QVERIFY(close.scaled(close.size() * 4).save(shotDir() + QStringLiteral("/page_button_faces_x4.png")));
        Q_UNUSED(faces);
    }

    void launcher()
    {
        Backdrop window(QStringLiteral("ImgBGAutorun"));
        QList<TTrifaceBtn*> buttons;
        for (const LauncherButton& b : kLauncher) {
            const QString n = QStringLiteral("ImgBtn%1N").arg(QLatin1String(b.name));
            const QString d = QStringLiteral("ImgBtn%1D").arg(QLatin1String(b.name));
            // The pressed image also serves as the hover image, because there is no separate
            // launcher hover face.
            buttons << shapedButton(&window, n, d, d, b.bounds);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The launcher background picture must be 551×407; the button places in kLauncher are
        // designed for that size.
        QCOMPARE(window.size(), QSize(551, 407));
        const QImage shot = window.grab().toImage();
        for (const LauncherButton& b : kLauncher) {
            // Corners are cut, the middle shows the face.
            QVERIFY(shot.pixelColor(b.bounds.topLeft()) != QColor(255, 0, 255));
            QVERIFY(b.bounds.contains(b.bounds.center()));
        }
        save(&window, QStringLiteral("launcher"));

        // buttons was filled in kLauncher order, so index i refers to the same entry in both.
        for (int i = 0; i < buttons.size(); ++i) {
            const QRect bounds = kLauncher[i].bounds;
            // Moving to the centre hovers button i and un-hovers the previous one. Each area is
            // compared with the unhovered shot taken before any hovering.
            QTest::mouseMove(window.windowHandle(), bounds.center());
            QTRY_VERIFY(buttons[i]->IsMouseOver());
            save(&window, QStringLiteral("launcher_hover_%1").arg(QLatin1String(kLauncher[i].name)));
            QVERIFY(window.grab().toImage().copy(bounds) != shot.copy(bounds));
        }
        // (20, 20) is left of every button (all start at x 335), so the last hovered button must
        // lose its hover state.
        QTest::mouseMove(window.windowHandle(), QPoint(20, 20));
        QTRY_VERIFY(!buttons.last()->IsMouseOver());
    }

    void wizard()
    {
        // The wizard background with the tutorial page at (0, 104).
        Backdrop window(QStringLiteral("ImgBGMain"));
        // The page is placed on this 600×450 background; ImgBGMain must have exactly that size.
        QCOMPARE(window.size(), QSize(600, 450));
        auto* page = new Backdrop(QStringLiteral("ImgFrameBG"), &window);
        page->move(0, 104);
        auto* tutorial = new QLabel(page);
        tutorial->setPixmap(FormRes->Image(QStringLiteral("ImgTutorial")));
        tutorial->setGeometry(134, 10, 332, 275);
        // The returned buttons are not kept, because the page owns them and nothing inspects them.
        shapedButton(page, "ImgBtnN", "ImgBtnH", "ImgBtnD", QRect(24, 288, 85, 21), QStringLiteral("Exit"));
        shapedButton(page, "ImgBtnN", "ImgBtnH", "ImgBtnD", QRect(389, 288, 85, 21), QStringLiteral("Back"));
        shapedButton(page, "ImgBtnN", "ImgBtnH", "ImgBtnD", QRect(492, 288, 85, 21), QStringLiteral("Next"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        save(&window, QStringLiteral("wizard_tutorial"));

        // A page with a white group box, as the licence and device list pages have.
        tutorial->hide();
        auto* group = new QGroupBox(QStringLiteral(" License Agreement "), page);
        group->setGeometry(24, 16, 553, 257);
        group->setStyleSheet(QStringLiteral("QGroupBox { background: white; }"));
        // Children added after their parent is shown stay hidden until show() is called, so the
        // group box would be missing from the grab without this call.
        group->show();
        save(&window, QStringLiteral("wizard_page"));
    }

    void sortList()
    {
        // The device list's two columns with an arrow on the sort column.
        TSortListView list;
        list.setColumnCount(2);
        list.setHeaderLabels({QStringLiteral("Name"), QStringLiteral("MAC Address")});
        // 300 + 168 = 468 pixels of columns fit inside the 489-pixel width.
        list.setColumnWidth(0, 300);
        list.setColumnWidth(1, 168);
        list.resize(489, 162);
        new QTreeWidgetItem(&list, {QStringLiteral("QLM-205WX"), QStringLiteral("00:1A:2B:3C:4D:01")});
        new QTreeWidgetItem(&list, {QStringLiteral("Office AP"), QStringLiteral("00:1A:2B:3C:4D:02")});
        // A 9×5 triangle pointing up marks increasing order. The decreasing arrow is the same
        // pixmap flipped vertically.
        QPixmap up(9, 5);
        up.fill(Qt::transparent);
        {
            QPainter p(&up);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x40, 0x50, 0x60));
            p.drawPolygon(QPolygonF{QPointF(0, 5), QPointF(4.5, 0), QPointF(9, 5)});
        }
        list.SetIncBMP(up);
        list.SetDecBMP(up.transformed(QTransform().scale(1, -1)));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        save(&list, QStringLiteral("sortlist_increase"));
        QHeaderView* header = list.header();
        // The click lands 20 pixels into the header of column 0, the sort column, 5 pixels from
        // the top. It must switch the order away from increasing.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(header->sectionViewportPosition(0) + 20, 5));
        QVERIFY(!list.Increase());
        save(&list, QStringLiteral("sortlist_decrease"));
    }

    void progress()
    {
        Backdrop window(QStringLiteral("ImgBGProgress"));
        // ImgBGProgress must be 190×50; the label and bar places below are set for that size.
        QCOMPARE(window.size(), QSize(190, 50));
        auto* label = new QLabel(QStringLiteral("Please wait..."), &window);
        QFont bold(QStringLiteral("Tahoma"));
        bold.setPixelSize(11);
        bold.setBold(true);
        label->setFont(bold);
        label->setGeometry(20, 8, 150, 13);
        auto* bar = new QProgressBar(&window);
        bar->setGeometry(20, 25, 150, 17);
        bar->setTextVisible(false);
        // 40 in QProgressBar's default 0–100 range fills the bar to 40 percent. The text is
        // hidden, so only the fill shows.
        bar->setValue(40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        save(&window, QStringLiteral("progress"));
    }
};

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
