#pragma once

#include "TableGrid/TRVTableGridCell.h"

#include <QCursor>
#include <QImage>
#include <QRectF>
#include <QTimer>
#include <QWidget>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QLineEdit;
class QMimeData;
class TRVTableGrid;

// The grid's cell area and the viewport of its scroll area. Its coordinates are those of all
// cells: column rectangles from the grid's widths, rows 20 points high, the origin at the top
// left of cell (0, 0). The widget is only as large as the visible part; the cells' extent is
// frame(), and the scroll offset says which part shows. It paints the visible cells and the
// selection, turns presses and drags into selected ranges, and edits one cell in place.
class TRVTableGridContentView : public QWidget
{
public:
    explicit TRVTableGridContentView(TRVTableGrid* grid);

    TRVTableGrid* tableGrid() const { return m_grid; }
    // The extent of the cells, at the origin.
    QRectF frame() const { return m_frame; }
    void setFrameSize(QSizeF size) { m_frame.setSize(size); }
    // The part of the cells that shows.
    QRectF visibleRect() const;
    // A point of the widget in the cell area's coordinates, and back.
    QPointF convertFromWidget(QPointF point) const;
    QRectF convertToWidget(const QRectF& rect) const;

    QRectF rectOfColumn(qsizetype column) const;
    QRectF rectOfRow(qsizetype row) const;
    QRectF frameOfCellAtColumnRow(qsizetype column, qsizetype row) const;
    qsizetype columnAtPoint(QPointF point) const;
    qsizetype rowAtPoint(QPointF point) const;

    void editSelectedCell();
    void textDidEndEditing();
    qsizetype editedColumn() const { return m_editedColumn; }
    qsizetype editedRow() const { return m_editedRow; }
    // The field editor over the edited cell, or null when no cell is being edited.
    QLineEdit* fieldEditor() const;
    // Moves the field editor along when the cell area scrolls.
    void placeFieldEditor();

    // The drop state the grid sets while a drag is over the cells: a boundary for a move of whole
    // columns or rows, else the target cell; TRVTableGridNotFound for none.
    qsizetype dropColumn() const { return m_dropColumn; }
    qsizetype dropRow() const { return m_dropRow; }
    bool isDraggingColumnOrRow() const { return m_isDraggingColumnOrRow; }
    void _setDraggingColumnOrRow(bool isDragging) { m_isDraggingColumnOrRow = isDragging; }
    void _setDropColumn(qsizetype column);
    void _setDropRow(qsizetype row);
    // The marker the drop state calls for, in the cell area's coordinates; null for none.
    QRectF dropMarkerRect() const;
    bool isAutoscrollTimerRunning() const { return m_autoscrollTimer.isActive(); }

    QRectF grabHandleRect() const { return m_grabHandleRect; }
    const QImage& cursorImage() const { return m_cursorImage; }
    const QImage& cursorExtendSelectionImage() const { return m_cursorExtendSelectionImage; }
    static QImage _cellSelectionCursorImage();
    static QImage _cellExtendSelectionCursorImage();
    QCursor _cellSelectionCursor() const;
    QCursor _cellExtendSelectionCursor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The event's point in the grid's coordinates.
    QPointF gridPoint(QPointF widgetPoint) const;
    bool hasRegisteredType(const QMimeData* data) const;
    void mouseDown(QMouseEvent* event, int clickCount);
    void mouseDragged(QPointF point);
    void drawSelection(QPainter& painter);
    void resetCursorRects(QPointF widgetPoint);
    void _timerAutoscrollCallback();

    TRVTableGrid* m_grid;
    QRectF m_frame;
    qsizetype m_mouseDownColumn;
    qsizetype m_mouseDownRow;
    qsizetype m_editedColumn;
    qsizetype m_editedRow;
    QImage m_cursorImage;
    QImage m_cursorExtendSelectionImage;
    QRectF m_grabHandleRect;
    QLineEdit* m_fieldEditor = nullptr;
    QTimer m_autoscrollTimer;
    QPointF m_lastDragPoint;
    qsizetype m_dropColumn;
    qsizetype m_dropRow;
    bool m_isDraggingColumnOrRow = false;
    TRVTableGridCell m_cell;
};
