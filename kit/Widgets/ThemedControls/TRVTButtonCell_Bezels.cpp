/*
 * Paints whole themed buttons, one method per look, into a frame given by the caller. Each look
 * fits its rectangle to the frame, paints the body, and leaves the title to drawTitle and the
 * image to drawImage; the check and radio look draws its own box and mark in place of the image.
 * The looks with a gradient body paint in a fixed order: dark outline with its shadow, gradient,
 * then the stroke on top. The rounded and recessed looks are a plain filled capsule. Outline
 * colours follow stateMask, while the body takes a mask chosen for the look.
 */
#include "ThemedControls/TRVTButtonCell.h"

#include "Themes/TRVNSColor_ThemeExtension.h"
#include "ThemedControls/TRVTCellDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

QColor drawable(const PlatformColor& color)
{
    return TRVNSColorExtension::CGColor(color);
}

// A theme without the colour leaves that line out.
QColor drawable(const std::optional<PlatformColor>& color)
{
    return color ? drawable(*color) : QColor(Qt::transparent);
}

// Two half circles of radius h / 2 joined by straight edges, half a point lower than the frame.
QPainterPath capsule(const QRectF& frame)
{
    // A 40 by 20 frame at y 3 gives radius 10 and a body from y 3.5 to 23.5.
    const double radius = frame.height() / 2;
    QPainterPath path;
    path.addRoundedRect(QRectF(frame.x(), frame.y() + 0.5, frame.width(), frame.height()), radius, radius);
    return path;
}

void strokeOutline(QPainter& painter, const QPainterPath& outline, const QColor& color, double width)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width));
    painter.drawPath(outline);
    painter.restore();
}

void paintGradient(QPainter& painter, const TRVGradientPtr& gradient, const QPainterPath& outline)
{
    if (!gradient)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline, gradient->brushForRect(outline.boundingRect(), 90));
    painter.restore();
}

void paintFill(QPainter& painter, const std::optional<PlatformColor>& fill, const QPainterPath& outline)
{
    if (!fill)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline, drawable(*fill));
    painter.restore();
}

} // namespace

unsigned TRVTButtonCell::bezelBodyMask() const
{
    if (!isEnabled())
        return TRVTheme::StateMaskDisabled;
    // Toggles are recognised by their masks, not by the button type. Their on state shows as
    // highlighted and a press changes nothing, so an off toggle held down still gives 0, while an
    // enabled push button held down gives the on mask.
    const bool isToggle = showsStateBy() == (ChangeGrayCellMask | ChangeBackgroundCellMask)
        && (highlightsBy() == (PushInCellMask | ChangeGrayCellMask | ChangeBackgroundCellMask)
            || highlightsBy() == (ChangeGrayCellMask | ChangeBackgroundCellMask));
    if (isToggle)
        return state() == OnState ? unsigned(TRVTheme::StateMaskHighlighted) : 0;
    return isHighlighted() ? unsigned(TRVTheme::StateMaskOn) : 0;
}

void TRVTButtonCell::strokeDarkOutline(QPainter& painter, const TRVTheme& theme, const QPainterPath& outline,
                                       bool withShadow) const
{
    // Uses the cell's own mask and not bezelBodyMask(): a pressed push button gets the highlighted
    // stroke colour round a body painted as on.
    const QColor dark = drawable(theme.darkStrokeColorForStateMask(TRVTCellDrawing::stateMask(*this)));
    if (withShadow)
        drawWithShadow(painter, theme.dropShadow(), [&](QPainter& layer) { strokeOutline(layer, outline, dark, 1); });
    else
        strokeOutline(painter, outline, dark, 1);
}

void TRVTButtonCell::drawTitleAndImageInFrame(QPainter& painter, const QRectF& titleFrame, const QRectF& imageFrame) const
{
    if (imagePosition() != ImageOnly)
        drawTitle(painter, title(), titleFrame, controlView());
    if (imagePosition() != NoImage)
        drawImage(painter, imageForStateMask(TRVTCellDrawing::stateMask(*this)), imageFrame, controlView());
}

void TRVTButtonCell::drawTexturedRoundedButtonInFrame(QPainter& painter, const QRectF& frame) const
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme)
        return;
    // A 100 by 25 frame at the origin gives x 1.5, y 0.5, width 97 and height 21; the regular size
    // then moves down to y 1.5.
    QRectF rect(frame.x() + 1.5, frame.y() + 0.5, frame.width() - 3, frame.height() - 4);
    if (controlSize() == RegularControlSize)
        rect.translate(0, 1);
    QPainterPath outline;
    outline.addRoundedRect(rect, 4, 4);
    const unsigned mask = TRVTCellDrawing::stateMask(*this);
    // The order matters: the body covers the inner half of the dark line and any shadow falling
    // inside the outline, and the last stroke lies over both.
    strokeDarkOutline(painter, *theme, outline, isEnabled() && theme->applyShadows());
    paintGradient(painter, theme->gradientForStateMask(bezelBodyMask()), outline);
    strokeOutline(painter, outline, drawable(theme->strokeColorForStateMask(mask)), 1);
    drawTitleAndImageInFrame(painter, rect, rect);
}

void TRVTButtonCell::drawRoundRectButtonInFrame(QPainter& painter, const QRectF& frame) const
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme)
        return;
    QRectF rect(frame.x() + 1.5, frame.y(), frame.width() - 3, frame.height());
    // A frame 20 high leaves a body 15 high with radius 7.5 at mini size, and 17 high with radius
    // 8.5 at the others.
    if (controlSize() == MiniControlSize)
        rect.adjust(0, 1, 0, -4);   // y + 1, h - 5
    else
        rect.setHeight(rect.height() - 3);
    const QPainterPath outline = capsule(rect);
    const unsigned mask = TRVTCellDrawing::stateMask(*this);
    strokeDarkOutline(painter, *theme, outline, isEnabled() && theme->applyShadows());
    paintGradient(painter, theme->gradientForStateMask(bezelBodyMask()), outline);
    strokeOutline(painter, outline, drawable(theme->strokeColorForStateMask(mask)), 1);
    drawTitleAndImageInFrame(painter, rect.translated(0, 1), rect);
}

void TRVTButtonCell::drawSmallSquareButtonInFrame(QPainter& painter, const QRectF& frame) const
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme)
        return;
    // The height comes from the whole view when there is one: a view 24 high gives a body 21 high
    // whatever the frame's height.
    const double viewHeight = controlView() ? controlView()->height() : frame.height();
    const QRectF rect(frame.x() + 1.5, frame.y() + 0.5, frame.width() - 3, viewHeight - 3);
    QPainterPath outline;
    outline.addRect(rect);
    const unsigned mask = TRVTCellDrawing::stateMask(*this);
    strokeDarkOutline(painter, *theme, outline, isEnabled());
    paintGradient(painter, theme->complexGradientForStateMask(bezelBodyMask()), outline);
    strokeOutline(painter, outline, drawable(theme->strokeColorForStateMask(mask)), 1);
    drawTitleAndImageInFrame(painter, rect, rect);
}

void TRVTButtonCell::drawRoundedButtonInFrame(QPainter& painter, const QRectF& frame) const
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme)
        return;
    // A 100 by 32 frame at the origin becomes 99 by 31 at 0.5, and at regular size 91 by 19 at
    // 4.5.
    QRectF rect = frame.adjusted(0.5, 0.5, -0.5, -0.5);
    switch (controlSize()) {
    case RegularControlSize: rect.adjust(4, 4, -4, -8); break;   // x + 4, y + 4, w - 8, h - 12
    case SmallControlSize: rect.adjust(4, 4, -4, -7); break;     // x + 4, y + 4, w - 8, h - 11
    case MiniControlSize: rect.translate(0, -1); break;
    }
    // This look has no outline, so a theme without a fill for the mask leaves just the title and
    // image.
    paintFill(painter, theme->fillColorForStateMask(bezelBodyMask()), capsule(rect));
    const double titleShift = controlSize() == RegularControlSize ? 0 : 1;
    drawTitleAndImageInFrame(painter, rect.translated(0, titleShift), rect);
}

void TRVTButtonCell::drawRecessedButtonInFrame(QPainter& painter, const QRectF& frame) const
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme)
        return;
    QRectF rect = frame.adjusted(0.5, 0.5, -0.5, -0.5);
    switch (controlSize()) {
    case RegularControlSize: rect.adjust(1, 1, -1, -3); break;   // x + 1, y + 1, w - 2, h - 4
    case SmallControlSize: rect.adjust(1, 1, -1, -2); break;     // x + 1, y + 1, w - 2, h - 3
    case MiniControlSize: rect.translate(0, -1); break;
    }
    // Disabled wins over on, and on wins over hover, so a disabled cell that is on is painted as
    // disabled.
    unsigned bodyMask = 0;
    if (!isEnabled()) {
        bodyMask = TRVTheme::StateMaskDisabled;
    } else if (state() == OnState) {
        bodyMask = TRVTheme::StateMaskOn;
        // Changes the hover flag inside a const method, which needs the field to be mutable. Once
        // the cell goes off again, no hover fill shows until the next mouseEntered.
        m_isMouseIn = false;
    } else if (m_isMouseIn) {
        bodyMask = TRVTheme::StateMaskHighlighted;
    }
    paintFill(painter, theme->fillColorForStateMask(bodyMask), capsule(rect));
    const double titleShift = controlSize() == RegularControlSize ? 0 : 1;
    drawTitleAndImageInFrame(painter, rect.translated(0, titleShift), rect);
}

void TRVTButtonCell::drawCheckInFrameIsRadio(QPainter& painter, const QRectF& frame, bool isRadio) const
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme)
        return;
    // Keeps the index inside the three-entry tables below.
    const int size = std::clamp(int(controlSize()), 0, 2);
    QRectF moved = frame.translated(0.5, 0.5);
    // Adds half the spare height of the view, which centres a frame that starts at its top: a
    // frame 20 high in a view 30 high moves down 5 points, to y 5.5.
    if (const QWidget* view = controlView())
        moved.translate(0, view->height() / 2.0 - moved.height() / 2);

    // Box sizes and offsets by control size: regular, small, mini.
    static constexpr double boxWidths[] = {13, 11, 9};
    static constexpr double boxHeights[] = {12, 10, 8};
    static constexpr double boxDrops[] = {2, 3, 5};
    static constexpr double leftBoxShifts[] = {2, 3, 4};
    static constexpr double leftTitleGaps[] = {5, 6, 4};
    static constexpr double titleRaises[] = {2, 1, 0};
    static constexpr double dotInsets[] = {4, 3.5, 3};
    const double boxWidth = boxWidths[size];
    // A radio box is square so that its ellipse is a circle; a check box is one point wider than
    // high, 13 by 12 at regular size.
    QRectF box(moved.x(), moved.y() + boxDrops[size], boxWidth, isRadio ? boxWidth : boxHeights[size]);
    QRectF titleFrame = moved;
    switch (imagePosition()) {
    case ImageOnly:
        // For a frame 20 wide at x 0, the regular box has 3.5 points to each side, and the nudge
        // of -0.5 takes back the earlier half-point move, giving x 3.5.
        box.moveLeft(moved.x() + (size == 0 ? -0.5 : size == 2 ? 0.5 : 0) + (moved.width() - boxWidth) / 2);
        break;
    case ImageLeft: {
        // At regular size, with the frame at x 0, the box runs from 2.5 to 15.5 and the title
        // starts at 20.5; setLeft keeps the right edge, so the title frame narrows.
        box.translate(leftBoxShifts[size], 0);
        const double left = box.right() + leftTitleGaps[size];
        titleFrame.setLeft(left);
        titleFrame.translate(0, -titleRaises[size]);
        break;
    }
    case ImageRight:
        // For a frame 100 wide at x 0, the regular box runs from 85.5 to 98.5 and the title from
        // 2.5 to 80.5.
        box.moveLeft(moved.width() - boxWidth - 1.5);
        titleFrame.setLeft(moved.left() + 2);
        titleFrame.setRight(box.left() - 5);
        titleFrame.translate(0, -titleRaises[size]);
        break;
    default:
        break;
    }

    QPainterPath outline;
    if (isRadio)
        outline.addEllipse(box);
    else
        outline.addRoundedRect(box, 2, 2);
    const unsigned mask = TRVTCellDrawing::stateMask(*this);
    // The on state plays no part in the body here; the mark drawn further down shows it.
    unsigned bodyMask = 0;
    if (!isEnabled())
        bodyMask = TRVTheme::StateMaskDisabled;
    else if (isHighlighted())
        bodyMask = TRVTheme::StateMaskHighlighted;
    strokeDarkOutline(painter, *theme, outline, isEnabled() && theme->applyShadows());
    paintGradient(painter, theme->gradientForStateMask(bodyMask), outline);
    const QColor stroke = drawable(theme->strokeColorForStateMask(mask));
    strokeOutline(painter, outline, stroke, 1);

    const double middleY = box.center().y();
    if (state() == MixedState) {
        QPainterPath dash;
        dash.moveTo(box.left() + 3, middleY);
        dash.lineTo(box.right() - 3, middleY);
        strokeOutline(painter, dash, stroke, 2);
    } else if (state() == OnState && isRadio) {
        // The insets leave dots 5, 4 and 3 points across at regular, small and mini size.
        const double inset = dotInsets[size];
        QPainterPath dot;
        dot.addEllipse(box.adjusted(inset, inset, -inset, -inset));
        paintFill(painter, theme->strokeColorForStateMask(mask), dot);
    } else if (state() == OnState) {
        QPainterPath check;
        // Runs down to the middle of the box and up past its top: in a 13-point box at x 0 it
        // passes x 3, 6.5 and 12, ending 2 points above the box.
        check.moveTo(box.left() + 3, middleY - 2);
        check.lineTo(box.left() + boxWidth / 2, middleY + 2);
        check.lineTo(box.left() + boxWidth - 1, box.top() - 2);
        strokeOutline(painter, check, stroke, size == MiniControlSize ? 1.5 : 2);
    }
    // Calls drawTitle alone, because the box drawn above takes the place of the cell's image.
    if (imagePosition() != ImageOnly && !title().isEmpty())
        drawTitle(painter, title(), titleFrame, controlView());
}
