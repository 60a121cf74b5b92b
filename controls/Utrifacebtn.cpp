#include "controls/Utrifacebtn.h"

#include <typeinfo>

#include "controls/Ushape.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace {
const QColor kWindowFrame(0, 0, 0);


// A line through the points, the last point left out, as the platform's polyline draws it. The
// segments run along a row or a column.
void polyline(QPainter& canvas, std::initializer_list<QPoint> points)
{
    const QPoint* p = points.begin();
    const int n = int(points.size());
    for (int i = 0; i + 1 < n; ++i) {
        const QPoint from = p[i];
        QPoint to = p[i + 1];
        if (from == to)
            continue;
        if (i + 2 == n)
            to -= QPoint((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
        canvas.drawLine(from, to);
    }
}
} // namespace

TTrifaceBtn::TTrifaceBtn(QWidget* parent)
    : TColorBtn(parent)
{
    setMouseTracking(true);
}

TTrifaceBtn::~TTrifaceBtn() = default;

void TTrifaceBtn::setFace(const QPixmap& face)
{
    if (Shape::SamePicture(face, m_face))
        return;
    m_face = face;
    if (m_face.isNull() && m_autoShape) {
        setAutoShape(false);
        return;
    }
    DoShapeButton();
    DoRedrawButton();
}

void TTrifaceBtn::setFaceOver(const QPixmap& face)
{
    if (Shape::SamePicture(face, m_faceOver))
        return;
    m_faceOver = face;
    DoRedrawButton();
}

void TTrifaceBtn::setFaceDown(const QPixmap& face)
{
    if (Shape::SamePicture(face, m_faceDown))
        return;
    m_faceDown = face;
    DoRedrawButton();
}

void TTrifaceBtn::setFaceDisable(const QPixmap& face)
{
    if (Shape::SamePicture(face, m_faceDisable))
        return;
    m_faceDisable = face;
    DoRedrawButton();
}

void TTrifaceBtn::setFocusRect(bool on)
{
    if (on == m_focusRect)
        return;
    m_focusRect = on;
    // Corner marks and a cut outline exclude each other.
    if (m_focusRect && m_autoShape)
        setAutoShape(false);
    else
        DoRedrawButton();
}

void TTrifaceBtn::setAutoShape(bool on)
{
    if (on == m_autoShape)
        return;
    m_autoShape = on && !m_face.isNull();
    DoShapeButton();
    if (m_autoShape && m_focusRect)
        setFocusRect(false);
    else
        DoRedrawButton();
}

void TTrifaceBtn::setTransColor(const QColor& color)
{
    if (color == m_transColor)
        return;
    m_transColor = color;
    DoShapeButton();
    DoRedrawButton();
}

void TTrifaceBtn::setTransTolerance(qint16 tolerance)
{
    if (tolerance == m_transTolerance)
        return;
    m_transTolerance = tolerance;
    DoShapeButton();
    DoRedrawButton();
}

void TTrifaceBtn::setShiftOnOver(bool on)
{
    if (on == m_shiftOnOver)
        return;
    m_shiftOnOver = on;
    DoRedrawButton();
}

void TTrifaceBtn::SetBounds(int left, int top, int width, int height)
{
    if (m_autoShape && !m_face.isNull()) {
        width = m_face.width();
        height = m_face.height();
    }
    QWidget::setGeometry(left, top, width, height);
}

void TTrifaceBtn::resizeEvent(QResizeEvent* event)
{
    TColorBtn::resizeEvent(event);
    // Sizes set through QWidget directly give way to the face size as well.
    if (m_autoShape && !m_face.isNull() && event->size() != m_face.size())
        QWidget::resize(m_face.size());
}

void TTrifaceBtn::DoRedrawButton()
{
    Shape::RedrawShaped(this);
}

QImage TTrifaceBtn::DoCreateDIBSection()
{
    return Shape::CreateDIBSection(m_face.toImage(), m_face.rect());
}

void TTrifaceBtn::DoShapeButton()
{
    if (!m_autoShape || m_face.isNull()) {
        clearMask();
        return;
    }
    QWidget::resize(m_face.size());
    // The pages' buttons share one face: its outline is worked out once. A picture's key changes
    // whenever its pixels do, so an outline is never taken for another picture; a kind of button
    // that makes its own bitmap from the face always works its outline out.
    struct Outline
    {
        qint64 face = 0;
        QRgb colour = 0;
        qint16 tolerance = 0;
        QRegion region;
    };
    static Outline last;
    const bool sharedOutline = typeid(*this) == typeid(TTrifaceBtn);
    if (!sharedOutline || last.face != m_face.cacheKey() || last.colour != m_transColor.rgba() || last.tolerance != m_transTolerance) {
        const QImage bitmap = DoCreateDIBSection();
        last.region = Shape::CreateRegion(bitmap, m_transColor, m_transTolerance);
        last.face = sharedOutline ? m_face.cacheKey() : 0;
        last.colour = m_transColor.rgba();
        last.tolerance = m_transTolerance;
    }
    Shape::SetWindowRegion(this, last.region);
}

void TTrifaceBtn::DrawShiftFace(QImage& bitmap)
{
    const QImage copy = bitmap.copy();
    const QRegion outline = mask().isEmpty() ? QRegion(rect()) : mask();
    const int w = bitmap.width();
    const int h = bitmap.height();
    for (int y = 0; y + 1 < h; ++y) {
        for (int x = 0; x + 1 < w; ++x) {
            if (outline.contains(QPoint(x + 1, y + 1)))
                bitmap.setPixel(x, y, copy.pixel(x + 1, y + 1));
        }
    }
}

QPixmap TTrifaceBtn::PictureFor(int state) const
{
    QPixmap picked;
    if (!isEnabled() || (state & ODS_DISABLED)) {
        picked = m_faceDisable;
    } else if (state & ODS_SELECTED) {
        picked = m_faceDown;
    } else if (m_mouseOver) {
        if (m_shiftOnOver) {
            const QPixmap source = m_faceOver.isNull() ? m_face : m_faceOver;
            if (!source.isNull()) {
                QImage scratch = source.toImage().convertToFormat(QImage::Format_RGB32);
                if (m_autoShape) {
                    const_cast<TTrifaceBtn*>(this)->DrawShiftFace(scratch);
                } else {
                    QPainter p(&scratch);
                    p.drawPixmap(-1, -1, source);
                }
                picked = QPixmap::fromImage(scratch);
            }
        } else {
            picked = m_faceOver;
        }
    } else {
        picked = m_face;
    }
    if (picked.isNull())
        picked = m_face;
    return picked;
}

void TTrifaceBtn::DoDrawButtonFace(QPainter& canvas, int state)
{
    const QPixmap picture = PictureFor(state);
    if (picture.isNull()) {
        TColorBtn::DoDrawButtonFace(canvas, state);
        return;
    }
    // Rows and columns are dropped or repeated, never blended.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.drawPixmap(rect(), picture);
    if (m_focusRect && (state & ODS_FOCUS)) {
        const int l = 0;
        const int t = 0;
        const int r = width();
        const int b = height();
        canvas.setPen(QPen(kWindowFrame, 1));
        polyline(canvas, {QPoint(l, t + 6), QPoint(l, t), QPoint(l + 6, t)});
        polyline(canvas, {QPoint(r - 7, t), QPoint(r - 1, t), QPoint(r - 1, t + 6)});
        polyline(canvas, {QPoint(l, b - 7), QPoint(l, b - 1), QPoint(l + 6, b - 1)});
        polyline(canvas, {QPoint(r - 7, b - 1), QPoint(r - 1, b - 1), QPoint(r - 1, b - 7)});
    } else if ((state & ODS_FOCUS) && ShowsFocusCue()) {
        drawFocusRing(canvas);
    }
}

void TTrifaceBtn::DoDrawButtonText(QPainter& canvas, int state)
{
    if (text().isEmpty())
        return;
    const int reduced = m_face.isNull() ? state : (state & ~ODS_FOCUS);
    if (m_mouseOver && m_shiftOnOver && isEnabled() && !(state & (ODS_DISABLED | ODS_SELECTED))) {
        QRect t = rect();
        if (HasGlyph())
            t.setLeft(t.left() + GlyphSize().width() + 6);
        t.translate(-1, -1);
        drawCaption(canvas, t, palette().color(QPalette::ButtonText));
        if (state & ODS_FOCUS)
            drawFocusRect(canvas);
        return;
    }
    TColorBtn::DoDrawButtonText(canvas, reduced);
}

void TTrifaceBtn::setMouseOver(bool over)
{
    if (over == m_mouseOver)
        return;
    m_mouseOver = over;
    DoRedrawButton();
}

void TTrifaceBtn::mouseMoveEvent(QMouseEvent* event)
{
    TColorBtn::mouseMoveEvent(event);
    // The leave notice ends the hover look; Qt delivers it once the pointer is tracked.
    m_trackingLeave = true;
    setMouseOver(rect().contains(event->position().toPoint()));
}

void TTrifaceBtn::enterEvent(QEnterEvent* event)
{
    TColorBtn::enterEvent(event);
    m_trackingLeave = true;
    setMouseOver(rect().contains(event->position().toPoint()));
}

void TTrifaceBtn::leaveEvent(QEvent* event)
{
    TColorBtn::leaveEvent(event);
    m_trackingLeave = false;
    setMouseOver(false);
}

// A window that closes under the pointer hears of no leave, and the pointer may be anywhere when
// it opens again: a button that is hidden or shown forgets the hover. If the pointer is on it when
// it shows, the window system reports the entry and the hover look comes back.
void TTrifaceBtn::hideEvent(QHideEvent* event)
{
    TColorBtn::hideEvent(event);
    m_trackingLeave = false;
    setMouseOver(false);
}

void TTrifaceBtn::showEvent(QShowEvent* event)
{
    TColorBtn::showEvent(event);
    m_trackingLeave = false;
    setMouseOver(false);
}

bool TTrifaceBtn::hitButton(const QPoint& pos) const
{
    return Shape::HitsOutline(this, pos);
}
