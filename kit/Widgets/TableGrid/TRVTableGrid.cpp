/*
 * Shows a data source's table as scrolling cells with header strips at the top and left, and turns
 * keys, presses and drops into selection, edits and moves. reloadData asks for the counts and
 * sizes the content view and the strips; the geometry methods then shift their rectangles by the
 * scroll offset into the grid's coordinates. Keys go through keyPressEvent to the move and modify
 * methods, which replace the shared index sets through the two selection setters. Those ask the
 * delegate first and post a notification afterwards. Drags carry the selected indexes as archived
 * data, which the drop side reads back to check and perform the move.
 */
#include "TableGrid/TRVTableGrid.h"

#include "TableGrid/TRVTableGridContentView.h"
#include "TableGrid/TRVTableGridHeaderCell.h"
#include "TableGrid/TRVTableGridHeaderView.h"
#include "TableGrid/TRVTableGridPalette.h"

#include "TRVArchivedIndexSet.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyle>

#include <climits>
#include <cmath>

namespace {

constexpr int scrollAnimationMs = 200;
constexpr double focusRingPoints = 2.0;
constexpr double focusRingAlpha = 0.6;

using DataSourceMethod = TRVTableGridDataSource::Method;
using DelegateMethod = TRVTableGridDelegate::Method;

QColor white(double level, double alpha = 1.0)
{
    return QColor::fromRgbF(level, level, level, alpha);
}

// A two-colour gradient over the rectangle: top to bottom, or left to right.
void drawGradient(QPainter& painter, const QRectF& rect, double fromWhite, double toWhite, bool isVertical)
{
    QLinearGradient gradient(rect.topLeft(), isVertical ? rect.bottomLeft() : rect.topRight());
    gradient.setColorAt(0, white(fromWhite));
    gradient.setColorAt(1, white(toWhite));
    painter.fillRect(rect, gradient);
}

} // namespace

// Draws the ring that shows the grid has the keyboard focus. It lies over the grid's children,
// which cover the grid's own drawing, and lets every press through.
class TRVTableGridFocusRing : public QWidget
{
public:
    explicit TRVTableGridFocusRing(TRVTableGrid* grid) : QWidget(grid), m_grid(grid)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        if (!m_grid->hasKeyboardFocus())
            return;
        QPainter painter(this);
        QColor color = TRVTableGridPalette::selectionColor();
        color.setAlphaF(focusRingAlpha);
        painter.setPen(QPen(color, focusRingPoints));
        // The pen is centred on the outline, so half its width is taken off each side: at 2 points
        // the rectangle shrinks by 1 and the whole stroke stays inside the widget.
        painter.drawRect(QRectF(rect()).adjusted(focusRingPoints / 2, focusRingPoints / 2, -focusRingPoints / 2,
                                                 -focusRingPoints / 2));
    }

private:
    TRVTableGrid* m_grid;
};

TRVTableGrid::TRVTableGrid(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_selectedColumnIndexes(std::make_shared<const TRVIndexSet>()),
      m_selectedRowIndexes(std::make_shared<const TRVIndexSet>())
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    m_contentView = new TRVTableGridContentView(this);
    setViewport(m_contentView);
    m_columnHeaderView = new TRVTableGridHeaderView(this);
    m_columnHeaderView->setOrientation(0);
    m_rowHeaderView = new TRVTableGridHeaderView(this);
    m_rowHeaderView->setOrientation(1);
    setViewportMargins(int(rowHeaderWidth), int(columnHeaderHeight), 0, 0);
    horizontalScrollBar()->setSingleStep(int(rowHeight));
    verticalScrollBar()->setSingleStep(int(rowHeight));
    // Made after the header views and raised, since later siblings lie on top and the ring must
    // cover the strips and the cells.
    m_focusRing = new TRVTableGridFocusRing(this);
    m_focusRing->raise();
    layoutStrips();
}

TRVTableGrid::~TRVTableGrid() = default;

// Makes the delegate an observer of this grid's notifications, but only for the handlers it says
// it has. It is asked about these three just here, so its answers must be settled before it is
// set. The handlers capture the bare pointer: set another delegate or null before destroying it.
void TRVTableGrid::setDelegate(TRVTableGridDelegate* delegate)
{
    if (delegate == m_delegate)
        return;
    m_delegateObservers.clear();
    m_delegate = delegate;
    if (!delegate)
        return;
    const struct {
        DelegateMethod method;
        const QString& name;
        void (TRVTableGridDelegate::*handler)(const Notification&);
    } observations[] = {
        {DelegateMethod::DidChangeSelection, TRVTableGridDidChangeSelectionNotification, &TRVTableGridDelegate::tableGridDidChangeSelection},
        {DelegateMethod::DidMoveColumns, TRVTableGridDidMoveColumnsNotification, &TRVTableGridDelegate::tableGridDidMoveColumns},
        {DelegateMethod::DidMoveRows, TRVTableGridDidMoveRowsNotification, &TRVTableGridDelegate::tableGridDidMoveRows},
    };
    for (const auto& observation : observations) {
        if (!delegate->respondsToMethod(observation.method))
            continue;
        m_delegateObservers.push_back(NotificationCenter::defaultCenter().addObserver(
            observation.name, this,
            [delegate, handler = observation.handler](const Notification& notification) { (delegate->*handler)(notification); }));
    }
}

// Layout and geometry

QPointF TRVTableGrid::scrollOffset() const
{
    return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Where the content view's point (0, 0) lies in the grid's coordinates. With the viewport at x 40
// and 100 scrolled off to the left this is x -60, so a cell at content x 150 shows at 90.
QPointF TRVTableGrid::contentOrigin() const
{
    return QPointF(viewport()->pos()) - scrollOffset();
}

double TRVTableGrid::standardScrollerWidth() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

// Takes the counts anew and fits the frames and scroll bars to them. The selection and the widths
// already held are left as they are. It must be called again when the source's counts change,
// since the other methods use the stored ones.
void TRVTableGrid::reloadData()
{
    const auto count = [this](DataSourceMethod method, qsizetype (TRVTableGridDataSource::*ask)(TRVTableGrid*)) {
        if (!m_dataSource || !m_dataSource->respondsToMethod(method))
            return qsizetype(0);
        return std::max<qsizetype>((m_dataSource->*ask)(this), 0);
    };
    m_numberOfColumns = count(DataSourceMethod::NumberOfColumns, &TRVTableGridDataSource::numberOfColumnsInTableGrid);
    m_numberOfRows = count(DataSourceMethod::NumberOfRows, &TRVTableGridDataSource::numberOfRowsInTableGrid);
    m_hasLoadedData = true;

    const double contentWidth = m_numberOfColumns > 0 ? m_contentView->rectOfColumn(m_numberOfColumns - 1).right() : 0.0;
    const double contentHeight = rowHeight * double(m_numberOfRows);
    m_contentView->setFrameSize(QSizeF(contentWidth, contentHeight));
    // Done before the strips are sized, because they look at the new maximum of the bars.
    updateScrollBars();
    const double scroller = standardScrollerWidth();
    // The column strip gains a scroll bar's width when the rows scroll, and the row strip when the
    // columns do: content 500 wide with a scroller of 15 gives a strip of 515.
    m_columnHeaderView->setFrameSize(QSizeF(contentWidth + (verticalScrollBar()->maximum() > 0 ? scroller : 0.0),
                                            m_columnHeaderView->frame().height()));
    m_rowHeaderView->setFrameSize(QSizeF(m_rowHeaderView->frame().width(),
                                         contentHeight + (horizontalScrollBar()->maximum() > 0 ? scroller : 0.0)));
    redisplay();
}

// Widens the column by the distance, or narrows it when that is negative, down to the least width.
// The result goes into the cache, which is read before the data source is asked, so it holds from
// then on.
void TRVTableGrid::resizeColumnWithIndexWithDistance(qsizetype column, float distance)
{
    const float oldWidth = _widthForColumn(column);
    const float newWidth = std::max(oldWidth + distance, float(TRVTableHeaderMinimumColumnWidth));
    m_columnWidths.insert(column, newWidth);
    // The real change, not the distance: narrowing stops at the minimum, and the frames must stay
    // in step with the widths. If only 8 of a distance of -20 can be taken off, both frames shrink
    // by 8.
    const double change = double(newWidth) - double(oldWidth);
    m_contentView->setFrameSize(m_contentView->frame().size() + QSizeF(change, 0));
    m_columnHeaderView->setFrameSize(m_columnHeaderView->frame().size() + QSizeF(change, 0));
    updateScrollBars();
    m_contentView->placeFieldEditor();
    m_contentView->update();
    m_columnHeaderView->update();
}

// The area is in the content view's coordinates, as scrollToCell passes it, not in the grid's. An
// area fully in view leaves both bars where they are.
void TRVTableGrid::scrollToAreaAnimate(const QRectF& area, bool animate)
{
    // The least scrolling that shows the area, its top left first when it is larger than the view.
    const QSizeF visibleSize = viewport()->size();
    QPointF origin = scrollOffset();
    if (area.right() > origin.x() + visibleSize.width())
        origin.setX(area.right() - visibleSize.width());
    if (area.left() < origin.x())
        origin.setX(area.left());
    if (area.bottom() > origin.y() + visibleSize.height())
        origin.setY(area.bottom() - visibleSize.height());
    if (area.top() < origin.y())
        origin.setY(area.top());
    // Rounds in the direction of travel so that no fraction of the area stays hidden: going right
    // to 50.4 scrolls to 51, going left to 50.4 scrolls to 50.
    const int x = int(area.left() < scrollOffset().x() ? std::floor(origin.x()) : std::ceil(origin.x()));
    const int y = int(area.top() < scrollOffset().y() ? std::floor(origin.y()) : std::ceil(origin.y()));
    if (!animate) {
        horizontalScrollBar()->setValue(x);
        verticalScrollBar()->setValue(y);
        return;
    }
    for (const auto& [bar, value] : {std::pair{horizontalScrollBar(), x}, std::pair{verticalScrollBar(), y}}) {
        auto* animation = new QPropertyAnimation(bar, "value", this);
        animation->setDuration(scrollAnimationMs);
        animation->setEndValue(value);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

QRectF TRVTableGrid::rectOfColumn(qsizetype column) const
{
    const QRectF rect = m_contentView->rectOfColumn(column).translated(contentOrigin());
    // The column's span reaches up over its header.
    double height = rect.height() + columnHeaderHeight;
    // A span taller than the grid is cut to the grid's height, less the horizontal scroll bar
    // while that shows, so a column's drag image does not take in the bar.
    if (height > this->height())
        height = this->height() - (horizontalScrollBar()->isVisible() ? standardScrollerWidth() : 0.0);
    return QRectF(rect.x(), 0, rect.width(), height);
}

QRectF TRVTableGrid::rectOfRow(qsizetype row) const
{
    const QRectF rect = m_contentView->rectOfRow(row).translated(contentOrigin());
    // The row's span reaches left over its header.
    return QRectF(0, rect.y(), rect.width() + rowHeaderWidth, rect.height());
}

QRectF TRVTableGrid::frameOfCellAtColumnRow(qsizetype column, qsizetype row) const
{
    return m_contentView->frameOfCellAtColumnRow(column, row).translated(contentOrigin());
}

QPointF TRVTableGrid::columnStripOrigin() const
{
    return QPointF(m_columnHeaderView->pos()) - QPointF(scrollOffset().x(), 0);
}

QRectF TRVTableGrid::headerRectOfColumn(qsizetype column) const
{
    return m_columnHeaderView->headerRectOfColumn(column).translated(columnStripOrigin());
}

QRectF TRVTableGrid::headerRectOfRow(qsizetype row) const
{
    return m_rowHeaderView->headerRectOfRow(row).translated(QPointF(m_rowHeaderView->pos()) - QPointF(0, scrollOffset().y()));
}

QRectF TRVTableGrid::headerRectOfCorner() const
{
    return QRectF(0, 0, rowHeaderWidth, columnHeaderHeight);
}

// Returns the column whose span holds the point, or TRVTableGridNotFound. The point is in the
// grid's coordinates and may lie over the header. With the first column at x 40 and widths 100 and
// 80, x 150 is past 40 to 140 and within 140 to 220, which is column 1.
qsizetype TRVTableGrid::columnAtPoint(QPointF point) const
{
    if (m_numberOfColumns == 0)
        return TRVTableGridNotFound;
    // Every column spans the same height; the columns' x positions are summed as they are tried.
    const QRectF first = rectOfColumn(0);
    double x = first.x();
    for (qsizetype column = 0; column < m_numberOfColumns; ++column) {
        const double width = _widthForColumn(column);
        if (pointInRect(point, QRectF(x, first.y(), width, first.height())))
            return column;
        x += width;
    }
    return TRVTableGridNotFound;
}

// Row heights are all equal, so the row is computed and not searched for from the top: only the
// estimate and its two neighbours are tested against the real rectangles.
qsizetype TRVTableGrid::rowAtPoint(QPointF point) const
{
    const double estimate = std::floor((point.y() - contentOrigin().y()) / rowHeight);
    // Rejects values far outside before they are cast to an integer. One row before the first and
    // one after the last still pass, since the neighbours are tried too.
    if (!std::isfinite(estimate) || estimate < -1 || estimate > double(m_numberOfRows))
        return TRVTableGridNotFound;
    // With 10 rows, an estimate of 4 tries rows 3 to 5, -1 tries row 0 and 10 tries row 9.
    for (qsizetype row = std::max<qsizetype>(qsizetype(estimate) - 1, 0);
         row <= qsizetype(estimate) + 1 && row < m_numberOfRows; ++row) {
        if (pointInRect(point, rectOfRow(row)))
            return row;
    }
    return TRVTableGridNotFound;
}

void TRVTableGrid::contentViewDidScroll()
{
    m_columnHeaderView->update();
    m_rowHeaderView->update();
    m_contentView->placeFieldEditor();
    m_contentView->update();
}

// The scroll area calls this when a bar's value changes. The distances are not needed: no widget
// is shifted, and the repaint works from the offset the bars now hold.
void TRVTableGrid::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    contentViewDidScroll();
}

// A bar's maximum is what does not fit: content 1000 wide in a view of 300 gives the range 0 to
// 700, and content that fits gives 0. setRange pulls a value beyond the new maximum back to it.
void TRVTableGrid::updateScrollBars()
{
    const QSize visible = viewport()->size();
    const QSizeF content = m_contentView->frame().size();
    // Scroll bars count in int; a grid taller than that scrolls over its first 2^31 points.
    const auto extent = [](double length) { return int(std::min(std::ceil(length), double(INT_MAX))); };
    horizontalScrollBar()->setRange(0, std::max(0, extent(content.width()) - visible.width()));
    horizontalScrollBar()->setPageStep(visible.width());
    verticalScrollBar()->setRange(0, std::max(0, extent(content.height()) - visible.height()));
    verticalScrollBar()->setPageStep(visible.height());
}

// The strips take their length from the viewport, which leaves out the scroll bars, so the headers
// end where the cells end. The ring covers the whole grid.
void TRVTableGrid::layoutStrips()
{
    const QRect cells = viewport()->geometry();
    m_columnHeaderView->setGeometry(cells.x(), 0, cells.width(), int(columnHeaderHeight));
    m_rowHeaderView->setGeometry(0, cells.y(), int(rowHeaderWidth), cells.height());
    m_focusRing->setGeometry(rect());
    if (!m_hasLoadedData) {
        // Until the first load the views cover what shows of the cells.
        m_contentView->setFrameSize(cells.size());
        m_columnHeaderView->setFrameSize(QSizeF(cells.width(), columnHeaderHeight));
        m_rowHeaderView->setFrameSize(QSizeF(rowHeaderWidth, cells.height()));
    }
}

// The scroll area passes on the viewport's resize here, so this also runs when a scroll bar
// appears or goes and the cells change size.
void TRVTableGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutStrips();
    updateScrollBars();
}

void TRVTableGrid::redisplay()
{
    update();
    m_contentView->update();
    m_columnHeaderView->update();
    m_rowHeaderView->update();
}

// Drawing

bool TRVTableGrid::event(QEvent* event)
{
    switch (event->type()) {
    // The grid's own surface holds the header backgrounds and the border. The event ends here, so
    // the base class does no painting of its own on it.
    case QEvent::Paint: {
        QPainter painter(this);
        paintGrid(painter);
        return true;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        redisplay();
        m_focusRing->update();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::event(event);
}

// Events of the content view come here before the view sees them. False lets them go on to the
// view's own handlers; the base class would turn them to the grid's.
bool TRVTableGrid::viewportEvent(QEvent* event)
{
    // The cell area handles its own drawing and presses; scrolling by wheel stays with the grid.
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return false;
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

// The border comes last, over the corner and both strips. Its half-point inset keeps the 1-point
// line wholly inside the widget.
void TRVTableGrid::paintGrid(QPainter& painter)
{
    const double width = this->width();
    const double height = this->height();
    _drawCornerHeaderBackgroundInRect(painter, headerRectOfCorner());
    _drawColumnHeaderBackgroundInRect(painter, QRectF(rowHeaderWidth, 0, width - rowHeaderWidth, columnHeaderHeight));
    _drawRowHeaderBackgroundInRect(painter, QRectF(0, columnHeaderHeight, rowHeaderWidth, height - columnHeaderHeight));
    painter.setPen(QPen(white(1.0 / 3.0), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));
}

void TRVTableGrid::_drawColumnHeaderBackgroundInRect(QPainter& painter, const QRectF& rect)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    drawGradient(painter, QRectF(x, 0, w, h / 2), 0.91, 0.89, true);
    // Starts half a point early, so that no gap shows between the halves: at y 0 and height 21 it
    // runs from 10 to 21 and the upper one from 0 to 10.5.
    drawGradient(painter, QRectF(x, y + h / 2 - 0.5, w, h / 2 + 0.5), 0.85, 0.83, true);
    TRVTableGridPalette::copyFill(painter, QRectF(x, y, w, 1), TRVTableGridHeaderCell::lightColor());
    TRVTableGridPalette::copyFill(painter, QRectF(x, y + h - 1, w, 1), TRVTableGridHeaderCell::lineColor());
}

// The column strip's look turned on its side: the gradients run left to right, with the shine at
// the left and the dividing line at the right.
void TRVTableGrid::_drawRowHeaderBackgroundInRect(QPainter& painter, const QRectF& rect)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    drawGradient(painter, QRectF(x, y, w / 2, h), 0.91, 0.89, false);
    drawGradient(painter, QRectF(x + w / 2 - 0.5, y, w / 2 + 0.5, h), 0.85, 0.83, false);
    painter.fillRect(QRectF(x, y, 1, h), TRVTableGridHeaderCell::shineColor());
    TRVTableGridPalette::copyFill(painter, QRectF(x + w - 1, y, 1, h), TRVTableGridHeaderCell::lineColor());
}

void TRVTableGrid::_drawCornerHeaderBackgroundInRect(QPainter& painter, const QRectF& rect)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    drawGradient(painter, rect, 0.91, 0.89, true);
    // Only the lower right quarter is darkened, because there the darker lower half of the column
    // strip and the darker right half of the row strip meet.
    drawGradient(painter, QRectF(x + w / 2 - 0.5, y + h / 2 - 0.5, w / 2, h / 2 + 0.5), 0.85, 0.83, true);
    TRVTableGridPalette::copyFill(painter, QRectF(x, y, w, 1), TRVTableGridHeaderCell::lightColor());
    painter.fillRect(QRectF(x, y, 1, h), TRVTableGridHeaderCell::shineColor());
    TRVTableGridPalette::copyFill(painter, QRectF(x + w - 1, y, 1, h), TRVTableGridHeaderCell::lineColor());
    TRVTableGridPalette::copyFill(painter, QRectF(x, y + h - 1, w, 1), TRVTableGridHeaderCell::lineColor());
}

bool TRVTableGrid::hasKeyboardFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    return isActiveWindow() && focus && (focus == this || isAncestorOf(focus));
}

void TRVTableGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    m_contentView->update();
    m_focusRing->update();
}

void TRVTableGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_contentView->update();
    m_focusRing->update();
}

// Selection

TRVTableGridIndexSet TRVTableGrid::indexSetWithIndexesInRange(qsizetype first, qsizetype last)
{
    // The run includes both ends; a last index below the first gives an empty set, as selectAll
    // gets for 0 rows (0 to -1). The indexes rise, so inserting with the end as hint needs no
    // search.
    auto indexes = std::make_shared<TRVIndexSet>();
    for (qsizetype index = first; index <= last; ++index)
        indexes->insert(indexes->end(), index);
    return indexes;
}

// The test compares the shared pointers and not the contents: a newly built set with the same
// indexes still passes through the delegate and is announced. The delegate may answer with another
// set. Null becomes an empty set, because the other methods dereference the member without a test.
void TRVTableGrid::setSelectedColumnIndexes(TRVTableGridIndexSet indexes)
{
    if (indexes == m_selectedColumnIndexes)
        return;
    if (m_delegate && m_delegate->respondsToMethod(DelegateMethod::WillSelectColumns))
        indexes = m_delegate->tableGridWillSelectColumnsAtIndexPath(this, indexes);
    m_selectedColumnIndexes = indexes ? std::move(indexes) : std::make_shared<const TRVIndexSet>();
    redisplay();
    NotificationCenter::defaultCenter().postNotification(TRVTableGridDidChangeSelectionNotification, this);
}

// Works as the setter for columns does. Changing both posts twice, and in selectSingleCell an
// observer of the first notification sees the new columns with the old rows.
void TRVTableGrid::setSelectedRowIndexes(TRVTableGridIndexSet indexes)
{
    if (indexes == m_selectedRowIndexes)
        return;
    if (m_delegate && m_delegate->respondsToMethod(DelegateMethod::WillSelectRows))
        indexes = m_delegate->tableGridWillSelectRowsAtIndexPath(this, indexes);
    m_selectedRowIndexes = indexes ? std::move(indexes) : std::make_shared<const TRVIndexSet>();
    redisplay();
    NotificationCenter::defaultCenter().postNotification(TRVTableGridDidChangeSelectionNotification, this);
}

// Records which edges of the selection stay put: stepRange moves the opposite one, and startCell
// begins at the kept ones.
void TRVTableGrid::_setStickyColumnRow(int columnEdge, int rowEdge)
{
    m_stickyColumnEdge = columnEdge;
    m_stickyRowEdge = rowEdge;
}

// Gives the cell at the anchored corner of the selection, where a plain move starts. Columns 2 to
// 5 anchored at the right give column 5. With nothing selected it returns false and leaves both
// outputs unset, so the result must be tested first.
bool TRVTableGrid::startCell(qsizetype* column, qsizetype* row) const
{
    if (!hasSelectedCells())
        return false;
    const TRVIndexSet& columns = *m_selectedColumnIndexes;
    const TRVIndexSet& rows = *m_selectedRowIndexes;
    *column = m_stickyColumnEdge == RightEdge ? *columns.rbegin() : *columns.begin();
    *row = m_stickyRowEdge == BottomEdge ? *rows.rbegin() : *rows.begin();
    return true;
}

void TRVTableGrid::selectSingleCell(qsizetype column, qsizetype row)
{
    setSelectedColumnIndexes(indexSetWithIndexesInRange(column, column));
    setSelectedRowIndexes(indexSetWithIndexesInRange(row, row));
}

void TRVTableGrid::scrollToCell(qsizetype column, qsizetype row)
{
    scrollToAreaAnimate(m_contentView->frameOfCellAtColumnRow(column, row), false);
}

// A plain move gives up a range: it goes from the anchored cell to a single one. A step off the
// grid changes nothing, so a range at the edge stays too.
void TRVTableGrid::moveBy(qsizetype columnStep, qsizetype rowStep)
{
    qsizetype column, row;
    if (!startCell(&column, &row))
        return;
    column += columnStep;
    row += rowStep;
    if (column < 0 || column >= m_numberOfColumns || row < 0 || row >= m_numberOfRows)
        return;
    selectSingleCell(column, row);
    scrollToCell(column, row);
}

void TRVTableGrid::moveUp()
{
    moveBy(0, -1);
}

void TRVTableGrid::moveDown()
{
    moveBy(0, 1);
}

void TRVTableGrid::moveLeft()
{
    moveBy(-1, 0);
}

void TRVTableGrid::moveRight()
{
    moveBy(1, 0);
}

// Reads the flag and clears it in one go, so that one Shift-Tab or Shift-Return turns a single
// extending command into a plain move.
bool TRVTableGrid::consumeOverrideModifiers()
{
    const bool wasSet = m_shouldOverrideModifiers;
    m_shouldOverrideModifiers = false;
    return wasSet;
}

// Moves the free end of the selected rows or columns by one. It returns the first index for a step
// toward the start, the last for one toward the end, or -1 when the free end is already at the
// grid's edge. Rows {3} stepped down become 3 to 4 and return 4; a step up then takes them back to
// {3}, because the top is still the anchor. The range must not be empty, which the callers check.
qsizetype TRVTableGrid::stepRange(bool isRows, bool isTowardEnd)
{
    const TRVIndexSet& range = isRows ? *m_selectedRowIndexes : *m_selectedColumnIndexes;
    int& stickyEdge = isRows ? m_stickyRowEdge : m_stickyColumnEdge;
    const int firstEdge = isRows ? TopEdge : LeftEdge;
    const int lastEdge = isRows ? BottomEdge : RightEdge;
    const qsizetype count = isRows ? m_numberOfRows : m_numberOfColumns;
    qsizetype first = *range.begin();
    qsizetype last = *range.rbegin();
    // A single index is anchored at the end away from the step, so that the step stretches it.
    if (range.size() == 1)
        stickyEdge = isTowardEnd ? firstEdge : lastEdge;
    if (isTowardEnd) {
        // Only growth can run off the grid; with the anchor at the far end this step shrinks the
        // range and needs no limit.
        if (stickyEdge == firstEdge && last >= count - 1)
            return -1;
        // A single index was just anchored so that it grows, so shrinking meets two or more and
        // leaves at least one.
        stickyEdge == firstEdge ? ++last : ++first;
    } else {
        if (stickyEdge == lastEdge && first == 0)
            return -1;
        stickyEdge == firstEdge ? --last : --first;
    }
    // Built as an unbroken run, so gaps in the old set are filled.
    const TRVTableGridIndexSet stepped = indexSetWithIndexesInRange(first, last);
    if (isRows)
        setSelectedRowIndexes(stepped);
    else
        setSelectedColumnIndexes(stepped);
    return isTowardEnd ? last : first;
}

bool TRVTableGrid::hasSelectedCells() const
{
    return !m_selectedColumnIndexes->empty() && !m_selectedRowIndexes->empty();
}

// Steps the rows toward the start, then brings the row before the returned one into view: rows 3
// to 5 anchored at the bottom become 2 to 5 and row 1 is scrolled to. After 0 or -1 there is
// nothing further to show.
void TRVTableGrid::moveUpAndModifySelection()
{
    // Right after Shift-Tab or Shift-Return the shift is taken as still held from that key: the
    // command is a plain move, and this one goes left.
    if (consumeOverrideModifiers()) {
        moveLeft();
        return;
    }
    if (!hasSelectedCells())
        return;
    const qsizetype first = stepRange(true, false);
    if (first >= 1)
        scrollToCell(*m_selectedColumnIndexes->begin(), first - 1);
}

void TRVTableGrid::moveDownAndModifySelection()
{
    if (consumeOverrideModifiers()) {
        moveDown();
        return;
    }
    if (!hasSelectedCells())
        return;
    const qsizetype last = stepRange(true, true);
    if (last >= 0 && last < m_numberOfRows - 1)
        scrollToCell(*m_selectedColumnIndexes->rbegin(), last + 1);
}

// Scrolls to the column before the old first one, and only then steps: from columns 3 to 5
// anchored at the right, column 2 is shown and then joins the selection.
void TRVTableGrid::moveLeftAndModifySelection()
{
    if (consumeOverrideModifiers()) {
        moveLeft();
        return;
    }
    if (!hasSelectedCells())
        return;
    const qsizetype first = *m_selectedColumnIndexes->begin();
    if (first > 0)
        scrollToCell(first - 1, *m_selectedRowIndexes->begin());
    stepRange(false, false);
}

// Steps first and scrolls after, to one column past the new last one: growing 1 to 2 into 1 to 3
// shows column 4 if there is one.
void TRVTableGrid::moveRightAndModifySelection()
{
    if (consumeOverrideModifiers()) {
        moveRight();
        return;
    }
    if (!hasSelectedCells())
        return;
    const qsizetype last = stepRange(false, true);
    if (last >= 0 && last < m_numberOfColumns - 1)
        scrollToCell(last + 1, *m_selectedRowIndexes->rbegin());
}

void TRVTableGrid::insertTab()
{
    moveRight();
}

void TRVTableGrid::insertBacktab()
{
    m_shouldOverrideModifiers = true;
    moveLeft();
}

void TRVTableGrid::insertNewline(bool isShiftDown)
{
    if (isShiftDown) {
        m_shouldOverrideModifiers = true;
        moveUp();
    } else {
        moveDown();
    }
}

// Anchors at the top left, so a plain move afterwards starts from the first cell. A grid without
// rows or columns gets an empty set for them.
void TRVTableGrid::selectAll()
{
    _setStickyColumnRow(LeftEdge, TopEdge);
    setSelectedColumnIndexes(indexSetWithIndexesInRange(0, m_numberOfColumns - 1));
    setSelectedRowIndexes(indexSetWithIndexesInRange(0, m_numberOfRows - 1));
}

// Writes an empty value into each cell from the first to the last selected index, gaps included.
// The data is loaded again even when nothing was selected.
void TRVTableGrid::deleteBackward()
{
    const TRVIndexSet& columns = *m_selectedColumnIndexes;
    const TRVIndexSet& rows = *m_selectedRowIndexes;
    if (hasSelectedCells()) {
        for (qsizetype column = *columns.begin(); column <= *columns.rbegin(); ++column) {
            for (qsizetype row = *rows.begin(); row <= *rows.rbegin(); ++row)
                _setObjectValueForColumnRow(QVariant(), column, row);
        }
    }
    reloadData();
}

// Typing starts an edit, and the typed text replaces what the editor held. When no editor opens
// the text is dropped.
void TRVTableGrid::insertText(const QString& text)
{
    m_contentView->editSelectedCell();
    if (QLineEdit* editor = m_contentView->fieldEditor())
        editor->setText(text);
}

void TRVTableGrid::mouseDown()
{
    m_contentView->textDidEndEditing();
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
}

void TRVTableGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown();
}

// Given false, Qt hands Tab to keyPressEvent as an ordinary key.
bool TRVTableGrid::focusNextPrevChild(bool /*next*/)
{
    // Tab and Shift-Tab move between cells, not out of the grid; Control-Tab leaves it.
    return false;
}

// Calls the base class's focusNextPrevChild, as the grid's own refuses to move. The loop goes on
// while the focus lands on the grid's children, and stops when it leaves the grid, returns to the
// starting widget or the grid itself, or cannot move.
void TRVTableGrid::moveFocusOutOfGrid(bool next)
{
    // What was typed into a cell stays; the focus comes back to the grid first.
    m_contentView->textDidEndEditing();
    // The grid's own views follow it in the focus chain: pass over them.
    for (QWidget* start = window()->focusWidget(); QAbstractScrollArea::focusNextPrevChild(next);) {
        QWidget* focus = window()->focusWidget();
        if (!focus || focus == start || focus == this || !isAncestorOf(focus))
            return;
    }
}

void TRVTableGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    // Keys of the numeric pad carry a modifier of their own; without it they act as the plain keys
    // do.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && (modifiers & ~Qt::ShiftModifier) == Qt::ControlModifier) {
        moveFocusOutOfGrid(event->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        return;
    }
    const bool isShift = modifiers == Qt::ShiftModifier;
    const bool isPlainOrShift = modifiers == Qt::NoModifier || isShift;
    if (isPlainOrShift) {
        switch (event->key()) {
        case Qt::Key_Up:
            isShift ? moveUpAndModifySelection() : moveUp();
            return;
        case Qt::Key_Down:
            isShift ? moveDownAndModifySelection() : moveDown();
            return;
        case Qt::Key_Left:
            isShift ? moveLeftAndModifySelection() : moveLeft();
            return;
        case Qt::Key_Right:
            isShift ? moveRightAndModifySelection() : moveRight();
            return;
        case Qt::Key_Tab:
            isShift ? insertBacktab() : insertTab();
            return;
        case Qt::Key_Backtab:
            insertBacktab();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            insertNewline(isShift);
            return;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            deleteBackward();
            return;
        default:
            break;
        }
        // Printable text starts an edit. Control characters such as Escape, and keys without text,
        // go on to the base class.
        const QString text = event->text();
        if (!text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); })) {
            insertText(text);
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// Data access

QVariant TRVTableGrid::_objectValueForColumnRow(qsizetype column, qsizetype row)
{
    // Without a source or its method the value is empty; the other readers below fall back in a
    // like way, so the source may leave these methods out.
    if (!m_dataSource || !m_dataSource->respondsToMethod(DataSourceMethod::ObjectValue))
        return {};
    return m_dataSource->tableGridObjectValueForColumnRow(this, column, row);
}

QColor TRVTableGrid::_backgroundColorForColumnRow(qsizetype column, qsizetype row)
{
    if (!m_dataSource || !m_dataSource->respondsToMethod(DataSourceMethod::BackgroundColor))
        return {};
    return m_dataSource->tableGridBackgroundColorForColumnRow(this, column, row);
}

void TRVTableGrid::_setObjectValueForColumnRow(const QVariant& value, qsizetype column, qsizetype row)
{
    if (m_dataSource && m_dataSource->respondsToMethod(DataSourceMethod::SetObjectValue))
        m_dataSource->tableGridSetObjectValueForColumnRow(this, value, column, row);
}

QString TRVTableGrid::_headerStringForColumn(qsizetype column)
{
    if (m_dataSource && m_dataSource->respondsToMethod(DataSourceMethod::HeaderStringForColumn))
        return m_dataSource->tableGridHeaderStringForColumn(this, column);
    // One character from A on; past Z the character table simply goes on ('[', '\', ']', …).
    return QString::fromUcs4(std::u32string(1, char32_t(U'A' + column)).data(), 1);
}

QString TRVTableGrid::_headerStringForRow(qsizetype row)
{
    if (m_dataSource && m_dataSource->respondsToMethod(DataSourceMethod::HeaderStringForRow))
        return m_dataSource->tableGridHeaderStringForRow(this, row);
    return QString::number(row + 1);
}

// Looks in the cache first, so a width set by resizing wins over the data source, which is asked
// only while none is stored.
float TRVTableGrid::_widthForColumn(qsizetype column) const
{
    const auto cached = m_columnWidths.constFind(column);
    if (cached != m_columnWidths.constEnd())
        return *cached;
    return _setWidthForColumn(column);
}

// Stores the source's answer, even though the call is const. The default width is not stored, so a
// source set later is still asked.
float TRVTableGrid::_setWidthForColumn(qsizetype column) const
{
    if (!m_dataSource || !m_dataSource->respondsToMethod(DataSourceMethod::WidthForColumn))
        return defaultColumnWidth;
    const float width = m_dataSource->tableGridSetWidthForColumn(const_cast<TRVTableGrid*>(this), column);
    m_columnWidths.insert(column, width);
    return width;
}

// Editing needs a source that can take the value; after that the delegate decides, and without its
// method the answer is yes.
bool TRVTableGrid::_canEditCellAtColumnRow(qsizetype column, qsizetype row)
{
    if (!m_dataSource || !m_dataSource->respondsToMethod(DataSourceMethod::SetObjectValue))
        return false;
    if (m_delegate && m_delegate->respondsToMethod(DelegateMethod::ShouldEditColumnRow))
        return m_delegate->tableGridShouldEditColumnRow(this, column, row);
    return true;
}

// Dragging and dropping

bool TRVTableGrid::respondsTo(DataSourceMethod method) const
{
    return m_dataSource && m_dataSource->respondsToMethod(method);
}

// The grid's own two types are added when the caller leaves them out, since moving columns and
// rows depends on them.
void TRVTableGrid::registerForDraggedTypes(const QStringList& types)
{
    QStringList registered = types;
    for (const QString& own : {TRVTableGridColumnDataType, TRVTableGridRowDataType}) {
        if (!registered.contains(own))
            registered.append(own);
    }
    m_registeredDraggedTypes = registered;
    m_contentView->setAcceptDrops(true);
}

// Turns a point into a boundary between columns: the left half of column 2 gives 2, before it, and
// the right half gives 3, after it. The result can equal the number of columns, meaning the end.
qsizetype TRVTableGrid::_dropColumnForPoint(QPointF point) const
{
    const qsizetype column = columnAtPoint(point);
    if (column == TRVTableGridNotFound)
        return TRVTableGridNotFound;
    const QRectF rect = rectOfColumn(column);
    return pointInRect(point, QRectF(rect.x(), rect.y(), rect.width() / 2, rect.height())) ? column : column + 1;
}

qsizetype TRVTableGrid::_dropRowForPoint(QPointF point) const
{
    const qsizetype row = rowAtPoint(point);
    if (row == TRVTableGridNotFound)
        return TRVTableGridNotFound;
    const QRectF rect = rectOfRow(row);
    return pointInRect(point, QRectF(rect.x(), rect.y(), rect.width(), rect.height() / 2)) ? row : row + 1;
}

// Pictures an area of the grid at 70 percent opacity, for the image under the pointer. grab draws
// the child views as well, so the cells and headers are included.
QPixmap TRVTableGrid::imageOfArea(const QRectF& area)
{
    const QPixmap grabbed = grab(area.toAlignedRect());
    QPixmap image(grabbed.size());
    image.setDevicePixelRatio(grabbed.devicePixelRatio());
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setOpacity(0.7);
    painter.drawPixmap(0, 0, grabbed);
    return image;
}

// Covers everything from the first selected column to the last, with one point more at the left. A
// span from 100 to 300 gives x 99 and width 201. dragSelection counts on that extra point.
QPixmap TRVTableGrid::_imageForSelectedColumns()
{
    if (m_selectedColumnIndexes->empty())
        return {};
    const QRectF first = rectOfColumn(*m_selectedColumnIndexes->begin());
    const QRectF last = rectOfColumn(*m_selectedColumnIndexes->rbegin());
    return imageOfArea(QRectF(first.x() - 1, first.y(), last.x() + last.width() - first.x() + 1, first.height()));
}

QPixmap TRVTableGrid::_imageForSelectedRows()
{
    if (m_selectedRowIndexes->empty())
        return {};
    const QRectF first = rectOfRow(*m_selectedRowIndexes->begin());
    const QRectF last = rectOfRow(*m_selectedRowIndexes->rbegin());
    return imageOfArea(QRectF(first.x(), first.y() - 1, first.width(), last.y() + last.height() - first.y() + 1));
}

// Returns null when nothing is selected, when the source has no method for writing, or when it
// declines; otherwise the caller owns the data.
QMimeData* TRVTableGrid::dragDataForSelection(bool isRows)
{
    const TRVIndexSet& selected = isRows ? *m_selectedRowIndexes : *m_selectedColumnIndexes;
    const DataSourceMethod write = isRows ? DataSourceMethod::WriteRowsToPasteboard : DataSourceMethod::WriteColumnsToPasteboard;
    if (selected.empty() || !respondsTo(write))
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    const bool agreed = isRows ? m_dataSource->tableGridWriteRowsWithIndexesToPasteboard(this, selected, data.get())
                               : m_dataSource->tableGridWriteColumnsWithIndexesToPasteboard(this, selected, data.get());
    if (!agreed)
        return nullptr;
    // Added after the source has written, so the grid's own format holds the selected indexes even
    // if the source used the same type.
    data->setData(isRows ? TRVTableGridRowDataType : TRVTableGridColumnDataType, TRVArchivedIndexSet::archivedData(selected));
    return data.release();
}

QMimeData* TRVTableGrid::_dragDataForSelectedColumns()
{
    return dragDataForSelection(false);
}

QMimeData* TRVTableGrid::_dragDataForSelectedRows()
{
    return dragDataForSelection(true);
}

// Returns false when there is nothing to drag. Otherwise it returns true after the drag has ended,
// whatever came of it, because exec waits for the drop.
bool TRVTableGrid::dragSelection(bool isRows)
{
    const QPixmap image = isRows ? _imageForSelectedRows() : _imageForSelectedColumns();
    QMimeData* data = dragDataForSelection(isRows);
    if (!data)
        return false;
    const QRectF first = isRows ? rectOfRow(*m_selectedRowIndexes->begin()) : rectOfColumn(*m_selectedColumnIndexes->begin());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(image);
    // The image lies over the selected span, wherever in it the press was.
    const QPointF imageOrigin = first.topLeft() - (isRows ? QPointF(0, 1) : QPointF(1, 0));
    // The image starts one point before the span: for columns at x 100 and the pointer at 130 the
    // hot spot is 130 - 99 = 31.
    drag->setHotSpot(mapFromGlobal(QCursor::pos()) - imageOrigin.toPoint());
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    return true;
}

bool TRVTableGrid::_dragColumnsWithEvent(QMouseEvent* /*event*/)
{
    return dragSelection(false);
}

bool TRVTableGrid::_dragRowsWithEvent(QMouseEvent* /*event*/)
{
    return dragSelection(true);
}

// Accepts the grid's own types at once and leaves the check of the position to draggingUpdated.
// Other data is up to the source, which is given the cell under the point, or TRVTableGridNotFound
// beside the cells.
Qt::DropAction TRVTableGrid::draggingEntered(const QMimeData* data, QPointF point)
{
    if (!data)
        return Qt::IgnoreAction;
    if (data->hasFormat(TRVTableGridColumnDataType) || data->hasFormat(TRVTableGridRowDataType))
        return Qt::MoveAction;
    if (!respondsTo(DataSourceMethod::ValidateDrop))
        return Qt::IgnoreAction;
    const qsizetype column = columnAtPoint(point);
    const qsizetype row = rowAtPoint(point);
    const Qt::DropAction action = m_dataSource->tableGridValidateDropProposedColumnRow(this, data, column, row);
    if (action != Qt::IgnoreAction) {
        m_contentView->_setDropColumn(column);
        m_contentView->_setDropRow(row);
    }
    return action;
}

// Answers for one position during a move. The source decides, but it is asked only when the
// archive can be read and holds at least one index.
Qt::DropAction TRVTableGrid::updateMove(const QMimeData* data, QPointF point, bool isRows)
{
    const qsizetype position = isRows ? _dropRowForPoint(point) : _dropColumnForPoint(point);
    if (position == TRVTableGridNotFound)
        return Qt::IgnoreAction;
    const std::optional<TRVIndexSet> moved =
        TRVArchivedIndexSet::unarchivedIndexSet(data->data(isRows ? TRVTableGridRowDataType : TRVTableGridColumnDataType));
    const DataSourceMethod canMove = isRows ? DataSourceMethod::CanMoveRows : DataSourceMethod::CanMoveColumns;
    bool allowed = false;
    if (moved && !moved->empty() && respondsTo(canMove))
        allowed = isRows ? m_dataSource->tableGridCanMoveRowsToIndex(this, *moved, position)
                         : m_dataSource->tableGridCanMoveColumnsToIndex(this, *moved, position);
    m_contentView->_setDraggingColumnOrRow(true);
    // A refusal clears the marker, so that it does not stay at the last allowed boundary.
    const qsizetype marker = allowed ? position : TRVTableGridNotFound;
    if (isRows)
        m_contentView->_setDropRow(marker);
    else
        m_contentView->_setDropColumn(marker);
    return allowed ? Qt::MoveAction : Qt::IgnoreAction;
}

Qt::DropAction TRVTableGrid::draggingUpdated(const QMimeData* data, QPointF point)
{
    if (!data)
        return Qt::IgnoreAction;
    if (data->hasFormat(TRVTableGridColumnDataType))
        return updateMove(data, point, false);
    if (data->hasFormat(TRVTableGridRowDataType))
        return updateMove(data, point, true);
    if (!respondsTo(DataSourceMethod::ValidateDrop))
        return Qt::IgnoreAction;
    const qsizetype column = columnAtPoint(point);
    const qsizetype row = rowAtPoint(point);
    m_contentView->_setDraggingColumnOrRow(false);
    const Qt::DropAction action = m_dataSource->tableGridValidateDropProposedColumnRow(this, data, column, row);
    if (action == Qt::IgnoreAction)
        return action;
    m_contentView->_setDropColumn(column);
    m_contentView->_setDropRow(row);
    return action;
}

// Takes both drop markers away; the end and the conclusion of a drag do the same, so that no
// marker outlives it.
void TRVTableGrid::draggingExited()
{
    m_contentView->_setDropColumn(TRVTableGridNotFound);
    m_contentView->_setDropRow(TRVTableGridNotFound);
}

void TRVTableGrid::draggingEnded()
{
    draggingExited();
}

void TRVTableGrid::concludeDragOperation()
{
    draggingExited();
}

// Lets the source move the data, then announces and selects the moved items at their new place. If
// the source refuses, nothing is announced and the selection stays.
bool TRVTableGrid::performMove(const QMimeData* data, QPointF point, bool isRows)
{
    const DataSourceMethod move = isRows ? DataSourceMethod::MoveRows : DataSourceMethod::MoveColumns;
    if (!respondsTo(move))
        return false;
    const std::optional<TRVIndexSet> old =
        TRVArchivedIndexSet::unarchivedIndexSet(data->data(isRows ? TRVTableGridRowDataType : TRVTableGridColumnDataType));
    const qsizetype position = isRows ? _dropRowForPoint(point) : _dropColumnForPoint(point);
    if (!old || old->empty() || position == TRVTableGridNotFound)
        return false;
    const bool moved = isRows ? m_dataSource->tableGridMoveRowsToIndex(this, *old, position)
                              : m_dataSource->tableGridMoveColumnsToIndex(this, *old, position);
    if (!moved)
        return false;
    // The moved items form one run; it starts at the boundary, less the items that stood before it.
    const qsizetype count = qsizetype(old->size());
    // Moving {1, 2} to boundary 5 gives 5 - 2 = 3, so the items end at 3 and 4; moving {4} to
    // boundary 1 gives 1.
    const qsizetype first = *old->begin() < position ? position - count : position;
    const TRVTableGridIndexSet newIndexes = indexSetWithIndexesInRange(first, first + count - 1);
    const auto listOf = [](const TRVIndexSet& indexes) {
        QVariantList list;
        for (const qsizetype index : indexes)
            list.append(qint64(index));
        return list;
    };
    // Posted before the selection changes, so an observer still finds the old selection in the
    // grid and takes the new places from the notification.
    NotificationCenter::defaultCenter().postNotification(
        isRows ? TRVTableGridDidMoveRowsNotification : TRVTableGridDidMoveColumnsNotification, this,
        {{isRows ? QStringLiteral("OldRows") : QStringLiteral("OldColumns"), listOf(*old)},
         {isRows ? QStringLiteral("NewRows") : QStringLiteral("NewColumns"), listOf(*newIndexes)}});
    if (isRows)
        setSelectedRowIndexes(newIndexes);
    else
        setSelectedColumnIndexes(newIndexes);
    return true;
}

// Tries the types in the same order as draggingUpdated, so a drop goes to the branch that checked
// it. For other data the source may be given TRVTableGridNotFound as column or row.
bool TRVTableGrid::performDragOperation(const QMimeData* data, QPointF point)
{
    if (!data)
        return false;
    if (data->hasFormat(TRVTableGridColumnDataType))
        return performMove(data, point, false);
    if (data->hasFormat(TRVTableGridRowDataType))
        return performMove(data, point, true);
    if (!respondsTo(DataSourceMethod::AcceptDrop))
        return false;
    return m_dataSource->tableGridAcceptDropColumnRow(this, data, columnAtPoint(point), rowAtPoint(point));
}
