#pragma once

#include <QColor>

class QPainter;
class QRectF;

// The colours the grid's views share, and their one way of filling that copies rather than blends.
namespace TRVTableGridPalette {

// The accent colour of selections: the application palette's highlight.
QColor selectionColor();
// The selection colour as a grey of the same lightness, shown while the grid has no focus.
QColor inactiveSelectionColor();
// Copies the colour into the rectangle, alpha included, instead of blending it over what lies below.
void copyFill(QPainter& painter, const QRectF& rect, const QColor& color);

} // namespace TRVTableGridPalette
