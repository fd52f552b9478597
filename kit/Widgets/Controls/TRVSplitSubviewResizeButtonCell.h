#pragma once

#include "Controls/ButtonCell.h"

class SplitPane;

// The cell of the pane resize grip. It tracks a drag itself: each drag step resizes the enclosing
// pane of the platform split view by its horizontal distance (growing the pane for a grip at the
// pane's right edge, image position 3, shrinking it otherwise), within the pane's limits;
// dragging below the minimum collapses a pane that may collapse and ends the drag.
class TRVSplitSubviewResizeButtonCell : public ButtonCell
{
public:
    // Momentary change, image at the right, small square bezel, no title, highlighted by contents,
    // with the "TRVSplitSubviewResizeButtonResizeImage" artwork.
    TRVSplitSubviewResizeButtonCell();

    std::shared_ptr<Cell> copy() const override { return std::make_shared<TRVSplitSubviewResizeButtonCell>(*this); }

    // The first ancestor of the view whose class is exactly the split view's pane class.
    static SplitPane* enclosingPane(const QWidget* view);

    // A drag begins at a press in the control view; each step passes its horizontal distance and
    // answers whether the drag goes on. Without a pane the drag is tracked and changes nothing.
    void beginTracking(QWidget* controlView);
    bool continueTracking(double deltaX);
    void endTracking();
    bool isTracking() const { return m_isTracking; }

private:
    bool m_isTracking = false;
    SplitPane* m_pane = nullptr;
};
