#pragma once
// The report-style list of the device list page with a sort indicator in its header: one column is
// the sort column, shown with the increasing or the decreasing picture beside its caption. Clicking
// a header makes that column the sort column, or flips the direction when it already is. The list
// keeps and draws this state only; it never reorders its rows.

#include <QHeaderView>
#include <QPixmap>
#include <QTreeWidget>

class TSortListView;

// The header that draws the captions and the indicator.
class TSortHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit TSortHeader(TSortListView* list);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    TSortListView* m_list;
};

class TSortListView : public QTreeWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Increase READ Increase WRITE SetIncrease)
    Q_PROPERTY(int SortColunm READ SortColunm WRITE SetSortColumn)
    Q_PROPERTY(int SkipSort1 READ SkipSort1 WRITE SetSkipSort1)
    Q_PROPERTY(QPixmap IncBMP READ IncBMP WRITE SetIncBMP)
    Q_PROPERTY(QPixmap DecBMP READ DecBMP WRITE SetDecBMP)

public:
    explicit TSortListView(QWidget* parent = nullptr);

    bool Increase() const { return m_increase; }
    void SetIncrease(bool increase);
    int SortColunm() const { return m_sortColumn; }
    void SetSortColumn(int column);
    // A column that never becomes the sort column (-1: none).
    int SkipSort1() const { return m_skipSort1; }
    void SetSkipSort1(int column);
    // The indicators are copied; the caller keeps its own.
    QPixmap IncBMP() const { return m_incBmp; }
    void SetIncBMP(const QPixmap& bitmap);
    QPixmap DecBMP() const { return m_decBmp; }
    void SetDecBMP(const QPixmap& bitmap);

    TSortHeader* SortHeader() const { return m_header; }

    // Where a header item of the given rectangle shows the indicator and its caption.
    QRect IndicatorRect(const QRect& item, int column) const;
    QRect CaptionRect(const QRect& item, int column, QString* shownText = nullptr) const;

    // A click on the header of a column.
    void HeaderClick(int column);

protected:
    // With rows but none chosen, the first Up or Down chooses the row that holds the keyboard
    // focus (the first row when the list was entered with Tab) instead of passing it by.
    void keyPressEvent(QKeyEvent* event) override;

    // Paints one header item: caption (with an ellipsis when too long) clear of the indicator.
    void DrawHeaderItem(QPainter& painter, const QRect& rect, int column) const;

private:
    void repaintHeader();

    friend class TSortHeader;
    TSortHeader* m_header;
    bool m_increase = true;
    int m_sortColumn = 0;
    int m_skipSort1 = -1;
    QPixmap m_incBmp;
    QPixmap m_decBmp;
};
