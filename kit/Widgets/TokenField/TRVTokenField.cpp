/*
 * Shows a list of values as tokens that can be selected, copied and dragged out as text.
 * layoutTokens works out the rectangles anew from the font, the width and the display strings;
 * painting and hit testing both use it, so a click lands on what is drawn. A mouse press sets
 * m_selectedToken, which painting, copying and dragging then read, with -1 for none. A delegate,
 * when set, supplies each token's string and style.
 */
#include "TokenField/TRVTokenField.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int fieldMargin = 3;
constexpr int tokenPadding = 6;
constexpr int tokenSpacing = 4;

} // namespace

TRVTokenField::TRVTokenField(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TRVTokenField::setObjectValue(const QVariantList& objects)
{
    m_objectValue = objects;
    // An old index could name a different object or lie past the end of the new list.
    m_selectedToken = -1;
    updateGeometry();
    update();
}

void TRVTokenField::setDelegate(Delegate* delegate)
{
    m_delegate = delegate;
    // New display strings can change the token widths, so the layout must ask for the size again.
    // The selection stays, as the objects are the same.
    updateGeometry();
    update();
}

QString TRVTokenField::displayStringAt(qsizetype index) const
{
    // The index must be within the list, as at() does no fallback.
    const QVariant& object = m_objectValue.at(index);
    return m_delegate ? m_delegate->tokenFieldDisplayStringForRepresentedObject(this, object) : object.toString();
}

TRVTokenField::TokenStyle TRVTokenField::styleAt(qsizetype index) const
{
    return m_delegate ? m_delegate->tokenFieldStyleForRepresentedObject(this, m_objectValue.at(index)) : RoundedTokenStyle;
}

QList<QRect> TRVTokenField::layoutTokens() const
{
    QList<QRect> rects;
    const int height = fontMetrics().height() + 4;
    int x = fieldMargin + frameWidth();
    int y = fieldMargin + frameWidth();
    const int right = width() - fieldMargin - frameWidth();
    for (qsizetype index = 0; index < m_objectValue.size(); ++index) {
        // A string 40 pixels wide gives a token of 52, and the next token starts 56 further right.
        const int tokenWidth = fontMetrics().horizontalAdvance(displayStringAt(index)) + 2 * tokenPadding;
        // Wrap onto a new line when the token would cross the right edge of a laid-out field.
        if (x + tokenWidth > right && x > fieldMargin + frameWidth() && right > 0) {
            // Reached only when the row already holds a token. One wider than the field therefore
            // runs past the edge on its own row, and no empty row is left above it.
            x = fieldMargin + frameWidth();
            y += height + tokenSpacing;
        }
        rects.append(QRect(x, y, tokenWidth, height));
        x += tokenWidth + tokenSpacing;
    }
    return rects;
}

QRect TRVTokenField::tokenRect(qsizetype index) const
{
    // An index outside the list gives a null rectangle.
    return layoutTokens().value(index);
}

qsizetype TRVTokenField::tokenAt(QPoint point) const
{
    // Margins and the gaps between tokens belong to no token, so a point there gives -1.
    const QList<QRect> rects = layoutTokens();
    for (qsizetype index = 0; index < rects.size(); ++index)
        if (rects.at(index).contains(point))
            return index;
    return -1;
}

QMimeData* TRVTokenField::mimeDataForToken(qsizetype index) const
{
    // The caller must pass on or delete the result; the clipboard and the drag below take
    // ownership of it.
    auto* data = new QMimeData;
    data->setText(displayStringAt(index));
    return data;
}

void TRVTokenField::copy() const
{
    // Without a valid selection the clipboard keeps its content.
    if (m_selectedToken >= 0 && m_selectedToken < m_objectValue.size())
        QApplication::clipboard()->setMimeData(mimeDataForToken(m_selectedToken));
}

QSize TRVTokenField::sizeHint() const
{
    int tokensWidth = 0;
    // Counts all tokens in one row, each with a spacing after it, even the last: strings of 40 and
    // 30 pixels make 56 + 46 = 102 before the margins.
    for (qsizetype index = 0; index < m_objectValue.size(); ++index)
        tokensWidth += fontMetrics().horizontalAdvance(displayStringAt(index)) + 2 * tokenPadding + tokenSpacing;
    const int margins = 2 * (fieldMargin + frameWidth());
    return {tokensWidth + margins, fontMetrics().height() + 4 + margins};
}

QSize TRVTokenField::minimumSizeHint() const
{
    return {60, sizeHint().height()};
}

void TRVTokenField::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<QRect> rects = layoutTokens();
    for (qsizetype index = 0; index < rects.size(); ++index) {
        const QRect rect = rects.at(index);
        const bool selected = index == m_selectedToken;
        if (styleAt(index) != PlainTextTokenStyle) {
            QPainterPath capsule;
            // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it
            // crisp under antialiasing; a radius of half the height makes the ends round.
            capsule.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), rect.height() / 2.0, rect.height() / 2.0);
            const QColor fill = selected ? palette().color(QPalette::Highlight) : QColor(0xde, 0xe7, 0xf8);
            painter.fillPath(capsule, fill);
            painter.setPen(QColor(0xa4, 0xbd, 0xec));
            painter.drawPath(capsule);
        }
        // A plain-text token has no highlight fill behind it, so it keeps the normal text colour
        // even when selected.
        painter.setPen(selected && styleAt(index) != PlainTextTokenStyle ? palette().color(QPalette::HighlightedText)
                                                                         : palette().color(QPalette::Text));
        painter.drawText(rect, Qt::AlignCenter, displayStringAt(index));
    }
}

void TRVTokenField::mousePressEvent(QMouseEvent* event)
{
    m_pressPosition = event->position().toPoint();
    // A press beside the tokens gives -1 and so clears the selection.
    m_selectedToken = tokenAt(m_pressPosition);
    update();
    QFrame::mousePressEvent(event);
}

void TRVTokenField::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is the sum of both axes: with a start distance of 10, a move of 6 across and 4
    // down begins a drag.
    if (!(event->buttons() & Qt::LeftButton) || m_selectedToken < 0
        || (event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeDataForToken(m_selectedToken));
    // Only copying is offered, so the token stays in the field after a drop.
    drag->exec(Qt::CopyAction);
}

void TRVTokenField::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    // Other keys go to the base class, so that a parent widget can still handle them.
    QFrame::keyPressEvent(event);
}
