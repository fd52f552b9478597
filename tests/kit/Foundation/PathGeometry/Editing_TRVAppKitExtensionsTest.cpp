/*
 * Checks path editing through part codes, numbers that name one point of one element: four times
 * the element index plus one, plus the slot of the point. Paths are written as lists of steps and
 * built by a helper, then edited, searched or measured and compared with expected paths. Moves can
 * snap to a constraint angle, which is shared by the whole process, so the test that changes it
 * puts the default back. One test runs the operations on random paths, where a range exception is
 * the only one allowed, and then only for calls that take a part code or an element.
 */
#include "PathGeometry/Editing_TRVAppKitExtensions.h"

#include "KeyValueCoding/PlatformException.h"
#include "PathElementTypes.h"
#include "TestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using namespace Editing_TRVAppKitExtensions;

namespace {

using namespace PathElementTypes;

// An element written out: a curve's points are first control point, second control point, end point.
struct EditStep {
    // M and L steps take one point, a C step three, and Z none.
    Type type;
    std::vector<QPointF> points;
};

BezierPath pathOf(const std::vector<EditStep>& steps)
{
    BezierPath path;
    for (const EditStep& step : steps) {
        switch (step.type) {
        case M: path.moveToPoint(step.points[0]); break;
        case L: path.lineToPoint(step.points[0]); break;
        // The step lists the end point last, while the path's method wants it first.
        case C: path.curveToPointControlPoint1ControlPoint2(step.points[2], step.points[0], step.points[1]); break;
        case Z: path.closePath(); break;
        }
    }
    return path;
}

// Elements alone, for comparing paths whose line width or other attributes differ.
std::vector<BezierPath::Element> elementsOf(const std::vector<EditStep>& steps) { return pathOf(steps).elements(); }

// 15 degrees in radians, rounded to twelve decimals; results that depend on it are compared with a
// tolerance of 1e-9.
constexpr double defaultStep = 0.261799387799;

// Two curves meeting at (10, 0): the first leaves its handle (5, 0) on the left, the second (15, 0) on the right.
const BezierPath twoCurves = pathOf({{M, {{0, 0}}}, {C, {{0, 5}, {5, 0}, {10, 0}}}, {C, {{15, 0}, {20, -5}, {20, 0}}}});
// The last line returns to the start before the close, so element 3, part code 16, lies on the
// starting point.
const BezierPath closedSquarePath = pathOf({{M, {{0, 0}}}, {L, {{10, 0}}}, {L, {{10, 10}}}, {L, {{0, 0}}}, {Z, {}}});

void expectPointNear(QPointF actual, QPointF expected, double tolerance = 1e-5)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

} // namespace

TEST(PathEditing, PartCodesNameElementsAndSlots)
{
    // Element 0 gives 4 * (0 + 1) = 4, and slot 2 of element 3 gives 4 * 4 + 2 = 18. Backwards, 18
    // % 4 is slot 2, and code 0 leads to element -1, which stands for no part at all.
    EXPECT_EQ(partcodeForElement(0), 4);
    EXPECT_EQ(partcodeForElementControlPoint(3, 2), 18);
    EXPECT_EQ(elementIndexForPartcode(0), -1);
    EXPECT_EQ(arrayIndexForPartcode(18), 2);
    const BezierPath path = pathOf({{M, {{0, 0}}}, {C, {{1, 1}, {2, 2}, {3, 3}}}, {L, {{4, 4}}}});
    // Codes 0 to 3 belong to no element, and 8 and 9 are the handles of the curve. On the path are
    // the start (4), the curve's end in its third slot (10) and the line's end (12).
    for (TRVPartcode code : {0, 1, 2, 3, 8, 9})
        EXPECT_FALSE(isOnPathPartcode(path, code)) << code;
    for (TRVPartcode code : {4, 10, 12})
        EXPECT_TRUE(isOnPathPartcode(path, code)) << code;
    EXPECT_EQ(partcodeForLastPoint(path), 12);
    // An empty path has no last point and answers 0, which no element can have as its code.
    EXPECT_EQ(partcodeForLastPoint(BezierPath()), 0);
    EXPECT_FALSE(isOpenEndPoint(BezierPath(), 4));
    EXPECT_TRUE(isOpenEndPoint(path, 12));
    EXPECT_FALSE(isOpenEndPoint(closedSquarePath, 4));
}

TEST(PathEditing, PartCodesOutsideThePathRaiseTheRangeException)
{
    const BezierPath path = pathOf({{M, {{0, 0}}}, {L, {{4, 4}}}});
    // The path has just the codes 4 and 8. The others fail in different ways: 0 names nothing, 9
    // asks for a second point of a line, 12 for a third element, and -8 is negative.
    for (TRVPartcode code : {TRVPartcode(0), TRVPartcode(9), TRVPartcode(12), TRVPartcode(-8)}) {
        try {
            controlPointForPartcode(path, code);
            ADD_FAILURE() << code;
        } catch (const PlatformException& exception) {
            EXPECT_EQ(exception.name(), PlatformException::rangeName);
        }
    }
    // Deleting and removing are more lenient than reading: with a code or index outside the path
    // they give the path back unchanged.
    EXPECT_EQ(deleteControlPointForPartcode(path, 0), path);
    EXPECT_EQ(bezierPathByRemovingElementAtIndex(path, 2), path);
}

TEST(PathEditing, HitTestsPointsWithinHalfTheToleranceEachSide)
{
    // A tolerance of 4 reaches 2 to each side, with only one of the two edges counted: the query
    // hits a point 2 to its right but misses one 2 to its left.
    EXPECT_EQ(partcodeHitByPointTolerance(pathOf({{M, {{0, 0}}}, {L, {{12, 10}}}}), QPointF(10, 10), 4), 8);
    EXPECT_EQ(partcodeHitByPointTolerance(pathOf({{M, {{0, 0}}}, {L, {{8, 10}}}}), QPointF(10, 10), 4), 0);
    // A path that is nothing but a MoveTo is not hit, even exactly on its point.
    EXPECT_EQ(partcodeHitByPointTolerance(pathOf({{M, {{5, 5}}}}), QPointF(5, 5), 4), 0);
    // A handle lying on the curve's start: the handle, unless on-path points come first.
    const BezierPath path = pathOf({{M, {{0, 0}}}, {C, {{0, 0}, {10, 10}, {20, 0}}}, {L, {{30, 0}}}});
    EXPECT_EQ(partcodeHitByPointTolerance(path, QPointF(0, 0), 2), 8);
    EXPECT_EQ(partcodeHitByPointTolerancePrioritiseOnPathPoints(path, QPointF(0, 0), 2, true), 4);
    // Started from element 1, the search finds neither the start point nor the handle lying on it.
    EXPECT_EQ(partcodeHitByPointToleranceStartingFromElement(path, QPointF(0, 0), 2, 1), 0);
}

TEST(PathEditing, ConstrainedMovesSnapTheDirectionAndKeepTheDistance)
{
    const struct {
        double degrees;
        // Angles go to the nearest multiple of 15 degrees: 20 is 1.33 steps and becomes 15, while
        // 23 is 1.53 steps and becomes 30. Negative angles mirror this.
        int steps;
    } rows[] = {{20, 1}, {23, 2}, {-20, -1}, {-23, -2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.degrees);
        // The direction is measured from the point before the moved one, here (1, 1). A start away
        // from the origin would reveal an angle taken from (0, 0).
        BezierPath path = pathOf({{M, {{1, 1}}}, {L, {{20, 1}}}});
        const double angle = row.degrees * std::numbers::pi / 180;
        moveControlPointPartcodeToPointOptions(path, 8, QPointF(1 + 10 * std::cos(angle), 1 + 10 * std::sin(angle)),
                                               kTRVPartcodeMoveConstrain);
        const double snapped = row.steps * defaultStep;
        expectPointNear(controlPointForPartcode(path, 8), QPointF(1 + 10 * std::cos(snapped), 1 + 10 * std::sin(snapped)), 1e-9);
    }
}

TEST(PathEditing, ConstraintAngleRefusesStepsThatAreNotPositive)
{
    for (double refused : {0.0, -1.0, std::nan("")}) {
        // After a refused value the default step is in force: 0.3 radians is 1.15 steps and snaps
        // to one.
        setConstraintAngle(refused);
        BezierPath path = pathOf({{M, {{0, 0}}}, {L, {{20, 0}}}});
        moveControlPointPartcodeToPointOptions(path, 8, QPointF(10 * std::cos(0.3), 10 * std::sin(0.3)),
                                               kTRVPartcodeMoveConstrain);
        expectPointNear(controlPointForPartcode(path, 8), QPointF(10 * std::cos(defaultStep), 10 * std::sin(defaultStep)), 1e-9);
    }
    // With steps of 90 degrees, (4, 3) lies at about 37 degrees and snaps to 0, at its distance of
    // 5 from the start: (5, 0).
    setConstraintAngle(std::numbers::pi / 2);
    BezierPath path = pathOf({{M, {{0, 0}}}, {L, {{20, 0}}}});
    moveControlPointPartcodeToPointOptions(path, 8, QPointF(4, 3), kTRVPartcodeMoveConstrain);
    expectPointNear(controlPointForPartcode(path, 8), QPointF(5, 0), 1e-9);
    // The angle stays set beyond this test, so without this line later constrained moves would
    // snap to right angles.
    setConstraintAngle(defaultStep);
}

TEST(PathEditing, SmoothMovesCoupleTheOppositeHandle)
{
    BezierPath keepsLength = twoCurves;
    // Codes 9 and 12 are the two handles at (10, 0). Handle 12 now points straight up from there,
    // so 9 turns to point straight down. It keeps its own length of 5 and ends at (10, -5).
    moveControlPointPartcodeToPointOptions(keepsLength, 12, QPointF(10, 20), kTRVPartcodeMoveSmooth);
    expectPointNear(controlPointForPartcode(keepsLength, 9), QPointF(10, -5));
    expectPointNear(controlPointForPartcode(keepsLength, 12), QPointF(10, 20));
    BezierPath symmetric = twoCurves;
    // With the symmetric option the other handle takes over the length as well, 20 instead of 5.
    moveControlPointPartcodeToPointOptions(symmetric, 9, QPointF(10, 20), kTRVPartcodeMoveSmooth | kTRVPartcodeMoveSymmetric);
    expectPointNear(controlPointForPartcode(symmetric, 12), QPointF(10, -20));
    BezierPath free = twoCurves;
    // Without options the two handles are independent.
    moveControlPointPartcodeToPointOptions(free, 12, QPointF(10, 20), 0);
    EXPECT_EQ(controlPointForPartcode(free, 9), QPointF(5, 0));
}

TEST(PathEditing, MovingAnEndPointTakesItsHandlesAlong)
{
    // The point moves by (2, 3), and the handles on both sides of it move by the same amount: (5,
    // 0) to (7, 3) and (15, 0) to (17, 3). This does not depend on the smooth option.
    for (std::uint64_t options : {std::uint64_t(0), kTRVPartcodeMoveSmooth}) {
        BezierPath path = twoCurves;
        moveControlPointPartcodeToPointOptions(path, 10, QPointF(12, 3), options);
        EXPECT_EQ(path, pathOf({{M, {{0, 0}}}, {C, {{0, 5}, {7, 3}, {12, 3}}}, {C, {{17, 3}, {20, -5}, {20, 0}}}}));
    }
    BezierPath withFirst = twoCurves;
    // The option also carries along the first handle of the curve that ends at the point, from (0,
    // 5) to (2, 8).
    moveControlPointPartcodeToPointOptions(withFirst, 10, QPointF(12, 3), kTRVPartcodeMoveFirstControlPoint);
    EXPECT_EQ(controlPointForPartcode(withFirst, 8), QPointF(2, 8));
}

TEST(PathEditing, TheLastPointOnAClosedSubpathsStartMovesTheStart)
{
    BezierPath path = closedSquarePath;
    // Code 16 is the last line's end, which shares its place with the start. A plain move shifts
    // the start instead and leaves the line's end at (0, 0); a smooth move shifts both.
    moveControlPointPartcodeToPointOptions(path, 16, QPointF(-5, -5), 0);
    EXPECT_EQ(path, pathOf({{M, {{-5, -5}}}, {L, {{10, 0}}}, {L, {{10, 10}}}, {L, {{0, 0}}}, {Z, {}}}));
    BezierPath smooth = closedSquarePath;
    moveControlPointPartcodeToPointOptions(smooth, 16, QPointF(-5, -5), kTRVPartcodeMoveSmooth);
    EXPECT_EQ(smooth, pathOf({{M, {{-5, -5}}}, {L, {{10, 0}}}, {L, {{10, 10}}}, {L, {{-5, -5}}}, {Z, {}}}));
}

TEST(PathEditing, RemovingAndStrippingElements)
{
    const std::vector<EditStep> open = {{M, {{0, 0}}}, {L, {{10, 0}}}, {L, {{10, 10}}}, {L, {{0, 10}}}};
    BezierPath receiver = pathOf(open);
    receiver.setLineWidth(3);
    // The removed line leaves a gap. A MoveTo to its end point takes its place, so that the
    // elements after it still start where they did. The result has default attributes, not the
    // receiver's line width.
    const BezierPath removed = bezierPathByRemovingElementAtIndex(receiver, 2);
    EXPECT_EQ(removed, pathOf({{M, {{0, 0}}}, {L, {{10, 0}}}, {M, {{10, 10}}}, {L, {{0, 10}}}}));
    EXPECT_EQ(removed.lineWidth(), BezierPath::defaultLineWidth);
    // After the cut a ClosePath would run back to the new MoveTo at (10, 10). It is therefore
    // written as a line to the old start at (0, 0).
    std::vector<EditStep> closed = open;
    closed.push_back({Z, {}});
    EXPECT_EQ(bezierPathByRemovingElementAtIndex(pathOf(closed), 2),
              pathOf({{M, {{0, 0}}}, {L, {{10, 0}}}, {M, {{10, 10}}}, {L, {{0, 10}}}, {L, {{0, 0}}}}));

    // Three things to strip: a line of no length, a curve with both handles on its end, which
    // becomes a line, and a MoveTo at the end that nothing follows. The ClosePath stays.
    BezierPath redundant = pathOf({{M, {{0, 0}}}, {L, {{0, 0}}}, {C, {{10, 0}, {10, 0}, {10, 0}}}, {L, {{10, 10}}},
                                   {Z, {}}, {M, {{5, 5}}}});
    redundant.setLineWidth(3);
    const BezierPath stripped = bezierPathByStrippingRedundantElements(redundant);
    // Compared by elements, because the stripped path keeps the line width of 3 while the expected
    // one has the default.
    EXPECT_EQ(stripped.elements(), elementsOf({{M, {{0, 0}}}, {L, {{10, 0}}}, {L, {{10, 10}}}, {Z, {}}}));
    EXPECT_EQ(stripped.lineWidth(), 3);
    EXPECT_EQ(bezierPathByRemovingTrailingElements(receiver, 2).elements(), elementsOf({{M, {{0, 0}}}, {L, {{10, 0}}}}));
    // Asking for more elements than there are empties the path.
    EXPECT_TRUE(bezierPathByRemovingTrailingElements(receiver, 9).isEmpty());
}

TEST(PathEditing, ChecksumSeesTypesAndHalfUnitMoves)
{
    // The fixed numbers pin the checksum itself, so a change in how it is computed shows here even
    // if it still tells paths apart.
    EXPECT_EQ(checksum(BezierPath()), 0x95dd8b3u);
    EXPECT_EQ(checksum(pathOf({{M, {{0, 0}}}})), 0x95dd893u);
    // Coordinates count in whole units: 0.4 gives the sum of 0, while 0.5 already gives another.
    // Element types count too, so a line and a move to the same point differ.
    EXPECT_EQ(checksum(pathOf({{M, {{0.4, 0}}}})), 0x95dd893u);
    EXPECT_NE(checksum(pathOf({{M, {{0.5, 0}}}})), 0x95dd893u);
    EXPECT_NE(checksum(pathOf({{M, {{0, 0}}}, {L, {{3, 4}}}})), checksum(pathOf({{M, {{0, 0}}}, {M, {{3, 4}}}})));
}

TEST(PathEditing, DeletingAPointJoinsTheCurvesAroundIt)
{
    // The joined curve takes its first handle from the curve before the point and its second from
    // the curve after it; the two handles at the deleted point disappear.
    EXPECT_EQ(deleteControlPointForPartcode(twoCurves, 10),
              pathOf({{M, {{0, 0}}}, {C, {{0, 5}, {20, -5}, {20, 0}}}}));
    // Code 8 is a handle and not a point on the path, so nothing is deleted. Deleting the start
    // drops the first curve, and the path begins at that curve's end.
    EXPECT_EQ(deleteControlPointForPartcode(twoCurves, 8), twoCurves);
    EXPECT_EQ(deleteControlPointForPartcode(twoCurves, 4), pathOf({{M, {{10, 0}}}, {C, {{15, 0}, {20, -5}, {20, 0}}}}));
}

TEST(PathEditing, InsertingSplitsTheSegmentUnderThePoint)
{
    const BezierPath line = pathOf({{M, {{0, 0}}}, {L, {{10, 0}}}});
    // The new point is put on the line at (5, 0), not at the clicked (5, 1).
    EXPECT_EQ(insertControlPointAtPointToleranceType(line, QPointF(5, 1), 2, 0),
              pathOf({{M, {{0, 0}}}, {L, {{5, 0}}}, {L, {{10, 0}}}}));
    // Type 2 turns both halves into curves. Their handles lie a quarter and three quarters along
    // each half, at 1.25 and 3.75 of the first 5 units, so the shape stays straight.
    EXPECT_EQ(insertControlPointAtPointToleranceType(line, QPointF(5, 1), 2, 2),
              pathOf({{M, {{0, 0}}}, {C, {{1.25, 0}, {3.75, 0}, {5, 0}}}, {C, {{6.25, 0}, {8.75, 0}, {10, 0}}}}));
    // With nothing in reach, inserting answers no path, while the nearest-point search gives back
    // the point it was asked about.
    EXPECT_FALSE(insertControlPointAtPointToleranceType(line, QPointF(5, 5), 2, 0).has_value());
    EXPECT_EQ(nearestPointToPointTolerance(line, QPointF(5, 1), 2), QPointF(5, 0));
    EXPECT_EQ(nearestPointToPointTolerance(line, QPointF(5, 5), 2), QPointF(5, 5));
}

TEST(PathEditing, TangentsAtSubpathEnds)
{
    const BezierPath line = pathOf({{M, {{0, 0}}}, {L, {{10, 0}}}});
    // The tangent at the start points out of the path, away from the line: π for a line that runs
    // to the right. At the end it points onward, here 0.
    EXPECT_DOUBLE_EQ(tangentAtStartOfSubpath(line, 0), std::numbers::pi);
    EXPECT_DOUBLE_EQ(tangentAtEndOfSubpath(line, 0), 0);
    // A closed subpath ends along its closing segment, here from (10, 10) back to (0, 0).
    const BezierPath closed = pathOf({{M, {{0, 0}}}, {L, {{10, 0}}}, {L, {{10, 10}}}, {Z, {}}});
    EXPECT_NEAR(tangentAtEndOfSubpath(closed, 1), -3 * std::numbers::pi / 4, 1e-6);
}

// Every operation over random paths and random part codes: codes outside the path raise the range
// exception and nothing else goes wrong (run it under the address and undefined-behaviour sanitizers).
TEST(PathEditing, RandomPathsAndPartCodesStayInBounds)
{
    // The seed is fixed so that a failing round can be run again.
    std::mt19937 random(54);
    // Whole numbers from -20 to 20. On such a small grid points often coincide, which brings up
    // segments of no length.
    const auto coordinate = [&] { return double(int(random() % 41) - 20); };
    const auto point = [&] { return QPointF(coordinate(), coordinate()); };
    for (int round = 0; round < 2000; ++round) {
        BezierPath path;
        path.moveToPoint(point());
        for (int n = int(random() % 8); n > 0; --n) {
            switch (random() % 5) {
            case 0: path.moveToPoint(point()); break;
            case 1: path.closePath(); break;
            case 2: path.lineToPoint(point()); break;
            default: path.curveToPointControlPoint1ControlPoint2(point(), point(), point()); break;
            }
        }
        const std::int64_t count = path.elementCount();
        // Codes run from -4 to 4 * count + 3. For one element that is -4 to 7: codes below the
        // path, the element's own code 4, and slots 5 to 7 that it does not have.
        const TRVPartcode code = std::int64_t(random() % (4 * (count + 2))) - 4;
        const std::int64_t element = elementIndexForPartcode(code);
        const QPointF target = point();
        const std::uint64_t options = (random() % 8) | (random() % 2 ? kTRVPartcodeMoveFirstControlPoint : 0);
        const double tolerance = double(random() % 6);
        SCOPED_TRACE(round);
        try {
            // The move works in place, so it gets a copy and the later calls still see the path as
            // drawn.
            BezierPath moved = path;
            moveControlPointPartcodeToPointOptions(moved, code, target, options);
            // A move changes coordinates only; it must not add or drop elements, nor leave a value
            // that is infinite or not a number.
            ASSERT_EQ(moved.elementCount(), count);
            for (const BezierPath::Element& each : moved.elements()) {
                for (int slot = 0; slot < each.pointCount(); ++slot)
                    ASSERT_TRUE(std::isfinite(each.points[slot].x()) && std::isfinite(each.points[slot].y()));
            }
        } catch (const PlatformException& exception) {
            ASSERT_EQ(exception.name(), PlatformException::rangeName);
        }
        // Passes when the operation returns or raises the range exception. An exception of another
        // type is not caught here and ends the test as a failure.
        const auto rangeOnly = [&](auto operation) {
            try {
                operation();
            } catch (const PlatformException& exception) {
                ASSERT_EQ(exception.name(), PlatformException::rangeName);
            }
        };
        rangeOnly([&] { isOnPathPartcode(path, code); });
        rangeOnly([&] { isOpenEndPoint(path, code); });
        rangeOnly([&] { isHeadOrTailPoint(path, element); });
        rangeOnly([&] { referencePointForConstrainedPartcode(path, code); });
        rangeOnly([&] { boundingBoxesForPartcode(path, code); });
        rangeOnly([&] { deleteControlPointForPartcode(path, code); });
        rangeOnly([&] { tangentAtStartOfSubpath(path, element); });
        rangeOnly([&] { tangentAtEndOfSubpath(path, element); });
        rangeOnly([&] { subpathEndingElementForElementSearchFlags(path, element, random() % 2 ? 1 : 0x1000); });
        rangeOnly([&] { subpathStartingElementForElementSearchFlags(path, element, random() % 2); });
        rangeOnly([&] { partcodeHitByPointToleranceStartingFromElementPrioritiseOnPathPoints(path, target, tolerance, element, random() % 2); });
        // These calls must not throw even when the element index lies outside the path, as it does
        // for codes below 4.
        EXPECT_NO_THROW(partcodeHitByPointTolerancePrioritiseOnPathPoints(path, target, tolerance, random() % 2));
        EXPECT_NO_THROW(insertControlPointAtPointToleranceType(path, target, tolerance, int(random() % 4)));
        EXPECT_NO_THROW(allBoundingBoxes(path));
        EXPECT_NO_THROW(checksum(path));
        EXPECT_NO_THROW(bezierPathByStrippingRedundantElements(path));
        EXPECT_NO_THROW(bezierPathByRemovingElementsAtIndexes(path, {element, element + 1}));
        // Up to nine elements are asked for, which can be more than the path has.
        EXPECT_NO_THROW(bezierPathByRemovingTrailingElements(path, random() % 10));
    }
}

TEST(PathEditing, SubpathSearchesAndElementBoxes)
{
    // Two subpaths: a closed triangle (elements 0 to 3) and an open line (4 and 5).
    const BezierPath path = pathOf({{M, {{0, 0}}}, {L, {{10, 0}}}, {C, {{10, 5}, {5, 10}, {0, 10}}}, {Z, {}},
                                    {M, {{20, 0}}}, {L, {{30, 0}}}});
    EXPECT_EQ(subpathStartingElementForElement(path, 3), 0);
    // The search for a drawing element skips the MoveTo, so the open line starts at 5 and not at
    // 4.
    EXPECT_EQ(subpathStartingElementForElementSearchFlags(path, 5, kTRVSubpathSearchDrawingElement), 5);
    EXPECT_EQ(subpathEndingElementForElement(path, 0), 3);
    // Both flags pass over the ClosePath at 3 and end at the curve.
    EXPECT_EQ(subpathEndingElementForElementSearchFlags(path, 1, kTRVSubpathSearchBeforeClose), 2);
    EXPECT_EQ(subpathEndingElementForElementSearchFlags(path, 1, kTRVSubpathSearchDrawingElement), 2);
    EXPECT_EQ(subpathEndingElementForElement(path, 4), 5);
    // Element 5 is a free end of the open line. Element 0 begins a closed subpath, which has no
    // free ends.
    EXPECT_TRUE(isHeadOrTailPoint(path, 5));
    EXPECT_FALSE(isHeadOrTailPoint(path, 0));

    // A MoveTo draws nothing and has an empty box. The ClosePath has the box of its closing
    // segment, from (0, 10) back to (0, 0), with a height but no width.
    EXPECT_EQ(boundingBoxForElement(path, 0), QRectF());
    EXPECT_EQ(boundingBoxForElement(path, 2), QRectF(0, 0, 10, 10));
    EXPECT_EQ(boundingBoxForElement(path, 3), QRectF(0, 0, 0, 10));
    // The line's own box has no height, so it is the tolerance that lets (25, 1) hit it; (25, 5)
    // is too far away.
    EXPECT_EQ(elementBoundsContainsPointTolerance(path, QPointF(25, 1), 2), 5);
    EXPECT_EQ(elementBoundsContainsPointTolerance(path, QPointF(25, 5), 2), -1);
    // The counts start at -1, so that one left unwritten does not pass for a count.
    std::int64_t moves = -1, lines = -1, curves = -1, closes = -1;
    getPathMoveToCountLineToCountCurveToCountClosePathCount(path, &moves, &lines, &curves, &closes);
    EXPECT_EQ((std::vector<std::int64_t> {moves, lines, curves, closes}), (std::vector<std::int64_t> {2, 2, 1, 1}));
}

TEST(PathEditing, PointSearchAndHandleGeometry)
{
    // The same point stands first and last: searching forwards gives index 0, searching in reverse
    // gives 2.
    const QPointF points[] = {{0, 0}, {1, 0}, {0, 0}};
    EXPECT_EQ(pointInNSPointArrayCountTolerance(QPointF(0, 0), points, 3, 2), 0);
    EXPECT_EQ(pointInNSPointArrayCountToleranceReverse(QPointF(0, 0), points, 3, 2, true), 2);
    EXPECT_EQ(pointInNSPointArrayCountTolerance(QPointF(5, 5), points, 3, 2), TRVNotFound);
    // The mirror point across the centre: 2 * (3, 3) - (1, 2) = (5, 4). With a radius the
    // direction is kept but the distance is the radius, so (0, 4) gives (0, -2).
    EXPECT_EQ(colinearPointForPointCentrePoint(QPointF(1, 2), QPointF(3, 3)), QPointF(5, 4));
    expectPointNear(colinearPointForPointCentrePointRadius(QPointF(0, 4), QPointF(0, 0), 2), QPointF(0, -2));
    // A right-angled vertex: both handles end up on the bisecting line's perpendicular.
    const QPointF vertex[] = {{-4, 0}, {0, 0}, {0, 3}};
    QPointF a, b;
    colineariseVertexCpACpB(vertex, &a, &b);
    const double d = std::numbers::sqrt2 / 2;
    // Both handles keep their lengths, 4 and 3, and now point in exactly opposite directions from
    // the vertex.
    expectPointNear(a, QPointF(-4 * d, -4 * d));
    expectPointNear(b, QPointF(3 * d, 3 * d));
}

TEST(PathEditing, DrawsElementBoxesInRedWithTheThinnestLine)
{
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawElementsBoundingBoxes(pathOf({{M, {{2, 2}}}, {L, {{12, 12}}}}), painter);
    // The painter must be finished before the image is read.
    painter.end();
    // The box runs from (2, 2) to (12, 12). Its left edge colours column 2 but not column 3, so
    // the line is one pixel wide, and the white centre shows that the box is not filled.
    EXPECT_EQ(image.pixelColor(2, 7), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(3, 7), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(7, 7), QColor(Qt::white));
}
