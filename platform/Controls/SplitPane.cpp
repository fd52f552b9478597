/*
 * Forwards each size and collapse request to the parent split view, looked up anew on each call,
 * so a pane can be moved between views without stale state.
 */
#include "Controls/SplitPane.h"

#include "Controls/SplitView.h"

SplitPane::SplitPane(QWidget* parent)
    : QWidget(parent)
{
}

SplitView* SplitPane::splitView() const
{
    return qobject_cast<SplitView*>(parentWidget());
}

int SplitPane::index() const
{
    const SplitView* splitView = this->splitView();
    return splitView ? splitView->indexOf(const_cast<SplitPane*>(this)) : -1;
}

double SplitPane::paneSize() const
{
    const SplitView* splitView = this->splitView();
    return splitView ? splitView->paneSizeAtIndex(index()) : 0;
}

void SplitPane::setPaneSize(double size)
{
    if (SplitView* splitView = this->splitView())
        splitView->setPaneSizeAtIndex(size, index());
}

void SplitPane::collapse()
{
    SplitView* splitView = this->splitView();
    const int index = this->index();
    // Of three panes, pane 0 gives its space to pane 1, and pane 2, having none after it, to pane
    // 1.
    if (splitView && index >= 0)
        splitView->collapsePaneAtIndex(index, index + 1 < splitView->count() ? index + 1 : index - 1);
}
