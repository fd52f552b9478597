#pragma once

#include "Controls/ButtonCell.h"

// A button cell that acts at the mouse-down: the action goes out the moment the button is pressed,
// without waiting for the release, so that its target can show a menu under the pointer. It does
// so in any button that shows it.
class TRVNewContextMenuButtonCell : public ButtonCell
{
public:
    std::shared_ptr<Cell> copy() const override { return std::make_shared<TRVNewContextMenuButtonCell>(*this); }

    // Sends the action at once and answers true: no tracking, the release does nothing more.
    bool trackMouse(const QMouseEvent& event, const QRectF& cellFrame, Control& controlView) override;
};
