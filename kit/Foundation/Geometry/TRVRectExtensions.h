/*
 * Declares geometry helpers on Qt rectangles and points, in which a handle is named by a small
 * index. An index obtained from a point can be passed on to move that handle or to find the one
 * opposite, and TRVNoPointIndex stands for the lack of one. Rectangles are taken by const
 * reference and results returned by value, except in TRVMovePointTo.
 */
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <vector>

// The rectangle-handle functions with 32-bit handle indices; the handles and rules are those of
// the PV set (NSGeometry_PVFoundationExtensions.h).

using TRVPointIndex = std::uint32_t;
// All 32 bits set, 4294967295, which lies far outside the valid handles 0 to 8.
inline constexpr TRVPointIndex TRVNoPointIndex = ~TRVPointIndex(0);

QPointF TRVGetPointOfRect(TRVPointIndex index, const QRectF& rect);   // above 8: the origin
// The first handle whose point equals the point exactly, or TRVNoPointIndex.
TRVPointIndex TRVGetPointIndexOfRect(QPointF point, const QRectF& rect);
// Changes rect itself. Keep the returned index for further moves instead of assuming that it
// equals the one passed in.
TRVPointIndex TRVMovePointTo(QRectF& rect, TRVPointIndex index, QPointF point);
QPointF TRVCenter(const QRectF& rect);
bool TRVIsCorner(TRVPointIndex index);
QPointF TRVLeftTop(const QRectF& rect);
QPointF TRVRightTop(const QRectF& rect);
QPointF TRVRightBottom(const QRectF& rect);
QPointF TRVLeftBottom(const QRectF& rect);
// The four corner setters leave their argument untouched, so the returned rectangle must be used.
QRectF TRVSetLeftTop(QPointF point, const QRectF& rect);
QRectF TRVSetRightTop(QPointF point, const QRectF& rect);
QRectF TRVSetRightBottom(QPointF point, const QRectF& rect);
QRectF TRVSetLeftBottom(QPointF point, const QRectF& rect);
QRectF TRVCenterOn(QPointF point, const QRectF& rect);
QRectF TRVCenterOnPoint(QPointF point, const QRectF& rect);
QRectF TRVNormalizeRect(const QRectF& rect);
TRVPointIndex TRVOppositePointIndex(TRVPointIndex index);   // above 8: no handle
QPointF TRVOppositePoint(TRVPointIndex index, const QRectF& rect);
QPointF TRVCenterOfCircleFromThreePoints(QPointF a, QPointF b, QPointF c);
QRectF TRVExtendRectByPoint(QPointF point, const QRectF& rect);
bool TRVPointInRects(const std::vector<QRectF>& rects, QPointF point);
bool TRVIntersectsRect(bool centreOnly, const QRectF& a, const QRectF& b);
QRectF TRVUnionRect(const QRectF& a, const QRectF& b);
QRectF TRVMakeRectFromPoints(QPointF a, QPointF b);
QRectF TRVMakeRectFromPoint(QPointF point);
QRectF TRVRectWithSizeAndOriginAtCenter(QSizeF size);
QRectF TRVScaleRect(const QRectF& rect, double sx, double sy);
