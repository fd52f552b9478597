/*
 * Shows attributed text in a QTextEdit and does its own link handling on top. setTextStorage keeps
 * the text and builds the document from it run by run, so that an index in the one is a position
 * in the other. Hit tests and link colouring depend on that match. A press on a link stores its
 * address and range; while these are tracked, move and release events belong to the link and do
 * not reach QTextEdit.
 */
#include "Application/About/URLTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QFont>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>

namespace {

// One opener shared by all views in the process, created on first use; setLinkOpener changes it
// for views that already exist too.
URLTextView::LinkOpener& linkOpener()
{
    static URLTextView::LinkOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

QTextCharFormat charFormat(const TextAttributes& attributes)
{
    QTextCharFormat format;
    const QVariant font = attributes.value(NSFontAttributeName);
    // Only properties set explicitly on the font are applied, so a font that names no family keeps
    // the view's own.
    if (font.canConvert<QFont>())
        format.setFont(font.value<QFont>(), QTextCharFormat::FontPropertiesSpecifiedOnly);
    const QVariant color = attributes.value(NSForegroundColorAttributeName);
    if (color.canConvert<QColor>())
        format.setForeground(color.value<QColor>());
    if (attributes.value(NSUnderlineStyleAttributeName).toInt() != 0)
        format.setFontUnderline(true);
    return format;
}

} // namespace

URLTextView::URLTextView(QWidget* parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    // Comes after setReadOnly, which sets interaction flags of its own.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Without tracking, moves arrive only while a button is down and the pointer could not change
    // over a link.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::ArrowCursor);
}

void URLTextView::setLinkOpener(LinkOpener opener)
{
    linkOpener() = std::move(opener);
}

void URLTextView::setTextStorage(const AttributedString& text)
{
    m_textStorage = text;
    // A range from the old text means nothing in the new one, so a click in progress is forgotten.
    m_trackedURL.reset();
    document()->clear();
    QTextCursor cursor(document());
    const QString string = text.string();
    qsizetype index = 0;
    while (index < string.size()) {
        TextRange run;
        const TextAttributes attributes = text.attributesAtIndex(index, &run);
        const qsizetype end = std::min(run.end(), string.size());
        // A newline becomes a block break that takes one document position, which keeps positions
        // equal to string indexes.
        cursor.insertText(string.mid(index, end - index), charFormat(attributes));
        // Advances by at least one character, so an empty run cannot stall the loop.
        index = std::max(end, index + 1);
    }
    // The view's own cursor went along with the text: back to the start, which the view then shows.
    setTextCursor(QTextCursor(document()));
}

std::optional<QUrl> URLTextView::linkAtPoint(QPoint viewportPoint, TextRange* range) const
{
    if (m_textStorage.length() == 0)
        return std::nullopt;
    // With the view scrolled down by 300, viewport point (40, 10) is document point (40, 310).
    const QPointF documentPoint = viewportPoint + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // An exact hit gives -1 beside the glyphs, where a fuzzy one would give the nearest character.
    const int position = document()->documentLayout()->hitTest(documentPoint, Qt::ExactHit);
    if (position < 0 || position >= m_textStorage.length())
        return std::nullopt;
    TextRange linkRange;
    // The longest range of the link attribute alone covers the whole link, even where a change of
    // font splits it into several runs.
    const QVariant link = m_textStorage.attributeAtIndexLongestEffectiveRangeInRange(
        NSLinkAttributeName, position, &linkRange, TextRange{0, m_textStorage.length()});
    if (!link.canConvert<QUrl>() || !link.value<QUrl>().isValid())
        return std::nullopt;
    if (range)
        *range = linkRange;
    return link.value<QUrl>();
}

bool URLTextView::pointIsInLink(QPoint viewportPoint) const
{
    TextRange range;
    // Ranges are compared, not addresses, so a second link to the same address elsewhere does not
    // count as the pressed one.
    return linkAtPoint(viewportPoint, &range) && range == m_trackedRange;
}

void URLTextView::paintLink(const QColor& color)
{
    // The stored text and the document are changed together to keep them in step. Merging sets
    // just the colour and leaves the font alone, and the separate cursor leaves the user's
    // selection alone.
    m_textStorage.addAttributeValueRange(NSForegroundColorAttributeName, color, m_trackedRange);
    QTextCursor cursor(document());
    cursor.setPosition(int(m_trackedRange.location));
    cursor.setPosition(int(m_trackedRange.end()), QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(color);
    cursor.mergeCharFormat(format);
}

void URLTextView::mousePressEvent(QMouseEvent* event)
{
    TextRange range;
    const std::optional<QUrl> link = event->button() == Qt::LeftButton || event->button() == Qt::RightButton
                                         ? linkAtPoint(event->position().toPoint(), &range)
                                         : std::nullopt;
    if (!link) {
        // Presses outside links start a text selection as usual; a press on a link is kept from
        // QTextEdit and starts none.
        QTextEdit::mousePressEvent(event);
        return;
    }
    m_trackedURL = link;
    // Must be set before paintLink, which colours this range.
    m_trackedRange = range;
    m_highlighted = false;
    paintLink(pressedLinkColor());
    event->accept();
}

void URLTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_trackedURL) {
        viewport()->setCursor(linkAtPoint(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QTextEdit::mouseMoveEvent(event);
        return;
    }
    const bool inside = pointIsInLink(event->position().toPoint());
    // Repaints only when the pointer crosses the link's edge, not on each move.
    if (inside && !m_highlighted) {
        paintLink(pressedLinkColor());
        m_highlighted = true;
    } else if (!inside && m_highlighted) {
        paintLink(visitedLinkColor());
        m_highlighted = false;
    }
    event->accept();
}

void URLTextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_trackedURL) {
        QTextEdit::mouseReleaseEvent(event);
        return;
    }
    const QUrl url = *m_trackedURL;
    if (pointIsInLink(event->position().toPoint()))
        linkOpener()(url);
    paintLink(visitedLinkColor());
    // Ends the click, after which moves again choose the pointer shape.
    m_trackedURL.reset();
    event->accept();
}
