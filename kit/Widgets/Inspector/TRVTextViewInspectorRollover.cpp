/*
 * Builds a round-ended outline around a range of characters and paints the stored one in grey with
 * the text drawn again on top. The outline is taken from the current line geometry in document
 * coordinates, so it needs a finished layout and does not follow later ones.
 */
#include "Inspector/TRVTextViewInspector.h"
#include "Inspector/TRVTextViewInspectorLayoutManager.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

QPainterPath TRVTextViewInspector::rolloverForCharacterRange(qsizetype location, qsizetype length) const
{
    QRectF bounds;
    for (qsizetype position = location; position < location + length; ++position) {
        const QTextBlock block = document()->findBlock(int(position));
        if (!block.isValid())
            continue;
        const int inBlock = int(position - block.position());
        const QTextLine line = block.layout()->lineForTextPosition(inBlock);
        if (!line.isValid())
            continue;
        const double left = line.cursorToX(inBlock);
        const double right = line.cursorToX(inBlock + 1);
        // In right-to-left text the next cursor position lies to the left, so the edges are
        // ordered before the width is taken.
        const QRectF glyph(qMin(left, right), line.y(), qAbs(right - left), line.height());
        bounds = bounds.isNull() ? glyph : bounds.united(glyph);
    }
    const double r = bounds.height() / 2;
    QPainterPath path;
    path.moveTo(bounds.x(), bounds.y());
    // The half circles are centred on the left and right edges, so the shape sticks out by r on
    // both sides: bounds from 50 to 110, 20 high, give a shape from 40 to 120.
    path.arcTo(QRectF(bounds.x() - r, bounds.y(), 2 * r, 2 * r), 90, 180);
    path.arcTo(QRectF(bounds.right() - r, bounds.y(), 2 * r, 2 * r), 270, 180);
    path.closeSubpath();
    return path;
}

void TRVTextViewInspector::drawRolloverIfNecessaryInRect(QPainter& painter, const QRectF&)
{
    if (m_rollover.isEmpty())
        return;
    painter.fillPath(m_rollover, QColor::fromRgbF(0.5f, 0.5f, 0.5f));
    // The text over the shape, without backgrounds.
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = m_rollover.boundingRect();
    painter.save();
    painter.setClipRect(context.clip, Qt::IntersectClip);
    // The fresh context has no selections and no cursor position, so this pass adds neither
    // highlight nor caret.
    m_layoutManager->draw(&painter, context);
    painter.restore();
}
