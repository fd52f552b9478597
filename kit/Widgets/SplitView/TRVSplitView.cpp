/*
 * Turns a request to collapse or expand a pane into the indexes that the inherited pane methods
 * work with. Both requests look up the pane, ask the delegate and then find the sibling involved,
 * so expanding draws on the same sibling as long as order and resize mode stay unchanged.
 */
#include "SplitView/TRVSplitView.h"

#include "SplitView/TRVSplitSubview.h"

TRVSplitView::TRVSplitView(QWidget* parent)
    : SplitView(parent)
{
}

TRVSplitView* TRVSplitView::enclosingTRVSplitView(const QWidget* view)
{
    for (QWidget* ancestor = view ? view->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* splitView = qobject_cast<TRVSplitView*>(ancestor))
            return splitView;
    }
    return nullptr;
}

// Without a sibling to expand a pane gives its space to the following one; the last pane then
// has none to give it to: -1.
int TRVSplitView::siblingIndexTakingSpace(int subviewIndex) const
{
    const auto* subview = qobject_cast<const TRVSplitSubview*>(widget(subviewIndex));
    const TRVSplitSubview* sibling = subview ? subview->splitSubviewToExpand() : nullptr;
    if (sibling)
        return indexOf(const_cast<TRVSplitSubview*>(sibling));
    // Of three panes without a named sibling, pane 0 gives 1 and pane 2 gives -1.
    return subviewIndex + 1 < count() ? subviewIndex + 1 : -1;
}

// A missing delegate, or one that does not implement CanCollapseSubview, refuses nothing. A
// refusal blocks expanding as well as collapsing.
bool TRVSplitView::delegateRefusesCollapsing(TRVSplitSubview* subview)
{
    return delegate() && delegate()->implements(SplitViewDelegate::CanCollapseSubview)
        && !delegate()->splitViewCanCollapseSubview(this, subview);
}

void TRVSplitView::collapseSubview(TRVSplitSubview* subview)
{
    const int index = indexOf(subview);
    if (index < 0 || delegateRefusesCollapsing(subview))
        return;
    collapsePaneAtIndex(index, siblingIndexTakingSpace(index));
}

void TRVSplitView::expandSubview(TRVSplitSubview* subview)
{
    const int index = indexOf(subview);
    if (index < 0 || delegateRefusesCollapsing(subview))
        return;
    expandPaneAtIndex(index, siblingIndexTakingSpace(index));
}
