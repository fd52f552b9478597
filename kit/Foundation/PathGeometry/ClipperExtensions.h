#pragma once

#include "BezierPath/BezierPath.h"

#include <clipper.hpp>

#include <cstdint>

// Boolean operations and offsets on the filled area of paths, through the Clipper library
// (Angus Johnson, version 6.4.2). Paths are flattened into integer polygons at a tenth of a unit,
// clipped under the even-odd rule whatever the paths' own winding rules, and turned back into
// lines. Results are new paths with the default drawing attributes; the operands never change.
//
// Coordinates that are not finite, or whose scaled magnitude lies beyond Clipper's range, raise
// ClipperLib::clipperException ("Coordinate outside allowed range") before anything is clipped.
namespace ClipperExtensions {

// The resolution of the integer polygons: coordinates are multiplied by it and rounded.
inline constexpr double clipperScale = 10;
// How far flattened curves may stray from the curve, in scaled coordinates (a single-precision 0.01).
inline constexpr double clipperFlatness = double(0.01f);

// One polygon per subpath, in order, open subpaths included: the copy of the path is scaled, then
// flattened with the given flatness, and each point rounded to the nearest integer (halves away
// from zero).
ClipperLib::Paths getPolygonForBezierPath(const BezierPath& path, double flatness, double scale);
// A move to each polygon's first point, lines through the others and a close path after a polygon
// of two or more points, all divided by the scale.
BezierPath getBezierPathForPolygons(const ClipperLib::Paths& polygons, double scale);

// Codes 0 intersection, 1 union, 2 difference (the path minus the other), 3 exclusive or; any other
// code, and a failed clipping, answer an empty path.
BezierPath bezierPathByApplyingBooleanOperationWithPath(const BezierPath& path, std::uint64_t operation,
                                                        const BezierPath& other);
BezierPath bezierPathByIntersectingPath(const BezierPath& path, const BezierPath& other);
BezierPath bezierPathByUnionWithPath(const BezierPath& path, const BezierPath& other);
BezierPath bezierPathByDifferenceWithPath(const BezierPath& path, const BezierPath& other);
BezierPath bezierPathByXORWithPath(const BezierPath& path, const BezierPath& other);

// The outline grown by the offset (shrunk for a negative one). Clipper orients the contours itself
// from the lowest one, so outer contours grow and holes (contours running the other way) shrink;
// a contour inside another that runs the same way is filled, as under the non-zero rule. Miter joins go up to the miter limit, round joins are
// round and every other style is squared off. An offset of exactly 0 answers the path as it is.
// An offset that is not finite, or that could carry a point beyond Clipper's range, raises
// clipperException like a coordinate.
BezierPath bezierPathWithOffsetJoinStyleMiterLimit(const BezierPath& path, double offset,
                                                   BezierPath::LineJoinStyle joinStyle, double miterLimit);
// With the path's own join style and miter limit.
BezierPath bezierPathWithOffset(const BezierPath& path, double offset);

// Whether any element of the path is a close path.
bool isClosed(const BezierPath& path);

} // namespace ClipperExtensions
