#pragma once

#include "Controls/ButtonCell.h"

// A button cell that acts at the mouse-down: the action goes out the moment the button is pressed,
// without waiting for the release, so that its target can show a menu under the pointer.
class TRVNewContextMenuButtonCell : public ButtonCell
{
public:
    std::shared_ptr<Cell> copy() const override { return std::make_shared<TRVNewContextMenuButtonCell>(*this); }
};
