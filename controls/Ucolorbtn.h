#pragma once
// An owner-drawn push button: it paints its own face, an optional glyph from an image list and its
// caption, in colours the program chooses. Descendants replace any of the three drawing steps,
// which run in the order face, glyph, text on every repaint.

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPushButton>

class QPainter;

class TColorBtn : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QColor ColorLo READ ColorLo WRITE setColorLo)
    Q_PROPERTY(QColor ColorHi READ ColorHi WRITE setColorHi)
    Q_PROPERTY(int GlyphIndex READ GlyphIndex WRITE setGlyphIndex)
    Q_PROPERTY(QColor Color READ Color WRITE setColor)

public:
    // Drawing state flags handed to the drawing steps (the values of the owner-draw item state).
    enum DrawState : int {
        ODS_SELECTED = 0x0001, // pressed
        ODS_DISABLED = 0x0004,
        ODS_FOCUS = 0x0010,
    };

    explicit TColorBtn(QWidget* parent = nullptr);
    ~TColorBtn() override;

    QColor ColorLo() const { return m_colorLo; }
    void setColorLo(const QColor& color);
    QColor ColorHi() const { return m_colorHi; }
    void setColorHi(const QColor& color);
    // The button's own background colour (button face by default).
    QColor Color() const { return m_color; }
    void setColor(const QColor& color);

    // Glyph list: every picture has the size of the first one. A negative index draws no glyph.
    int GlyphIndex() const { return m_glyphIndex; }
    void setGlyphIndex(int index);
    const QList<QPixmap>& Glyphs() const { return m_glyphs; }
    void setGlyphs(const QList<QPixmap>& glyphs);
    bool HasGlyph() const { return !m_glyphs.isEmpty() && m_glyphIndex >= 0; }
    QSize GlyphSize() const;

    // True while the button is the active (default or focused) button of its window.
    bool IsFocused() const { return m_isFocused; }
    void SetButtonStyle(bool isDefault);

    // Moves and sizes the button; shaped descendants keep their picture's size.
    virtual void SetBounds(int left, int top, int width, int height);

    // The drawing state of the next repaint: pressed, disabled, focused.
    int DrawingState() const;

    // Whether the button has the focus and its window shows where the focus is. A window shows it
    // once the user has moved the focus with the keyboard in it, so a window worked with the mouse
    // keeps its look.
    bool ShowsFocusCue() const;

protected:
    virtual void DoDrawButtonFace(QPainter& canvas, int state);
    virtual void DoDrawButtonText(QPainter& canvas, int state);
    virtual void DoDrawButtonGlyph(QPainter& canvas, int state);

    // Draws the caption single-line and centred in rect.
    void drawCaption(QPainter& canvas, const QRect& rect, const QColor& color) const;
    // The dotted focus rectangle on the client rectangle inset by 4 pixels.
    void drawFocusRect(QPainter& canvas) const;
    // The keyboard-focus mark of a picture button: a dotted ring, dark and light dots in turn so it
    // shows on any picture, inset from the edges and kept inside the button's outline, which it
    // never changes.
    void drawFocusRing(QPainter& canvas) const;

    // Return and Enter press the focused button, as Space does, inside a dialog or not.
    void keyPressEvent(QKeyEvent* event) override;

    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QColor m_colorLo;
    QColor m_colorHi;
    QColor m_color;
    bool m_isFocused = false;
    int m_glyphIndex = 0;
    QList<QPixmap> m_glyphs;
};
