#include "SplitView/TRVSplitView.h"

#include "SplitView/TRVSplitSubview.h"

#include <QMouseEvent>
#include <QSplitterHandle>

#include <algorithm>
#include <cmath>

namespace {

// A divider dragged within the limits the split view's delegate sets.
class ConstrainedHandle : public QSplitterHandle
{
public:
    ConstrainedHandle(Qt::Orientation orientation, TRVSplitView* splitView)
        : QSplitterHandle(orientation, splitView), m_splitView(splitView)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!isDividerHidden())
            QSplitterHandle::paintEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || isDividerHidden())
            return;
        m_isDragging = true;
        m_grabOffset = along(event->position());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_isDragging)
            return;
        const QPointF inSplitView = mapTo(m_splitView, event->position());
        m_splitView->setPositionOfDividerAtIndex(along(inSplitView) - m_grabOffset, m_splitView->indexOf(this) - 1);
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_isDragging = false; }

private:
    bool isDividerHidden() const
    {
        return m_splitView->isDividerHiddenAtIndex(m_splitView->indexOf(const_cast<ConstrainedHandle*>(this)) - 1);
    }
    double along(QPointF point) const { return orientation() == Qt::Horizontal ? point.x() : point.y(); }

    TRVSplitView* m_splitView;
    bool m_isDragging = false;
    double m_grabOffset = 0;
};

} // namespace

TRVSplitView::TRVSplitView(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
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

QSplitterHandle* TRVSplitView::createHandle()
{
    return new ConstrainedHandle(orientation(), this);
}

// Without a sibling to expand a pane gives its space to the following one; the last pane then
// has none to give it to: -1.
int TRVSplitView::siblingIndexTakingSpace(int subviewIndex) const
{
    const auto* subview = qobject_cast<const TRVSplitSubview*>(widget(subviewIndex));
    const TRVSplitSubview* sibling = subview ? subview->splitSubviewToExpand() : nullptr;
    if (sibling)
        return indexOf(const_cast<TRVSplitSubview*>(sibling));
    return subviewIndex + 1 < count() ? subviewIndex + 1 : -1;
}

bool TRVSplitView::delegateRefusesCollapsing(TRVSplitSubview* subview)
{
    return m_delegate && m_delegate->implementedQuestions().testFlag(TRVSplitViewDelegate::CanCollapseSubview)
        && !m_delegate->splitViewCanCollapseSubview(this, subview);
}

void TRVSplitView::collapseSubview(TRVSplitSubview* subview)
{
    const int index = indexOf(subview);
    if (index < 0 || delegateRefusesCollapsing(subview) || isSubviewCollapsed(subview))
        return;
    const int sibling = siblingIndexTakingSpace(index);
    if (sibling < 0)
        return;
    QList<int> paneSizes = sizes();
    m_expandedSizes.insert(subview, paneSizes.at(index));
    paneSizes[sibling] += paneSizes.at(index);
    paneSizes[index] = 0;
    setSizes(paneSizes);
}

void TRVSplitView::expandSubview(TRVSplitSubview* subview)
{
    const int index = indexOf(subview);
    if (index < 0 || delegateRefusesCollapsing(subview) || !isSubviewCollapsed(subview))
        return;
    const int sibling = siblingIndexTakingSpace(index);
    if (sibling < 0)
        return;
    QList<int> paneSizes = sizes();
    const int size = m_expandedSizes.value(subview, paneSizes.at(sibling) / 2);
    paneSizes[sibling] = std::max(0, paneSizes.at(sibling) - size);
    paneSizes[index] = size;
    m_expandedSizes.remove(subview);
    setSizes(paneSizes);
}

bool TRVSplitView::isDividerHiddenAtIndex(int dividerIndex) const
{
    if (dividerIndex < 0 || dividerIndex + 1 >= count() || !m_delegate
        || !m_delegate->implementedQuestions().testFlag(TRVSplitViewDelegate::ShouldHideDividerAtIndex))
        return false;
    return (isSubviewCollapsed(widget(dividerIndex)) || isSubviewCollapsed(widget(dividerIndex + 1)))
        && m_delegate->splitViewShouldHideDividerAtIndex(const_cast<TRVSplitView*>(this), dividerIndex);
}

bool TRVSplitView::isSubviewCollapsed(const QWidget* subview) const
{
    const int index = indexOf(const_cast<QWidget*>(subview));
    return index >= 0 && sizes().value(index) == 0;
}

double TRVSplitView::positionOfDividerAtIndex(int dividerIndex) const
{
    // Qt widens a thin handle for grabbing, so the pane's far edge tells where the divider starts.
    const QRect pane = widget(dividerIndex)->geometry();
    return isVertical() ? pane.x() + pane.width() : pane.y() + pane.height();
}

double TRVSplitView::minPossiblePositionOfDividerAtIndex(int dividerIndex) const
{
    const QRect pane = widget(dividerIndex)->geometry();
    return isVertical() ? pane.x() : pane.y();
}

double TRVSplitView::maxPossiblePositionOfDividerAtIndex(int dividerIndex) const
{
    const QRect pane = widget(dividerIndex + 1)->geometry();
    return (isVertical() ? pane.x() + pane.width() : pane.y() + pane.height()) - dividerThickness();
}

void TRVSplitView::setPositionOfDividerAtIndex(double position, int dividerIndex)
{
    if (dividerIndex < 0 || dividerIndex + 1 >= count())
        return;
    double minimum = minPossiblePositionOfDividerAtIndex(dividerIndex);
    double maximum = maxPossiblePositionOfDividerAtIndex(dividerIndex);
    if (m_delegate && m_delegate->implementedQuestions().testFlag(TRVSplitViewDelegate::ConstrainMinCoordinate))
        minimum = m_delegate->splitViewConstrainMinCoordinateOfSubviewAt(this, minimum, dividerIndex);
    if (m_delegate && m_delegate->implementedQuestions().testFlag(TRVSplitViewDelegate::ConstrainMaxCoordinate))
        maximum = m_delegate->splitViewConstrainMaxCoordinateOfSubviewAt(this, maximum, dividerIndex);
    const double constrained = std::clamp(position, minimum, std::max(minimum, maximum));
    moveSplitter(int(std::lround(constrained)), dividerIndex + 1);
}

int TRVSplitView::dividerIndexOfAdditionalEffectiveRectAt(QPointF point) const
{
    if (!m_delegate
        || !m_delegate->implementedQuestions().testFlag(TRVSplitViewDelegate::AdditionalEffectiveRectOfDividerAtIndex))
        return -1;
    auto* self = const_cast<TRVSplitView*>(this);
    for (int divider = 0; divider + 1 < count(); ++divider) {
        if (m_delegate->splitViewAdditionalEffectiveRectOfDividerAtIndex(self, divider).contains(point))
            return divider;
    }
    return -1;
}

void TRVSplitView::resizeEvent(QResizeEvent* event)
{
    if (m_delegate && m_delegate->implementedQuestions().testFlag(TRVSplitViewDelegate::ShouldAdjustSizeOfSubview)) {
        for (int index = 0; index < count(); ++index)
            setStretchFactor(index, m_delegate->splitViewShouldAdjustSizeOfSubview(this, widget(index)) ? 1 : 0);
    }
    QSplitter::resizeEvent(event);
}
