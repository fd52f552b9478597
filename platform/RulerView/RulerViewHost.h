#pragma once

#include <Qt>

// What a ruler asks of the scroll area it sits on: how far the content is zoomed. A scroll area
// that carries rulers implements it; without it the ruler counts one point a pixel.
class RulerViewHost
{
public:
    virtual ~RulerViewHost() = default;
    // Pixels per point of the document along that axis.
    virtual double rulerViewScale(Qt::Orientation orientation) const = 0;
};
