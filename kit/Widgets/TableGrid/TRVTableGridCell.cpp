/*
 * Paints one grid cell from the value set on it beforehand: first the background, then the right
 * and bottom grid lines, then the text on top. Drawing with a background fills the frame and goes
 * on to the plain drawing, which takes its text from stringValue and its place from
 * titleRectForBounds.
 */
#include "TableGrid/TRVTableGridCell.h"

#include "TableGrid/TRVTableGridPalette.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr double gridLineWhite = 0.83;
constexpr double cellFontPoints = 12.0;
constexpr double textInsetPoints = 2.0;
} // namespace

TRVTableGridCell::TRVTableGridCell()
{
    m_font.setPixelSize(int(cellFontPoints));
}

QString TRVTableGridCell::stringValue() const
{
    return m_objectValue.isValid() ? m_objectValue.toString() : QString();
}

void TRVTableGridCell::drawWithFrameInViewWithBackgroundColor(QPainter& painter, const QRectF& frame,
                                                              const QColor& color) const
{
    TRVTableGridPalette::copyFill(painter, frame, color);
    drawWithFrameInView(painter, frame);
}

void TRVTableGridCell::drawWithFrameInView(QPainter& painter, const QRectF& frame) const
{
    const QColor line = QColor::fromRgbF(gridLineWhite, gridLineWhite, gridLineWhite);
    painter.fillRect(QRectF(frame.right() - 1, frame.y(), 1, frame.height()), line);
    painter.fillRect(QRectF(frame.x(), frame.bottom() - 1, frame.width(), 1), line);

    const QString text = stringValue();
    if (text.isEmpty())
        return;
    const QRectF titleRect = titleRectForBounds(frame);
    const QFontMetricsF metrics(m_font);
    painter.save();
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    // Keeps tall glyphs off the cell's own grid lines, and intersects with any clip the caller has
    // set.
    painter.setClipRect(frame.adjusted(0, 0, -1, -1), Qt::IntersectClip);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text, Qt::ElideRight, titleRect.width()));
    painter.restore();
}

// Insets both sides and leaves out the grid lines: a 60 by 20 frame at the origin gives x 2 to 57
// and y 0 to 19.
QRectF TRVTableGridCell::titleRectForBounds(const QRectF& frame)
{
    return frame.adjusted(textInsetPoints, 0, -textInsetPoints - 1, -1);
}
