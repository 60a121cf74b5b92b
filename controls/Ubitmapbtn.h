#pragma once
// A push button drawn from one picture holding NumFaces faces side by side: the first is the normal
// face, the second the pressed one, the third the disabled one. With AutoShape the button takes the
// size of one face and its window is cut to the outline of the first face.

#include "controls/Ucolorbtn.h"

class TBitmapBtn : public TColorBtn
{
    Q_OBJECT
    Q_PROPERTY(QPixmap Faces READ Faces WRITE setFaces)
    Q_PROPERTY(int NumFaces READ NumFaces WRITE setNumFaces)
    Q_PROPERTY(bool FocusRect READ FocusRect WRITE setFocusRect)
    Q_PROPERTY(bool AutoShape READ AutoShape WRITE setAutoShape)
    Q_PROPERTY(QColor TransColor READ TransColor WRITE setTransColor)
    Q_PROPERTY(qint16 TransTolerance READ TransTolerance WRITE setTransTolerance)

public:
    explicit TBitmapBtn(QWidget* parent = nullptr);
    ~TBitmapBtn() override;

    QPixmap Faces() const { return m_faces; }
    void setFaces(const QPixmap& faces);
    int NumFaces() const { return m_numFaces; }
    void setNumFaces(int count);
    // When off, the focus rectangle of the caption drawing is left out.
    bool FocusRect() const { return m_focusRect; }
    void setFocusRect(bool on);
    bool AutoShape() const { return m_autoShape; }
    void setAutoShape(bool on);
    QColor TransColor() const { return m_transColor; }
    void setTransColor(const QColor& color);
    qint16 TransTolerance() const { return m_transTolerance; }
    void setTransTolerance(qint16 tolerance);

    // The size of one face (empty when there is no picture or NumFaces is below 1).
    QSize FaceSize() const;
    // Index of the face drawn for a drawing state, or -1 when none is drawn.
    int FaceIndexFor(int state) const;

    void SetBounds(int left, int top, int width, int height) override;
    void setGeometry(int left, int top, int width, int height) { SetBounds(left, top, width, height); }
    void setGeometry(const QRect& rect) { SetBounds(rect.x(), rect.y(), rect.width(), rect.height()); }
    void resize(int width, int height) { SetBounds(x(), y(), width, height); }
    void resize(const QSize& size) { SetBounds(x(), y(), size.width(), size.height()); }

protected:
    virtual void DoRedrawButton();
    virtual void DoShapeButton();
    virtual QImage DoCreateDIBSection();

    void DoDrawButtonFace(QPainter& canvas, int state) override;
    void DoDrawButtonText(QPainter& canvas, int state) override;
    void resizeEvent(QResizeEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QPixmap m_faces;
    int m_numFaces = 2;
    bool m_focusRect = true;
    bool m_autoShape = false;
    QColor m_transColor = QColor(255, 0, 255);
    qint16 m_transTolerance = 0;
};
