#pragma once

#include "KeyedArchiver/KeyedCoding.h"
#include "RulerView/RulerMarker.h"

#include <QtGlobal>

// A marker on one line of a line-number ruler, by the line's 1-based number. It stands at
// location 0; the ruler draws it on its line. Archives keep the line number under "line"; a
// copy keeps it too.
class TRVLineNumberRulerMarker : public RulerMarker, public KeyedCoding
{
public:
    // The line number is kept truncated to a whole number.
    TRVLineNumberRulerMarker(RulerView* ruler, double lineNumber, const QImage& image, QPointF imageOrigin);

    quint64 lineNumber() const { return m_lineNumber; }
    void setLineNumber(quint64 lineNumber) { m_lineNumber = lineNumber; }

    QString archiveClassName() const override { return QStringLiteral("TRVLineNumberRulerMarker"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    // A marker on no ruler, on the archive's line.
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    // The archive's key of the line number.
    static inline const QString lineKey = QStringLiteral("line");

private:
    quint64 m_lineNumber;
};
