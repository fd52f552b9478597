#pragma once

#include <QColor>
#include <QRectF>

#include <span>

class QPainter;

// Fills rectangles on bitmaps with anti-aliased edges the quick way: a rectangle given in device
// pixels is split into the pixels it covers wholly, filled with the colour, and the pixels along
// its edges, filled with the colour at the covered share of the pixel as alpha. The picture is
// that of an exact-area rasterization, which Qt's general outline rasterizer approximates in
// 1/256 pixel steps. Premultiplied and alpha-only bitmaps are written directly where that draws
// what the painter would; other devices get whole-pixel rectangles through the painter.
class PixelCoverage
{
public:
    // Fills each rectangle (device pixels) on the painter's device with the colour; the painter's
    // transform is left as it is, its clip and composition mode apply. The device must be a raster
    // device whose pixels are its coordinates (device pixel ratio 1). Rectangles that share a
    // pixel both blend into it.
    static void fillRects(QPainter& painter, std::span<const QRectF> deviceRects, const QColor& color);

    // One premultiplied colour drawn over another in source-over, rounded as the fills above.
    static QRgb sourceOver(QRgb source, QRgb destination);
};
