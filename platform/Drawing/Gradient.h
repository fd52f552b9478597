#pragma once

#include "KeyedArchiver/PlatformColor.h"

#include <QBrush>
#include <QGradientStops>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <vector>

class BezierPath;
class QPainter;

// A colour gradient with stops at locations from 0 to 1. Stops are immutable once made and every
// one is kept, two at one location included: such a pair draws a hard step. Gradients are shared
// through std::shared_ptr, so that cached ones can be told apart by identity.
class Gradient
{
public:
    struct ColorStop {
        PlatformColor color;
        double location = 0;
    };

    // Stops in the order given; locations are clamped to 0…1.
    explicit Gradient(std::vector<ColorStop> stops);
    // Evenly spaced colours: the first at 0, the last at 1.
    explicit Gradient(const std::vector<PlatformColor>& colors);

    static std::shared_ptr<const Gradient> gradientWithColorsAndLocations(std::vector<ColorStop> stops);
    static std::shared_ptr<const Gradient> gradientWithStartingColorEndingColor(const PlatformColor& startingColor,
                                                                                const PlatformColor& endingColor);

    int numberOfColorStops() const { return int(m_stops.size()); }
    const ColorStop& colorStopAtIndex(int index) const;
    const std::vector<ColorStop>& colorStops() const { return m_stops; }

    // Stops for QGradient, sorted by location. QGradient keeps one colour per position, so a stop at
    // a location already used moves to the next larger double (at 1.0 the earlier stop moves down).
    QGradientStops qtStops() const;

    // Fills the rectangle along an axis through its centre, at an angle in degrees in the painter's
    // user space (0 runs towards +x, 90 towards +y: upward in y-up drawing). Location 0 lies on the
    // rectangle's corner furthest back along the axis, 1 on the one furthest ahead.
    void drawInRect(QPainter& painter, const QRectF& rect, double angleDegrees) const;
    // The brush drawInRect fills with, for filling other shapes over that rectangle.
    QBrush brushForRect(const QRectF& rect, double angleDegrees) const;
    // Fills the path's bounds the same way, clipped to the path.
    void drawInBezierPath(QPainter& painter, const BezierPath& path, double angleDegrees) const;
    // A radial fill: location 0 at the relative centre ((0, 0) the rectangle's centre, ±1 its edges),
    // location 1 on the circle around the rectangle's centre through its corners.
    void drawInRectRelativeCenterPosition(QPainter& painter, const QRectF& rect, QPointF relativeCenterPosition) const;

private:
    std::vector<ColorStop> m_stops;
};
