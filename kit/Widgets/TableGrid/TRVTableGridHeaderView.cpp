/*
 * Draws a strip of column or row headers and turns presses, drags and hovering on it into
 * selections, item moves and column resizes on the grid. Mouse events are converted from widget to
 * strip coordinates and passed to mouseDown, mouseDragged and mouseUp, which share the state of
 * the press. Painting the column strip also lays down the resize zones that trackPointer tests, so
 * hovering relies on an earlier paint. Entering a zone sets m_canResize, and that flag, tested
 * before the selection logic in all three handlers, turns the gesture into a resize.
 */
#include "TableGrid/TRVTableGridHeaderView.h"

#include "TableGrid/TRVTableGrid.h"
#include "TableGrid/TRVTableGridContentView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {
// A zone starts 2 points inside a column's right edge and is 5 wide: for an edge at x 100 it spans
// 98 to 103. The probe distance equals the 3 points beyond the edge, so the three values have to
// change together.
constexpr double resizeZoneInsidePoints = 2.0;
constexpr double resizeZoneWidth = 5.0;
constexpr double resizeProbePoints = 3.0;
constexpr float moveThresholdPoints = 5.0f;
} // namespace

TRVTableGridHeaderView::TRVTableGridHeaderView(TRVTableGrid* grid) : QWidget(grid), m_grid(grid)
{
    // Without tracking, Qt sends move events only while a button is held, and hovering over a
    // resize zone would go unnoticed.
    setMouseTracking(true);
}

QRectF TRVTableGridHeaderView::headerRectOfColumn(qsizetype column) const
{
    QRectF rect = m_grid->_contentView()->rectOfColumn(column);
    rect.setHeight(TRVTableGrid::columnHeaderHeight);
    return rect;
}

QRectF TRVTableGridHeaderView::headerRectOfRow(qsizetype row) const
{
    QRectF rect = m_grid->_contentView()->rectOfRow(row);
    rect.setWidth(TRVTableGrid::rowHeaderWidth);
    return rect;
}

// Keeps only the part of the grid's scrolling along the strip: a grid scrolled by (30, 50) moves
// the column strip by (30, 0) and the row strip by (0, 50).
QPointF TRVTableGridHeaderView::scrollOffset() const
{
    const QPointF offset = m_grid->scrollOffset();
    return m_orientation == 0 ? QPointF(offset.x(), 0) : QPointF(0, offset.y());
}

QPointF TRVTableGridHeaderView::convertFromWidget(QPointF point) const
{
    return point + scrollOffset();
}

// Undoes the scrolling and adds the widget's position in its parent. With a scroll of 30 and the
// widget at x 60, strip x 40 becomes grid x 70.
QPointF TRVTableGridHeaderView::convertToGrid(QPointF point) const
{
    return point - scrollOffset() + QPointF(pos());
}

void TRVTableGridHeaderView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QPointF offset = scrollOffset();
    painter.translate(-offset);
    // The event's region is in widget coordinates; shifting it by the offset lets it be compared
    // with header rectangles, which are in strip coordinates.
    const QRegion dirty = event->region().translated(offset.toPoint());
    m_headerCell.setOrientation(m_orientation);

    if (m_orientation == 0) {
        m_trackingAreas.clear();
        const TRVIndexSet& selected = *m_grid->selectedColumnIndexes();
        const qsizetype columns = m_grid->numberOfColumns();
        double x = 0;
        for (qsizetype column = 0; column < columns; ++column) {
            const QRectF rect(x, 0, m_grid->_widthForColumn(column), TRVTableGrid::columnHeaderHeight);
            // Advanced before the dirty test, because a skipped column still pushes the later ones
            // to the right. Widths of 100 and 80 give headers at 0 to 100 and 100 to 180.
            x = rect.right();
            if (!dirty.intersects(rect.toAlignedRect()))
                continue;
            m_headerCell.setState(selected.count(column) > 0);
            m_headerCell.setStringValue(m_grid->_headerStringForColumn(column));
            m_headerCell.drawWithFrameInView(painter, rect);
            m_trackingAreas.append(QRectF(rect.right() - resizeZoneInsidePoints, rect.y(), resizeZoneWidth, rect.height()));
        }
        return;
    }

    // Rows are all alike: only those under the dirty region are looked at.
    const TRVIndexSet& selected = *m_grid->selectedRowIndexes();
    const QRect bounds = dirty.boundingRect();
    const qsizetype rows = m_grid->numberOfRows();
    // QRect::bottom() is the last pixel inside, hence the + 1 for the far edge; a row that is
    // merely touched there is dropped by the test in the loop. Clamping keeps both ends within the
    // existing rows, and with no rows last is -1 and the loop does not run.
    const qsizetype first = std::max<qsizetype>(qsizetype(std::floor(bounds.top() / TRVTableGrid::rowHeight)), 0);
    const qsizetype last = std::min<qsizetype>(qsizetype(std::floor((bounds.bottom() + 1) / TRVTableGrid::rowHeight)), rows - 1);
    for (qsizetype row = first; row <= last; ++row) {
        const QRectF rect = headerRectOfRow(row);
        if (!dirty.intersects(rect.toAlignedRect()))
            continue;
        m_headerCell.setState(selected.count(row) > 0);
        m_headerCell.setStringValue(m_grid->_headerStringForRow(row));
        m_headerCell.drawWithFrameInView(painter, rect);
    }
}

void TRVTableGridHeaderView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown(event, 1);
}

void TRVTableGridHeaderView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown(event, 2);
}

void TRVTableGridHeaderView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = convertFromWidget(event->position());
    if (!event->buttons().testFlag(Qt::LeftButton)) {
        trackPointer(point);
        return;
    }
    // mouseDragged sets m_isInDrag once the pointer has gone far enough. Comparing before and
    // after starts the grid's drag on that one move and not on those that follow.
    const bool wasInDrag = m_isInDrag;
    mouseDragged(point);
    if (m_isInDrag && !wasInDrag) {
        const bool didDrag = m_orientation == 0 ? m_grid->_dragColumnsWithEvent(event) : m_grid->_dragRowsWithEvent(event);
        // A drag that ran has taken the release with it; a refused one waits for the release.
        if (didDrag)
            mouseUp(point);
    }
}

void TRVTableGridHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseUp(convertFromWidget(event->position()));
}

void TRVTableGridHeaderView::leaveEvent(QEvent* /*event*/)
{
    if (m_isPointerInZone) {
        m_isPointerInZone = false;
        mouseExited();
    }
}

void TRVTableGridHeaderView::mouseDown(QMouseEvent* event, int clickCount)
{
    const QPointF point = convertFromWidget(event->position());
    m_mouseDownLocation = point;
    const qsizetype column = m_grid->columnAtPoint(convertToGrid(point));
    const qsizetype row = m_grid->rowAtPoint(convertToGrid(point));

    if (m_canResize) {
        // The zone reaches 3 points into the next column; the column whose edge it is lies left.
        m_draggingColumnIndex = m_grid->columnAtPoint(convertToGrid(point - QPointF(resizeProbePoints, 0)));
        m_lastMouseDraggingLocation = point;
        m_isResizing = true;
        return;
    }

    // Placeholder
    const bool isExtending = event->modifiers().testFlag(Qt::ShiftModifier) && m_grid->allowsMultipleSelection();
    if (clickCount == 1 && !isExtending) {
        const bool isColumnStrip = m_orientation == 0;
        m_mouseDownItem = isColumnStrip ? column : row;
        const TRVIndexSet& items = isColumnStrip ? *m_grid->selectedColumnIndexes() : *m_grid->selectedRowIndexes();
        // An item counts as wholly selected when the other axis is selected in full: with 10 rows,
        // a selected column qualifies only if all 10 rows are selected.
        const qsizetype crossSelected = isColumnStrip ? m_grid->selectedRowIndexes()->size() : m_grid->selectedColumnIndexes()->size();
        const qsizetype crossCount = isColumnStrip ? m_grid->numberOfRows() : m_grid->numberOfColumns();
        // A press on a wholly selected column or row may start a move; any other selects it whole.
        if (items.count(m_mouseDownItem) > 0 && crossSelected == crossCount)
            m_shouldDragItems = true;
        else if (m_mouseDownItem != TRVTableGridNotFound)
            selectWholeItem(m_mouseDownItem);
    }
    m_grid->mouseDown();
}

// Selects the item alone on its own axis and everything on the other axis. That is the state
// mouseDown recognises as wholly selected, so a second press on the same header can start a move.
void TRVTableGridHeaderView::selectWholeItem(qsizetype item)
{
    const TRVTableGridIndexSet single = TRVTableGrid::indexSetWithIndexesInRange(item, item);
    if (m_orientation == 0) {
        m_grid->setSelectedColumnIndexes(single);
        m_grid->setSelectedRowIndexes(TRVTableGrid::indexSetWithIndexesInRange(0, m_grid->numberOfRows() - 1));
    } else {
        m_grid->setSelectedRowIndexes(single);
        m_grid->setSelectedColumnIndexes(TRVTableGrid::indexSetWithIndexesInRange(0, m_grid->numberOfColumns() - 1));
    }
}

void TRVTableGridHeaderView::mouseDragged(QPointF point)
{
    if (m_canResize) {
        // The distance is the step since the last move, not since the press: a press at x 200
        // followed by moves to 204 and 207 resizes by 4 and then by 3.
        if (m_isResizing && m_draggingColumnIndex != TRVTableGridNotFound)
            m_grid->resizeColumnWithIndexWithDistance(m_draggingColumnIndex,
                                                      float(point.x() - m_lastMouseDraggingLocation.x()));
        m_lastMouseDraggingLocation = point;
        return;
    }
    if (m_shouldDragItems && m_mouseDownItem >= 0) {
        const float dx = std::abs(float(point.x() - m_mouseDownLocation.x()));
        const float dy = std::abs(float(point.y() - m_mouseDownLocation.y()));
        // Either axis is enough: 1 point across and 5 down starts the move. Below that the press
        // may still turn out to be a plain click.
        if (dx >= moveThresholdPoints || dy >= moveThresholdPoints) {
            // The move itself belongs to the grid's drag source; from here on the press is a move,
            // and its release leaves the selection as it is.
            m_shouldDragItems = false;
            m_isInDrag = true;
            return;
        }
    }
    // No item was pressed, a move has begun, or one may still begin; in each case the selection
    // must stay as it is.
    if (m_mouseDownItem < 0 || m_isInDrag || m_shouldDragItems)
        return;
    const QPointF gridPoint = convertToGrid(point);
    const qsizetype item = m_orientation == 0 ? m_grid->columnAtPoint(gridPoint) : m_grid->rowAtPoint(gridPoint);
    if (item == TRVTableGridNotFound || m_mouseDownItem == TRVTableGridNotFound)
        return;
    // The pressed item stays the anchor and the range is put in ascending order, so dragging from
    // column 5 back to column 2 selects 2 to 5. The other axis was already selected in full by the
    // press.
    const TRVTableGridIndexSet range = TRVTableGrid::indexSetWithIndexesInRange(std::min(m_mouseDownItem, item),
                                                                               std::max(m_mouseDownItem, item));
    if (m_orientation == 0)
        m_grid->setSelectedColumnIndexes(range);
    else
        m_grid->setSelectedRowIndexes(range);
}

void TRVTableGridHeaderView::mouseUp(QPointF point)
{
    if (m_canResize) {
        // Cleared before mouseExited is called, since that returns early while a resize is running
        // and would leave the cursor and m_canResize set.
        m_isResizing = false;
        // Ending outside every zone ends resize mode too, so that the next press selects again.
        m_isPointerInZone = isInTrackingArea(point);
        if (!m_isPointerInZone)
            mouseExited();
        return;
    }
    // The press landed on a wholly selected item but never became a move, so it is treated as a
    // click: with columns 2 to 4 selected, clicking 3 leaves only column 3.
    if (m_shouldDragItems && !m_isInDrag)
        selectWholeItem(m_mouseDownItem);
    m_mouseDownItem = -1;
    m_shouldDragItems = false;
    m_isInDrag = false;
    m_mouseDownLocation = QPointF();
}

void TRVTableGridHeaderView::trackPointer(QPointF point)
{
    const bool isInZone = isInTrackingArea(point);
    // Acts only when the pointer crosses a zone's edge, so moves within a zone do not set the
    // cursor again.
    if (isInZone == m_isPointerInZone)
        return;
    m_isPointerInZone = isInZone;
    if (isInZone)
        mouseEntered();
    else
        mouseExited();
}

bool TRVTableGridHeaderView::isInTrackingArea(QPointF point) const
{
    return std::any_of(m_trackingAreas.begin(), m_trackingAreas.end(),
                       [point](const QRectF& zone) { return TRVTableGrid::pointInRect(point, zone); });
}

void TRVTableGridHeaderView::mouseEntered()
{
    setCursor(Qt::SplitHCursor);
    m_canResize = true;
}

void TRVTableGridHeaderView::mouseExited()
{
    // A fast drag can take the pointer out of the zone; resize mode must outlast that until
    // mouseUp ends it.
    if (m_isResizing)
        return;
    unsetCursor();
    m_canResize = false;
}
