/*
 * Renders gradients into small images and compares single pixels with the colours expected at
 * those positions. The drawing tests go through one helper that flips the painter, so angle 90
 * runs from the bottom image row to the top one. The stop handed to Qt is checked separately,
 * because two stops at one location must stay distinct to draw a hard edge.
 */
#include "BezierPath/BezierPath.h"
#include "Drawing/Gradient.h"
#include "Drawing/MultiStopGradient.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Paints into a transparent image of the size with y running up, as model drawing does.
template<class Paint>
QImage renderYUp(QSize size, Paint paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The later call acts first on a point: scale negates y, then translate adds the height. With
    // height 100, y = 0 lands on the bottom edge and y = 100 on the top edge, so image row 99
    // shows y from 0 to 1.
    painter.translate(0, size.height());
    painter.scale(1, -1);
    paint(painter);
    return image;
}

int grey255(double white)
{
    return int(std::lround(white * 255));
}

// The two stops at 0.5 make a jump instead of a ramp: grey 225 up to the middle, then 241 rising
// to 254.
std::vector<Gradient::ColorStop> glassStops()
{
    return {{PlatformColor::white(0.882), 0.0}, {PlatformColor::white(0.882), 0.5},
            {PlatformColor::white(0.945), 0.5}, {PlatformColor::white(0.996), 1.0}};
}

} // namespace

TEST(Gradient, KeepsEveryStopAndSeparatesEqualLocationsForQt)
{
    const Gradient glass(glassStops());
    EXPECT_EQ(glass.numberOfColorStops(), 4);
    const QGradientStops stops = glass.qtStops();
    ASSERT_EQ(stops.size(), 4);
    EXPECT_EQ(stops[1].first, 0.5);
    // The later of two equal stops moves up by the smallest step a double can take, so the order
    // stays strictly rising while the edge stays sharp. The comparison is exact on purpose.
    EXPECT_EQ(stops[2].first, std::nextafter(0.5, 1.0));
    EXPECT_EQ(stops[2].second, PlatformColor::white(0.945).color());

    // Two stops at 1.0: the earlier one moves below, the later keeps the end.
    const Gradient atEnd({{PlatformColor::white(0), 0.0}, {PlatformColor::white(0.2), 1.0}, {PlatformColor::white(1), 1.0}});
    const QGradientStops endStops = atEnd.qtStops();
    ASSERT_EQ(endStops.size(), 3);
    EXPECT_EQ(endStops[1].first, std::nextafter(1.0, 0.0));
    EXPECT_EQ(endStops[2].first, 1.0);
    EXPECT_EQ(endStops[2].second, PlatformColor::white(1).color());
}

TEST(Gradient, GlassStopsDrawAHardStepBetweenTwoRows)
{
    const Gradient glass(glassStops());
    const QImage image = renderYUp({1, 100}, [&](QPainter& painter) { glass.drawInRect(painter, {0, 0, 1, 100}, 90); });
    EXPECT_NEAR(qRed(image.pixel(0, 99)), grey255(0.882), 1);   // location 0 at the bottom
    EXPECT_NEAR(qRed(image.pixel(0, 0)), grey255(0.996), 1);
    int largestStep = 0;
    for (int y = 1; y < 100; ++y)
        largestStep = std::max(largestStep, std::abs(qRed(image.pixel(0, y)) - qRed(image.pixel(0, y - 1))));
    // The step from 225 to 241 is 16 levels, and one level is allowed for rounding. A gradient
    // that had merged the stops at 0.5 would climb gradually and never reach 15 between
    // neighbouring rows.
    EXPECT_GE(largestStep, grey255(0.945) - grey255(0.882) - 1);
    EXPECT_EQ(qRed(image.pixel(0, 51)), qRed(image.pixel(0, 98)));   // flat below the step
}

TEST(Gradient, AngleRunsFromTheStartColourAlongTheAxisInUserSpace)
{
    const auto gradient = Gradient::gradientWithStartingColorEndingColor(PlatformColor::rgb(1, 0, 0), PlatformColor::rgb(0, 0, 1));
    const QImage upward = renderYUp({20, 20}, [&](QPainter& painter) { gradient->drawInRect(painter, {0, 0, 20, 20}, 90); });
    EXPECT_GT(qRed(upward.pixel(10, 19)), 230);    // bottom row: the start colour
    EXPECT_GT(qBlue(upward.pixel(10, 0)), 230);
    // Both ends of a row have the same colour, as the gradient varies only along its axis.
    EXPECT_EQ(upward.pixel(0, 19), upward.pixel(19, 19));
    const QImage across = renderYUp({20, 20}, [&](QPainter& painter) { gradient->drawInRect(painter, {0, 0, 20, 20}, 0); });
    EXPECT_GT(qRed(across.pixel(0, 10)), 230);     // left column: the start colour
    EXPECT_GT(qBlue(across.pixel(19, 10)), 230);
    EXPECT_EQ(across.pixel(0, 0), across.pixel(0, 19));
}

TEST(Gradient, PathFillStaysInsideThePath)
{
    const auto gradient = Gradient::gradientWithStartingColorEndingColor(PlatformColor::white(0), PlatformColor::white(1));
    const QImage image = renderYUp({20, 20}, [&](QPainter& painter) {
        gradient->drawInBezierPath(painter, BezierPath::bezierPathWithOvalInRect({0, 0, 20, 20}), 0);
    });
    // The corner pixel's centre is about 13.4 from the middle of the oval, whose radius is 10, so
    // it must keep the transparent fill.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(10, 10)), 255);
}

TEST(MultiStopGradient, AquaPresetIsMadeOnceAndStepsInTheMiddle)
{
    const auto aqua = MultiStopGradient::aquaNormalGradient();
    // Compares the pointers, not the colours: a second call has to answer the same object.
    EXPECT_EQ(aqua, MultiStopGradient::aquaNormalGradient());
    const QImage image = renderYUp({1, 100}, [&](QPainter& painter) { aqua->fillRect(painter, {0, 0, 1, 100}, 90); });
    EXPECT_NEAR(qRed(image.pixel(0, 99)), grey255(0.95), 1);
    // Rows 50 and 49 lie on either side of the middle, at locations 0.495 and 0.505, where the
    // grey jumps from about 212 to 242.
    EXPECT_NEAR(qRed(image.pixel(0, 50)), grey255(0.83), 2);
    EXPECT_NEAR(qRed(image.pixel(0, 49)), grey255(0.95), 2);
    EXPECT_NEAR(qRed(image.pixel(0, 0)), grey255(0.92), 1);
}
