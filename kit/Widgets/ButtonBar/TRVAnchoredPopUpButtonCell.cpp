/*
 * Draws a pop-up cell in the look of the anchored button bar by combining the base pop-up cell's
 * behaviour with the static drawing helpers of the anchored button cell. The background step
 * paints the bezel and then the arrow; the interior step paints the image and then the title. The
 * rectangle methods nudge the base layout, and the drawing steps ask them for their positions.
 * Colours come from one shared set of resources and depend only on whether the cell is enabled.
 */
#include "ButtonBar/TRVAnchoredPopUpButtonCell.h"

#include "KeyedArchiver/KeyedUnarchiver.h"
#include "Preferences/TRVNamedImage.h"
#include "TRVNSImage_Extension.h"

#include <QPainter>

#include <cmath>

namespace {

// Draws the image upright with its lower-left corner at the point of a y-up system.
void drawUprightAtPoint(QPainter& painter, const QImage& image, QPointF point)
{
    const QSizeF size = image.deviceIndependentSize();
    painter.save();
    // The origin moves to the image's top edge before the flip, so that the image's own downward
    // rows run from there back down to the point. With a height of 8 and a point at y 9, the image
    // covers 9 to 17.
    painter.translate(point.x(), point.y() + size.height());
    painter.scale(1, -1);
    painter.drawImage(QRectF(QPointF(0, 0), size), image);
    painter.restore();
}

// Draws the image with its origin at the point of a y-down system, as an image drawn at a point of
// a flipped system comes out: mirrored top to bottom.
void drawMirroredAtPoint(QPainter& painter, const QImage& image, QPointF point)
{
    painter.drawImage(QRectF(point, image.deviceIndependentSize()), image.mirrored(false, true));
}

} // namespace

const TRVAnchoredButtonCell::Resources& TRVAnchoredPopUpButtonCell::resources()
{
    // Built on first use and then shared by every cell of this class.
    static const TRVAnchoredButtonCell::Resources resources;
    return resources;
}

QImage TRVAnchoredPopUpButtonCell::pullDownArrow()
{
    // The lookup happens once; a null result is kept as well, so callers have to check for it.
    static const QImage arrow = TRVNamedImage::imageNamed(QStringLiteral("ButtonBarPullDownArrow.pdf"));
    return arrow;
}

KeyedObject TRVAnchoredPopUpButtonCell::initWithCoder(KeyedUnarchiver& coder)
{
    auto cell = std::make_shared<TRVAnchoredPopUpButtonCell>();
    // The base decoder makes a base cell, so its state is assigned into the base part of a new
    // cell of this class. If it yields no pop-up cell, the new cell is returned with its defaults,
    // not null.
    const auto decoded = std::dynamic_pointer_cast<PopUpButtonCell>(PopUpButtonCell::initWithCoder(coder));
    if (decoded)
        static_cast<PopUpButtonCell&>(*cell) = *decoded;
    return cell;
}

PlatformColor TRVAnchoredPopUpButtonCell::textColor() const
{
    return isEnabled() ? resources().enabledTextColor : resources().disabledTextColor;
}

PlatformColor TRVAnchoredPopUpButtonCell::imageColor() const
{
    return isEnabled() ? resources().enabledImageColor : resources().disabledImageColor;
}

TextAttributes TRVAnchoredPopUpButtonCell::titleAttributes() const
{
    TextAttributes attributes = PopUpButtonCell::titleAttributes();
    attributes.insert(NSForegroundColorAttributeName, textColor().color());
    attributes.insert(NSFontAttributeName, systemFontForControlSize(SmallControlSize));
    return attributes;
}

QRectF TRVAnchoredPopUpButtonCell::titleRectForBounds(const QRectF& bounds) const
{
    // One point is taken off y and three off each side: a base rectangle at x 10 with width 50
    // becomes x 13 with width 44.
    const QRectF rect = PopUpButtonCell::titleRectForBounds(bounds).translated(0, -1);
    return rect.adjusted(3, 0, -3, 0);
}

QRectF TRVAnchoredPopUpButtonCell::imageRectForBounds(const QRectF& bounds) const
{
    // A pull-down shows its first item, a pop-up the selected one. The count is checked first
    // because an empty menu has no item 0 to take the address of.
    const MenuItem* item = pullsDown() ? (numberOfItems() ? &itemAtIndex(0) : nullptr) : selectedItem();
    const QImage cellImage = item && !item->image.isNull() ? item->image : image();
    QRectF rect = PopUpButtonCell::imageRectForBounds(bounds);
    // The item's image, at the leading end of the content, where the cell has no image of its own.
    if (rect.isEmpty() && !cellImage.isNull()) {
        // In bounds of 100 by 22 at the origin, a 16 by 16 image lands at x 5, y 3; the shift at
        // the end makes that x 6.
        const QSizeF size = cellImage.deviceIndependentSize();
        rect = QRectF(bounds.x() + 5, bounds.center().y() - size.height() / 2, size.width(), size.height());
    }
    // An image wider than its rectangle gains a single point of width, not its full size.
    if (cellImage.deviceIndependentSize().width() > rect.width())
        rect.setWidth(rect.width() + 1);
    return rect.translated(1, 0);
}

void TRVAnchoredPopUpButtonCell::drawWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const
{
    PopUpButtonCell::drawWithFrame(painter, cellFrame, controlView);
    // The pressed colour goes on last so that it covers bezel, image and title alike.
    if (isHighlighted())
        painter.fillRect(highlightRectForBounds(cellFrame), resources().pressedColor.color());
}

void TRVAnchoredPopUpButtonCell::drawBorderAndBackgroundWithFrame(QPainter& painter, const QRectF& cellFrame,
                                                                  QWidget* controlView) const
{
    // The bezel has to come first, or it would paint over the arrow.
    TRVAnchoredButtonCell::drawAnchoredBezel(painter, cellFrame, controlView, resources());
    drawArrowInFrame(painter, cellFrame);
}

void TRVAnchoredPopUpButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget*) const
{
    drawImageWithFrame(painter, cellFrame);
    TRVAnchoredButtonCell::drawShadowedTitle(painter, displayedTitle(), titleAttributes(),
                                             titleRectForBounds(cellFrame), resources().contentShadow);
}

void TRVAnchoredPopUpButtonCell::drawArrowInFrame(QPainter& painter, const QRectF& frame) const
{
    const QImage arrow = pullDownArrow();
    if (arrow.isNull())
        return;
    const double height = frame.height();
    const double x = frame.x() + frame.width() - arrowInset;
    const QImage tinted = TRVNSImage_Extension::bwTintedImageWithColor(arrow, imageColor().color());
    // Rounding keeps the arrow on whole points for odd heights: 22 gives 11, and 23 gives 12.
    const float m = std::round(float(height) / 2);
    drawWithShadow(painter, resources().contentShadow, [&](QPainter& layer) {
        layer.save();
        // The arrow's own system: y up within the frame.
        layer.translate(0, height);
        layer.scale(1, -1);
        if (pullsDown()) {
            drawUprightAtPoint(layer, tinted, QPointF(x, m - 2));
        } else {
            // With a height of 22 the first arrow stands on y 7 of the y-up system, which is 15
            // from the top, and extends upward from there.
            double y = m - 4;
            drawUprightAtPoint(layer, tinted, QPointF(x, y));
            y -= 1;
            // The same flip applied a second time cancels the first, so y runs down again. The
            // mirrored arrow then starts 6 from the top and extends downward, towards the first
            // one.
            layer.translate(0, height);
            layer.scale(1, -1);
            drawMirroredAtPoint(layer, tinted, QPointF(x, y));
        }
        layer.restore();
    });
}

void TRVAnchoredPopUpButtonCell::drawImageWithFrame(QPainter& painter, const QRectF& frame) const
{
    // This choice must match the one in imageRectForBounds, or the image would be drawn in a
    // rectangle measured for another.
    const MenuItem* item = pullsDown() ? (numberOfItems() ? &itemAtIndex(0) : nullptr) : selectedItem();
    const QImage image = item && !item->image.isNull() ? item->image : this->image();
    if (image.isNull())
        return;
    const QRectF rect = TRVAnchoredButtonCell::imageDrawingRect(image, imageRectForBounds(frame));
    // The rectangle is taken in the frame's flipped-back (y-up) system; the image stays upright.
    drawUprightAtPoint(painter, image.scaled((rect.size() * image.devicePixelRatio()).toSize()),
                       QPointF(rect.x(), frame.height() - rect.y() - rect.height()));
}
