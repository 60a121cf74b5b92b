/*
 * Paints a push button entirely by itself in three virtual steps: face, glyph and caption. Each
 * step reads a drawing state built from pressed, disabled and focused. The face has a raised
 * three-colour border that turns flat when pressed. It gets an outer window-frame outline while
 * focused or marked by SetButtonStyle, and focus changes keep that mark in step. Disabled glyphs
 * and captions are embossed in the light and dark colours. Return or Enter clicks the button, and
 * a double click counts as a second press.
 */
#include "controls/Ucolorbtn.h"

#include <QEvent>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The system window-frame colour: outlines of the focused button and of the focus corner marks.
const QColor kWindowFrame(0, 0, 0);

// One-pixel outline drawn inside rect, as a rectangle of the home platform draws it.
void outline(QPainter& canvas, const QRect& rect, const QColor& color)
{
    if (rect.isEmpty())
        return;
    canvas.save();
    canvas.setPen(QPen(color, 1));
    canvas.setBrush(Qt::NoBrush);
    // A 1-pixel pen on drawRect covers width + 1 pixels, so the rectangle is shrunk by one; a
    // 10x10 rectangle is drawn on pixels 0 to 9.
    canvas.drawRect(rect.adjusted(0, 0, -1, -1));
    canvas.restore();
}

// A glyph laid on white: every pixel that is not white belongs to its outline.
QImage glyphMask(const QPixmap& glyph, const QColor& color)
{
    // The glyph is flattened onto white first, so its transparent pixels count as white and stay
    // out of the mask.
    QImage flat(glyph.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawPixmap(0, 0, glyph);
    }
    QImage mask(glyph.size(), QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    const QRgb paint = color.rgba();
    for (int y = 0; y < flat.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < flat.width(); ++x) {
            // Only the RGB bits are compared. Any non-white pixel, grey for example, becomes the
            // given colour, and everything else stays transparent.
            if ((src[x] & 0xFFFFFF) != 0xFFFFFF)
                dst[x] = paint;
        }
    }
    return mask;
}
} // namespace

TColorBtn::TColorBtn(QWidget* parent)
    : QPushButton(parent)
{
    // The default edge and face colours come from the widget's palette.
    const QPalette pal = palette();
    m_colorLo = pal.color(QPalette::Dark);
    m_colorHi = pal.color(QPalette::Light);
    m_color = pal.color(QPalette::Button);
    // The button paints every pixel of its face itself.
    setAttribute(Qt::WA_NoSystemBackground);
}

TColorBtn::~TColorBtn() = default;

void TColorBtn::setColorLo(const QColor& color)
{
    if (color == m_colorLo)
        return;
    m_colorLo = color;
    update();
}

void TColorBtn::setColorHi(const QColor& color)
{
    if (color == m_colorHi)
        return;
    m_colorHi = color;
    update();
}

void TColorBtn::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TColorBtn::setGlyphIndex(int index)
{
    if (index == m_glyphIndex)
        return;
    m_glyphIndex = index;
    update();
}

void TColorBtn::setGlyphs(const QList<QPixmap>& glyphs)
{
    m_glyphs = glyphs;
    update();
}

QSize TColorBtn::GlyphSize() const
{
    return m_glyphs.isEmpty() ? QSize() : m_glyphs.first().size();
}

void TColorBtn::SetButtonStyle(bool isDefault)
{
    // m_isFocused holds the mark for the outer outline; the button is only redrawn when the mark
    // changes.
    if (isDefault == m_isFocused)
        return;
    m_isFocused = isDefault;
    update();
}

void TColorBtn::SetBounds(int left, int top, int width, int height)
{
    QWidget::setGeometry(left, top, width, height);
}

int TColorBtn::DrawingState() const
{
    int state = 0;
    if (isDown())
        state |= ODS_SELECTED;
    if (!isEnabled())
        state |= ODS_DISABLED;
    if (hasFocus())
        state |= ODS_FOCUS;
    return state;
}

bool TColorBtn::ShowsFocusCue() const
{
    // The cue shows only when focus has moved by keyboard in this window, not after a mouse click.
    return hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void TColorBtn::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    const int state = DrawingState();
    // Each step starts from the same painter state, also when one of them fails.
    struct Restore
    {
        QPainter& p;
        ~Restore() { p.restore(); }
    };
    canvas.save();
    // Restore undoes the outer save when the scope ends, and the inner pairs isolate each step
    // from the others.
    Restore restore{canvas};
    canvas.save();
    DoDrawButtonFace(canvas, state);
    canvas.restore();
    canvas.save();
    DoDrawButtonGlyph(canvas, state);
    canvas.restore();
    canvas.save();
    DoDrawButtonText(canvas, state);
    canvas.restore();
}

void TColorBtn::DoDrawButtonFace(QPainter& canvas, int state)
{
    QRect r = rect();
    // The outline takes the outermost pixel ring, and the rest of the face is drawn one pixel
    // further in.
    if (m_isFocused || (state & ODS_FOCUS)) {
        outline(canvas, r, kWindowFrame);
        r.adjust(1, 1, -1, -1);
    }
    if (r.isEmpty())
        return;
    if (state & ODS_SELECTED) {
        // The pressed look is flat.
        canvas.fillRect(r, m_color);
        outline(canvas, r, m_colorLo);
        return;
    }
    canvas.fillRect(r, m_color);
    // Light edge top and left, window-frame edge bottom and right.
    const int left = r.left();
    const int top = r.top();
    const int right = r.right();
    const int bottom = r.bottom();
    canvas.setPen(QPen(m_colorHi, 1));
    canvas.drawLine(left, bottom, left, top);
    if (right > left)
        canvas.drawLine(left, top, right - 1, top);
    canvas.setPen(QPen(kWindowFrame, 1));
    canvas.drawLine(right, top, right, bottom);
    canvas.drawLine(right, bottom, left, bottom);
    r.adjust(1, 1, -1, -1);
    if (r.isEmpty())
        return;
    // Inner shadow of the bottom and right edges.
    canvas.setPen(QPen(m_colorLo, 1));
    const int y = r.bottom();
    const int x = r.right();
    // A button too narrow for it gets no horizontal shadow line.
    if (x - 1 >= 1)
        canvas.drawLine(1, y, x - 1, y);
    canvas.drawLine(x, y, x, r.top());
}

void TColorBtn::drawCaption(QPainter& canvas, const QRect& rect, const QColor& color) const
{
    canvas.setFont(font());
    canvas.setPen(color);
    canvas.setBackgroundMode(Qt::TransparentMode);
    // TextShowMnemonic draws an ampersand-marked letter underlined instead of showing the
    // ampersand.
    canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
}

void TColorBtn::drawFocusRect(QPainter& canvas) const
{
    const QRect r = rect().adjusted(4, 4, -4, -4);
    if (r.isEmpty())
        return;
    canvas.save();
    QPen pen(palette().color(QPalette::ButtonText), 1);
    pen.setDashPattern({1.0, 1.0});
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(r.adjusted(0, 0, -1, -1));
    canvas.restore();
}

void TColorBtn::drawFocusRing(QPainter& canvas) const
{
    // The ring lies 3 pixels inside the widget and is clipped to the window mask, so it follows
    // the shaped outline. Black and white dashes offset by one alternate pixel by pixel, so the
    // ring shows on any background.
    const QRect r = rect().adjusted(3, 3, -3, -3);
    if (r.isEmpty())
        return;
    canvas.save();
    if (!mask().isEmpty())
        canvas.setClipRegion(mask());
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setBrush(Qt::NoBrush);
    QPen pen(QColor(0, 0, 0), 1);
    pen.setDashPattern({1.0, 1.0});
    canvas.setPen(pen);
    canvas.drawRect(r.adjusted(0, 0, -1, -1));
    pen.setColor(QColor(255, 255, 255));
    pen.setDashOffset(1.0);
    canvas.setPen(pen);
    canvas.drawRect(r.adjusted(0, 0, -1, -1));
    canvas.restore();
}

void TColorBtn::DoDrawButtonText(QPainter& canvas, int state)
{
    if (text().isEmpty())
        return;
    QRect t = rect();
    // The caption starts 6 pixels past the glyph's width.
    if (HasGlyph())
        t.setLeft(t.left() + GlyphSize().width() + 6);
    if (state & ODS_SELECTED)
        t.translate(1, 1);
    QColor color = palette().color(QPalette::ButtonText);
    if (!isEnabled() || (state & ODS_DISABLED)) {
        // Embossed: the light copy one pixel down and right, the shadow on top.
        t.translate(1, 1);
        drawCaption(canvas, t, m_colorHi);
        t.translate(-1, -1);
        color = m_colorLo;
    }
    drawCaption(canvas, t, color);
    if (state & ODS_FOCUS)
        drawFocusRect(canvas);
}

void TColorBtn::DoDrawButtonGlyph(QPainter& canvas, int state)
{
    if (!HasGlyph())
        return;
    const QSize glyph = GlyphSize();
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    // The glyph and the text are centred together with a 2-pixel gap. For example, width 100, text
    // 40 and glyph 16 give x = 21; height 30 and glyph 16 give y = 8.
    int x = (width() - textWidth - 2 - glyph.width()) / 2;
    int y = (height() - glyph.height() + 2) / 2;
    if (state & ODS_SELECTED) {
        ++x;
        ++y;
    }
    // A glyph index beyond the list draws nothing.
    if (m_glyphIndex >= m_glyphs.size())
        return;
    const QPixmap& image = m_glyphs.at(m_glyphIndex);
    if (isEnabled()) {
        canvas.drawPixmap(x, y, image);
        return;
    }
    canvas.drawImage(x + 1, y + 1, glyphMask(image, m_colorHi));
    canvas.drawImage(x, y, glyphMask(image, m_colorLo));
}

void TColorBtn::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A quick second click is a second press, so a double click counts as two clicks.
    if (event->button() == Qt::LeftButton) {
        // The press is forwarded as an ordinary press, so the following release completes a second
        // click.
        mousePressEvent(event);
        return;
    }
    QPushButton::mouseDoubleClickEvent(event);
}

void TColorBtn::keyPressEvent(QKeyEvent* event)
{
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Auto-repeat is ignored, so holding the key clicks only once. The event is accepted so it
        // stops at this button.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TColorBtn::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // The face and caption depend on the enabled state and the font, so both changes trigger a
    // redraw.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
}

void TColorBtn::focusInEvent(QFocusEvent* event)
{
    QPushButton::focusInEvent(event);
    SetButtonStyle(true);
}

void TColorBtn::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    // Losing focus keeps the outline only on a default button.
    SetButtonStyle(isDefault());
}
