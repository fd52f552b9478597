#pragma once

#include "KeyedArchiver/PlatformColor.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QWidget;

// Colour conveniences of the themed and bar controls, beside the blends of the foundation's part
// of this namespace.
namespace TRVNSColorExtension {

// The same colour in the same colour space with another alpha.
PlatformColor colorWithAlphaComponent(const PlatformColor& color, double alpha);
// The colour with its alpha halved.
PlatformColor disabledColor(const PlatformColor& color);
// Only an alpha of exactly 0 is transparent.
bool isTransparent(const PlatformColor& color);
// The colour as sRGB, for drawing code that takes plain colours.
QColor CGColor(const PlatformColor& color);
// A swatch of the size in pixels: the colour (transparent pixels for a transparent colour) in a
// black one-pixel frame; a transparent colour also shows a black diagonal cross.
QImage colorImageWithSize(const PlatformColor& color, QSizeF size);

// Strokes a line exactly one device pixel thick in the colour, whatever the scale: `position`
// device pixels in from the rectangle's minimum-y edge (horizontal) or minimum-x edge (vertical),
// as the painter's user space has them, running along the rectangle with `inset` device pixels
// left out at both ends. The rectangle is first grown to whole device pixels. `flip` counts the
// position from the opposite edge. The view names the widget being painted; without one nothing
// is drawn.
void bwDrawPixelThickLineAtPosition(QPainter& painter, const PlatformColor& color, int position, int inset,
                                    const QRectF& rect, const QWidget* view, bool horizontal, bool flip);

} // namespace TRVNSColorExtension
