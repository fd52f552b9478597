/*
 * Checks the boolean operations and the offsetting of paths, which are computed by Clipper on
 * integer coordinates. A path is flattened to lines and scaled to a grid of a tenth, Clipper works
 * on the result, and the contours come back as a path of straight lines. As Clipper is free to
 * choose the start and direction of a contour, the helpers here reduce paths to sorted corner
 * lists before comparing. Further tests cover rounding, winding rules, line joins and the refusal
 * of coordinates beyond Clipper's range.
 */
#include "PathGeometry/ClipperExtensions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace ClipperExtensions;

namespace {

using Corners = std::vector<QPointF>;

// The corners of each contour, each contour's corners sorted, so that comparisons ignore where
// Clipper starts a contour and which way it runs.
std::vector<Corners> contoursOf(const BezierPath& path)
{
    // A MoveTo opens a new list, so a path has to begin with one before a line can add its point.
    // ClosePath elements carry no point and are passed over. A curve is reported as a failure,
    // because results consist of lines only.
    std::vector<Corners> contours;
    for (const BezierPath::Element& element : path.elements()) {
        EXPECT_NE(element.type, BezierPath::CurveToBezierPathElement);
        if (element.type == BezierPath::MoveToBezierPathElement)
            contours.emplace_back();
        if (element.type != BezierPath::ClosePathBezierPathElement)
            contours.back().push_back(element.points[0]);
    }
    // Corners are ordered by x and, where x is equal, by y. The helper for expected corners sorts
    // the same way, so that lists can be compared with ==.
    const auto byXThenY = [](QPointF a, QPointF b) { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); };
    for (Corners& contour : contours)
        std::sort(contour.begin(), contour.end(), byXThenY);
    // Contours with more corners come first.
    std::sort(contours.begin(), contours.end(), [](const Corners& a, const Corners& b) { return a.size() > b.size(); });
    return contours;
}

Corners sorted(Corners corners)
{
    std::sort(corners.begin(), corners.end(),
              [](QPointF a, QPointF b) { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); });
    return corners;
}

Corners cornersOf(const QRectF& rect)
{
    // A QRectF ends at origin plus size, so QRectF(5, 5, 5, 5) has its far corner at (10, 10).
    return sorted({rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()});
}

BezierPath polygon(const Corners& corners)
{
    BezierPath path;
    path.appendBezierPathWithPoints(corners.data(), int(corners.size()));
    path.closePath();
    return path;
}

// The hole runs the other way, so that the frame is a frame under either winding rule.
BezierPath frame()
{
    BezierPath path = BezierPath::bezierPathWithRect(QRectF(0, 0, 10, 10));
    path.appendBezierPath(BezierPath::bezierPathWithRect(QRectF(2, 2, 6, 6)).bezierPathByReversingPath());
    return path;
}

// The two squares share the region from (5, 5) to (10, 10). The third covers (-5, -5) to (25, 25):
// intersecting a path inside it cuts nothing off and shows just what the conversion to Clipper and
// back does.
const BezierPath squareA = BezierPath::bezierPathWithRect(QRectF(0, 0, 10, 10));
const BezierPath squareB = BezierPath::bezierPathWithRect(QRectF(5, 5, 10, 10));
const BezierPath everything = BezierPath::bezierPathWithRect(QRectF(-5, -5, 30, 30));

} // namespace

TEST(ClipperExtensions, BooleanOperationsOfTwoOverlappingSquares)
{
    // Codes and corners of the result. The union has eight corners, the four outer ones that
    // remain of each square's outline plus the crossings (10, 5) and (5, 10); the difference is an
    // L shape with six.
    const struct {
        const char* name;
        std::uint64_t code;
        Corners corners;
    } rows[] = {
        {"intersection", 0, cornersOf(QRectF(5, 5, 5, 5))},
        {"union", 1, sorted({{0, 0}, {10, 0}, {10, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}, {0, 10}})},
        {"difference", 2, sorted({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BezierPath result = bezierPathByApplyingBooleanOperationWithPath(squareA, row.code, squareB);
        EXPECT_EQ(contoursOf(result), std::vector<Corners> {row.corners});
    }
    // The named functions must agree with the codes.
    EXPECT_EQ(contoursOf(bezierPathByIntersectingPath(squareA, squareB)), contoursOf(
        bezierPathByApplyingBooleanOperationWithPath(squareA, 0, squareB)));
    EXPECT_EQ(contoursOf(bezierPathByUnionWithPath(squareA, squareB)).front().size(), 8u);
    EXPECT_EQ(contoursOf(bezierPathByDifferenceWithPath(squareA, squareB)).front().size(), 6u);

    // Tested by points and not by corners, because the two remaining parts touch at (10, 5) and
    // (5, 10) and could be split into contours in more than one way. (2, 2) lies in the first
    // square only, (7, 7) in both, (12, 12) in the second only.
    const BezierPath exclusive = bezierPathByXORWithPath(squareA, squareB);
    EXPECT_TRUE(exclusive.containsPoint({2, 2}));
    EXPECT_FALSE(exclusive.containsPoint({7, 7}));
    EXPECT_TRUE(exclusive.containsPoint({12, 12}));
}

TEST(ClipperExtensions, AnUnknownOperationCodeAnswersAnEmptyPath)
{
    // An unknown code is no error: it gives an empty path and throws nothing.
    EXPECT_TRUE(bezierPathByApplyingBooleanOperationWithPath(squareA, 4, squareB).isEmpty());
}

TEST(ClipperExtensions, AFrameKeepsItsHole)
{
    // Both squares run the same way: only the even-odd rule makes the inner one a hole.
    BezierPath sameWay = BezierPath::bezierPathWithRect(QRectF(0, 0, 10, 10));
    sameWay.appendBezierPathWithRect(QRectF(2, 2, 6, 6));
    const BezierPath result = bezierPathByIntersectingPath(sameWay, everything);
    EXPECT_EQ(contoursOf(result), (std::vector<Corners> {cornersOf(QRectF(0, 0, 10, 10)), cornersOf(QRectF(2, 2, 6, 6))}));
    EXPECT_FALSE(result.containsPoint({5, 5}));
    EXPECT_TRUE(result.containsPoint({1, 5}));
}

TEST(ClipperExtensions, CoordinatesAreResolvedToATenthHalvesAwayFromZero)
{
    const struct {
        // The scaled coordinate is ten times x, rounded: 0.04 gives 0.4 and so 0, while 0.05 gives
        // 0.5 and so 1. The negative rows show that -0.5 goes to -1 and not to 0.
        double x;
        ClipperLib::cInt scaled;
    } rows[] = {{0.04, 0}, {0.05, 1}, {0.06, 1}, {-0.05, -1}, {-0.06, -1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.x);
        const ClipperLib::Paths polygons =
            getPolygonForBezierPath(polygon({{row.x, 0}, {10, 0}, {10, 10}}), clipperFlatness, clipperScale);
        ASSERT_EQ(polygons.size(), 1u);
        // Read before any clipping, so the first point is still the first corner of the polygon.
        EXPECT_EQ(polygons[0][0].X, row.scaled);
    }
    // The front of the sorted corners is the leftmost one. 0.06 goes in as 1 unit and comes back
    // as 0.1; 0.04 becomes 0.
    const Corners corners = contoursOf(bezierPathByIntersectingPath(polygon({{0.06, 0}, {10, 0}, {10, 10}}), everything))[0];
    EXPECT_DOUBLE_EQ(corners.front().x(), 0.1);
    EXPECT_EQ(contoursOf(bezierPathByIntersectingPath(polygon({{0.04, 0}, {10, 0}, {10, 10}}), everything))[0].front(),
              QPointF(0, 0));
}

TEST(ClipperExtensions, CurvesComeBackAsLinesCloseToTheCurve)
{
    const BezierPath circle = BezierPath::bezierPathWithOvalInRect(QRectF(0, 0, 20, 20));
    const std::vector<Corners> contours = contoursOf(bezierPathByIntersectingPath(circle, everything));
    ASSERT_EQ(contours.size(), 1u);
    // A circle that lost its curves without flattening would have only a handful of corners.
    // Rounding to the grid moves a point by at most 0.05 on each axis, about 0.07 in all, so a
    // distance within 0.1 of the radius leaves a little for the flattening.
    EXPECT_GT(contours[0].size(), 16u);
    for (QPointF point : contours[0])
        EXPECT_NEAR(std::hypot(point.x() - 10, point.y() - 10), 10, 0.1);
}

TEST(ClipperExtensions, OperandsAreFilledEvenOddAndResultsHaveDefaultAttributes)
{
    // A five-pointed star drawn in one stroke: under non-zero its centre would be filled.
    Corners star;
    // Steps of 144 degrees join every second tip, beginning with the top one at (50, 90). The
    // stroke winds twice around the centre.
    for (int i = 0; i < 5; ++i) {
        const double angle = std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        star.push_back({50 + 40 * std::cos(angle), 50 + 40 * std::sin(angle)});
    }
    BezierPath path = polygon(star);
    path.setWindingRule(BezierPath::NonZeroWindingRule);
    path.setLineWidth(5);
    // Under the path's own rule the centre is filled. The hole found below must therefore come
    // from the operation, which reads its operands as even-odd.
    ASSERT_TRUE(path.containsPoint({50, 50}));

    const BezierPath result = bezierPathByIntersectingPath(path, BezierPath::bezierPathWithRect(QRectF(0, 0, 100, 100)));
    EXPECT_FALSE(result.containsPoint({50, 50}));
    EXPECT_TRUE(result.containsPoint({50, 85}));   // inside the top point
    // The operand's width of 5 is not passed on.
    EXPECT_EQ(result.lineWidth(), BezierPath::defaultLineWidth);
    EXPECT_EQ(result.windingRule(), BezierPath::NonZeroWindingRule);
    EXPECT_EQ(result.flatness(), BezierPath::defaultFlatness);
}

TEST(ClipperExtensions, OffsetZeroAnswersThePathAsItIs)
{
    BezierPath path = BezierPath::bezierPathWithOvalInRect(QRectF(0, 0, 10, 10));
    path.setLineWidth(3);
    path.setLineJoinStyle(BezierPath::RoundLineJoinStyle);
    // The path comes back with its curves and attributes, neither flattened nor rounded. Join
    // style and miter limit make no difference at offset 0.
    EXPECT_EQ(bezierPathWithOffset(path, 0), path);
    EXPECT_EQ(bezierPathWithOffsetJoinStyleMiterLimit(path, 0, BezierPath::MiterLineJoinStyle, 4), path);
}

TEST(ClipperExtensions, OffsetGrowsOuterContoursAndShrinksHoles)
{
    EXPECT_EQ(contoursOf(bezierPathWithOffset(squareA, 1)), std::vector<Corners> {cornersOf(QRectF(-1, -1, 12, 12))});
    EXPECT_EQ(contoursOf(bezierPathWithOffset(squareA, -1)), std::vector<Corners> {cornersOf(QRectF(1, 1, 8, 8))});
    // With an offset of 1 the outline grows from 0..10 to -1..11, while the hole shrinks from 2..8
    // to 3..7. A negative offset pulls the outline of a solid square inwards.
    EXPECT_EQ(contoursOf(bezierPathWithOffset(frame(), 1)),
              (std::vector<Corners> {cornersOf(QRectF(-1, -1, 12, 12)), cornersOf(QRectF(3, 3, 4, 4))}));
}

TEST(ClipperExtensions, JoinStylesPickClipperJoins)
{
    const struct {
        const char* name;
        BezierPath::LineJoinStyle joinStyle;
        size_t corners;        // of the grown square
        double cornerReach;    // distance of the outermost point from the square's corner (10, 10)
    } rows[] = {
        {"miter", BezierPath::MiterLineJoinStyle, 4, std::sqrt(2.0)},
        {"round", BezierPath::RoundLineJoinStyle, 0, 1},   // many points, all at the offset
        // Squared corners: cut square to the diagonal at the offset, their ends 1 / cos(π/8) out.
        {"bevel", BezierPath::BevelLineJoinStyle, 8, 1 / std::cos(std::numbers::pi / 8)},
        {"unknown", BezierPath::LineJoinStyle(7), 8, 1 / std::cos(std::numbers::pi / 8)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        BezierPath path = squareA;
        path.setLineJoinStyle(row.joinStyle);
        const std::vector<Corners> contours = contoursOf(bezierPathWithOffset(path, 1));
        ASSERT_EQ(contours.size(), 1u);
        if (row.corners) {
            EXPECT_EQ(contours[0].size(), row.corners);
        } else {
            EXPECT_GT(contours[0].size(), 8u);
        }
        double reach = 0;
        // Only points beyond (10, 10) on both axes belong to the grown corner there; the farthest
        // of them shows the join. For the bevel the corner is cut at about (1, 0.414) from the
        // square's corner, which the grid turns into (1, 0.4), a reach of 1.077 against the
        // expected 1.082.
        for (QPointF point : contours[0]) {
            if (point.x() > 10 && point.y() > 10)
                reach = std::max(reach, std::hypot(point.x() - 10, point.y() - 10));
        }
        EXPECT_NEAR(reach, row.cornerReach, 0.08);   // points lie on a grid of 0.1
    }
}

TEST(ClipperExtensions, CoordinatesBeyondClippersRangeAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Clipper takes integers up to about 4.61e18 and coordinates are scaled by ten, so -4.7e17
    // becomes -4.7e18 and is just too far. NaN is a case of its own, since it compares false with
    // any limit.
    const struct {
        const char* name;
        BezierPath path;
    } refused[] = {
        {"NaN", polygon({{nan, 0}, {10, 0}, {10, 10}})},
        {"infinity", polygon({{0, 0}, {infinity, 0}, {10, 10}})},
        {"1e30", polygon({{0, 0}, {1e30, 0}, {10, 10}})},
        {"first beyond the range", polygon({{0, 0}, {-4.7e17, 0}, {10, 10}})},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        // Either operand can be the bad one, and offsetting must refuse it as well.
        EXPECT_THROW(bezierPathByUnionWithPath(row.path, squareA), ClipperLib::clipperException);
        EXPECT_THROW(bezierPathByUnionWithPath(squareA, row.path), ClipperLib::clipperException);
        EXPECT_THROW(bezierPathWithOffset(row.path, 1), ClipperLib::clipperException);
    }
    BezierPath curve;
    curve.moveToPoint({0, 0});
    // Both ends are in range and only a control point is not, so looking at the end points alone
    // would miss it.
    curve.curveToPointControlPoint1ControlPoint2({10, 0}, {5, 1e30}, {5, 0});
    EXPECT_THROW(bezierPathByUnionWithPath(curve, squareA), ClipperLib::clipperException);

    // 4.6e17 scales to 4.6e18, just within the limit, and has to go through.
    const BezierPath huge = polygon({{0, 0}, {4.6e17, 0}, {4.6e17, 4.6e17}});
    EXPECT_EQ(contoursOf(bezierPathByUnionWithPath(huge, huge)).size(), 1u);

    // The distance and the miter limit are held to the same rule as the coordinates.
    EXPECT_THROW(bezierPathWithOffset(squareA, nan), ClipperLib::clipperException);
    EXPECT_THROW(bezierPathWithOffset(squareA, 1e30), ClipperLib::clipperException);
    EXPECT_THROW(bezierPathWithOffsetJoinStyleMiterLimit(squareA, 1, BezierPath::MiterLineJoinStyle, infinity),
                 ClipperLib::clipperException);
}

TEST(ClipperExtensions, IsClosedWhenAnySubpathIsClosed)
{
    BezierPath open;
    open.moveToPoint({0, 0});
    open.lineToPoint({10, 0});
    EXPECT_FALSE(isClosed(open));
    // The first subpath stays open; the closed square added to it is enough to change the answer.
    open.appendBezierPath(squareA);
    EXPECT_TRUE(isClosed(open));
}
