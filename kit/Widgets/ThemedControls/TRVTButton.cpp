/*
 * Gives the button a TRVTButtonCell as its cell and passes the theme key, background modes and
 * border sides on to it; the button keeps none of these values itself.
 */
#include "ThemedControls/TRVTButton.h"

TRVTButton::TRVTButton(QWidget* parent)
    : Button(parent)
{
}

std::shared_ptr<Cell> TRVTButton::cellClass() const
{
    return std::make_shared<TRVTButtonCell>();
}

std::shared_ptr<TRVTButtonCell> TRVTButton::themedCell() const
{
    // Null when the current cell is of another class, and the setters then drop their value
    // silently.
    return std::dynamic_pointer_cast<TRVTButtonCell>(cell());
}

void TRVTButton::setThemeKey(const QString& key)
{
    if (const auto cell = themedCell())
        cell->setThemeKey(key);
}

void TRVTButton::setHighlightBackgroundMode(unsigned mode)
{
    if (const auto cell = themedCell())
        cell->setHighlightBackgroundMode(mode);
}

void TRVTButton::setStateBackgroundMode(unsigned mode)
{
    if (const auto cell = themedCell())
        cell->setStateBackgroundMode(mode);
}

void TRVTButton::setBorderSideMask(unsigned mask)
{
    if (const auto cell = themedCell())
        cell->setBorderSideMask(mask);
}
