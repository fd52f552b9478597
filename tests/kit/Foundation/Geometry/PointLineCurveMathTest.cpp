/*
 * Pins the results of the point, line and cubic curve helpers on shapes simple enough to work out
 * by hand. Exact comparison is used where the arithmetic gives whole numbers, and a tolerance
 * where the curve search or a square root comes in. The edge cases matter most here: degenerate
 * segments, parameters outside 0 to 1, and points beyond an end.
 */
#include "Geometry/NSGeometry_PVFoundationExtensions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

TEST(PointLineCurveMath, SnapsAnglesWithBoundariesInTheLowerStep)
{
    const struct {
        // Steps are 45 degrees wide and a half step goes down: 22.5 gives 0, 337.5 gives 315. Past
        // 337.5 the answer wraps to 0, not 360. Negative angles such as -90 and NaN give 0 too.
        double degrees, snapped;
    } rows[] = {{22.5, 0}, {22.6, 45}, {67.5, 45}, {67.6, 90}, {337.5, 315}, {337.6, 0},
                {-90, 0},  {360, 0},   {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.degrees);
        EXPECT_EQ(PVSnapAngleToStandardAngles(row.degrees), row.snapped);
    }
}

TEST(PointLineCurveMath, RelativePositionIsARatioOfDistances)
{
    EXPECT_EQ(PVRelPoint(QPointF(3, 3), QPointF(1, 1), QPointF(1, 1)), 0);
    EXPECT_DOUBLE_EQ(PVRelPoint(QPointF(15, 0), QPointF(0, 0), QPointF(10, 0)), 1.5);
    // The distance from the start counts, not the projection: (3, 4) is 5 away, and 5 / 10 is 0.5,
    // where a projection would give 0.3.
    EXPECT_DOUBLE_EQ(PVRelPoint(QPointF(3, 4), QPointF(0, 0), QPointF(10, 0)), 0.5);
}

TEST(PointLineCurveMath, NearestPointOnASegment)
{
    const QPointF a(0, 0), b(10, 0);
    EXPECT_EQ(PVNearestPointOnLine(QPointF(-5, 3), a, b), a);
    EXPECT_EQ(PVNearestPointOnLine(QPointF(15, 3), a, b), b);
    EXPECT_EQ(PVNearestPointOnLine(QPointF(4, 3), a, b), QPointF(4, 0));
    EXPECT_EQ(PVNearestPointOnLine(QPointF(4, 3), a, a), a);
}

TEST(PointLineCurveMath, SegmentAgainstAnInfiniteLine)
{
    const QPointF a1(0, 0), a2(10, 0);
    EXPECT_EQ(PVPointIntersection2(a1, a2, QPointF(5, -1), QPointF(5, 1)), QPointF(5, 0));
    // The second pair of points sets only a direction, so the line through (5, 50) and (5, 60)
    // still meets the segment at y = 0.
    EXPECT_EQ(PVPointIntersection2(a1, a2, QPointF(5, 50), QPointF(5, 60)), QPointF(5, 0));
    EXPECT_EQ(PVPointIntersection2(a1, a2, QPointF(20, -1), QPointF(20, 1)), PVNotFoundPoint);
    EXPECT_EQ(PVPointIntersection2(a1, a2, QPointF(0, 1), QPointF(10, 1)), PVNotFoundPoint);
    EXPECT_EQ(PVPointIntersection(QPointF(0, 0), QPointF(1, 1), QPointF(0, 4), QPointF(1, 3)), QPointF(2, 2));
}

TEST(PointLineCurveMath, NearestPointOnACubic)
{
    const QPointF straight[4] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    const struct {
        QPointF p, nearest;
        // Evenly spaced control points make x equal 30 t, so the foot at x = 12 has t = 0.4.
        double t;
    } rows[] = {{{12, 5}, {12, 0}, 0.4}, {{-5, 3}, {0, 0}, 0}, {{40, 1}, {30, 0}, 1}};
    for (const auto& row : rows) {
        double t = -1;
        const QPointF nearest = PVNearestPointOnCurve(straight, &t, row.p);
        EXPECT_NEAR(nearest.x(), row.nearest.x(), 1e-9);
        EXPECT_NEAR(nearest.y(), row.nearest.y(), 1e-9);
        EXPECT_NEAR(t, row.t, 1e-9);
    }
    // A quarter circle's nearest point to its centre's far side lies at the middle of the arc.
    constexpr double k = 0.5522847498307936;
    const QPointF arc[4] = {{10, 0}, {10, 10 * k}, {10 * k, 10}, {0, 10}};
    const QPointF nearest = PVNearestPointOnCurve(arc, nullptr, QPointF(20, 20));
    EXPECT_NEAR(nearest.x(), 10 / std::numbers::sqrt2, 0.01);
    EXPECT_NEAR(nearest.y(), 10 / std::numbers::sqrt2, 0.01);
}

TEST(PointLineCurveMath, CurveSlopeClampsItsParameter)
{
    const QPointF curve[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    EXPECT_DOUBLE_EQ(PVBezierSlope(curve, -1), PVBezierSlope(curve, 0));
    EXPECT_DOUBLE_EQ(PVBezierSlope(curve, 0), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(PVBezierSlope(curve, 2), -std::numbers::pi / 2);
}

TEST(PointLineCurveMath, SimilarityIncludesTheTolerance)
{
    // The tolerance applies to each axis by itself: the straight distance here is about 0.71, yet
    // the points count as similar.
    EXPECT_TRUE(PVAreSimilarPoints(QPointF(0, 0), QPointF(0.5, -0.5), 0.5));
    EXPECT_FALSE(PVAreSimilarPoints(QPointF(0, 0), QPointF(0.5, -0.75), 0.5));
    EXPECT_TRUE(PVAreSimilarSizes(QSizeF(1, 1), QSizeF(1.5, 1), 0.5));
}
