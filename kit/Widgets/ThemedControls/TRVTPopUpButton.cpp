/*
 * Gives a pop-up button a themed cell and keeps no look of its own: the setters fetch the cell
 * through themedCell() on each call and store the value there.
 */
#include "ThemedControls/TRVTPopUpButton.h"

TRVTPopUpButton::TRVTPopUpButton(QWidget* parent)
    : PopUpButton(parent)
{
}

std::shared_ptr<Cell> TRVTPopUpButton::cellClass() const
{
    return std::make_shared<TRVTPopUpButtonCell>();
}

// Null when the button holds another kind of cell or none; the setters then drop their value.
std::shared_ptr<TRVTPopUpButtonCell> TRVTPopUpButton::themedCell() const
{
    return std::dynamic_pointer_cast<TRVTPopUpButtonCell>(cell());
}

void TRVTPopUpButton::setThemeKey(const QString& key)
{
    if (const auto cell = themedCell())
        cell->setThemeKey(key);
}

void TRVTPopUpButton::setHighlightBackgroundMode(unsigned mode)
{
    if (const auto cell = themedCell())
        cell->setHighlightBackgroundMode(mode);
}

void TRVTPopUpButton::setBorderSideMask(unsigned mask)
{
    if (const auto cell = themedCell())
        cell->setBorderSideMask(mask);
}
