/*
 * Tracks a click from press to release by segment index. startTracking() stores the segment under
 * the press, and performClick() passes it to the cell only if the release is over the same one, so
 * startTracking() must run first.
 */
#include "Controls/SegmentedControl.h"

SegmentedControl::SegmentedControl(QWidget* parent)
    : Control(parent)
{
}

std::shared_ptr<SegmentedCell> SegmentedControl::segmentedCell() const
{
    return std::dynamic_pointer_cast<SegmentedCell>(cell());
}

std::shared_ptr<Cell> SegmentedControl::cellClass() const
{
    return std::make_shared<SegmentedCell>();
}

bool SegmentedControl::startTracking(QPointF point)
{
    const std::shared_ptr<SegmentedCell> segmented = segmentedCell();
    m_pressedSegment = segmented ? segmented->segmentAtPoint(point, rect()) : -1;
    // A press outside the segments stores -1 and is refused here, before the cell is asked for a
    // segment at that index.
    return m_pressedSegment >= 0 && segmented->segment(m_pressedSegment).isEnabled;
}

bool SegmentedControl::performClick(QPointF point)
{
    const std::shared_ptr<SegmentedCell> segmented = segmentedCell();
    // The click counts for the segment it began on, released over that segment.
    if (segmented->segmentAtPoint(point, rect()) != m_pressedSegment)
        return false;
    const bool isClicked = segmented->clickSegment(m_pressedSegment);
    update();
    return isClicked;
}
