// The outline of a shaped button's picture: which pixels count as transparent, the runs of opaque
// pixels, and the region joined from batches of rectangles.

#include "app/core/Uexception.h"
#include "controls/Ushape.h"

#include <QtTest>

namespace {
// Tests how Shape turns a picture into the outline of a shaped button, with fuchsia as the key
// colour throughout. The tests check the colour-distance test for transparency, the opaque runs
// each row yields, and that the region built from those runs covers exactly the opaque pixels,
// including run counts near 1000. They also check the EGraphicsError raised for a picture with no
// opaque pixel and for an empty picture, and the 24-bit copy made of a picture with alpha.
const QColor kFuchsia(255, 0, 255);

// True when region covers exactly the opaque pixels of image.
bool coversExactly(const QRegion& region, const QImage& image, const QColor& color, qint16 tolerance)
{
    // Scanning one pixel past every edge also fails the check when the region reaches outside the
    // image.
    for (int y = -1; y <= image.height(); ++y) {
        for (int x = -1; x <= image.width(); ++x) {
            const bool inside = image.rect().contains(x, y);
            const bool opaque = inside && !Shape::IsTransparent(image.pixel(x, y), color, tolerance);
            if (region.contains(QPoint(x, y)) != opaque)
                return false;
        }
    }
    return true;
}
} // namespace

class TestShape : public QObject
{
    Q_OBJECT

private slots:
    void transparency_data()
    {
        QTest::addColumn<QColor>("pixel");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<bool>("transparent");
        // The rows expect a pixel to be transparent when its RGB distance from the key colour is
        // at most the tolerance: (254,1,255) lies sqrt(2) away, so tolerance 1 rejects it and
        // tolerance 2 accepts it.
        QTest::newRow("exact match, tolerance 0") << kFuchsia << 0 << true;
        QTest::newRow("green 1, tolerance 0") << QColor(255, 1, 255) << 0 << false;
        QTest::newRow("green 1, tolerance 1") << QColor(255, 1, 255) << 1 << true;
        QTest::newRow("distance sqrt(2), tolerance 1") << QColor(254, 1, 255) << 1 << false;
        QTest::newRow("distance sqrt(2), tolerance 2") << QColor(254, 1, 255) << 2 << true;
        // Even an exact match is opaque here, so a negative tolerance disables transparency.
        QTest::newRow("negative tolerance: nothing is transparent") << kFuchsia << -1 << false;
        // Black lies about 360.6 from fuchsia, well inside the largest qint16 tolerance.
        QTest::newRow("black, largest tolerance") << QColor(0, 0, 0) << 32767 << true;
    }
    void transparency()
    {
        QFETCH(QColor, pixel);
        QFETCH(int, tolerance);
        QFETCH(bool, transparent);
        QCOMPARE(Shape::IsTransparent(pixel.rgb(), kFuchsia, qint16(tolerance)), transparent);
    }

    void runsOfOneRowAreMaximal()
    {
        // Row 0: "..##.#.." ; row 1 all opaque; row 2 all transparent.
        QImage image(8, 3, QImage::Format_RGB888);
        image.fill(kFuchsia);
        for (int x : {2, 3, 5})
            image.setPixelColor(x, 0, Qt::white);
        for (int x = 0; x < 8; ++x)
            image.setPixelColor(x, 1, Qt::black);
        const QList<QRect> runs = Shape::OpaqueRuns(image, kFuchsia, 0);
        // Adjacent opaque pixels merge into one rectangle, runs come row by row and left to right,
        // and the all-transparent row adds nothing.
        const QList<QRect> expected{QRect(2, 0, 2, 1), QRect(5, 0, 1, 1), QRect(0, 1, 8, 1)};
        QCOMPARE(runs, expected);
    }

    void regionOfManyBatchesIsExact()
    {
        // Every other pixel opaque: 40 runs a row, 80 rows = 3200 runs, four batches.
        QImage image(80, 80, QImage::Format_RGB888);
        image.fill(kFuchsia);
        for (int y = 0; y < image.height(); ++y)
            for (int x = (y % 2); x < image.width(); x += 2)
                image.setPixelColor(x, y, QColor(10, 20, 30));
        // No two opaque pixels touch in a row, so no runs merge and the count is exactly 40 × 80.
        QCOMPARE(Shape::OpaqueRuns(image, kFuchsia, 0).size(), 3200);
        const QRegion region = Shape::CreateRegion(image, kFuchsia, 0);
        QVERIFY(coversExactly(region, image, kFuchsia, 0));
    }

    void regionAtBatchBoundaries_data()
    {
        QTest::addColumn<int>("runs");
        // These counts sit one below, at and one above 1000 runs.
        QTest::newRow("999") << 999;
        QTest::newRow("1000") << 1000;
        QTest::newRow("1001") << 1001;
    }
    void regionAtBatchBoundaries()
    {
        // One opaque pixel per row.
        QFETCH(int, runs);
        QImage image(3, runs, QImage::Format_RGB888);
        image.fill(kFuchsia);
        for (int y = 0; y < runs; ++y)
            image.setPixelColor(y % 3, y, Qt::white);
        const QRegion region = Shape::CreateRegion(image, kFuchsia, 0);
        QVERIFY(coversExactly(region, image, kFuchsia, 0));
    }

    void toleranceChangesTheOutline()
    {
        QImage image(4, 1, QImage::Format_RGB888);
        image.fill(Qt::white);
        image.setPixelColor(0, 0, QColor(255, 1, 255));
        // Pixel 0 is one step from fuchsia, so tolerance 0 keeps it opaque and the region is the
        // whole row.
        QCOMPARE(Shape::CreateRegion(image, kFuchsia, 0), QRegion(0, 0, 4, 1));
        // With tolerance 1 pixel 0 becomes transparent and the outline starts at x = 1.
        QCOMPARE(Shape::CreateRegion(image, kFuchsia, 1).boundingRect(), QRect(1, 0, 3, 1));
    }

    void pictureWithoutOpaquePixelHasNoRegion()
    {
        QImage image(10, 5, QImage::Format_RGB888);
        image.fill(kFuchsia);
        try {
            Shape::CreateRegion(image, kFuchsia, 0);
            QFAIL("no error");
        } catch (const EGraphicsError& error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to create region."));
        }
    }

    void emptyPictureHasNoBitmap()
    {
        try {
            // A null image with an empty rectangle is expected to throw rather than return an
            // empty bitmap.
            Shape::CreateDIBSection(QImage(), QRect());
            QFAIL("no error");
        } catch (const EGraphicsError& error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to create DIB section."));
        }
    }

    void alphaPictureIsReadAsTwentyFourBits()
    {
        // A transparent pixel of a picture with alpha is black in the 24-bit copy, so it is opaque.
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixelColor(0, 0, QColor(255, 0, 255, 255));
        image.setPixelColor(1, 0, QColor(255, 0, 255, 0));
        const QImage bitmap = Shape::CreateDIBSection(image, image.rect());
        QCOMPARE(bitmap.format(), QImage::Format_RGB888);
        // Pixel 0 stays fuchsia and is transparent, so only the former alpha-0 pixel remains in
        // the region.
        QCOMPARE(Shape::CreateRegion(bitmap, kFuchsia, 0), QRegion(1, 0, 1, 1));
    }
};

// Runs the tests with a QCoreApplication, and the moc include below is needed because TestShape
// declares Q_OBJECT in this .cpp.
QTEST_GUILESS_MAIN(TestShape)
#include "tst_shape.moc"
