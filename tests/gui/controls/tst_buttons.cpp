// The owner-drawn colour button and the picture buttons: drawing steps, shaping by the picture's
// outline, clicks only on opaque pixels, the hover look, face fallbacks and property rules.

#include "controls/Ubitmapbtn.h"
#include "controls/Ucolorbtn.h"
#include "app/core/Uexception.h"
#include "controls/Utrifacebtn.h"

#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QColor kFuchsia(255, 0, 255);

// A face of the given size: a border of the given width in border colour around a fill.
QPixmap face(QSize size, const QColor& fill, int border = 0, const QColor& borderColor = kFuchsia)
{
    // The image has no alpha channel and is first filled wholly in the border colour, then the
    // inner rectangle is filled, leaving a frame of the given width. With size 60 x 30 and border
    // 4, the fill covers (4, 4) to (55, 25). With border 0 it covers the whole image.
    QImage image(size, QImage::Format_RGB888);
    image.fill(borderColor);
    QPainter p(&image);
    p.fillRect(QRect(QPoint(border, border), size - QSize(2 * border, 2 * border)), fill);
    p.end();
    return QPixmap::fromImage(image);
}

// grab() paints the widget into a pixmap without showing it, so the pixel read at widget-local
// coordinates is exactly what the widget's painting produced.
QColor pixelOf(QWidget* widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at);
}

// A shown top-level window holding one button, so mouse input goes through Qt's real dispatch.
struct Stage
{
    // Parent of the buttons under test. Its dark green background is what shows through wherever a
    // shaped button cuts its outline away, which the click test checks.
    QWidget window;
    Stage()
    {
        window.resize(200, 120);
        // The style sheet gives the window an exact colour, so a see-through pixel can be compared
        // against rgb(0, 128, 0).
        window.setStyleSheet(QStringLiteral("background: rgb(0, 128, 0)"));
    }
    bool show()
    {
        window.show();
        // This is false if the window is not exposed in time. Every caller wraps it in QVERIFY, so
        // mouse events are only sent to a visible window.
        return QTest::qWaitForWindowExposed(&window);
    }
    QWindow* handle() { return window.windowHandle(); }
};

// Notes the name of each drawing hook as it runs, then calls the base hook, so the picture is
// unchanged and only the order of calls is recorded.
class RecordingBtn : public TColorBtn
{
public:
    using TColorBtn::TColorBtn;
    QStringList calls;

protected:
    void DoDrawButtonFace(QPainter& canvas, int state) override
    {
        calls << QStringLiteral("face");
        TColorBtn::DoDrawButtonFace(canvas, state);
    }
    void DoDrawButtonGlyph(QPainter& canvas, int state) override
    {
        calls << QStringLiteral("glyph");
        TColorBtn::DoDrawButtonGlyph(canvas, state);
    }
    void DoDrawButtonText(QPainter& canvas, int state) override
    {
        calls << QStringLiteral("text");
        TColorBtn::DoDrawButtonText(canvas, state);
    }
};
} // namespace

class TestButtons : public QObject
{
    Q_OBJECT

private slots:
    // --- Colour button -----------------------------------------------------------------------

    void drawingStepsRunInOrder()
    {
        RecordingBtn button;
        button.resize(60, 24);
        // Grabbing runs one paint, which must call face, glyph and text exactly once each and in
        // that order.
        button.grab();
        QCOMPARE(button.calls, (QStringList{QStringLiteral("face"), QStringLiteral("glyph"), QStringLiteral("text")}));
    }

    // Positions are in a 60 x 24 button. (59, 23) is its last pixel and (58, 22) is one pixel
    // inside it on both axes, so the rows tell the outer edge from the inner one.
    void colourFaceOfEachState_data()
    {
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("expected");
        // Raised: light edge top-left, window frame bottom-right, inner shadow inside it.
        QTest::newRow("raised top-left") << false << QPoint(0, 0) << QStringLiteral("hi");
        QTest::newRow("raised bottom-right") << false << QPoint(59, 23) << QStringLiteral("frame");
        QTest::newRow("raised inner shadow") << false << QPoint(58, 22) << QStringLiteral("lo");
        QTest::newRow("raised middle") << false << QPoint(30, 3) << QStringLiteral("face");
        // Pressed: flat, outlined in ColorLo.
        QTest::newRow("pressed top-left") << true << QPoint(0, 0) << QStringLiteral("lo");
        QTest::newRow("pressed bottom-right") << true << QPoint(59, 23) << QStringLiteral("lo");
        QTest::newRow("pressed inside the edge") << true << QPoint(58, 22) << QStringLiteral("face");
    }
    void colourFaceOfEachState()
    {
        QFETCH(bool, pressed);
        QFETCH(QPoint, at);
        QFETCH(QString, expected);
        TColorBtn button;
        button.resize(60, 24);
        // Four distinct colours, plus black for the frame, so each checked pixel names the one
        // colour that drew it.
        button.setColorLo(QColor(10, 20, 30));
        button.setColorHi(QColor(250, 240, 230));
        button.setColor(QColor(100, 150, 200));
        button.setDown(pressed);
        const QHash<QString, QColor> colours{{QStringLiteral("hi"), button.ColorHi()},
                                             {QStringLiteral("lo"), button.ColorLo()},
                                             {QStringLiteral("frame"), QColor(0, 0, 0)},
                                             {QStringLiteral("face"), button.Color()}};
        QCOMPARE(pixelOf(&button, at), colours.value(expected));
    }

    void pressedCaptionMovesDownRight()
    {
        TColorBtn button;
        button.resize(80, 30);
        button.setText(QStringLiteral("I"));
        QFont f = button.font();
        f.setPixelSize(16);
        button.setFont(f);
        // Bounding box of the dark caption pixels (grey below 60). The 3-pixel margin keeps the
        // button's edges and frame out of the box, so only the caption's ink is measured.
        auto inkBox = [&](bool down) {
            button.setDown(down);
            const QImage image = button.grab().toImage();
            QRect box;
            for (int y = 3; y < 27; ++y)
                for (int x = 3; x < 77; ++x)
                    if (qGray(image.pixel(x, y)) < 60)
                        box |= QRect(x, y, 1, 1);
            return box;
        };
        const QRect up = inkBox(false);
        const QRect down = inkBox(true);
        QVERIFY(!up.isEmpty());
        // The pressed caption must sit exactly one pixel right and one pixel down from the raised
        // one.
        QCOMPARE(down.topLeft(), up.topLeft() + QPoint(1, 1));
    }

    void disabledCaptionIsEmbossed()
    {
        TColorBtn button;
        button.resize(80, 30);
        button.setText(QStringLiteral("IIII"));
        QFont f = button.font();
        f.setPixelSize(16);
        button.setFont(f);
        // Yellow light, blue shadow and a grey face are all distinct, so exact colour matches find
        // each copy of the embossed caption.
        button.setColorHi(QColor(255, 255, 0));
        button.setColorLo(QColor(0, 0, 255));
        button.setColor(QColor(128, 128, 128));
        button.setEnabled(false);
        const QImage image = button.grab().toImage();
        // The light copy shows one pixel right of the shadow copy's left edge.
        int firstLo = -1;
        int firstHi = -1;
        // Columns are scanned left to right, and the scan stops as soon as both colours have been
        // seen, so each variable holds the leftmost column of its colour.
        for (int x = 3; x < 77 && (firstLo < 0 || firstHi < 0); ++x) {
            for (int y = 3; y < 27; ++y) {
                if (firstLo < 0 && image.pixelColor(x, y) == QColor(0, 0, 255))
                    firstLo = x;
                if (firstHi < 0 && image.pixelColor(x, y) == QColor(255, 255, 0))
                    firstHi = x;
            }
        }
        // The shadow copy must appear at all and not at column 0, which rules out a miss reported
        // as -1.
        QVERIFY(firstLo > 0);
        QCOMPARE(firstHi, firstLo + 1);
    }

    void focusCornerMarks_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("marked");
        // Button 40 x 20; each mark is two lines of 6 pixels along the edges from a corner.
        QTest::newRow("top-left corner") << QPoint(0, 0) << true;
        QTest::newRow("top-left down") << QPoint(0, 6) << true;
        QTest::newRow("top-left right end") << QPoint(5, 0) << true;
        QTest::newRow("past top-left right end") << QPoint(6, 0) << false;
        QTest::newRow("top-right corner") << QPoint(39, 0) << true;
        QTest::newRow("top-right left end") << QPoint(33, 0) << true;
        QTest::newRow("past top-right left end") << QPoint(32, 0) << false;
        QTest::newRow("top-right lower end") << QPoint(39, 5) << true;
        QTest::newRow("past top-right lower end") << QPoint(39, 6) << false;
        QTest::newRow("bottom-left corner") << QPoint(0, 19) << true;
        QTest::newRow("bottom-left upper end") << QPoint(0, 13) << true;
        QTest::newRow("past bottom-left right end") << QPoint(6, 19) << false;
        QTest::newRow("bottom-right corner") << QPoint(39, 19) << true;
        QTest::newRow("past bottom-right upper end") << QPoint(39, 13) << false;
        QTest::newRow("middle of the top edge") << QPoint(20, 0) << false;
    }
    void focusCornerMarks()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, marked);
        Stage stage;
        // The button lives in a real shown window because keyboard focus only arrives once that
        // window is active. The white face makes every unmarked pixel white.
        auto* button = new TTrifaceBtn(&stage.window);
        button->setFace(face(QSize(40, 20), Qt::white));
        button->setText(QStringLiteral("Go"));
        button->setGeometry(10, 10, 40, 20);
        // With a face and no auto-shape, the focus marks are on by default.
        QVERIFY(button->FocusRect());
        QVERIFY(stage.show());
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        button->setFocus();
        // Focus is delivered through the event loop, so this polls until the button reports it.
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(pixelOf(button, at), marked ? QColor(Qt::black) : QColor(Qt::white));
        // With a face the caption draws no dotted focus rectangle.
        QCOMPARE(pixelOf(button, QPoint(4, 10)), QColor(Qt::white));
    }

    void noGlyphWithNegativeIndex()
    {
        TColorBtn button;
        button.resize(80, 30);
        QPixmap glyph(16, 16);
        glyph.fill(Qt::red);
        // A single solid red glyph. Red appears nowhere else on the button, so any red pixel means
        // the glyph was drawn.
        button.setGlyphs({glyph});
        button.setGlyphIndex(0);
        auto hasRed = [&] {
            const QImage image = button.grab().toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) == QColor(Qt::red))
                        return true;
            return false;
        };
        QVERIFY(hasRed());
        // Index -1 must draw no glyph, even though the list still holds one.
        button.setGlyphIndex(-1);
        QVERIFY(!hasRed());
    }

    void doubleClickCountsAsTwoClicks()
    {
        TColorBtn button;
        button.resize(60, 24);
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        const QPointF at(10, 10);
        auto send = [&](QEvent::Type type) {
            // The buttons-held argument is empty on a release and holds the left button otherwise,
            // as a real mouse would report.
            QMouseEvent event(type, at, button.mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            // Sent straight to the button, so no window has to be shown for this test.
            QApplication::sendEvent(&button, &event);
        };
        send(QEvent::MouseButtonPress);
        send(QEvent::MouseButtonRelease);
        send(QEvent::MouseButtonDblClick);
        send(QEvent::MouseButtonRelease);
        // Press, release, double-click, release: the double-click event has to act as a second
        // press, giving two clicks.
        QCOMPARE(clicked.count(), 2);
    }

    // --- Shaped picture button: outline and clicks ----------------------------------------------

    void clicksOnlyOnOpaquePixels_data()
    {
        QTest::addColumn<QColor>("borderColour");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<bool>("borderClicks");
        QTest::newRow("fuchsia border, tolerance 0") << kFuchsia << 0 << false;
        // Green 1 differs from fuchsia by one step in one channel. At tolerance 0 that border
        // stays opaque and clickable; at tolerance 1 it counts as see-through.
        QTest::newRow("green 1 border, tolerance 0") << QColor(255, 1, 255) << 0 << true;
        QTest::newRow("green 1 border, tolerance 1") << QColor(255, 1, 255) << 1 << false;
    }
    void clicksOnlyOnOpaquePixels()
    {
        QFETCH(QColor, borderColour);
        QFETCH(int, tolerance);
        QFETCH(bool, borderClicks);
        Stage stage;
        auto* button = new TTrifaceBtn(&stage.window);
        // The button sits at (20, 20) with a 60 x 30 face and a 4-pixel border. Window point (50,
        // 35) is the white centre and (21, 21) lies one pixel into the border.
        button->setFace(face(QSize(60, 30), Qt::white, 4, borderColour));
        button->setTransTolerance(qint16(tolerance));
        button->setAutoShape(true);
        button->move(20, 20);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QVERIFY(stage.show());

        // Clicks are sent to the window handle, so Qt's own dispatch decides which widget receives
        // them, through the button's mask.
        QTest::mouseClick(stage.handle(), Qt::LeftButton, Qt::NoModifier, QPoint(20 + 30, 20 + 15));
        QCOMPARE(clicked.count(), 1);
        QTest::mouseClick(stage.handle(), Qt::LeftButton, Qt::NoModifier, QPoint(20 + 1, 20 + 1));
        QCOMPARE(clicked.count(), borderClicks ? 2 : 1);
        // The parent shows through the cut-away border.
        const QImage shot = stage.window.grab().toImage();
        // In window coordinates, (21, 21) is the border pixel. It shows the parent's green exactly
        // when the border has been cut from the outline.
        QCOMPARE(shot.pixelColor(21, 21) == QColor(0, 128, 0), !borderClicks);
        QCOMPARE(shot.pixelColor(50, 35), QColor(Qt::white));
    }

    void outlineOfManyRunsIsOneExactMask()
    {
        // Vertical stripes: 50 runs a row, 40 rows = 2000 runs.
        QImage image(100, 40, QImage::Format_RGB888);
        // Even columns are blue (opaque) and odd columns fuchsia, so no two opaque pixels in a row
        // touch.
        image.fill(kFuchsia);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; x += 2)
                image.setPixelColor(x, y, Qt::blue);
        TTrifaceBtn button;
        button.setFace(QPixmap::fromImage(image));
        button.setAutoShape(true);
        const QRegion mask = button.mask();
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x)
                QVERIFY2(mask.contains(QPoint(x, y)) == (x % 2 == 0), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        // Auto-shape also sizes the button to the picture.
        QCOMPARE(button.size(), QSize(100, 40));
    }

    void faceAllTransparentFailsAndKeepsOutline()
    {
        TTrifaceBtn button;
        // A 2-pixel fuchsia frame around white gives a valid, non-empty outline to compare against
        // later.
        button.setFace(face(QSize(30, 10), Qt::white, 2));
        button.setAutoShape(true);
        const QRegion before = button.mask();
        QVERIFY(!before.isEmpty());
        try {
            // A face entirely in fuchsia has no opaque pixel, so the outline cannot be built. An
            // error with this exact message is expected.
            button.setFace(face(QSize(30, 10), kFuchsia));
            QFAIL("no error");
        } catch (const EGraphicsError& error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to create region."));
        }
        // The failed face leaves the earlier outline in place.
        QCOMPARE(button.mask(), before);
    }

    // --- Faces and the hover look ---------------------------------------------------------------

    void faceFallbacks_data()
    {
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("over");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QColor>("expected");
        // Face red, FaceDown blue, no FaceOver and no FaceDisable.
        QTest::newRow("normal") << false << false << false << QColor(Qt::red);
        QTest::newRow("disabled falls back to Face") << true << false << false << QColor(Qt::red);
        QTest::newRow("over falls back to Face") << false << true << false << QColor(Qt::red);
        QTest::newRow("pressed") << false << false << true << QColor(Qt::blue);
    }
    void faceFallbacks()
    {
        QFETCH(bool, disabled);
        QFETCH(bool, over);
        QFETCH(bool, pressed);
        QFETCH(QColor, expected);
        Stage stage;
        auto* button = new TTrifaceBtn(&stage.window);
        // Both faces fill the whole 40 x 20 button. The shown colour at its centre (20, 10) tells
        // which face was picked.
        button->setFace(face(QSize(40, 20), Qt::red));
        button->setFaceDown(face(QSize(40, 20), Qt::blue));
        button->setAutoShape(true);
        button->move(10, 10);
        QVERIFY(stage.show());
        // State is set after showing, so the repaint for the new state is what gets checked.
        button->setEnabled(!disabled);
        button->setDown(pressed);
        if (over) {
            // The button is at (10, 10), so window point (30, 20) is its centre. The enter event
            // arrives through the event loop, hence the polling check.
            QTest::mouseMove(stage.handle(), QPoint(30, 20));
            QTRY_VERIFY(button->IsMouseOver());
        }
        QCOMPARE(pixelOf(button, QPoint(20, 10)), expected);
    }

    void leavingAlwaysEndsTheHoverLook_data()
    {
        QTest::addColumn<QPoint>("leaveTo");
        QTest::newRow("onto the parent") << QPoint(150, 100);
        // With the button at (10, 10) and a 3-pixel border, (11, 11) is inside the button's
        // rectangle but in a cut-away pixel. Leaving there must still end the hover look.
        QTest::newRow("across a cut-away corner") << QPoint(11, 11);
    }
    void leavingAlwaysEndsTheHoverLook()
    {
        QFETCH(QPoint, leaveTo);
        Stage stage;
        auto* button = new TTrifaceBtn(&stage.window);
        button->setFace(face(QSize(60, 30), Qt::red, 3));
        button->setFaceOver(face(QSize(60, 30), Qt::yellow, 3));
        button->setAutoShape(true);
        button->move(10, 10);
        QVERIFY(stage.show());

        QTest::mouseMove(stage.handle(), QPoint(40, 25));
        QTRY_VERIFY(button->IsMouseOver());
        // Widget point (30, 15) is the centre of the face, inside the border, where the hover
        // face's yellow shows.
        QCOMPARE(pixelOf(button, QPoint(30, 15)), QColor(Qt::yellow));
        QTest::mouseMove(stage.handle(), leaveTo);
        QTRY_VERIFY(!button->IsMouseOver());
        QCOMPARE(pixelOf(button, QPoint(30, 15)), QColor(Qt::red));
    }

    void shiftOnOverMovesThePictureUpLeft()
    {
        // A face whose column x has the colour (x, 0, 0): shifted, pixel x shows colour x + 1.
        QImage image(20, 10, QImage::Format_RGB888);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                image.setPixelColor(x, y, QColor(10 * x, 10 * y, 0));
        Stage stage;
        auto* button = new TTrifaceBtn(&stage.window);
        button->setFace(QPixmap::fromImage(image));
        button->setShiftOnOver(true);
        // Without this, the corner marks would cover the edge pixels that the checks below read.
        button->setFocusPolicy(Qt::NoFocus); // no focus corner marks over the edge pixels
        button->setGeometry(10, 10, 20, 10);
        QVERIFY(stage.show());
        QTest::mouseMove(stage.handle(), QPoint(15, 15));
        QTRY_VERIFY(button->IsMouseOver());
        const QImage shown = button->grab().toImage();
        // Pixel (4, 3) shows source pixel (5, 4), coloured (10 * 5, 10 * 4, 0) = (50, 40, 0): the
        // picture moved one pixel up and one left.
        QCOMPARE(shown.pixelColor(4, 3), QColor(50, 40, 0));
        // The last row and column keep their own colour.
        QCOMPARE(shown.pixelColor(19, 9), QColor(190, 90, 0));
    }

    // --- Property rules -------------------------------------------------------------------------

    void emptyFaceSwitchesAutoShapeOff()
    {
        TTrifaceBtn button;
        button.setFace(face(QSize(40, 20), Qt::white, 2));
        button.setAutoShape(true);
        QVERIFY(button.AutoShape());
        QVERIFY(!button.mask().isEmpty());
        // A null pixmap removes the face, which must switch auto-shape off and clear the mask.
        button.setFace(QPixmap());
        QVERIFY(!button.AutoShape());
        QVERIFY(button.mask().isEmpty());
    }

    void autoShapeNeedsAFace()
    {
        TTrifaceBtn button;
        // With no face the request is ignored, and the focus marks stay on.
        button.setAutoShape(true);
        QVERIFY(!button.AutoShape());
        QVERIFY(button.FocusRect());
    }

    void focusRectAndAutoShapeExcludeEachOther()
    {
        TTrifaceBtn button;
        button.setFace(face(QSize(40, 20), Qt::white, 2));
        QVERIFY(button.FocusRect());
        // Turning auto-shape on switches the focus marks off and applies the outline.
        button.setAutoShape(true);
        QVERIFY(!button.FocusRect());
        QVERIFY(!button.mask().isEmpty());
        // The reverse also holds: turning the focus marks on switches auto-shape off and drops the
        // mask.
        button.setFocusRect(true);
        QVERIFY(!button.AutoShape());
        QVERIFY(button.mask().isEmpty());
    }

    void boundsKeepTheFaceSize()
    {
        QWidget parent;
        auto* button = new TTrifaceBtn(&parent);
        button->setGeometry(5, 6, 200, 100);
        // Without auto-shape the requested geometry is kept as given.
        QCOMPARE(button->geometry(), QRect(5, 6, 200, 100));
        button->setFace(face(QSize(40, 20), Qt::white, 2));
        button->setAutoShape(true);
        // Once auto-shaped, the size is pinned to the 40 x 20 face. Only the position follows
        // SetBounds and setGeometry.
        QCOMPARE(button->geometry(), QRect(5, 6, 40, 20));
        button->SetBounds(7, 8, 300, 300);
        QCOMPARE(button->geometry(), QRect(7, 8, 40, 20));
        button->setGeometry(QRect(1, 2, 3, 4));
        QCOMPARE(button->geometry(), QRect(1, 2, 40, 20));
        // Through the plain widget interface too, once the size takes effect.
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // The cast calls resize through the base QWidget. The size may be put back only after
        // events run, so the check polls.
        static_cast<QWidget*>(button)->resize(90, 90);
        QTRY_COMPARE(button->size(), QSize(40, 20));
        // A new face reshapes and resizes the button.
        button->setFace(face(QSize(50, 25), Qt::white, 2));
        QCOMPARE(button->size(), QSize(50, 25));
    }

    void settingTheSameFaceDoesNothing()
    {
        TTrifaceBtn button;
        const QPixmap picture = face(QSize(40, 20), Qt::white, 2);
        button.setFace(picture);
        button.setAutoShape(true);
        // The mask is cleared by hand, so any rebuild caused by the next call would show up as a
        // non-empty mask.
        button.clearMask();
        button.setFace(picture);
        // Assigning the same picture again must not rebuild the outline.
        QVERIFY(button.mask().isEmpty());
    }

    // --- Bitmap button --------------------------------------------------------------------------

    void bitmapFaceOfEachState_data()
    {
        QTest::addColumn<int>("numFaces");
        QTest::addColumn<int>("normal");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("disabled");
        // The expected face index for normal, pressed and disabled with each face count. Four
        // faces, like zero, give -1 for the pressed and disabled states.
        QTest::newRow("1 face") << 1 << 0 << 0 << 0;
        QTest::newRow("2 faces") << 2 << 0 << 1 << 0;
        QTest::newRow("3 faces") << 3 << 0 << 1 << 2;
        QTest::newRow("4 faces") << 4 << 0 << -1 << -1;
        QTest::newRow("0 faces") << 0 << -1 << -1 << -1;
    }
    void bitmapFaceOfEachState()
    {
        QFETCH(int, numFaces);
        QFETCH(int, normal);
        QFETCH(int, pressed);
        QFETCH(int, disabled);
        TBitmapBtn button;
        // One 120 x 20 picture. Only the face count decides how it is split into faces.
        button.setFaces(face(QSize(120, 20), Qt::gray));
        button.setNumFaces(numFaces);
        QCOMPARE(button.FaceIndexFor(0), normal);
        // The state argument takes the button's owner-draw flags. 0 stands for the normal state.
        QCOMPARE(button.FaceIndexFor(TColorBtn::ODS_SELECTED), pressed);
        QCOMPARE(button.FaceIndexFor(TColorBtn::ODS_DISABLED), disabled);
    }

    void bitmapShapeFromTheFirstFace()
    {
        // Three faces of 30 x 10: the first opaque only in its left half.
        QImage image(90, 10, QImage::Format_RGB888);
        image.fill(Qt::white);
        // 90 pixels split into three faces gives 30 per face. Columns 15 to 29 of the first face
        // are fuchsia, so its outline ends between x = 14 and x = 15.
        QPainter(&image).fillRect(QRect(15, 0, 15, 10), kFuchsia);
        QWidget parent;
        auto* button = new TBitmapBtn(&parent);
        // The face count is set before the picture here, the reverse of the previous test.
        button->setNumFaces(3);
        button->setFaces(QPixmap::fromImage(image));
        button->setAutoShape(true);
        QCOMPARE(button->size(), QSize(30, 10));
        QVERIFY(button->mask().contains(QPoint(14, 5)));
        QVERIFY(!button->mask().contains(QPoint(15, 5)));
        button->setGeometry(0, 0, 100, 100);
        // As with the three-picture button, an auto-shaped bitmap button keeps its face size
        // against any requested geometry.
        QCOMPARE(button->size(), QSize(30, 10));
        // The faces are drawn side by side: the pressed face is the middle one.
        QImage faces(90, 10, QImage::Format_RGB888);
        QPainter p(&faces);
        p.fillRect(QRect(0, 0, 30, 10), Qt::red);
        p.fillRect(QRect(30, 0, 30, 10), Qt::green);
        p.fillRect(QRect(60, 0, 30, 10), Qt::blue);
        p.end();
        // Side-by-side faces red, green and blue. The shape check above used the first face only,
        // and these new faces must be shown by state.
        button->setFaces(QPixmap::fromImage(faces));
        button->setDown(true);
        QCOMPARE(pixelOf(button, QPoint(5, 5)), QColor(Qt::green));
        button->setDown(false);
        button->setEnabled(false);
        QCOMPARE(pixelOf(button, QPoint(5, 5)), QColor(Qt::blue));
    }

    void keyboardFocusRing_data()
    {
        QTest::addColumn<bool>("bitmap");
        QTest::newRow("three-picture button") << false;
        QTest::newRow("side-by-side faces") << true;
    }

    // A shaped picture button without caption shows the keyboard focus by a ring on its opaque
    // part, its outline unchanged; focus that did not come from the keyboard changes nothing.
    void keyboardFocusRing()
    {
        QFETCH(bool, bitmap);
        QWidget window;
        window.resize(200, 60);
        auto* edit = new QLineEdit(&window);
        // Both button kinds convert to TColorBtn, so the checks below run the same way for either
        // kind.
        TColorBtn* button = nullptr;
        if (bitmap) {
            auto* b = new TBitmapBtn(&window);
            b->setNumFaces(1);
            b->setFaces(face(QSize(80, 30), Qt::gray, 3));
            b->setAutoShape(true);
            button = b;
        } else {
            auto* b = new TTrifaceBtn(&window);
            b->setFace(face(QSize(80, 30), Qt::gray, 3));
            b->setAutoShape(true);
            button = b;
        }
        button->move(100, 10);
        window.show();
        // Focus, and with it the Tab key, only works in an active window.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QRegion outline = button->mask();
        QVERIFY(!outline.isEmpty());
        const QImage plain = button->grab().toImage();

        button->setFocus(Qt::MouseFocusReason);
        // Focus given by the mouse must leave the picture identical.
        QCOMPARE(button->grab().toImage(), plain);
        edit->setFocus(Qt::OtherFocusReason);
        // The line edit comes first in the tab order, so Tab moves focus to the button with a
        // keyboard reason.
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY(button->hasFocus());
        const QImage focused = button->grab().toImage();
        QCOMPARE(button->mask(), outline);
        int changed = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                if (plain.pixel(x, y) != focused.pixel(x, y)) {
                    ++changed;
                    // Every pixel that changed must lie inside the opaque outline, so the ring
                    // never paints over cut-away parts.
                    QVERIFY(outline.contains(QPoint(x, y)));
                }
            }
        }
        // More than 100 changed pixels means a visible ring was drawn, not a stray pixel or two.
        QVERIFY(changed > 100);
    }
};

// Builds the application object, then runs each private slot as a test. Each _data slot supplies
// the rows for the test of the same name.
QTEST_MAIN(TestButtons)
#include "tst_buttons.moc"
