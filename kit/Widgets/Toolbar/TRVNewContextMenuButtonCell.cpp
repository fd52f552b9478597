/*
 * Replaces mouse tracking with sending the control's action at once, ignoring event and frame.
 */
#include "Toolbar/TRVNewContextMenuButtonCell.h"

#include "Controls/Control.h"

bool TRVNewContextMenuButtonCell::trackMouse(const QMouseEvent& event, const QRectF& cellFrame, Control& controlView)
{
    Q_UNUSED(event)
    Q_UNUSED(cellFrame)
    controlView.sendAction();
    return true;
}
