/*
 * Turns a picture into a widget's outline. CreateDIBSection flattens part of the face onto black
 * as a 24-bit image. OpaqueRuns cuts each row into runs of pixels farther than the tolerance from
 * the transparent colour. CreateRegion unites those runs, at most MaxBatch at a time.
 * SetWindowRegion applies the result as the widget's mask and puts the old mask back if it does
 * not take. Each failure throws EGraphicsError.
 */
#include "controls/Ushape.h"

#include <QWidget>

#include "app/core/Uexception.h"

#include <QPainter>

namespace Shape {

QImage CreateDIBSection(const QImage& face, const QRect& part)
{
    // An empty part throws before any image is allocated.
    if (part.isEmpty())
        throw EGraphicsError(QStringLiteral("Failed to create DIB section."));
    QImage bitmap(part.size(), QImage::Format_RGB888);
    if (bitmap.isNull())
        throw EGraphicsError(QStringLiteral("Failed to create DIB section."));
    // A fresh bitmap is black; a face with an alpha channel is laid over that, as a 24-bit copy
    // would show it.
    bitmap.fill(Qt::black);
    QPainter painter(&bitmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPoint(0, 0), face, part);
    painter.end();
    return bitmap;
}

bool IsTransparent(QRgb pixel, const QColor& color, qint16 tolerance)
{
    // A negative tolerance makes no pixel transparent, so every pixel is opaque.
    if (tolerance < 0)
        return false;
    const QRgb c = color.rgb();
    // Example: pixel (250,0,250) against (255,0,255) gives 25+0+25=50. Tolerance 7 allows 49, so
    // the pixel is opaque; tolerance 8 allows 64, so it is transparent.
    const qint64 dr = qRed(pixel) - qRed(c);
    const qint64 dg = qGreen(pixel) - qGreen(c);
    const qint64 db = qBlue(pixel) - qBlue(c);
    // sqrt(d) <= T is d <= T * T for whole numbers and T >= 0.
    return dr * dr + dg * dg + db * db <= qint64(tolerance) * qint64(tolerance);
}

QList<QRect> OpaqueRuns(const QImage& source, const QColor& color, qint16 tolerance)
{
    // RGB888 gives three bytes per pixel, which the 3*x indexing below needs.
    const QImage bitmap = source.format() == QImage::Format_RGB888 ? source : source.convertToFormat(QImage::Format_RGB888);
    const int width = bitmap.width();
    const int height = bitmap.height();
    QList<QRect> runs;
    for (int y = 0; y < height; ++y) {
        const uchar* line = bitmap.constScanLine(y);
        int x = 0;
        while (x < width) {
            // Skips the transparent pixels before the next run.
            while (x < width && IsTransparent(qRgb(line[3 * x], line[3 * x + 1], line[3 * x + 2]), color, tolerance))
                ++x;
            if (x >= width)
                break;
            const int first = x;
            while (x < width && !IsTransparent(qRgb(line[3 * x], line[3 * x + 1], line[3 * x + 2]), color, tolerance))
                ++x;
            // Example: a row transparent, opaque, opaque, transparent, opaque yields (1,y,2,1) and
            // (4,y,1,1).
            runs.append(QRect(first, y, x - first, 1));
        }
    }
    return runs;
}

QRegion CreateRegion(const QImage& bitmap, const QColor& color, qint16 tolerance)
{
    const QList<QRect> runs = OpaqueRuns(bitmap, color, tolerance);
    if (runs.isEmpty())
        throw EGraphicsError(QStringLiteral("Failed to create region."));
    QRegion result;
    // Example: 2500 runs go in as batches of 1000, 1000 and 500.
    for (qsizetype first = 0; first < runs.size(); first += MaxBatch) {
        const int count = int(qMin<qsizetype>(MaxBatch, runs.size() - first));
        // The runs of a batch are sorted by row, then column, one row high and never touching
        // each other in a row: the banded form a region is made of.
        QRegion batch;
        batch.setRects(runs.constData() + first, count);
        if (batch.isEmpty())
            throw EGraphicsError(QStringLiteral("Failed to create region."));
        result = result.united(batch);
    }
    return result;
}

void SetWindowRegion(QWidget* widget, const QRegion& region)
{
    const QRegion previous = widget->mask();
    widget->setMask(region);
    // Reading the mask back shows whether it took. An empty previous mask means there was none, so
    // the mask is cleared rather than set.
    if (widget->mask() != region) {
        if (previous.isEmpty())
            widget->clearMask();
        else
            widget->setMask(previous);
        throw EGraphicsError(QStringLiteral("Failed to set window region."));
    }
}

void RedrawShaped(QWidget* widget)
{
    // The parent repaints the widget's whole rectangle so the cut-away parts show its current
    // background.
    if (QWidget* parent = widget->parentWidget())
        parent->update(widget->geometry());
    widget->update();
}

bool HitsOutline(const QWidget* widget, const QPoint& pos)
{
    const QRegion outline = widget->mask();
    return outline.isEmpty() ? widget->rect().contains(pos) : outline.contains(pos);
}

bool SamePicture(const QPixmap& a, const QPixmap& b)
{
    // Two null pictures match and one null never does. Otherwise only a shared cache key counts,
    // not equal pixels.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.cacheKey() == b.cacheKey();
}

} // namespace Shape
