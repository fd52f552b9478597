/*
 * Walks paths element by element through an iterator, checking the type each call returns and the
 * coordinates it writes into the caller's buffer. Calls with a buffer of doubles and calls with a
 * buffer of points advance the same position, so they can be mixed in one walk. The flattened and
 * reversed iterators come from a path extension, and the source path must keep its own flatness.
 */
#include "TRVBezierPathIterator.h"
#include "TRVNSBezierPath_Extension.h"

#include <gtest/gtest.h>

TEST(TRVBezierPathIterator, ReturnsTransformedPointsThenTheEndValueForEver)
{
    BezierPath path;
    path.moveToPoint({1, 2});
    path.curveToPointControlPoint1ControlPoint2({7, 8}, {3, 4}, {5, 6});
    path.closePath();
    path.setWindingRule(BezierPath::EvenOddWindingRule);

    TRVBezierPathIterator iterator(path, QTransform::fromTranslate(10, 20));
    EXPECT_EQ(iterator.elementCount(), 3);
    EXPECT_EQ(iterator.windingRule(), BezierPath::EvenOddWindingRule);
    double coordinates[6] = {};
    EXPECT_EQ(iterator.nextWithCooBuffer(coordinates), BezierPath::MoveToBezierPathElement);
    EXPECT_EQ(coordinates[0], 11);
    EXPECT_EQ(coordinates[1], 22);
    QPointF points[3];
    EXPECT_EQ(iterator.nextWithPointBuffer(points), BezierPath::CurveToBezierPathElement);
    // The buffer holds both control points and then the end point, although the curve was built
    // with its end point first: {3, 4} moves to (13, 24) and the end point {7, 8} to (17, 28).
    EXPECT_EQ(points[0], QPointF(13, 24));
    EXPECT_EQ(points[1], QPointF(15, 26));
    EXPECT_EQ(points[2], QPointF(17, 28));
    // A close has no points to write, so this step can do without a buffer.
    EXPECT_EQ(iterator.nextWithPointBuffer(nullptr), BezierPath::ClosePathBezierPathElement);
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(iterator.nextWithPointBuffer(points), TRVBezierPathIterator::endValue);
        EXPECT_EQ(iterator.nextWithCooBuffer(coordinates), TRVBezierPathIterator::endValue);
    }
    EXPECT_EQ(TRVBezierPathIterator::endValue, 9223372036854775807LL);   // 2^63 - 1
}

TEST(TRVBezierPathIterator, FlattensAndReversesACopyOnly)
{
    BezierPath circle = BezierPath::bezierPathWithOvalInRect(QRectF(0, 0, 100, 100));
    TRVBezierPathIterator iterator = TRVNSBezierPathExtension::pathIteratorWithTransformAndFlatnessReversePath(
        circle, std::nullopt, 0.1, true);
    QPointF points[3];
    int lines = 0;
    for (qint64 type = iterator.nextWithPointBuffer(points); type != TRVBezierPathIterator::endValue;
         type = iterator.nextWithPointBuffer(points)) {
        ASSERT_NE(type, BezierPath::CurveToBezierPathElement);
        lines += type == BezierPath::LineToBezierPathElement;
    }
    // A lower bound leaves the exact number of chords open, yet two chords for each quarter of the
    // circle would be too few.
    EXPECT_GT(lines, 8);
    EXPECT_EQ(circle.flatness(), BezierPath::defaultFlatness);
    EXPECT_EQ(BezierPath().flatness(), BezierPath::defaultFlatness);   // no default changed for later paths

    // Reversed, the outline starts by running clockwise (downward at the max-x point).
    TRVBezierPathIterator unflattened = TRVNSBezierPathExtension::pathIteratorWithTransformAndFlatnessReversePath(
        circle, std::nullopt, 0.0, true);
    unflattened.nextWithPointBuffer(points);
    EXPECT_EQ(points[0], QPointF(100, 50));
    EXPECT_EQ(unflattened.nextWithPointBuffer(points), BezierPath::CurveToBezierPathElement);
    // points[0] is now the curve's first control point, so a y under the start's 50 shows which
    // way the outline leaves.
    EXPECT_LT(points[0].y(), 50);
}
