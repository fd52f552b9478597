/*
 * Supplies the neutral answers for questions a delegate does not override: panes do not collapse,
 * dividers stay visible, proposed limits pass through unchanged, there is no extra drag area, and
 * panes resize with the split view.
 */
#include "SplitView/TRVSplitViewDelegate.h"

bool TRVSplitViewDelegate::splitViewCanCollapseSubview(TRVSplitView*, QWidget*)
{
    return false;
}

bool TRVSplitViewDelegate::splitViewShouldHideDividerAtIndex(TRVSplitView*, int)
{
    return false;
}

double TRVSplitViewDelegate::splitViewConstrainMinCoordinateOfSubviewAt(TRVSplitView*, double proposedMinimum, int)
{
    return proposedMinimum;
}

double TRVSplitViewDelegate::splitViewConstrainMaxCoordinateOfSubviewAt(TRVSplitView*, double proposedMaximum, int)
{
    return proposedMaximum;
}

QRectF TRVSplitViewDelegate::splitViewAdditionalEffectiveRectOfDividerAtIndex(TRVSplitView*, int)
{
    return {};
}

bool TRVSplitViewDelegate::splitViewShouldAdjustSizeOfSubview(TRVSplitView*, QWidget*)
{
    return true;
}
