#pragma once
// Cutting a button's window to the opaque part of its picture: the outline is the union of one
// rectangle per horizontal run of pixels that are not (within a colour distance) the transparent
// colour.

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QPixmap>
#include <QRegion>

class QWidget;

namespace Shape {

// The picture as the 24-bit bitmap the outline is read from; throws EGraphicsError
// "Failed to create DIB section." when it cannot be made.
QImage CreateDIBSection(const QImage& face, const QRect& part);

// True when the pixel counts as transparent: its distance to color is at most tolerance.
bool IsTransparent(QRgb pixel, const QColor& color, qint16 tolerance);

// One rectangle per run of opaque pixels, rows from the top.
QList<QRect> OpaqueRuns(const QImage& bitmap, const QColor& color, qint16 tolerance);

// Largest number of rectangles joined into the outline at once.
constexpr int MaxBatch = 1000;

// The outline of the picture; throws EGraphicsError "Failed to create region." when the picture has
// no opaque pixel or a batch cannot be made.
QRegion CreateRegion(const QImage& bitmap, const QColor& color, qint16 tolerance);

// Gives the widget the outline; when the window system does not take it, the previous outline is
// restored and EGraphicsError "Failed to set window region." is thrown.
void SetWindowRegion(QWidget* widget, const QRegion& region);

// Repaints the parent's background behind the widget's cut-away parts, then the widget.
void RedrawShaped(QWidget* widget);

// Whether a point lies on the widget's outline (its whole rectangle when it has none).
bool HitsOutline(const QWidget* widget, const QPoint& pos);

// Whether two pictures are the same picture (both empty, or one shared copy).
bool SamePicture(const QPixmap& a, const QPixmap& b);

} // namespace Shape
