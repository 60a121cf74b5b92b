#pragma once
// A panel (a raised frame with a centred caption) whose painting can be taken over: with an OnPaint
// handler assigned, the handler alone paints the panel, through Canvas(), and none of the panel's
// own background, border or caption is drawn.

#include <QColor>
#include <QLabel>

#include <functional>

class QPainter;

class TPaintPanel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE setColor)

public:
    using TNotifyEvent = std::function<void(TPaintPanel* sender)>;

    explicit TPaintPanel(QWidget* parent = nullptr);

    // The colour the panel's own painting fills it with: the button face colour unless set.
    QColor Color() const;
    void setColor(const QColor& color);

    TNotifyEvent OnPaint() const { return m_onPaint; }
    void setOnPaint(const TNotifyEvent& handler);

    // The painter of the panel while OnPaint runs; null otherwise.
    QPainter* Canvas() const { return m_canvas; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TNotifyEvent m_onPaint;
    QPainter* m_canvas = nullptr;
};
