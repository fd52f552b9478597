/*
 * Derives the grid's selection colours from the application palette at each call, and fills
 * rectangles by replacing pixels.
 */
#include "TableGrid/TRVTableGridPalette.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace TRVTableGridPalette {

QColor selectionColor()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

// Pure red gives a grey level of 0.299; the weights add up to 1, so white stays white. Alpha is
// kept.
QColor inactiveSelectionColor()
{
    const QColor color = selectionColor();
    // Luma weights of ITU-R BT.601.
    const double white = 0.299 * color.redF() + 0.587 * color.greenF() + 0.114 * color.blueF();
    return QColor::fromRgbF(white, white, white, color.alphaF());
}

void copyFill(QPainter& painter, const QRectF& rect, const QColor& color)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect, color);
    painter.restore();
}

} // namespace TRVTableGridPalette
