/*
 * Builds small paths with known geometry and compares the stored elements, derived paths and
 * painted pixels with numbers worked out by hand. Structural checks reduce a path to its element
 * types first, because the point indexes used afterwards make sense only for that sequence. Curved
 * results are sampled as cubics and measured against the true circle, with tolerances that admit
 * the small error of a cubic arc. Stroking checks paint into a small image and probe pixels chosen
 * to be inked under one setting and clear under another.
 */
#include "BezierPath/BezierPath.h"

#include "TestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Type = BezierPath::ElementType;

// Drops the points, so that a whole outline compares in one assertion; callers then read points by
// index.
std::vector<Type> typesOf(const BezierPath& path)
{
    std::vector<Type> types;
    for (const BezierPath::Element& element : path.elements())
        types.push_back(element.type);
    return types;
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Weights the four points by the Bernstein polynomials, which add up to 1. At t = 0.5 the weights
// are 1/8, 3/8, 3/8 and 1/8. The caller supplies p0, since a curve element holds only its two
// control points and its end.
QPointF pointOnCubic(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

constexpr Type M = BezierPath::MoveToBezierPathElement;
constexpr Type L = BezierPath::LineToBezierPathElement;
constexpr Type C = BezierPath::CurveToBezierPathElement;
constexpr Type Z = BezierPath::ClosePathBezierPathElement;

} // namespace

TEST(BezierPath, KeepsEachElementWithItsPoints)
{
    BezierPath path;
    path.moveToPoint({1, 2});
    path.lineToPoint({3, 4});
    // The end point comes first in this call but last in the stored element: (5, 6) and (7, 8) are
    // the controls at indexes 0 and 1, and (9, 9) is at index 2.
    path.curveToPointControlPoint1ControlPoint2({9, 9}, {5, 6}, {7, 8});
    path.closePath();
    ASSERT_EQ(typesOf(path), (std::vector<Type> {M, L, C, Z}));
    QPointF points[3];
    EXPECT_EQ(path.elementAtIndex(2, points), C);
    EXPECT_EQ(points[0], QPointF(5, 6));
    EXPECT_EQ(points[1], QPointF(7, 8));
    EXPECT_EQ(points[2], QPointF(9, 9));
    EXPECT_EQ(path.currentPoint(), QPointF(1, 2));   // a close returns to the subpath's start

    const QPointF moved[] = {{10, 10}, {0, 0}, {0, 0}};
    // Element 1 is a line, so only the first of the three points given matters to the check.
    path.setAssociatedPointsAtIndex(moved, 1);
    EXPECT_EQ(path.element(1).points[0], QPointF(10, 10));

    // A line after a close begins a new subpath at the closed one's start.
    path.lineToPoint({0, 5});
    EXPECT_EQ(typesOf(path), (std::vector<Type> {M, L, C, Z, M, L}));
    EXPECT_EQ(path.element(4).points[0], QPointF(1, 2));
}

TEST(BezierPath, RectanglesAndOvalsRunCounterClockwiseInYUpSpace)
{
    const QRectF rect(0, 0, 20, 10);
    const BezierPath box = BezierPath::bezierPathWithRect(rect);
    EXPECT_EQ(typesOf(box), (std::vector<Type> {M, L, L, L, Z}));
    // Shoelace area: positive when the outline turns counter-clockwise with y up.
    double twiceArea = 0;
    // Elements 0 to 3 hold the corners and element 4 is the close; the modulo joins the last
    // corner to the first. From (0, 0) through (20, 0), (20, 10) and (0, 10) the terms are 0, 200,
    // 200 and 0, together twice the area of 200.
    for (int i = 0; i < 4; ++i) {
        const QPointF a = box.element(i).points[0], b = box.element((i + 1) % 4).points[0];
        twiceArea += a.x() * b.y() - b.x() * a.y();
    }
    EXPECT_DOUBLE_EQ(twiceArea, 2 * 200.0);

    const BezierPath oval = BezierPath::bezierPathWithOvalInRect(QRectF(-10, -10, 20, 20));
    ASSERT_EQ(typesOf(oval), (std::vector<Type> {M, C, C, C, C, Z}));
    // Each curve starts where the element before it ended, so the start is carried along,
    // beginning with the move's point.
    QPointF start = oval.element(0).points[0];
    for (int i = 1; i <= 4; ++i) {
        const BezierPath::Element& curve = oval.element(i);
        for (double t : {0.25, 0.5, 0.75})   // the standard quarter-circle cubic stays within 0.03 % of r
            EXPECT_NEAR(distance(pointOnCubic(start, curve.points[0], curve.points[1], curve.points[2], t), {}), 10.0, 0.003);
        start = curve.points[2];
    }
    EXPECT_EQ(oval.bounds(), QRectF(-10, -10, 20, 20));
}

TEST(BezierPath, TangentArcTouchesBothLines)
{
    // One corner to round off and the expected result. At a right angle the tangent points lie one
    // radius from the corner: in the first row, radius 2 at (0, 10) gives (2, 10) and (0, 8), with
    // the centre at (2, 8).
    struct Corner {
        const char* name;
        QPointF current, corner, next;
        double radius;
        QPointF tangent1, tangent2, center;
    };
    const Corner corners[] = {
        {"square corner, turning left", {10, 10}, {0, 10}, {0, 0}, 2, {2, 10}, {0, 8}, {2, 8}},
        {"square corner, turning right", {0, 0}, {10, 0}, {10, -10}, 3, {7, 0}, {10, -3}, {7, -3}},
        // A 60-degree corner: the circle touches each side at r / tan(30°) = r·√3 from the corner.
        {"sharp corner", {10, 0}, {0, 0}, {5, 5 * std::sqrt(3.0)}, 1, {std::sqrt(3.0), 0},
         {std::sqrt(3.0) / 2, 1.5}, {std::sqrt(3.0), 1}},
    };
    for (const Corner& row : corners) {
        SCOPED_TRACE(row.name);
        BezierPath path;
        path.moveToPoint(row.current);
        path.appendBezierPathWithArcFromPointToPointRadius(row.corner, row.next, row.radius);
        // A move, the line to the first tangent point and at least one curve must exist; otherwise
        // the loop over the curves could pass without checking anything.
        ASSERT_GE(path.elementCount(), 3);
        EXPECT_EQ(path.element(1).type, L);
        EXPECT_NEAR(distance(path.element(1).points[0], row.tangent1), 0, 1e-9);
        EXPECT_NEAR(distance(path.currentPoint(), row.tangent2), 0, 1e-9);
        QPointF start = path.element(1).points[0];
        // The number of curves is left open: whatever the arc is split into, the middle of each
        // piece must lie one radius from the centre.
        for (int i = 2; i < path.elementCount(); ++i) {
            const BezierPath::Element& curve = path.element(i);
            ASSERT_EQ(curve.type, C);
            EXPECT_NEAR(distance(pointOnCubic(start, curve.points[0], curve.points[1], curve.points[2], 0.5), row.center),
                        row.radius, row.radius * 3e-4);
            start = curve.points[2];
        }
    }

    BezierPath squareCorner;
    squareCorner.moveToPoint({10, 10});
    // With radius 0 both tangent points fall on the corner, so a single line to it remains and no
    // curve of zero size is added.
    squareCorner.appendBezierPathWithArcFromPointToPointRadius({0, 10}, {0, 0}, 0);
    EXPECT_EQ(typesOf(squareCorner), (std::vector<Type> {M, L}));
    EXPECT_EQ(squareCorner.currentPoint(), QPointF(0, 10));
}

TEST(BezierPath, ReversesSubpathsAndTheirOrder)
{
    BezierPath path;
    path.moveToPoint({0, 0});
    path.lineToPoint({10, 0});
    path.curveToPointControlPoint1ControlPoint2({20, 10}, {15, 0}, {20, 5});
    path.appendBezierPathWithRect(QRectF(100, 100, 10, 10));

    const BezierPath reversed = path.bezierPathByReversingPath();
    // The square was appended last and so comes out first. Within the open subpath the segments
    // swap places too: line then curve becomes curve then line.
    ASSERT_EQ(typesOf(reversed), (std::vector<Type> {M, L, L, L, Z, M, C, L}));
    // The closed square starts where it started and visits its corners the other way round.
    EXPECT_EQ(reversed.element(0).points[0], QPointF(100, 100));
    EXPECT_EQ(reversed.element(1).points[0], QPointF(100, 110));
    EXPECT_EQ(reversed.element(2).points[0], QPointF(110, 110));
    EXPECT_EQ(reversed.element(3).points[0], QPointF(110, 100));
    // The open subpath runs from its end, with the curve's control points swapped.
    EXPECT_EQ(reversed.element(5).points[0], QPointF(20, 10));
    EXPECT_EQ(reversed.element(6).points[0], QPointF(20, 5));
    EXPECT_EQ(reversed.element(6).points[1], QPointF(15, 0));
    EXPECT_EQ(reversed.element(6).points[2], QPointF(10, 0));
    EXPECT_EQ(reversed.element(7).points[0], QPointF(0, 0));

    // Reversing twice must restore the elements, their points and the order of the subpaths, which
    // catches a start point that drifts.
    EXPECT_EQ(reversed.bezierPathByReversingPath(), path);
}

TEST(BezierPath, FlatteningStaysWithinTheFlatness)
{
    for (double flatness : {0.6, 0.05}) {
        SCOPED_TRACE(flatness);
        BezierPath circle = BezierPath::bezierPathWithOvalInRect(QRectF(-50, -50, 100, 100));
        circle.setFlatness(flatness);
        const BezierPath flat = circle.bezierPathByFlatteningPath();
        EXPECT_EQ(flat.flatness(), flatness);
        int lines = 0;
        QPointF previous;
        for (const BezierPath::Element& element : flat.elements()) {
            ASSERT_NE(element.type, C);
            if (element.type == L) {
                ++lines;
                // The line ends lie on the cubic, not on the true circle. The cubic strays by up
                // to about 0.03 % of 50, roughly 0.014, which the slack of 0.02 covers here and in
                // the next check.
                EXPECT_NEAR(distance(element.points[0], {}), 50.0, 0.02);
                // The chord's middle lies inside the circle by its sagitta, which the flatness bounds.
                EXPECT_LE(50.0 - distance((previous + element.points[0]) / 2, {}), flatness + 0.02);
            }
            // The move's point has to be kept as well, since the first chord starts there.
            if (element.type != Z)
                previous = element.points[0];
        }
        // This guards against a loop that met too few lines to prove anything. It is a loose
        // floor: eight equal chords would sag by 50 · (1 − cos 22.5°), about 3.8, far beyond
        // either flatness.
        EXPECT_GE(lines, 8);
    }
}

TEST(BezierPath, ConvertsToAPainterPathWithItsWindingRule)
{
    BezierPath rings = BezierPath::bezierPathWithRect(QRectF(0, 0, 30, 30));
    // Both squares turn the same way, so (15, 15) has winding number 2: inside while the rule is
    // non-zero, outside under even-odd, because two is even. (5, 5) is enclosed once and is inside
    // under both.
    rings.appendBezierPathWithRect(QRectF(10, 10, 10, 10));
    EXPECT_TRUE(rings.containsPoint({15, 15}));
    rings.setWindingRule(BezierPath::EvenOddWindingRule);
    EXPECT_FALSE(rings.containsPoint({15, 15}));
    EXPECT_TRUE(rings.containsPoint({5, 5}));

    const QPainterPath painterPath = rings.toPainterPath();
    EXPECT_EQ(painterPath.fillRule(), Qt::OddEvenFill);
    EXPECT_EQ(painterPath.elementCount(), 10);   // each closed square: move, three lines, closing line
}

TEST(BezierPath, StrokesAtItsOwnLineWidthAndLeavesThePainterAsItWas)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The pen and brush differ from what the path uses, so a leak either way shows. Stroking at
    // the pen's 7 would span y from 6.5 to 13.5 and blacken rows 7 and 12, which must stay white.
    painter.setPen(QPen(Qt::black, 7.0));
    painter.setBrush(Qt::red);
    BezierPath line;
    line.moveToPoint({0, 10});
    line.lineToPoint({20, 10});
    line.setLineWidth(4.0);
    line.stroke(painter);
    EXPECT_EQ(painter.pen().widthF(), 7.0);
    EXPECT_EQ(painter.brush().color(), QColor(Qt::red));
    painter.end();
    // A width of 4 centred on y = 10 covers the pixel rows 8 to 11.
    for (int y = 6; y < 14; ++y)
        EXPECT_EQ(image.pixelColor(10, y) == QColor(Qt::black), y >= 8 && y <= 11) << "row " << y;
}

TEST(BezierPath, StrokeHonoursDashesJoinsAndCapsAndCopiesKeepThem)
{
    auto render = [](const BezierPath& path) {
        QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        path.stroke(painter);
        return image;
    };
    // One channel is enough for black on white, and the threshold at half lets partly covered
    // pixels count as one or the other.
    auto isInk = [](const QImage& image, int x, int y) { return qRed(image.pixel(x, y)) < 128; };

    BezierPath dashed;
    dashed.moveToPoint({0, 10});
    dashed.lineToPoint({60, 10});
    dashed.setLineWidth(5);
    // Dash lengths are in path units, not multiples of the line width as in a QPen. The first dash
    // covers x from 0 to 10 and the gap runs to 20; taken as multiples of 5, the first dash would
    // reach 50 and ink x = 15.
    dashed.setLineDash({10, 10}, 0);
    const QImage dashes = render(BezierPath(dashed));   // a copy draws the same
    EXPECT_TRUE(isInk(dashes, 5, 10));
    EXPECT_FALSE(isInk(dashes, 15, 10));
    EXPECT_TRUE(isInk(dashes, 25, 10));
    EXPECT_FALSE(isInk(dashes, 35, 10));
    dashed.setLineDash({10, 10}, 10);                     // the phase shifts the pattern
    EXPECT_FALSE(isInk(render(dashed), 5, 10));

    // A right-angled corner: a mitre fills the outer corner's square, a round join leaves its tip.
    BezierPath corner;
    corner.moveToPoint({10, 30});
    corner.lineToPoint({30, 30});
    corner.lineToPoint({30, 10});
    // The outer edges lie at x = 35 and y = 35. Pixel (34, 34) has its centre at 34.5, about 6.4
    // from the corner point and so beyond a round join's radius of 5; the centre of (32, 32) is
    // only about 3.5 away.
    corner.setLineWidth(10);
    EXPECT_TRUE(isInk(render(corner), 34, 34));
    corner.setLineJoinStyle(BezierPath::RoundLineJoinStyle);
    BezierPath roundCopy = corner;
    EXPECT_FALSE(isInk(render(roundCopy), 34, 34));
    EXPECT_TRUE(isInk(render(roundCopy), 32, 32));
    EXPECT_EQ(roundCopy, corner);

    // Butt caps end at the end point, square caps half a width beyond it.
    EXPECT_FALSE(isInk(render(corner), 7, 30));
    // The line starts at x = 10, so a square cap of half the width reaches back to x = 5 and
    // covers pixel 7.
    corner.setLineCapStyle(BezierPath::SquareLineCapStyle);
    EXPECT_TRUE(isInk(render(corner), 7, 30));
    // This limit was not set above. A right-angled mitre is about 1.41 line widths long, well
    // below 10, so the earlier mitre was not cut to a bevel.
    EXPECT_EQ(corner.miterLimit(), 10.0);
}
