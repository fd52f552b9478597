#pragma once

#include "Controls/SplitViewDelegate.h"

#include <QHash>
#include <QSplitter>

// The platform's split view: panes with draggable dividers, laid out and constrained by a
// delegate's answers. A divider is dragged within the delegate's minimum and maximum, from the
// divider itself or from the extra areas the delegate names; a pane collapses to nothing and
// expands back to the size it had. A vertical split view (isVertical) has its panes side by side,
// as Qt's horizontal orientation.
class SplitView : public QSplitter
{
    Q_OBJECT

public:
    explicit SplitView(QWidget* parent = nullptr);

    // The nearest split view above the view, never the view itself; none when there is none.
    static SplitView* enclosingSplitView(const QWidget* view);

    bool isVertical() const { return orientation() == Qt::Horizontal; }
    void setVertical(bool vertical) { setOrientation(vertical ? Qt::Horizontal : Qt::Vertical); }

    SplitViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(SplitViewDelegate* delegate) { m_delegate = delegate; }

    // A hidden divider, beside a collapsed pane when the delegate hides those, is neither drawn
    // nor dragged.
    bool isDividerHiddenAtIndex(int dividerIndex) const;
    bool isSubviewCollapsed(const QWidget* subview) const;
    // Gives the pane's space to the sibling at the other index, remembering the pane's size;
    // expanding takes that size back from the sibling. Nothing for a bad index or a pane already so.
    void collapsePaneAtIndex(int index, int siblingIndex);
    void expandPaneAtIndex(int index, int siblingIndex);

    // Extents along the split axis.
    double paneSizeAtIndex(int index) const;
    // Sets the pane's extent; the following pane (the preceding one for the last pane) takes up
    // the difference, as far as it can.
    void setPaneSizeAtIndex(double size, int index);
    // Fills the split view with the panes, keeping their proportions (equal shares when all are 0).
    void adjustSubviews();

    double dividerThickness() const { return handleWidth(); }
    // The divider's leading edge along the split axis.
    double positionOfDividerAtIndex(int dividerIndex) const;
    // The extremes a divider may take, before the delegate's constraints.
    double minPossiblePositionOfDividerAtIndex(int dividerIndex) const;
    double maxPossiblePositionOfDividerAtIndex(int dividerIndex) const;
    // Moves a divider as a drag does: where the delegate puts it, within what it allows.
    void setPositionOfDividerAtIndex(double position, int dividerIndex);

    // The divider whose extra drag area holds the point (split view coordinates); -1 for none.
    int dividerIndexOfAdditionalEffectiveRectAt(QPointF point) const;
    // A drag from an extra area, for the widget under the pointer to hand on: begin answers whether
    // the point (split view coordinates) lies in one; move follows the pointer; end lets go.
    bool beginAdditionalDividerDrag(QPointF point);
    bool isDraggingDivider() const { return m_draggedDivider >= 0; }
    void moveDividerDrag(QPointF point);
    void endDividerDrag() { m_draggedDivider = -1; }

    // Along the split axis.
    double along(QPointF point) const { return isVertical() ? point.x() : point.y(); }

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SplitViewDelegate* m_delegate = nullptr;
    // The size each collapsed pane had, given back when it expands.
    QHash<const QWidget*, int> m_expandedSizes;
    int m_draggedDivider = -1;
    double m_grabOffset = 0;
};
