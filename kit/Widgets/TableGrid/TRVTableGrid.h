#pragma once

#include "TableGrid/TRVTableGridCell.h"
#include "TableGrid/TRVTableGridDataSource.h"

#include "NotificationCenter/NotificationCenter.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QStringList>

#include <vector>

class QMimeData;
class QMouseEvent;
class TRVTableGridContentView;
class TRVTableGridHeaderView;
class TRVTableGridFocusRing;

// Marks "no column" and "no row" in the grid and its views.
inline constexpr qsizetype TRVTableGridNotFound = TRVNotFound;

inline const QString TRVTableGridDidChangeSelectionNotification = QStringLiteral("TRVTableGridDidChangeSelectionNotification");
inline const QString TRVTableGridDidMoveColumnsNotification = QStringLiteral("TRVTableGridDidMoveColumnsNotification");
inline const QString TRVTableGridDidMoveRowsNotification = QStringLiteral("TRVTableGridDidMoveRowsNotification");
inline constexpr double TRVTableHeaderMinimumColumnWidth = 20.0;
// The drag types of a move of the grid's own columns and rows: a keyed archive of the index set.
inline const QString TRVTableGridColumnDataType = QStringLiteral("TRVTableGridColumnDataType");
inline const QString TRVTableGridRowDataType = QStringLiteral("TRVTableGridRowDataType");

// A spreadsheet-like grid: a data source's cells under a strip of column headers and beside a
// strip of row headers. It selects one rectangle of cells (a set of columns by a set of rows) by
// mouse and keyboard, resizes columns by their header edge and edits a cell in place. The
// viewport is the cell area; the strips sit in the viewport margins and follow its scrolling
// along their own axis. The grid holds no data: counts, values, widths and header texts come from
// the data source, consent to edits and selections from the delegate. All geometry is in points,
// y growing downward; the grid's own coordinates have the corner at the origin.
class TRVTableGrid : public QAbstractScrollArea
{
public:
    static constexpr double columnHeaderHeight = 19.0;
    static constexpr double rowHeaderWidth = 40.0;
    static constexpr double rowHeight = 20.0;
    static constexpr float defaultColumnWidth = 60.0f;
    // Sticky edges: the end of a range that stays put while the other end moves.
    enum StickyEdge { LeftEdge = 0, RightEdge = 1, TopEdge = 3, BottomEdge = 4 };

    explicit TRVTableGrid(QWidget* parent = nullptr);
    ~TRVTableGrid() override;

    TRVTableGridDataSource* dataSource() const { return m_dataSource; }
    // Only stores; nothing is asked until reloadData().
    void setDataSource(TRVTableGridDataSource* dataSource) { m_dataSource = dataSource; }
    TRVTableGridDelegate* delegate() const { return m_delegate; }
    // Moves the observations of the grid's notifications to the new delegate.
    void setDelegate(TRVTableGridDelegate* delegate);

    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allows) { m_allowsEditing = allows; }
    qsizetype numberOfRows() const { return m_numberOfRows; }
    void setNumberOfRows(qsizetype rows) { m_numberOfRows = rows; }
    qsizetype numberOfColumns() const { return m_numberOfColumns; }
    void setNumberOfColumns(qsizetype columns) { m_numberOfColumns = columns; }

    TRVTableGridHeaderView* columnHeaderView() const { return m_columnHeaderView; }
    TRVTableGridHeaderView* rowHeaderView() const { return m_rowHeaderView; }
    TRVTableGridContentView* contentView() const { return m_contentView; }
    // The control cell, through which the cell area edits.
    TRVTableGridCell& cell() { return m_cell; }
    // The widths asked of the data source or set by resizing, by column; kept for the grid's life.
    const QHash<qsizetype, float>& columnWidths() const { return m_columnWidths; }

    // Layout and geometry.
    void reloadData();
    void resizeColumnWithIndexWithDistance(qsizetype column, float distance);
    // Scrolls the cell area so that the rectangle, in its coordinates, is visible.
    void scrollToAreaAnimate(const QRectF& area, bool animate);
    QRectF rectOfColumn(qsizetype column) const;
    QRectF rectOfRow(qsizetype row) const;
    QRectF frameOfCellAtColumnRow(qsizetype column, qsizetype row) const;
    QRectF headerRectOfColumn(qsizetype column) const;
    QRectF headerRectOfRow(qsizetype row) const;
    QRectF headerRectOfCorner() const;
    qsizetype columnAtPoint(QPointF point) const;
    qsizetype rowAtPoint(QPointF point) const;
    void contentViewDidScroll();
    // Where the cell area's and the strips' own coordinates begin, in the grid's coordinates.
    QPointF contentOrigin() const;
    QPointF scrollOffset() const;
    double standardScrollerWidth() const;
    // Whether a rectangle holds a point: its minimum edges do, its maximum edges do not.
    static bool pointInRect(QPointF point, const QRectF& rect)
    {
        return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
    }

    // Selection and keyboard.
    const TRVTableGridIndexSet& selectedColumnIndexes() const { return m_selectedColumnIndexes; }
    void setSelectedColumnIndexes(TRVTableGridIndexSet indexes);
    const TRVTableGridIndexSet& selectedRowIndexes() const { return m_selectedRowIndexes; }
    void setSelectedRowIndexes(TRVTableGridIndexSet indexes);
    static TRVTableGridIndexSet indexSetWithIndexesInRange(qsizetype first, qsizetype last);
    bool shouldOverrideModifiers() const { return m_shouldOverrideModifiers; }

    void moveUp();
    void moveDown();
    void moveLeft();
    void moveRight();
    void moveUpAndModifySelection();
    void moveDownAndModifySelection();
    void moveLeftAndModifySelection();
    void moveRightAndModifySelection();
    void insertTab();
    void insertBacktab();
    // Shift-Return moves up, Return down.
    void insertNewline(bool isShiftDown);
    void selectAll();
    void deleteBackward();
    void insertText(const QString& text);
    // Ends editing and takes the keyboard focus: every press in the grid starts with it.
    void mouseDown();
    // True while the keyboard focus is in the grid (or in its field editor) in the active window.
    bool hasKeyboardFocus() const;

    // Dropping. The grid and its cell area accept the registered types, to which the grid adds its
    // own two; until then no drag is accepted. Points are in the grid's coordinates.
    void registerForDraggedTypes(const QStringList& types);
    const QStringList& registeredDraggedTypes() const { return m_registeredDraggedTypes; }
    Qt::DropAction draggingEntered(const QMimeData* data, QPointF point);
    Qt::DropAction draggingUpdated(const QMimeData* data, QPointF point);
    void draggingExited();
    void draggingEnded();
    bool prepareForDragOperation() { return true; }
    bool performDragOperation(const QMimeData* data, QPointF point);
    void concludeDragOperation();

    // Dragging: a move of the selected columns or rows, started by a header strip. The data is
    // the data source's, with the archived selection under the grid's type; null when the data
    // source does not agree. The image is the selected span of the grid, 70 % opaque.
    // Answer whether a drag ran; it runs to its end before they return.
    bool _dragColumnsWithEvent(QMouseEvent* event);
    bool _dragRowsWithEvent(QMouseEvent* event);
    QMimeData* _dragDataForSelectedColumns();
    QMimeData* _dragDataForSelectedRows();
    QPixmap _imageForSelectedColumns();
    QPixmap _imageForSelectedRows();
    // The boundary nearest the point: the column (row) under it, or the next one past its middle;
    // TRVTableGridNotFound over no column (row).
    qsizetype _dropColumnForPoint(QPointF point) const;
    qsizetype _dropRowForPoint(QPointF point) const;

    // Data access for the grid's own views.
    QVariant _objectValueForColumnRow(qsizetype column, qsizetype row);
    QColor _backgroundColorForColumnRow(qsizetype column, qsizetype row);
    void _setObjectValueForColumnRow(const QVariant& value, qsizetype column, qsizetype row);
    QString _headerStringForColumn(qsizetype column);
    QString _headerStringForRow(qsizetype row);
    float _widthForColumn(qsizetype column) const;
    float _setWidthForColumn(qsizetype column) const;
    bool _canEditCellAtColumnRow(qsizetype column, qsizetype row);
    TRVTableGridContentView* _contentView() const { return m_contentView; }
    void _setStickyColumnRow(int columnEdge, int rowEdge);
    int _stickyColumn() const { return m_stickyColumnEdge; }
    int _stickyRow() const { return m_stickyRowEdge; }

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void paintGrid(QPainter& painter);
    void _drawColumnHeaderBackgroundInRect(QPainter& painter, const QRectF& rect);
    void _drawRowHeaderBackgroundInRect(QPainter& painter, const QRectF& rect);
    void _drawCornerHeaderBackgroundInRect(QPainter& painter, const QRectF& rect);
    void layoutStrips();
    QPointF columnStripOrigin() const;
    void updateScrollBars();
    void redisplay();
    // Control-Tab and Control-Shift-Tab: to the control after or before the grid, as Tab is for cells.
    void moveFocusOutOfGrid(bool next);
    // The cell the plain moves start from: the anchored end of each range.
    bool startCell(qsizetype* column, qsizetype* row) const;
    // A plain move: the neighbouring cell alone, unless the start cell is at that border.
    void moveBy(qsizetype columnStep, qsizetype rowStep);
    void selectSingleCell(qsizetype column, qsizetype row);
    void scrollToCell(qsizetype column, qsizetype row);
    bool hasSelectedCells() const;
    // Moves the free end of the selected rows (or columns) one step towards their end or start;
    // answers the new last (or first) index, or -1 when the range is already at that border.
    qsizetype stepRange(bool isRows, bool isTowardEnd);
    // Consumes the flag set by Shift-Tab and Shift-Return.
    bool consumeOverrideModifiers();
    bool respondsTo(TRVTableGridDataSource::Method method) const;
    QMimeData* dragDataForSelection(bool isRows);
    QPixmap imageOfArea(const QRectF& area);
    bool dragSelection(bool isRows);
    Qt::DropAction updateMove(const QMimeData* data, QPointF point, bool isRows);
    bool performMove(const QMimeData* data, QPointF point, bool isRows);

    TRVTableGridDataSource* m_dataSource = nullptr;
    TRVTableGridDelegate* m_delegate = nullptr;
    std::vector<NotificationObserver> m_delegateObservers;
    TRVTableGridHeaderView* m_columnHeaderView = nullptr;
    TRVTableGridHeaderView* m_rowHeaderView = nullptr;
    TRVTableGridContentView* m_contentView = nullptr;
    TRVTableGridFocusRing* m_focusRing = nullptr;
    TRVTableGridIndexSet m_selectedColumnIndexes;
    TRVTableGridIndexSet m_selectedRowIndexes;
    bool m_allowsMultipleSelection = true;
    bool m_shouldOverrideModifiers = false;
    bool m_allowsEditing = false;
    int m_stickyColumnEdge = LeftEdge;
    int m_stickyRowEdge = TopEdge;
    mutable QHash<qsizetype, float> m_columnWidths;
    qsizetype m_numberOfRows = 0;
    qsizetype m_numberOfColumns = 0;
    bool m_hasLoadedData = false;
    QStringList m_registeredDraggedTypes;
    TRVTableGridCell m_cell;
};
