#pragma once

#include "TableGrid/TRVTableGridHeaderCell.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class QMouseEvent;
class TRVTableGrid;

// One header strip of the grid: the column headers (orientation 0) above the cells or the row
// headers (orientation 1) beside them. The widget covers only its visible part and follows the
// cell area's scrolling along its own axis; its coordinates are those of all headers, the first
// at the origin. A press selects whole columns or rows, a drag extends them; in the column strip a
// press in the narrow zone at a column's right edge resizes that column instead.
class TRVTableGridHeaderView : public QWidget
{
public:
    explicit TRVTableGridHeaderView(TRVTableGrid* grid);

    TRVTableGrid* tableGrid() const { return m_grid; }
    int orientation() const { return m_orientation; }
    void setOrientation(int orientation) { m_orientation = orientation; }
    TRVTableGridHeaderCell& headerCell() { return m_headerCell; }
    // The extent of the headers, at the origin.
    QRectF frame() const { return m_frame; }
    void setFrameSize(QSizeF size) { m_frame.setSize(size); }

    QRectF headerRectOfColumn(qsizetype column) const;
    QRectF headerRectOfRow(qsizetype row) const;
    // The strip's own point of a point of the widget, and the grid's point of a strip point.
    QPointF convertFromWidget(QPointF point) const;
    QPointF convertToGrid(QPointF point) const;
    QPointF scrollOffset() const;

    // The resize zones installed by the last drawing of the column strip.
    const QList<QRectF>& trackingAreas() const { return m_trackingAreas; }
    bool canResize() const { return m_canResize; }
    bool isResizing() const { return m_isResizing; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void mouseDown(QMouseEvent* event, int clickCount);
    void mouseDragged(QPointF point);
    void mouseUp(QPointF point);
    void mouseEntered();
    void mouseExited();
    // Sends the zone's enter or exit when the pointer crosses its edge.
    void trackPointer(QPointF point);
    bool isInTrackingArea(QPointF point) const;
    void selectWholeItem(qsizetype item);

    TRVTableGrid* m_grid;
    TRVTableGridHeaderCell m_headerCell;
    int m_orientation = 0;
    QRectF m_frame;
    qsizetype m_mouseDownItem = -1;
    QPointF m_mouseDownLocation;
    QPointF m_lastMouseDraggingLocation;
    bool m_shouldDragItems = false;
    bool m_isInDrag = false;
    QList<QRectF> m_trackingAreas;
    bool m_isPointerInZone = false;
    bool m_canResize = false;
    bool m_isResizing = false;
    qsizetype m_draggingColumnIndex = 0;
};
