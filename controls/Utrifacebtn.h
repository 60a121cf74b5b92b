#pragma once
// A push button drawn from pictures: one for the normal look, one while the mouse is over it, one
// while pressed, one while disabled. With AutoShape the button takes the size of Face and its window
// is cut to the picture's outline (the transparent colour is cut away), so only the opaque part
// takes clicks and the parent's background shows through the rest.

#include "controls/Ucolorbtn.h"

class TTrifaceBtn : public TColorBtn
{
    Q_OBJECT
    Q_PROPERTY(QPixmap Face READ Face WRITE setFace)
    Q_PROPERTY(QPixmap FaceOver READ FaceOver WRITE setFaceOver)
    Q_PROPERTY(QPixmap FaceDown READ FaceDown WRITE setFaceDown)
    Q_PROPERTY(QPixmap FaceDisable READ FaceDisable WRITE setFaceDisable)
    Q_PROPERTY(bool FocusRect READ FocusRect WRITE setFocusRect)
    Q_PROPERTY(bool AutoShape READ AutoShape WRITE setAutoShape)
    Q_PROPERTY(QColor TransColor READ TransColor WRITE setTransColor)
    Q_PROPERTY(qint16 TransTolerance READ TransTolerance WRITE setTransTolerance)
    Q_PROPERTY(bool ShiftOnOver READ ShiftOnOver WRITE setShiftOnOver)

public:
    explicit TTrifaceBtn(QWidget* parent = nullptr);
    ~TTrifaceBtn() override;

    // Pictures are copied; the caller keeps its own. Setting Face reshapes the button, and an empty
    // Face switches AutoShape off. Shaping failures throw EGraphicsError.
    QPixmap Face() const { return m_face; }
    void setFace(const QPixmap& face);
    QPixmap FaceOver() const { return m_faceOver; }
    void setFaceOver(const QPixmap& face);
    QPixmap FaceDown() const { return m_faceDown; }
    void setFaceDown(const QPixmap& face);
    QPixmap FaceDisable() const { return m_faceDisable; }
    void setFaceDisable(const QPixmap& face);

    // Corner marks while focused; switching it on switches AutoShape off. Without them a picture
    // shows the keyboard focus by the dotted ring inside its outline.
    bool FocusRect() const { return m_focusRect; }
    void setFocusRect(bool on);
    // Size to Face and cut to its outline; stays off while Face is empty; switches FocusRect off.
    bool AutoShape() const { return m_autoShape; }
    void setAutoShape(bool on);
    QColor TransColor() const { return m_transColor; }
    void setTransColor(const QColor& color);
    qint16 TransTolerance() const { return m_transTolerance; }
    void setTransTolerance(qint16 tolerance);
    // While the mouse is over, draw picture and caption one pixel up and left.
    bool ShiftOnOver() const { return m_shiftOnOver; }
    void setShiftOnOver(bool on);

    // True while the pointer is over the button's opaque part.
    bool IsMouseOver() const { return m_mouseOver; }
    // The picture the next repaint shows for a drawing state (after the fallbacks to Face).
    QPixmap PictureFor(int state) const;

    // With AutoShape the requested size is replaced by the face size; the position is used.
    void SetBounds(int left, int top, int width, int height) override;
    // The plain geometry calls keep the face size too.
    void setGeometry(int left, int top, int width, int height) { SetBounds(left, top, width, height); }
    void setGeometry(const QRect& rect) { SetBounds(rect.x(), rect.y(), rect.width(), rect.height()); }
    void resize(int width, int height) { SetBounds(x(), y(), width, height); }
    void resize(const QSize& size) { SetBounds(x(), y(), size.width(), size.height()); }

protected:
    virtual void DoRedrawButton();
    virtual void DoShapeButton();
    virtual QImage DoCreateDIBSection();
    virtual void DrawShiftFace(QImage& bitmap);

    void DoDrawButtonFace(QPainter& canvas, int state) override;
    void DoDrawButtonText(QPainter& canvas, int state) override;

    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void setMouseOver(bool over);

    QPixmap m_face;
    QPixmap m_faceOver;
    QPixmap m_faceDown;
    QPixmap m_faceDisable;
    bool m_focusRect = true;
    bool m_autoShape = false;
    QColor m_transColor = QColor(255, 0, 255);
    qint16 m_transTolerance = 0;
    bool m_shiftOnOver = false;
    bool m_mouseOver = false;
    bool m_trackingLeave = false;
};
