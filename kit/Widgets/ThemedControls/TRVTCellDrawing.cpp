/*
 * Works out and paints the parts that themed cells share, and holds no state: callers hand in the
 * theme, the state mask and the cell. A theme may lack a fill or gradient, and the fill, gradient
 * background or side lines that need it are then left out. imageOnlyRect and
 * drawHighlightedBackground both depend on the glow mode, so the margin round the image and the
 * blur that spreads into it go together.
 */
#include "ThemedControls/TRVTCellDrawing.h"

#include "Drawing/SystemColor.h"
#include "Themes/TRVNSColor_ThemeExtension.h"

#include <QPainter>

#include <algorithm>

namespace TRVTCellDrawing {

unsigned stateMask(const Cell& cell)
{
    // Both bits can be set together, giving 5; the on state is not part of this mask.
    unsigned mask = 0;
    if (!cell.isEnabled())
        mask |= TRVTheme::StateMaskDisabled;
    if (cell.isHighlighted())
        mask |= TRVTheme::StateMaskHighlighted;
    return mask;
}

std::optional<QRectF> imageOnlyRect(const ButtonCell& cell, const QRectF& bounds, unsigned highlightBackgroundMode)
{
    if (cell.imagePosition() != ButtonCell::ImageOnly || cell.isBordered())
        return std::nullopt;
    const bool glows = (cell.highlightsBy() & ButtonCell::ChangeBackgroundCellMask) && highlightBackgroundMode == HighlightGlow;
    // A 35 by 35 cell loses 10 points per side when it glows, leaving 15 by 15, and 5 per side
    // otherwise, leaving 25 by 25. The wider margin gives room to the glow, whose blur radius
    // would be 7.5 here.
    const double divisor = glows ? 3.5 : 7.0;
    const double dx = bounds.width() / divisor;
    const double dy = bounds.height() / divisor;
    return bounds.adjusted(dx, dy, -dx, -dy);
}

void drawImageDirectly(QPainter& painter, const QImage& image, const QRectF& rect)
{
    if (image.isNull() || rect.isEmpty())
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, image);
    painter.restore();
}

void drawHighlightedBackground(QPainter& painter, const TRVTheme& theme, unsigned mask, const QRectF& frame,
                               const ButtonCell& cell, unsigned highlightBackgroundMode, const QImage& image,
                               const std::function<void(QPainter&, const QRectF&)>& drawImage)
{
    // The matching restore undoes the clip and the composition mode, which would otherwise carry
    // over to the image and title drawn next.
    painter.save();
    painter.setClipRect(frame, Qt::IntersectClip);
    switch (highlightBackgroundMode) {
    case HighlightFill:
        if (const std::optional<PlatformColor> fill = theme.fillColorForStateMask(mask)) {
            // Only tints what is already painted under the cell.
            painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            painter.fillRect(frame, TRVNSColorExtension::CGColor(*fill));
        }
        break;
    case HighlightGlow: {
        const QRectF imageRect = cell.imageRectForBounds(frame);
        Shadow glow;
        if (std::optional<PlatformColor> fill = theme.fillColorForStateMask(mask)) {
            if (cell.backgroundStyle() == Cell::BackgroundStyleDark)
                fill = PlatformColor::fromColor(SystemColor::blended(fill->color(), 0.9, Qt::white));
            glow.shadowColor = *fill;
        }
        glow.shadowOffset = QSizeF(0, 0);
        glow.shadowBlurRadius = std::min(imageRect.width(), imageRect.height()) / 2;
        drawWithShadow(painter, glow, [&](QPainter& layer) {
            if (cell.highlightsBy() & ButtonCell::ChangeGrayCellMask)
                drawImage(layer, imageRect);
            else
                drawImageDirectly(layer, image, imageRect);
        });
        break;
    }
    case HighlightGradient:
        if (const TRVGradientPtr gradient = theme.gradientForStateMask(mask))
            gradient->drawInRect(painter, frame, theme.gradientAngleForStateMask(mask));
        break;
    // Decoded modes are not limited to the three named ones; another number paints no background.
    default:
        break;
    }
    painter.restore();
}

void drawBorderSides(QPainter& painter, const TRVTheme& theme, unsigned mask, const QRectF& drawingRect,
                     unsigned borderSideMask)
{
    if (borderSideMask == 0)
        return;
    const TRVGradientPtr gradient = theme.borderSideGradientForStateMask(mask);
    if (!gradient)
        return;
    const double x = drawingRect.x();
    const double y = drawingRect.y();
    const double w = drawingRect.width();
    const double h = drawingRect.height();
    // The bits are tested one by one, so mask 5 draws left and top. In a 100 by 24 rectangle at
    // the origin, the left strip lies at x 0 and the right one at x 99, both from y 2 to 22, and
    // the bottom one at y 23 from x 2 to 98.
    if (borderSideMask & BorderSideLeft)
        gradient->drawInRect(painter, QRectF(x, y + 2, 1, h - 4), 90);
    if (borderSideMask & BorderSideRight)
        gradient->drawInRect(painter, QRectF(x + w - 1, y + 2, 1, h - 4), 90);
    if (borderSideMask & BorderSideTop)
        gradient->drawInRect(painter, QRectF(x + 2, y, w - 4, 1), 90);
    if (borderSideMask & BorderSideBottom)
        gradient->drawInRect(painter, QRectF(x + 2, y + h - 1, w - 4, 1), 90);
}

} // namespace TRVTCellDrawing
