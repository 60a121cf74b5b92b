// The sortable list's header indicator and click rules, the paint panel and the centred edit box.

#include "controls/Centeredit.h"
#include "controls/Paintpanel.h"
#include "controls/Sortlistview.h"

#include <QPainter>
#include <QtTest>

namespace {
QPixmap solid(QSize size, const QColor& colour)
{
    // A single-colour pixmap used as an indicator bitmap, so its exact colour can be searched for
    // in a grab of the header.
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// The columns (by section) in which the header shows pixels of the given colour.
QList<int> sectionsShowing(TSortListView& list, const QColor& colour)
{
    QHeaderView* header = list.header();
    const QImage image = header->grab().toImage();
    QList<int> found;
    // Each section is scanned over its horizontal span and the full header height, stopping at the
    // first pixel that matches exactly, so only unblended bitmap pixels count.
    for (int section = 0; section < header->count(); ++section) {
        const int left = header->sectionViewportPosition(section);
        const int width = header->sectionSize(section);
        bool hit = false;
        for (int y = 0; y < image.height() && !hit; ++y)
            for (int x = left; x < left + width && !hit; ++x)
                hit = image.pixelColor(x, y) == colour;
        if (hit)
            found << section;
    }
    return found;
}

void clickHeader(TSortListView& list, int section)
{
    QHeaderView* header = list.header();
    // Clicks the horizontal middle of the section at half the header height, in viewport
    // coordinates.
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// A visible three-column list; three 120-pixel columns fit in its 400-pixel width, so every header
// section can be grabbed and clicked.
struct ListStage
{
    TSortListView list;
    ListStage()
    {
        list.setColumnCount(3);
        list.setHeaderLabels({QStringLiteral("Name"), QStringLiteral("MAC Address"), QStringLiteral("IP")});
        list.resize(400, 150);
        for (int c = 0; c < 3; ++c)
            list.setColumnWidth(c, 120);
        list.show();
    }
};
} // namespace

class TestLists : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        TSortListView list;
        // A new list sorts ascending on column 0, skips no column (-1) and has no bitmaps.
        QVERIFY(list.Increase());
        QCOMPARE(list.SortColunm(), 0);
        QCOMPARE(list.SkipSort1(), -1);
        QVERIFY(list.IncBMP().isNull());
        QVERIFY(list.DecBMP().isNull());
        // The published names, the misspelt one included.
        QCOMPARE(list.property("SortColunm").toInt(), 0);
        QCOMPARE(list.property("SkipSort1").toInt(), -1);
    }

    void headerClicksFlipAndMoveTheIndicator()
    {
        ListStage stage;
        QVERIFY(QTest::qWaitForWindowExposed(&stage.list));
        TSortListView& list = stage.list;
        // Red is the ascending bitmap and blue the descending one; since Increase starts true,
        // only red shows, in section 0.
        list.SetIncBMP(solid(QSize(8, 6), Qt::red));
        list.SetDecBMP(solid(QSize(8, 6), Qt::blue));
        QCOMPARE(sectionsShowing(list, Qt::red), QList<int>{0});

        // A click on the current sort column flips the direction, and the shown bitmap changes
        // from red to blue.
        clickHeader(list, 0);
        QVERIFY(!list.Increase());
        QCOMPARE(sectionsShowing(list, Qt::blue), QList<int>{0});
        QVERIFY(sectionsShowing(list, Qt::red).isEmpty());
        clickHeader(list, 0);
        QVERIFY(list.Increase());

        // Another column takes the indicator and keeps the direction.
        clickHeader(list, 2);
        QCOMPARE(list.SortColunm(), 2);
        QVERIFY(list.Increase());
        QCOMPARE(sectionsShowing(list, Qt::red), QList<int>{2});
        // The rows are never reordered by the list itself.
        QVERIFY(!list.isSortingEnabled());
    }

    void skippedColumnNeverSorts()
    {
        ListStage stage;
        QVERIFY(QTest::qWaitForWindowExposed(&stage.list));
        TSortListView& list = stage.list;
        // With column 1 skipped, a click on it changes neither the sort column nor the direction.
        list.SetSkipSort1(1);
        clickHeader(list, 1);
        QCOMPARE(list.SortColunm(), 0);
        QVERIFY(list.Increase());
        // Skipping the current sort column moves the sort column on.
        list.SetSkipSort1(0);
        // Skipping column 0 moved the sort column on to 1, and a later click on column 0 does not
        // move it back.
        QCOMPARE(list.SortColunm(), 1);
        clickHeader(list, 0);
        QCOMPARE(list.SortColunm(), 1);
    }

    void withoutBitmapsClicksChangeStateOnly()
    {
        ListStage stage;
        QVERIFY(QTest::qWaitForWindowExposed(&stage.list));
        TSortListView& list = stage.list;
        // The grab is taken before the clicks; without bitmaps, the header must look identical
        // after both a column change and a direction flip.
        const QImage before = list.header()->grab().toImage();
        clickHeader(list, 1);
        QCOMPARE(list.SortColunm(), 1);
        clickHeader(list, 1);
        QVERIFY(!list.Increase());
        QCOMPARE(list.header()->grab().toImage(), before);
    }

    // Worked rows: for item (0,0,100,20) and an 8 x 6 bitmap, x = 100 - 5 - 8 = 87 and y = (20 -
    // 6) / 2 = 7; with left 10 and height 21, x = 97 and y = 15 / 2 = 7; a bitmap wider or taller
    // than the item is cut to the item, starting at its left or top.
    void indicatorPlace_data()
    {
        QTest::addColumn<QRect>("item");
        QTest::addColumn<QSize>("bitmap");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("5 pixels from the right, centred") << QRect(0, 0, 100, 20) << QSize(8, 6) << QRect(87, 7, 8, 6);
        QTest::newRow("odd difference rounds down") << QRect(10, 0, 100, 21) << QSize(8, 6) << QRect(97, 7, 8, 6);
        QTest::newRow("wider than the item") << QRect(0, 0, 10, 20) << QSize(16, 6) << QRect(0, 7, 10, 6);
        QTest::newRow("taller than the item") << QRect(0, 0, 100, 4) << QSize(8, 10) << QRect(87, 0, 8, 4);
    }
    void indicatorPlace()
    {
        QFETCH(QRect, item);
        QFETCH(QSize, bitmap);
        QFETCH(QRect, expected);
        TSortListView list;
        list.setColumnCount(2);
        list.SetIncBMP(solid(bitmap, Qt::red));
        // Column 0 is the default sort column, so it gets the indicator, and column 1 gets a
        // zero-width rectangle.
        QCOMPARE(list.IndicatorRect(item, 0), expected);
        // Columns other than the sort column show none.
        QCOMPARE(list.IndicatorRect(item, 1).width(), 0);
    }

    void longCaptionEndsWithEllipsisBeforeTheIndicator_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::newRow("left") << int(Qt::AlignLeft);
        QTest::newRow("centre") << int(Qt::AlignHCenter);
        QTest::newRow("right") << int(Qt::AlignRight);
    }
    void longCaptionEndsWithEllipsisBeforeTheIndicator()
    {
        QFETCH(int, alignment);
        TSortListView list;
        list.setColumnCount(1);
        list.setHeaderLabels({QStringLiteral("A caption far too long for its narrow column")});
        list.headerItem()->setTextAlignment(0, Qt::Alignment(alignment) | Qt::AlignVCenter);
        list.SetIncBMP(solid(QSize(8, 6), Qt::red));
        const QRect item(0, 0, 90, 20);
        QString shown;
        // CaptionRect returns the text rectangle and writes the elided caption into shown.
        const QRect caption = list.CaptionRect(item, 0, &shown);
        const QRect indicator = list.IndicatorRect(item, 0);
        // U+2026 is the ellipsis character that marks elided text.
        QVERIFY(shown.endsWith(QChar(0x2026)));
        // Whatever the alignment, the caption must end at least 2 pixels left of the indicator.
        QVERIFY(caption.x() + caption.width() <= indicator.x() - 2);
        // The elided text, measured with the list's font, must fit inside its rectangle.
        QVERIFY(QFontMetrics(list.font()).horizontalAdvance(shown) <= caption.width());
    }

    // --- Paint panel and centred edit -----------------------------------------------------------

    void paintPanelHandlerTakesOverPainting()
    {
        QWidget parent;
        parent.resize(100, 60);
        // The parent fills its background dark green, so wherever the panel paints nothing the
        // green shows through.
        parent.setAutoFillBackground(true);
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, QColor(0, 128, 0));
        parent.setPalette(pal);
        auto* panel = new TPaintPanel(&parent);
        panel->setGeometry(10, 10, 80, 40);
        panel->setText(QStringLiteral("Searching..."));
        // Without a handler it is an ordinary raised panel in the button colour.
        QVERIFY(panel->OnPaint() == nullptr);
        // Parent point (15, 30) is panel point (5, 20), inside the panel, where an unhandled panel
        // shows the button colour.
        QCOMPARE(parent.grab().toImage().pixelColor(15, 30), panel->palette().color(QPalette::Button));

        QObject* sender = nullptr;
        // Once a handler is set, the panel paints no background of its own; this handler draws
        // nothing, so green shows. The handler also receives the panel itself, and grab runs the
        // paint at once, so sender is set by the next check.
        panel->setOnPaint([&](TPaintPanel* who) { sender = who; });
        QCOMPARE(parent.grab().toImage().pixelColor(15, 30), QColor(0, 128, 0));
        QCOMPARE(sender, panel);

        // Canvas is the painter the handler draws with; the last check shows it is null again once
        // painting has finished.
        panel->setOnPaint([](TPaintPanel* who) { who->Canvas()->fillRect(who->rect(), Qt::red); });
        QCOMPARE(parent.grab().toImage().pixelColor(50, 30), QColor(Qt::red));
        QVERIFY(panel->Canvas() == nullptr);
    }

    void centredEditKeepsTextCentred()
    {
        TCenterEdit edit;
        edit.resize(60, 20);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QVERIFY(edit.alignment() & Qt::AlignHCenter);
        // Scans the grab, leaving out a 3-pixel border that holds the frame, for dark pixels (gray
        // below 100), and returns the midpoint between the leftmost and rightmost ones.
        auto inkMiddle = [&] {
            const QImage image = edit.grab().toImage();
            int left = image.width();
            int right = -1;
            for (int y = 3; y < image.height() - 3; ++y)
                for (int x = 3; x < image.width() - 3; ++x)
                    if (qGray(image.pixel(x, y)) < 100) {
                        left = qMin(left, x);
                        right = qMax(right, x);
                    }
            return (left + right) / 2.0;
        };
        edit.setFocus();
        QTest::keyClicks(&edit, QStringLiteral("1"));
        const qreal one = inkMiddle();
        QTest::keyClicks(&edit, QStringLiteral("92"));
        const qreal three = inkMiddle();
        // The box is 60 wide, so its centre is x = 30; the ink must stay within 3 pixels of it
        // after "1" and again after "192", so the text re-centres as it grows.
        QVERIFY2(qAbs(one - 30) <= 3 && qAbs(three - 30) <= 3, qPrintable(QStringLiteral("%1 %2").arg(one).arg(three)));
    }
};

QTEST_MAIN(TestLists)
#include "tst_lists.moc"
