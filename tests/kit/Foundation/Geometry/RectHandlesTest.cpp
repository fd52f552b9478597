/*
 * Checks the rectangle helpers in their two families, TRV and PV, which differ in the width of
 * their point indices. A table of drags runs through both families and must give the same
 * rectangle and the same new handle. The other tests pin hit testing, union, fitting, alignment
 * and edge rules with small whole numbers, so exact comparison works.
 */
#include "Geometry/NSGeometry_PVFoundationExtensions.h"
#include "Geometry/TRVRectExtensions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

const QRectF square(0, 0, 10, 10);

// One drag of a handle of the 10 by 10 square. Indices 0 to 3 are the middles of the min-y, min-x,
// max-y and max-x edges, 4 to 7 the corners from LeftTop by way of max-x, and 8 is the centre.
struct HandleMove {
    const char* name;
    TRVPointIndex index;
    QPointF to;
    QRectF expectedRect;
    TRVPointIndex expectedIndex;
};

// A drag past the opposite edge flips the handle. In the first row the edge at y = 10 stays put
// while the other goes to 15, so the rectangle spans 10 to 15 and the dragged point is now on its
// max-y edge, index 2. Landing exactly on the opposite edge gives zero height but keeps the index.
constexpr HandleMove handleMoves[] = {
    {"min-y middle past the max-y edge", 0, {5, 15}, {0, 10, 10, 5}, 2},
    {"min-y middle inwards", 0, {5, 4}, {0, 4, 10, 6}, 0},
    {"LeftTop past both edges", 4, {15, 15}, {10, 10, 5, 5}, 6},
    {"LeftTop past the max-x edge", 4, {15, 5}, {10, 5, 5, 5}, 5},
    {"max-x middle past the min-x edge, y ignored", 3, {-4, 99}, {-4, 0, 4, 10}, 1},
    {"centre", 8, {0, 0}, {-5, -5, 10, 10}, 8},
    {"onto the opposite edge", 2, {5, 0}, {0, 0, 10, 0}, 2},
    {"unknown index", 9, {3, 3}, {0, 0, 10, 10}, 9},
};

} // namespace

TEST(RectHandles, MovingAHandleAnswersTheHandleNowAtThePoint)
{
    for (const HandleMove& move : handleMoves) {
        SCOPED_TRACE(move.name);
        QRectF rect = square;
        EXPECT_EQ(TRVMovePointTo(rect, move.index, move.to), move.expectedIndex);
        EXPECT_EQ(rect, move.expectedRect);
        QRectF wideRect = square;
        EXPECT_EQ(PVMovePointTo(wideRect, move.index, move.to), move.expectedIndex);
        EXPECT_EQ(wideRect, move.expectedRect);
    }
}

TEST(RectHandles, HandlePointsAndTheHandleUnderAPoint)
{
    const QRectF rect(10, 20, 30, 40);
    // An index outside 0 to 8 answers the rectangle's origin.
    EXPECT_EQ(TRVGetPointOfRect(9, rect), QPointF(10, 20));
    EXPECT_EQ(PVGetPointOfRect(1000, rect), QPointF(10, 20));
    EXPECT_EQ(TRVGetPointOfRect(3, rect), QPointF(40, 40));
    EXPECT_EQ(TRVGetPointIndexOfRect(QPointF(40, 60), rect), 6u);
    // With no width the min-y middle and LeftTop coincide: the smaller index wins.
    EXPECT_EQ(TRVGetPointIndexOfRect(QPointF(10, 20), QRectF(10, 20, 0, 40)), 0u);
    EXPECT_EQ(TRVGetPointIndexOfRect(QPointF(11, 20), rect), TRVNoPointIndex);
}

TEST(RectHandles, OppositeIndicesInBothWidths)
{
    EXPECT_EQ(TRVOppositePointIndex(8), 8u);
    EXPECT_EQ(PVOppositePointIndex(8), 8u);
    EXPECT_EQ(TRVOppositePointIndex(5), 7u);
    // An unknown index gives the largest value of the index type, so the two families answer
    // different numbers.
    EXPECT_EQ(TRVOppositePointIndex(9), UINT32_MAX);
    EXPECT_EQ(PVOppositePointIndex(9), UINT64_MAX);
    EXPECT_EQ(PVOppositePoint(0, square), QPointF(5, 10));
}

TEST(RectHandles, UnionLetsAnEmptyRectangleTakePart)
{
    // QRectF::united would skip the null rectangle and answer (10, 10, 5, 5); these helpers count
    // its origin as a point to cover.
    EXPECT_EQ(TRVUnionRect(QRectF(0, 0, 0, 0), QRectF(10, 10, 5, 5)), QRectF(0, 0, 15, 15));
    EXPECT_EQ(PVUnionRect(QRectF(10, 10, 5, 5), QRectF(0, 0, 0, 0)), QRectF(0, 0, 15, 15));
}

TEST(RectHandles, CornersAndNormalizing)
{
    // The opposite corner (10, 10) stays fixed, so the width becomes 10 - 12 = -2. The result is
    // left unnormalized.
    EXPECT_EQ(PVSetLeftTop(QPointF(12, 3), square), QRectF(12, 3, -2, 7));
    EXPECT_EQ(PVSetLeftBottom(QPointF(2, 13), square), QRectF(2, 0, 8, 13));
    EXPECT_EQ(PVNormalizeRect(QRectF(12, 3, -2, -7)), QRectF(10, -4, 2, 7));
    EXPECT_EQ(PVExtendRectByPoint(QPointF(-3, 14), square), QRectF(-3, 0, 13, 14));
    EXPECT_EQ(PVCenterOfCircleFromThreePoints(QPointF(0, 0), QPointF(10, 0), QPointF(0, 10)), QPointF(5, 5));
}

TEST(RectHandles, FittingAndAligning)
{
    const QRectF target(0, 0, 400, 400);
    // Scaling 0 only shrinks: a 100 by 50 rectangle keeps its size in a 400 target, while 200 by
    // 100 is halved to fit 100 and centred at y = 25. Scaling 1 also enlarges, here four times,
    // and scaling 2 fills the target without keeping proportions.
    EXPECT_EQ(PVScaleRectToFitInRect(0, 6, QRectF(0, 0, 100, 50), target), QRectF(0, 0, 100, 50));
    EXPECT_EQ(PVScaleRectToFitInRect(0, 0, QRectF(7, 7, 200, 100), QRectF(0, 0, 100, 100)), QRectF(0, 25, 100, 50));
    EXPECT_EQ(PVScaleRectToFitInRect(1, 3, QRectF(0, 0, 100, 50), target), QRectF(0, 200, 400, 200));
    EXPECT_EQ(PVScaleRectToFitInRect(2, 0, QRectF(0, 0, 100, 50), target), target);
    EXPECT_EQ(PVAlignRectangles(8, QRectF(0, 0, 10, 20), target), QRectF(390, 190, 10, 20));
    // An unknown alignment centres: (400 - 10) / 2 = 195 and (400 - 20) / 2 = 190.
    EXPECT_EQ(PVAlignRectangles(99, QRectF(0, 0, 10, 20), target), QRectF(195, 190, 10, 20));
}

TEST(RectHandles, ToleranceEdgesAndIntersections)
{
    EXPECT_TRUE(PVAreSimilarRects(QRectF(0, 0, 10, 10), QRectF(0.5, 0, 10, 10.5), 0.5));
    EXPECT_FALSE(PVAreSimilarRects(QRectF(0, 0, 10, 10), QRectF(0, 0, 10, 10.75), 0.5));
    EXPECT_EQ(PVCoordinateForRectEdge(3, QRectF(1, 2, 3, 4)), 6);
    EXPECT_EQ(PVCoordinateForRectEdge(4, QRectF(1, 2, 3, 4)), 0);
    // The flag makes the test stricter: a 1 by 1 overlap at the corner counts with false but not
    // with true.
    EXPECT_TRUE(PVIntersectsRect(false, square, QRectF(9, 9, 5, 5)));
    EXPECT_FALSE(PVIntersectsRect(true, square, QRectF(9, 9, 5, 5)));
    EXPECT_FALSE(PVIntersectsRect(false, square, QRectF(5, 5, 0, 3)));
    // The min edges belong to a rectangle and the max edges do not, so (0, 0) is inside the square
    // and (10, 5) is outside.
    EXPECT_TRUE(TRVPointInRects({QRectF(20, 20, 1, 1), square}, QPointF(0, 0)));
    EXPECT_FALSE(TRVPointInRects({square}, QPointF(10, 5)));
    EXPECT_FALSE(PVPointInRects({}, QPointF(0, 0)));
}
