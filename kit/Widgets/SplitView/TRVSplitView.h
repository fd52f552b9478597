#pragma once

#include "SplitView/TRVSplitViewDelegate.h"

#include <QHash>
#include <QPointer>
#include <QSplitter>

class TRVSplitSubview;

// A split view that collapses and expands its panes from code. A pane gives its space to the
// sibling its siblingResizeMode names and gets it back, at the size it had, when it expands.
// The delegate constrains the dividers, may refuse collapsing and may name extra areas (the glass
// bar's grip) from which a divider is dragged as well. A vertical split view (isVertical) has its
// panes side by side, as Qt's horizontal orientation.
class TRVSplitView : public QSplitter
{
    Q_OBJECT

public:
    explicit TRVSplitView(QWidget* parent = nullptr);

    // The nearest split view above the view, never the view itself; none when there is none.
    static TRVSplitView* enclosingTRVSplitView(const QWidget* view);

    bool isVertical() const { return orientation() == Qt::Horizontal; }
    void setVertical(bool vertical) { setOrientation(vertical ? Qt::Horizontal : Qt::Vertical); }

    TRVSplitViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TRVSplitViewDelegate* delegate) { m_delegate = delegate; }

    bool hideDividersOfCollapsedSubviews() const { return m_hideDividersOfCollapsedSubviews; }
    void setHideDividersOfCollapsedSubviews(bool hide) { m_hideDividersOfCollapsedSubviews = hide; }
    // A hidden divider, beside a collapsed pane when the delegate hides those, is neither drawn
    // nor dragged.
    bool isDividerHiddenAtIndex(int dividerIndex) const;

    void collapseSubview(TRVSplitSubview* subview);
    void expandSubview(TRVSplitSubview* subview);
    bool isSubviewCollapsed(const QWidget* subview) const;

    double dividerThickness() const { return handleWidth(); }
    // The divider's leading edge along the split axis.
    double positionOfDividerAtIndex(int dividerIndex) const;
    // The extremes a divider may take, before the delegate's constraints.
    double minPossiblePositionOfDividerAtIndex(int dividerIndex) const;
    double maxPossiblePositionOfDividerAtIndex(int dividerIndex) const;
    // Moves a divider as a drag does: within what the delegate allows.
    void setPositionOfDividerAtIndex(double position, int dividerIndex);

    // The divider whose extra drag area holds the point (split view coordinates); -1 for none.
    int dividerIndexOfAdditionalEffectiveRectAt(QPointF point) const;

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int siblingIndexTakingSpace(int subviewIndex) const;
    bool delegateRefusesCollapsing(TRVSplitSubview* subview);

    TRVSplitViewDelegate* m_delegate = nullptr;
    bool m_hideDividersOfCollapsedSubviews = true;
    // The size each collapsed pane had, given back when it expands.
    QHash<const QWidget*, int> m_expandedSizes;
};
