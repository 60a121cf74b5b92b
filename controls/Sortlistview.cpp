/*
 * Draws a report list's sort state in its header. The header paints only the platform's section
 * background and passes each section to the list, which places the caption and the indicator
 * picture. A header click goes through HeaderClick, which moves the sort column or flips the
 * direction, and then the header is repainted. The setters repaint only when a value actually
 * changes. Item geometry follows the platform rule that right and bottom edges lie just outside
 * the item.
 */
#include "controls/Sortlistview.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionHeader>

TSortHeader::TSortHeader(TSortListView* list)
    : QHeaderView(Qt::Horizontal, list)
    , m_list(list)
{
    setSectionsClickable(true);
    setSortIndicatorShown(false);
    setHighlightSections(false);
}

void TSortHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // The platform's header background; caption and indicator are drawn by the list.
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    // Text, icon and indicator are cleared so the style draws only the background; DrawHeaderItem
    // then adds the caption, which would otherwise be drawn twice.
    option.text.clear();
    option.icon = QIcon();
    option.sortIndicator = QStyleOptionHeader::None;
    const int visual = visualIndex(logicalIndex);
    // The position tells the style which ends of the section get edges and separators.
    if (count() == 1)
        option.position = QStyleOptionHeader::OnlyOneSection;
    else if (visual == 0)
        option.position = QStyleOptionHeader::Beginning;
    else if (visual == count() - 1)
        option.position = QStyleOptionHeader::End;
    else
        option.position = QStyleOptionHeader::Middle;
    if (isEnabled())
        option.state |= QStyle::State_Enabled;
    // Each drawing step is bracketed by save and restore so pen, font or clip changes made by the
    // style do not reach DrawHeaderItem.
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    painter->restore();
    painter->save();
    m_list->DrawHeaderItem(*painter, rect, logicalIndex);
    painter->restore();
}

TSortListView::TSortListView(QWidget* parent)
    : QTreeWidget(parent)
    , m_header(new TSortHeader(this))
{
    setHeader(m_header);
    // The list never reorders its rows; its header stays clickable all the same.
    setSortingEnabled(false);
    m_header->setSectionsClickable(true);
    setRootIsDecorated(false);
    // HeaderClick changes the fields without repainting, so the repaint follows it here.
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int column) {
        HeaderClick(column);
        repaintHeader();
    });
}

void TSortListView::repaintHeader()
{
    // The header is a scroll area, so its viewport is the widget that is updated.
    m_header->viewport()->update();
}

void TSortListView::SetIncrease(bool increase)
{
    if (increase == m_increase)
        return;
    m_increase = increase;
    repaintHeader();
}

void TSortListView::SetSortColumn(int column)
{
    if (column == m_sortColumn)
        return;
    m_sortColumn = column;
    repaintHeader();
}

void TSortListView::SetSkipSort1(int column)
{
    if (column == m_skipSort1)
        return;
    m_skipSort1 = column;
    // If the skipped column was the sort column, sorting moves to the column on its right; for
    // example, with sort column 0, SetSkipSort1(0) makes column 1 the sort column.
    if (m_skipSort1 == m_sortColumn)
        SetSortColumn(column + 1);
}

void TSortListView::SetIncBMP(const QPixmap& bitmap)
{
    // Equal cache keys mean the same pixmap data, so nothing needs repainting.
    if (bitmap.cacheKey() == m_incBmp.cacheKey())
        return;
    m_incBmp = bitmap;
    repaintHeader();
}

void TSortListView::SetDecBMP(const QPixmap& bitmap)
{
    if (bitmap.cacheKey() == m_decBmp.cacheKey())
        return;
    m_decBmp = bitmap;
    repaintHeader();
}

void TSortListView::HeaderClick(int column)
{
    // Clicks on the skipped column change nothing.
    if (column == m_skipSort1)
        return;
    if (column == m_sortColumn)
        m_increase = !m_increase;
    else
        m_sortColumn = column;
}

QRect TSortListView::IndicatorRect(const QRect& item, int column) const
{
    const QPixmap& bitmap = m_increase ? m_incBmp : m_decBmp;
    // Edges as the platform counts them: right and bottom just outside the item.
    const int itemRight = item.x() + item.width();
    const int itemBottom = item.y() + item.height();
    // With no picture, or for another column, the result is a zero-width rectangle at the item's
    // right edge, so CaptionRect sees no intrusion and keeps the full width.
    if (bitmap.isNull() || column != m_sortColumn)
        return QRect(itemRight, item.y(), 0, item.height());
    // The picture sits 5 pixels from the right edge, centred vertically and clamped into the item.
    // For example, with item x 0, width 100, height 20 and an 8x8 picture, the result is (87, 6,
    // 8, 8).
    int left = itemRight - bitmap.width() - 5;
    if (left < item.x())
        left = item.x();
    int right = left + bitmap.width();
    if (right > itemRight)
        right = itemRight;
    int top = item.y() + (item.height() - bitmap.height()) / 2;
    if (top < item.y())
        top = item.y();
    int bottom = top + bitmap.height();
    if (bottom > itemBottom)
        bottom = itemBottom;
    return QRect(left, top, right - left, bottom - top);
}

QRect TSortListView::CaptionRect(const QRect& item, int column, QString* shownText) const
{
    const QString caption = headerItem() ? headerItem()->text(column) : QString();
    const QRect indicator = IndicatorRect(item, column);
    int left = item.x() + 5;
    int right = item.x() + item.width() - 5; // just outside, as the platform counts
    int top = item.y();
    int bottom = item.y() + item.height();
    if (right <= left || bottom <= top) {
        if (shownText)
            shownText->clear();
        return QRect();
    }
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(caption);
    const int textHeight = metrics.height();
    const int alignment = headerItem() ? headerItem()->textAlignment(column) : Qt::AlignLeft;
    Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), Qt::Alignment(alignment) & Qt::AlignHorizontal_Mask);
    // Right-aligned text always ends 2 pixels before the indicator. Centred or left text is cut
    // only when the indicator starts less than 2 pixels past the text's end. For example, left
    // text of width 40 in a 100-wide item ends at 45, and an indicator at 87 leaves the right edge
    // at 95. Text of width 85 ends at 90, so the right edge becomes 85.
    if (horizontal & Qt::AlignRight) {
        right = indicator.x() - 2;
    } else if (horizontal & Qt::AlignHCenter) {
        // The right side of this comparison is where the centred text ends, plus 2. For example,
        // with left 5, right 95 and text width 40: 95 - 25 + 2 = 72.
        if (indicator.x() < right - ((right - left) - textWidth) / 2 + 2)
            right = indicator.x() - 2;
    } else {
        if (indicator.x() < left + textWidth + 2)
            right = indicator.x() - 2;
    }
    // The rectangle is one text line high, centred vertically in the item.
    top += ((bottom - top) - textHeight) / 2;
    bottom = top + textHeight;
    // qMax keeps the width at zero when the indicator lies left of the caption's start.
    const QRect rect(left, top, qMax(0, right - left), bottom - top);
    if (shownText)
        *shownText = metrics.elidedText(caption, Qt::ElideRight, rect.width(), Qt::TextExpandTabs);
    return rect;
}

void TSortListView::DrawHeaderItem(QPainter& painter, const QRect& rect, int column) const
{
    const QPixmap bitmap = m_increase ? m_incBmp : m_decBmp;
    const QRect indicator = IndicatorRect(rect, column);
    QString shown;
    const QRect caption = CaptionRect(rect, column, &shown);
    if (!caption.isEmpty() && !shown.isEmpty()) {
        const int alignment = headerItem() ? headerItem()->textAlignment(column) : Qt::AlignLeft;
        Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), Qt::Alignment(alignment) & Qt::AlignHorizontal_Mask);
        // Any alignment other than right or centre, justified for instance, is drawn as left.
        if (!(horizontal & (Qt::AlignRight | Qt::AlignHCenter)))
            horizontal = Qt::AlignLeft;
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.setClipRect(caption.intersected(rect));
        // AlignTop is used because CaptionRect has already centred the rectangle vertically.
        painter.drawText(caption, int(horizontal | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs), shown);
        painter.setClipping(false);
    }
    if (!bitmap.isNull() && column == m_sortColumn && !indicator.isEmpty())
        painter.drawPixmap(indicator.topLeft(), bitmap, QRect(QPoint(0, 0), indicator.size()));
}

void TSortListView::keyPressEvent(QKeyEvent* event)
{
    const bool vertical = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    // Only plain Up or Down counts, with the keypad modifier allowed. Other keys, and any key once
    // a selection exists, take the normal path.
    if (vertical && !(event->modifiers() & ~Qt::KeypadModifier) && selectionModel()
        && !selectionModel()->hasSelection()) {
        const QModelIndex current = currentIndex();
        if (current.isValid()) {
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            event->accept();
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}
