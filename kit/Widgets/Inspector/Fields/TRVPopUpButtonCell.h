#pragma once

#include "Controls/PopUpButtonCell.h"

// The cell of the borderless label pop-up: its title sits a little further left and wider than
// the platform's, so that a right-aligned label ends where the label column ends. Borderless, it
// draws no combo box: only its title, aligned in its title rectangle, and its arrow where the
// arrow position puts it.
class TRVPopUpButtonCell : public PopUpButtonCell
{
public:
    std::shared_ptr<Cell> copy() const override { return std::make_shared<TRVPopUpButtonCell>(*this); }
    QRectF titleRectForBounds(const QRectF& bounds) const override;
    void drawBorderAndBackgroundWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const override;
    void drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const override;
    BackgroundStyle interiorBackgroundStyle() const override;
};
