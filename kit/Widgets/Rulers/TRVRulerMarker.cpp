/*
 * Draws 8 × 8 triangle images and wraps each in a marker at location 0. The four edge functions
 * differ only in the corners and the image origin they pass to makeMarker.
 */
#include "Rulers/TRVRulerMarker.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

constexpr double imageSidePoints = 8;

// The triangle through the three corners (y-up), filled and then stroked one point wide.
QImage triangleImage(const std::array<QPointF, 3>& corners)
{
    const int side = static_cast<int>(imageSidePoints);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Flips the y-up corners into the image's downward rows: (0.5, 7.5) lands on (0.5, 0.5), the
    // centre of the top left pixel. At half points the one-point pen covers whole pixels along the
    // straight sides.
    painter.translate(0, imageSidePoints);
    painter.scale(1, -1);
    QPainterPath path;
    path.moveTo(corners[0]);
    path.lineTo(corners[1]);
    path.lineTo(corners[2]);
    path.closeSubpath();
    const QColor colour = QColor::fromRgbF(0.141f, 0.141f, 0.141f, 1.0f);
    painter.fillPath(path, colour);
    painter.setPen(QPen(colour, 1.0));
    painter.drawPath(path);
    return image;
}

std::shared_ptr<TRVRulerMarker> makeMarker(RulerView* ruler, const std::array<QPointF, 3>& corners, QPointF imageOrigin)
{
    return std::make_shared<TRVRulerMarker>(ruler, 0.0, triangleImage(corners), imageOrigin);
}

} // namespace

std::shared_ptr<TRVRulerMarker> TRVRulerMarker::leftEdgeRulerMarkerForRulerView(RulerView* ruler)
{
    // The right angle is at the image's top left.
    return makeMarker(ruler, {QPointF(0.5, 7.5), QPointF(7.5, 7.5), QPointF(0.5, 0.5)}, QPointF(0, 0));
}

std::shared_ptr<TRVRulerMarker> TRVRulerMarker::rightEdgeRulerMarkerForRulerView(RulerView* ruler)
{
    // Mirrored sideways: the right angle is at the top right.
    return makeMarker(ruler, {QPointF(7.5, 7.5), QPointF(0.5, 7.5), QPointF(7.5, 0.5)}, QPointF(7, 0));
}

std::shared_ptr<TRVRulerMarker> TRVRulerMarker::topEdgeRulerMarkerForRulerView(RulerView* ruler)
{
    // The same triangle as the left edge's; only the image origin differs.
    return makeMarker(ruler, {QPointF(0.5, 7.5), QPointF(7.5, 7.5), QPointF(0.5, 0.5)}, QPointF(8, 8));
}

std::shared_ptr<TRVRulerMarker> TRVRulerMarker::bottomEdgeRulerMarkerForRulerView(RulerView* ruler)
{
    // The right angle is at the bottom left.
    return makeMarker(ruler, {QPointF(0.5, 0.5), QPointF(7.5, 0.5), QPointF(0.5, 7.5)}, QPointF(8, 0));
}
