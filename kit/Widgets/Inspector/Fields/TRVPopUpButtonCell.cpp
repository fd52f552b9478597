/*
 * Draws a pop-up in two ways: with a border it leaves the work to the base cell, without one it
 * paints just a title and a small arrow. The adjusted title rectangle applies in both cases, and
 * the borderless drawing places its text in it. Title and arrow share one colour, taken from the
 * title's attributes.
 */
#include "Inspector/Fields/TRVPopUpButtonCell.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The small arrow a borderless pop-up shows: a triangle pointing down, its tip towards the
// frame's bottom edge (arrow at the bottom) or its middle (arrow at the centre).
constexpr double labelArrowHalfWidth = 2.5;
constexpr double labelArrowHeight = 3;
constexpr double labelArrowInset = 2;

} // namespace

QRectF TRVPopUpButtonCell::titleRectForBounds(const QRectF& bounds) const
{
    QRectF rect = PopUpButtonCell::titleRectForBounds(bounds);
    // moveLeft shifts the rectangle without resizing it. A base rectangle at x 10, 50 wide,
    // becomes x 8 and 60 wide without a border, or 56 wide with one.
    rect.moveLeft(rect.x() - 2);
    rect.setWidth(rect.width() + 6 + (isBordered() ? 0 : 4));
    if (image().isNull())
        return rect;
    switch (imagePosition()) {
    case ImageRight:
        if (alignment() & Qt::AlignRight)
            rect.moveLeft(rect.x() - 3);
        break;
    // The 2 points added here cancel the shift to the left above; the extra width remains.
    case ImageLeft:
    case NoImage: rect.moveLeft(rect.x() + 2); break;
    default: break;
    }
    return rect;
}

Cell::BackgroundStyle TRVPopUpButtonCell::interiorBackgroundStyle() const
{
    // Without a border there is no button face behind the title, so the cell's own background
    // style applies.
    return isBordered() ? PopUpButtonCell::interiorBackgroundStyle() : backgroundStyle();
}

void TRVPopUpButtonCell::drawBorderAndBackgroundWithFrame(QPainter& painter, const QRectF& cellFrame,
                                                          QWidget* controlView) const
{
    if (isBordered())
        PopUpButtonCell::drawBorderAndBackgroundWithFrame(painter, cellFrame, controlView);
}

void TRVPopUpButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const
{
    if (isBordered()) {
        PopUpButtonCell::drawInteriorWithFrame(painter, cellFrame, controlView);
        return;
    }
    const QColor color = titleAttributes().value(NSForegroundColorAttributeName).value<QColor>();
    drawAttributedString(painter, AttributedString(displayedTitle()), font(), color, titleRectForBounds(cellFrame),
                         alignment() | Qt::AlignVCenter);
    if (arrowPosition() == NoArrow)
        return;
    // The tip is set in by the inset plus half the arrow's width. In a 100 by 20 frame at the
    // origin tipX is 95.5, so the arrow spans 93 to 98. At the bottom its tip is at y 18; at the
    // centre it is at 11.5 and the top edge at 8.5, evenly around the middle.
    const double tipX = cellFrame.right() - labelArrowInset - labelArrowHalfWidth;
    const double tipY = arrowPosition() == ArrowAtBottom ? cellFrame.bottom() - labelArrowInset
                                                         : cellFrame.center().y() + labelArrowHeight / 2;
    QPainterPath arrow;
    arrow.addPolygon(QPolygonF({QPointF(tipX - labelArrowHalfWidth, tipY - labelArrowHeight),
                                QPointF(tipX + labelArrowHalfWidth, tipY - labelArrowHeight), QPointF(tipX, tipY)}));
    arrow.closeSubpath();
    // Saving and restoring keeps the antialiasing hint from affecting what is painted next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(arrow, color);
    painter.restore();
}
