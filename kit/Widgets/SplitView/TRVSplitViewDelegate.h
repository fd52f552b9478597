#pragma once

#include <QFlags>
#include <QRectF>

class QWidget;
class TRVSplitView;

// The questions a split view asks its delegate. Each is optional: the split view asks only those
// that implementedQuestions() names and otherwise keeps its own behaviour. Divider i lies between
// pane i and pane i + 1; coordinates run along the split axis, in the split view's points.
class TRVSplitViewDelegate
{
public:
    enum Question {
        CanCollapseSubview = 0x1,
        ShouldHideDividerAtIndex = 0x2,
        ConstrainMinCoordinate = 0x4,
        ConstrainMaxCoordinate = 0x8,
        AdditionalEffectiveRectOfDividerAtIndex = 0x10,
        ShouldAdjustSizeOfSubview = 0x20,
    };
    Q_DECLARE_FLAGS(Questions, Question)

    virtual ~TRVSplitViewDelegate() = default;

    virtual Questions implementedQuestions() const { return {}; }

    virtual bool splitViewCanCollapseSubview(TRVSplitView* splitView, QWidget* subview);
    // Whether the divider beside a collapsed pane is hidden.
    virtual bool splitViewShouldHideDividerAtIndex(TRVSplitView* splitView, int dividerIndex);
    virtual double splitViewConstrainMinCoordinateOfSubviewAt(TRVSplitView* splitView, double proposedMinimum,
                                                              int dividerIndex);
    virtual double splitViewConstrainMaxCoordinateOfSubviewAt(TRVSplitView* splitView, double proposedMaximum,
                                                              int dividerIndex);
    // An area in the split view's coordinates that drags the divider as well; empty for none.
    virtual QRectF splitViewAdditionalEffectiveRectOfDividerAtIndex(TRVSplitView* splitView, int dividerIndex);
    // Whether the pane grows and shrinks when the split view is resized.
    virtual bool splitViewShouldAdjustSizeOfSubview(TRVSplitView* splitView, QWidget* subview);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TRVSplitViewDelegate::Questions)
