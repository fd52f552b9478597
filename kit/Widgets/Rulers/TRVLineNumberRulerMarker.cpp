#include "Rulers/TRVLineNumberRulerMarker.h"

#include <cmath>

TRVLineNumberRulerMarker::TRVLineNumberRulerMarker(RulerView* ruler, double lineNumber, const QImage& image, QPointF imageOrigin)
    : RulerMarker(ruler, 0.0, image, imageOrigin)
    , m_lineNumber(lineNumber > 0 && std::isfinite(lineNumber) ? quint64(lineNumber) : 0)
{
}
