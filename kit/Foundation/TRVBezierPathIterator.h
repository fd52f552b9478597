#pragma once

#include "BezierPath/BezierPath.h"

#include <QPointF>
#include <QTransform>

#include <limits>
#include <optional>

// Walks a path's elements in order, optionally mapping every point through an affine transform.
// It keeps its own copy of the path, so the original may change or go away meanwhile.
class TRVBezierPathIterator
{
public:
    // Answered by the next calls once every element has been returned, and on every call after.
    static constexpr qint64 endValue = std::numeric_limits<qint64>::max();

    explicit TRVBezierPathIterator(BezierPath path, std::optional<QTransform> transform = std::nullopt);

    BezierPath::WindingRule windingRule() const { return m_path.windingRule(); }
    int elementCount() const { return m_path.elementCount(); }

    // The next element's type (BezierPath::ElementType), or endValue. Its points (one for a move or a
    // line, three for a curve, none for a close path) go to buffer when one is given.
    qint64 nextWithPointBuffer(QPointF* buffer);
    // The same with the points as x, y pairs in six doubles.
    qint64 nextWithCooBuffer(double* coordinates);

private:
    size_t m_curIdx = 0;
    BezierPath m_path;
    std::optional<QTransform> m_transform;
};
