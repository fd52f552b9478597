/*
 * Builds small paths whose geometry can be worked out by hand and compares the extension's results
 * with it, element by element, pixel by pixel or as a length or angle. The shared helpers provide
 * a straight line of length 100, a closed square with a perimeter of 40 and a quarter circle of
 * radius 100, and the expected numbers in the trimming and measuring tests follow from those
 * sizes. Drawing is checked on 20 by 20 images, where each pixel can be predicted.
 */
#include "TRVNSBezierPath_Extension.h"

#include "PathElementTypes.h"
#include "TestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace TRVNSBezierPathExtension;

namespace {

using namespace PathElementTypes;

// A path written out as elements, each with its end point (close paths with none).
struct Step {
    Type type;
    QPointF point;
};

// Types must match exactly and end points to within 1e-9, which absorbs rounding in computed arcs
// and cuts. Control points are not compared. The count is asserted first because the loop indexes
// steps by the path's element number; a failed assertion leaves this helper but not the test that
// called it.
void expectSteps(const BezierPath& path, const std::vector<Step>& steps)
{
    ASSERT_EQ(path.elementCount(), int(steps.size()));
    for (int i = 0; i < path.elementCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(path.element(i).type, steps[size_t(i)].type);
        if (steps[size_t(i)].type != Z) {
            EXPECT_NEAR(path.element(i).endPoint().x(), steps[size_t(i)].point.x(), 1e-9);
            EXPECT_NEAR(path.element(i).endPoint().y(), steps[size_t(i)].point.y(), 1e-9);
        }
    }
}

BezierPath straightPath()
{
    return bezierPathWithLineFromTo({0, 0}, {100, 0});
}

// The fourth side exists only as the close, so element 4 has a length of 10 but no end point of
// its own.
BezierPath closedSquare()
{
    BezierPath square;
    square.moveToPoint({0, 0});
    square.lineToPoint({10, 0});
    square.lineToPoint({10, 10});
    square.lineToPoint({0, 10});
    square.closePath();
    return square;
}

// One cubic for a quarter circle of radius 100 around the origin, control points at 0.5523 r.
BezierPath quarterCircle()
{
    BezierPath arc;
    arc.moveToPoint({100, 0});
    // The end point is the first argument, ahead of the two control points.
    arc.curveToPointControlPoint1ControlPoint2({0, 100}, {100, 55.23}, {55.23, 100});
    return arc;
}

} // namespace

TEST(TRVNSBezierPathExtension, SnapsHelpPathPointsToPixelCentres)
{
    struct Snap {
        double coordinate, snapped;
    };
    // The pairs fit rounding to the nearest whole number, halves away from zero, and then adding
    // 0.5: 10.5 goes to 11 and on to 11.5, while -1.5 goes to -2 and back to -1.5.
    const Snap snaps[] = {{10.2, 10.5}, {10.5, 11.5}, {3.7, 4.5}, {-0.4, 0.5}, {-1.5, -1.5}};
    for (const Snap& row : snaps) {
        SCOPED_TRACE(row.coordinate);
        BezierPath path;
        path.moveToPoint({row.coordinate, 0});
        path.curveToPointControlPoint1ControlPoint2({0, row.coordinate}, {row.coordinate, row.coordinate},
                                                    {0, row.coordinate});
        path.closePath();
        TRVNSBezierPathExtensionPrivat::_normalizeBezierPath(path);
        // The zeros snap as well, to 0.5, and control points are moved by the same rule as end
        // points.
        EXPECT_EQ(path.element(0).points[0], QPointF(row.snapped, 0.5));
        EXPECT_EQ(path.element(1).points[0], QPointF(row.snapped, row.snapped));
        EXPECT_EQ(path.element(1).points[1], QPointF(0.5, row.snapped));
        EXPECT_EQ(path.element(1).points[2], QPointF(0.5, row.snapped));
        EXPECT_EQ(path.element(2).type, Z);
    }
}

TEST(TRVNSBezierPathExtension, CropMarkIsTwoOvalsAndSixTicks)
{
    const BezierPath mark = bezierPathWithCropMarkInRect(QRectF(0, 0, 120, 60));
    ASSERT_EQ(mark.elementCount(), 6 + 6 + 6 * 2);
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(mark.element(i).type, i % 6 == 0 ? M : i % 6 == 5 ? Z : C);
    // Rebuilds one oval as a separate path from its move and four curves, because the bounds of
    // the whole mark would take in the ticks and the other oval. Elements store the end point last
    // but the call takes it first, hence points[2] in front.
    auto ovalBounds = [&](int first) {
        BezierPath oval;
        oval.moveToPoint(mark.element(first).points[0]);
        for (int i = first + 1; i < first + 5; ++i) {
            const BezierPath::Element& curve = mark.element(i);
            oval.curveToPointControlPoint1ControlPoint2(curve.points[2], curve.points[0], curve.points[1]);
        }
        return oval.bounds();
    };
    // Both ovals share the rectangle's centre (60, 30). The first has half its size, 60 by 30, and
    // the second a third, 40 by 20.
    EXPECT_EQ(ovalBounds(0), QRectF(30, 15, 60, 30));
    EXPECT_EQ(ovalBounds(6), QRectF(40, 20, 40, 20));
    // The first two ticks form a cross spanning the inner oval. The other four run from the middle
    // of each side of the rectangle to the outer oval, such as (60, 0) to (60, 15).
    const std::vector<Step> ticks = {
        {M, {60, 20}}, {L, {60, 40}}, {M, {40, 30}}, {L, {80, 30}},
        {M, {60, 0}}, {L, {60, 15}}, {M, {60, 60}}, {L, {60, 45}},
        {M, {0, 30}}, {L, {30, 30}}, {M, {120, 30}}, {L, {90, 30}},
    };
    for (size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE(i);
        // The two ovals take up elements 0 to 11, so tick 0 is element 12.
        EXPECT_EQ(mark.element(12 + int(i)).type, ticks[i].type);
        EXPECT_EQ(mark.element(12 + int(i)).points[0], ticks[i].point);
    }
}

TEST(TRVNSBezierPathExtension, BleedMarkIsAnLAtTheCodedCorner)
{
    struct Bleed {
        qint32 code;
        std::vector<Step> steps;
    };
    const QRectF rect(0, 0, 10, 20);
    // Codes 4 to 7 select the corner where both arms begin, in the order (0, 0), (10, 0), (10,
    // 20), (0, 20). The neighbouring codes 3 and 8 stand for no corner and give an empty path.
    const Bleed marks[] = {
        {4, {{M, {0, 0}}, {L, {0, 20}}, {M, {0, 0}}, {L, {10, 0}}}},
        {5, {{M, {10, 0}}, {L, {0, 0}}, {M, {10, 0}}, {L, {10, 20}}}},
        {6, {{M, {10, 20}}, {L, {10, 0}}, {M, {10, 20}}, {L, {0, 20}}}},
        {7, {{M, {0, 20}}, {L, {0, 0}}, {M, {0, 20}}, {L, {10, 20}}}},
        {3, {}},
        {8, {}},
    };
    for (const Bleed& row : marks) {
        SCOPED_TRACE(row.code);
        expectSteps(bezierPathWithBleedMarkInRectOriginPointIndex(rect, row.code), row.steps);
    }
}

TEST(TRVNSBezierPathExtension, CrossesRunThroughTheRectangle)
{
    const QRectF rect(0, 0, 10, 20);
    expectSteps(bezierPathWithCrossInRect(rect), {{M, {5, 0}}, {L, {5, 20}}, {M, {0, 10}}, {L, {10, 10}}});
    // The arms join opposite corners, so in a rectangle that is not square they do not run at 45
    // degrees.
    expectSteps(bezierPathWith45CrossInRect(rect), {{M, {0, 0}}, {L, {10, 20}}, {M, {0, 20}}, {L, {10, 0}}});
    expectSteps(bezierPathWithLineFromTo({1, 2}, {3, 4}), {{M, {1, 2}}, {L, {3, 4}}});
}

TEST(TRVNSBezierPathExtension, RoundedRectanglesTurnAtTheirCorners)
{
    const QRectF rect(0, 0, 40, 20);
    // Radius 0: square corners, still starting in the middle of the max-y edge.
    expectSteps(bezierPathWithRoundedRectangleWithRadius(rect, 0),
                {{M, {20, 20}}, {L, {0, 20}}, {L, {0, 0}}, {L, {40, 0}}, {L, {40, 20}}, {Z, {}}});

    // Radius 5: each corner is a line to the first tangent point and a quarter arc to the second.
    const BezierPath rounded = bezierPathWithRoundedRectangleWithRadius(rect, 5);
    // Only the end of each arc is compared. At the corner (0, 20) the line stops 5 short at (5,
    // 20) and the arc ends 5 further on at (0, 15).
    expectSteps(rounded, {{M, {20, 20}}, {L, {5, 20}}, {C, {0, 15}}, {L, {0, 5}}, {C, {5, 0}}, {L, {35, 0}},
                          {C, {40, 5}}, {L, {40, 15}}, {C, {35, 20}}, {Z, {}}});
    EXPECT_EQ(rounded.bounds(), rect);

    BezierPath left, right;
    // The append forms add to the path they are given, which is empty here. The left form starts
    // in the middle of the max-y edge and the right form in the middle of the min-y edge; a corner
    // that stays square is a single line to that corner.
    appendBezierPathWithLeftRoundedRectangleWithRadius(left, rect, 5);
    expectSteps(left, {{M, {20, 20}}, {L, {5, 20}}, {C, {0, 15}}, {L, {0, 5}}, {C, {5, 0}}, {L, {40, 0}},
                       {L, {40, 20}}, {Z, {}}});
    appendBezierPathWithRightRoundedRectangleWithRadius(right, rect, 5);
    expectSteps(right, {{M, {20, 0}}, {L, {35, 0}}, {C, {40, 5}}, {L, {40, 15}}, {C, {35, 20}}, {L, {0, 20}},
                        {L, {0, 0}}, {Z, {}}});

    // A radius beyond half the height is used as given: the tangent points lie 15 from each corner.
    const BezierPath oversized = bezierPathWithRoundedRectangleWithRadius(rect, 15);
    EXPECT_EQ(oversized.element(1).points[0], QPointF(15, 20));
    EXPECT_NEAR(oversized.element(2).points[2].y(), 5, 1e-9);
}

TEST(TRVNSBezierPathExtension, HelpPathDrawsOnePixelLinesOnPixelCentresUnderAScale)
{
    // Model rectangle (1.1, 0.9) to (5, 4) at three device pixels per unit: its device corners
    // (3.3, 2.7) and (15, 12) snap to the centres of pixels (3, 3) and (15, 12).
    const BezierPath outline = BezierPath::bezierPathWithRect(QRectF(1.1, 0.9, 3.9, 3.1));
    // Snapping puts the edges at 3.5 and 15.5 across and at 3.5 and 12.5 down. A line one pixel
    // wide around 3.5 covers 3 to 4, which is exactly column or row 3, so each edge inks one
    // column or row.
    auto expectedInk = [](int x, int y) {
        const bool onVerticalEdge = (x == 3 || x == 15) && y >= 3 && y <= 12;
        const bool onHorizontalEdge = (y == 3 || y == 12) && x >= 3 && x <= 15;
        return onVerticalEdge || onHorizontalEdge;
    };
    for (const bool viaDevicePixelRatio : {false, true}) {
        for (const bool antialiasingBefore : {false, true}) {
            SCOPED_TRACE(viaDevicePixelRatio ? "device pixel ratio 3" : "painter scaled by 3");
            SCOPED_TRACE(antialiasingBefore ? "antialiasing on before" : "antialiasing off before");
            QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            if (viaDevicePixelRatio)
                image.setDevicePixelRatio(3);
            QPainter painter(&image);
            if (!viaDevicePixelRatio)
                painter.scale(3, 3);
            painter.setRenderHint(QPainter::Antialiasing, antialiasingBefore);
            // Used as it is, this width would cover 7.5 device pixels. The one-pixel edges
            // expected below therefore show that the stroke does not use it, and the painter must
            // still hold this same pen afterwards.
            const QPen pen(Qt::black, 2.5);
            painter.setPen(pen);
            const QTransform before = painter.worldTransform();

            strokeAsHelpPath(outline, painter);

            EXPECT_EQ(painter.worldTransform(), before);
            EXPECT_EQ(painter.testRenderHint(QPainter::Antialiasing), antialiasingBefore);
            EXPECT_EQ(painter.pen(), pen);
            painter.end();
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 20; ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    // A grey pixel would mean that antialiasing had spread an edge over its
                    // neighbours, so pure black and white is required even when the hint was on
                    // before.
                    ASSERT_EQ(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255), true) << x << ", " << y;
                    ASSERT_EQ(pixel == qRgb(0, 0, 0), expectedInk(x, y)) << x << ", " << y;
                }
            }
        }
    }
}

TEST(TRVNSBezierPathExtension, HelpPathFillCoversWholeDevicePixels)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(3, 3);
    painter.setBrush(Qt::black);
    fillAsHelpPath(BezierPath::bezierPathWithRect(QRectF(1.1, 0.9, 3.9, 3.1)), painter);
    painter.end();
    // The snapped device rectangle runs from 3.5 to 15.5 and 3.5 to 12.5: the pixels whose centres
    // lie inside it (columns 4 to 15, rows 4 to 12) are filled.
    int wrong = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Centres that fall on an edge decide the limits: column 3 with its centre at 3.5
            // stays white, while column 15 with its centre at 15.5 is filled.
            const bool expected = x >= 4 && x <= 15 && y >= 4 && y <= 12;
            // Mismatches are counted so that a shifted edge reports one failure instead of one for
            // each pixel.
            wrong += (image.pixel(x, y) == qRgb(0, 0, 0)) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(TRVNSBezierPathExtension, TrimsStraightAndClosedPaths)
{
    struct Trim {
        const char* name;
        BezierPath result;
        std::vector<Step> steps;
    };
    const BezierPath straight = straightPath();
    const BezierPath square = closedSquare();
    // Trimming from the centre removes the given length in total, so 10 leaves a gap from 45 to
    // 55, whereas trimming from both ends removes it at each end. In the two-length form the
    // second number is a length, not a position: 20 for 50 ends at 70. On the square, a cut at 35
    // falls halfway along the close, which then becomes a plain line to (0, 5). Starting at 5, the
    // old close turns into a line to (0, 0) and a new close follows it.
    const Trim trims[] = {
        {"straight to 30", bezierPathByTrimmingToLength(straight, 30), {{M, {0, 0}}, {L, {30, 0}}}},
        {"straight from 30", bezierPathByTrimmingFromLength(straight, 30), {{M, {30, 0}}, {L, {100, 0}}}},
        {"straight from the centre by 10", bezierPathByTrimmingFromCentre(straight, 10),
         {{M, {0, 0}}, {L, {45, 0}}, {M, {55, 0}}, {L, {100, 0}}}},
        {"straight from the centre by 30", bezierPathByTrimmingFromCentre(straight, 30),
         {{M, {0, 0}}, {L, {35, 0}}, {M, {65, 0}}, {L, {100, 0}}}},
        {"straight from both ends by 30", bezierPathByTrimmingFromBothEnds(straight, 30), {{M, {30, 0}}, {L, {70, 0}}}},
        {"straight from 20 for 50", bezierPathByTrimmingFromLengthToLength(straight, 20, 50), {{M, {20, 0}}, {L, {70, 0}}}},
        {"square to 35", bezierPathByTrimmingToLength(square, 35),
         {{M, {0, 0}}, {L, {10, 0}}, {L, {10, 10}}, {L, {0, 10}}, {L, {0, 5}}}},
        {"square from 35", bezierPathByTrimmingFromLength(square, 35), {{M, {0, 5}}, {L, {0, 0}}}},
        {"square from 5", bezierPathByTrimmingFromLength(square, 5),
         {{M, {5, 0}}, {L, {10, 0}}, {L, {10, 10}}, {L, {0, 10}}, {L, {0, 0}}, {Z, {}}}},
    };
    for (const Trim& row : trims) {
        SCOPED_TRACE(row.name);
        expectSteps(row.result, row.steps);
    }

    // Nothing to cut: the path comes back as it is.
    for (double length : {100.0, 150.0})
        EXPECT_EQ(bezierPathByTrimmingToLength(straight, length), straight);
    for (double length : {0.0, -5.0})
        EXPECT_EQ(bezierPathByTrimmingFromLength(straight, length), straight);
}

TEST(TRVNSBezierPathExtension, TrimsACurveAtTheRequestedLength)
{
    const BezierPath arc = quarterCircle();
    // The quarter circle is 50 pi long, about 157.08, so half of it is about 78.54.
    const double half = std::numbers::pi * 100 / 4;
    const BezierPath firstHalf = bezierPathByTrimmingToLengthWithMaximumError(arc, half, 0.01);
    ASSERT_EQ(firstHalf.elementCount(), 2);
    // The tolerance is wider than the maximum error of 0.01 because the cubic itself only
    // approximates a circle.
    EXPECT_NEAR(lengthWithMaximumError(firstHalf, 0.01), half, 0.1);
    // Halfway along a quarter circle is the 45-degree point.
    const QPointF middle = lastPoint(firstHalf);
    EXPECT_NEAR(middle.x(), 100 / std::sqrt(2.0), 0.1);
    EXPECT_NEAR(middle.y(), 100 / std::sqrt(2.0), 0.1);

    const BezierPath secondHalf = bezierPathByTrimmingFromLengthWithMaximumError(arc, half, 0.01);
    ASSERT_EQ(secondHalf.elementCount(), 2);
    // Compared exactly: both trims cut the same curve at the same length with the same error, so
    // the halves must meet without a gap.
    EXPECT_EQ(firstPoint(secondHalf), middle);
    EXPECT_EQ(lastPoint(secondHalf), QPointF(0, 100));
}

TEST(TRVNSBezierPathExtension, MeasuresLengths)
{
    EXPECT_NEAR(length(closedSquare()), 40.0, 1e-12);
    EXPECT_NEAR(length(quarterCircle()), 157.08, 0.1);   // pi r / 2
    EXPECT_NEAR(lengthWithMaximumError(quarterCircle(), 1e-6), 157.08, 0.1);
    const TRVBezierSegment quarter {QPointF(100, 0), QPointF(100, 55.23), QPointF(55.23, 100), QPointF(0, 100)};
    EXPECT_NEAR(lengthOfBezier(quarter, 0.1), 157.08, 0.1);

    // A maximum error that is not above 0 could never be met: it is refused at once.
    for (double refused : {0.0, -0.1, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(refused);
        // Measuring answers a refused error with -1, which no real length can be, while trimming
        // hands back the path unchanged. NaN has its own row because it compares false with every
        // number, so a test for values at or below 0 would let it pass.
        EXPECT_EQ(lengthOfBezier(quarter, refused), -1.0);
        EXPECT_EQ(lengthWithMaximumError(quarterCircle(), refused), -1.0);
        EXPECT_EQ(bezierPathByTrimmingToLengthWithMaximumError(quarterCircle(), 50, refused), quarterCircle());
    }

    const BezierPath square = closedSquare();
    // An index outside the path gives -1, which keeps it apart from a move, whose length is a
    // genuine 0.
    EXPECT_EQ(lengthOfElement(square, -1), -1.0);
    EXPECT_EQ(lengthOfElement(square, square.elementCount()), -1.0);
    EXPECT_EQ(lengthOfElement(square, 0), 0.0);
    EXPECT_EQ(lengthOfElement(square, 4), 10.0);   // the closing line
    // Here indices outside the path are limited to it instead of being refused, both ends are
    // included, and a reversed pair gives 0. Elements 1 and 2 are two sides, hence 20.
    EXPECT_EQ(lengthOfPathFromElementToElement(square, -3, 99), 40.0);
    EXPECT_EQ(lengthOfPathFromElementToElement(square, 1, 2), 20.0);
    EXPECT_EQ(lengthOfPathFromElementToElement(square, 3, 2), 0.0);

    // A close runs back to the start of its own subpath, also in a later subpath.
    BezierPath twoSquares = square;
    twoSquares.appendBezierPath(closedSquare().transformedBy(QTransform::fromTranslate(100, 0)));
    // Each square has five elements, so 9 is the second close, from (100, 10) to (100, 0).
    // Measured to the first subpath's start at (0, 0) it would come to about 100.5.
    EXPECT_EQ(lengthOfElement(twoSquares, 9), 10.0);
    EXPECT_NEAR(length(twoSquares), 80.0, 1e-12);
}

TEST(TRVNSBezierPathExtension, SplitsSegmentsByParameterAndByLength)
{
    // Evenly spaced control points make x grow in step with the parameter, x = 30t, so 0.25 gives
    // 7.5 and a length along the line equals its x.
    const TRVBezierSegment line {QPointF(0, 0), QPointF(10, 0), QPointF(20, 0), QPointF(30, 0)};
    TRVBezierSegment left, right;
    subdivideBezierAtT(0.25, line, left, right);
    EXPECT_EQ(left[3], QPointF(7.5, 0));
    EXPECT_EQ(right[0], left[3]);
    EXPECT_EQ(right[3], QPointF(30, 0));
    subdivideBezier(line, left, right);
    EXPECT_EQ(left[3], QPointF(15, 0));

    const double measured = subdivideBezierAtLength(12, 0.01, line, left, right);
    // The cut is only found to within the error passed in, so both the returned length and the
    // split point are compared with that tolerance.
    EXPECT_NEAR(measured, 12, 0.01);
    EXPECT_NEAR(left[3].x(), 12, 0.01);
}

TEST(TRVNSBezierPathExtension, AnswersPointsAndDirectionsAlongThePath)
{
    // An arbitrary start value shows whether the slope is written. A path with nothing but a move
    // has no direction, so the point comes back as (0, 0) and the caller's slope stays 42.
    double slope = 42;
    BezierPath single;
    single.moveToPoint({3, 3});
    EXPECT_EQ(pointOnPathAtLengthSlope(single, 5, &slope), QPointF(0, 0));
    EXPECT_EQ(slope, 42);

    const BezierPath diagonal = bezierPathWithLineFromTo({0, 0}, {10, 10});
    EXPECT_EQ(pointOnPathAtLengthSlope(diagonal, 0, &slope), QPointF(0, 0));
    EXPECT_NEAR(slope, std::numbers::pi / 4, 1e-6);
    const QPointF along = pointOnPathAtLengthSlope(straightPath(), 25, &slope);
    EXPECT_NEAR(along.x(), 25, 1e-9);
    EXPECT_EQ(slope, 0.0);
    // At the full length of a closed square: back at the start, coming down its left edge.
    EXPECT_EQ(pointOnPathAtLengthSlope(closedSquare(), 40, &slope), QPointF(0, 0));
    EXPECT_NEAR(slope, -std::numbers::pi / 2, 1e-6);

    EXPECT_NEAR(startAngle(diagonal), 45.0, 1e-5);
    // The end angle looks back from the last point into the path: from (10, 10) towards (0, 0) is
    // -135 degrees, not 45.
    EXPECT_NEAR(endAngle(diagonal), -135.0, 1e-5);
    EXPECT_NEAR(startAngle(quarterCircle()), 90.0, 1e-5);   // toward the first control point
    EXPECT_NEAR(slopeStartingPath(quarterCircle()), std::numbers::pi / 2, 1e-6);
    EXPECT_EQ(startAngle(BezierPath()), 0.0);
    EXPECT_NEAR(TRVPointsToAngle({0, 0}, {0, -1}), -90.0, 1e-5);

    // The corner (10, 10) is 0.5 and 0.4 away, inside the padding of 1, so the corner is returned
    // in place of the point. Without a match the point comes back as given.
    EXPECT_EQ(positionOfPointAtPointPadding(closedSquare(), {10.5, 9.6}, 1), QPointF(10, 10));
    EXPECT_EQ(positionOfPointAtPointPadding(closedSquare(), {11, 10}, 1), QPointF(11, 10));   // not strictly within
}

TEST(TRVNSBezierPathExtension, TellsClosedAndRectangularPaths)
{
    BezierPath openThenClosed = straightPath();
    openThenClosed.appendBezierPath(closedSquare());
    EXPECT_TRUE(subpathContainingElementIsClosed(openThenClosed, 0));
    EXPECT_TRUE(isPathClosed(openThenClosed));
    EXPECT_FALSE(isPathClosed(straightPath()));

    BezierPath closedDiagonal;
    closedDiagonal.moveToPoint({0, 0});
    closedDiagonal.lineToPoint({10, 20});
    closedDiagonal.closePath();
    BezierPath offCorner = closedSquare();
    offCorner.lineToPoint({5, 5});
    struct Shape {
        const char* name;
        BezierPath path;
        bool rectangular;
    };
    // The rows turn on whether the points lie on corners of the path's bounds, not on having four
    // sides. The diagonal's two points are opposite corners and pass, an empty path has no point
    // that could fail, and (5, 5) lies inside the square's bounds.
    const Shape shapes[] = {
        {"rectangle", BezierPath::bezierPathWithRect(QRectF(1, 2, 3, 4)), true},
        {"closed diagonal", closedDiagonal, true},
        {"empty", BezierPath(), true},
        {"with a curve", bezierPathWithRoundedRectangleWithRadius(QRectF(0, 0, 10, 10), 2), false},
        {"with a point off the corners", offCorner, false},
    };
    for (const Shape& row : shapes) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isRectangular(row.path), row.rectangular);
    }
}
