#pragma once

#include "Controls/ButtonCell.h"
#include "Controls/Control.h"

// A push button, check box or radio button drawn by its button cell; a click moves the cell's
// state on when its type shows state.
class Button : public Control
{
    Q_OBJECT

public:
    explicit Button(QWidget* parent = nullptr);

    std::shared_ptr<ButtonCell> buttonCell() const;
    QSize sizeHint() const override;

protected:
    std::shared_ptr<Cell> cellClass() const override;
    bool performClick(QPointF point) override;
};
