/*
 * Plane geometry in plain functions that share no mutable state, so results depend on the
 * arguments alone. Rectangles are handled through their origin and signed size: a dragged handle
 * may turn one inside out, and normalizing then restores non-negative sizes while the handle
 * number is mirrored to match. The nearest-point search on a cubic is a pipeline: the curve and
 * point become a fifth-degree polynomial, its roots are isolated by repeated halving, and each
 * root is compared with both curve ends by squared distance. The small predicates at the top fix
 * how edges, empty rectangles and unordered numbers count for the functions below.
 */
#include "Geometry/NSGeometry_PVFoundationExtensions.h"

#include "TRVNSBezierPath_Extension.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int cubicDegree = 3;
// Multiplying a cubic (degree 3) by its derivative (degree 2) gives degree 5. This also sizes the
// fixed arrays of PVBezier and PVFindRoots, so neither may be called with a higher degree.
constexpr int formDegree = 5;
// Each level halves the parameter interval, so at depth 64 a piece spans 2^-64 of the curve.
constexpr int maximumDepth = 64;
// Equals 2^-65, half the width of a piece at the deepest level.
const double flatnessTolerance = std::ldexp(1.0, -(maximumDepth + 1));

// Weights of the product of a cubic's control vectors (columns) with its derivative's (rows).
constexpr double productWeights[3][4] = {
    {1.0, 0.6, 0.3, 0.1},
    {0.4, 0.6, 0.6, 0.4},
    {0.1, 0.3, 0.6, 1.0},
};

double minX(const QRectF& rect) { return rect.x(); }
double maxX(const QRectF& rect) { return rect.x() + rect.width(); }
double minY(const QRectF& rect) { return rect.y(); }
double maxY(const QRectF& rect) { return rect.y() + rect.height(); }

// Half-open: the min edges belong to the rectangle and the max edges do not, so a point on the
// border of two adjoining rectangles lies in just one. A rectangle of zero or negative size
// contains nothing.
bool pointInRect(QPointF point, const QRectF& rect)
{
    return point.x() >= minX(rect) && point.x() < maxX(rect) && point.y() >= minY(rect) && point.y() < maxY(rect);
}

// The comparisons are negated so that a NaN size counts as empty too.
bool isEmptyRect(const QRectF& rect) { return !(rect.width() > 0) || !(rect.height() > 0); }

bool equalRects(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// The corner a moved corner has become after the rectangle turned over on the given axes.
PVPointIndex mirroredCorner(PVPointIndex corner, bool horizontally, bool vertically)
{
    // Rows are corners 4 to 7; columns are a turn in x, in y, and in both. LeftTop (4) becomes 5,
    // 7 or 6. The corner must be within 4 to 7, because it indexes the table unchecked.
    static constexpr PVPointIndex mirrored[4][3] = {{5, 7, 6}, {4, 6, 7}, {7, 5, 4}, {6, 4, 5}};
    if (!horizontally && !vertically)
        return corner;
    const int column = horizontally && vertically ? 2 : (horizontally ? 0 : 1);
    return mirrored[corner - 4][column];
}

} // namespace

QPointF PVGetPointOfRect(PVPointIndex index, const QRectF& rect)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    switch (index) {
    case 0: return {x + w * 0.5, y};
    case 1: return {x, y + h * 0.5};
    case 2: return {x + w * 0.5, y + h};
    case 3: return {x + w, y + h * 0.5};
    case 5: return {x + w, y};
    case 6: return {x + w, y + h};
    case 7: return {x, y + h};
    case 8: return {x + w * 0.5, y + h * 0.5};
    default: return {x, y};
    }
}

// The opposite edge or corner stays fixed while the size absorbs the move. With y 10 and height
// 20, dragging handle 0 to y 35 gives y 35 and height -5; that has turned over, so the result is
// handle 2 of the rectangle with y 30 and height 5, whose max-y edge is at 35.
PVPointIndex PVMovePointTo(QRectF& rect, PVPointIndex index, QPointF point)
{
    QRectF moved = rect;
    switch (index) {
    case 0:
        // The height must be set first, as it needs the old y; after moveTop the difference would
        // be zero. moveTop shifts the rectangle without changing its height.
        moved.setHeight(moved.height() - (point.y() - moved.y()));
        moved.moveTop(point.y());
        break;
    case 1:
        moved.setWidth(moved.width() - (point.x() - moved.x()));
        moved.moveLeft(point.x());
        break;
    case 2: moved.setHeight(point.y() - moved.y()); break;
    case 3: moved.setWidth(point.x() - moved.x()); break;
    case 4: moved = PVSetLeftTop(point, moved); break;
    case 5: moved = PVSetRightTop(point, moved); break;
    case 6: moved = PVSetRightBottom(point, moved); break;
    case 7: moved = PVSetLeftBottom(point, moved); break;
    case 8: moved = PVCenterOn(point, moved); break;
    default: return index;
    }
    // The comparison is strict, so a rectangle squeezed to zero width or height has not turned
    // over and keeps its handle.
    const bool horizontally = minX(moved) > maxX(moved);
    const bool vertically = minY(moved) > maxY(moved);
    PVPointIndex result = index;
    if (index == 0 && vertically)
        result = 2;
    else if (index == 2 && vertically)
        result = 0;
    else if (index == 1 && horizontally)
        result = 3;
    else if (index == 3 && horizontally)
        result = 1;
    else if (PVIsCorner(index))
        result = mirroredCorner(index, horizontally, vertically);
    // Normalizing only goes with a changed handle. A rectangle that came in with a negative size
    // and is merely moved by its centre keeps that size.
    rect = result != index ? PVNormalizeRect(moved) : moved;
    return result;
}

QPointF PVCenter(const QRectF& rect) { return {rect.x() + rect.width() * 0.5, rect.y() + rect.height() * 0.5}; }
bool PVIsCorner(PVPointIndex index) { return index >= 4 && index <= 7; }
QPointF PVLeftTop(const QRectF& rect) { return {minX(rect), minY(rect)}; }
QPointF PVRightTop(const QRectF& rect) { return {maxX(rect), minY(rect)}; }
QPointF PVRightBottom(const QRectF& rect) { return {maxX(rect), maxY(rect)}; }
QPointF PVLeftBottom(const QRectF& rect) { return {minX(rect), maxY(rect)}; }

QRectF PVSetLeftTop(QPointF point, const QRectF& rect)
{
    // Subtracting the shift of the origin from the size keeps the max edges in place: x 10, width
    // 20 and a new x of 15 give width 15, still ending at 30.
    return {point.x(), point.y(), rect.width() - (point.x() - rect.x()), rect.height() - (point.y() - rect.y())};
}

QRectF PVSetRightTop(QPointF point, const QRectF& rect)
{
    return {rect.x(), point.y(), point.x() - rect.x(), rect.height() - (point.y() - rect.y())};
}

QRectF PVSetRightBottom(QPointF point, const QRectF& rect)
{
    return {rect.x(), rect.y(), point.x() - rect.x(), point.y() - rect.y()};
}

QRectF PVSetLeftBottom(QPointF point, const QRectF& rect)
{
    return {point.x(), rect.y(), rect.width() - (point.x() - rect.x()), point.y() - rect.y()};
}

QRectF PVCenterOn(QPointF point, const QRectF& rect) { return rect.translated(point - PVCenter(rect)); }
QRectF PVCenterOnPoint(QPointF point, const QRectF& rect) { return PVCenterOn(point, rect); }

QRectF PVNormalizeRect(const QRectF& rect)
{
    // Each axis is turned on its own, moving the origin to the other edge: x 10 with width -4
    // becomes x 6 with width 4. The covered area is unchanged.
    QRectF result = rect;
    if (result.width() < 0)
        result = {result.x() + result.width(), result.y(), -result.width(), result.height()};
    if (result.height() < 0)
        result = {result.x(), result.y() + result.height(), result.width(), -result.height()};
    return result;
}

QRectF PVNormalizedRect(const QRectF& rect) { return PVNormalizeRect(rect); }

PVPointIndex PVOppositePointIndex(PVPointIndex index)
{
    // The centre is its own opposite. The index given for unknown handles is above 8 as well, so
    // PVOppositePoint answers the rectangle's origin for them.
    static constexpr PVPointIndex opposite[9] = {2, 3, 0, 1, 6, 7, 4, 5, 8};
    return index <= 8 ? opposite[index] : PVNoPointIndex;
}

QPointF PVOppositePoint(PVPointIndex index, const QRectF& rect)
{
    return PVGetPointOfRect(PVOppositePointIndex(index), rect);
}

QPointF PVCenterOfCircleFromThreePoints(QPointF a, QPointF b, QPointF c)
{
    // Equal distance to a and b, and to a and c, gives two linear equations for the centre, solved
    // by Cramer's rule. For (0,0), (2,0), (0,2): d1, d2 and det are all 4, giving the centre
    // (1,1). On one line det is 0.
    const double sa = a.x() * a.x() + a.y() * a.y();
    const double d1 = b.x() * b.x() + b.y() * b.y() - sa;
    const double d2 = c.x() * c.x() + c.y() * c.y() - sa;
    const double det = (b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y());
    return {(d1 * (c.y() - a.y()) - d2 * (b.y() - a.y())) / (2 * det),
            ((b.x() - a.x()) * d2 - (c.x() - a.x()) * d1) / (2 * det)};
}

QRectF PVExtendRectByPoint(QPointF point, const QRectF& rect)
{
    double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    if (point.x() < x) {
        // The size grows by the old x minus the new one, so it must be computed before x is
        // overwritten; this keeps the far edge where it was.
        w += x - point.x();
        x = point.x();
    } else if (point.x() > x + w) {
        w = point.x() - x;
    }
    if (point.y() < y) {
        h += y - point.y();
        y = point.y();
    } else if (point.y() > y + h) {
        h = point.y() - y;
    }
    return {x, y, w, h};
}

bool PVPointInRects(const std::vector<QRectF>& rects, QPointF point)
{
    return std::any_of(rects.begin(), rects.end(), [point](const QRectF& rect) { return pointInRect(point, rect); });
}

bool PVIntersectsRect(bool centreOnly, const QRectF& a, const QRectF& b)
{
    // An empty a can still match here, since only its centre is tested. The overlap test below
    // rejects empty rectangles, and ones that merely share an edge.
    if (centreOnly)
        return pointInRect(PVCenter(a), b);
    return !(isEmptyRect(a) || isEmptyRect(b) || maxX(a) <= minX(b) || maxX(b) <= minX(a) || maxY(a) <= minY(b)
             || maxY(b) <= minY(a));
}

QRectF PVUnionRect(const QRectF& a, const QRectF& b)
{
    const QPointF leftTop(std::min(minX(a), minX(b)), std::min(minY(a), minY(b)));
    const QPointF rightBottom(std::max(maxX(a), maxX(b)), std::max(maxY(a), maxY(b)));
    return PVMakeRectFromTwoPoints(leftTop, rightBottom);
}

QRectF PVMakeRectFromTwoPoints(QPointF a, QPointF b)
{
    // The points may come in any order; the smaller coordinates form the origin and the sizes are
    // never negative.
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y())};
}

QRectF PVMakeRectFromPoint(QPointF point) { return {point.x(), point.y(), 0, 0}; }

QRectF PVRectWithSizeAndOriginAtCenter(QSizeF size)
{
    return {-size.width() / 2, -size.height() / 2, size.width(), size.height()};
}

QRectF PVAlignRectangles(std::uint64_t alignment, const QRectF& rect, const QRectF& target)
{
    enum Placement { Centred, Min, Max };
    // Per code: x placement, y placement.
    static constexpr Placement placements[9][2] = {
        {Centred, Centred}, {Centred, Max}, {Min, Max}, {Max, Max}, {Min, Centred},
        {Centred, Min},     {Min, Min},     {Max, Min}, {Max, Centred},
    };
    const Placement* placement = placements[alignment <= 8 ? alignment : 0];
    const double w = rect.width(), h = rect.height();
    // Only the size of rect matters, not its origin. For a target from 10 with length 100 and a
    // length of 40, Min gives 10, Max 70 and Centred 40. A length larger than the target sticks
    // out equally on both sides when centred.
    const auto place = [](Placement where, double targetStart, double targetLength, double length) {
        switch (where) {
        case Min: return targetStart;
        case Max: return targetStart + targetLength - length;
        default: return targetStart + (0.5 * targetLength - 0.5 * length);
        }
    };
    return {place(placement[0], target.x(), target.width(), w), place(placement[1], target.y(), target.height(), h),
            w, h};
}

QRectF PVScaleRectToFitInRect(std::uint64_t scaling, std::uint64_t alignment, const QRectF& rect, const QRectF& target)
{
    // Equal rectangles need neither scaling nor moving; leaving here also avoids dividing zero by
    // zero when both have no size.
    if (equalRects(rect, target))
        return rect;
    const double sx = target.width() / rect.width();
    const double sy = target.height() / rect.height();
    // The smaller ratio makes both sides fit: 200 by 100 into 100 by 100 has ratios 0.5 and 1, so
    // the result is 100 by 50.
    const double factor = sy > sx ? sx : sy;
    QSizeF size = rect.size();
    if (scaling == 0) {
        if (rect.width() > target.width() || rect.height() > target.height())
            size *= factor;
    } else if (scaling == 1) {
        size *= factor;
    } else {
        size = target.size();
    }
    return PVAlignRectangles(alignment, QRectF(rect.topLeft(), size), target);
}

bool PVAreSimilarRects(const QRectF& a, const QRectF& b, double tolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance
           && std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

double PVCoordinateForRectEdge(std::uint64_t edge, const QRectF& rect)
{
    switch (edge) {
    case 0: return minX(rect);
    case 1: return minY(rect);
    case 2: return maxX(rect);
    case 3: return maxY(rect);
    default: return 0;
    }
}

double PVSnapAngleToStandardAngles(double degrees)
{
    // The negated test also catches NaN. Past 337.5 the nearest multiple would be 360, which is
    // answered as 0.
    if (!(degrees > 22.5) || degrees > 337.5)
        return 0;
    // Rounding up after taking off half a step puts each boundary in the lower step: 67.5 gives
    // ceil(1) and so 45, while 68 gives 90.
    return 45.0 * std::ceil((degrees - 22.5) / 45.0);
}

double PVLineLength(QPointF a, QPointF b) { return distanceBetween(a, b); }

double PVRelPoint(QPointF p, QPointF start, QPointF end)
{
    const double length = PVLineLength(start, end);
    // This is a ratio of distances, not a projection: it has no sign, so a point behind start
    // counts like one ahead, and it can exceed 1.
    return length == 0 ? 0 : PVLineLength(start, p) / length;
}

QPointF PVBisectLine(QPointF a, QPointF b) { return {(a.x() + b.x()) * 0.5, (a.y() + b.y()) * 0.5}; }
QPointF PVInterpolate(QPointF a, QPointF b, double t) { return a + (b - a) * t; }
double PVSquaredLength(QPointF v) { return v.x() * v.x() + v.y() * v.y(); }
QPointF PVDiffPoint(QPointF a, QPointF b) { return a - b; }
double PVDiffPointSquaredLength(QPointF a, QPointF b) { return PVSquaredLength(a - b); }
QPointF PVSumPoint(QPointF a, QPointF b) { return a + b; }
double PVDotProduct(QPointF a, QPointF b) { return a.x() * b.x() + a.y() * b.y(); }

QPointF PVPointIntersection(QPointF a1, QPointF a2, QPointF b1, QPointF b2)
{
    const double m1 = (a2.y() - a1.y()) / (a2.x() - a1.x());
    const double m2 = (b2.y() - b1.y()) / (b2.x() - b1.x());
    const double c1 = a1.y() - m1 * a1.x();
    const double c2 = b1.y() - m2 * b1.x();
    const double x = (c2 - c1) / (m1 - m2);
    return {x, c1 + m1 * x};
}

QPointF PVPointIntersection2(QPointF a1, QPointF a2, QPointF b1, QPointF b2)
{
    // A zero cross product means parallel directions, or a pair of equal points, and no single
    // meeting point. Unlike slopes, this form handles vertical lines.
    const double den = (b2.y() - b1.y()) * (a2.x() - a1.x()) - (b2.x() - b1.x()) * (a2.y() - a1.y());
    if (den != 0) {
        // ua is the position along a1–a2 and is the only one tested, which is why the second line
        // has no ends. For (0,0)–(4,0) and the line through (1,-1), (1,1): den is 8, ua is 2/8,
        // and the result is (1,0).
        const double ua = ((b2.x() - b1.x()) * (a1.y() - b1.y()) - (b2.y() - b1.y()) * (a1.x() - b1.x())) / den;
        if (ua >= 0 && ua <= 1)
            return a1 + ua * (a2 - a1);
    }
    return PVNotFoundPoint;
}

// The difference is returned as it comes, without being brought back into a range of one turn.
double PVAngleBetween(QPointF p1, QPointF p2, QPointF p3) { return PVSlope(p1, p2) - PVSlope(p2, p3); }

QPointF PVNearestPointOnLine(QPointF p, QPointF a, QPointF b)
{
    const double length = PVLineLength(a, b);
    if (!(length > 0))
        return a;
    // Projects p onto the line as a share of its length. Shares outside 0 to 1 answer the end
    // itself, so the result stays on the segment.
    const double t = PVDotProduct(p - a, b - a) / (length * length);
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    return a + t * (b - a);
}

double PVBezierSlope(const QPointF* curve, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // Turns one coordinate's control values into power-form coefficients and evaluates the
    // derivative 3at² + 2bt + c.
    const auto coefficients = [&](auto coordinate) {
        const double c = 3 * (coordinate(curve[1]) - coordinate(curve[0]));
        const double b = 3 * (coordinate(curve[2]) - coordinate(curve[1])) - c;
        const double a = coordinate(curve[3]) - coordinate(curve[0]) - c - b;
        return 3 * a * t * t + 2 * b * t + c;
    };
    // The result is the tangent's direction in radians rather than a ratio, so vertical tangents
    // work. Where the derivative vanishes, as at t 0 with equal first two control points, there is
    // no direction to recover.
    return std::atan2(coefficients([](QPointF p) { return p.y(); }), coefficients([](QPointF p) { return p.x(); }));
}

bool PVAreSimilarPoints(QPointF a, QPointF b, double tolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

bool PVAreSimilarSizes(QSizeF a, QSizeF b, double tolerance)
{
    return std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

// Builds the polynomial whose zeros are the parameters where the line from p to the curve is
// perpendicular to the tangent, the condition for a nearest point in the curve's interior.
void PVConvertToBezierForm(QPointF p, const QPointF* curve, QPointF* form)
{
    QPointF c[4];
    QPointF d[3];
    for (int i = 0; i <= cubicDegree; ++i)
        c[i] = curve[i] - p;
    for (int j = 0; j < cubicDegree; ++j)
        d[j] = 3.0 * (curve[j + 1] - curve[j]);
    double cd[3][4];
    for (int j = 0; j < cubicDegree; ++j)
        for (int i = 0; i <= cubicDegree; ++i)
            cd[j][i] = PVDotProduct(d[j], c[i]);
    // The x values are evenly spaced from 0 to 1, so x equals the curve parameter and stays so
    // after subdivision. The y values must start at zero, because the next loop adds to them.
    for (int k = 0; k <= formDegree; ++k)
        form[k] = QPointF(double(k) / formDegree, 0);
    for (int k = 0; k <= formDegree; ++k) {
        // The bounds keep j within 0 to 2: for k 4, i runs over 2 and 3 with j 2 and 1. The weight
        // is C(3,i)·C(2,j)/C(5,k), so i 1 and j 1 give 3·2/10, or 0.6.
        for (int i = std::max(0, k - 2); i <= std::min(k, cubicDegree); ++i) {
            const int j = k - i;
            form[i + j].ry() += cd[j][i] * productWeights[j][i];
        }
    }
}

// A Bezier polynomial has no more roots than its control values have sign changes. Zero counts as
// not negative, so when a split falls exactly on a sign-changing root, only one of the two halves
// counts it.
int PVCrossingCount(const QPointF* form, int degree)
{
    int crossings = 0;
    bool wasNegative = form[0].y() < 0;
    for (int i = 1; i <= degree; ++i) {
        const bool isNegative = form[i].y() < 0;
        if (isNegative != wasNegative)
            ++crossings;
        wasNegative = isNegative;
    }
    return crossings;
}

bool PVControlPolygonFlatEnough(const QPointF* form, int degree)
{
    // The chord through the first and last points as ax + by + c = 0. The ends must differ in y,
    // or the divisions by a below fail; PVFindRoots calls this only after a single crossing, when
    // the ends have opposite signs.
    const double a = form[0].y() - form[degree].y();
    const double b = form[degree].x() - form[0].x();
    const double c = form[0].x() * form[degree].y() - form[degree].x() * form[0].y();
    const double abSquared = a * a + b * b;
    // Both start at zero, so the chord itself is always among the lines whose crossings with the x
    // axis are compared.
    double above = 0, below = 0;
    for (int i = 1; i < degree; ++i) {
        const double v = a * form[i].x() + b * form[i].y() + c;
        // Squaring loses the side of the chord on which the point lies; copysign puts it back.
        const double distance = std::copysign(v * v / abSquared, v);
        if (distance > 0)
            above = std::max(above, distance);
        if (distance < 0)
            below = std::min(below, distance);
    }
    const double intercept1 = -(c + above) / a;
    const double intercept2 = -(c + below) / a;
    const double error = 0.5 * (std::max(intercept1, intercept2) - std::min(intercept1, intercept2));
    return error < flatnessTolerance;
}

double PVComputeXIntercept(const QPointF* form, int degree)
{
    // Intersects the chord with the x axis. As in the flatness test, the two ends must differ in
    // y.
    const QPointF first = form[0], last = form[degree];
    return first.x() - first.y() * (last.x() - first.x()) / (last.y() - first.y());
}

QPointF PVBezier(const QPointF* points, int degree, double t, QPointF* left, QPointF* right)
{
    std::array<std::array<QPointF, formDegree + 1>, formDegree + 1> rows;
    for (int i = 0; i <= degree; ++i)
        rows[0][i] = points[i];
    // Each row blends neighbours of the row before it, until a single point is left. The left half
    // is the first entry of each row, the right half the last entries in reverse order. The input
    // was copied first, so an output array may be the input itself.
    for (int j = 1; j <= degree; ++j)
        for (int i = 0; i <= degree - j; ++i)
            rows[j][i] = (1.0 - t) * rows[j - 1][i] + t * rows[j - 1][i + 1];
    for (int j = 0; j <= degree; ++j) {
        if (left)
            left[j] = rows[j][0];
        if (right)
            right[j] = rows[degree - j][j];
    }
    return rows[degree][0];
}

// Writes the roots from left to right and returns their number; roots needs room for degree + 1
// values. No sign change ends the search, one change ends it once the piece is flat or the depth
// limit is reached, and otherwise both halves are searched.
int PVFindRoots(const QPointF* form, int degree, double* roots, int depth)
{
    switch (PVCrossingCount(form, degree)) {
    case 0:
        return 0;
    case 1:
        if (depth >= maximumDepth) {
            // The piece is now so narrow that its middle serves as the root.
            roots[0] = (form[0].x() + form[degree].x()) / 2.0;
            return 1;
        }
        if (PVControlPolygonFlatEnough(form, degree)) {
            roots[0] = PVComputeXIntercept(form, degree);
            return 1;
        }
        break;
    default:
        break;
    }
    QPointF left[formDegree + 1], right[formDegree + 1];
    double leftRoots[formDegree + 1], rightRoots[formDegree + 1];
    PVBezier(form, degree, 0.5, left, right);
    const int leftCount = PVFindRoots(left, degree, leftRoots, depth + 1);
    const int rightCount = PVFindRoots(right, degree, rightRoots, depth + 1);
    Q_ASSERT_X(leftCount < 6, "PVFindRoots", "left_count < 6");
    Q_ASSERT_X(rightCount < 6, "PVFindRoots", "right_count < 6");
    // No rescaling is needed: the x values of each half are still parameters of the whole curve.
    std::copy_n(leftRoots, leftCount, roots);
    std::copy_n(rightRoots, rightCount, roots + leftCount);
    return leftCount + rightCount;
}

QPointF PVNearestPointOnCurve(const QPointF* curve, double* t, QPointF p)
{
    QPointF form[formDegree + 1];
    PVConvertToBezierForm(p, curve, form);
    double candidates[formDegree + 1];
    const int count = PVFindRoots(form, formDegree, candidates, 0);
    // The ends are compared separately, since the nearest point can be an end where the line from
    // p is not perpendicular to the curve. They also cover a search that finds no roots. Strict
    // comparisons let the start win a tie.
    double best = PVDiffPointSquaredLength(p, curve[0]);
    double bestT = 0;
    for (int i = 0; i < count; ++i) {
        const double distance = PVDiffPointSquaredLength(p, PVBezier(curve, cubicDegree, candidates[i], nullptr, nullptr));
        if (distance < best) {
            best = distance;
            bestT = candidates[i];
        }
    }
    if (PVDiffPointSquaredLength(p, curve[cubicDegree]) < best)
        bestT = 1.0;
    if (t)
        *t = bestT;
    return PVBezier(curve, cubicDegree, bestT, nullptr, nullptr);
}
