#pragma once

#include <QFont>
#include <QRectF>
#include <QVariant>

class QColor;
class QPainter;

// The text cell that paints one cell of the grid: the background it is given, a light grid line
// on its right and bottom edges (so neighbours never draw a line twice) and its text, cut off at
// the tail. The cell itself has no background and no highlight: the grid draws the selection.
class TRVTableGridCell
{
public:
    TRVTableGridCell();

    const QVariant& objectValue() const { return m_objectValue; }
    void setObjectValue(const QVariant& value) { m_objectValue = value; }
    // The value as the cell shows it: numbers and strings as text, nothing for an empty value.
    QString stringValue() const;
    const QFont& font() const { return m_font; }

    // Copies the colour into the whole frame, alpha included, then draws as drawWithFrameInView.
    void drawWithFrameInViewWithBackgroundColor(QPainter& painter, const QRectF& frame, const QColor& color) const;
    void drawWithFrameInView(QPainter& painter, const QRectF& frame) const;
    // Where the text goes within a cell's frame; the field editor of an edited cell uses it too.
    static QRectF titleRectForBounds(const QRectF& frame);

private:
    QVariant m_objectValue;
    QFont m_font;
};
