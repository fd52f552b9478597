/*
 * Passes a pane's collapse requests to the nearest TRVSplitView above it and keeps the pane's
 * children and bar in place. The split view calls back splitSubviewToExpand to learn which sibling
 * takes the space. installToolbar makes room for a bar, hands it to setToolbar and positions it;
 * each later resize ends in placeToolbar.
 */
#include "SplitView/TRVSplitSubview.h"

#include "SplitView/TRVSplitView.h"
#include "SplitView/TRVSplitViewToolbar.h"

#include <QApplication>
#include <QLayout>
#include <QResizeEvent>

#include <cmath>

TRVSplitSubview::TRVSplitSubview(QWidget* parent)
    : QWidget(parent)
{
}

TRVSplitSubview::~TRVSplitSubview() = default;

TRVSplitSubview* TRVSplitSubview::enclosingTRVSplitSubview(const QWidget* view)
{
    for (QWidget* ancestor = view ? view->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* subview = qobject_cast<TRVSplitSubview*>(ancestor))
            return subview;
    }
    return nullptr;
}

void TRVSplitSubview::setToolbar(TRVSplitViewToolbar* toolbar)
{
    // Without this return, setting the current bar again would delete it and then store the dead
    // pointer.
    if (toolbar == m_toolbar)
        return;
    delete m_toolbar.data();
    m_toolbar = toolbar;
    if (toolbar)
        toolbar->setParent(this);
}

bool TRVSplitSubview::isCollapsed() const
{
    const TRVSplitView* splitView = TRVSplitView::enclosingTRVSplitView(this);
    return splitView && splitView->isSubviewCollapsed(this);
}

void TRVSplitSubview::setIsCollapsed(bool collapsed)
{
    TRVSplitView* splitView = TRVSplitView::enclosingTRVSplitView(this);
    if (!splitView)
        return;
    if (collapsed)
        splitView->collapseSubview(this);
    else
        splitView->expandSubview(this);
}

TRVSplitSubview* TRVSplitSubview::splitSubviewToExpand() const
{
    const TRVSplitView* splitView = TRVSplitView::enclosingTRVSplitView(this);
    if (!splitView)
        return nullptr;
    const int index = splitView->indexOf(const_cast<TRVSplitSubview*>(this));
    int sibling = -1;
    if (m_siblingResizeMode == 0)
        sibling = index - 1;
    else if (m_siblingResizeMode == 1)
        sibling = index + 1;
    // Pane 1 of 3 gives sibling 0 in mode 0 and sibling 2 in mode 1. The index needs its own test:
    // a pane not directly in the split view has index -1, which mode 1 would turn into sibling 0.
    if (index < 0 || sibling < 0 || sibling >= splitView->count())
        return nullptr;
    return qobject_cast<TRVSplitSubview*>(splitView->widget(sibling));
}

void TRVSplitSubview::toggleCollapse()
{
    if (!m_isCollapsible) {
        QApplication::beep();
        return;
    }
    setIsCollapsed(!isCollapsed());
}

void TRVSplitSubview::installToolbar()
{
    auto* toolbar = new TRVSplitViewToolbar;
    const int barHeight = int(std::lround(toolbar->toolbarHeight()));
    const QObjectList& children = this->children();
    if (QLayout* contentLayout = layout()) {
        QMargins margins = contentLayout->contentsMargins();
        margins.setBottom(margins.bottom() + barHeight);
        contentLayout->setContentsMargins(margins);
    }
    for (auto child = children.crbegin(); !layout() && child != children.crend(); ++child) {
        auto* last = qobject_cast<QWidget*>(*child);
        if (last && !last->isWindow()) {
            last->resize(last->width(), last->height() - barHeight);
            break;
        }
    }
    // Comes after the search above, because it makes the new bar a child and the backward walk
    // would meet it first.
    setToolbar(toolbar);
    placeToolbar();
    toolbar->show();
}

void TRVSplitSubview::placeToolbar()
{
    if (!m_toolbar)
        return;
    const int barHeight = int(std::lround(m_toolbar->toolbarHeight()));
    // In a pane 300 high, a bar of 20 anchored to edge 1 starts at y 280.
    const int y = m_toolbar->anchoredEdge() == 1 ? QWidget::height() - barHeight : 0;
    m_toolbar->setGeometry(0, y, width(), barHeight);
}

void TRVSplitSubview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The first resize has an invalid old size of -1 by -1, which would give a false delta; with a
    // layout, the layout sizes the children.
    if (layout() || !event->oldSize().isValid())
        return placeToolbar();
    const QSize delta = event->size() - event->oldSize();
    for (QObject* child : children()) {
        auto* view = qobject_cast<QWidget*>(child);
        if (!view || view->isWindow() || view == m_toolbar)
            continue;
        // The top left corner stays put, so growing by the pane's delta keeps the right and bottom
        // distances: a pane going from 200 to 250 wide takes a child from 180 to 230.
        view->resize(view->size() + delta);
    }
    placeToolbar();
}
