/*
 * Gives each text block its lines in document coordinates, paints them, and moves hosted widgets
 * onto the characters that stand for them. A text change or a new typesetter leads to a full pass
 * in layoutAll, which stacks lines downwards, passes each through the typesetter if one is set,
 * and then places the widgets of the finished block. While a line is being built, Qt asks for
 * attachment sizes through intrinsicSize and resizeInlineObject. Painting, hit testing and the
 * rectangle queries read the geometry of the last pass.
 */
#include "Inspector/TRVTextViewInspectorLayoutManager.h"

#include "Inspector/TRVTextViewInspector.h"
#include "Inspector/TRVTextViewInspectorTypesetter.h"
#include "Inspector/TRVTextViewInspectorViewTextAttachmentCell.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

TRVTextViewInspectorLayoutManager::TRVTextViewInspectorLayoutManager(QTextDocument* document,
                                                                     TRVTextViewInspector* inspector)
    : QAbstractTextDocumentLayout(document)
    , m_inspector(inspector)
{
    // Qt sends size and drawing requests for characters of this object type to the registered
    // handler, here the layout itself; without it they would take no room in a line.
    registerHandler(attachmentObjectType, this);
}

void TRVTextViewInspectorLayoutManager::setTypesetter(std::shared_ptr<TRVTextViewInspectorTypesetter> typesetter)
{
    m_typesetter = std::move(typesetter);
    layoutAll();
}

TRVTextViewInspectorViewTextAttachmentCell* TRVTextViewInspectorLayoutManager::cellForFormat(const QTextFormat& format)
{
    // The format carries the cell's address as an integer, so it does not own the cell, which must
    // outlive the characters that refer to it. A format without the property yields 0, hence a
    // null pointer.
    return reinterpret_cast<TRVTextViewInspectorViewTextAttachmentCell*>(
        format.property(attachmentCellProperty).value<quintptr>());
}

QSizeF TRVTextViewInspectorLayoutManager::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    const auto* cell = cellForFormat(format);
    return cell ? cell->cellSize() : QSizeF(0, 0);
}

void TRVTextViewInspectorLayoutManager::drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&)
{
    // The hosted view draws itself; the attachment character has no picture of its own.
}

void TRVTextViewInspectorLayoutManager::resizeInlineObject(QTextInlineObject item, int positionInDocument,
                                                           const QTextFormat& format)
{
    // The base call sets the width and puts the full height from intrinsicSize above the baseline.
    // Cells shown elsewhere keep that; for the others the split into ascent and descent is
    // replaced below, so this call must come first.
    QAbstractTextDocumentLayout::resizeInlineObject(item, positionInDocument, format);
    const auto* cell = cellForFormat(format);
    if (!cell || !cell->view() || cell->viewShouldNotShowAtAttachmentPosition())
        return;
    const QRectF frame = cell->cellFrameOnBaseline(0, 0);
    // The frame was taken on a baseline at y 0, so a frame from -15 to 6 gives ascent 15 and
    // descent 6. Clamping keeps a frame wholly on one side of the baseline from giving a negative
    // part.
    item.setAscent(std::max(0.0, -frame.top()));
    item.setDescent(std::max(0.0, frame.bottom()));
}

void TRVTextViewInspectorLayoutManager::documentChanged(int, int, int)
{
    // The changed range is ignored because a line's place depends on the lines and fields above
    // it, so one edit can move everything that follows.
    layoutAll();
}

void TRVTextViewInspectorLayoutManager::layoutAll()
{
    QTextDocument* doc = document();
    const double padding = lineFragmentPadding();
    const double containerWidth = doc->textWidth() > 0 ? doc->textWidth() : 1e6;
    double y = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat blockFormat = block.blockFormat();
        QTextLayout* layout = block.layout();
        QTextOption option = doc->defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTabs(blockFormat.tabPositions());
        layout->setTextOption(option);
        // The block's own origin stays at zero and its lines carry document coordinates instead;
        // draw, hitTest and the rectangle queries rely on this and add no block offset.
        layout->setPosition(QPointF(0, 0));
        const double headIndent = blockFormat.leftMargin();
        // textIndent may be negative for a hanging first line: a margin of 100 with an indent of
        // -90 starts the first line at 10 and later ones at 100, before padding.
        const double firstLineIndent = qMax(0.0, headIndent + blockFormat.textIndent());
        layout->beginLayout();
        double blockBottom = y;
        for (int lineIndex = 0;; ++lineIndex) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            const double indent = lineIndex == 0 ? firstLineIndent : headIndent;
            const double width = qMax(1.0, containerWidth - 2 * padding - indent);
            line.setLineWidth(width);
            QRectF fragment(padding + indent, y, width, line.height());
            QRectF used(fragment.x(), y, line.naturalTextWidth(), line.height());
            // Both rectangles are passed by reference. What happens to fragment decides where the
            // line goes and, through its bottom edge, where the next one begins, so a line pushed
            // down takes the rest with it.
            if (m_typesetter && m_inspector)
                m_typesetter->willSetLineFragmentRect(*m_inspector, fragment, block.position() + line.textStart(), used,
                                                      line.ascent());
            line.setPosition(fragment.topLeft());
            y = fragment.bottom();
            blockBottom = y;
        }
        layout->endLayout();
        y = blockBottom + blockFormat.bottomMargin();
        placeAttachmentsOfBlock(block);
    }
    m_height = y;
    // m_height has to be set before this, because documentSize reports it to the receivers of the
    // signal.
    Q_EMIT documentSizeChanged(documentSize());
    Q_EMIT update();
}

void TRVTextViewInspectorLayoutManager::placeAttachmentsOfBlock(const QTextBlock& block)
{
    if (!m_inspector)
        return;
    QTextLayout* layout = block.layout();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().objectType() != attachmentObjectType)
            continue;
        for (int i = 0; i < fragment.length(); ++i) {
            const int position = fragment.position() + i;
            auto* cell = cellForFormat(fragment.charFormat());
            if (!cell || !cell->view())
                continue;
            const int inBlock = position - block.position();
            const QTextLine line = layout->lineForTextPosition(inBlock);
            if (!line.isValid())
                continue;
            const QRectF lineRect = line.rect();
            const QSizeF size = cell->cellSize();
            QRectF frame;
            if (cell->viewShouldNotShowAtAttachmentPosition()) {
                // The attachment sits on the baseline like a glyph.
                const double x = line.cursorToX(inBlock) + cell->cellBaselineOffset().x();
                frame = cell->cellFrameForTextContainer(
                    lineRect, QRectF(x, line.y() + line.ascent() - size.height(), size.width(), size.height()));
            } else {
                frame = cell->cellFrameOnBaseline(line.cursorToX(inBlock), line.y() + line.ascent());
            }
            showAttachmentCell(*cell, frame);
        }
    }
}

void TRVTextViewInspectorLayoutManager::showAttachmentCell(TRVTextViewInspectorViewTextAttachmentCell& cell,
                                                           const QRectF& cellFrame)
{
    QWidget* view = cell.view();
    QPointF origin = cellFrame.topLeft();
    if (cell.viewShouldNotShowAtAttachmentPosition()) {
        // Label fonts are sized in pixels at 72 dpi, so the pixel size is the point size.
        const QFont font = cell.labelFont();
        const double labelSize = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
        // cellFrame.bottom() is the baseline here, so the view's top lands one label size above
        // it, at the left padding: a baseline at 40 and a size of 11 give y 29.
        origin = QPointF(lineFragmentPadding(), cellFrame.bottom() - labelSize);
    }
    // The frame is in document coordinates while the widget is positioned in the scrolled
    // viewport, hence the subtraction below. The caller has already checked that m_inspector is
    // set.
    const QPoint scroll(m_inspector->horizontalScrollBar()->value(), m_inspector->verticalScrollBar()->value());
    view->move(origin.toPoint() - scroll);
    view->show();
}

void TRVTextViewInspectorLayoutManager::draw(QPainter* painter, const PaintContext& context)
{
    const QRectF editedRect = m_inspector ? m_inspector->selectedRect() : QRectF();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        const QRectF bounds = layout->boundingRect();
        if (context.clip.isValid() && !bounds.intersects(context.clip) && bounds.isValid())
            continue;
        layout->draw(painter, QPointF(0, 0));
        // Selections and backgrounds only inside the edited value; none while nothing is edited.
        if (!editedRect.isEmpty()) {
            QList<QTextLayout::FormatRange> ranges;
            for (const Selection& selection : context.selections) {
                // Selections come in document positions and are cut to the block: with a block at
                // 10 of length 8, one from 5 to 14 becomes 0 to 4. A selection that misses the
                // block leaves end no greater than start and is dropped.
                const int start = qMax(selection.cursor.selectionStart() - block.position(), 0);
                const int end = qMin(selection.cursor.selectionEnd() - block.position(), block.length());
                if (end > start)
                    ranges.append({start, end - start, selection.format});
            }
            painter->save();
            painter->setClipRect(editedRect, Qt::IntersectClip);
            layout->draw(painter, QPointF(0, 0), ranges);
            painter->restore();
        }
        if (m_inspector && m_inspector->isEditing() && context.cursorPosition >= block.position()
            && context.cursorPosition < block.position() + block.length())
            layout->drawCursor(painter, QPointF(0, 0), context.cursorPosition - block.position());
    }
}

int TRVTextViewInspectorLayoutManager::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (point.y() >= line.y() && point.y() < line.y() + line.height()) {
                if (accuracy == Qt::ExactHit
                    && (point.x() < line.x() || point.x() > line.x() + line.naturalTextWidth()))
                    return -1;
                return block.position() + line.xToCursor(point.x());
            }
        }
    }
    // Reached when no line spans the point's height, as in a gap between lines or below the text.
    // The fuzzy answer is then the last cursor position.
    return accuracy == Qt::ExactHit ? -1 : document()->characterCount() - 1;
}

QSizeF TRVTextViewInspectorLayoutManager::documentSize() const
{
    const double width = document()->textWidth() > 0 ? document()->textWidth() : 0;
    return QSizeF(width, m_height);
}

QRectF TRVTextViewInspectorLayoutManager::frameBoundingRect(QTextFrame*) const
{
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF TRVTextViewInspectorLayoutManager::blockBoundingRect(const QTextBlock& block) const
{
    return block.isValid() && block.layout() ? block.layout()->boundingRect() : QRectF();
}

QRectF TRVTextViewInspectorLayoutManager::lineFragmentRectForCharacterIndex(int characterIndex) const
{
    const QTextBlock block = document()->findBlock(characterIndex);
    if (!block.isValid())
        return {};
    const QTextLine line = block.layout()->lineForTextPosition(characterIndex - block.position());
    return line.isValid() ? line.rect() : QRectF();
}
