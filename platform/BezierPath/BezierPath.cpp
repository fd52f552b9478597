/*
 * Builds vector outlines as a list of move, line, curve and close elements, then reshapes,
 * measures and draws them. Shape builders go through moveToPoint, lineToPoint,
 * curveToPointControlPoint1ControlPoint2 and closePath, which keep m_subpathStart in step so that
 * a line or curve after a close has a known origin. A path therefore needs a move before its first
 * line or curve. Flattening and reversing replay the elements into a new path, while bounds, hit
 * tests and drawing convert the elements to a fresh QPainterPath on each call.
 */
#include "BezierPath/BezierPath.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Control-point distance of a quarter circle drawn as one cubic, as a fraction of the radius:
// 4/3 (sqrt(2) - 1).
constexpr double kappa = 0.55228474983079334;
// Deepest subdivision when flattening: 2^16 lines per curve are far below any useful flatness.
constexpr int maxFlatteningDepth = 16;

double degreesToRadians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

QPointF pointOnCircle(QPointF center, double radius, double radians)
{
    return {center.x() + radius * std::cos(radians), center.y() + radius * std::sin(radians)};
}

// The cross product of the line's direction and the offset, divided by the line's length, gives
// the perpendicular distance to the endless line, not to the segment. When both line points
// coincide, as in a curve that ends where it began, there is no direction to divide by, and the
// plain distance to that point is used instead.
double distanceOfPointFromLine(QPointF point, QPointF lineStart, QPointF lineEnd)
{
    const QPointF direction = lineEnd - lineStart;
    const double length = std::hypot(direction.x(), direction.y());
    const QPointF offset = point - lineStart;
    if (length == 0.0)
        return std::hypot(offset.x(), offset.y());
    return std::abs(direction.x() * offset.y() - direction.y() * offset.x()) / length;
}

// Emits lines for one cubic, which must begin at out's current point p0. A piece whose control
// points both lie within flatness of the chord's line becomes a single line to p3; otherwise it is
// halved and both halves are tried again, first half first so that the lines come out in path
// order.
void appendFlattenedCurve(BezierPath& out, QPointF p0, QPointF p1, QPointF p2, QPointF p3, double flatness,
                          int depth)
{
    const bool flat = std::max(distanceOfPointFromLine(p1, p0, p3), distanceOfPointFromLine(p2, p0, p3)) <= flatness;
    // The depth test bounds the recursion when the flatness test cannot succeed: a negative
    // flatness would halve down to depth 16 and give 65536 lines for the curve.
    if (flat || depth >= maxFlatteningDepth) {
        out.lineToPoint(p3);
        return;
    }
    // De Casteljau's halving at t = 1/2: repeated midpoints give the control points of both halves
    // and the point they share. For (0,0), (0,10), (10,10), (10,0) the control points are 10 from
    // the chord, so with flatness 0.6 the curve splits at middle = (5, 7.5).
    const QPointF p01 = (p0 + p1) / 2, p12 = (p1 + p2) / 2, p23 = (p2 + p3) / 2;
    const QPointF p012 = (p01 + p12) / 2, p123 = (p12 + p23) / 2;
    const QPointF middle = (p012 + p123) / 2;
    appendFlattenedCurve(out, p0, p01, p012, middle, flatness, depth + 1);
    appendFlattenedCurve(out, middle, p123, p23, p3, flatness, depth + 1);
}

} // namespace

// How many entries of points are meaningful for the type. Comparing, copying, replacing and
// transforming points all loop up to this count, so a new element type must be given its count
// here.
int BezierPath::Element::pointCount() const
{
    switch (type) {
    case MoveToBezierPathElement:
    case LineToBezierPathElement:
        return 1;
    case CurveToBezierPathElement:
        return 3;
    case ClosePathBezierPathElement:
        return 0;
    }
    return 0;
}

QPointF BezierPath::Element::endPoint() const
{
    switch (type) {
    case MoveToBezierPathElement:
    case LineToBezierPathElement:
        return points[0];
    // A curve keeps its two control points first, so its end is the third entry.
    case CurveToBezierPathElement:
        return points[2];
    case ClosePathBezierPathElement:
        break;
    }
    return {};
}

// Compares only the entries the type uses, so leftovers in the unused ones do not matter.
// QPointF's own comparison is approximate, so points that differ by mere rounding count as equal.
bool operator==(const BezierPath::Element& a, const BezierPath::Element& b)
{
    if (a.type != b.type)
        return false;
    for (int i = 0; i < a.pointCount(); ++i) {
        if (a.points[i] != b.points[i])
            return false;
    }
    return true;
}

// Drawing settings count as well as the outline: the same elements with another line width or dash
// phase are unequal. The numeric settings are compared exactly, unlike the points.
bool BezierPath::operator==(const BezierPath& other) const
{
    return m_elements == other.m_elements && m_lineWidth == other.m_lineWidth && m_flatness == other.m_flatness
        && m_windingRule == other.m_windingRule && m_lineCapStyle == other.m_lineCapStyle
        && m_lineJoinStyle == other.m_lineJoinStyle && m_miterLimit == other.m_miterLimit
        && m_lineDashPattern == other.m_lineDashPattern && m_lineDashPhase == other.m_lineDashPhase;
}

// Takes the pattern only if each length is finite and not negative and at least one is above zero.
// {4, -1} and {0, 0} both end up as an empty pattern, and the phase is then reset to 0 along with
// it. A usable pattern with a non-finite phase is kept and starts at 0.
void BezierPath::setLineDash(const std::vector<double>& pattern, double phase)
{
    const bool isDrawable = std::all_of(pattern.begin(), pattern.end(),
                                        [](double length) { return std::isfinite(length) && length >= 0; })
        && std::any_of(pattern.begin(), pattern.end(), [](double length) { return length > 0; });
    m_lineDashPattern = isDrawable ? pattern : std::vector<double> {};
    m_lineDashPhase = isDrawable && std::isfinite(phase) ? phase : 0;
}

BezierPath BezierPath::bezierPathWithRect(const QRectF& rect)
{
    BezierPath path;
    path.appendBezierPathWithRect(rect);
    return path;
}

BezierPath BezierPath::bezierPathWithOvalInRect(const QRectF& rect)
{
    BezierPath path;
    path.appendBezierPathWithOvalInRect(rect);
    return path;
}

BezierPath BezierPath::bezierPathWithRoundedRectXRadiusYRadius(const QRectF& rect, double xRadius, double yRadius)
{
    BezierPath path;
    path.appendBezierPathWithRoundedRectXRadiusYRadius(rect, xRadius, yRadius);
    return path;
}

// Each move is stored, even directly after another move, so element indexes match the calls made.
// The point is also remembered as the place the current point returns to after a close.
void BezierPath::moveToPoint(QPointF point)
{
    m_elements.push_back({MoveToBezierPathElement, {point, {}, {}}});
    m_subpathStart = point;
}

// A line or curve right after a close path starts a new subpath where the closed one started,
// as the platform does, so that every subpath begins with its own move.
void BezierPath::ensureSubpathStarted()
{
    Q_ASSERT_X(!m_elements.empty(), "BezierPath", "no current point");
    // The emptiness test is repeated because the assertion is compiled out of release builds,
    // where back() on an empty vector would be undefined.
    if (!m_elements.empty() && m_elements.back().type == ClosePathBezierPathElement)
        moveToPoint(m_subpathStart);
}

void BezierPath::lineToPoint(QPointF point)
{
    ensureSubpathStarted();
    m_elements.push_back({LineToBezierPathElement, {point, {}, {}}});
}

void BezierPath::curveToPointControlPoint1ControlPoint2(QPointF endPoint, QPointF controlPoint1,
                                                         QPointF controlPoint2)
{
    ensureSubpathStarted();
    m_elements.push_back({CurveToBezierPathElement, {controlPoint1, controlPoint2, endPoint}});
}

// Closing an empty path or one that was just closed adds nothing, so callers may close without
// checking first. m_subpathStart is left as it is, because it is now the current point.
void BezierPath::closePath()
{
    if (m_elements.empty() || m_elements.back().type == ClosePathBezierPathElement)
        return;
    m_elements.push_back({ClosePathBezierPathElement, {}});
}

// Clears the outline only; line width, flatness, winding rule, dashes and the other drawing
// settings stay for the next outline.
void BezierPath::removeAllPoints()
{
    m_elements.clear();
    m_subpathStart = {};
}

// Replays the other path's elements through the building methods so that m_subpathStart follows
// along. The other path's drawing settings are not taken over.
void BezierPath::appendBezierPath(const BezierPath& path)
{
    for (const Element& element : path.m_elements) {
        switch (element.type) {
        case MoveToBezierPathElement:
            moveToPoint(element.points[0]);
            break;
        case LineToBezierPathElement:
        case CurveToBezierPathElement:
            // Elements that begin without a move continue from this path's current point. If this
            // path is empty there is none, so a move to (0, 0) is put in first, which also
            // satisfies the assertion in ensureSubpathStarted.
            if (m_elements.empty())
                moveToPoint({});
            if (element.type == LineToBezierPathElement)
                lineToPoint(element.points[0]);
            else
                curveToPointControlPoint1ControlPoint2(element.points[2], element.points[0], element.points[1]);
            break;
        case ClosePathBezierPathElement:
            closePath();
            break;
        }
    }
}

// Adds five elements, the fourth side being drawn by the close. For a rectangle of positive size
// the direction is the same as that of the oval and the rounded rectangle, so under the non-zero
// rule a shape nested in another does not cut a hole unless one of them is reversed.
void BezierPath::appendBezierPathWithRect(const QRectF& rect)
{
    moveToPoint({rect.left(), rect.top()});
    lineToPoint({rect.right(), rect.top()});
    lineToPoint({rect.right(), rect.bottom()});
    lineToPoint({rect.left(), rect.bottom()});
    closePath();
}

void BezierPath::appendBezierPathWithPoints(const QPointF* points, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i == 0 && m_elements.empty())
            moveToPoint(points[i]);
        else
            lineToPoint(points[i]);
    }
}

// Four quarter curves, counter-clockwise in a y-up space, starting at the middle of the max-x edge.
void BezierPath::appendBezierPathWithOvalInRect(const QRectF& rect)
{
    const double minX = rect.left(), maxX = rect.right(), minY = rect.top(), maxY = rect.bottom();
    const double midX = rect.center().x(), midY = rect.center().y();
    // Distance of the control points from the quarter points along each axis. A 100 by 50
    // rectangle at the origin gives dx = 27.61 and dy = 13.81, so the first curve runs from (100,
    // 25) by way of (100, 38.81) and (77.61, 50) to (50, 50).
    const double dx = rect.width() / 2 * kappa, dy = rect.height() / 2 * kappa;
    moveToPoint({maxX, midY});
    curveToPointControlPoint1ControlPoint2({midX, maxY}, {maxX, midY + dy}, {midX + dx, maxY});
    curveToPointControlPoint1ControlPoint2({minX, midY}, {midX - dx, maxY}, {minX, midY + dy});
    curveToPointControlPoint1ControlPoint2({midX, minY}, {minX, midY - dy}, {midX - dx, minY});
    curveToPointControlPoint1ControlPoint2({maxX, midY}, {midX + dx, minY}, {maxX, midY - dy});
    closePath();
}

// The radii are limited to half the width and height, as the platform does.
void BezierPath::appendBezierPathWithRoundedRectXRadiusYRadius(const QRectF& rect, double xRadius, double yRadius)
{
    // Each axis is limited on its own, so corners can turn elliptical: radii of 15 in a 100 by 20
    // rectangle become rx = 15 and ry = 10. Negative radii become 0.
    const double rx = std::clamp(xRadius, 0.0, std::abs(rect.width()) / 2);
    const double ry = std::clamp(yRadius, 0.0, std::abs(rect.height()) / 2);
    // With either radius at 0 there is no corner to round, and the plain rectangle avoids curves
    // and lines of no use. The element count then differs: 5 instead of 10.
    if (rx <= 0.0 || ry <= 0.0) {
        appendBezierPathWithRect(rect);
        return;
    }
    const double minX = rect.left(), maxX = rect.right(), minY = rect.top(), maxY = rect.bottom();
    const double kx = rx * kappa, ky = ry * kappa;
    moveToPoint({minX + rx, minY});
    lineToPoint({maxX - rx, minY});
    curveToPointControlPoint1ControlPoint2({maxX, minY + ry}, {maxX - rx + kx, minY}, {maxX, minY + ry - ky});
    lineToPoint({maxX, maxY - ry});
    curveToPointControlPoint1ControlPoint2({maxX - rx, maxY}, {maxX, maxY - ry + ky}, {maxX - rx + kx, maxY});
    lineToPoint({minX + rx, maxY});
    curveToPointControlPoint1ControlPoint2({minX, maxY - ry}, {minX + rx - kx, maxY}, {minX, maxY - ry + ky});
    lineToPoint({minX, minY + ry});
    // The last corner ends exactly on the first move, so the close that follows adds no visible
    // line.
    curveToPointControlPoint1ControlPoint2({minX + rx, minY}, {minX, minY + ry - ky}, {minX + rx - kx, minY});
    closePath();
}

namespace {

// Curves for an arc that starts at the path's current point; each spans at most a quarter turn.
void appendArcCurves(BezierPath& path, QPointF center, double radius, double startRadians, double sweepRadians,
                     QPointF exactEnd)
{
    // The small subtraction keeps rounding from adding a piece: a sweep that comes out a hair
    // above a quarter turn still gives 1 segment, while 100 degrees gives 2 of 50 degrees each. At
    // least one segment is made however small the sweep.
    const int segments = std::max(1, int(std::ceil(std::abs(sweepRadians) / (std::numbers::pi / 2) - 1e-9)));
    const double step = sweepRadians / segments;
    // Length of the control handles for one piece. For a quarter turn, 4/3 tan(22.5°) is the same
    // 0.5523 as kappa. A negative sweep makes the handle negative, which turns the tangents around
    // for the clockwise direction without a separate case.
    const double handle = 4.0 / 3.0 * std::tan(step / 4) * radius;
    double angle = startRadians;
    for (int i = 0; i < segments; ++i) {
        const double next = angle + step;
        const QPointF from = pointOnCircle(center, radius, angle);
        // The last piece ends on the caller's own end point instead of one reached by adding up
        // steps, so rounding does not shift the point where the next element joins.
        const QPointF to = i + 1 == segments ? exactEnd : pointOnCircle(center, radius, next);
        // (-sin, cos) is the circle's tangent in the direction of growing angle. The first control
        // point lies ahead of the start along it, the second lies behind the end, so neighbouring
        // pieces meet smoothly.
        const QPointF control1 = from + handle * QPointF(-std::sin(angle), std::cos(angle));
        const QPointF control2 = pointOnCircle(center, radius, next) - handle * QPointF(-std::sin(next), std::cos(next));
        path.curveToPointControlPoint1ControlPoint2(to, control1, control2);
        angle = next;
    }
}

} // namespace

void BezierPath::appendBezierPathWithArcWithCenter(QPointF center, double radius, double startAngleDegrees,
                                                   double endAngleDegrees, bool clockwise)
{
    // Whole turns are added or removed until the sweep has the sign of the wanted direction.
    // Counter-clockwise from 350 to 10 degrees goes from -340 to 20; clockwise from 0 to 90 goes
    // from 90 to -270. A sweep beyond one turn is cut to one, so 0 to 720 draws the circle once.
    double sweep = endAngleDegrees - startAngleDegrees;
    if (clockwise) {
        while (sweep > 0)
            sweep -= 360;
        sweep = std::max(sweep, -360.0);
    } else {
        while (sweep < 0)
            sweep += 360;
        sweep = std::min(sweep, 360.0);
    }
    const double startRadians = degreesToRadians(startAngleDegrees);
    const QPointF start = pointOnCircle(center, radius, startRadians);
    if (m_elements.empty())
        moveToPoint(start);
    else
        lineToPoint(start);
    // Equal angles add no curve, but the move or line to the arc's start has already been made and
    // remains.
    if (sweep == 0.0)
        return;
    const double sweepRadians = degreesToRadians(sweep);
    appendArcCurves(*this, center, radius, startRadians, sweepRadians,
                    pointOnCircle(center, radius, startRadians + sweepRadians));
}

// Needs a path that already has a current point, since each branch begins with a line. Worked
// case: current (0,0), fromPoint (10,0), toPoint (10,10), radius 2 gives theta = 90 degrees,
// tangent points (8,0) and (10,2) and centre (8,2). The result is a line to (8,0) and a quarter
// turn to (10,2).
void BezierPath::appendBezierPathWithArcFromPointToPointRadius(QPointF fromPoint, QPointF toPoint, double radius)
{
    const QPointF current = currentPoint();
    const QPointF toCurrent = current - fromPoint;
    const QPointF toEnd = toPoint - fromPoint;
    const double lengthToCurrent = std::hypot(toCurrent.x(), toCurrent.y());
    const double lengthToEnd = std::hypot(toEnd.x(), toEnd.y());
    // A point equal to the corner gives no direction, and the unit vectors below would divide by
    // zero.
    if (radius <= 0.0 || lengthToCurrent == 0.0 || lengthToEnd == 0.0) {
        lineToPoint(fromPoint);
        return;
    }
    const QPointF u1 = toCurrent / lengthToCurrent;
    const QPointF u2 = toEnd / lengthToEnd;
    const double cross = u1.x() * u2.y() - u1.y() * u2.x();
    const double dot = u1.x() * u2.x() + u1.y() * u2.y();
    // For unit vectors the cross product is the sine of the corner angle, so near 0 the three
    // points lie on one line. Going on would divide by a vanishing tan(theta/2) when the path
    // doubles back, or by a vanishing bisector length when it runs straight on.
    if (std::abs(cross) < 1e-12) {
        lineToPoint(fromPoint);
        return;
    }
    // theta is the corner's angle between the two lines; the circle touches each at r / tan(theta/2)
    // from the corner, and its centre lies on the bisector at r / sin(theta/2).
    const double theta = std::atan2(std::abs(cross), dot);
    const double tangentDistance = radius / std::tan(theta / 2);
    const QPointF tangent1 = fromPoint + u1 * tangentDistance;
    const QPointF tangent2 = fromPoint + u2 * tangentDistance;
    QPointF bisector = u1 + u2;
    bisector /= std::hypot(bisector.x(), bisector.y());
    const QPointF center = fromPoint + bisector * (radius / std::sin(theta / 2));

    const double startRadians = std::atan2(tangent1.y() - center.y(), tangent1.x() - center.x());
    double sweepRadians = std::atan2(tangent2.y() - center.y(), tangent2.x() - center.x()) - startRadians;
    // atan2 answers jump by a full turn at the negative x axis, so the difference is brought into
    // the range above -pi and up to pi. The arc between the tangent points turns by pi - theta,
    // less than half a turn, so this picks the short way round, with the sign giving the
    // direction.
    while (sweepRadians > std::numbers::pi)
        sweepRadians -= 2 * std::numbers::pi;
    while (sweepRadians <= -std::numbers::pi)
        sweepRadians += 2 * std::numbers::pi;
    lineToPoint(tangent1);
    appendArcCurves(*this, center, radius, startRadians, sweepRadians, tangent2);
}

// The caller's array needs room for three points if the element may be a curve. For a close
// element nothing is written to it.
BezierPath::ElementType BezierPath::elementAtIndex(int index, QPointF* points) const
{
    const Element& found = element(index);
    if (points) {
        for (int i = 0; i < found.pointCount(); ++i)
            points[i] = found.points[i];
    }
    return found.type;
}

// The range is checked by an assertion only, so in release builds the caller must keep the index
// valid. The reference lasts until the element list next changes.
const BezierPath::Element& BezierPath::element(int index) const
{
    Q_ASSERT(index >= 0 && index < elementCount());
    return m_elements[size_t(index)];
}

// Reads as many points as the element's type has, three for a curve in the order control, control,
// end. The type itself cannot be changed this way.
void BezierPath::setAssociatedPointsAtIndex(const QPointF* points, int index)
{
    Q_ASSERT(index >= 0 && index < elementCount());
    Element& target = m_elements[size_t(index)];
    for (int i = 0; i < target.pointCount(); ++i)
        target.points[i] = points[i];
    if (target.type == MoveToBezierPathElement && index + 1 == elementCount())
        m_subpathStart = target.points[0];
}

// After a close the current point is back at the subpath's start. An empty path answers (0, 0),
// which is also a valid point, so hasCurrentPoint is the way to tell them apart.
QPointF BezierPath::currentPoint() const
{
    if (m_elements.empty())
        return {};
    if (m_elements.back().type == ClosePathBezierPathElement)
        return m_subpathStart;
    return m_elements.back().endPoint();
}

QRectF BezierPath::bounds() const
{
    if (m_elements.empty())
        return {};
    return toPainterPath().boundingRect();
}

QRectF BezierPath::controlPointBounds() const
{
    if (m_elements.empty())
        return {};
    return toPainterPath().controlPointRect();
}

// The winding rule matters here: a point inside the inner of two nested squares drawn in the same
// direction is contained under the non-zero rule but not under the even-odd rule.
bool BezierPath::containsPoint(QPointF point) const
{
    return toPainterPath().contains(point);
}

BezierPath BezierPath::bezierPathByFlatteningPath() const
{
    BezierPath flat;
    flat.m_lineWidth = m_lineWidth;
    flat.m_flatness = m_flatness;
    flat.m_windingRule = m_windingRule;
    // Follows the source path's current point, because a curve element stores no start and the
    // subdivision needs one. It begins at (0, 0), matching the move inserted below when the
    // elements start without one.
    QPointF current;
    for (const Element& element : m_elements) {
        switch (element.type) {
        case MoveToBezierPathElement:
            flat.moveToPoint(element.points[0]);
            current = element.points[0];
            break;
        case LineToBezierPathElement:
            if (flat.m_elements.empty())
                flat.moveToPoint({});
            flat.lineToPoint(element.points[0]);
            current = element.points[0];
            break;
        case CurveToBezierPathElement:
            if (flat.m_elements.empty())
                flat.moveToPoint({});
            appendFlattenedCurve(flat, current, element.points[0], element.points[1], element.points[2], m_flatness, 0);
            current = element.points[2];
            break;
        case ClosePathBezierPathElement:
            flat.closePath();
            // A curve straight after a close starts at the subpath's beginning, the same point
            // where ensureSubpathStarted puts the new move.
            current = flat.m_subpathStart;
            break;
        }
    }
    return flat;
}

namespace {

// One connected piece of a path, cut out so that it can be walked backwards. The closing line is
// not among the segments; closed records it.
struct Subpath {
    QPointF start;
    std::vector<BezierPath::Element> segments;   // lines and curves
    bool closed = false;
};

// Groups elements by their moves. A move with nothing after it still gives a subpath with no
// segments, so reversing keeps it. Lines or curves before any move are taken to start at (0, 0),
// and a close with no subpath is dropped.
std::vector<Subpath> splitIntoSubpaths(const std::vector<BezierPath::Element>& elements)
{
    std::vector<Subpath> subpaths;
    QPointF lastStart;
    for (const BezierPath::Element& element : elements) {
        switch (element.type) {
        case BezierPath::MoveToBezierPathElement:
            subpaths.push_back({element.points[0], {}, false});
            lastStart = element.points[0];
            break;
        case BezierPath::LineToBezierPathElement:
        case BezierPath::CurveToBezierPathElement:
            if (subpaths.empty() || subpaths.back().closed)
                subpaths.push_back({lastStart, {}, false});
            subpaths.back().segments.push_back(element);
            break;
        case BezierPath::ClosePathBezierPathElement:
            if (!subpaths.empty())
                subpaths.back().closed = true;
            break;
        }
    }
    return subpaths;
}

} // namespace

BezierPath BezierPath::bezierPathByReversingPath() const
{
    BezierPath reversed;
    reversed.m_lineWidth = m_lineWidth;
    reversed.m_flatness = m_flatness;
    reversed.m_windingRule = m_windingRule;
    const std::vector<Subpath> subpaths = splitIntoSubpaths(m_elements);
    for (auto subpath = subpaths.rbegin(); subpath != subpaths.rend(); ++subpath) {
        const std::vector<Element>& segments = subpath->segments;
        const size_t count = segments.size();
        // The point each segment starts from.
        auto startOf = [&](size_t i) { return i == 0 ? subpath->start : segments[i - 1].endPoint(); };
        // Draws segment i from its end to its start, so the reversed path must already stand at
        // the segment's end. Swapping the two control points keeps a curve's shape the same.
        auto appendReversed = [&](size_t i) {
            const Element& segment = segments[i];
            if (segment.type == CurveToBezierPathElement)
                reversed.curveToPointControlPoint1ControlPoint2(startOf(i), segment.points[1], segment.points[0]);
            else
                reversed.lineToPoint(startOf(i));
        };
        if (!subpath->closed) {
            reversed.moveToPoint(count == 0 ? subpath->start : segments.back().endPoint());
            // The index is unsigned, so the decrement sits in the test: the loop runs from count -
            // 1 down to 0 and does not start when count is 0.
            for (size_t i = count; i-- > 0;)
                appendReversed(i);
            continue;
        }
        // A closed triangle (0,0), (10,0), (10,10) becomes a move to (0,0), lines to (10,10) and
        // (10,0), then a close. The original first side is now the closing line, so the element
        // count stays the same.
        reversed.moveToPoint(subpath->start);
        if (count > 0) {
            // The closing line runs first, then the segments backwards; a first segment that is a line
            // becomes the closing line of the reversed subpath.
            if (segments.back().endPoint() != subpath->start)
                reversed.lineToPoint(segments.back().endPoint());
            for (size_t i = count; i-- > 1;)
                appendReversed(i);
            // A close can only draw a straight line, so a first segment that is a curve has to be
            // written out before it.
            if (segments.front().type == CurveToBezierPathElement)
                appendReversed(0);
        }
        reversed.closePath();
    }
    return reversed;
}

// Mapping the control points is enough, since an affine map of a cubic is the cubic of the mapped
// points. Line width and dash lengths are not scaled.
void BezierPath::transformUsingAffineTransform(const QTransform& transform)
{
    for (Element& element : m_elements) {
        for (int i = 0; i < element.pointCount(); ++i)
            element.points[i] = transform.map(element.points[i]);
    }
    // The remembered start must move too, or a line added after a close would begin at the old
    // place.
    m_subpathStart = transform.map(m_subpathStart);
}

BezierPath BezierPath::transformedBy(const QTransform& transform) const
{
    BezierPath copy = *this;
    copy.transformUsingAffineTransform(transform);
    return copy;
}

// Carries over the outline and the winding rule; width, caps, joins and dashes are applied by
// stroke through the pen.
QPainterPath BezierPath::toPainterPath() const
{
    QPainterPath painterPath;
    painterPath.setFillRule(m_windingRule == EvenOddWindingRule ? Qt::OddEvenFill : Qt::WindingFill);
    for (const Element& element : m_elements) {
        switch (element.type) {
        case MoveToBezierPathElement:
            painterPath.moveTo(element.points[0]);
            break;
        case LineToBezierPathElement:
            painterPath.lineTo(element.points[0]);
            break;
        case CurveToBezierPathElement:
            painterPath.cubicTo(element.points[0], element.points[1], element.points[2]);
            break;
        case ClosePathBezierPathElement:
            painterPath.closeSubpath();
            break;
        }
    }
    return painterPath;
}

void BezierPath::stroke(QPainter& painter) const
{
    painter.save();
    QPen pen = painter.pen();
    // A painter set up for filling may have no pen, and the stroke would then draw nothing.
    if (pen.style() == Qt::NoPen)
        pen.setStyle(Qt::SolidLine);
    pen.setWidthF(m_lineWidth);
    // Both tables are indexed by the enum values, so their order must match LineCapStyle and
    // LineJoinStyle in the header.
    static constexpr Qt::PenCapStyle capStyles[] = {Qt::FlatCap, Qt::RoundCap, Qt::SquareCap};
    static constexpr Qt::PenJoinStyle joinStyles[] = {Qt::MiterJoin, Qt::RoundJoin, Qt::BevelJoin};
    pen.setCapStyle(capStyles[m_lineCapStyle]);
    pen.setJoinStyle(joinStyles[m_lineJoinStyle]);
    pen.setMiterLimit(m_miterLimit);
    if (!m_lineDashPattern.empty()) {
        // Qt measures dashes in line widths and wants pairs; an odd pattern repeats once more.
        const double unit = m_lineWidth > 0 ? m_lineWidth : 1.0;
        QList<qreal> pattern;
        // With line width 3, the pattern {6, 3, 3} becomes {2, 1, 1, 2, 1, 1}. The phase is
        // divided by the same unit, and a width of 0 uses a unit of 1 to avoid dividing by zero.
        for (int round = 0; round < (m_lineDashPattern.size() % 2 ? 2 : 1); ++round) {
            for (double length : m_lineDashPattern)
                pattern.append(length / unit);
        }
        pen.setDashPattern(pattern);
        pen.setDashOffset(m_lineDashPhase / unit);
    }
    painter.setPen(pen);
    // drawPath also fills with the current brush, so the brush is switched off to leave the
    // outline alone.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(toPainterPath());
    painter.restore();
}

void BezierPath::fill(QPainter& painter) const
{
    painter.save();
    // Without this, drawPath would also draw the outline with the painter's pen.
    painter.setPen(Qt::NoPen);
    painter.drawPath(toPainterPath());
    painter.restore();
}
