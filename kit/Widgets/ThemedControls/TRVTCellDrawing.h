#pragma once

#include "Controls/ButtonCell.h"
#include "Themes/TRVTheme.h"

#include <QImage>
#include <QRectF>

class QPainter;

// What the themed button and pop-up button cells draw alike: the image rectangle of an image-only
// borderless cell, the pressed background, and the one-point side lines.
namespace TRVTCellDrawing {

// How a pressed cell paints its background.
enum HighlightBackgroundMode : unsigned { HighlightFill = 0, HighlightGlow = 1, HighlightGradient = 2 };
// Sides of the border-side mask (top and bottom as the control shows them, y down).
enum BorderSide : unsigned { BorderSideLeft = 1, BorderSideRight = 2, BorderSideTop = 4, BorderSideBottom = 8 };

// Disabled (1) and pressed (4): the bits the themed cells set themselves.
unsigned stateMask(const Cell& cell);

// An image-only borderless cell keeps the middle of its bounds: 1/3.5 of each side is left out
// when it glows while pressed, else 1/7. Nothing for any other cell.
std::optional<QRectF> imageOnlyRect(const ButtonCell& cell, const QRectF& bounds, unsigned highlightBackgroundMode);

// Draws the image whole into the rectangle, source-over, fully opaque.
void drawImageDirectly(QPainter& painter, const QImage& image, const QRectF& rect);

// The pressed background in the frame by the mode: the theme's fill over what is already painted,
// a glow of the fill colour around the image, or the theme's gradient. `drawImage` draws the image
// into a rectangle the way the cell does.
void drawHighlightedBackground(QPainter& painter, const TRVTheme& theme, unsigned mask, const QRectF& frame,
                               const ButtonCell& cell, unsigned highlightBackgroundMode, const QImage& image,
                               const std::function<void(QPainter&, const QRectF&)>& drawImage);

// The theme's side-line gradient in a one-point strip per side of the mask, taken from the drawing
// rectangle and kept two points off the corners.
void drawBorderSides(QPainter& painter, const TRVTheme& theme, unsigned mask, const QRectF& drawingRect,
                     unsigned borderSideMask);

} // namespace TRVTCellDrawing
