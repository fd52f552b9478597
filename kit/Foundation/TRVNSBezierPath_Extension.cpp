/*
 * Builds bezier outlines and print marks, draws guides snapped to device pixels, and measures and
 * trims paths. The free functions at the top do the arithmetic on single cubic segments, and the
 * measuring and trimming functions walk a path element by element and hand curves to them. Such a
 * walk carries the current point and the start of the subpath, because an element stores its own
 * points but not where it begins. Trimming adds up lengths until the cut falls inside an element,
 * then splits that element. Paths come in by const reference and results are new paths, except in
 * the append functions and the pixel snapping, which change the path they are given.
 */
#include "TRVNSBezierPath_Extension.h"

#include "TRVBezierPathIterator.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

// Used wherever the caller gives no error, and also for the total that the trimming functions
// compare against, whatever error they were passed.
constexpr double defaultMaximumError = 0.1;
// Halving a cubic 16 times leaves pieces whose polygon and chord differ far below any useful error,
// so a deeper recursion gains nothing and only risks running for ever on tiny or odd errors.
constexpr int maxSubdivisionDepth = 16;

// An error of 0 has to be refused as well as a negative one: the bisection in
// subdivideBezierAtLength stops on a strict less-than, which a limit of 0 could never satisfy.
bool isUsableMaximumError(double maximumError)
{
    return maximumError > 0.0;   // false for NaN too
}

// Weighting both ends, rather than adding t times the difference, gives exactly from at t = 0 and
// exactly to at t = 1.
QPointF lerp(QPointF from, QPointF to, double t)
{
    return from * (1.0 - t) + to * t;
}

// The curve is never shorter than its chord nor longer than its control polygon, so their mean is
// off by at most half the gap. For (0,0), (0,10), (10,10), (10,0) the chord is 10 and the polygon
// 30; the gap of 20 is far above 0.1, so the segment is halved. The error limit applies to each
// piece and is passed on undivided, so the errors of many pieces can add up.
double lengthOfBezierToDepth(const TRVBezierSegment& bezier, double maximumError, int depth)
{
    const double chord = distanceBetween(bezier[0], bezier[3]);
    const double polygon = distanceBetween(bezier[0], bezier[1]) + distanceBetween(bezier[1], bezier[2])
        + distanceBetween(bezier[2], bezier[3]);
    // The negated comparison also ends the recursion when a coordinate is NaN, since the gap then
    // compares false. With the depth limit one segment is measured in at most 65536 pieces.
    if (!(polygon - chord > maximumError) || depth >= maxSubdivisionDepth)
        return (polygon + chord) * 0.5;
    TRVBezierSegment left, right;
    subdivideBezier(bezier, left, right);
    return lengthOfBezierToDepth(left, maximumError, depth + 1) + lengthOfBezierToDepth(right, maximumError, depth + 1);
}

// The point an element ends at; a close path ends at the start of its subpath.
QPointF endPointOfElement(const BezierPath& path, int index)
{
    const BezierPath::Element& element = path.element(index);
    if (element.type != BezierPath::ClosePathBezierPathElement)
        return element.endPoint();
    // The search runs backwards because the nearest earlier move opened the subpath being closed.
    // Without any earlier move the answer is (0, 0).
    for (int i = index - 1; i >= 0; --i) {
        if (path.element(i).type == BezierPath::MoveToBezierPathElement)
            return path.element(i).points[0];
    }
    return {};
}

// lineLength must not be 0. The trimming functions call this once the cut lies before the end of
// the line, so for a cut at or after its start the line has a length above 0.
QPointF pointAlong(QPointF from, QPointF to, double distance, double lineLength)
{
    return from + (distance / lineLength) * (to - from);
}

// The path call takes the end point first and the control points after it, while a segment stores
// the end last. The segment's start is not passed: it must already be the path's current point.
void appendSegmentCurve(BezierPath& path, const TRVBezierSegment& segment)
{
    path.curveToPointControlPoint1ControlPoint2(segment[3], segment[1], segment[2]);
}

} // namespace

// The differences are taken in double and only then narrowed to float, which keeps precision for
// points that are close together but far from the origin. Two equal points give 0.
double PVSlope(QPointF a, QPointF b)
{
    return double(::atan2f(float(b.y() - a.y()), float(b.x() - a.x())));
}

double TRVPointsToAngle(QPointF a, QPointF b)
{
    return PVSlope(a, b) * 180.0 / 3.141592653589793;
}

double distanceBetween(QPointF a, QPointF b)
{
    return double(::hypotf(float(a.x() - b.x()), float(a.y() - b.y())));
}

double lengthOfBezier(const TRVBezierSegment& bezier, double maximumError)
{
    if (!isUsableMaximumError(maximumError))
        return -1.0;
    return lengthOfBezierToDepth(bezier, maximumError, 0);
}

void subdivideBezier(const TRVBezierSegment& bezier, TRVBezierSegment& left, TRVBezierSegment& right)
{
    subdivideBezierAtT(0.5, bezier, left, right);
}

// Three rounds of interpolation reduce four points to the split point. At t = 0.5 the segment
// (0,0), (0,10), (10,10), (10,0) gives p01 (0,5), p12 (5,10), p23 (10,5), then p012 (2.5,7.5) and
// p123 (7.5,7.5), and splits at (5,7.5). Both parts hold that same point, so they join without a
// gap.
void subdivideBezierAtT(double t, const TRVBezierSegment& bezier, TRVBezierSegment& left, TRVBezierSegment& right)
{
    const QPointF p01 = lerp(bezier[0], bezier[1], t);
    const QPointF p12 = lerp(bezier[1], bezier[2], t);
    const QPointF p23 = lerp(bezier[2], bezier[3], t);
    const QPointF p012 = lerp(p01, p12, t);
    const QPointF p123 = lerp(p12, p23, t);
    const QPointF split = lerp(p012, p123, t);
    // left is written before bezier[3] is read for the right part, so left must not be the same
    // object as bezier.
    left = {bezier[0], p01, p012, split};
    right = {split, p123, p23, bezier[3]};
}

void splitBezierCurveTo(double t, const TRVBezierSegment& bezier, TRVBezierSegment& left, TRVBezierSegment& right)
{
    subdivideBezierAtT(t, bezier, left, right);
}

// Length does not grow evenly with t, so t is found by bisection: measure the left part, then move
// t halfway towards the bound on the side where the target lies. On a straight segment of length
// 100 with evenly spaced control points, a target of 30 tries 50, 25, 37.5, 31.25 and so on, and
// stops near 30.08 for an error of 0.1. The segment is read again in each round, so neither output
// may be the same object as bezier.
double subdivideBezierAtLength(double length, double maximumError, const TRVBezierSegment& bezier,
                               TRVBezierSegment& left, TRVBezierSegment& right)
{
    if (!isUsableMaximumError(maximumError)) {
        left = bezier;
        // The right part collapses to the end point, so that both outputs are defined even when
        // the error is refused.
        right = {bezier[3], bezier[3], bezier[3], bezier[3]};
        return -1.0;
    }
    double t = 0.5, low = 0.0, high = 1.0;
    double measured = 0.0;
    for (;;) {
        const double tried = t;
        subdivideBezierAtT(t, bezier, left, right);
        // Measured with half the error, so that the measurement is finer than the tolerance it is
        // tested against on the next line.
        measured = lengthOfBezier(left, maximumError / 2);
        if (std::abs(measured - length) < maximumError)
            return measured;
        if (length > measured) {
            low = t;
            t = (t + high) / 2;
        } else {
            high = t;
            t = (low + t) / 2;
        }
        // Once the bounds are so close that halving no longer changes t, no better split exists in
        // double precision. This ends the loop for targets that cannot be met, such as a length
        // beyond the whole segment, where t creeps up towards 1.
        if (t == tried)
            return measured;
    }
}

namespace TRVNSBezierPathExtension {

BezierPath bezierPathWithLineFromTo(QPointF from, QPointF to)
{
    BezierPath path;
    path.moveToPoint(from);
    path.lineToPoint(to);
    return path;
}

BezierPath bezierPathWithRoundedRectangleWithRadius(const QRectF& rect, double radius)
{
    BezierPath path;
    appendBezierPathWithRoundedRectangleWithRadius(path, rect, radius);
    return path;
}

// Two separate subpaths, one for each bar, so that no line joins the end of the first to the start
// of the second.
BezierPath bezierPathWithCrossInRect(const QRectF& rect)
{
    BezierPath path;
    path.moveToPoint({rect.center().x(), rect.top()});
    path.lineToPoint({rect.center().x(), rect.bottom()});
    path.moveToPoint({rect.left(), rect.center().y()});
    path.lineToPoint({rect.right(), rect.center().y()});
    return path;
}

BezierPath bezierPathWith45CrossInRect(const QRectF& rect)
{
    BezierPath path;
    path.moveToPoint({rect.left(), rect.top()});
    path.lineToPoint({rect.right(), rect.bottom()});
    path.moveToPoint({rect.left(), rect.bottom()});
    path.lineToPoint({rect.right(), rect.top()});
    return path;
}

// The ovals are inset by a quarter and a third of the size on each side. In a rectangle of 120 by
// 120 at the origin the outer oval spans 30 to 90 and the inner one 40 to 80.
BezierPath bezierPathWithCropMarkInRect(const QRectF& rect)
{
    const double w = rect.width(), h = rect.height();
    const QRectF outer = rect.adjusted(w / 4, h / 4, -w / 4, -h / 4);
    const QRectF inner = rect.adjusted(w / 3, h / 3, -w / 3, -h / 3);
    const double midX = rect.center().x(), midY = rect.center().y();
    BezierPath path = BezierPath::bezierPathWithOvalInRect(outer);
    path.appendBezierPathWithOvalInRect(inner);
    // The first two lines form the cross and end on the inner oval; the other four run from the
    // middle of an edge to the outer oval. The ring between the ovals stays free of lines.
    const std::array<std::array<QPointF, 2>, 6> ticks {{
        {QPointF(midX, inner.top()), QPointF(midX, inner.bottom())},
        {QPointF(inner.left(), midY), QPointF(inner.right(), midY)},
        {QPointF(midX, rect.top()), QPointF(midX, outer.top())},
        {QPointF(midX, rect.bottom()), QPointF(midX, outer.bottom())},
        {QPointF(rect.left(), midY), QPointF(outer.left(), midY)},
        {QPointF(rect.right(), midY), QPointF(outer.right(), midY)},
    }};
    for (const auto& tick : ticks) {
        path.moveToPoint(tick[0]);
        path.lineToPoint(tick[1]);
    }
    return path;
}

// Both legs start at the chosen corner and run the full length of the two edges that meet there.
// Code 5, for example, draws from (maxX, minY) to (minX, minY) and to (maxX, maxY).
BezierPath bezierPathWithBleedMarkInRectOriginPointIndex(const QRectF& rect, qint32 originPointIndex)
{
    const QPointF minMin(rect.left(), rect.top()), maxMin(rect.right(), rect.top());
    const QPointF maxMax(rect.right(), rect.bottom()), minMax(rect.left(), rect.bottom());
    struct Legs {
        QPointF corner, firstEnd, secondEnd;
    };
    Legs legs;
    switch (originPointIndex) {
    case 4: legs = {minMin, minMax, maxMin}; break;
    case 5: legs = {maxMin, minMin, maxMax}; break;
    case 6: legs = {maxMax, maxMin, minMax}; break;
    case 7: legs = {minMax, minMin, maxMax}; break;
    default: return {};
    }
    BezierPath path;
    path.moveToPoint(legs.corner);
    path.lineToPoint(legs.firstEnd);
    path.moveToPoint(legs.corner);
    path.lineToPoint(legs.secondEnd);
    return path;
}

// Appends one closed subpath to whatever the path already holds.
void appendBezierPathWithRoundedRectangleWithRadius(BezierPath& path, const QRectF& rect, double radius)
{
    const double minX = rect.left(), maxX = rect.right(), minY = rect.top(), maxY = rect.bottom();
    // Starting in the middle of an edge leaves a straight run before the first corner and after
    // the last one, so the start does not fall on a corner arc; closePath draws the remaining half
    // of the edge.
    path.moveToPoint({rect.center().x(), maxY});
    path.appendBezierPathWithArcFromPointToPointRadius({minX, maxY}, {minX, minY}, radius);
    path.appendBezierPathWithArcFromPointToPointRadius({minX, minY}, {maxX, minY}, radius);
    path.appendBezierPathWithArcFromPointToPointRadius({maxX, minY}, {maxX, maxY}, radius);
    path.appendBezierPathWithArcFromPointToPointRadius({maxX, maxY}, {minX, maxY}, radius);
    path.closePath();
}

// Rounds the two corners at minX and keeps those at maxX square.
void appendBezierPathWithLeftRoundedRectangleWithRadius(BezierPath& path, const QRectF& rect, double radius)
{
    const double minX = rect.left(), maxX = rect.right(), minY = rect.top(), maxY = rect.bottom();
    path.moveToPoint({rect.center().x(), maxY});
    path.appendBezierPathWithArcFromPointToPointRadius({minX, maxY}, {minX, minY}, radius);
    path.appendBezierPathWithArcFromPointToPointRadius({minX, minY}, {maxX, minY}, radius);
    // The square corners are plain points; closing the path then leads from (maxX, maxY) back to
    // the middle of that edge.
    const QPointF rightEdge[] = {{maxX, minY}, {maxX, maxY}};
    path.appendBezierPathWithPoints(rightEdge, 2);
    path.closePath();
}

// The mirror case, with the corners at maxX rounded. It starts on the minY edge instead of the
// maxY edge, which lets the two arcs come first while the outline still turns in the same
// direction as the left variant.
void appendBezierPathWithRightRoundedRectangleWithRadius(BezierPath& path, const QRectF& rect, double radius)
{
    const double minX = rect.left(), maxX = rect.right(), minY = rect.top(), maxY = rect.bottom();
    path.moveToPoint({rect.center().x(), minY});
    path.appendBezierPathWithArcFromPointToPointRadius({maxX, minY}, {maxX, maxY}, radius);
    path.appendBezierPathWithArcFromPointToPointRadius({maxX, maxY}, {minX, maxY}, radius);
    const QPointF leftEdge[] = {{minX, maxY}, {minX, minY}};
    path.appendBezierPathWithPoints(leftEdge, 2);
    path.closePath();
}

namespace {

enum class HelpPathDrawing { Stroke, Fill };

// Draws in device space: the snapped copy is made with the painter's full device transform (device
// pixel ratio included) and drawn with a transform that undoes only the device pixel ratio. The
// painter's own state is saved and restored around it, antialiasing included.
void drawAsHelpPath(const BezierPath& path, QPainter& painter, HelpPathDrawing drawing, double lineWidth,
                    bool antiAliasing)
{
    // Has to come before resetTransform, which discards the zoom and offset that place the path on
    // the device.
    BezierPath deviceCopy = path.transformedBy(painter.deviceTransform());
    TRVNSBezierPathExtensionPrivat::_normalizeBezierPath(deviceCopy);
    painter.save();
    painter.resetTransform();
    // After the reset the device transform no longer holds the caller's transform. With a device
    // pixel ratio of 2 the inverse scales by 0.5, so a snapped coordinate of 10.5 lands on 10.5 in
    // the device again.
    painter.setWorldTransform(painter.deviceTransform().inverted());
    // A true flag leaves the painter's own setting in force; it does not switch antialiasing on.
    if (!antiAliasing)
        painter.setRenderHint(QPainter::Antialiasing, false);
    if (drawing == HelpPathDrawing::Stroke) {
        // Set on the copy, so the caller's path keeps its width. The width counts in device pixels
        // and does not grow with the zoom.
        deviceCopy.setLineWidth(lineWidth);
        deviceCopy.stroke(painter);
    } else {
        deviceCopy.fill(painter);
    }
    painter.restore();
}

} // namespace

void strokeAsHelpPath(const BezierPath& path, QPainter& painter)
{
    strokeAsHelpPathWithLineWidthAntiAliasing(path, painter, 0.0, false);
}

void fillAsHelpPath(const BezierPath& path, QPainter& painter)
{
    fillAsHelpPathWithAntiAliasing(path, painter, false);
}

void strokeAsHelpPathWithLineWidthAntiAliasing(const BezierPath& path, QPainter& painter, double lineWidth,
                                               bool antiAliasing)
{
    drawAsHelpPath(path, painter, HelpPathDrawing::Stroke, lineWidth, antiAliasing);
}

void fillAsHelpPathWithAntiAliasing(const BezierPath& path, QPainter& painter, bool antiAliasing)
{
    // The line width of 0.0 is just a filler here, as the fill branch does not read it.
    drawAsHelpPath(path, painter, HelpPathDrawing::Fill, 0.0, antiAliasing);
}

QPointF firstPoint(const BezierPath& path)
{
    if (path.isEmpty() || path.element(0).type == BezierPath::ClosePathBezierPathElement)
        return {};
    return path.element(0).endPoint();
}

QPointF lastPoint(const BezierPath& path)
{
    if (path.isEmpty())
        return {};
    const int last = path.elementCount() - 1;
    if (path.element(last).type == BezierPath::ClosePathBezierPathElement)
        return {};
    return path.element(last).endPoint();
}

// Uses the first two points of the path that a move or line supplies, or the move and the first
// control point when a curve follows it, since a curve leaves its start in the direction of that
// control point.
double startAngle(const BezierPath& path)
{
    QPointF first, second;
    bool haveFirst = false;
    for (const BezierPath::Element& element : path.elements()) {
        if (element.type == BezierPath::MoveToBezierPathElement || element.type == BezierPath::LineToBezierPathElement) {
            if (!haveFirst) {
                first = element.points[0];
                haveFirst = true;
            } else {
                second = element.points[0];
                break;
            }
        } else if (element.type == BezierPath::CurveToBezierPathElement) {
            // For a path that starts with a move and a curve this is the curve's first control point.
            if (path.elementCount() > 1)
                second = path.element(1).points[0];
            break;
        }
    }
    return TRVPointsToAngle(first, second);
}

// Measured on the reversed path, so the angle looks from the end back into the path. A line from
// (0,0) to (10,0) has a start angle of 0 and an end angle of about 180 degrees.
double endAngle(const BezierPath& path)
{
    return startAngle(path.bezierPathByReversingPath());
}

// The first stored point of the second element is a line's end or a curve's first control point,
// so the result is the starting direction in both cases.
double slopeStartingPath(const BezierPath& path)
{
    if (path.elementCount() < 2)
        return 0.0;
    return PVSlope(path.element(0).points[0], path.element(1).points[0]);
}

// Snaps a point to the first element end that lies near it, in path order and not by distance;
// with no match the point comes back unchanged. Near means inside a square, with its border
// excluded: for a padding of 5 around (10,10), (14,6) matches and (15,10) does not. A padding of 0
// therefore matches nothing.
QPointF positionOfPointAtPointPadding(const BezierPath& path, QPointF point, double padding)
{
    TRVBezierPathIterator iterator = pathIterator(path);
    // Three slots, because a curve delivers two control points and its end.
    QPointF points[3];
    for (qint64 type = iterator.nextWithPointBuffer(points); type != TRVBezierPathIterator::endValue;
         type = iterator.nextWithPointBuffer(points)) {
        if (type == BezierPath::ClosePathBezierPathElement)
            continue;
        const QPointF end = type == BezierPath::CurveToBezierPathElement ? points[2] : points[0];
        if (std::abs(end.x() - point.x()) < padding && std::abs(end.y() - point.y()) < padding)
            return end;
    }
    return point;
}

// Trims the path to the length and reads the end of what is left. A length beyond the total leaves
// the path whole, so the answer is then the path's end. With fewer than two elements the result is
// (0, 0) and slope is not written.
QPointF pointOnPathAtLengthSlope(const BezierPath& path, double length, double* slope)
{
    if (path.elementCount() < 2)
        return {};
    // Also catches NaN, which is treated like a length of 0.
    if (!(length > 0.0)) {
        const QPointF start = path.element(0).points[0];
        if (slope)
            *slope = PVSlope(start, path.element(1).points[0]);
        return start;
    }
    const BezierPath trimmed = bezierPathByTrimmingToLength(path, length);
    QPointF point;
    double direction = 1.0;
    const int count = trimmed.elementCount();
    if (count >= 2) {
        const BezierPath::Element& last = trimmed.element(count - 1);
        if (last.type == BezierPath::CurveToBezierPathElement) {
            point = last.points[2];
            // A curve arrives at its end along the line from its second control point.
            direction = PVSlope(last.points[1], last.points[2]);
        } else {
            // The helper is needed here because the last element may be a close path, which ends
            // at the start of its subpath.
            point = endPointOfElement(trimmed, count - 1);
            direction = PVSlope(endPointOfElement(trimmed, count - 2), point);
        }
    }
    if (slope)
        *slope = direction;
    return point;
}

bool isPathClosed(const BezierPath& path)
{
    return subpathContainingElementIsClosed(path, 0);
}

bool subpathContainingElementIsClosed(const BezierPath& path, int elementIndex)
{
    for (int i = std::max(elementIndex, 0); i < path.elementCount(); ++i) {
        if (path.element(i).type == BezierPath::ClosePathBezierPathElement)
            return true;
    }
    return false;
}

// The first pass finds the bounds and the second demands that every point is a corner of them. The
// points (0,0), (4,0), (4,2), (0,2) pass; an extra point (2,0) on an edge fails, as 2 is neither 0
// nor 4. Coordinates are compared exactly, so a rotated or slightly rounded rectangle does not
// pass.
bool isRectangular(const BezierPath& path)
{
    bool any = false;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const BezierPath::Element& element : path.elements()) {
        if (element.type == BezierPath::CurveToBezierPathElement)
            return false;
        if (element.type == BezierPath::ClosePathBezierPathElement)
            continue;
        const QPointF p = element.points[0];
        minX = any ? std::min(minX, p.x()) : p.x();
        maxX = any ? std::max(maxX, p.x()) : p.x();
        minY = any ? std::min(minY, p.y()) : p.y();
        maxY = any ? std::max(maxY, p.y()) : p.y();
        any = true;
    }
    for (const BezierPath::Element& element : path.elements()) {
        if (element.type == BezierPath::ClosePathBezierPathElement)
            continue;
        const QPointF p = element.points[0];
        if ((p.x() != minX && p.x() != maxX) || (p.y() != minY && p.y() != maxY))
            return false;
    }
    return true;
}

double length(const BezierPath& path)
{
    return lengthWithMaximumError(path, defaultMaximumError);
}

// Moves cost nothing and a close path counts as the line back to the subpath's start: (0,0),
// (3,0), (3,4), closed, gives 3 + 4 + 5 = 12.
double lengthWithMaximumError(const BezierPath& path, double maximumError)
{
    if (!isUsableMaximumError(maximumError))
        return -1.0;
    QPointF current, subpathStart;
    double total = 0.0;
    for (const BezierPath::Element& element : path.elements()) {
        switch (element.type) {
        case BezierPath::MoveToBezierPathElement:
            current = subpathStart = element.points[0];
            break;
        case BezierPath::LineToBezierPathElement:
            total += distanceBetween(current, element.points[0]);
            current = element.points[0];
            break;
        case BezierPath::CurveToBezierPathElement:
            total += lengthOfBezier({current, element.points[0], element.points[1], element.points[2]}, maximumError);
            current = element.points[2];
            break;
        case BezierPath::ClosePathBezierPathElement:
            total += distanceBetween(current, subpathStart);
            // A segment that follows a close without a new move starts from the subpath's start.
            current = subpathStart;
            break;
        }
    }
    return total;
}

double lengthOfElement(const BezierPath& path, int elementIndex)
{
    if (elementIndex < 0 || elementIndex >= path.elementCount())
        return -1.0;
    // The first element has no predecessor to measure from; returning here also keeps the next
    // step from asking for element -1.
    if (elementIndex == 0)
        return 0.0;
    const QPointF start = endPointOfElement(path, elementIndex - 1);
    const BezierPath::Element& element = path.element(elementIndex);
    switch (element.type) {
    case BezierPath::CurveToBezierPathElement:
        return lengthOfBezier({start, element.points[0], element.points[1], element.points[2]}, defaultMaximumError);
    case BezierPath::LineToBezierPathElement:
        return distanceBetween(element.points[0], start);
    case BezierPath::ClosePathBezierPathElement:
        return distanceBetween(endPointOfElement(path, elementIndex), start);
    case BezierPath::MoveToBezierPathElement:
        break;
    }
    return 0.0;
}

// Both indices are inclusive. They are clamped to the path first, so the -1.0 that lengthOfElement
// gives for a bad index never enters the sum; a range that is empty after clamping gives 0.
double lengthOfPathFromElementToElement(const BezierPath& path, int firstElementIndex, int lastElementIndex)
{
    const int first = std::max(firstElementIndex, 0);
    const int last = std::min(lastElementIndex, path.elementCount() - 1);
    double total = 0.0;
    for (int i = first; i <= last; ++i)
        total += lengthOfElement(path, i);
    return total;
}

TRVBezierPathIterator pathIterator(const BezierPath& path)
{
    return TRVBezierPathIterator(path);
}

TRVBezierPathIterator pathIteratorWithTransformAndFlatnessReversePath(const BezierPath& path,
                                                                      const std::optional<QTransform>& transform,
                                                                      double flatness, bool reversePath)
{
    // Flattening comes before the iterator receives the transform, so the flatness is measured in
    // the path's own units and not in transformed ones.
    BezierPath iterated = path;
    if (flatness != 0.0) {
        iterated.setFlatness(flatness);
        iterated = iterated.bezierPathByFlatteningPath();
    }
    if (reversePath)
        iterated = iterated.bezierPathByReversingPath();
    return TRVBezierPathIterator(std::move(iterated), transform);
}

// Copies whole elements while they fit and cuts the one in which the length runs out. For (0,0),
// (10,0), (10,10) and a length of 14 the first line is copied, 4 remain, and the second line ends
// at (10,4).
BezierPath bezierPathByTrimmingToLengthWithMaximumError(const BezierPath& path, double length, double maximumError)
{
    // The parameter hides the function of the same name, hence the qualified call. The negated
    // comparison sends NaN down the unchanged route too.
    if (!isUsableMaximumError(maximumError) || !(length < TRVNSBezierPathExtension::length(path)))
        return path;
    BezierPath trimmed;
    QPointF current, subpathStart;
    double walked = 0.0;
    for (const BezierPath::Element& element : path.elements()) {
        const double rest = length - walked;
        switch (element.type) {
        case BezierPath::MoveToBezierPathElement:
            trimmed.moveToPoint(element.points[0]);
            current = subpathStart = element.points[0];
            break;
        case BezierPath::LineToBezierPathElement: {
            const double d = distanceBetween(current, element.points[0]);
            if (length < walked + d) {
                trimmed.lineToPoint(pointAlong(current, element.points[0], rest, d));
                return trimmed;
            }
            trimmed.lineToPoint(element.points[0]);
            walked += d;
            current = element.points[0];
            break;
        }
        case BezierPath::CurveToBezierPathElement: {
            const TRVBezierSegment segment {current, element.points[0], element.points[1], element.points[2]};
            const double d = lengthOfBezier(segment, maximumError);
            if (length < walked + d) {
                TRVBezierSegment left, right;
                subdivideBezierAtLength(rest, maximumError, segment, left, right);
                appendSegmentCurve(trimmed, left);
                return trimmed;
            }
            appendSegmentCurve(trimmed, segment);
            walked += d;
            current = element.points[2];
            break;
        }
        case BezierPath::ClosePathBezierPathElement: {
            const double d = distanceBetween(current, subpathStart);
            if (length < walked + d) {
                // A cut inside the closing edge leaves the subpath open, so the kept part is added
                // as an ordinary line.
                trimmed.lineToPoint(pointAlong(current, subpathStart, rest, d));
                return trimmed;
            }
            if (!trimmed.isEmpty())
                trimmed.closePath();
            walked += d;
            current = subpathStart;
            break;
        }
        }
    }
    // Reached when the elements, measured with the caller's error, add up to no more than the
    // length although the total taken with the default error was greater. The result then holds
    // every element.
    return trimmed;
}

// The counterpart that drops the beginning. Elements before the cut are only measured; the one
// containing it opens the result with a move to the cut point, and later ones are copied. With
// (0,0), (10,0), (10,10) and a length of 14 the result runs from (10,4) to (10,10).
BezierPath bezierPathByTrimmingFromLengthWithMaximumError(const BezierPath& path, double length, double maximumError)
{
    if (!isUsableMaximumError(maximumError) || !(length > 0.0))
        return path;
    BezierPath trimmed;
    QPointF current, subpathStart;
    double walked = 0.0;
    for (const BezierPath::Element& element : path.elements()) {
        const double rest = length - walked;
        switch (element.type) {
        case BezierPath::MoveToBezierPathElement:
            // The comparison is strict: if the cut falls exactly on this move, the next segment
            // with a length emits its own move at its start, with a rest of 0.
            if (walked > length)
                trimmed.moveToPoint(element.points[0]);
            current = subpathStart = element.points[0];
            break;
        case BezierPath::LineToBezierPathElement: {
            const double d = distanceBetween(current, element.points[0]);
            if (walked > length) {
                trimmed.lineToPoint(element.points[0]);
            } else if (length < walked + d) {
                trimmed.moveToPoint(pointAlong(current, element.points[0], rest, d));
                trimmed.lineToPoint(element.points[0]);
            }
            walked += d;
            current = element.points[0];
            break;
        }
        case BezierPath::CurveToBezierPathElement: {
            const TRVBezierSegment segment {current, element.points[0], element.points[1], element.points[2]};
            const double d = lengthOfBezier(segment, maximumError);
            if (walked > length) {
                appendSegmentCurve(trimmed, segment);
            } else if (length < walked + d) {
                TRVBezierSegment left, right;
                subdivideBezierAtLength(rest, maximumError, segment, left, right);
                // The right part starts at the split point, which has to become the current point
                // before the curve is appended.
                trimmed.moveToPoint(right[0]);
                appendSegmentCurve(trimmed, right);
            }
            walked += d;
            current = element.points[2];
            break;
        }
        case BezierPath::ClosePathBezierPathElement: {
            const double d = distanceBetween(current, subpathStart);
            if (walked > length) {
                trimmed.lineToPoint(subpathStart);
                trimmed.closePath();
            } else if (length < walked + d) {
                trimmed.moveToPoint(pointAlong(current, subpathStart, rest, d));
                trimmed.lineToPoint(subpathStart);
            }
            walked += d;
            current = subpathStart;
            break;
        }
        }
    }
    return trimmed;
}

// length counts from the new start and is not a position on the original path: a start of 20 and a
// length of 30 keep the stretch from 20 to 50.
BezierPath bezierPathByTrimmingFromLengthToLengthWithMaximumError(const BezierPath& path, double startLength,
                                                                  double length, double maximumError)
{
    const BezierPath rest = bezierPathByTrimmingFromLengthWithMaximumError(path, startLength, maximumError);
    return bezierPathByTrimmingToLengthWithMaximumError(rest, length, maximumError);
}

// Takes length off each end. On a path of 100 a length of 10 starts at 10 and keeps 80, which is
// the stretch from 10 to 90.
BezierPath bezierPathByTrimmingFromBothEndsWithMaximumError(const BezierPath& path, double length, double maximumError)
{
    return bezierPathByTrimmingFromLengthToLengthWithMaximumError(
        path, length, TRVNSBezierPathExtension::length(path) - 2 * length, maximumError);
}

// Cuts a gap of the given length out of the middle: on a path of 100 a length of 20 keeps 0 to 40
// and 60 to 100.
BezierPath bezierPathByTrimmingFromCentreWithMaximumError(const BezierPath& path, double length, double maximumError)
{
    const double total = TRVNSBezierPathExtension::length(path);
    BezierPath trimmed = bezierPathByTrimmingToLengthWithMaximumError(path, total / 2 - length / 2, maximumError);
    // The second half is cut from the original path, as its starting length is measured from there
    // and not from the part already trimmed.
    trimmed.appendBezierPath(bezierPathByTrimmingFromLengthWithMaximumError(path, total / 2 + length / 2, maximumError));
    return trimmed;
}

BezierPath bezierPathByTrimmingToLength(const BezierPath& path, double length)
{
    return bezierPathByTrimmingToLengthWithMaximumError(path, length, defaultMaximumError);
}

BezierPath bezierPathByTrimmingFromLength(const BezierPath& path, double length)
{
    return bezierPathByTrimmingFromLengthWithMaximumError(path, length, defaultMaximumError);
}

BezierPath bezierPathByTrimmingFromLengthToLength(const BezierPath& path, double startLength, double length)
{
    return bezierPathByTrimmingFromLengthToLengthWithMaximumError(path, startLength, length, defaultMaximumError);
}

BezierPath bezierPathByTrimmingFromBothEnds(const BezierPath& path, double length)
{
    return bezierPathByTrimmingFromBothEndsWithMaximumError(path, length, defaultMaximumError);
}

BezierPath bezierPathByTrimmingFromCentre(const BezierPath& path, double length)
{
    return bezierPathByTrimmingFromCentreWithMaximumError(path, length, defaultMaximumError);
}

} // namespace TRVNSBezierPathExtension

namespace TRVNSBezierPathExtensionPrivat {

// Pixel centres lie at whole numbers plus one half in device space. The coordinate is rounded in
// single precision, as the drawing system stores it.
void _normalizeBezierPath(BezierPath& path)
{
    // Control points are moved along with end points, since the inner loop covers all the points
    // an element has. A coordinate of 10.2 becomes 10.5 and 10.6 becomes 11.5.
    for (int index = 0; index < path.elementCount(); ++index) {
        QPointF points[3];
        const int count = path.element(index).pointCount();
        path.elementAtIndex(index, points);
        for (int i = 0; i < count; ++i)
            points[i] = {double(::roundf(float(points[i].x()))) + 0.5, double(::roundf(float(points[i].y()))) + 0.5};
        path.setAssociatedPointsAtIndex(points, index);
    }
}

} // namespace TRVNSBezierPathExtensionPrivat
