#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <array>
#include <vector>

class QPainter;

// An outline in the platform's element model: moves, lines, cubic curves and close-path elements,
// each kept as its own element so that callers can count, read and rewrite them by index. A path
// also carries its winding rule, line width and flatness; these belong to the path alone (there is
// no process-wide default that drawing could change). Coordinates are plain numbers: whether y runs
// up or down is for the code that draws the path to decide.
class BezierPath
{
public:
    enum ElementType { MoveToBezierPathElement = 0, LineToBezierPathElement = 1, CurveToBezierPathElement = 2,
                       ClosePathBezierPathElement = 3 };
    enum WindingRule { NonZeroWindingRule = 0, EvenOddWindingRule = 1 };
    enum LineCapStyle { ButtLineCapStyle = 0, RoundLineCapStyle = 1, SquareLineCapStyle = 2 };
    enum LineJoinStyle { MiterLineJoinStyle = 0, RoundLineJoinStyle = 1, BevelLineJoinStyle = 2 };

    // A curve's points are: first control point, second control point, end point.
    struct Element {
        ElementType type = MoveToBezierPathElement;
        std::array<QPointF, 3> points {};
        int pointCount() const;
        QPointF endPoint() const;   // a close path has none and answers (0, 0)
    };

    static constexpr double defaultLineWidth = 1.0;
    static constexpr double defaultFlatness = 0.6;
    static constexpr double defaultMiterLimit = 10.0;

    BezierPath() = default;

    static BezierPath bezierPath() { return {}; }
    static BezierPath bezierPathWithRect(const QRectF& rect);
    static BezierPath bezierPathWithOvalInRect(const QRectF& rect);
    static BezierPath bezierPathWithRoundedRectXRadiusYRadius(const QRectF& rect, double xRadius, double yRadius);

    void moveToPoint(QPointF point);
    void lineToPoint(QPointF point);
    void curveToPointControlPoint1ControlPoint2(QPointF endPoint, QPointF controlPoint1, QPointF controlPoint2);
    void closePath();
    void removeAllPoints();

    void appendBezierPath(const BezierPath& path);
    void appendBezierPathWithRect(const QRectF& rect);
    // A move to the first point, then lines through the others; after an existing element the first
    // point is reached by a line.
    void appendBezierPathWithPoints(const QPointF* points, int count);
    void appendBezierPathWithOvalInRect(const QRectF& rect);
    void appendBezierPathWithRoundedRectXRadiusYRadius(const QRectF& rect, double xRadius, double yRadius);
    // Angles in degrees, counter-clockwise in a y-up space when clockwise is false. Joins the arc's
    // start to the current point with a line, or moves to it when the path is empty.
    void appendBezierPathWithArcWithCenter(QPointF center, double radius, double startAngleDegrees,
                                           double endAngleDegrees, bool clockwise = false);
    // The tangent arc of PostScript's arct: a line from the current point to where the circle of the
    // radius touches the line current point → fromPoint, then the arc to where it touches the line
    // fromPoint → toPoint. A radius of 0 or less, or points on one line, give a line to fromPoint.
    void appendBezierPathWithArcFromPointToPointRadius(QPointF fromPoint, QPointF toPoint, double radius);

    bool isEmpty() const { return m_elements.empty(); }
    int elementCount() const { return int(m_elements.size()); }
    // The element's type; its points (as many as the type has) are copied into points when given.
    ElementType elementAtIndex(int index, QPointF* points = nullptr) const;
    const Element& element(int index) const;
    const std::vector<Element>& elements() const { return m_elements; }
    // Replaces the points of the element at the index (as many as its type has).
    void setAssociatedPointsAtIndex(const QPointF* points, int index);

    bool hasCurrentPoint() const { return !m_elements.empty(); }
    QPointF currentPoint() const;
    // The smallest rectangle enclosing the outline (curves by their extremes), and the one
    // enclosing every point including control points. Empty paths answer a null rectangle.
    QRectF bounds() const;
    QRectF controlPointBounds() const;
    bool containsPoint(QPointF point) const;

    // Curves replaced by lines that stay within the path's flatness of the curve.
    BezierPath bezierPathByFlatteningPath() const;
    // The same outline run backwards: the subpaths in reverse order, each from its end to its start;
    // a closed subpath stays closed and starts where it started.
    BezierPath bezierPathByReversingPath() const;
    void transformUsingAffineTransform(const QTransform& transform);
    BezierPath transformedBy(const QTransform& transform) const;

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double lineWidth) { m_lineWidth = lineWidth; }
    double flatness() const { return m_flatness; }
    void setFlatness(double flatness) { m_flatness = flatness; }
    WindingRule windingRule() const { return m_windingRule; }
    void setWindingRule(WindingRule windingRule) { m_windingRule = windingRule; }
    LineCapStyle lineCapStyle() const { return m_lineCapStyle; }
    void setLineCapStyle(LineCapStyle style) { m_lineCapStyle = style; }
    LineJoinStyle lineJoinStyle() const { return m_lineJoinStyle; }
    void setLineJoinStyle(LineJoinStyle style) { m_lineJoinStyle = style; }
    // The longest miter, as a multiple of the line width, before a join is bevelled instead.
    double miterLimit() const { return m_miterLimit; }
    void setMiterLimit(double miterLimit) { m_miterLimit = miterLimit; }
    // Alternating dash and gap lengths in user units, starting the phase units into the pattern; an
    // empty pattern draws a solid line. Negative or non-finite lengths leave the line solid.
    void setLineDash(const std::vector<double>& pattern, double phase);
    const std::vector<double>& lineDashPattern() const { return m_lineDashPattern; }
    double lineDashPhase() const { return m_lineDashPhase; }

    QPainterPath toPainterPath() const;

    // Stroke with the painter's pen colour at this path's line width (0: the thinnest line the device
    // draws), caps, joins, miter limit and dashes; fill with the painter's brush under this path's winding rule.
    // The painter's state is the same afterwards.
    void stroke(QPainter& painter) const;
    void fill(QPainter& painter) const;

    bool operator==(const BezierPath& other) const;

private:
    void ensureSubpathStarted();

    std::vector<Element> m_elements;
    QPointF m_subpathStart;
    double m_lineWidth = defaultLineWidth;
    double m_flatness = defaultFlatness;
    WindingRule m_windingRule = NonZeroWindingRule;
    LineCapStyle m_lineCapStyle = ButtLineCapStyle;
    LineJoinStyle m_lineJoinStyle = MiterLineJoinStyle;
    double m_miterLimit = defaultMiterLimit;
    std::vector<double> m_lineDashPattern;
    double m_lineDashPhase = 0;
};

bool operator==(const BezierPath::Element& a, const BezierPath::Element& b);
