/*
 * Holds colour stops and paints them as linear or radial fills through QGradient. The constructors
 * bring locations into 0 to 1, and qtStops() turns the stored stops into the strictly increasing
 * list that both kinds of fill use. Linear fills all go through brushForRect, so a shape filled
 * with that brush matches the plain rectangle.
 */
#include "Drawing/Gradient.h"

#include "BezierPath/BezierPath.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

Gradient::Gradient(std::vector<ColorStop> stops)
    : m_stops(std::move(stops))
{
    // NaN would pass through std::clamp unchanged, so non-finite locations are caught first. They
    // become 0, positive infinity included.
    for (ColorStop& stop : m_stops)
        stop.location = std::isfinite(stop.location) ? std::clamp(stop.location, 0.0, 1.0) : 0.0;
}

Gradient::Gradient(const std::vector<PlatformColor>& colors)
{
    const int count = int(colors.size());
    // Three colours land at 0, 0.5 and 1. A single colour is treated apart because i / (count - 1)
    // would be 0 / 0.
    for (int i = 0; i < count; ++i)
        m_stops.push_back({colors[size_t(i)], count == 1 ? 0.0 : double(i) / (count - 1)});
}

std::shared_ptr<const Gradient> Gradient::gradientWithColorsAndLocations(std::vector<ColorStop> stops)
{
    return std::make_shared<const Gradient>(std::move(stops));
}

std::shared_ptr<const Gradient> Gradient::gradientWithStartingColorEndingColor(const PlatformColor& startingColor,
                                                                               const PlatformColor& endingColor)
{
    return std::make_shared<const Gradient>(std::vector<ColorStop> {{startingColor, 0.0}, {endingColor, 1.0}});
}

const Gradient::ColorStop& Gradient::colorStopAtIndex(int index) const
{
    Q_ASSERT(index >= 0 && index < numberOfColorStops());
    return m_stops[size_t(index)];
}

QGradientStops Gradient::qtStops() const
{
    std::vector<ColorStop> sorted = m_stops;
    // The sort must be stable: the given order of two stops at one location decides which colour
    // lies on which side of the hard step.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ColorStop& a, const ColorStop& b) { return a.location < b.location; });
    QGradientStops stops;
    for (const ColorStop& stop : sorted) {
        double location = stop.location;
        // Less-than matters as well as equal: with three stops at 0.5 the second has already moved
        // just above 0.5, so the third compares lower than it.
        if (!stops.isEmpty() && location <= stops.last().first) {
            location = std::nextafter(stops.last().first, 1.0);
            if (stops.last().first >= 1.0) {
                // No room above 1: push the earlier stops down instead, each below its successor.
                location = 1.0;
                double below = 1.0;
                // For three stops at 1.0 the third pushes the second to the next double below 1,
                // which in turn pushes the first one double lower. The loop ends at the first stop
                // that already lies below its successor.
                for (qsizetype i = stops.size() - 1; i >= 0 && stops[i].first >= below; --i) {
                    below = std::nextafter(below, 0.0);
                    stops[i].first = below;
                }
            }
        }
        stops.append({location, stop.color.color()});
    }
    return stops;
}

void Gradient::drawInRect(QPainter& painter, const QRectF& rect, double angleDegrees) const
{
    // QGradient falls back to black and white when it has no stops, so an empty gradient must
    // return before painting.
    if (m_stops.empty() || rect.isEmpty())
        return;
    painter.fillRect(rect, brushForRect(rect, angleDegrees));
}

QBrush Gradient::brushForRect(const QRectF& rect, double angleDegrees) const
{
    const double radians = angleDegrees * std::numbers::pi / 180;
    const QPointF direction(std::cos(radians), std::sin(radians));
    // Half the rectangle's extent along the axis.
    const double halfLength = (std::abs(rect.width() * direction.x()) + std::abs(rect.height() * direction.y())) / 2;
    const QPointF center = rect.center();
    // For a 100 by 40 rectangle halfLength is 50 at 0 degrees, 20 at 90 and about 49.5 at 45.
    QLinearGradient gradient(center - direction * halfLength, center + direction * halfLength);
    gradient.setStops(qtStops());
    return gradient;
}

void Gradient::drawInBezierPath(QPainter& painter, const BezierPath& path, double angleDegrees) const
{
    painter.save();
    // Intersecting keeps the clip the painter already had; restore() then brings that clip back.
    painter.setClipPath(path.toPainterPath(), Qt::IntersectClip);
    drawInRect(painter, path.bounds(), angleDegrees);
    painter.restore();
}

void Gradient::drawInRectRelativeCenterPosition(QPainter& painter, const QRectF& rect,
                                                QPointF relativeCenterPosition) const
{
    if (m_stops.empty() || rect.isEmpty())
        return;
    const QPointF center = rect.center();
    const QPointF focal(center.x() + relativeCenterPosition.x() * rect.width() / 2,
                        center.y() + relativeCenterPosition.y() * rect.height() / 2);
    // A 60 by 80 rectangle gives a radius of 50. A relative position of (0.5, 0) puts the focal
    // point 15 to the right of the centre.
    QRadialGradient gradient(center, std::hypot(rect.width(), rect.height()) / 2, focal);
    gradient.setStops(qtStops());
    painter.fillRect(rect, gradient);
}
