#pragma once

#include "BezierPath/BezierPath.h"
#include "TRVNSIndexSet_Extension.h"
#include "TRVRange.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

// Part codes name every point of a path: ((element index + 1) << 2) | slot, 0 meaning none. A curve's
// slots are its first control point (0), second control point (1) and end point (2); a move's or
// line's point is slot 0; a close path has none. Part codes or element indices outside the path, and
// slots an element does not have, raise the platform's range exception unless an operation says
// what it answers for them.
using TRVPartcode = std::int64_t;

TRVPartcode partcodeForElement(std::int64_t element);
TRVPartcode partcodeForElementControlPoint(std::int64_t element, std::int64_t point);
std::int64_t elementIndexForPartcode(TRVPartcode partcode);
std::int64_t arrayIndexForPartcode(TRVPartcode partcode);
// De Casteljau split of start, control point, control point, end at t into two four-point halves.
void KWTSubdivideBezierAtT(const QPointF* curve, QPointF* left, QPointF* right, double t);

// Options of moveControlPointPartcodeToPointOptions.
inline constexpr std::uint64_t kTRVPartcodeMoveSmooth = 1;   // the opposite handle stays on one line
inline constexpr std::uint64_t kTRVPartcodeMoveSymmetric = 2;   // with smooth: the opposite handle mirrors
inline constexpr std::uint64_t kTRVPartcodeMoveConstrain = 4;   // snap the direction to the constraint angle
inline constexpr std::uint64_t kTRVPartcodeMoveFirstControlPoint = 0x1000;   // an end point takes its first handle along

// Flags of the subpath searches.
inline constexpr std::uint64_t kTRVSubpathSearchDrawingElement = 1;
inline constexpr std::uint64_t kTRVSubpathSearchBeforeClose = 0x1000;

// Interactive editing of a path's points. Paths are values: operations that change the path take it
// by reference; the others leave it alone and answer new paths.
namespace Editing_TRVAppKitExtensions {

// The step of constrained moves, in radians, for the whole process (15 degrees at first). An angle
// that is not a positive finite number is refused and the step stays.
void setConstraintAngle(double radians);

// The reflection of the point through the centre.
QPointF colinearPointForPointCentrePoint(QPointF point, QPointF centre);
// The point at the radius from the centre on the far side from the point.
QPointF colinearPointForPointCentrePointRadius(QPointF point, QPointF centre, double radius);
// The first point (from the last when reverse) whose square of side tolerance, centred on it, holds
// the point; TRVNotFound when none does.
std::int64_t pointInNSPointArrayCountToleranceReverse(QPointF point, const QPointF* points, std::int64_t count,
                                                      double tolerance, bool reverse);
std::int64_t pointInNSPointArrayCountTolerance(QPointF point, const QPointF* points, std::int64_t count,
                                               double tolerance);
// Places handles A and B on one line through the vertex v of (a, v, b), keeping their distances.
void colineariseVertexCpACpB(const QPointF* points, QPointF* cpA, QPointF* cpB);

BezierPath::ElementType elementTypeForPartcode(const BezierPath& path, TRVPartcode partcode);
bool isOnPathPartcode(const BezierPath& path, TRVPartcode partcode);
bool isOpenEndPoint(const BezierPath& path, TRVPartcode partcode);
bool isHeadOrTailPoint(const BezierPath& path, std::int64_t elementIndex);
QPointF controlPointForPartcode(const BezierPath& path, TRVPartcode partcode);
void setControlPointForPartcode(BezierPath& path, QPointF point, TRVPartcode partcode);
TRVPartcode partcodeForLastPoint(const BezierPath& path);   // 0 for an empty path
QPointF referencePointForConstrainedPartcode(const BezierPath& path, TRVPartcode partcode);

// The part code of the point within the tolerance, tested from the on-path point of the starting
// element on; with the priority flag on-path points win over handles lying on them. 0 for none.
TRVPartcode partcodeHitByPointToleranceStartingFromElementPrioritiseOnPathPoints(
    const BezierPath& path, QPointF point, double tolerance, std::int64_t startingFromElement, bool prioritiseOnPathPoints);
TRVPartcode partcodeHitByPointTolerance(const BezierPath& path, QPointF point, double tolerance);
TRVPartcode partcodeHitByPointTolerancePrioritiseOnPathPoints(const BezierPath& path, QPointF point, double tolerance,
                                                              bool prioritiseOnPathPoints);
TRVPartcode partcodeHitByPointToleranceStartingFromElement(const BezierPath& path, QPointF point, double tolerance,
                                                           std::int64_t startingFromElement);

void moveControlPointPartcodeToPointOptions(BezierPath& path, TRVPartcode partcode, QPointF point,
                                            std::uint64_t options);
// A new path without the on-path point, the curves around it joined; the path itself for part code
// 0 or a curve's control point.
BezierPath deleteControlPointForPartcode(const BezierPath& path, TRVPartcode partcode);
// A new path with the segment under the point split there (types 0 to 3: how lines and curves are
// split); none when no segment lies within the tolerance.
std::optional<BezierPath> insertControlPointAtPointToleranceType(const BezierPath& path, QPointF point,
                                                                 double tolerance, int type);
QPointF nearestPointToPointTolerance(const BezierPath& path, QPointF point, double tolerance);
// The element whose segment passes within the tolerance (-1 for none, 0 when it is a move); its
// parameter and nearest point go to the out-values that are given.
std::int64_t elementHitByPointToleranceTValueNearestPoint(const BezierPath& path, QPointF point, double tolerance,
                                                          double* tValue, QPointF* nearestPoint);
std::int64_t elementHitByPointToleranceTValue(const BezierPath& path, QPointF point, double tolerance, double* tValue);
std::int64_t elementBoundsContainsPointTolerance(const BezierPath& path, QPointF point, double tolerance);

QRectF boundingBoxForElement(const BezierPath& path, std::int64_t elementIndex);
// Distinct boxes, in the order first found.
std::vector<QRectF> allBoundingBoxes(const BezierPath& path);
std::vector<QRectF> boundingBoxesForPartcode(const BezierPath& path, TRVPartcode partcode);
// Strokes every element's box in red with the thinnest line the device draws.
void drawElementsBoundingBoxes(const BezierPath& path, QPainter& painter);

std::int64_t subpathStartingElementForElementSearchFlags(const BezierPath& path, std::int64_t elementIndex,
                                                         std::uint64_t flags);
std::int64_t subpathStartingElementForElement(const BezierPath& path, std::int64_t elementIndex);
std::int64_t subpathEndingElementForElementSearchFlags(const BezierPath& path, std::int64_t elementIndex,
                                                       std::uint64_t flags);
std::int64_t subpathEndingElementForElement(const BezierPath& path, std::int64_t elementIndex);
// Radians, pointing out of the path at the subpath's start and along it at its end. A subpath that
// ends with a close path ends in the direction of its closing segment.
double tangentAtStartOfSubpath(const BezierPath& path, std::int64_t elementIndex);
double tangentAtEndOfSubpath(const BezierPath& path, std::int64_t elementIndex);

void getPathMoveToCountLineToCountCurveToCountClosePathCount(const BezierPath& path, std::int64_t* moveToCount,
                                                             std::int64_t* lineToCount, std::int64_t* curveToCount,
                                                             std::int64_t* closePathCount);
// Changes when an element's type changes or a coordinate moves by half a unit or more.
std::uint64_t checksum(const BezierPath& path);

BezierPath bezierPathByRemovingTrailingElements(const BezierPath& path, std::int64_t count);
BezierPath bezierPathByStrippingRedundantElements(const BezierPath& path);
// The removed elements' segments disappear and the path resumes at their end points; the path
// itself when an index lies outside it.
BezierPath bezierPathByRemovingElementAtIndex(const BezierPath& path, std::int64_t elementIndex);
BezierPath bezierPathByRemovingElementsAtIndexes(const BezierPath& path, const TRVIndexSet& indexes);

} // namespace Editing_TRVAppKitExtensions
