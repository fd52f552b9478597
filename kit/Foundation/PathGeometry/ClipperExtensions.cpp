/*
 * Computes boolean combinations and offsets of paths by taking them through Clipper's integer
 * polygons and back. Both directions use the same scale, so a result lands in the coordinates of
 * its operands. The four named operations hand a numeric code to one shared routine, which
 * converts both operands, runs Clipper and converts the solution. The offset functions take the
 * same route through ClipperOffset. Range is tested in two places: the conversion checks the
 * scaled points, and an offset also checks how far it could push them.
 */
#include "PathGeometry/ClipperExtensions.h"

#include "TRVNSBezierPath_Extension.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Clipper's full 64-bit range (hiRange, 2^62 − 1, which becomes 2^62 as a double). Converting a
// value beyond it, or one that is not finite, to a 64-bit integer would be undefined.
constexpr double coordinateLimit = double(ClipperLib::hiRange);

[[noreturn]] void raiseOutOfRange()
{
    // The installed library's own text for the same fault, so that callers see one exception.
    throw ClipperLib::clipperException("Coordinate outside allowed range");
}

bool isWithinRange(double value) { return std::abs(value) <= coordinateLimit; }   // false for NaN

ClipperLib::JoinType joinTypeForJoinStyle(BezierPath::LineJoinStyle joinStyle)
{
    switch (joinStyle) {
    case BezierPath::MiterLineJoinStyle:
        return ClipperLib::jtMiter;
    case BezierPath::RoundLineJoinStyle:
        return ClipperLib::jtRound;
    default:
        return ClipperLib::jtSquare;
    }
}

// How far an offset by delta may move a point: Clipper's miters reach delta × the miter limit (at
// least 2), squared corners delta × √2 and round ones delta.
double offsetReach(double delta, ClipperLib::JoinType joinType, double miterLimit)
{
    // The factor 2 for squared and round joins is deliberately roomy. A delta of 50 reaches 500
    // with a miter limit of 10, but counts as 100 with round joins. A NaN delta stays NaN, which
    // the caller's comparison turns away.
    return std::abs(delta) * (joinType == ClipperLib::jtMiter ? std::max(2.0, miterLimit) : 2.0);
}

ClipperLib::cInt largestMagnitude(const ClipperLib::Paths& polygons)
{
    // Stays 0 when there are no points. Negating a coordinate cannot overflow, because the
    // conversion has already held it within the limit.
    ClipperLib::cInt largest = 0;
    for (const ClipperLib::Path& polygon : polygons) {
        for (const ClipperLib::IntPoint& point : polygon)
            largest = std::max({largest, point.X < 0 ? -point.X : point.X, point.Y < 0 ? -point.Y : point.Y});
    }
    return largest;
}

} // namespace

namespace ClipperExtensions {

ClipperLib::Paths getPolygonForBezierPath(const BezierPath& path, double flatness, double scale)
{
    // Scaling comes before flattening, so the flatness is measured in scaled coordinates: 0.01 at
    // scale 10 is 0.001 of a path unit.
    BezierPath copy = path.transformedBy(QTransform::fromScale(scale, scale));
    // Checked before flattening: a curve's points hold it, so its flattened points stay in range too.
    for (const BezierPath::Element& element : copy.elements()) {
        for (int i = 0; i < element.pointCount(); ++i) {
            if (!isWithinRange(element.points[i].x()) || !isWithinRange(element.points[i].y()))
                raiseOutOfRange();
        }
    }
    copy.setFlatness(flatness);
    const BezierPath flat = copy.bezierPathByFlatteningPath();

    ClipperLib::Paths polygons;
    for (const BezierPath::Element& element : flat.elements()) {
        // The polygons are handed to Clipper as closed, so the edge back to the first point needs
        // no entry of its own.
        if (element.type == BezierPath::ClosePathBezierPathElement)
            continue;
        // The test for an empty list gives a line without a move before it a polygon to go into;
        // back() on an empty list would be undefined.
        if (element.type == BezierPath::MoveToBezierPathElement || polygons.empty())
            polygons.emplace_back();
        // std::round takes halves away from zero.
        polygons.back().emplace_back(ClipperLib::cInt(std::round(element.points[0].x())),
                                     ClipperLib::cInt(std::round(element.points[0].y())));
    }
    return polygons;
}

BezierPath getBezierPathForPolygons(const ClipperLib::Paths& polygons, double scale)
{
    BezierPath path;
    for (const ClipperLib::Path& polygon : polygons) {
        if (polygon.empty())
            continue;
        path.moveToPoint(QPointF(double(polygon.front().X), double(polygon.front().Y)));
        for (size_t i = 1; i < polygon.size(); ++i)
            path.lineToPoint(QPointF(double(polygon[i].X), double(polygon[i].Y)));
        if (polygon.size() >= 2)
            path.closePath();
    }
    // Undoes the scaling of the other direction, so the scale must not be 0. At scale 10 a
    // coordinate of 1.26 becomes 13 and comes back as 1.3.
    path.transformUsingAffineTransform(QTransform::fromScale(1 / scale, 1 / scale));
    return path;
}

BezierPath bezierPathByApplyingBooleanOperationWithPath(const BezierPath& path, std::uint64_t operation,
                                                        const BezierPath& other)
{
    // The position in this array is the operation code, so the order must not change.
    static constexpr ClipperLib::ClipType clipTypes[] = {ClipperLib::ctIntersection, ClipperLib::ctUnion,
                                                         ClipperLib::ctDifference, ClipperLib::ctXor};
    // Both operands are converted before the code is tested, so a coordinate out of range raises
    // even when the code is unknown.
    const ClipperLib::Paths subject = getPolygonForBezierPath(path, clipperFlatness, clipperScale);
    const ClipperLib::Paths clip = getPolygonForBezierPath(other, clipperFlatness, clipperScale);
    if (operation >= std::size(clipTypes))
        return {};
    ClipperLib::Clipper clipper;
    // The last argument marks the polygons as closed: an open subpath takes part with the area it
    // would enclose if closed.
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    if (!clipper.Execute(clipTypes[operation], solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd))
        return {};
    return getBezierPathForPolygons(solution, clipperScale);
}

BezierPath bezierPathByIntersectingPath(const BezierPath& path, const BezierPath& other)
{
    return bezierPathByApplyingBooleanOperationWithPath(path, 0, other);
}

BezierPath bezierPathByUnionWithPath(const BezierPath& path, const BezierPath& other)
{
    return bezierPathByApplyingBooleanOperationWithPath(path, 1, other);
}

BezierPath bezierPathByDifferenceWithPath(const BezierPath& path, const BezierPath& other)
{
    return bezierPathByApplyingBooleanOperationWithPath(path, 2, other);
}

BezierPath bezierPathByXORWithPath(const BezierPath& path, const BezierPath& other)
{
    return bezierPathByApplyingBooleanOperationWithPath(path, 3, other);
}

BezierPath bezierPathWithOffsetJoinStyleMiterLimit(const BezierPath& path, double offset,
                                                   BezierPath::LineJoinStyle joinStyle, double miterLimit)
{
    // Returns before any conversion, so curves and drawing attributes survive; every other offset
    // gives flattened lines.
    if (offset == 0)
        return path;
    const ClipperLib::JoinType joinType = joinTypeForJoinStyle(joinStyle);
    const ClipperLib::Paths polygons = getPolygonForBezierPath(path, clipperFlatness, clipperScale);
    const double delta = offset * clipperScale;
    // Written as a negated comparison so that a NaN or infinite offset also raises, since NaN
    // fails every comparison.
    if (!(double(largestMagnitude(polygons)) + offsetReach(delta, joinType, miterLimit) <= coordinateLimit))
        raiseOutOfRange();
    ClipperLib::ClipperOffset clipperOffset(miterLimit);
    clipperOffset.AddPaths(polygons, joinType, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    clipperOffset.Execute(solution, delta);
    return getBezierPathForPolygons(solution, clipperScale);
}

BezierPath bezierPathWithOffset(const BezierPath& path, double offset)
{
    return bezierPathWithOffsetJoinStyleMiterLimit(path, offset, path.lineJoinStyle(), path.miterLimit());
}

bool isClosed(const BezierPath& path)
{
    return TRVNSBezierPathExtension::isPathClosed(path);
}

} // namespace ClipperExtensions
