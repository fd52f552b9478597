/*
 * Hands out a path's elements one per call, as points or as plain doubles, with both forms
 * advancing the same position.
 */
#include "TRVBezierPathIterator.h"

TRVBezierPathIterator::TRVBezierPathIterator(BezierPath path, std::optional<QTransform> transform)
    : m_path(std::move(path))
    , m_transform(std::move(transform))
{
}

qint64 TRVBezierPathIterator::nextWithPointBuffer(QPointF* buffer)
{
    if (m_curIdx >= size_t(m_path.elementCount()))
        return endValue;
    const BezierPath::Element& element = m_path.element(int(m_curIdx));
    // Without a buffer the element is still consumed. A given buffer needs room for three points,
    // as a curve fills them all.
    if (buffer) {
        for (int i = 0; i < element.pointCount(); ++i)
            buffer[i] = m_transform ? m_transform->map(element.points[i]) : element.points[i];
    }
    ++m_curIdx;
    return element.type;
}

qint64 TRVBezierPathIterator::nextWithCooBuffer(double* coordinates)
{
    QPointF points[3];
    const qint64 type = nextWithPointBuffer(points);
    if (type == endValue)
        return type;
    // The count follows from the type, so unused points are not copied: a line to (4, 7) writes 4
    // and 7 and leaves the other four doubles untouched.
    const int count = type == BezierPath::CurveToBezierPathElement ? 3 : type == BezierPath::ClosePathBezierPathElement ? 0 : 1;
    for (int i = 0; i < count; ++i) {
        coordinates[2 * i] = points[i].x();
        coordinates[2 * i + 1] = points[i].y();
    }
    return type;
}
