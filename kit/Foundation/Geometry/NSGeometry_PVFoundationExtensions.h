#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <vector>

// Plane geometry for editors, 64-bit handle indices. A rectangle has nine handles: 0 middle of the
// min-y edge, 1 middle of the min-x edge, 2 middle of the max-y edge, 3 middle of the max-x edge,
// the corners 4 LeftTop (min x, min y), 5 RightTop, 6 RightBottom, 7 LeftBottom, and 8 the centre.
// Min x is the origin's x and max x the origin's x plus the width, whatever the signs; y alike.

using PVPointIndex = std::uint64_t;
inline constexpr PVPointIndex PVNoPointIndex = ~PVPointIndex(0);

QPointF PVGetPointOfRect(PVPointIndex index, const QRectF& rect);   // above 8: the origin
// Moves the handle to the point and answers the handle that lies there afterwards: a rectangle that
// turned over is normalized and the handle mirrored. Unknown indices change nothing.
PVPointIndex PVMovePointTo(QRectF& rect, PVPointIndex index, QPointF point);
QPointF PVCenter(const QRectF& rect);
bool PVIsCorner(PVPointIndex index);
QPointF PVLeftTop(const QRectF& rect);
QPointF PVRightTop(const QRectF& rect);
QPointF PVRightBottom(const QRectF& rect);
QPointF PVLeftBottom(const QRectF& rect);
// The named corner goes to the point, the opposite corner stays; sizes may come out negative.
QRectF PVSetLeftTop(QPointF point, const QRectF& rect);
QRectF PVSetRightTop(QPointF point, const QRectF& rect);
QRectF PVSetRightBottom(QPointF point, const QRectF& rect);
QRectF PVSetLeftBottom(QPointF point, const QRectF& rect);
QRectF PVCenterOn(QPointF point, const QRectF& rect);
QRectF PVCenterOnPoint(QPointF point, const QRectF& rect);
QRectF PVNormalizeRect(const QRectF& rect);
QRectF PVNormalizedRect(const QRectF& rect);
PVPointIndex PVOppositePointIndex(PVPointIndex index);   // above 8: no handle
QPointF PVOppositePoint(PVPointIndex index, const QRectF& rect);
// Points on one line give a centre that is not finite.
QPointF PVCenterOfCircleFromThreePoints(QPointF a, QPointF b, QPointF c);
QRectF PVExtendRectByPoint(QPointF point, const QRectF& rect);
bool PVPointInRects(const std::vector<QRectF>& rects, QPointF point);
// With centreOnly: whether a's centre lies in b; otherwise whether the two overlap.
bool PVIntersectsRect(bool centreOnly, const QRectF& a, const QRectF& b);
// Unlike a plain union, an empty rectangle takes part with its origin.
QRectF PVUnionRect(const QRectF& a, const QRectF& b);
QRectF PVMakeRectFromTwoPoints(QPointF a, QPointF b);
QRectF PVMakeRectFromPoint(QPointF point);
QRectF PVRectWithSizeAndOriginAtCenter(QSizeF size);
// Alignment codes (top meaning max y): 0 centre, 1 max-y edge, 2 min-x and max-y, 3 max-x and max-y,
// 4 min-x edge, 5 min-y edge, 6 min-x and min-y, 7 max-x and min-y, 8 max-x edge; others as 0.
QRectF PVAlignRectangles(std::uint64_t alignment, const QRectF& rect, const QRectF& target);
// Scaling codes: 0 shrink proportionally when too large, 1 scale proportionally, others take the
// target's size; the result is then aligned in the target.
QRectF PVScaleRectToFitInRect(std::uint64_t scaling, std::uint64_t alignment, const QRectF& rect, const QRectF& target);
bool PVAreSimilarRects(const QRectF& a, const QRectF& b, double tolerance);
// Edge codes: 0 min x, 1 min y, 2 max x, 3 max y; others answer 0.
double PVCoordinateForRectEdge(std::uint64_t edge, const QRectF& rect);

// Points, segments and cubic curves. A curve is a pointer to its four control points.

// The miss value of PVPointIntersection2.
inline constexpr QPointF PVNotFoundPoint { -10000000.2, -999999.6 };

// Degrees snapped to a multiple of 45; the step boundaries 22.5 + 45k belong to the lower step and
// anything at or below 22.5, above 337.5 or unordered gives 0.
double PVSnapAngleToStandardAngles(double degrees);
double PVLineLength(QPointF a, QPointF b);   // single precision, widened
// How far p lies from start, as a share of the segment's length; 0 for a segment of no length.
double PVRelPoint(QPointF p, QPointF start, QPointF end);
QPointF PVBisectLine(QPointF a, QPointF b);
QPointF PVInterpolate(QPointF a, QPointF b, double t);
double PVSquaredLength(QPointF v);
QPointF PVDiffPoint(QPointF a, QPointF b);
double PVDiffPointSquaredLength(QPointF a, QPointF b);
QPointF PVSumPoint(QPointF a, QPointF b);
double PVDotProduct(QPointF a, QPointF b);
// Where the line through a1, a2 meets the line through b1, b2; parallel or vertical lines give a
// point that is not finite.
QPointF PVPointIntersection(QPointF a1, QPointF a2, QPointF b1, QPointF b2);
// Where the segment a1–a2 meets the infinite line through b1, b2, or PVNotFoundPoint.
QPointF PVPointIntersection2(QPointF a1, QPointF a2, QPointF b1, QPointF b2);
double PVAngleBetween(QPointF p1, QPointF p2, QPointF p3);
QPointF PVNearestPointOnLine(QPointF p, QPointF a, QPointF b);
// Graphics Gems' nearest point on a cubic: the roots of (B(t) − P) · B'(t) in fifth-degree Bezier
// form, found by subdivision; t goes to the out-value when one is given.
QPointF PVNearestPointOnCurve(const QPointF* curve, double* t, QPointF p);
double PVBezierSlope(const QPointF* curve, double t);   // t clamped to [0, 1]
bool PVAreSimilarPoints(QPointF a, QPointF b, double tolerance);
bool PVAreSimilarSizes(QSizeF a, QSizeF b, double tolerance);

// The pieces of the nearest-point search. The form has degree + 1 = 6 points.
void PVConvertToBezierForm(QPointF p, const QPointF* curve, QPointF* form);
int PVFindRoots(const QPointF* form, int degree, double* roots, int depth);
int PVCrossingCount(const QPointF* form, int degree);
bool PVControlPolygonFlatEnough(const QPointF* form, int degree);
double PVComputeXIntercept(const QPointF* form, int degree);
// De Casteljau: the point at t; the halves' degree + 1 control points when asked.
QPointF PVBezier(const QPointF* points, int degree, double t, QPointF* left, QPointF* right);
