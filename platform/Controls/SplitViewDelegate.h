#pragma once

#include <QFlags>
#include <QRectF>
#include <QSize>

class QWidget;
class SplitView;

// The questions a split view asks its delegate. Each is optional: the split view asks only those
// that implementedQuestions() names and otherwise keeps its own behaviour; a delegate that passes
// questions on asks its own delegate the same way. Divider i lies between pane i and pane i + 1;
// coordinates run along the split axis, in the split view's points (y down).
class SplitViewDelegate
{
public:
    enum Question {
        CanCollapseSubview = 0x1,
        ShouldHideDividerAtIndex = 0x2,
        ConstrainMinCoordinate = 0x4,
        ConstrainMaxCoordinate = 0x8,
        AdditionalEffectiveRectOfDividerAtIndex = 0x10,
        ShouldAdjustSizeOfSubview = 0x20,
        ResizeSubviewsWithOldSize = 0x40,
        ConstrainSplitPosition = 0x80,
        EffectiveRectForDrawnRect = 0x100,
        ShouldCollapseSubviewForDoubleClick = 0x200,
    };
    Q_DECLARE_FLAGS(Questions, Question)

    virtual ~SplitViewDelegate() = default;

    virtual Questions implementedQuestions() const { return {}; }
    bool implements(Question question) const { return implementedQuestions().testFlag(question); }

    virtual bool splitViewCanCollapseSubview(SplitView* splitView, QWidget* subview);
    // Whether the divider beside a collapsed pane is hidden.
    virtual bool splitViewShouldHideDividerAtIndex(SplitView* splitView, int dividerIndex);
    virtual double splitViewConstrainMinCoordinateOfSubviewAt(SplitView* splitView, double proposedMinimum,
                                                              int dividerIndex);
    virtual double splitViewConstrainMaxCoordinateOfSubviewAt(SplitView* splitView, double proposedMaximum,
                                                              int dividerIndex);
    // An area in the split view's coordinates that drags the divider as well; empty for none.
    virtual QRectF splitViewAdditionalEffectiveRectOfDividerAtIndex(SplitView* splitView, int dividerIndex);
    // Whether the pane grows and shrinks when the split view is resized.
    virtual bool splitViewShouldAdjustSizeOfSubview(SplitView* splitView, QWidget* subview);
    // Lays the panes out after the split view changed size; the split view's own way is adjustSubviews.
    virtual void splitViewResizeSubviewsWithOldSize(SplitView* splitView, QSize oldSize);
    // Where a dragged divider goes, before the minimum and maximum bound it.
    virtual double splitViewConstrainSplitPositionOfSubviewAt(SplitView* splitView, double proposedPosition,
                                                              int dividerIndex);
    // The area a press must hit to drag the divider, given the area the divider is drawn in.
    virtual QRectF splitViewEffectiveRectForDrawnRectOfDividerAtIndex(SplitView* splitView,
                                                                      const QRectF& proposedEffectiveRect,
                                                                      const QRectF& drawnRect, int dividerIndex);
    // Whether a double click on the divider collapses the pane (asked for each collapsible neighbour).
    virtual bool splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(SplitView* splitView, QWidget* subview,
                                                                              int dividerIndex);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SplitViewDelegate::Questions)
