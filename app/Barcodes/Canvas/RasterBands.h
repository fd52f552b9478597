#pragma once

#include <QColor>
#include <QRectF>

#include <span>

class QGlyphRun;
class QPainter;

// Draws rows of bars and glyphs across a wide bitmap in vertical bands of the device: each band is
// clipped to itself and gets only the shapes that reach into it. Qt's anti-aliasing rasterizer
// keeps the cells of a pixel row in a list that it walks for every cell it adds, so one path of
// thousands of bars or glyphs in a row takes time in the square of their number, where a band
// holds a few dozen. Every pixel comes out as one pass draws it: the rasterizer sums each row's
// coverage in exact integers, to which a closed outline wholly to the left of a pixel adds
// nothing, and glyphs drawn from the glyph cache are blended one by one either way.
//
// Elsewhere (other paint engines, a clip of the caller's, a device pixel ratio other than 1, a
// device no wider than one band) and for a row of few shapes, which one pass draws quickly anyway,
// everything is drawn in one pass, as Qt would.
class RasterBands
{
public:
    struct Settings
    {
        // Narrow enough that a band's path is short (about a hundred bars a pixel wide, a few
        // caption glyphs at print resolution), wide enough that the glyphs drawn again at band
        // edges cost little.
        int bandWidth = 256;
        // Rows of no more shapes are drawn in one pass: a caption or the bars of a symbol of
        // usual length, which bands would only slow down.
        qsizetype mostShapesInOnePass = 32;
    };

    // The rectangles (painter coordinates) as one path, winding fill.
    static void fillRects(QPainter& painter, std::span<const QRectF> rects, const QColor& color,
                          const Settings& settings);
    // QPainter::drawGlyphRun() at the painter's origin.
    static void drawGlyphRun(QPainter& painter, const QGlyphRun& run, const Settings& settings);
};
