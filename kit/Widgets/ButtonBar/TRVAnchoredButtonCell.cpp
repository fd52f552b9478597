/*
 * Paints a push button that follows the look of the bar it sits on. Colours come from one shared
 * resource set, while the bottom or bordered look is read from the control's parent on each bezel
 * draw, so the cell keeps no copy that could go stale. The bezel and title painters are static and
 * take their resources or shadow as arguments, so they can be called without a cell of this class.
 */
#include "ButtonBar/TRVAnchoredButtonCell.h"

#include "ButtonBar/TRVAnchoredButton.h"
#include "ButtonBar/TRVAnchoredButtonBar.h"
#include "ButtonBar/TRVAnchoredPopUpButton.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "Preferences/TRVNamedImage.h"
#include "Themes/TRVNSColor_ThemeExtension.h"

#include <QPainter>
#include <QWidget>

namespace {

// The bar's edge marks of an anchored control; nothing for any other control.
std::optional<std::pair<bool, bool>> edgeMarksOf(const QWidget* view)
{
    // The pair is (left, right). A null view fails both casts and ends as nullopt, just like an
    // unrelated control.
    if (const auto* button = qobject_cast<const TRVAnchoredButton*>(view))
        return std::make_pair(button->isAtLeftEdgeOfBar(), button->isAtRightEdgeOfBar());
    if (const auto* popUp = qobject_cast<const TRVAnchoredPopUpButton*>(view))
        return std::make_pair(popUp->isAtLeftEdgeOfBar(), popUp->isAtRightEdgeOfBar());
    return std::nullopt;
}

} // namespace

const TRVAnchoredButtonCell::Resources& TRVAnchoredButtonCell::resources()
{
    // Built on the first call rather than at program start; the references handed out stay valid
    // afterwards.
    static const Resources resources;
    return resources;
}

TRVAnchoredButtonCell::TRVAnchoredButtonCell()
{
    setup();
}

void TRVAnchoredButtonCell::setup()
{
    setButtonType(MomentaryPushInButton);
    setBordered(true);
    setBezelStyle(TexturedSquareBezelStyle);
    // The qualified call is needed: this class overrides setControlSize with an empty body, so the
    // plain name would do nothing.
    Cell::setControlSize(SmallControlSize);
}

KeyedObject TRVAnchoredButtonCell::initWithCoder(KeyedUnarchiver& coder)
{
    auto cell = std::make_shared<TRVAnchoredButtonCell>();
    cell->decodeButtonState(coder);
    // Runs again after decoding, although the constructor already did it, so that archived type,
    // border and bezel values cannot replace the fixed ones.
    cell->setup();
    return cell;
}

void TRVAnchoredButtonCell::drawWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const
{
    // The overlay must come after the inherited drawing to darken it. Black at 0.35 leaves 65% of
    // what lies below: a grey of 170 ends near 110.
    ButtonCell::drawWithFrame(painter, cellFrame, controlView);
    if (isHighlighted())
        painter.fillRect(highlightRectForBounds(cellFrame), resources().pressedColor.color());
}

void TRVAnchoredButtonCell::drawBezelWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) const
{
    drawAnchoredBezel(painter, frame, controlView, resources());
}

void TRVAnchoredButtonCell::drawAnchoredBezel(QPainter& painter, const QRectF& frame, QWidget* controlView,
                                              const Resources& resources)
{
    using TRVNSColorExtension::bwDrawPixelThickLineAtPosition;
    // Looks at the direct parent alone. Without a control, or under another kind of parent, bar is
    // null and the bordered look is used.
    const auto* bar = controlView ? qobject_cast<const TRVAnchoredButtonBar*>(controlView->parentWidget()) : nullptr;
    const bool isBordered = !(bar && bar->isAtBottom());
    // The gradient fills the whole frame, so it has to precede the lines. In the calls below the
    // last two flags pick the edge: true/true bottom, true/false top, false/false left, false/true
    // right.
    resources.fillGradient->fillRect(painter, frame, 90);
    bwDrawPixelThickLineAtPosition(painter, resources.bottomBorderColor, 0, 0, frame, controlView, true, true);
    bwDrawPixelThickLineAtPosition(painter, resources.sideInsetColor, 1, 1, frame, controlView, false, false);
    bwDrawPixelThickLineAtPosition(painter, resources.sideInsetColor, 1, 1, frame, controlView, false, true);
    const PlatformColor& top = isBordered ? resources.borderedTopBorderColor : resources.topBorderColor;
    const PlatformColor& side = isBordered ? resources.borderedSideBorderColor : resources.sideBorderColor;
    bwDrawPixelThickLineAtPosition(painter, top, 0, 0, frame, controlView, true, false);
    bwDrawPixelThickLineAtPosition(painter, side, 0, 1, frame, controlView, false, false);
    bwDrawPixelThickLineAtPosition(painter, side, 0, 1, frame, controlView, false, true);
    const std::optional<std::pair<bool, bool>> marks = edgeMarksOf(controlView);
    // End marks count on a bordered bar only. Marks of (true, false) repaint the left edge in the
    // bottom border colour, over the side line just drawn there, and leave the right edge as it
    // is.
    if (!isBordered || !marks)
        return;
    if (marks->first)
        bwDrawPixelThickLineAtPosition(painter, resources.bottomBorderColor, 0, 1, frame, controlView, false, false);
    if (marks->second)
        bwDrawPixelThickLineAtPosition(painter, resources.bottomBorderColor, 0, 1, frame, controlView, false, true);
}

PlatformColor TRVAnchoredButtonCell::textColor() const
{
    return isEnabled() ? resources().enabledTextColor : resources().disabledTextColor;
}

PlatformColor TRVAnchoredButtonCell::imageColor() const
{
    return isEnabled() ? resources().enabledImageColor : resources().disabledImageColor;
}

TextAttributes TRVAnchoredButtonCell::titleAttributes() const
{
    TextAttributes attributes = ButtonCell::titleAttributes();
    // Inserting under an existing key replaces the inherited value, so these two win over the base
    // class.
    attributes.insert(NSForegroundColorAttributeName, textColor().color());
    attributes.insert(NSFontAttributeName, systemFontForControlSize(SmallControlSize));
    return attributes;
}

QRectF TRVAnchoredButtonCell::titleRectForBounds(const QRectF& bounds) const
{
    // One point down, the same shift drawImage applies, which keeps title and image level with
    // each other.
    return ButtonCell::titleRectForBounds(bounds).translated(0, 1);
}

QRectF TRVAnchoredButtonCell::drawTitle(QPainter& painter, const QString& title, const QRectF& frame, QWidget*) const
{
    drawShadowedTitle(painter, title, titleAttributes(), frame, resources().contentShadow);
    return frame;
}

void TRVAnchoredButtonCell::drawShadowedTitle(QPainter& painter, const QString& title, const TextAttributes& attributes,
                                              const QRectF& rect, const Shadow& shadow)
{
    // Font and colour are the two attributes read here; others in the map do not affect the text.
    const QFont font = attributes.value(NSFontAttributeName).value<QFont>();
    const QColor color = attributes.value(NSForegroundColorAttributeName).value<QColor>();
    painter.save();
    painter.setFont(font);
    // The shadow's offset is y-up: a negative height falls below the title.
    painter.setPen(shadow.shadowColor.color());
    // Painted before the title so that the title covers it. An offset of (0, -1) becomes a move of
    // (0, 1) in the painter's y-down space.
    painter.drawText(rect.translated(shadow.shadowOffset.width(), -shadow.shadowOffset.height()), Qt::AlignCenter,
                     title);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, title);
    painter.restore();
}

QRectF TRVAnchoredButtonCell::imageDrawingRect(const QImage& image, const QRectF& frame)
{
    if (TRVNamedImage::nameOfImage(image) != QStringLiteral("NSActionTemplate"))
        return frame;
    // A frame of 24 × 20 at the origin has its centre at (12, 10), giving a rectangle at (7, 5);
    // drawImage then moves it to (7, 6).
    QRectF rect(0, 0, 10, 10);
    rect.moveCenter(frame.center());
    return rect;
}

void TRVAnchoredButtonCell::drawImage(QPainter& painter, const QImage& image, const QRectF& frame,
                                      QWidget* controlView) const
{
    ButtonCell::drawImage(painter, image, imageDrawingRect(image, frame).translated(0, 1), controlView);
}
