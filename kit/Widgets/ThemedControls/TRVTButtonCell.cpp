/*
 * Draws a button cell from its theme; the bezel, interior, title and image overrides fall back to
 * the platform cell when currentTheme() gives null. The interior pass paints the pressed
 * background of a borderless cell, then image, title and side lines, while the bezel pass paints
 * just the pressed background. Both reach the mode-dependent painting through
 * drawHighlightedBackgroundForStateMask. Whether a press changes the background hangs on a bit of
 * the highlight mask, so setting a type and decoding both end by restoring that bit for borderless
 * cells.
 */
#include "ThemedControls/TRVTButtonCell.h"

#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "Themes/TRVNSColor_ThemeExtension.h"
#include "ThemedControls/TRVTCellDrawing.h"

#include <QLoggingCategory>
#include <QPainter>

namespace {

Q_LOGGING_CATEGORY(themedButtonLog, "stavelo.kit.themedbutton", QtInfoMsg)

const QString buttonTypeKey = QStringLiteral("PVButtonType");
const QString highlightBackgroundModeKey = QStringLiteral("highlightBgMode");
const QString stateBackgroundModeKey = QStringLiteral("stateBgMode");

unsigned decodeUnsigned(KeyedUnarchiver& coder, const QString& key)
{
    // A missing key gives 0, and so does a negative number, which would otherwise wrap to a huge
    // unsigned value.
    return coder.containsValueForKey(key) ? unsigned(std::max<qint64>(0, coder.decodeInt64ForKey(key))) : 0;
}

} // namespace

TRVTButtonCell::TRVTButtonCell()
{
    setHighlightsBy(ChangeGrayCellMask | ChangeBackgroundCellMask);
}

std::shared_ptr<Cell> TRVTButtonCell::copy() const
{
    auto cell = std::make_shared<TRVTButtonCell>(*this);
    cell->m_isMouseIn = false;
    // Goes through the override, so a borderless copy gets the change-background bit again after
    // the type's masks are applied.
    cell->setButtonType(ButtonType(m_buttonType));
    return cell;
}

void TRVTButtonCell::keepChangingBackgroundWhenBorderless()
{
    // Without this bit drawInteriorWithFrame skips the pressed background of a borderless cell.
    // Bordered cells and the other highlight bits are left alone.
    if (!isBordered() && !(highlightsBy() & ChangeBackgroundCellMask))
        setHighlightsBy(highlightsBy() | ChangeBackgroundCellMask);
}

void TRVTButtonCell::setButtonType(ButtonType type)
{
    m_buttonType = type;
    ButtonCell::setButtonType(type);
    // Must follow the base call, which applies the type's masks and could drop the bit.
    keepChangingBackgroundWhenBorderless();
}

void TRVTButtonCell::mouseEntered(QEvent* event)
{
    ButtonCell::mouseEntered(event);
    qCDebug(themedButtonLog) << "mouseEntered";
    if (bezelStyle() == RecessedBezelStyle) {
        m_isMouseIn = true;
        setHighlighted(true);
    }
}

void TRVTButtonCell::mouseExited(QEvent* event)
{
    ButtonCell::mouseExited(event);
    if (bezelStyle() == RecessedBezelStyle) {
        m_isMouseIn = false;
        setHighlighted(false);
    }
}

QRectF TRVTButtonCell::imageRectForBounds(const QRectF& bounds) const
{
    // An image-only borderless cell gets the shrunken centre rectangle with or without a theme;
    // other cells take the platform's placing.
    if (const std::optional<QRectF> rect = TRVTCellDrawing::imageOnlyRect(*this, bounds, m_highlightBackgroundMode))
        return *rect;
    return ButtonCell::imageRectForBounds(bounds);
}

QImage TRVTButtonCell::imageForStateMask(unsigned) const
{
    // The mask is ignored: the choice rests on the cell's own state(), so a mixed state shows the
    // plain image too.
    return state() == OnState && !alternateImage().isNull() ? alternateImage() : image();
}

void TRVTButtonCell::drawBezelWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) const
{
    if (!currentTheme()) {
        ButtonCell::drawBezelWithFrame(painter, frame, controlView);
        return;
    }
    if (isHighlighted() && (highlightsBy() & ChangeBackgroundCellMask))
        drawHighlightedBackgroundForStateMask(painter, TRVTCellDrawing::stateMask(*this), frame, controlView);
}

void TRVTButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme) {
        ButtonCell::drawInteriorWithFrame(painter, cellFrame, controlView);
        return;
    }
    const unsigned mask = TRVTCellDrawing::stateMask(*this);
    const QRectF drawingRect = drawingRectForBounds(cellFrame);
    // A borderless cell gets no bezel pass, so its interior paints the pressed background.
    if ((mask & TRVTheme::StateMaskHighlighted) && !isBordered() && (highlightsBy() & ChangeBackgroundCellMask))
        drawHighlightedBackgroundForStateMask(painter, mask, cellFrame, controlView);
    drawImage(painter, imageForStateMask(mask), cellFrame, controlView);
    if (imagePosition() != ImageOnly)
        drawTitle(painter, title(), cellFrame, controlView);
    // Drawn last so that neither the pressed background nor the image covers the lines.
    TRVTCellDrawing::drawBorderSides(painter, *theme, mask, drawingRect, m_borderSideMask);
}

QRectF TRVTButtonCell::drawTitle(QPainter& painter, const QString& title, const QRectF& frame, QWidget* controlView) const
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme)
        return ButtonCell::drawTitle(painter, title, frame, controlView);
    const unsigned mask = TRVTCellDrawing::stateMask(*this);
    QRectF titleFrame = frame;
    // Leaves 5 points free at each side and 2 at the bottom: a 100 by 24 frame at the origin gives
    // x 5, width 90 and height 22.
    if (m_buttonType != SwitchButton && m_buttonType != RadioButton)
        titleFrame = QRectF(frame.x() + 5, frame.y(), frame.width() - 10, frame.height() - 2);

    AttributedString text = themedTitle(title);
    if (text.length() == 0)
        return titleFrame;

    const QColor color = TRVNSColorExtension::CGColor(theme->textColorForBackgroundStyle(backgroundStyle(), mask));
    // Covers the whole length, so that a foreground colour carried by an attributed title yields
    // to the theme's text colour.
    text.addAttributeValueRange(NSForegroundColorAttributeName, color, {0, text.length()});
    // A check box or radio button writes its title beside its box.
    const QRectF textRect = isCheckBoxOrRadio() ? ButtonCell::titleRectForBounds(titleFrame) : titleFrame;
    drawAttributedString(painter, text, font(), color, textRect,
                         isCheckBoxOrRadio() ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    return titleFrame;
}

AttributedString TRVTButtonCell::themedTitle(const QString& title) const
{
    // Both tests compare whole masks, so one extra highlight bit, such as the background bit added
    // for borderless cells, keeps the ordinary title.
    const bool pressedShowsAlternate = showsStateBy() == NoCellMask && highlightsBy() == ContentsCellMask && isHighlighted();
    const bool onShowsAlternate = showsStateBy() == ContentsCellMask && highlightsBy() == (ContentsCellMask | PushInCellMask)
        && state() == OnState;
    if ((pressedShowsAlternate || onShowsAlternate) && !alternateTitle().isEmpty())
        return AttributedString(alternateTitle());
    // The attributed title stands in for the cell's own title only; a caller passing some other
    // string gets that string plain.
    return hasAttributedTitle() && title == this->title() ? attributedTitle() : AttributedString(title);
}

void TRVTButtonCell::drawImage(QPainter& painter, const QImage& image, const QRectF& frame, QWidget* controlView) const
{
    if (!currentTheme()) {
        ButtonCell::drawImage(painter, image, frame, controlView);
        return;
    }
    const QRectF imageRect = imageRectForBounds(frame);
    // The platform draws check boxes' and radio buttons' boxes as their images.
    if ((highlightsBy() & ChangeGrayCellMask) || (image.isNull() && isCheckBoxOrRadio()))
        ButtonCell::drawImage(painter, image, imageRect, controlView);
    else
        TRVTCellDrawing::drawImageDirectly(painter, image, imageRect);
}

void TRVTButtonCell::drawHighlightedBackgroundForStateMask(QPainter& painter, unsigned mask, const QRectF& frame,
                                                           QWidget* controlView) const
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme)
        return;
    TRVTCellDrawing::drawHighlightedBackground(painter, *theme, mask, frame, *this, m_highlightBackgroundMode,
                                               imageForStateMask(mask), [&](QPainter& layer, const QRectF& rect) {
                                                   drawImage(layer, imageForStateMask(mask), rect, controlView);
                                               });
}

void TRVTButtonCell::encodeWithCoder(KeyedArchiver& coder) const
{
    // The border side mask and the hover flag are not written, so a decoded cell starts with them
    // at 0 and false.
    ButtonCell::encodeWithCoder(coder);
    coder.encodeObjectForKey(themeKey().isNull() ? QVariant() : QVariant(themeKey()), themeKeyArchiveKey());
    coder.encodeInt64ForKey(m_buttonType, buttonTypeKey);
    coder.encodeInt64ForKey(m_highlightBackgroundMode, highlightBackgroundModeKey);
    coder.encodeInt64ForKey(m_stateBackgroundMode, stateBackgroundModeKey);
}

KeyedObject TRVTButtonCell::initWithCoder(KeyedUnarchiver& coder)
{
    auto cell = std::make_shared<TRVTButtonCell>();
    cell->decodeButtonState(coder);
    if (coder.containsValueForKey(themeKeyArchiveKey()))
        cell->setThemeKey(coder.decodeStringForKey(themeKeyArchiveKey()));
    // Set directly and not through setButtonType, so that the type's masks do not replace what
    // decodeButtonState has just set up.
    cell->m_buttonType = decodeUnsigned(coder, buttonTypeKey);
    cell->m_highlightBackgroundMode = decodeUnsigned(coder, highlightBackgroundModeKey);
    cell->m_stateBackgroundMode = decodeUnsigned(coder, stateBackgroundModeKey);
    cell->keepChangingBackgroundWhenBorderless();
    return cell;
}
