#pragma once

#include "KeyedArchiver/PlatformColor.h"

#include <QSizeF>

#include <functional>

class QPainter;

// A drop shadow: its colour, its offset and its blur radius in user units. The offset keeps y up
// whatever the drawing's own orientation, so a negative height always falls below the content.
struct Shadow {
    PlatformColor shadowColor = PlatformColor::white(0, 1.0 / 3);
    QSizeF shadowOffset;
    double shadowBlurRadius = 0;
};

// Draws content and its shadow: the content is painted into an offscreen layer of the painter's
// device, the layer's coverage is tinted with the shadow colour, blurred, and composited at the
// offset, then the content goes on top. The painter's state is the same afterwards.
void drawWithShadow(QPainter& painter, const Shadow& shadow, const std::function<void(QPainter&)>& content);
