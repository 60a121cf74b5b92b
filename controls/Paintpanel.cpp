/*
 * Sets up the panel's raised frame and centred caption, then sends each paint either to the
 * label's own drawing or to the OnPaint handler, which gets the painter through Canvas() for that
 * call only.
 */
#include "controls/Paintpanel.h"

#include <QPainter>

TPaintPanel::TPaintPanel(QWidget* parent)
    : QLabel(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

QColor TPaintPanel::Color() const
{
    return palette().color(backgroundRole());
}

void TPaintPanel::setColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(backgroundRole(), color);
    setPalette(pal);
}

void TPaintPanel::setOnPaint(const TNotifyEvent& handler)
{
    m_onPaint = handler;
    // With a handler, nothing of the panel's own drawing (its background included) is painted.
    setAutoFillBackground(!m_onPaint);
    update();
}

void TPaintPanel::paintEvent(QPaintEvent* event)
{
    if (!m_onPaint) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    struct Bind
    {
        QPainter*& canvas;
        ~Bind() { canvas = nullptr; }
    };
    // Bind clears m_canvas when the scope ends, even if the handler throws, so Canvas() is null
    // outside OnPaint and never holds a dead painter.
    m_canvas = &painter;
    Bind bind{m_canvas};
    m_onPaint(this);
}
