#pragma once

#include "Controls/PopUpButton.h"

// The pop-up a field offers to choose among its labels; it draws with TRVPopUpButtonCell.
class TRVPopUpButton : public PopUpButton
{
    Q_OBJECT

public:
    explicit TRVPopUpButton(QWidget* parent = nullptr);

protected:
    std::shared_ptr<Cell> cellClass() const override;
};
