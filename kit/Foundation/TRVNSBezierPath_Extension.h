#pragma once

#include "BezierPath/BezierPath.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <array>
#include <optional>

class QPainter;
class TRVBezierPathIterator;

// A cubic segment as the path arithmetic takes it: start, first control point, second control point, end.
using TRVBezierSegment = std::array<QPointF, 4>;

// Angle of the line from a to b in radians, from the single-precision atan2 of the differences.
double PVSlope(QPointF a, QPointF b);
// The same angle in degrees.
double TRVPointsToAngle(QPointF a, QPointF b);
// Distance in single precision (hypotf of float differences), widened to double.
double distanceBetween(QPointF a, QPointF b);
// Length of a cubic segment: recursive halving until the control polygon and the chord agree within
// the maximum error. A maximum error that is not greater than 0 is refused: the answer is -1.0.
double lengthOfBezier(const TRVBezierSegment& bezier, double maximumError);
// De Casteljau splits; the left part runs from the start to the split point, the right part on to the end.
void subdivideBezier(const TRVBezierSegment& bezier, TRVBezierSegment& left, TRVBezierSegment& right);
void subdivideBezierAtT(double t, const TRVBezierSegment& bezier, TRVBezierSegment& left, TRVBezierSegment& right);
void splitBezierCurveTo(double t, const TRVBezierSegment& bezier, TRVBezierSegment& left, TRVBezierSegment& right);
// Splits so that the left part has the given length (bisection over t) and answers the left part's
// measured length; -1.0, with the whole segment as the left part, for a maximum error not above 0.
double subdivideBezierAtLength(double length, double maximumError, const TRVBezierSegment& bezier,
                               TRVBezierSegment& left, TRVBezierSegment& right);

// The kit's outlines, print marks and path measuring on the platform's bezier path.
namespace TRVNSBezierPathExtension {

BezierPath bezierPathWithLineFromTo(QPointF from, QPointF to);
BezierPath bezierPathWithRoundedRectangleWithRadius(const QRectF& rect, double radius);
BezierPath bezierPathWithCrossInRect(const QRectF& rect);
BezierPath bezierPathWith45CrossInRect(const QRectF& rect);
// A target of two concentric ovals and a cross, with ticks from the middle of each edge to the outer oval.
BezierPath bezierPathWithCropMarkInRect(const QRectF& rect);
// An L at one corner: 4 (minX, minY), 5 (maxX, minY), 6 (maxX, maxY), 7 (minX, maxY); any other code
// gives an empty path.
BezierPath bezierPathWithBleedMarkInRectOriginPointIndex(const QRectF& rect, qint32 originPointIndex);

// Each corner is a tangent arc of the radius as given (not limited to half the width or height).
void appendBezierPathWithRoundedRectangleWithRadius(BezierPath& path, const QRectF& rect, double radius);
void appendBezierPathWithLeftRoundedRectangleWithRadius(BezierPath& path, const QRectF& rect, double radius);
void appendBezierPathWithRightRoundedRectangleWithRadius(BezierPath& path, const QRectF& rect, double radius);

// Help paths: the path is taken to device space, every point snapped to a pixel centre, and drawn there,
// so that a thin guide stays one device pixel wide and crisp at any zoom. A line width of 0 is the
// thinnest line the device draws. Stroking uses the painter's pen colour, filling its brush; the
// painter's transform, antialiasing and pen are the same afterwards.
void strokeAsHelpPath(const BezierPath& path, QPainter& painter);
void fillAsHelpPath(const BezierPath& path, QPainter& painter);
void strokeAsHelpPathWithLineWidthAntiAliasing(const BezierPath& path, QPainter& painter, double lineWidth,
                                               bool antiAliasing);
void fillAsHelpPathWithAntiAliasing(const BezierPath& path, QPainter& painter, bool antiAliasing);

// The end point of the first and of the last element; (0, 0) for an empty path or a close path.
QPointF firstPoint(const BezierPath& path);
QPointF lastPoint(const BezierPath& path);
double startAngle(const BezierPath& path);   // degrees
double endAngle(const BezierPath& path);     // degrees
double slopeStartingPath(const BezierPath& path);   // radians
QPointF positionOfPointAtPointPadding(const BezierPath& path, QPointF point, double padding);
// The point at a length along the path; the direction there (radians) goes to slope when it is given.
QPointF pointOnPathAtLengthSlope(const BezierPath& path, double length, double* slope = nullptr);
bool isPathClosed(const BezierPath& path);
bool subpathContainingElementIsClosed(const BezierPath& path, int elementIndex);
bool isRectangular(const BezierPath& path);

// Lengths with a maximum error of 0.1 points unless one is given; a maximum error not above 0 is
// refused with -1.0.
double length(const BezierPath& path);
double lengthWithMaximumError(const BezierPath& path, double maximumError);
// -1.0 for an index outside the path.
double lengthOfElement(const BezierPath& path, int elementIndex);
double lengthOfPathFromElementToElement(const BezierPath& path, int firstElementIndex, int lastElementIndex);

TRVBezierPathIterator pathIterator(const BezierPath& path);
// Flattened with the given flatness (not when it is 0) and reversed when asked. The flatness belongs
// to the iterated copy only.
TRVBezierPathIterator pathIteratorWithTransformAndFlatnessReversePath(const BezierPath& path,
                                                                      const std::optional<QTransform>& transform,
                                                                      double flatness, bool reversePath);

// Trimming answers the path unchanged when there is nothing to cut, and also when the maximum error
// is not above 0.
BezierPath bezierPathByTrimmingToLengthWithMaximumError(const BezierPath& path, double length, double maximumError);
BezierPath bezierPathByTrimmingFromLengthWithMaximumError(const BezierPath& path, double length, double maximumError);
BezierPath bezierPathByTrimmingFromLengthToLengthWithMaximumError(const BezierPath& path, double startLength,
                                                                  double length, double maximumError);
BezierPath bezierPathByTrimmingFromBothEndsWithMaximumError(const BezierPath& path, double length, double maximumError);
BezierPath bezierPathByTrimmingFromCentreWithMaximumError(const BezierPath& path, double length, double maximumError);
BezierPath bezierPathByTrimmingToLength(const BezierPath& path, double length);
BezierPath bezierPathByTrimmingFromLength(const BezierPath& path, double length);
BezierPath bezierPathByTrimmingFromLengthToLength(const BezierPath& path, double startLength, double length);
BezierPath bezierPathByTrimmingFromBothEnds(const BezierPath& path, double length);
BezierPath bezierPathByTrimmingFromCentre(const BezierPath& path, double length);

} // namespace TRVNSBezierPathExtension

namespace TRVNSBezierPathExtensionPrivat {

// Moves every point of the path to the nearest device pixel centre: round(v) + 0.5, halves away from 0.
void _normalizeBezierPath(BezierPath& path);

} // namespace TRVNSBezierPathExtensionPrivat
