#pragma once

#include "SplitView/TRVSplitViewDelegate.h"

// The delegate of a split view whose panes are TRVSplitSubview: it answers from the panes' rules
// (collapsible, minimum sizes, resizing) and declares the glass bar's grip as an extra drag area
// of the nearest divider. Its own delegate is asked first for every answer it gives, except
// whether a pane resizes with the split view.
class TRVSplitViewController : public TRVSplitViewDelegate
{
public:
    // The extra drag area of a divider over a glass bar's grip, in points along the bar.
    static constexpr double draggingAreaWidth = 15;

    TRVSplitViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TRVSplitViewDelegate* delegate) { m_delegate = delegate; }

    Questions implementedQuestions() const override;
    bool splitViewCanCollapseSubview(TRVSplitView* splitView, QWidget* subview) override;
    bool splitViewShouldHideDividerAtIndex(TRVSplitView* splitView, int dividerIndex) override;
    double splitViewConstrainMinCoordinateOfSubviewAt(TRVSplitView* splitView, double proposedMinimum,
                                                      int dividerIndex) override;
    double splitViewConstrainMaxCoordinateOfSubviewAt(TRVSplitView* splitView, double proposedMaximum,
                                                      int dividerIndex) override;
    QRectF splitViewAdditionalEffectiveRectOfDividerAtIndex(TRVSplitView* splitView, int dividerIndex) override;
    bool splitViewShouldAdjustSizeOfSubview(TRVSplitView* splitView, QWidget* subview) override;

private:
    bool delegateAnswers(Question question) const;

    TRVSplitViewDelegate* m_delegate = nullptr;
};
