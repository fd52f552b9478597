/*
 * Reads and edits paths point by point through part codes, integers that pack an element's index
 * with one of its point slots. Hit tests turn a position into a part code or an element index, and
 * the moving, inserting and deleting functions take it from there. Moving changes the given path
 * in place and may call itself for points that must follow, with a per-thread depth counter to
 * stop the closed-subpath rules from acting twice. The other edits build a new path, after which
 * older part codes may name different points. Constrained moves snap to one angle step that is
 * shared by all paths.
 */
#include "PathGeometry/Editing_TRVAppKitExtensions.h"

#include "Geometry/NSGeometry_PVFoundationExtensions.h"
#include "KeyValueCoding/PlatformException.h"
#include "TRVNSBezierPath_Extension.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

using Type = BezierPath::ElementType;

namespace {

constexpr Type MoveTo = BezierPath::MoveToBezierPathElement;
constexpr Type LineTo = BezierPath::LineToBezierPathElement;
constexpr Type CurveTo = BezierPath::CurveToBezierPathElement;
constexpr Type ClosePath = BezierPath::ClosePathBezierPathElement;

// Shared by every path; only positive finite steps get in.
double sAngleConstraint = 0.261799387799;
// How deeply moves are nested in the current call chain: the closed-subpath rules act at depth 1.
thread_local int moveDepth = 0;

// Counts the depth up for the guard's lifetime and down again on every way out, early returns and
// exceptions included. Copying is forbidden because a copy would count down without having counted
// up.
struct MoveDepthGuard {
    MoveDepthGuard() { ++moveDepth; }
    ~MoveDepthGuard() { --moveDepth; }
    MoveDepthGuard(const MoveDepthGuard&) = delete;
    MoveDepthGuard& operator=(const MoveDepthGuard&) = delete;
};

[[noreturn]] void raiseRange(const QString& reason)
{
    throw PlatformException(PlatformException::rangeName, reason);
}

const BezierPath::Element& checkedElement(const BezierPath& path, std::int64_t index)
{
    // Tested at 64 bits before the narrowing to int, so a huge index raises and does not wrap
    // round to a valid one. On an empty path every index raises.
    if (index < 0 || index >= path.elementCount())
        raiseRange(QStringLiteral("element index %1 beyond bounds of a path of %2 elements").arg(index).arg(path.elementCount()));
    return path.element(int(index));
}

// The element's type, or a move for an index outside the path (what lies before and after a path).
Type typeAt(const BezierPath& path, std::int64_t index)
{
    return index < 0 || index >= path.elementCount() ? MoveTo : path.element(int(index)).type;
}

void checkPartcode(const BezierPath& path, TRVPartcode partcode)
{
    // Codes 0 to 3 give element -1 and raise here. The slot test below then limits a code to the
    // points its element type really has, which refuses slot 3 and any slot of a close path.
    const BezierPath::Element& element = checkedElement(path, elementIndexForPartcode(partcode));
    if (arrayIndexForPartcode(partcode) >= element.pointCount())
        raiseRange(QStringLiteral("part code %1 names no point of its element").arg(partcode));
}

// The part code of the element's on-path point: a curve's end point, a move's or line's point.
TRVPartcode onPathPartcode(const BezierPath& path, std::int64_t index)
{
    // A close path also gets slot 0, although it has no point there; checkPartcode refuses such a
    // code, so callers sort close paths out before reading or writing the point.
    return partcodeForElementControlPoint(index, typeAt(path, index) == CurveTo ? 2 : 0);
}

// Where the pen stands after the element; after a close path, at its subpath's start.
QPointF onPathPoint(const BezierPath& path, std::int64_t index)
{
    const BezierPath::Element& element = checkedElement(path, index);
    if (element.type != ClosePath)
        return element.endPoint();
    const std::int64_t start = Editing_TRVAppKitExtensions::subpathStartingElementForElement(path, index);
    return start < 0 ? QPointF() : path.element(int(start)).points[0];
}

// The platform's point-in-rectangle test: minimum edges included, maximum edges excluded.
bool holds(const QRectF& rect, QPointF point)
{
    return PVIntersectsRect(true, PVMakeRectFromPoint(point), rect);
}

QRectF grown(const QRectF& rect, double by) { return rect.adjusted(-by, -by, by, by); }

void appendElement(BezierPath& path, const BezierPath::Element& element)
{
    switch (element.type) {
    case MoveTo: path.moveToPoint(element.points[0]); break;
    case LineTo: path.lineToPoint(element.points[0]); break;
    // An element stores its two handles in slots 0 and 1 and its end in slot 2, while this call
    // takes the end first.
    case CurveTo: path.curveToPointControlPoint1ControlPoint2(element.points[2], element.points[0], element.points[1]); break;
    case ClosePath: path.closePath(); break;
    }
}

// The same path with no elements: a copy keeps the drawing attributes.
BezierPath emptyCopy(const BezierPath& path)
{
    BezierPath copy = path;
    copy.removeAllPoints();
    return copy;
}

// Both components are narrowed to float, so the angle has only single precision although it is
// returned as a double.
double singleAtan2(QPointF delta) { return std::atan2(float(delta.y()), float(delta.x())); }

// The multiple of the step nearest to the angle; half-way goes towards zero.
double snappedToStep(double angle, double step)
{
    // Works on the magnitude and puts the sign back at the end, so both directions snap alike.
    // With a step of 0.2618 an angle of 0.4 is 1.53 steps and becomes 0.5236, while -0.39 is 1.49
    // steps and becomes -0.2618.
    const double steps = std::abs(angle) / step;
    double whole = std::floor(steps);
    if (steps - whole > 0.5)
        whole += 1;
    return std::copysign(whole * step, angle);
}

} // namespace

// The index is raised by one so that no element yields a code below 4, which leaves 0 free to mean
// no part. Element 3 with slot 2 gives (4 << 2) | 2 = 18; reading it back, (18 >> 2) - 1 is 3 and
// 18 & 3 is 2.
TRVPartcode partcodeForElement(std::int64_t element) { return (element + 1) << 2; }
// The mask keeps a slot from spilling into the index bits, so a slot of 4 silently becomes 0.
TRVPartcode partcodeForElementControlPoint(std::int64_t element, std::int64_t point) { return ((element + 1) << 2) | (point & 3); }
std::int64_t elementIndexForPartcode(TRVPartcode partcode) { return (partcode >> 2) - 1; }
std::int64_t arrayIndexForPartcode(TRVPartcode partcode) { return partcode & 3; }

// Splits a cubic curve at t by repeated interpolation (de Casteljau), so that the two halves
// together trace the same curve. With x coordinates 0, 0, 10, 10 and t = 0.5 the left half gets 0,
// 0, 2.5, 5 and the right half 5, 7.5, 10, 10.
void KWTSubdivideBezierAtT(const QPointF* curve, QPointF* left, QPointF* right, double t)
{
    const double s = 1 - t;
    // Computed before anything is written, so either output array may be the curve itself: no
    // later step reads an input point that has been overwritten.
    const QPointF h = s * curve[1] + t * curve[2];
    left[0] = curve[0];
    left[1] = s * curve[0] + t * curve[1];
    right[2] = s * curve[2] + t * curve[3];
    right[3] = curve[3];
    left[2] = s * left[1] + t * h;
    right[1] = s * h + t * right[2];
    // Both halves receive the identical split point, so no gap can open between them.
    left[3] = right[0] = s * left[2] + t * right[1];
}

namespace Editing_TRVAppKitExtensions {

void setConstraintAngle(double radians)
{
    // Snapping divides by this step, so an unusable value is ignored and the previous step stays
    // in force; the caller gets no sign of it.
    if (std::isfinite(radians) && radians > 0)
        sAngleConstraint = radians;
}

// Mirrors the point through the centre at equal distance: 7 about 10 gives 13.
QPointF colinearPointForPointCentrePoint(QPointF point, QPointF centre) { return 2 * centre - point; }

QPointF colinearPointForPointCentrePointRadius(QPointF point, QPointF centre, double radius)
{
    // Adding pi turns the direction round, and the radius replaces the point's own distance. When
    // point and centre coincide the angle is 0 before the turn, so the result lies at the centre's
    // x minus the radius.
    const double angle = singleAtan2(point - centre) + std::numbers::pi;
    return centre + radius * QPointF(std::cos(angle), std::sin(angle));
}

// The tolerance is the full side of the square round each candidate, not its half: a point at x =
// 10 with tolerance 4 is hit from 8 up to, but not including, 12. Searching in reverse prefers the
// last of several matches, yet the index returned still counts from the front.
std::int64_t pointInNSPointArrayCountToleranceReverse(QPointF point, const QPointF* points, std::int64_t count,
                                                      double tolerance, bool reverse)
{
    for (std::int64_t n = 0; n < count; ++n) {
        const std::int64_t i = reverse ? count - 1 - n : n;
        const QRectF square(points[i].x() - tolerance / 2, points[i].y() - tolerance / 2, tolerance, tolerance);
        if (holds(square, point))
            return i;
    }
    return TRVNotFound;
}

std::int64_t pointInNSPointArrayCountTolerance(QPointF point, const QPointF* points, std::int64_t count, double tolerance)
{
    return pointInNSPointArrayCountToleranceReverse(point, points, count, tolerance, false);
}

void colineariseVertexCpACpB(const QPointF* points, QPointF* cpA, QPointF* cpB)
{
    // Copied first, so the outputs may point into the input array.
    const QPointF a = points[0], v = points[1], b = points[2];
    const double lengthA = std::hypot(a.x() - v.x(), a.y() - v.y());
    const double lengthB = std::hypot(b.x() - v.x(), b.y() - v.y());
    // Takes the mean of the two legs' angles as the common direction through the vertex, turned by
    // pi so that it points back towards the first leg. Each handle keeps the length of its own
    // leg, and the opposite signs below place them on either side of the vertex. Either output may
    // be null.
    const double theta = (PVSlope(v, b) + PVSlope(a, v)) / 2 + std::numbers::pi;
    const QPointF direction(std::cos(theta), std::sin(theta));
    if (cpA)
        *cpA = v + lengthA * direction;
    if (cpB)
        *cpB = v - lengthB * direction;
}

Type elementTypeForPartcode(const BezierPath& path, TRVPartcode partcode)
{
    return checkedElement(path, elementIndexForPartcode(partcode)).type;
}

bool isOnPathPartcode(const BezierPath& path, TRVPartcode partcode)
{
    // Codes that name no element answer false here, while a code beyond the path's end raises in
    // the type lookup.
    if (partcode < 4)
        return false;
    return elementTypeForPartcode(path, partcode) != CurveTo || arrayIndexForPartcode(partcode) == 2;
}

bool isOpenEndPoint(const BezierPath& path, TRVPartcode partcode)
{
    // Judges the path as a whole: one close path anywhere makes the answer false, and the ends of
    // inner subpaths do not count. isHeadOrTailPoint decides the same question for each subpath.
    if (path.isEmpty() || TRVNSBezierPathExtension::isPathClosed(path))
        return false;
    return partcode == partcodeForElement(0) || partcode == partcodeForLastPoint(path);
}

bool isHeadOrTailPoint(const BezierPath& path, std::int64_t elementIndex)
{
    // Raises for a bad index before it is narrowed to int in the next call.
    checkedElement(path, elementIndex);
    if (TRVNSBezierPathExtension::subpathContainingElementIsClosed(path, int(elementIndex)))
        return false;
    return elementIndex == subpathStartingElementForElement(path, elementIndex)
           || elementIndex == subpathEndingElementForElement(path, elementIndex);
}

QPointF controlPointForPartcode(const BezierPath& path, TRVPartcode partcode)
{
    checkPartcode(path, partcode);
    return path.element(int(elementIndexForPartcode(partcode))).points[arrayIndexForPartcode(partcode)];
}

void setControlPointForPartcode(BezierPath& path, QPointF point, TRVPartcode partcode)
{
    checkPartcode(path, partcode);
    const int index = int(elementIndexForPartcode(partcode));
    // The path takes an element's points as a set, so the untouched ones are copied and written
    // back with the changed one.
    std::array<QPointF, 3> points = path.element(index).points;
    points[arrayIndexForPartcode(partcode)] = point;
    path.setAssociatedPointsAtIndex(points.data(), index);
}

TRVPartcode partcodeForLastPoint(const BezierPath& path)
{
    // An empty path answers 0, the code for no part.
    return path.isEmpty() ? 0 : onPathPartcode(path, path.elementCount() - 1);
}

// Picks the point that a constrained drag is measured from. A curve's second handle is measured
// from the curve's own end; first handles, end points and line points are measured from where the
// previous element ended. The path's very first point has nothing before it, so it uses the next
// on-path point, or itself when it is alone. A move that begins a later subpath is measured from
// the end of the subpath before it.
QPointF referencePointForConstrainedPartcode(const BezierPath& path, TRVPartcode partcode)
{
    const QPointF point = controlPointForPartcode(path, partcode);
    const std::int64_t element = elementIndexForPartcode(partcode);
    const std::int64_t slot = arrayIndexForPartcode(partcode);
    if (element == 0 && slot == 0)
        return path.elementCount() > 1 ? onPathPoint(path, 1) : point;
    if (slot == 1)
        return controlPointForPartcode(path, partcodeForElementControlPoint(element, 2));
    return onPathPoint(path, element - 1);
}

// Each round tests the on-path point of the previous element together with points of the current
// one, so the search begins one past the starting element and still covers that element's on-path
// point. The first match in this order wins, and 0 means no hit. An empty path answers 0 whatever
// the starting element, but otherwise a bad starting element raises. A path of a single element
// runs no round and cannot be hit.
TRVPartcode partcodeHitByPointToleranceStartingFromElementPrioritiseOnPathPoints(
    const BezierPath& path, QPointF point, double tolerance, std::int64_t startingFromElement, bool prioritiseOnPathPoints)
{
    if (path.isEmpty())
        return 0;
    checkedElement(path, startingFromElement);
    // A cheap rejection. The bounds grow by half the tolerance because the hit squares reach that
    // far from their points.
    if (!holds(grown(path.controlPointBounds(), tolerance / 2), point))
        return 0;
    const auto hitsSlot = [&](std::int64_t element, std::int64_t slot) -> TRVPartcode {
        const QPointF candidate = path.element(int(element)).points[slot];
        return pointInNSPointArrayCountTolerance(point, &candidate, 1, tolerance) != TRVNotFound
                   ? partcodeForElementControlPoint(element, slot)
                   : 0;
    };
    // A close path has no point of its own to hit.
    const auto hitsPreviousOnPathPoint = [&](std::int64_t element) -> TRVPartcode {
        const Type previous = typeAt(path, element - 1);
        return previous == ClosePath ? 0 : hitsSlot(element - 1, previous == CurveTo ? 2 : 0);
    };
    const auto hitsSlots = [&](std::int64_t element, bool downwards) -> TRVPartcode {
        for (int n = 0; n < 3; ++n) {
            if (const TRVPartcode hit = hitsSlot(element, downwards ? 2 - n : n))
                return hit;
        }
        return 0;
    };
    const std::int64_t count = path.elementCount();
    for (std::int64_t i = startingFromElement + 1; i < count; ++i) {
        const Type type = path.element(int(i)).type;
        const bool isLast = i == count - 1;
        TRVPartcode hit = 0;
        if (type == CurveTo) {
            if (prioritiseOnPathPoints) {
                // With priority for on-path points, the curve's start comes first and its end
                // before its two handles, so a handle lying on either of them does not hide it.
                if ((hit = hitsPreviousOnPathPoint(i)) || (hit = hitsSlots(i, true)))
                    return hit;
            } else if (isLast) {
                // No further round will test the last curve's end, so all three slots are tried
                // here, handles first.
                if ((hit = hitsSlots(i, false)))
                    return hit;
            } else if ((hit = hitsSlot(i, 0)) || (hit = hitsSlot(i, 1))) {
                // Without priority, handles win over the curve's start, so a handle pulled back
                // onto that point can still be picked up. The curve's end is left to the next
                // round, which tests it as its previous point.
                return hit;
            }
            if ((hit = hitsPreviousOnPathPoint(i)))
                return hit;
            if (isLast && (hit = hitsSlots(i, prioritiseOnPathPoints)))
                return hit;
        } else {
            if ((hit = hitsPreviousOnPathPoint(i)))
                return hit;
            // A last move or line has no following round to test its own point either.
            if (isLast && type != ClosePath && (hit = hitsSlot(i, 0)))
                return hit;
        }
    }
    return 0;
}

TRVPartcode partcodeHitByPointTolerance(const BezierPath& path, QPointF point, double tolerance)
{
    return partcodeHitByPointToleranceStartingFromElementPrioritiseOnPathPoints(path, point, tolerance, 0, false);
}

TRVPartcode partcodeHitByPointTolerancePrioritiseOnPathPoints(const BezierPath& path, QPointF point, double tolerance,
                                                              bool prioritiseOnPathPoints)
{
    return partcodeHitByPointToleranceStartingFromElementPrioritiseOnPathPoints(path, point, tolerance, 0,
                                                                                prioritiseOnPathPoints);
}

TRVPartcode partcodeHitByPointToleranceStartingFromElement(const BezierPath& path, QPointF point, double tolerance,
                                                           std::int64_t startingFromElement)
{
    return partcodeHitByPointToleranceStartingFromElementPrioritiseOnPathPoints(path, point, tolerance,
                                                                                startingFromElement, false);
}

// Moves one point and then whatever has to follow it. Moving an on-path point carries the
// adjoining handles along by the same offset, and moving a handle with the smooth option turns the
// handle across the join. Closed subpaths are treated as rings, so their first and last curves
// count as neighbours. Elements are neither added nor removed, so part codes stay valid
// throughout.
void moveControlPointPartcodeToPointOptions(BezierPath& path, TRVPartcode partcode, QPointF point,
                                            std::uint64_t options)
{
    const MoveDepthGuard depth;
    checkPartcode(path, partcode);
    const std::int64_t count = path.elementCount();
    std::int64_t element = elementIndexForPartcode(partcode);
    const std::int64_t slot = arrayIndexForPartcode(partcode);
    const bool closed = TRVNSBezierPathExtension::subpathContainingElementIsClosed(path, int(element));
    // Read before any write, because both the offset and the search for points lying on the
    // subpath's start need the old position.
    QPointF old = controlPointForPartcode(path, partcode);
    Type type = typeAt(path, element);
    Type nextType = typeAt(path, element + 1);

    // Dragging the last point of a closed subpath that sits on its start drags the start instead.
    if (moveDepth == 1 && closed && nextType == ClosePath && partcode == onPathPartcode(path, element)) {
        // Applies at depth 1 only: a nested call for the closing point has to move that very point
        // and must not be sent back to the start. The old position needs no update after the
        // switch, since the two points are equal.
        const std::int64_t start = subpathStartingElementForElement(path, element);
        if (old == path.element(int(start)).points[0]) {
            element = start;
            partcode = partcodeForElement(start);
            type = MoveTo;
            nextType = typeAt(path, element + 1);
        }
    }

    if (options & kTRVPartcodeMoveConstrain) {
        // Keeps the distance to the reference point and snaps only the direction. With the initial
        // step, dragging to (10, 4) from a reference at (0, 0) is an angle of 0.381, or 1.45
        // steps, so the point lands at about (10.40, 2.79).
        const QPointF reference = referencePointForConstrainedPartcode(path, partcode);
        const QPointF delta = point - reference;
        const double angle = snappedToStep(std::atan2(delta.y(), delta.x()), sAngleConstraint);
        const double distance = std::hypot(delta.x(), delta.y());
        point = reference + distance * QPointF(std::cos(angle), std::sin(angle));
    }
    // Taken after the snapping, so followers move by the distance the point really travels and not
    // by the raw drag.
    const QPointF offset = point - old;
    const auto shift = [&](TRVPartcode code) { setControlPointForPartcode(path, controlPointForPartcode(path, code) + offset, code); };

    if (type == CurveTo) {
        std::optional<TRVPartcode> opposite;
        QPointF centre;
        if (slot == 0 && (options & kTRVPartcodeMoveSmooth)) {
            // The handle across the join is the previous curve's second one, and both turn about
            // that curve's end point.
            if (typeAt(path, element - 1) == CurveTo) {
                opposite = partcodeForElementControlPoint(element - 1, 1);
                centre = controlPointForPartcode(path, partcodeForElementControlPoint(element - 1, 2));
            } else if (closed && typeAt(path, element - 1) == MoveTo) {
                // The first curve of a closed subpath has only the move before it, so its partner
                // is the second handle of the last drawn element, turning about the subpath's
                // start. If that element is not a curve there is nothing to turn.
                const std::int64_t end = subpathEndingElementForElementSearchFlags(path, element, kTRVSubpathSearchDrawingElement);
                if (typeAt(path, end) == CurveTo) {
                    opposite = partcodeForElementControlPoint(end, 1);
                    centre = controlPointForPartcode(path, partcodeForElement(element - 1));
                }
            }
        } else if (slot == 1 && (options & kTRVPartcodeMoveSmooth)) {
            if (element < count - 1 && nextType == CurveTo) {
                opposite = partcodeForElement(element + 1);
                centre = controlPointForPartcode(path, partcodeForElementControlPoint(element, 2));
            } else if (closed && subpathEndingElementForElementSearchFlags(path, element, kTRVSubpathSearchBeforeClose) == element) {
                // The same wrap in the other direction: the last curve before the close path is
                // paired with the first handle of the subpath's first curve.
                const std::int64_t start = subpathStartingElementForElementSearchFlags(path, element, kTRVSubpathSearchDrawingElement);
                if (typeAt(path, start) == CurveTo) {
                    opposite = partcodeForElement(start);
                    centre = controlPointForPartcode(path, partcodeForElementControlPoint(element, 2));
                }
            }
        } else if (slot == 2) {
            if (options & kTRVPartcodeMoveFirstControlPoint) {
                // The curve's first handle moves along only on request. It goes through a full
                // move with the remaining options, so a smooth move can also turn the previous
                // curve's second handle, and a constrained one snaps the first handle as well.
                const TRVPartcode first = partcodeForElement(element);
                moveControlPointPartcodeToPointOptions(path, first, controlPointForPartcode(path, first) + offset,
                                                       options & ~kTRVPartcodeMoveFirstControlPoint);
            }
            // The handles on both sides of the moved end shift by the same offset, which keeps the
            // angle and lengths at the join.
            if (element < count - 1 && nextType == CurveTo)
                shift(partcodeForElement(element + 1));
            shift(partcodeForElementControlPoint(element, 1));
        }
        if (opposite) {
            // A symmetric move mirrors the handle, length included; otherwise the partner keeps
            // its own length and only turns. With the centre at (10, 0), a handle dragged to (10,
            // 5) and a partner at (4, 0), the partner goes to (10, -5) when symmetric and to (10,
            // -6) when not.
            const QPointF handle = controlPointForPartcode(path, *opposite);
            const QPointF placed = (options & kTRVPartcodeMoveSymmetric)
                                       ? colinearPointForPointCentrePoint(point, centre)
                                       : colinearPointForPointCentrePointRadius(
                                             point, centre, std::hypot(handle.x() - centre.x(), handle.y() - centre.y()));
            setControlPointForPartcode(path, placed, *opposite);
        }
        setControlPointForPartcode(path, point, partcode);
        return;
    }

    // Reached for moves and lines, which have no handles of their own; a curve that starts at the
    // point still has its first handle carried along.
    setControlPointForPartcode(path, point, partcode);
    if (nextType == CurveTo && element < count - 1)
        shift(partcodeForElement(element + 1));
    // The closing points that sat on a closed subpath's start follow it.
    if (moveDepth == 1 && closed && type == MoveTo && (options & kTRVPartcodeMoveSmooth)) {
        const std::int64_t end = subpathEndingElementForElement(path, element);
        const auto follow = [&](std::int64_t index) {
            // The callers below may pass an index just past the path, and a close path has no
            // point to compare or move.
            if (index < 0 || index >= count || typeAt(path, index) == ClosePath)
                return;
            const TRVPartcode code = onPathPartcode(path, index);
            // Only a point exactly on the old start follows, so a closing point placed elsewhere
            // stays where it is. The nested call also shifts the handles belonging to that point.
            if (controlPointForPartcode(path, code) == old)
                moveControlPointPartcodeToPointOptions(path, code, point, options);
        };
        // The elements on both sides of the close path are tried, because the one after it may
        // also sit on the old start.
        if (typeAt(path, end) == ClosePath && end > 0) {
            follow(end - 1);
            follow(end + 1);
        } else {
            follow(end);
        }
    }
}

// Removes a whole element and joins its neighbours. Codes below 4 and codes for a curve's handles
// return the path unchanged, while a code beyond the path raises.
BezierPath deleteControlPointForPartcode(const BezierPath& path, TRVPartcode partcode)
{
    const std::int64_t deleted = elementIndexForPartcode(partcode);
    if (deleted < 0)
        return path;
    const BezierPath::Element& gone = checkedElement(path, deleted);
    if (gone.type == CurveTo && arrayIndexForPartcode(partcode) != 2)
        return path;
    if (gone.type != ClosePath)
        checkPartcode(path, partcode);
    // What the following curve takes as its first handle; after a close path, the subpath's start.
    const QPointF handle = gone.type == ClosePath ? onPathPoint(path, deleted) : gone.points[0];
    BezierPath result;
    for (std::int64_t i = 0; i < path.elementCount(); ++i) {
        BezierPath::Element element = path.element(int(i));
        if (i == deleted)
            continue;
        if (deleted == 0 && i == 1) {
            // With the first move gone, the second element becomes the new move at its own end
            // point, so the segment between them disappears. A close path in that place is
            // dropped.
            if (element.type != ClosePath)
                result.moveToPoint(element.endPoint());
            continue;
        }
        if (i == deleted + 1 && element.type == CurveTo)
            element.points[0] = handle;
        appendElement(result, element);
    }
    return result;
}

std::optional<BezierPath> insertControlPointAtPointToleranceType(const BezierPath& path, QPointF point,
                                                                 double tolerance, int type)
{
    double t = 0;
    const std::int64_t hit = elementHitByPointToleranceTValue(path, point, tolerance, &t);
    // Both a miss (-1) and a hit on a move (0) leave nothing to split. A valid hit is at least 1,
    // so the element before it exists.
    if (hit <= 0)
        return std::nullopt;
    // Types 2 and 3 split a line into two curves, other types into two lines. Types 1 and 3
    // replace the first half of a split curve by a straight line, other types keep both halves as
    // curves.
    const bool curvesForLines = type == 2 || type == 3;
    const bool lineBeforeCurve = type == 1 || type == 3;
    BezierPath result;
    QPointF latestMove;
    for (std::int64_t i = 0; i < path.elementCount(); ++i) {
        const BezierPath::Element& element = path.element(int(i));
        if (element.type == MoveTo)
            latestMove = element.points[0];
        if (i != hit) {
            appendElement(result, element);
            continue;
        }
        const QPointF start = onPathPoint(path, i - 1);
        if (element.type == CurveTo) {
            const QPointF curve[4] = {start, element.points[0], element.points[1], element.points[2]};
            QPointF left[4], right[4];
            KWTSubdivideBezierAtT(curve, left, right, t);
            if (lineBeforeCurve)
                result.lineToPoint(left[3]);
            else
                result.curveToPointControlPoint1ControlPoint2(left[3], left[1], left[2]);
            result.curveToPointControlPoint1ControlPoint2(right[3], right[1], right[2]);
            continue;
        }
        // A close path draws an edge back to its subpath's latest move, so it is split like a line
        // that ends there.
        const QPointF end = element.type == ClosePath ? latestMove : element.points[0];
        const QPointF middle = PVInterpolate(start, end, t);
        if (curvesForLines) {
            // The handles are interpolated between the ends of each half, so the new curves still
            // look straight until a handle is moved.
            result.curveToPointControlPoint1ControlPoint2(middle, PVInterpolate(middle, start, 0.75),
                                                          PVInterpolate(middle, start, 0.25));
            result.curveToPointControlPoint1ControlPoint2(end, PVInterpolate(end, middle, 0.75),
                                                          PVInterpolate(end, middle, 0.25));
        } else {
            result.lineToPoint(middle);
            result.lineToPoint(end);
        }
        // The pieces above already reach the start; the close path is added again so that the
        // subpath stays closed.
        if (element.type == ClosePath)
            result.closePath();
    }
    return result;
}

QPointF nearestPointToPointTolerance(const BezierPath& path, QPointF point, double tolerance)
{
    QPointF nearest;
    // On a miss the given point comes back unchanged, so a caller cannot tell a miss from a point
    // lying exactly on the path.
    return elementHitByPointToleranceTValueNearestPoint(path, point, tolerance, nullptr, &nearest) > 0 ? nearest : point;
}

// Narrows down in steps: the bounds of the path, then the first element whose box holds the point,
// then the true distance to that element. It answers the element's index, or -1 for a miss. The
// two outputs may be null and are written only when a segment is hit.
std::int64_t elementHitByPointToleranceTValueNearestPoint(const BezierPath& path, QPointF point, double tolerance,
                                                          double* tValue, QPointF* nearestPoint)
{
    if (!holds(grown(path.bounds(), tolerance), point))
        return -1;
    const std::int64_t hit = elementBoundsContainsPointTolerance(path, point, tolerance);
    if (hit < 1)
        return -1;
    const BezierPath::Element& element = path.element(int(hit));
    // A move's box is the empty rectangle at the origin, which can still hold a point once it is
    // grown by the tolerance. The 0 returned here counts as no hit for the callers in this
    // namespace.
    if (element.type == MoveTo)
        return 0;
    const QPointF start = onPathPoint(path, hit - 1);
    double t = 0;
    QPointF nearest;
    if (element.type == CurveTo) {
        const QPointF curve[4] = {start, element.points[0], element.points[1], element.points[2]};
        nearest = PVNearestPointOnCurve(curve, &t, point);
    } else {
        const QPointF end = element.type == ClosePath ? onPathPoint(path, hit) : element.points[0];
        nearest = PVNearestPointOnLine(point, start, end);
        t = PVRelPoint(nearest, start, end);
    }
    // Being inside the box is not enough, since a box can be far larger than the segment in it.
    // The negated comparison also rejects a NaN distance.
    if (!(PVLineLength(nearest, point) <= tolerance))
        return -1;
    if (tValue)
        *tValue = t;
    if (nearestPoint)
        *nearestPoint = nearest;
    return hit;
}

std::int64_t elementHitByPointToleranceTValue(const BezierPath& path, QPointF point, double tolerance, double* tValue)
{
    return elementHitByPointToleranceTValueNearestPoint(path, point, tolerance, tValue, nullptr);
}

std::int64_t elementBoundsContainsPointTolerance(const BezierPath& path, QPointF point, double tolerance)
{
    // All boxes are tried at their exact size before any is tried with the tolerance. A point just
    // outside the box of element 1 but inside that of element 4 therefore answers 4. Element 0 is
    // skipped because no segment leads to it.
    for (const double by : {0.0, tolerance}) {
        for (std::int64_t i = 1; i < path.elementCount(); ++i) {
            if (holds(grown(boundingBoxForElement(path, i), by), point))
                return i;
        }
    }
    return -1;
}

QRectF boundingBoxForElement(const BezierPath& path, std::int64_t elementIndex)
{
    const BezierPath::Element& element = checkedElement(path, elementIndex);
    switch (element.type) {
    case MoveTo:
        return {};
    case LineTo:
    case ClosePath:
        // A close path's box spans its closing edge, since onPathPoint answers the subpath's start
        // for it.
        return PVMakeRectFromTwoPoints(onPathPoint(path, elementIndex), onPathPoint(path, elementIndex - 1));
    case CurveTo:
        break;
    }
    // A cubic curve stays within the hull of its four points, so this box encloses it, though it
    // may be larger than the curve itself.
    const QPointF points[4] = {onPathPoint(path, elementIndex - 1), element.points[0], element.points[1], element.points[2]};
    const auto [minX, maxX] = std::minmax({points[0].x(), points[1].x(), points[2].x(), points[3].x()});
    const auto [minY, maxY] = std::minmax({points[0].y(), points[1].y(), points[2].y(), points[3].y()});
    return {minX, minY, std::abs(maxX - minX), std::abs(maxY - minY)};
}

namespace {

void insertBox(std::vector<QRectF>& boxes, const QRectF& box)
{
    // Keeps the boxes in the order of the path and drops repeats, so all moves together contribute
    // a single empty rectangle.
    if (std::find(boxes.begin(), boxes.end(), box) == boxes.end())
        boxes.push_back(box);
}

} // namespace

std::vector<QRectF> allBoundingBoxes(const BezierPath& path)
{
    std::vector<QRectF> boxes;
    for (std::int64_t i = 0; i < path.elementCount(); ++i)
        insertBox(boxes, boundingBoxForElement(path, i));
    return boxes;
}

// Collects the boxes of the elements that a move of this part can affect: its own, and that of the
// neighbour sharing the join. A curve's first handle belongs to the join before it, any other
// point to the join after it.
std::vector<QRectF> boundingBoxesForPartcode(const BezierPath& path, TRVPartcode partcode)
{
    checkPartcode(path, partcode);
    const std::int64_t element = elementIndexForPartcode(partcode);
    const std::int64_t count = path.elementCount();
    std::vector<QRectF> boxes {boundingBoxForElement(path, element)};
    if (arrayIndexForPartcode(partcode) == 0 && typeAt(path, element) == CurveTo && element >= 1)
        insertBox(boxes, boundingBoxForElement(path, element - 1));
    else if (element < count - 1)
        insertBox(boxes, boundingBoxForElement(path, element + 1));
    // In a closed path the first and last elements are neighbours too, so a part near one end also
    // brings in the box at the other.
    if (TRVNSBezierPathExtension::isPathClosed(path)) {
        if (element >= 2 && element == count - 1) {
            const std::int64_t afterStart = subpathStartingElementForElement(path, element) + 1;
            if (afterStart < count)
                insertBox(boxes, boundingBoxForElement(path, afterStart));
        } else if (element < 2) {
            insertBox(boxes, boundingBoxForElement(path, subpathEndingElementForElement(path, element)));
        }
    }
    return boxes;
}

void drawElementsBoundingBoxes(const BezierPath& path, QPainter& painter)
{
    painter.save();
    QPen pen(Qt::red);
    // A width of 0 makes a cosmetic pen, which stays one pixel wide whatever the painter's
    // transform.
    pen.setWidthF(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (std::int64_t i = 0; i < path.elementCount(); ++i)
        painter.drawRect(boundingBoxForElement(path, i));
    painter.restore();
}

// Walks back to the nearest move and answers its index, or -1 when no move precedes the element.
// With the drawing flag it answers the element after the move, which can lie one past the end when
// the move comes last; typeAt accepts such an index.
std::int64_t subpathStartingElementForElementSearchFlags(const BezierPath& path, std::int64_t elementIndex,
                                                         std::uint64_t flags)
{
    checkedElement(path, elementIndex);
    for (std::int64_t j = elementIndex; j >= 0; --j) {
        if (path.element(int(j)).type != MoveTo)
            continue;
        if (flags & kTRVSubpathSearchDrawingElement)
            return path.elementCount() > 1 ? j + 1 : -1;
        return j;
    }
    return -1;
}

std::int64_t subpathStartingElementForElement(const BezierPath& path, std::int64_t elementIndex)
{
    return subpathStartingElementForElementSearchFlags(path, elementIndex, 0);
}

// For move, line, curve, close, move and a start at 0, the answer without flags is 3, since a
// close path does not end the search but the next move does. Both flags answer 2 here. They differ
// when something other than a move follows the close path: the drawing flag then answers that
// element.
std::int64_t subpathEndingElementForElementSearchFlags(const BezierPath& path, std::int64_t elementIndex,
                                                       std::uint64_t flags)
{
    const std::int64_t count = path.elementCount();
    // Starting on a move, the search steps past it, or that move would end it at once.
    std::int64_t j = checkedElement(path, elementIndex).type == MoveTo ? elementIndex + 1 : elementIndex;
    for (; j < count; ++j) {
        const Type type = path.element(int(j)).type;
        if (type == ClosePath) {
            if (flags & kTRVSubpathSearchBeforeClose)
                return j - 1;
            if (flags & kTRVSubpathSearchDrawingElement) {
                if (j + 1 < count && typeAt(path, j + 1) != MoveTo)
                    return j + 1;
                if (j == 0)
                    return -1;
                if (typeAt(path, j - 1) != MoveTo)
                    return j - 1;
            }
        } else if (type == MoveTo) {
            return j - 1;
        }
    }
    return count - 1;
}

std::int64_t subpathEndingElementForElement(const BezierPath& path, std::int64_t elementIndex)
{
    return subpathEndingElementForElementSearchFlags(path, elementIndex, 0);
}

double tangentAtStartOfSubpath(const BezierPath& path, std::int64_t elementIndex)
{
    const std::int64_t start = subpathStartingElementForElement(path, elementIndex);
    // Looked up before the start index is checked, which typeAt allows for any index.
    const Type next = typeAt(path, start + 1);
    if (start < 0 || start + 1 >= path.elementCount() || next == ClosePath || next == MoveTo)
        return 0;
    // The added pi makes the angle point away from the path: a first line running along positive x
    // gives pi. For a curve, the first handle sets the direction.
    return singleAtan2(path.element(int(start + 1)).points[0] - path.element(int(start)).points[0]) + std::numbers::pi;
}

double tangentAtEndOfSubpath(const BezierPath& path, std::int64_t elementIndex)
{
    const std::int64_t end = subpathEndingElementForElement(path, elementIndex);
    if (end < 1)
        return 0;
    const BezierPath::Element& element = path.element(int(end));
    switch (element.type) {
    // Unlike the tangent at the start, this follows the direction of travel and is not turned
    // round. A curve is measured from its second handle to its end, a close path along its closing
    // edge.
    case CurveTo: return singleAtan2(element.points[2] - element.points[1]);
    case ClosePath: return singleAtan2(onPathPoint(path, end) - onPathPoint(path, end - 1));
    case LineTo: return singleAtan2(element.points[0] - onPathPoint(path, end - 1));
    case MoveTo: break;
    }
    return 0;
}

void getPathMoveToCountLineToCountCurveToCountClosePathCount(const BezierPath& path, std::int64_t* moveToCount,
                                                             std::int64_t* lineToCount, std::int64_t* curveToCount,
                                                             std::int64_t* closePathCount)
{
    std::int64_t counts[4] = {};
    // The element type is the index, so the order of the outputs below has to match the values of
    // the enumeration. Null outputs are skipped.
    for (const BezierPath::Element& element : path.elements())
        ++counts[element.type];
    for (auto [out, count] : {std::pair {moveToCount, counts[0]}, {lineToCount, counts[1]}, {curveToCount, counts[2]},
                              {closePathCount, counts[3]}}) {
        if (out)
            *out = count;
    }
}

// Equal paths give equal sums, but equal sums do not prove equal paths. Coordinates are rounded to
// whole units, and exclusive or ignores their order: (3, 5) and (5, 3) both contribute 6.
std::uint64_t checksum(const BezierPath& path)
{
    std::uint64_t sum = 0x95dd8b3 ^ (std::uint64_t(path.elementCount()) << 5);
    // Slot 0 carries over: a close path, which fills no slot, counts with the slot 0 before it.
    QPointF slots[3] {};
    for (const BezierPath::Element& element : path.elements()) {
        // Cleared for each element so that a curve's later points do not leak into the lines and
        // moves that follow it.
        slots[1] = slots[2] = QPointF();
        std::copy_n(element.points.begin(), element.pointCount(), slots);
        std::uint64_t value = std::uint64_t(element.type) << 10;
        for (const QPointF& slot : slots)
            value ^= std::uint64_t(std::llround(slot.x())) ^ std::uint64_t(std::llround(slot.y()));
        sum ^= value;
    }
    return sum;
}

BezierPath bezierPathByRemovingTrailingElements(const BezierPath& path, std::int64_t count)
{
    if (count < 0)
        raiseRange(QStringLiteral("cannot remove %1 trailing elements").arg(count));
    // Starts from the path's own attributes, unlike the insertion and deletion above, which start
    // from a default path. A count as large as the path or larger leaves no elements.
    BezierPath result = emptyCopy(path);
    for (std::int64_t i = 0; i < path.elementCount() - count; ++i)
        appendElement(result, path.element(int(i)));
    return result;
}

BezierPath bezierPathByStrippingRedundantElements(const BezierPath& path)
{
    BezierPath result = emptyCopy(path);
    QPointF last(-1, -1);
    const std::int64_t count = path.elementCount();
    for (std::int64_t i = 0; i < count; ++i) {
        const BezierPath::Element& element = path.element(int(i));
        const QPointF* points = element.points.data();
        switch (element.type) {
        case MoveTo:
            // A move at the very end draws nothing and is dropped.
            if (i != count - 1)
                result.moveToPoint(points[0]);
            last = points[0];
            break;
        case LineTo:
            if (points[0] != last)
                result.lineToPoint(points[0]);
            last = points[0];
            break;
        case CurveTo:
            // A curve whose points all lie where the pen already stands is dropped, like a line of
            // no length.
            if (points[0] == last && points[1] == last && points[2] == last) {
                // nothing drawn
            } else if ((points[0] == points[2] && points[1] == points[2]) || (points[0] == last && points[1] == points[2])) {
                // Both handles on the end, or each handle on its own end, describe a straight
                // segment. From (0, 0) with handles (0, 0) and (9, 0) and end (9, 0), the curve
                // becomes a line to (9, 0).
                result.lineToPoint(points[2]);
            } else {
                appendElement(result, element);
            }
            last = points[2];
            break;
        case ClosePath:
            result.closePath();
            break;
        }
    }
    return result;
}

BezierPath bezierPathByRemovingElementAtIndex(const BezierPath& path, std::int64_t elementIndex)
{
    // An index outside the path leaves it unchanged and does not raise, as in the function for
    // several indexes.
    if (elementIndex < 0 || elementIndex >= path.elementCount())
        return path;
    return bezierPathByRemovingElementsAtIndexes(path, {elementIndex});
}

// Replaces each removed element by a move to where it ended, so that the elements after it keep
// their place and a gap opens. deleteControlPointForPartcode, by contrast, joins the neighbours.
// The set is ordered, so testing its first and last index covers the rest.
BezierPath bezierPathByRemovingElementsAtIndexes(const BezierPath& path, const TRVIndexSet& indexes)
{
    if (!indexes.empty() && (*indexes.begin() < 0 || *indexes.rbegin() >= path.elementCount()))
        return path;
    BezierPath result;
    QPointF pending, subpathStart;
    bool removed = false;
    for (std::int64_t i = 0; i < path.elementCount(); ++i) {
        const BezierPath::Element& element = path.element(int(i));
        if (indexes.count(i)) {
            // A close path has no point of its own, so the pen goes to the last point recorded
            // from a move or a removed element.
            if (element.type != ClosePath)
                pending = element.endPoint();
            result.moveToPoint(pending);
            removed = true;
            continue;
        }
        switch (element.type) {
        case MoveTo:
            subpathStart = pending = element.points[0];
            result.moveToPoint(pending);
            break;
        case ClosePath:
            // The inserted move has begun a new subpath, and closing would lead back to it and not
            // to the original start. A line restores the old edge: for A, B, C, D and close
            // without the line to C, the result is move A, line B, move C, line D, line A.
            if (removed)
                result.lineToPoint(subpathStart);
            else
                result.closePath();
            break;
        default:
            appendElement(result, element);
            break;
        }
    }
    return result;
}

} // namespace Editing_TRVAppKitExtensions
