/*
 * Gives the neutral answers a delegate inherits: nothing collapses or hides, and proposed
 * coordinates and areas come back unchanged. SplitView asks a question only when
 * implementedQuestions() names it, so an override has no effect there until its flag is returned
 * as well.
 */
#include "Controls/SplitViewDelegate.h"

#include "Controls/SplitView.h"

bool SplitViewDelegate::splitViewCanCollapseSubview(SplitView*, QWidget*)
{
    return false;
}

bool SplitViewDelegate::splitViewShouldHideDividerAtIndex(SplitView*, int)
{
    return false;
}

double SplitViewDelegate::splitViewConstrainMinCoordinateOfSubviewAt(SplitView*, double proposedMinimum, int)
{
    return proposedMinimum;
}

double SplitViewDelegate::splitViewConstrainMaxCoordinateOfSubviewAt(SplitView*, double proposedMaximum, int)
{
    return proposedMaximum;
}

QRectF SplitViewDelegate::splitViewAdditionalEffectiveRectOfDividerAtIndex(SplitView*, int)
{
    // An empty rectangle contains no point, so the search for an extra drag area passes this
    // divider by.
    return {};
}

bool SplitViewDelegate::splitViewShouldAdjustSizeOfSubview(SplitView*, QWidget*)
{
    return true;
}

void SplitViewDelegate::splitViewResizeSubviewsWithOldSize(SplitView* splitView, QSize)
{
    // An override may call this to start from the proportional layout and then correct single
    // panes.
    splitView->adjustSubviews();
}

double SplitViewDelegate::splitViewConstrainSplitPositionOfSubviewAt(SplitView*, double proposedPosition, int)
{
    return proposedPosition;
}

QRectF SplitViewDelegate::splitViewEffectiveRectForDrawnRectOfDividerAtIndex(SplitView*,
                                                                             const QRectF& proposedEffectiveRect,
                                                                             const QRectF&, int)
{
    return proposedEffectiveRect;
}

bool SplitViewDelegate::splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(SplitView*, QWidget*, int)
{
    return false;
}
