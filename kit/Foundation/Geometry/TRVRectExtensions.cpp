/*
 * Forwards rectangle and handle geometry to the PV functions, whose handle index has its own type
 * and its own no-handle marker. widened() prepares an index for the PV side and narrowed()
 * converts an answer back, so callers here deal in TRVPointIndex alone. Finding a handle from a
 * point and scaling a rectangle are worked out here instead of being forwarded. No state is kept
 * between calls.
 */
#include "Geometry/TRVRectExtensions.h"

#include "Geometry/NSGeometry_PVFoundationExtensions.h"

namespace {

// The marker is translated by name because converting 4294967295 by value need not give
// PVNoPointIndex.
PVPointIndex widened(TRVPointIndex index) { return index == TRVNoPointIndex ? PVNoPointIndex : index; }
// The marker has to be tested before the cast, which keeps just the low 32 bits of a larger index.
TRVPointIndex narrowed(PVPointIndex index) { return index == PVNoPointIndex ? TRVNoPointIndex : TRVPointIndex(index); }

} // namespace

QPointF TRVGetPointOfRect(TRVPointIndex index, const QRectF& rect) { return PVGetPointOfRect(widened(index), rect); }

TRVPointIndex TRVGetPointIndexOfRect(QPointF point, const QRectF& rect)
{
    // Handles are numbered 0 to 8. Where several coincide, as on a rectangle without width or
    // height, the lowest index wins.
    for (TRVPointIndex index = 0; index <= 8; ++index) {
        const QPointF handle = TRVGetPointOfRect(index, rect);
        // Coordinates are compared one by one because QPointF's own == is approximate and would
        // accept a point merely close to the handle.
        if (handle.x() == point.x() && handle.y() == point.y())
            return index;
    }
    return TRVNoPointIndex;
}

// The caller's rectangle is passed on by reference and changed in place; the result is the index
// PVMovePointTo answers with, not necessarily the one given.
TRVPointIndex TRVMovePointTo(QRectF& rect, TRVPointIndex index, QPointF point)
{
    return narrowed(PVMovePointTo(rect, widened(index), point));
}

QPointF TRVCenter(const QRectF& rect) { return PVCenter(rect); }
bool TRVIsCorner(TRVPointIndex index) { return PVIsCorner(index); }
QPointF TRVLeftTop(const QRectF& rect) { return PVLeftTop(rect); }
QPointF TRVRightTop(const QRectF& rect) { return PVRightTop(rect); }
QPointF TRVRightBottom(const QRectF& rect) { return PVRightBottom(rect); }
QPointF TRVLeftBottom(const QRectF& rect) { return PVLeftBottom(rect); }
QRectF TRVSetLeftTop(QPointF point, const QRectF& rect) { return PVSetLeftTop(point, rect); }
QRectF TRVSetRightTop(QPointF point, const QRectF& rect) { return PVSetRightTop(point, rect); }
QRectF TRVSetRightBottom(QPointF point, const QRectF& rect) { return PVSetRightBottom(point, rect); }
QRectF TRVSetLeftBottom(QPointF point, const QRectF& rect) { return PVSetLeftBottom(point, rect); }
QRectF TRVCenterOn(QPointF point, const QRectF& rect) { return PVCenterOn(point, rect); }
// Gives the same result as TRVCenterOn, since both forward to PVCenterOn.
QRectF TRVCenterOnPoint(QPointF point, const QRectF& rect) { return PVCenterOn(point, rect); }
QRectF TRVNormalizeRect(const QRectF& rect) { return PVNormalizeRect(rect); }
// The index is translated in both directions, so a PV answer of no handle reaches the caller as
// TRVNoPointIndex.
TRVPointIndex TRVOppositePointIndex(TRVPointIndex index) { return narrowed(PVOppositePointIndex(widened(index))); }
QPointF TRVOppositePoint(TRVPointIndex index, const QRectF& rect) { return PVOppositePoint(widened(index), rect); }
QPointF TRVCenterOfCircleFromThreePoints(QPointF a, QPointF b, QPointF c) { return PVCenterOfCircleFromThreePoints(a, b, c); }
QRectF TRVExtendRectByPoint(QPointF point, const QRectF& rect) { return PVExtendRectByPoint(point, rect); }
bool TRVPointInRects(const std::vector<QRectF>& rects, QPointF point) { return PVPointInRects(rects, point); }
bool TRVIntersectsRect(bool centreOnly, const QRectF& a, const QRectF& b) { return PVIntersectsRect(centreOnly, a, b); }
QRectF TRVUnionRect(const QRectF& a, const QRectF& b) { return PVUnionRect(a, b); }
QRectF TRVMakeRectFromPoints(QPointF a, QPointF b) { return PVMakeRectFromTwoPoints(a, b); }
QRectF TRVMakeRectFromPoint(QPointF point) { return PVMakeRectFromPoint(point); }
QRectF TRVRectWithSizeAndOriginAtCenter(QSizeF size) { return PVRectWithSizeAndOriginAtCenter(size); }

QRectF TRVScaleRect(const QRectF& rect, double sx, double sy)
{
    // The origin is scaled along with the size, so the rectangle moves unless it starts at 0,0:
    // (10, 20, 30, 40) scaled by 2 and 0.5 becomes (20, 10, 60, 20). A negative factor gives a
    // negative width or height, which is not normalized here.
    return {rect.x() * sx, rect.y() * sy, rect.width() * sx, rect.height() * sy};
}
