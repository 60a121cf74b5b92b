#pragma once
// The picture control of the windows and pages: shows one picture at its top-left corner and can
// size itself to it. A window's background picture also lets the user drag the borderless window.

#include <QLabel>
#include <QPoint>

#include <functional>

class TImage : public QLabel
{
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    // The picture comes from `source` when the control is first shown (or its picture is read
    // before): a window built at start but shown later holds no decoded picture until then. With
    // AutoSize the control takes `size` at once.
    void setPictureSource(std::function<QPixmap()> source, const QSize& size = QSize());
    // Whether a picture given by its source is still waiting to be taken.
    bool picturePending() const { return bool(m_source); }
    QPixmap picture() const;

    // Sizes the control to its picture whenever the picture changes.
    void setAutoSize(bool on) { m_autoSize = on; }
    // Dragging this picture with the left button moves its top-level window.
    void setDragsWindow(bool on) { m_dragsWindow = on; }

signals:
    void imageMouseMove(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The picture as it is, also while the control is disabled (no greyed-out copy).
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void takePictureFromSource();

    QPixmap m_picture;
    std::function<QPixmap()> m_source;
    bool m_autoSize = false;
    bool m_dragsWindow = false;
    bool m_systemMoveTried = false;
    bool m_manualMove = false;
    QPoint m_pressGlobal;
    QPoint m_windowStart;
};
