/*
 * Paints one header cell of the grid in three layers: edge lines, then a translucent tint if the
 * cell's state is set, then the label. The orientation selects both the edge pattern and the way
 * the label is fitted. The background is left to the caller, since only edges, tint and text are
 * painted here.
 */
#include "TableGrid/TRVTableGridHeaderCell.h"

#include "TableGrid/TRVTableGridPalette.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr double labelFontPoints = 10.0;
constexpr double TEXT_PADDING = 6.0;
constexpr double selectedTintAlpha = 0.5;
} // namespace

TRVTableGridHeaderCell::TRVTableGridHeaderCell()
{
    // A pixel size keeps the label's height independent of the screen's DPI.
    m_font.setPixelSize(int(labelFontPoints));
}

QColor TRVTableGridHeaderCell::lightColor()
{
    return QColor::fromRgbF(0.95, 0.95, 0.95);
}

QColor TRVTableGridHeaderCell::shineColor()
{
    return QColor::fromRgbF(1.0, 1.0, 1.0, 0.4);
}

QColor TRVTableGridHeaderCell::lineColor()
{
    return QColor::fromRgbF(0.65, 0.65, 0.65);
}

void TRVTableGridHeaderCell::drawWithFrameInView(QPainter& painter, const QRectF& frame) const
{
    const double x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    // The shine is translucent and blends with what is already painted. Its right line sits just
    // inside the border: with x = 60 and w = 60, shine falls at 60 and 118, the border at 119.
    if (m_orientation == 0) {
        painter.fillRect(QRectF(x, y, 1, h), shineColor());
        painter.fillRect(QRectF(x + w - 2, y, 1, h), shineColor());
        TRVTableGridPalette::copyFill(painter, QRectF(x + w - 1, y, 1, h), lineColor());
        TRVTableGridPalette::copyFill(painter, QRectF(x, y + h - 1, w, 1), lineColor());
    } else {
        TRVTableGridPalette::copyFill(painter, QRectF(x, y, w, 1), lightColor());
        TRVTableGridPalette::copyFill(painter, QRectF(x + w - 1, y, 1, h), lineColor());
        TRVTableGridPalette::copyFill(painter, QRectF(x, y + h - 1, w, 1), lineColor());
    }
    // Tinting before the label keeps the text fully black.
    if (m_state) {
        QColor tint = TRVTableGridPalette::selectionColor();
        tint.setAlphaF(selectedTintAlpha);
        painter.fillRect(frame, tint);
    }
    drawInteriorWithFrameInView(painter, frame);
}

void TRVTableGridHeaderCell::drawInteriorWithFrameInView(QPainter& painter, const QRectF& frame) const
{
    if (m_stringValue.isEmpty())
        return;
    const QFontMetricsF metrics(m_font);
    const double textHeight = metrics.height();
    const double x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    QRectF textRect;
    QString text = m_stringValue;
    if (m_orientation == 0) {
        textRect = QRectF(x + TEXT_PADDING, y + (h - textHeight) / 2, w - TEXT_PADDING, textHeight);
        text = metrics.elidedText(text, Qt::ElideRight, textRect.width());
    } else {
        // This label is never elided. One wider than the frame overhangs equally on both sides: w
        // = 40 and textWidth = 50 start it at x - 5, and the clip cuts both ends.
        const double textWidth = metrics.horizontalAdvance(text);
        textRect = QRectF(x + (w - textWidth) / 2, y + (h - textHeight) / 2, textWidth, textHeight);
    }
    painter.save();
    painter.setFont(m_font);
    // Intersecting keeps the caller's clip in force, and restore() brings it back.
    painter.setClipRect(frame, Qt::IntersectClip);
    // An engraved look: the text sits on a white line one point below it.
    painter.setPen(QColor::fromRgbF(1.0, 1.0, 1.0, 0.8));
    painter.drawText(textRect.translated(0, 1), Qt::AlignLeft | Qt::AlignTop, text);
    painter.setPen(Qt::black);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}
