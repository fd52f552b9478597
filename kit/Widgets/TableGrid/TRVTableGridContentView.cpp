/*
 * Draws the cell area of the grid and turns mouse, drag and edit events on it into calls on the
 * grid, which keeps the selection, widths and values. Geometry is worked out in content
 * coordinates, with the first cell at the origin; events arrive in widget coordinates, and the
 * scroll offset links the two. A press records the cell that later drag movements extend from, and
 * a double click opens a line edit over the first selected cell, whose text goes back to the grid
 * when the edit ends. One timer serves scrolling for both presses and drags.
 */
#include "TableGrid/TRVTableGridContentView.h"

#include "TableGrid/TRVTableGrid.h"
#include "TableGrid/TRVTableGridPalette.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int autoscrollIntervalMs = 100;
constexpr double selectionFillAlpha = 0.2;
// Side of the square handle at the selection's bottom right corner. It is centred on that corner,
// so half of it reaches beyond the selection.
constexpr double grabHandlePoints = 4.0;
constexpr int cursorImagePoints = 20;
// Both bars of the plus span 7 to 9 across their thickness, so they cross at (8, 8) and that point
// does the hitting.
constexpr int cursorHotSpot = 8;
constexpr double dropMarkerLineWidth = 2.0;

bool isShiftPress(const QMouseEvent* event)
{
    return event->modifiers().testFlag(Qt::ShiftModifier);
}

// The range from the anchored end of a selection to a pressed index; the edge becomes the
// far-end edge when the press lies before the anchor. Without a selection the pressed index alone.
TRVTableGridIndexSet extendedRange(const TRVIndexSet& selected, qsizetype pressed, bool isAnchoredAtLast, int* edge,
                                   int farEdge)
{
    if (selected.empty())
        return TRVTableGrid::indexSetWithIndexesInRange(pressed, pressed);
    // With columns 3 to 5 selected and anchored at the last, a press on 2 gives 2 to 5 and the far
    // edge, while a press on 7 gives 5 to 7. In the second case the edge is not written, so the
    // caller must set the near edge beforehand.
    const qsizetype anchor = isAnchoredAtLast ? *selected.rbegin() : *selected.begin();
    if (pressed < anchor) {
        *edge = farEdge;
        return TRVTableGrid::indexSetWithIndexesInRange(pressed, anchor);
    }
    return TRVTableGrid::indexSetWithIndexesInRange(anchor, pressed);
}

// The window's field editor: a frameless line edit over the edited cell. Return, Enter, Tab and
// Shift-Tab end the edit, as does losing the focus to another view (a click elsewhere), so
// nothing typed is lost; the keys never reach the grid, so ending an edit moves no selection.
class TRVTableGridFieldEditor : public QLineEdit
{
public:
    explicit TRVTableGridFieldEditor(TRVTableGridContentView* view) : QLineEdit(view), m_view(view)
    {
        setFrame(false);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Control-Tab goes on to the grid, which ends the edit and leaves.
            if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
                && (event->modifiers() & Qt::ControlModifier)) {
                // An ignored key event travels on to the parent widgets, whereas the accepted ones
                // below stop here.
                event->ignore();
                return;
            }
            event->accept();
            m_view->textDidEndEditing();
            return;
        default:
            QLineEdit::keyPressEvent(event);
        }
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        // Switching to another window or opening a popup, such as the line edit's context menu,
        // leaves the edit open.
        if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
            m_view->textDidEndEditing();
    }

private:
    // This is also the Qt parent, which deletes the editor; nothing is owned through this pointer.
    TRVTableGridContentView* m_view;
};

// A plus of two bars in a 20 × 20 image: black outlines with a soft shadow below them, the bars
// inside filled with the given colour.
QImage plusCursorImage(const QColor& barColor)
{
    const QRectF verticalBar(7, 2, 2, 12);
    const QRectF horizontalBar(2, 7, 12, 2);
    const QRectF verticalOutline = verticalBar.adjusted(-1, -1, 1, 1);
    const QRectF horizontalOutline = horizontalBar.adjusted(-1, -1, 1, 1);

    // The shadow: the outlines one point lower, blurred over a radius of two points, 80 % black.
    QImage coverage(cursorImagePoints, cursorImagePoints, QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter painter(&coverage);
        painter.fillRect(verticalOutline.translated(0, 1), Qt::black);
        painter.fillRect(horizontalOutline.translated(0, 1), Qt::black);
    }
    constexpr int blurRadius = 2;
    // A box blur split in two: the first pass averages along rows, the second averages that result
    // along columns.
    for (int pass = 0; pass < 2; ++pass) {
        // Results go into a copy, because the neighbours still to be averaged need the values from
        // before this pass.
        QImage blurred = coverage;
        for (int y = 0; y < cursorImagePoints; ++y) {
            for (int x = 0; x < cursorImagePoints; ++x) {
                int sum = 0;
                int count = 0;
                for (int d = -blurRadius; d <= blurRadius; ++d) {
                    const int sx = pass == 0 ? x + d : x;
                    const int sy = pass == 0 ? y : y + d;
                    if (sx >= 0 && sx < cursorImagePoints && sy >= 0 && sy < cursorImagePoints)
                        sum += coverage.constScanLine(sy)[sx];
                    // Counted for places outside the image too, so the divisor stays 5 and the
                    // outside acts as transparent; the shadow fades towards the border.
                    ++count;
                }
                blurred.scanLine(y)[x] = uchar(sum / count);
            }
        }
        coverage = blurred;
    }

    QImage image(cursorImagePoints, cursorImagePoints, QImage::Format_ARGB32_Premultiplied);
    // Turns coverage into black of varying alpha. At (5, 4), just left of the upright outline, two
    // of the five pixels in the row are covered: 255 * 2 / 5 = 102, the column pass keeps 102, and
    // 80 % of it gives alpha 81.
    for (int y = 0; y < cursorImagePoints; ++y) {
        for (int x = 0; x < cursorImagePoints; ++x)
            image.setPixelColor(x, y, QColor(0, 0, 0, int(coverage.constScanLine(y)[x] * 0.8)));
    }
    QPainter painter(&image);
    // Both outlines come before both bars; otherwise the black of the second outline would cut
    // through the first bar where they cross.
    painter.fillRect(verticalOutline, Qt::black);
    painter.fillRect(horizontalOutline, Qt::black);
    painter.fillRect(verticalBar, barColor);
    painter.fillRect(horizontalBar, barColor);
    return image;
}

} // namespace

TRVTableGridContentView::TRVTableGridContentView(TRVTableGrid* grid)
    : QWidget(grid),
      m_grid(grid),
      m_mouseDownColumn(TRVTableGridNotFound),
      m_mouseDownRow(TRVTableGridNotFound),
      m_editedColumn(TRVTableGridNotFound),
      m_editedRow(TRVTableGridNotFound),
      m_cursorImage(_cellSelectionCursorImage()),
      m_cursorExtendSelectionImage(_cellExtendSelectionCursorImage())
{
    m_dropColumn = TRVTableGridNotFound;
    m_dropRow = TRVTableGridNotFound;
    // Without tracking, Qt reports movements only while a button is down, and the cursor could not
    // change over the grab handle.
    setMouseTracking(true);
    setCursor(_cellSelectionCursor());
    // Only the interval is set here. A press or an entering drag starts the timer; a release, a
    // leaving drag or a drop stops it.
    m_autoscrollTimer.setInterval(autoscrollIntervalMs);
    QObject::connect(&m_autoscrollTimer, &QTimer::timeout, this, [this] { _timerAutoscrollCallback(); });
}

// The widget's area in content coordinates, cut to m_frame, so space beside a small grid does not
// count as visible.
QRectF TRVTableGridContentView::visibleRect() const
{
    return QRectF(m_grid->scrollOffset(), QSizeF(size())).intersected(m_frame);
}

// With the content scrolled down by 100 points, a press at y 30 becomes y 130, which lies in row 6
// (120 to 140).
QPointF TRVTableGridContentView::convertFromWidget(QPointF point) const
{
    return point + m_grid->scrollOffset();
}

QRectF TRVTableGridContentView::convertToWidget(const QRectF& rect) const
{
    return rect.translated(-m_grid->scrollOffset());
}

// Columns differ in width, so the left edge is the sum of the widths before it and the cost grows
// with the index. With widths 60 and 80, column 1 starts at 60 and ends at 140.
QRectF TRVTableGridContentView::rectOfColumn(qsizetype column) const
{
    double x = 0;
    for (qsizetype index = 0; index < column; ++index)
        x += m_grid->_widthForColumn(index);
    return QRectF(x, 0, m_grid->_widthForColumn(column), m_frame.height());
}

QRectF TRVTableGridContentView::rectOfRow(qsizetype row) const
{
    return QRectF(0, TRVTableGrid::rowHeight * double(row), m_frame.width(), TRVTableGrid::rowHeight);
}

QRectF TRVTableGridContentView::frameOfCellAtColumnRow(qsizetype column, qsizetype row) const
{
    const QRectF columnRect = rectOfColumn(column);
    const QRectF rowRect = rectOfRow(row);
    return QRectF(columnRect.x(), rowRect.y(), columnRect.width(), rowRect.height());
}

// Walks the columns from the left until one holds the point. A point on a shared border belongs to
// the right-hand column, as x 60 does to column 1 when column 0 is 60 wide; a point above or below
// the content finds no column even if its x would fit.
qsizetype TRVTableGridContentView::columnAtPoint(QPointF point) const
{
    const qsizetype columns = m_grid->numberOfColumns();
    double x = 0;
    for (qsizetype column = 0; column < columns; ++column) {
        const double width = m_grid->_widthForColumn(column);
        if (TRVTableGrid::pointInRect(point, QRectF(x, 0, width, m_frame.height())))
            return column;
        x += width;
    }
    return TRVTableGridNotFound;
}

qsizetype TRVTableGridContentView::rowAtPoint(QPointF point) const
{
    // Rows are all alike, so the row is found by division; its neighbours are tried too, so that
    // rounding never moves a boundary.
    const qsizetype rows = m_grid->numberOfRows();
    const double estimate = std::floor(point.y() / TRVTableGrid::rowHeight);
    // Checked before the conversion to an integer, which is undefined for a value that is not
    // finite or does not fit. One step beyond either end is let through for the sake of rounding;
    // the loop bounds and the exact test below settle those cases. For y 45 the estimate is 2,
    // rows 1 to 3 are tried and row 2 (40 to 60) matches.
    if (!std::isfinite(estimate) || estimate < -1 || estimate > double(rows))
        return TRVTableGridNotFound;
    for (qsizetype row = std::max<qsizetype>(qsizetype(estimate) - 1, 0); row <= qsizetype(estimate) + 1 && row < rows; ++row) {
        if (TRVTableGrid::pointInRect(point, rectOfRow(row)))
            return row;
    }
    return TRVTableGridNotFound;
}

void TRVTableGridContentView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const qsizetype columns = m_grid->numberOfColumns();
    const qsizetype rows = m_grid->numberOfRows();
    if (columns == 0)
        return;
    // From here on everything is painted in content coordinates, so the dirty region has to be
    // shifted by the same offset.
    painter.translate(-m_grid->scrollOffset());
    const QRegion dirty = event->region().translated(m_grid->scrollOffset().toPoint());
    const QRectF visible = visibleRect();

    // Visible columns: the first whose span holds the left edge, then the first after it whose
    // span reaches the right edge.
    qsizetype firstColumn = TRVTableGridNotFound;
    qsizetype lastColumn = columns - 1;
    // Left edges by column, gathered on the way so that the cell loop need not add up the widths
    // again. An entry is added before the loop can stop, so each column up to lastColumn has one.
    std::vector<double> columnX;
    double x = 0;
    for (qsizetype column = 0; column < columns; ++column) {
        const double width = m_grid->_widthForColumn(column);
        columnX.push_back(x);
        if (firstColumn == TRVTableGridNotFound) {
            // Both ends count, so an edge on a border picks the column before it too. With columns
            // of 60 and a visible span of 60 to 180, the columns found are 0 to 2.
            if (x <= visible.left() && visible.left() <= x + width)
                firstColumn = column;
        } else if (x <= visible.right() && visible.right() <= x + width) {
            lastColumn = column;
            break;
        }
        x += width;
    }

    // Visible rows by the same rule, found by division.
    qsizetype firstRow = TRVTableGridNotFound;
    qsizetype lastRow = rows - 1;
    const double top = visible.top() / TRVTableGrid::rowHeight;
    // Rounding up and stepping back makes a border count for the row above, as with the columns: a
    // top of 40 gives row 1, a top of 50 gives row 2. The maximum keeps a top of 0 from giving row
    // -1.
    const qsizetype topCandidate = std::max<qsizetype>(qsizetype(std::ceil(top)) - 1, 0);
    if (rows > 0 && topCandidate < rows && TRVTableGrid::rowHeight * double(topCandidate) <= visible.top()) {
        firstRow = topCandidate;
        // The last row is sought from the one after the first, again as with the columns. A bottom
        // of 100 gives row 4; if the candidate lies beyond the data, lastRow stays at the final
        // row.
        const qsizetype bottomCandidate = std::max<qsizetype>(
            qsizetype(std::ceil(visible.bottom() / TRVTableGrid::rowHeight)) - 1, firstRow + 1);
        if (bottomCandidate < rows && TRVTableGrid::rowHeight * double(bottomCandidate) <= visible.bottom())
            lastRow = bottomCandidate;
    }

    if (firstColumn != TRVTableGridNotFound && firstRow != TRVTableGridNotFound) {
        for (qsizetype column = firstColumn; column <= lastColumn; ++column) {
            const double width = m_grid->_widthForColumn(column);
            for (qsizetype row = firstRow; row <= lastRow; ++row) {
                const QRectF cellFrame(columnX[column], TRVTableGrid::rowHeight * double(row), width,
                                       TRVTableGrid::rowHeight);
                // Skipping here, before the grid is asked for colour and value, keeps a small
                // repaint from querying the whole visible area.
                if (!dirty.intersects(cellFrame.toAlignedRect()))
                    continue;
                if (column == m_editedColumn && row == m_editedRow)
                    continue;
                QColor color = m_grid->_backgroundColorForColumnRow(column, row);
                if (!color.isValid())
                    color = Qt::white;
                // One cell object serves for all painting, so its value must be set anew right
                // before each draw.
                m_cell.setObjectValue(m_grid->_objectValueForColumnRow(column, row));
                m_cell.drawWithFrameInViewWithBackgroundColor(painter, cellFrame, color);
            }
        }
    }
    // Painted after the cells, whose opaque backgrounds would otherwise cover it; the drop marker
    // follows and lies on top of both.
    if (rows > 0)
        drawSelection(painter);
    const QRectF marker = dropMarkerRect();
    if (!marker.isNull()) {
        painter.save();
        painter.setPen(QPen(TRVTableGridPalette::selectionColor(), dropMarkerLineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(marker);
        painter.restore();
    }
}

// Only stores the index and asks for a repaint. Whether it is in range, and which marker it gives
// together with the row, is decided in dropMarkerRect.
void TRVTableGridContentView::_setDropColumn(qsizetype column)
{
    m_dropColumn = column;
    update();
}

void TRVTableGridContentView::_setDropRow(qsizetype row)
{
    m_dropRow = row;
    update();
}

// Chooses the marker from the drop indexes: a bar on a column or row boundary while columns or
// rows are being moved and only that axis is set, or a cell outline for other drags with both axes
// set. A null rectangle means no marker is painted.
QRectF TRVTableGridContentView::dropMarkerRect() const
{
    const qsizetype columns = m_grid->numberOfColumns();
    const qsizetype rows = m_grid->numberOfRows();
    if (columns == 0)
        return {};
    // The count itself is allowed, since a boundary index may lie after the last column; rows
    // follow the same rule.
    const bool hasColumn = m_dropColumn != TRVTableGridNotFound && m_dropColumn >= 0 && m_dropColumn <= columns;
    const bool hasRow = m_dropRow != TRVTableGridNotFound && m_dropRow >= 0 && m_dropRow <= rows;
    if (m_isDraggingColumnOrRow && hasColumn && m_dropRow == TRVTableGridNotFound) {
        QRectF rect = rectOfColumn(std::min(m_dropColumn, columns - 1));
        if (m_dropColumn == columns)
            rect.moveLeft(rect.right());
        // Four points wide and centred on the boundary. With three columns of 60, index 1 gives 58
        // to 62; index 3 has no column of its own, so the last one is moved to its right edge and
        // gives 178 to 182.
        return QRectF(rect.x() - 2, rect.y(), 4, rect.height());
    }
    if (m_isDraggingColumnOrRow && hasRow && m_dropColumn == TRVTableGridNotFound && rows > 0) {
        QRectF rect = rectOfRow(std::min(m_dropRow, rows - 1));
        if (m_dropRow == rows)
            rect.moveTop(rect.bottom());
        return QRectF(rect.x(), rect.y() - 2, rect.width(), 4);
    }
    if (!m_isDraggingColumnOrRow && hasColumn && hasRow)
        return frameOfCellAtColumnRow(m_dropColumn, m_dropRow).adjusted(0, 0, -1, -1);
    return {};
}

// The grid expects points measured from its own corner, so the widget's position in the grid is
// added and the scroll offset is left out.
QPointF TRVTableGridContentView::gridPoint(QPointF widgetPoint) const
{
    return widgetPoint + QPointF(pos());
}

// One matching type is enough; missing data counts as no match, so the grid is not asked about it.
bool TRVTableGridContentView::hasRegisteredType(const QMimeData* data) const
{
    if (!data)
        return false;
    const QStringList& types = m_grid->registeredDraggedTypes();
    return std::any_of(types.begin(), types.end(), [data](const QString& type) { return data->hasFormat(type); });
}

void TRVTableGridContentView::dragEnterEvent(QDragEnterEvent* event)
{
    m_autoscrollTimer.start();
    m_lastDragPoint = event->position();
    const Qt::DropAction action = hasRegisteredType(event->mimeData())
                                      ? m_grid->draggingEntered(event->mimeData(), gridPoint(event->position()))
                                      : Qt::IgnoreAction;
    // Refused data still gets its movements: the answer may change from cell to cell.
    event->setDropAction(action);
    event->accept();
}

void TRVTableGridContentView::dragMoveEvent(QDragMoveEvent* event)
{
    m_lastDragPoint = event->position();
    const Qt::DropAction action = hasRegisteredType(event->mimeData())
                                      ? m_grid->draggingUpdated(event->mimeData(), gridPoint(event->position()))
                                      : Qt::IgnoreAction;
    // A refusal holds for this position only; the next movement puts the question to the grid
    // again.
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void TRVTableGridContentView::dragLeaveEvent(QDragLeaveEvent* /*event*/)
{
    m_autoscrollTimer.stop();
    m_grid->draggingExited();
}

void TRVTableGridContentView::dropEvent(QDropEvent* event)
{
    // A drop takes the place of a leave event, so the timer has to be stopped here as well.
    m_autoscrollTimer.stop();
    const bool accepted = hasRegisteredType(event->mimeData()) && m_grid->prepareForDragOperation()
                          && m_grid->performDragOperation(event->mimeData(), gridPoint(event->position()));
    if (accepted) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    // Both calls are made for a refused drop too, so the grid hears of the end of the drag
    // whatever the outcome.
    m_grid->concludeDragOperation();
    m_grid->draggingEnded();
}

void TRVTableGridContentView::drawSelection(QPainter& painter)
{
    const TRVIndexSet& columns = *m_grid->selectedColumnIndexes();
    const TRVIndexSet& rows = *m_grid->selectedRowIndexes();
    if (columns.empty() || rows.empty())
        return;
    // Only the outermost indexes matter, so the frame spans everything between them. For columns 1
    // to 2 and rows 2 to 3, with columns of 60, the corners are (60, 40) and (180, 80), and the
    // inset gives 61 to 179 by 41 to 79.
    const QRectF first = frameOfCellAtColumnRow(*columns.begin(), *rows.begin());
    const QRectF last = frameOfCellAtColumnRow(*columns.rbegin(), *rows.rbegin());
    const QRectF selection = QRectF(first.topLeft(), last.bottomRight()).adjusted(1, 1, -1, -1);

    QColor color = TRVTableGridPalette::selectionColor();
    if (m_grid->hasKeyboardFocus()) {
        // Kept in content coordinates for resetCursorRects, which later tests the pointer against
        // it. It is set only while painting with the keyboard focus; an inactive selection shows
        // no handle.
        m_grabHandleRect = QRectF(selection.right() - grabHandlePoints / 2, selection.bottom() - grabHandlePoints / 2,
                                  grabHandlePoints, grabHandlePoints);
        painter.fillRect(m_grabHandleRect, color);
    } else {
        color = TRVTableGridPalette::inactiveSelectionColor();
    }

    // A selection of many rows reaches far beyond the visible part; only its visible edges are
    // drawn, the others lie just outside.
    const QRectF reach = visibleRect().adjusted(-4, -4, 4, 4);
    // Half a point puts the outline on pixel centres: a line at 60.5 with width 1 fills the pixel
    // from 60 to 61 instead of smearing over two.
    QRectF drawn = selection.translated(-0.5, -0.5);
    drawn = QRectF(QPointF(std::max(drawn.left(), reach.left()), std::max(drawn.top(), reach.top())),
                   QPointF(std::min(drawn.right(), reach.right()), std::min(drawn.bottom(), reach.bottom())));
    // A selection scrolled wholly out of reach ends up with a negative width or height here.
    if (drawn.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(drawn);
    QColor fill = color;
    fill.setAlphaF(selectionFillAlpha);
    painter.fillRect(drawn, fill);
    painter.restore();
}

void TRVTableGridContentView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown(event, 1);
}

// Qt delivers this event in place of the second press, so the first press has already gone through
// mouseDown with a count of 1 and made the selection.
void TRVTableGridContentView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown(event, 2);
}

// Handles the press for both click counts. The pressed cell and pointer position are stored first,
// because mouseDragged and the autoscroll timer work from them until the release.
void TRVTableGridContentView::mouseDown(QMouseEvent* event, int clickCount)
{
    m_autoscrollTimer.start();
    const QPointF point = convertFromWidget(event->position());
    m_lastDragPoint = event->position();
    m_mouseDownColumn = columnAtPoint(point);
    m_mouseDownRow = rowAtPoint(point);

    if (clickCount == 1) {
        // Comes before any change of selection, so that a running edit is ended while its cell is
        // still the selected one.
        m_grid->mouseDown();
        // A press beside the cells selects nothing.
        if (m_mouseDownColumn == TRVTableGridNotFound || m_mouseDownRow == TRVTableGridNotFound)
            return;
        // With columns 2 to 4 anchored at 2, a Shift press on 1 selects 1 to 2 and marks the right
        // edge as anchored. A further Shift press on 5 then starts from 2 again and selects 2 to
        // 5, anchored left.
        if (isShiftPress(event) && m_grid->allowsMultipleSelection()) {
            // Extend from the anchored end of each range; an axis without a selection selects
            // the pressed cell on that axis.
            int columnEdge = TRVTableGrid::LeftEdge;
            int rowEdge = TRVTableGrid::TopEdge;
            const TRVTableGridIndexSet newColumns = extendedRange(
                *m_grid->selectedColumnIndexes(), m_mouseDownColumn, m_grid->_stickyColumn() == TRVTableGrid::RightEdge,
                &columnEdge, TRVTableGrid::RightEdge);
            const TRVTableGridIndexSet newRows = extendedRange(
                *m_grid->selectedRowIndexes(), m_mouseDownRow, m_grid->_stickyRow() == TRVTableGrid::BottomEdge,
                &rowEdge, TRVTableGrid::BottomEdge);
            m_grid->setSelectedColumnIndexes(newColumns);
            m_grid->setSelectedRowIndexes(newRows);
            m_grid->_setStickyColumnRow(columnEdge, rowEdge);
        } else {
            m_grid->setSelectedColumnIndexes(TRVTableGrid::indexSetWithIndexesInRange(m_mouseDownColumn, m_mouseDownColumn));
            m_grid->setSelectedRowIndexes(TRVTableGrid::indexSetWithIndexesInRange(m_mouseDownRow, m_mouseDownRow));
            m_grid->_setStickyColumnRow(TRVTableGrid::LeftEdge, TRVTableGrid::TopEdge);
        }
        update();
    } else if (clickCount == 2 && m_grid->allowsEditing()) {
        editSelectedCell();
        update();
    }
}

void TRVTableGridContentView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons().testFlag(Qt::LeftButton)) {
        m_lastDragPoint = event->position();
        mouseDragged(convertFromWidget(event->position()));
    } else {
        resetCursorRects(event->position());
    }
}

// Selects from the pressed cell to the one under the pointer, each axis on its own: where the
// pointer is over no column or row, that axis keeps its range. A press that began beside the cells
// selects nothing.
void TRVTableGridContentView::mouseDragged(QPointF point)
{
    if (m_mouseDownColumn == TRVTableGridNotFound || m_mouseDownRow == TRVTableGridNotFound
        || !m_grid->allowsMultipleSelection())
        return;
    const qsizetype column = columnAtPoint(point);
    const qsizetype row = rowAtPoint(point);
    int columnEdge = TRVTableGrid::LeftEdge;
    int rowEdge = TRVTableGrid::TopEdge;
    if (column != TRVTableGridNotFound) {
        m_grid->setSelectedColumnIndexes(TRVTableGrid::indexSetWithIndexesInRange(
            std::min(m_mouseDownColumn, column), std::max(m_mouseDownColumn, column)));
        // The pressed column stays the anchor. A press on 3 dragged to 1 selects 1 to 3 with the
        // right edge fixed, so a later Shift press extends from 3.
        columnEdge = column < m_mouseDownColumn ? TRVTableGrid::RightEdge : TRVTableGrid::LeftEdge;
    }
    if (row != TRVTableGridNotFound) {
        m_grid->setSelectedRowIndexes(TRVTableGrid::indexSetWithIndexesInRange(
            std::min(m_mouseDownRow, row), std::max(m_mouseDownRow, row)));
        rowEdge = row < m_mouseDownRow ? TRVTableGrid::BottomEdge : TRVTableGrid::TopEdge;
    }
    m_grid->_setStickyColumnRow(columnEdge, rowEdge);
    update();
}

void TRVTableGridContentView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_autoscrollTimer.stop();
    // Forgets the pressed cell, so that mouseDragged does nothing until the next press hits one.
    m_mouseDownColumn = TRVTableGridNotFound;
    m_mouseDownRow = TRVTableGridNotFound;
}

void TRVTableGridContentView::_timerAutoscrollCallback()
{
    // While the pointer is held outside the visible cells, scroll towards it.
    if (!QGuiApplication::mouseButtons().testFlag(Qt::LeftButton) || rect().contains(m_lastDragPoint.toPoint()))
        return;
    // The pointer is stored in widget coordinates and converted on each tick, so the target moves
    // on as the content scrolls, even with the mouse held still: for y 230, offsets of 0 and 40
    // give 230 and 270.
    m_grid->scrollToAreaAnimate(QRectF(convertFromWidget(m_lastDragPoint), QSizeF(1, 1)), false);
}

void TRVTableGridContentView::resetCursorRects(QPointF widgetPoint)
{
    const bool overHandle = TRVTableGrid::pointInRect(convertFromWidget(widgetPoint), m_grabHandleRect);
    setCursor(overHandle ? _cellExtendSelectionCursor() : _cellSelectionCursor());
}

// Opens the editor on the first selected column and row and reduces a larger selection to that
// cell. With nothing selected, or when the grid does not allow the edit, it only clears the edited
// cell.
void TRVTableGridContentView::editSelectedCell()
{
    const TRVTableGridIndexSet columns = m_grid->selectedColumnIndexes();
    const TRVTableGridIndexSet rows = m_grid->selectedRowIndexes();
    if (columns->empty() || rows->empty()
        || !m_grid->_canEditCellAtColumnRow(*columns->begin(), *rows->begin())) {
        m_editedColumn = TRVTableGridNotFound;
        m_editedRow = TRVTableGridNotFound;
        return;
    }
    m_editedColumn = *columns->begin();
    m_editedRow = *rows->begin();
    if (columns->size() > 1)
        m_grid->setSelectedColumnIndexes(TRVTableGrid::indexSetWithIndexesInRange(m_editedColumn, m_editedColumn));
    if (rows->size() > 1)
        m_grid->setSelectedRowIndexes(TRVTableGrid::indexSetWithIndexesInRange(m_editedRow, m_editedRow));

    TRVTableGridCell& cell = m_grid->cell();
    cell.setObjectValue(m_grid->_objectValueForColumnRow(m_editedColumn, m_editedRow));
    // Made at the first edit and used again for later ones; as a child of this view it is deleted
    // with it.
    if (!m_fieldEditor)
        m_fieldEditor = new TRVTableGridFieldEditor(this);
    m_fieldEditor->setFont(cell.font());
    m_fieldEditor->setText(cell.stringValue());
    // Reads the edited column and row, so these must be set before the call.
    placeFieldEditor();
    m_fieldEditor->show();
    m_fieldEditor->setFocus(Qt::OtherFocusReason);
}

// Does nothing unless a cell is being edited. The result depends on the scroll offset and the
// column widths, so it must run again when either changes. With columns of 60 and an offset of 20
// down, column 1, row 2 puts the editor at (60, 20), 59 by 19 in size.
void TRVTableGridContentView::placeFieldEditor()
{
    if (!m_fieldEditor || m_editedColumn == TRVTableGridNotFound)
        return;
    const QRectF cellFrame = frameOfCellAtColumnRow(m_editedColumn, m_editedRow);
    // Over the cell, leaving its grid lines visible.
    m_fieldEditor->setGeometry(convertToWidget(cellFrame.adjusted(0, 0, -1, -1)).toAlignedRect());
}

// The editor object stays alive between edits, so the edited column, not the pointer, tells
// whether an edit is running.
QLineEdit* TRVTableGridContentView::fieldEditor() const
{
    return m_editedColumn == TRVTableGridNotFound ? nullptr : m_fieldEditor;
}

void TRVTableGridContentView::textDidEndEditing()
{
    if (m_editedColumn == TRVTableGridNotFound || !m_fieldEditor)
        return;
    const qsizetype column = m_editedColumn;
    const qsizetype row = m_editedRow;
    const QString text = m_fieldEditor->text();
    // Cleared before the editor is hidden, because hiding it or moving the focus makes it lose the
    // focus, and its handler calls this method again. The check at the top then returns, and the
    // text is handed over once.
    m_editedColumn = TRVTableGridNotFound;
    m_editedRow = TRVTableGridNotFound;
    m_fieldEditor->hide();
    m_grid->setFocus(Qt::OtherFocusReason);
    // Whatever the cell showed, the edit hands back a string.
    m_grid->_setObjectValueForColumnRow(QVariant(text), column, row);
    update();
}

QImage TRVTableGridContentView::_cellSelectionCursorImage()
{
    return plusCursorImage(Qt::white);
}

// Black bars mark the grab handle; white ones are used over the rest of the cell area.
QImage TRVTableGridContentView::_cellExtendSelectionCursorImage()
{
    return plusCursorImage(Qt::black);
}

QCursor TRVTableGridContentView::_cellSelectionCursor() const
{
    return QCursor(QPixmap::fromImage(m_cursorImage), cursorHotSpot, cursorHotSpot);
}

QCursor TRVTableGridContentView::_cellExtendSelectionCursor() const
{
    return QCursor(QPixmap::fromImage(m_cursorExtendSelectionImage), cursorHotSpot, cursorHotSpot);
}
