/*
 * Draws the image at the opacity the theme gives for the cell's background style and disabled bit,
 * and leaves drawing to ImageCell while currentTheme() is null. Archiving writes the platform
 * state first and the theme key after it, and decoding reads them back in the same order.
 */
#include "ThemedControls/TRVTImageCell.h"

#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <QPainter>

void TRVTImageCell::drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme) {
        ImageCell::drawInteriorWithFrame(painter, cellFrame, controlView);
        return;
    }
    if (image().isNull())
        return;
    const unsigned mask = isEnabled() ? 0 : unsigned(TRVTheme::StateMaskDisabled);
    painter.save();
    painter.setOpacity(theme->alphaValueForBackgroundStyle(backgroundStyle(), mask));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Images are stored top row first; a y-up painter flips back about the frame to show them upright.
    if (painter.transform().m22() < 0) {
        // Together the two calls map y to top + bottom - y, so the frame lands on itself: with top
        // 10 and bottom 30, y 10 goes to 30 and y 30 to 10.
        painter.translate(0, cellFrame.top() + cellFrame.bottom());
        painter.scale(1, -1);
    }
    painter.drawImage(cellFrame, image());
    painter.restore();
}

void TRVTImageCell::encodeWithCoder(KeyedArchiver& coder) const
{
    ImageCell::encodeWithCoder(coder);
    coder.encodeObjectForKey(themeKey().isNull() ? QVariant() : QVariant(themeKey()), themeKeyArchiveKey());
}

KeyedObject TRVTImageCell::initWithCoder(KeyedUnarchiver& coder)
{
    const KeyedObject platform = ImageCell::initWithCoder(coder);
    auto cell = std::make_shared<TRVTImageCell>();
    // Assigning through the base reference copies the platform part alone; the theme key has to be
    // set separately below.
    static_cast<ImageCell&>(*cell) = *std::dynamic_pointer_cast<ImageCell>(platform);
    if (coder.containsValueForKey(themeKeyArchiveKey()))
        cell->setThemeKey(coder.decodeStringForKey(themeKeyArchiveKey()));
    return cell;
}
