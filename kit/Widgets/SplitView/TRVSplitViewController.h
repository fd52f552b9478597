#pragma once

#include "Controls/SplitViewDelegate.h"

// The delegate of a split view whose panes are TRVSplitSubview: it answers from the panes' rules
// (collapsible, minimum sizes, resizing) and declares the glass bar's grip as an extra drag area
// of the nearest divider. Its own delegate is asked first for every answer it gives, except
// whether a pane resizes with the split view.
class TRVSplitViewController : public SplitViewDelegate
{
public:
    // The extra drag area of a divider over a glass bar's grip, in points along the bar.
    static constexpr double draggingAreaWidth = 15;

    SplitViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(SplitViewDelegate* delegate) { m_delegate = delegate; }

    Questions implementedQuestions() const override;
    bool splitViewCanCollapseSubview(SplitView* splitView, QWidget* subview) override;
    bool splitViewShouldHideDividerAtIndex(SplitView* splitView, int dividerIndex) override;
    double splitViewConstrainMinCoordinateOfSubviewAt(SplitView* splitView, double proposedMinimum,
                                                      int dividerIndex) override;
    double splitViewConstrainMaxCoordinateOfSubviewAt(SplitView* splitView, double proposedMaximum,
                                                      int dividerIndex) override;
    QRectF splitViewAdditionalEffectiveRectOfDividerAtIndex(SplitView* splitView, int dividerIndex) override;
    bool splitViewShouldAdjustSizeOfSubview(SplitView* splitView, QWidget* subview) override;

private:
    bool delegateAnswers(Question question) const;

    SplitViewDelegate* m_delegate = nullptr;
};
