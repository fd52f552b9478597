/*
 * Places and opens the menu of a pop-up button. The position is worked out in window coordinates
 * and turned into screen coordinates only when the menu is shown.
 */
#include "Toolbar/TRVDelayedPopUpButtonCell.h"

#include <QMenu>
#include <QWidget>

TRVDelayedPopUpButtonCell::TRVDelayedPopUpButtonCell()
{
    setControlSize(RegularControlSize);
}

QPointF TRVDelayedPopUpButtonCell::menuPositionForFrameInView(const QRectF& cellFrame, const QWidget* controlView) const
{
    const QPointF origin = controlView
        ? QPointF(controlView->mapTo(controlView->window(), QPoint(0, 0))) + cellFrame.topLeft()
        : cellFrame.topLeft();
    // A 32-point-high frame at (10, 4) in the window gives (11, 41.5), which is rounded to (11,
    // 42) for the popup.
    return origin + QPointF(1, cellFrame.height() + 5.5);
}

void TRVDelayedPopUpButtonCell::showMenuForControlViewCellFrame(QWidget* controlView, const QRectF& cellFrame) const
{
    // The guarded pointer is null once the menu's owner has deleted it.
    if (!m_menu || !controlView)
        return;
    const QPointF position = menuPositionForFrameInView(cellFrame, controlView);
    m_menu->popup(controlView->window()->mapToGlobal(position.toPoint()));
}
