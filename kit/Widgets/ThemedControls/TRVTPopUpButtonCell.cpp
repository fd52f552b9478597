/*
 * Draws a pop-up button in two steps, background and interior, both of which hand over to
 * PopUpButtonCell while currentTheme() is null. The pressed background belongs to the first step,
 * and the interior step paints it too when the cell has no border. Both depend on the
 * ChangeBackgroundCellMask bit of highlightsBy(), which the constructor sets and decoding restores
 * for borderless cells. The highlight background mode feeds both the image rectangle and the
 * pressed background, so the two stay in agreement.
 */
#include "ThemedControls/TRVTPopUpButtonCell.h"

#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "Themes/TRVNSColor_ThemeExtension.h"
#include "ThemedControls/TRVTCellDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

const QString popUpHighlightBackgroundModeKey = QStringLiteral("highlightBgMode");

struct ArrowMetrics {
    double borderedWidth;
    double borderlessWidth;
    double pullDownHalfWidth;
    double pullDownHalfHeight;
    double popUpHalfWidth;
    double popUpHalfHeight;
};

// By control size: regular (and any other size), small, mini.
constexpr ArrowMetrics arrowMetrics[] = {
    {21, 11, 3.5, 2.5, 2.5, 2.0},
    {18, 8, 3.5, 2.5, 2.5, 2.0},
    {15, 5, 2.5, 1.5, 2.0, 1.5},
};

} // namespace

TRVTPopUpButtonCell::TRVTPopUpButtonCell()
{
    // Change grey sends the image through the platform's drawImage, and change background lets the
    // pressed background be drawn; clearing either bit alters that path.
    setHighlightsBy(ChangeGrayCellMask | ChangeBackgroundCellMask);
}

void TRVTPopUpButtonCell::keepChangingBackgroundWhenBorderless()
{
    // A borderless cell without this bit would show no pressed background, since both drawing
    // steps test it. A bordered cell keeps its flags as they are.
    if (!isBordered() && !(highlightsBy() & ChangeBackgroundCellMask))
        setHighlightsBy(highlightsBy() | ChangeBackgroundCellMask);
}

QImage TRVTPopUpButtonCell::currentImage() const
{
    // A pull-down takes its image from item 0 whatever is selected, and a pop-up from the selected
    // item. With no such item, or an item without an image, the cell's own image is used.
    const MenuItem* item = pullsDown() ? (numberOfItems() > 0 ? &itemAtIndex(0) : nullptr) : selectedItem();
    return item && !item->image.isNull() ? item->image : image();
}

QRectF TRVTPopUpButtonCell::imageRectForBounds(const QRectF& bounds) const
{
    if (const std::optional<QRectF> rect = TRVTCellDrawing::imageOnlyRect(*this, bounds, m_highlightBackgroundMode))
        return *rect;
    return PopUpButtonCell::imageRectForBounds(bounds);
}

void TRVTPopUpButtonCell::drawBorderAndBackgroundWithFrame(QPainter& painter, const QRectF& cellFrame,
                                                           QWidget* controlView) const
{
    if (!currentTheme()) {
        PopUpButtonCell::drawBorderAndBackgroundWithFrame(painter, cellFrame, controlView);
        return;
    }
    if (isHighlighted() && (highlightsBy() & ChangeBackgroundCellMask))
        drawHighlightedBackgroundForStateMask(painter, TRVTCellDrawing::stateMask(*this), cellFrame, controlView);
}

void TRVTPopUpButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme) {
        PopUpButtonCell::drawInteriorWithFrame(painter, cellFrame, controlView);
        return;
    }
    const unsigned mask = TRVTCellDrawing::stateMask(*this);
    const QRectF drawingRect = drawingRectForBounds(cellFrame);
    // Bordered cells are left out here because their pressed background comes from
    // drawBorderAndBackgroundWithFrame.
    if (isHighlighted() && !isBordered() && (highlightsBy() & ChangeBackgroundCellMask))
        drawHighlightedBackgroundForStateMask(painter, mask, cellFrame, controlView);
    // The order is the stacking order: the image, title and arrows go over the pressed background,
    // and the side lines over them. Image and title get the full cell frame, because drawImage
    // works out the image rectangle itself.
    drawImage(painter, currentImage(), cellFrame, controlView);
    if (imagePosition() != ImageOnly) {
        drawTitle(painter, displayedTitle(), cellFrame, controlView);
        // Without its bezel the platform's arrows are gone; the theme draws its own.
        drawArrowsInRect(painter, cellFrame);
    }
    TRVTCellDrawing::drawBorderSides(painter, *theme, mask, drawingRect, m_borderSideMask);
}

Cell::BackgroundStyle TRVTPopUpButtonCell::interiorBackgroundStyle() const
{
    return currentTheme() ? backgroundStyle() : PopUpButtonCell::interiorBackgroundStyle();
}

void TRVTPopUpButtonCell::drawImage(QPainter& painter, const QImage& image, const QRectF& frame, QWidget* controlView) const
{
    if (!currentTheme()) {
        PopUpButtonCell::drawImage(painter, image, frame, controlView);
        return;
    }
    // The frame is treated as bounds, not as the final image rectangle, so a caller must not pass
    // a rectangle that has already been through imageRectForBounds.
    const QRectF imageRect = imageRectForBounds(frame);
    if (highlightsBy() & ChangeGrayCellMask)
        PopUpButtonCell::drawImage(painter, image, imageRect, controlView);
    else
        TRVTCellDrawing::drawImageDirectly(painter, image, imageRect);
}

void TRVTPopUpButtonCell::drawHighlightedBackgroundForStateMask(QPainter& painter, unsigned mask, const QRectF& frame,
                                                                QWidget* controlView) const
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme)
        return;
    // The callback draws the image into the painter it is handed, through the same drawImage as
    // the interior. It captures by reference, so it may be used only while this call runs.
    TRVTCellDrawing::drawHighlightedBackground(painter, *theme, mask, frame, *this, m_highlightBackgroundMode,
                                               currentImage(), [&](QPainter& layer, const QRectF& rect) {
                                                   drawImage(layer, currentImage(), rect, controlView);
                                               });
}

void TRVTPopUpButtonCell::drawArrowsInRect(QPainter& painter, const QRectF& rect) const
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme)
        return;
    unsigned mask = TRVTCellDrawing::stateMask(*this);
    const QWidget* view = controlView();
    // The inactive-window bit is added for the arrows here; without a view the window counts as
    // active.
    if (view && !view->window()->isActiveWindow())
        mask |= TRVTheme::StateMaskInactiveWindow;
    const QColor color = TRVNSColorExtension::CGColor(theme->textColorForBackgroundStyle(backgroundStyle(), mask));

    const int size = int(controlSize());
    // The control size doubles as the row index, so the rows must keep the order of the enum's
    // values. Any other size falls back to row 0 and cannot read past the table.
    const ArrowMetrics& metrics = arrowMetrics[size == SmallControlSize || size == MiniControlSize ? size : 0];
    const double areaWidth = isBordered() ? metrics.borderedWidth : metrics.borderlessWidth;
    // The area hugs the right edge: for a regular bordered cell in a rectangle from x 0 to 100 it
    // starts at 79, is 21 wide, and centres the arrows at x 89.5.
    const QRectF area(rect.x() + rect.width() - areaWidth, rect.y(), areaWidth, rect.height());
    const double cx = area.center().x();
    const double cy = area.center().y();

    QPainterPath arrows;
    if (pullsDown()) {
        const double a = metrics.pullDownHalfWidth;
        const double b = metrics.pullDownHalfHeight;
        // With y running down, cy 10 and b 2.5 put the flat edge at 7.5 and the tip at 12.5.
        arrows.addPolygon(QPolygonF({QPointF(cx - a, cy - b), QPointF(cx + a, cy - b), QPointF(cx, cy + b)}));
    } else {
        const double a = metrics.popUpHalfWidth;
        const double b = metrics.popUpHalfHeight;
        // The flat edges face each other across a gap of 2b, and the tips point away. With cy 10
        // and b 2 the upper triangle runs from 8 to 4 and the lower one from 12 to 16.
        arrows.addPolygon(QPolygonF({QPointF(cx - a, cy - b), QPointF(cx + a, cy - b), QPointF(cx, cy - (2 * b + 2))}));
        arrows.closeSubpath();
        arrows.addPolygon(QPolygonF({QPointF(cx - a, cy + b), QPointF(cx + a, cy + b), QPointF(cx, cy + 2 * b + 2)}));
    }
    arrows.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(arrows, color);
    painter.restore();
}

void TRVTPopUpButtonCell::encodeWithCoder(KeyedArchiver& coder) const
{
    PopUpButtonCell::encodeWithCoder(coder);
    coder.encodeObjectForKey(themeKey().isNull() ? QVariant() : QVariant(themeKey()), themeKeyArchiveKey());
    coder.encodeInt64ForKey(m_highlightBackgroundMode, popUpHighlightBackgroundModeKey);
}

KeyedObject TRVTPopUpButtonCell::initWithCoder(KeyedUnarchiver& coder)
{
    const KeyedObject platform = PopUpButtonCell::initWithCoder(coder);
    auto cell = std::make_shared<TRVTPopUpButtonCell>();
    static_cast<PopUpButtonCell&>(*cell) = *std::dynamic_pointer_cast<PopUpButtonCell>(platform);
    if (coder.containsValueForKey(themeKeyArchiveKey()))
        cell->setThemeKey(coder.decodeStringForKey(themeKeyArchiveKey()));
    // A negative stored mode becomes 0; converted directly, -1 would turn into a huge unsigned
    // value. A missing key leaves the default 0.
    if (coder.containsValueForKey(popUpHighlightBackgroundModeKey))
        cell->m_highlightBackgroundMode = unsigned(std::max<qint64>(0, coder.decodeInt64ForKey(popUpHighlightBackgroundModeKey)));
    // This has to follow the assignment of the platform part, which replaces the highlight flags
    // the constructor set.
    cell->keepChangingBackgroundWhenBorderless();
    return cell;
}
