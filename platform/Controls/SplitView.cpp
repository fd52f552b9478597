/*
 * Lets a delegate limit how a QSplitter's dividers move, and shifts space between panes by
 * rewriting the splitter's size list. A press on a handle, or in an extra area through
 * beginAdditionalDividerDrag, stores how far the pointer is from the divider's start. Later moves
 * subtract that offset and go through setPositionOfDividerAtIndex, which applies the delegate's
 * position and limits before the splitter moves. Collapsing, expanding and sizing a pane trade
 * pixels with one sibling. The delegate is held as a plain pointer and must outlive its use here.
 */
#include "Controls/SplitView.h"

#include <QMouseEvent>
#include <QSplitterHandle>

#include <algorithm>
#include <cmath>

namespace {

// A divider dragged within the limits the split view's delegate sets.
class ConstrainedHandle : public QSplitterHandle
{
public:
    ConstrainedHandle(Qt::Orientation orientation, SplitView* splitView)
        : QSplitterHandle(orientation, splitView)
        , m_splitView(splitView)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!m_splitView->isDividerHiddenAtIndex(dividerIndex()))
            QSplitterHandle::paintEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || m_splitView->isDividerHiddenAtIndex(dividerIndex())
            || !isInEffectiveRect(event->position()))
            return;
        m_isDragging = true;
        // Measured inside the handle, so the divider keeps its place under the pointer instead of
        // jumping its edge to it on the first move.
        m_grabOffset = m_splitView->along(event->position());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_isDragging)
            return;
        // The handle moves during the drag, so the pointer is mapped to the split view, which
        // stays put.
        const QPointF inSplitView = mapTo(m_splitView, event->position());
        m_splitView->setPositionOfDividerAtIndex(m_splitView->along(inSplitView) - m_grabOffset, dividerIndex());
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_isDragging = false; }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        SplitViewDelegate* delegate = m_splitView->delegate();
        const int divider = dividerIndex();
        if (event->button() != Qt::LeftButton || !delegate
            || !delegate->implements(SplitViewDelegate::ShouldCollapseSubviewForDoubleClick)
            || !delegate->implements(SplitViewDelegate::CanCollapseSubview))
            return;
        // The pane before the divider is tried first, and the first one the delegate agrees to
        // collapse ends the search. Its space goes to the pane on the other side: for divider 1,
        // pane 1 collapses into pane 2, or pane 2 into pane 1.
        for (const int index : {divider, divider + 1}) {
            QWidget* pane = m_splitView->widget(index);
            if (delegate->splitViewCanCollapseSubview(m_splitView, pane)
                && delegate->splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(m_splitView, pane, divider)) {
                m_splitView->collapsePaneAtIndex(index, index == divider ? divider + 1 : divider);
                return;
            }
        }
    }

private:
    // QSplitter keeps an unused handle before pane 0, so the handle at index i + 1 is divider i.
    int dividerIndex() const { return m_splitView->indexOf(const_cast<ConstrainedHandle*>(this)) - 1; }
    bool isInEffectiveRect(QPointF point) const
    {
        SplitViewDelegate* delegate = m_splitView->delegate();
        if (!delegate || !delegate->implements(SplitViewDelegate::EffectiveRectForDrawnRect))
            return true;
        // A handle's geometry is already in split view coordinates, as the delegate's rectangles
        // are; the pressed point is in the handle's own and has to be mapped.
        const QRectF drawn(geometry());
        return delegate->splitViewEffectiveRectForDrawnRectOfDividerAtIndex(m_splitView, drawn, drawn, dividerIndex())
            .contains(mapTo(m_splitView, point));
    }

    SplitView* m_splitView;
    bool m_isDragging = false;
    double m_grabOffset = 0;
};

} // namespace

SplitView::SplitView(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
{
}

SplitView* SplitView::enclosingSplitView(const QWidget* view)
{
    for (QWidget* ancestor = view ? view->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* splitView = qobject_cast<SplitView*>(ancestor))
            return splitView;
    }
    return nullptr;
}

// QSplitter calls this when it needs a handle for a pane; the handle is a child of the split view,
// which deletes it.
QSplitterHandle* SplitView::createHandle()
{
    return new ConstrainedHandle(orientation(), this);
}

bool SplitView::isDividerHiddenAtIndex(int dividerIndex) const
{
    if (dividerIndex < 0 || dividerIndex + 1 >= count() || !m_delegate
        || !m_delegate->implements(SplitViewDelegate::ShouldHideDividerAtIndex))
        return false;
    // The delegate is asked only when a neighbour is collapsed, so a divider between two open
    // panes always shows.
    return (isSubviewCollapsed(widget(dividerIndex)) || isSubviewCollapsed(widget(dividerIndex + 1)))
        && m_delegate->splitViewShouldHideDividerAtIndex(const_cast<SplitView*>(this), dividerIndex);
}

bool SplitView::isSubviewCollapsed(const QWidget* subview) const
{
    const int index = indexOf(const_cast<QWidget*>(subview));
    // QSplitter also reports 0 for a hidden pane, so that counts as collapsed too. A widget that
    // is no pane here has index -1 and does not.
    return index >= 0 && sizes().value(index) == 0;
}

void SplitView::collapsePaneAtIndex(int index, int siblingIndex)
{
    if (index < 0 || index >= count() || siblingIndex < 0 || siblingIndex >= count() || index == siblingIndex
        || isSubviewCollapsed(widget(index)))
        return;
    // The sum stays the same, so the other panes are not rescaled: 200 and 300 become 0 and 500,
    // and 200 is remembered. The size is keyed by widget, so it still fits after panes change
    // places.
    QList<int> paneSizes = sizes();
    m_expandedSizes.insert(widget(index), paneSizes.at(index));
    paneSizes[siblingIndex] += paneSizes.at(index);
    paneSizes[index] = 0;
    setSizes(paneSizes);
}

void SplitView::expandPaneAtIndex(int index, int siblingIndex)
{
    if (index < 0 || index >= count() || siblingIndex < 0 || siblingIndex >= count() || index == siblingIndex
        || !isSubviewCollapsed(widget(index)))
        return;
    QList<int> paneSizes = sizes();
    // A pane with no remembered size, such as one dragged shut, takes half of its sibling: 500
    // becomes 250 and 250.
    const int size = m_expandedSizes.value(widget(index), paneSizes.at(siblingIndex) / 2);
    paneSizes[siblingIndex] = std::max(0, paneSizes.at(siblingIndex) - size);
    paneSizes[index] = size;
    m_expandedSizes.remove(widget(index));
    setSizes(paneSizes);
}

double SplitView::paneSizeAtIndex(int index) const
{
    return index >= 0 && index < count() ? sizes().at(index) : 0;
}

void SplitView::setPaneSizeAtIndex(double size, int index)
{
    if (index < 0 || index >= count() || count() < 2)
        return;
    const int sibling = index + 1 < count() ? index + 1 : index - 1;
    QList<int> paneSizes = sizes();
    // Only these two panes trade space, so the request is held between 0 and what they have
    // together. With panes of 100 and 300, asking 500 for the first gives 400 and 0.
    const int total = paneSizes.at(index) + paneSizes.at(sibling);
    const int wanted = std::clamp(int(std::lround(size)), 0, total);
    paneSizes[sibling] = total - wanted;
    paneSizes[index] = wanted;
    setSizes(paneSizes);
}

void SplitView::adjustSubviews()
{
    if (count() == 0)
        return;
    QList<int> paneSizes = sizes();
    const double available = std::max(0.0, along(QPointF(width(), height())) - dividerThickness() * (count() - 1));
    double total = 0;
    for (const int size : paneSizes)
        total += size;
    double placed = 0;
    for (int index = 0; index < count(); ++index) {
        const double share = total > 0 ? paneSizes.at(index) / total : 1.0 / count();
        // Each pane's end is rounded rather than its size, and the last pane ends exactly at the
        // available extent, so no pixel is lost. Three equal panes in 100 get 33, 33 and 34.
        const double end = index + 1 == count() ? available : std::round(placed + share * available);
        paneSizes[index] = int(end - placed);
        placed = end;
    }
    setSizes(paneSizes);
}

double SplitView::positionOfDividerAtIndex(int dividerIndex) const
{
    // Qt widens a thin handle for grabbing, so the pane's far edge tells where the divider starts.
    const QRect pane = widget(dividerIndex)->geometry();
    // QRect's right() and bottom() lie one pixel short of this edge, hence the sum. The index is
    // not checked here, nor in the two methods below; it must name a divider that exists.
    return isVertical() ? pane.x() + pane.width() : pane.y() + pane.height();
}

double SplitView::minPossiblePositionOfDividerAtIndex(int dividerIndex) const
{
    const QRect pane = widget(dividerIndex)->geometry();
    return isVertical() ? pane.x() : pane.y();
}

double SplitView::maxPossiblePositionOfDividerAtIndex(int dividerIndex) const
{
    const QRect pane = widget(dividerIndex + 1)->geometry();
    // The following pane is then squeezed to nothing and the divider still fits: if that pane ends
    // at 500 and the divider is 5 thick, the limit is 495.
    return (isVertical() ? pane.x() + pane.width() : pane.y() + pane.height()) - dividerThickness();
}

void SplitView::setPositionOfDividerAtIndex(double position, int dividerIndex)
{
    if (dividerIndex < 0 || dividerIndex + 1 >= count())
        return;
    // The delegate's own position comes first and the limits after it, so a position it snaps to
    // is still bounded.
    if (m_delegate && m_delegate->implements(SplitViewDelegate::ConstrainSplitPosition))
        position = m_delegate->splitViewConstrainSplitPositionOfSubviewAt(this, position, dividerIndex);
    double minimum = minPossiblePositionOfDividerAtIndex(dividerIndex);
    double maximum = maxPossiblePositionOfDividerAtIndex(dividerIndex);
    if (m_delegate && m_delegate->implements(SplitViewDelegate::ConstrainMinCoordinate))
        minimum = m_delegate->splitViewConstrainMinCoordinateOfSubviewAt(this, minimum, dividerIndex);
    if (m_delegate && m_delegate->implements(SplitViewDelegate::ConstrainMaxCoordinate))
        maximum = m_delegate->splitViewConstrainMaxCoordinateOfSubviewAt(this, maximum, dividerIndex);
    // std::clamp needs its lower bound not to exceed the upper, so the minimum wins when the
    // delegate's limits cross: 300 and 200 give 300.
    const double constrained = std::clamp(position, minimum, std::max(minimum, maximum));
    // moveSplitter counts handles, one ahead of dividers, and further respects the panes' own
    // minimum sizes.
    moveSplitter(int(std::lround(constrained)), dividerIndex + 1);
}

int SplitView::dividerIndexOfAdditionalEffectiveRectAt(QPointF point) const
{
    if (!m_delegate || !m_delegate->implements(SplitViewDelegate::AdditionalEffectiveRectOfDividerAtIndex))
        return -1;
    auto* self = const_cast<SplitView*>(this);
    // Where extra areas overlap, the divider with the lowest index wins.
    for (int divider = 0; divider + 1 < count(); ++divider) {
        if (m_delegate->splitViewAdditionalEffectiveRectOfDividerAtIndex(self, divider).contains(point))
            return divider;
    }
    return -1;
}

bool SplitView::beginAdditionalDividerDrag(QPointF point)
{
    // Stored before the test, so a press that misses also clears any earlier drag.
    m_draggedDivider = dividerIndexOfAdditionalEffectiveRectAt(point);
    if (m_draggedDivider < 0)
        return false;
    // Pressing at 207 with the divider at 200 keeps an offset of 7; moving to 257 then asks for
    // 250.
    m_grabOffset = along(point) - positionOfDividerAtIndex(m_draggedDivider);
    return true;
}

void SplitView::moveDividerDrag(QPointF point)
{
    if (m_draggedDivider >= 0)
        setPositionOfDividerAtIndex(along(point) - m_grabOffset, m_draggedDivider);
}

void SplitView::resizeEvent(QResizeEvent* event)
{
    if (m_delegate && m_delegate->implements(SplitViewDelegate::ResizeSubviewsWithOldSize)) {
        // The delegate lays the panes out instead of the splitter.
        QFrame::resizeEvent(event);
        m_delegate->splitViewResizeSubviewsWithOldSize(this, event->oldSize());
        return;
    }
    if (m_delegate && m_delegate->implements(SplitViewDelegate::ShouldAdjustSizeOfSubview)) {
        // Set before QSplitter lays the panes out, as it shares the change by stretch factor. The
        // delegate is asked on every resize, so a changed answer takes effect at the next one.
        for (int index = 0; index < count(); ++index)
            setStretchFactor(index, m_delegate->splitViewShouldAdjustSizeOfSubview(this, widget(index)) ? 1 : 0);
    }
    QSplitter::resizeEvent(event);
}
