#pragma once

#include <QColor>

// The colours the grid's views share.
namespace TRVTableGridPalette {

// The accent colour of selections: the application palette's highlight.
QColor selectionColor();
// The selection colour as a grey of the same lightness, shown while the grid has no focus.
QColor inactiveSelectionColor();

} // namespace TRVTableGridPalette
