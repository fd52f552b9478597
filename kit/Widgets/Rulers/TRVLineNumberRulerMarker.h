#pragma once

#include "RulerView/RulerMarker.h"

#include <QtGlobal>

// A marker on one line of a line-number ruler, by the line's 1-based number. It stands at
// location 0; the ruler draws it on its line.
class TRVLineNumberRulerMarker : public RulerMarker
{
public:
    // The line number is kept truncated to a whole number.
    TRVLineNumberRulerMarker(RulerView* ruler, double lineNumber, const QImage& image, QPointF imageOrigin);

    quint64 lineNumber() const { return m_lineNumber; }
    void setLineNumber(quint64 lineNumber) { m_lineNumber = lineNumber; }

    // The archive's key of the line number.
    static inline const QString lineKey = QStringLiteral("line");

private:
    quint64 m_lineNumber;
};
