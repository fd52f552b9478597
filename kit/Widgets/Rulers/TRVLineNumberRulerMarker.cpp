/*
 * Builds line markers from a floating-point line number and archives only that number, so a
 * decoded marker has no ruler and a null image.
 */
#include "Rulers/TRVLineNumberRulerMarker.h"

#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <cmath>

// NaN, infinities and negatives give 0, which no 1-based line has; 3.7 gives 3.
TRVLineNumberRulerMarker::TRVLineNumberRulerMarker(RulerView* ruler, double lineNumber, const QImage& image, QPointF imageOrigin)
    : RulerMarker(ruler, 0.0, image, imageOrigin)
    , m_lineNumber(lineNumber > 0 && std::isfinite(lineNumber) ? quint64(lineNumber) : 0)
{
}

void TRVLineNumberRulerMarker::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeInt64ForKey(qint64(m_lineNumber), lineKey);
}

KeyedObject TRVLineNumberRulerMarker::initWithCoder(KeyedUnarchiver& coder)
{
    return std::make_shared<TRVLineNumberRulerMarker>(nullptr, double(qMax(qint64(0), coder.decodeInt64ForKey(lineKey))), QImage(), QPointF());
}
