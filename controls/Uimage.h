#pragma once
// The picture control of the windows and pages: shows one picture at its top-left corner and can
// size itself to it. A window's background picture also lets the user drag the borderless window.

#include <QLabel>
#include <QPoint>

class TImage : public QLabel
{
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return m_picture; }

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

private:
    QPixmap m_picture;
    bool m_autoSize = false;
    bool m_dragsWindow = false;
    bool m_systemMoveTried = false;
    bool m_manualMove = false;
    QPoint m_pressGlobal;
    QPoint m_windowStart;
};
