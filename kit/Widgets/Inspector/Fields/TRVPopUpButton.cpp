/*
 * Builds a fresh cell on every call, so two pop-ups share no cell state.
 */
#include "Inspector/Fields/TRVPopUpButton.h"

#include "Inspector/Fields/TRVPopUpButtonCell.h"

TRVPopUpButton::TRVPopUpButton(QWidget* parent)
    : PopUpButton(parent)
{
}

std::shared_ptr<Cell> TRVPopUpButton::cellClass() const
{
    return std::make_shared<TRVPopUpButtonCell>();
}
