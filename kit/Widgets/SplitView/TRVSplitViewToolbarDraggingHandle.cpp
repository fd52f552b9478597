/*
 * Draws a grip of three short lines and moves a split view's divider when the grip is dragged. A
 * press looks up the divider whose extra drag area holds the pointer and notes how far from the
 * divider it was grabbed; the moves keep that distance, and the release forgets the divider. Event
 * positions are mapped into the enclosing split view, whose coordinates the divider calls take.
 */
#include "SplitView/TRVSplitViewToolbarDraggingHandle.h"

#include "SplitView/TRVSplitView.h"
#include "Drawing/Gradient.h"
#include "TRVNSColor_Extension.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

constexpr double inactiveHighlightLevel = 0.42;

QColor handleGrey(double level, bool isActive)
{
    const QColor color = QColor::fromRgbF(float(level), float(level), float(level));
    return isActive ? color : TRVNSColorExtension::highlightWithLevel(color, inactiveHighlightLevel);
}

} // namespace

TRVSplitViewToolbarDraggingHandle::TRVSplitViewToolbarDraggingHandle(QWidget* parent)
    : QWidget(parent)
{
    // Moves must arrive with no button down too, or the cursor could not change over the drag
    // area.
    setMouseTracking(true);
}

void TRVSplitViewToolbarDraggingHandle::setVertical(bool vertical)
{
    m_isVertical = vertical;
    update();
}

void TRVSplitViewToolbarDraggingHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool isActive = window()->isActiveWindow();
    const QRectF bounds(rect());
    for (int line = 0; line < numberOfLines; ++line) {
        QRectF rect;
        double angleDegrees = 270;   // from the bottom edge up in the handle's y-down space
        if (m_isVertical) {
            // Counted from the right edge: in a grip 20 points wide the lines stand at x 14, 10
            // and 6.
            rect = QRectF(bounds.right() - (6 + lineDistance * line), bounds.top() + 3, lineWidth, bounds.height() - 6);
        } else {
            // Centres the group of lines: at height 22 this is (23 - (3 + 8)) / 2 = 6, so they lie
            // at y 6, 10 and 14.
            const double top = std::ceil((bounds.height() + 1 - (numberOfLines * lineWidth + 2 * lineDistance)) / 2);
            rect = QRectF(bounds.left() + 5, bounds.top() + top + lineDistance * line, bounds.width() - 10, lineWidth);
            // Along the diagonal from the bottom-left corner to the top-right one.
            angleDegrees = std::atan2(-rect.height(), rect.width()) * 180 / std::numbers::pi;
        }
        Gradient({{PlatformColor::fromColor(handleGrey(0.73, isActive)), 0}, {PlatformColor::fromColor(handleGrey(0.22, isActive)), 0.4},
                  {PlatformColor::fromColor(handleGrey(0.73, isActive)), 1}})
            .drawInRect(painter, rect, angleDegrees);
    }
}

double TRVSplitViewToolbarDraggingHandle::alongSplitAxis(QPointF pointInSplitView) const
{
    return m_isVertical ? pointInSplitView.x() : pointInSplitView.y();
}

void TRVSplitViewToolbarDraggingHandle::mousePressEvent(QMouseEvent* event)
{
    TRVSplitView* splitView = TRVSplitView::enclosingTRVSplitView(this);
    const QPointF point = splitView ? mapTo(splitView, event->position()) : QPointF();
    m_draggedDivider = splitView && event->button() == Qt::LeftButton ? splitView->dividerIndexOfAdditionalEffectiveRectAt(point) : -1;
    // With no divider the base class ignores the press, so that it goes on to the parent.
    if (m_draggedDivider < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Keeps the divider from jumping to the pointer: grabbed at 205 with the divider at 200, a
    // move to 230 puts it at 225.
    m_grabOffset = alongSplitAxis(point) - splitView->positionOfDividerAtIndex(m_draggedDivider);
}

void TRVSplitViewToolbarDraggingHandle::mouseMoveEvent(QMouseEvent* event)
{
    TRVSplitView* splitView = TRVSplitView::enclosingTRVSplitView(this);
    if (!splitView)
        return;
    const QPointF point = mapTo(splitView, event->position());
    if (m_draggedDivider >= 0) {
        splitView->setPositionOfDividerAtIndex(alongSplitAxis(point) - m_grabOffset, m_draggedDivider);
        return;
    }
    const bool overDragArea = splitView->dividerIndexOfAdditionalEffectiveRectAt(point) >= 0;
    if (!overDragArea)
        unsetCursor();
    else
        setCursor(splitView->isVertical() ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void TRVSplitViewToolbarDraggingHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_draggedDivider < 0)
        QWidget::mouseReleaseEvent(event);
    m_draggedDivider = -1;
}
