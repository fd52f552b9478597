/*
 * Paints the free-standing bezel and restores the cell from an archive. The bezel is a gradient
 * with pixel-thick lines laid over it, its colours taken from one resource set that all cells
 * share.
 */
#include "ButtonBar/TRVUnanchoredButtonCell.h"

#include "KeyedArchiver/KeyedUnarchiver.h"
#include "Themes/TRVNSColor_ThemeExtension.h"

const TRVUnanchoredButtonCell::UnanchoredResources& TRVUnanchoredButtonCell::unanchoredResources()
{
    static const UnanchoredResources resources;
    return resources;
}

KeyedObject TRVUnanchoredButtonCell::initWithCoder(KeyedUnarchiver& coder)
{
    auto cell = std::make_shared<TRVUnanchoredButtonCell>();
    cell->decodeButtonState(coder);
    // Runs after decoding, so whatever it sets wins over the archived state.
    cell->setup();
    return cell;
}

void TRVUnanchoredButtonCell::drawBezelWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) const
{
    using TRVNSColorExtension::bwDrawPixelThickLineAtPosition;
    const UnanchoredResources& resources = unanchoredResources();
    // The gradient leaves two points free at the top and the bottom for the inset and border
    // lines: in a frame 22 high it fills 2 to 20.
    resources.fillGradient->fillRect(painter, frame.adjusted(0, 2, 0, -2), 270);
    bwDrawPixelThickLineAtPosition(painter, resources.topInsetColor, 0, 0, frame, controlView, true, false);
    bwDrawPixelThickLineAtPosition(painter, resources.topBorderColor, 1, 0, frame, controlView, true, false);
    bwDrawPixelThickLineAtPosition(painter, resources.borderColor, 1, 0, frame, controlView, true, true);
    bwDrawPixelThickLineAtPosition(painter, resources.bottomInsetColor, 0, 0, frame, controlView, true, true);
    bwDrawPixelThickLineAtPosition(painter, resources.borderColor, 0, 2, frame, controlView, false, true);
    bwDrawPixelThickLineAtPosition(painter, resources.borderColor, 0, 2, frame, controlView, false, false);
}
