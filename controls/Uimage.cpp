/*
 * A QLabel-based picture control that paints its picture unscaled at the top-left corner and can
 * put off making the picture until the control is first shown, painted or read. A pending source
 * is used once, by takePictureFromSource, which hands its result to setPicture. A left-button
 * press records the pointer and the window position. The first drag move then asks the window
 * system to move the window, and if that fails each later move places the window by hand. Release
 * clears the drag state.
 */
#include "controls/Uimage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

TImage::TImage(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setScaledContents(false);
    setContentsMargins(0, 0, 0, 0);
}

void TImage::setPicture(const QPixmap& picture)
{
    // A picture set directly drops any pending source, so a later show or paint cannot replace it.
    m_source = nullptr;
    m_picture = picture;
    setPixmap(picture);
    if (m_autoSize && !picture.isNull())
        resize(picture.size());
}

void TImage::setPictureSource(std::function<QPixmap()> source, const QSize& size)
{
    m_source = std::move(source);
    if (m_autoSize && size.isValid())
        resize(size);
    if (isVisible())
        takePictureFromSource();
}

QPixmap TImage::picture() const
{
    // Reading the picture also uses up a pending source, hence the const_cast.
    if (m_source)
        const_cast<TImage*>(this)->takePictureFromSource();
    return m_picture;
}

void TImage::takePictureFromSource()
{
    if (!m_source)
        return;
    // The source is moved out and cleared before it runs, so it runs at most once.
    const std::function<QPixmap()> source = std::move(m_source);
    m_source = nullptr;
    setPicture(source());
}

void TImage::showEvent(QShowEvent* event)
{
    takePictureFromSource();
    QLabel::showEvent(event);
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    m_systemMoveTried = false;
    m_manualMove = false;
    if (event->button() == Qt::LeftButton) {
        m_pressGlobal = event->globalPosition().toPoint();
        m_windowStart = window()->pos();
    }
    QLabel::mousePressEvent(event);
}

void TImage::mouseMoveEvent(QMouseEvent* event)
{
    emit imageMouseMove(event);
    if (m_dragsWindow && (event->buttons() & Qt::LeftButton)) {
        // The window system moves the window as if its title bar had been grabbed. Where it cannot
        // (no window manager), the window follows the pointer by hand.
        if (!m_systemMoveTried) {
            m_systemMoveTried = true;
            QWindow* handle = window()->windowHandle();
            m_manualMove = !(handle && handle->startSystemMove());
        }
        if (m_manualMove)
            window()->move(m_windowStart + event->globalPosition().toPoint() - m_pressGlobal);
        event->accept();
        return;
    }
    QLabel::mouseMoveEvent(event);
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    m_systemMoveTried = false;
    m_manualMove = false;
    QLabel::mouseReleaseEvent(event);
}

void TImage::paintEvent(QPaintEvent* event)
{
    takePictureFromSource();
    // With no picture, QLabel paints whatever else it holds.
    if (m_picture.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}
