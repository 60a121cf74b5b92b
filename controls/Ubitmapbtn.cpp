/*
 * Draws a push button from a strip of equal-width faces. With AutoShape, the widget takes the size
 * of one face and its window is cut to the picture's outline. Setters that change the picture,
 * face count, transparent colour or tolerance reshape first and then redraw. Geometry requests go
 * through SetBounds, and resizeEvent snaps any other resize back to the face size, so an
 * auto-shaped button keeps the face size. Clicks are tested against the outline.
 */
#include "controls/Ubitmapbtn.h"

#include "controls/Ushape.h"

#include <QPainter>
#include <QResizeEvent>

TBitmapBtn::TBitmapBtn(QWidget* parent)
    : TColorBtn(parent)
{
}

TBitmapBtn::~TBitmapBtn() = default;

QSize TBitmapBtn::FaceSize() const
{
    // For example, a 120x40 picture with 3 faces gives 40x40.
    if (m_faces.isNull() || m_numFaces < 1)
        return QSize();
    return QSize(m_faces.width() / m_numFaces, m_faces.height());
}

void TBitmapBtn::setFaces(const QPixmap& faces)
{
    if (Shape::SamePicture(faces, m_faces))
        return;
    m_faces = faces;
    // Clearing the picture turns AutoShape off, and setAutoShape then clears the mask and redraws.
    if (m_faces.isNull() && m_autoShape) {
        setAutoShape(false);
        return;
    }
    DoShapeButton();
    DoRedrawButton();
}

void TBitmapBtn::setNumFaces(int count)
{
    if (count == m_numFaces)
        return;
    m_numFaces = count;
    DoShapeButton();
    DoRedrawButton();
}

void TBitmapBtn::setFocusRect(bool on)
{
    if (on == m_focusRect)
        return;
    m_focusRect = on;
    DoRedrawButton();
}

void TBitmapBtn::setAutoShape(bool on)
{
    if (on == m_autoShape)
        return;
    // AutoShape can only be switched on while there is a picture; asking for it without one leaves
    // it off.
    m_autoShape = on && !m_faces.isNull();
    DoShapeButton();
    DoRedrawButton();
}

void TBitmapBtn::setTransColor(const QColor& color)
{
    if (color == m_transColor)
        return;
    m_transColor = color;
    DoShapeButton();
    DoRedrawButton();
}

void TBitmapBtn::setTransTolerance(qint16 tolerance)
{
    if (tolerance == m_transTolerance)
        return;
    m_transTolerance = tolerance;
    DoShapeButton();
    DoRedrawButton();
}

void TBitmapBtn::SetBounds(int left, int top, int width, int height)
{
    // Without a usable face (no picture, or fewer than one face) the requested size stands.
    const QSize face = FaceSize();
    if (m_autoShape && !face.isEmpty()) {
        width = face.width();
        height = face.height();
    }
    QWidget::setGeometry(left, top, width, height);
}

void TBitmapBtn::resizeEvent(QResizeEvent* event)
{
    TColorBtn::resizeEvent(event);
    const QSize face = FaceSize();
    // Resizes that bypass SetBounds, such as those from layouts, are undone. The size check stops
    // the resize from triggering itself again.
    if (m_autoShape && !face.isEmpty() && event->size() != face)
        QWidget::resize(face);
}

void TBitmapBtn::DoRedrawButton()
{
    Shape::RedrawShaped(this);
}

QImage TBitmapBtn::DoCreateDIBSection()
{
    // The outline is taken from the first face only, at the origin of the strip.
    return Shape::CreateDIBSection(m_faces.toImage(), QRect(QPoint(0, 0), FaceSize()));
}

void TBitmapBtn::DoShapeButton()
{
    const QSize face = FaceSize();
    // Without AutoShape or a usable face, the mask is removed so the whole rectangle is the
    // window.
    if (!m_autoShape || face.isEmpty()) {
        clearMask();
        return;
    }
    // The widget is resized first so the region matches its final size.
    QWidget::resize(face);
    const QImage bitmap = DoCreateDIBSection();
    const QRegion region = Shape::CreateRegion(bitmap, m_transColor, m_transTolerance);
    Shape::SetWindowRegion(this, region);
}

int TBitmapBtn::FaceIndexFor(int state) const
{
    if (m_faces.isNull() || m_numFaces < 1)
        return -1;
    // When disabled, 1 or 2 faces draw the first face and 3 faces draw the third. When pressed, 1
    // face draws the first and 2 or 3 draw the second. With 4 or more faces, a disabled or pressed
    // button draws no face.
    if (!isEnabled() || (state & ODS_DISABLED)) {
        switch (m_numFaces) {
        case 1:
        case 2:
            return 0;
        case 3:
            return 2;
        default:
            return -1;
        }
    }
    if (state & ODS_SELECTED) {
        if (m_numFaces == 1)
            return 0;
        return m_numFaces <= 3 ? 1 : -1;
    }
    return 0;
}

void TBitmapBtn::DoDrawButtonFace(QPainter& canvas, int state)
{
    const QSize face = FaceSize();
    if (face.isEmpty()) {
        TColorBtn::DoDrawButtonFace(canvas, state);
        return;
    }
    const int index = FaceIndexFor(state);
    if (index < 0)
        return;
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The face is drawn unsmoothed into the whole widget. For example, face index 1 with face
    // width 40 is read from x 40 of the strip.
    canvas.drawPixmap(rect(), m_faces, QRect(QPoint(index * face.width(), 0), face));
    // A caption carries the focus rectangle; a picture alone gets the ring inside its outline.
    if (m_focusRect && text().isEmpty() && (state & ODS_FOCUS) && ShowsFocusCue())
        drawFocusRing(canvas);
}

void TBitmapBtn::DoDrawButtonText(QPainter& canvas, int state)
{
    // Removing the focus flag keeps TColorBtn from drawing its dotted focus rectangle around the
    // caption.
    if (!m_focusRect)
        state &= ~ODS_FOCUS;
    TColorBtn::DoDrawButtonText(canvas, state);
}

bool TBitmapBtn::hitButton(const QPoint& pos) const
{
    return Shape::HitsOutline(this, pos);
}
