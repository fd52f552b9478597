/*
 * Answers a split view's questions about collapsing, dividers, drag limits and resizing from the
 * current state of its panes, with nothing cached between calls. For all but the resize question,
 * delegateAnswers() decides first whether the controller's own delegate replaces the built-in
 * answer outright; the two are never combined. Built-in limits and drag areas look up the panes on
 * either side of a divider through paneAt().
 */
#include "SplitView/TRVSplitViewController.h"

#include "SplitView/TRVSplitSubview.h"
#include "SplitView/TRVSplitView.h"
#include "SplitView/TRVSplitViewToolbar.h"

namespace {

const TRVSplitSubview* paneAt(const SplitView* splitView, int index)
{
    // The range check lets callers pass dividerIndex + 1 without testing for the last pane; a
    // widget of another type also gives null, which minSizeOfPaneAt() turns into no minimum.
    return index >= 0 && index < splitView->count() ? qobject_cast<const TRVSplitSubview*>(splitView->widget(index))
                                                    : nullptr;
}

double minSizeOfPaneAt(const SplitView* splitView, int index)
{
    const TRVSplitSubview* pane = paneAt(splitView, index);
    return pane ? pane->minSize() : 0;
}

} // namespace

SplitViewDelegate::Questions TRVSplitViewController::implementedQuestions() const
{
    // The set stays the same whatever the own delegate implements, because each question has a
    // built-in answer here.
    return CanCollapseSubview | ShouldHideDividerAtIndex | ConstrainMinCoordinate | ConstrainMaxCoordinate | AdditionalEffectiveRectOfDividerAtIndex
        | ShouldAdjustSizeOfSubview;
}

bool TRVSplitViewController::delegateAnswers(Question question) const
{
    // Without the implements() test, a delegate's inherited default answers would override the
    // panes' rules.
    return m_delegate && m_delegate->implements(question);
}

bool TRVSplitViewController::splitViewCanCollapseSubview(SplitView* splitView, QWidget* subview)
{
    if (delegateAnswers(CanCollapseSubview))
        return m_delegate->splitViewCanCollapseSubview(splitView, subview);
    const auto* pane = qobject_cast<const TRVSplitSubview*>(subview);
    return pane && pane->isCollapsible();
}

bool TRVSplitViewController::splitViewShouldHideDividerAtIndex(SplitView* splitView, int dividerIndex)
{
    if (delegateAnswers(ShouldHideDividerAtIndex))
        return m_delegate->splitViewShouldHideDividerAtIndex(splitView, dividerIndex);
    const auto* trvSplitView = qobject_cast<const TRVSplitView*>(splitView);
    return trvSplitView && trvSplitView->hideDividersOfCollapsedSubviews();
}

double TRVSplitViewController::splitViewConstrainMinCoordinateOfSubviewAt(SplitView* splitView, double proposedMinimum,
                                                                          int dividerIndex)
{
    if (delegateAnswers(ConstrainMinCoordinate))
        return m_delegate->splitViewConstrainMinCoordinateOfSubviewAt(splitView, proposedMinimum, dividerIndex);
    // The limit is moved past the leading pane's minimum: a proposed 100 with a minimum of 50
    // gives 150.
    return proposedMinimum + minSizeOfPaneAt(splitView, dividerIndex);
}

// The following pane's minimum when it has one, otherwise the leading pane's.
double TRVSplitViewController::splitViewConstrainMaxCoordinateOfSubviewAt(SplitView* splitView, double proposedMaximum,
                                                                          int dividerIndex)
{
    if (delegateAnswers(ConstrainMaxCoordinate))
        return m_delegate->splitViewConstrainMaxCoordinateOfSubviewAt(splitView, proposedMaximum, dividerIndex);
    const double followingMinimum = minSizeOfPaneAt(splitView, dividerIndex + 1);
    // With a proposed 500, a following minimum of 80 gives 420; if that is 0, a leading minimum of
    // 50 gives 450.
    return proposedMaximum - (followingMinimum != 0 ? followingMinimum : minSizeOfPaneAt(splitView, dividerIndex));
}

QRectF TRVSplitViewController::splitViewAdditionalEffectiveRectOfDividerAtIndex(SplitView* splitView, int dividerIndex)
{
    if (delegateAnswers(AdditionalEffectiveRectOfDividerAtIndex))
        return m_delegate->splitViewAdditionalEffectiveRectOfDividerAtIndex(splitView, dividerIndex);
    for (const int paneIndex : {dividerIndex, dividerIndex + 1}) {
        const TRVSplitSubview* pane = paneAt(splitView, paneIndex);
        const TRVSplitViewToolbar* bar = pane ? pane->toolbar() : nullptr;
        // A bar serves just one divider, so the same grip is not offered to both neighbours: with
        // three panes, the middle pane's bar matches divider 1 and is skipped for divider 0.
        if (!bar || !bar->drawDraggingButton() || bar->dividerIndexNearestToHandle() != dividerIndex)
            continue;
        const QRect paneFrame = pane->geometry();
        // A pane at x 100 that is 200 wide, with its grip on the right, gives 100 + 200 - 15 =
        // 285.
        const double x = bar->drawDraggingButtonOnRight() ? paneFrame.x() + paneFrame.width() - draggingAreaWidth
                                                          : paneFrame.x();
        // The bar's position is relative to its pane, so it has to be mapped into the split view,
        // whose coordinates the result uses.
        const double y = bar->mapTo(splitView, QPoint(0, 0)).y();
        return QRectF(x, y, draggingAreaWidth, bar->height());
    }
    return {};
}

bool TRVSplitViewController::splitViewShouldAdjustSizeOfSubview(SplitView*, QWidget* subview)
{
    const auto* pane = qobject_cast<const TRVSplitSubview*>(subview);
    // A widget that is not a TRVSplitSubview has no rule of its own and resizes with the split
    // view.
    return !pane || pane->resizesWithSplitView();
}
