#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>

// Tinted, darkened and resized copies of bitmaps, and two drawing shorthands. An image's size in points
// is its pixel size divided by its device pixel ratio. A null image stands for "no image".
namespace TRVNSImage_Extension {

// A copy in which every pixel takes the colour with source-atop compositing: with an opaque colour each
// pixel becomes the colour at its own opacity.
QImage bwTintedImageWithColor(const QImage& image, const QColor& color);
// Makes the size in points equal to the pixel size (device pixel ratio 1); a null image stays as it is.
QImage& normalizeSize(QImage& image);
// A new bitmap of the image's size in points (whole points), red, green, blue and, when the image has
// alpha, premultiplied alpha last, one byte each. Every colour byte is lowered by 256 - 255 c for the
// colour's component c (to no less than 0), alpha bytes are kept. Each bitmap is read and written in its
// own layout, whatever the source's format, row length or pixel density. A null image gives a null image.
QImage darkenedImageWithColor(const QImage& image, const QColor& color);
// The image drawn with copy compositing into a new premultiplied 32-bit ARGB bitmap of its size in whole
// points. Safe on any thread.
QImage imageRefCopy(const QImage& image);
// Draws the whole image with its top-left corner at the point, in points, with the compositing operation
// and the fraction as opacity; the painter's state is the same afterwards.
void drawAtPointOperation(const QImage& image, QPainter& painter, QPointF point, QPainter::CompositionMode operation);
void drawAtPointOperationFraction(const QImage& image, QPainter& painter, QPointF point,
                                  QPainter::CompositionMode operation, double fraction);

} // namespace TRVNSImage_Extension
