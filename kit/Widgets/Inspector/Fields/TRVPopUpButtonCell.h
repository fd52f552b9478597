#pragma once

#include "Controls/PopUpButtonCell.h"

// The cell of the borderless label pop-up: its title sits a little further left and wider than
// the platform's, so that a right-aligned label ends where the label column ends.
class TRVPopUpButtonCell : public PopUpButtonCell
{
public:
    std::shared_ptr<Cell> copy() const override { return std::make_shared<TRVPopUpButtonCell>(*this); }
    QRectF titleRectForBounds(const QRectF& bounds) const override;
};
