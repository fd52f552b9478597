#include "TableGrid/TRVTableGridPalette.h"

#include <QGuiApplication>
#include <QPalette>

namespace TRVTableGridPalette {

QColor selectionColor()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

QColor inactiveSelectionColor()
{
    const QColor color = selectionColor();
    // Luma weights of ITU-R BT.601.
    const double white = 0.299 * color.redF() + 0.587 * color.greenF() + 0.114 * color.blueF();
    return QColor::fromRgbF(white, white, white, color.alphaF());
}

} // namespace TRVTableGridPalette
