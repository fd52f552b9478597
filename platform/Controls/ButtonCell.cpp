/*
 * Draws push buttons, check boxes and radio buttons through QStyle, and saves and restores their
 * settings by key. Two bit masks, one for highlighting and one for state, decide which title and
 * image show and how the bezel looks. Drawing goes from drawWithFrame to the bezel, where there is
 * one, and then to the interior, which places image and title with the rect methods. For push
 * buttons those build on drawingRectForBounds; for check boxes and radio buttons they ask the
 * style directly.
 */
#include "Controls/ButtonCell.h"

#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace {

const QString buttonTypeKey = QStringLiteral("NSButtonType");
const QString bezelStyleKey = QStringLiteral("NSBezelStyle");
const QString highlightsByKey = QStringLiteral("NSHighlightsBy");
const QString showsStateByKey = QStringLiteral("NSShowsStateBy");
const QString imagePositionKey = QStringLiteral("NSImagePosition");
const QString imageDimsWhenDisabledKey = QStringLiteral("NSImageDimsWhenDisabled");
const QString normalImageKey = QStringLiteral("NSNormalImage");
const QString alternateImageKey = QStringLiteral("NSAlternateImage");
const QString alternateTitleKey = QStringLiteral("NSAlternateContents");

} // namespace

ButtonCell::ButtonCell()
{
    setBordered(true);
}

void ButtonCell::setButtonType(ButtonType type)
{
    // Only the switch and radio types touch the border and image position; the others leave
    // whatever was set before. Custom masks must be set after this call, since it overwrites both.
    m_buttonType = type;
    switch (type) {
    case MomentaryLightButton:
        m_highlightsBy = ChangeBackgroundCellMask;
        m_showsStateBy = NoCellMask;
        break;
    case PushOnPushOffButton:
        m_highlightsBy = PushInCellMask | ChangeGrayCellMask;
        m_showsStateBy = ChangeBackgroundCellMask;
        break;
    case ToggleButton:
        m_highlightsBy = PushInCellMask | ContentsCellMask;
        m_showsStateBy = ContentsCellMask;
        break;
    case SwitchButton:
    case RadioButton:
        m_highlightsBy = ContentsCellMask;
        m_showsStateBy = ContentsCellMask;
        m_imagePosition = ImageLeft;
        setBordered(false);
        break;
    case MomentaryChangeButton:
        m_highlightsBy = ContentsCellMask;
        m_showsStateBy = NoCellMask;
        break;
    case OnOffButton:
        m_highlightsBy = ChangeBackgroundCellMask;
        m_showsStateBy = ChangeBackgroundCellMask;
        break;
    case MomentaryPushInButton:
        m_highlightsBy = PushInCellMask | ChangeGrayCellMask;
        m_showsStateBy = NoCellMask;
        break;
    }
}

bool ButtonCell::changesStateOnClick() const
{
    return m_showsStateBy != NoCellMask;
}

bool ButtonCell::showsAlternateContents() const
{
    // Mixed does not count as on here. A ToggleButton that is on shows state by 1, and 1 & 1
    // selects the alternates; a PushOnPushOffButton shows it by 8, and 8 & 1 is 0, so it keeps its
    // normal title.
    return (state() == OnState && (m_showsStateBy & ContentsCellMask))
        || (isHighlighted() && (m_highlightsBy & ContentsCellMask));
}

QString ButtonCell::displayedTitle() const
{
    return showsAlternateContents() && !m_alternateTitle.isEmpty() ? m_alternateTitle : title();
}

QImage ButtonCell::displayedImage() const
{
    return showsAlternateContents() && !m_alternateImage.isNull() ? m_alternateImage : m_image;
}

namespace {

// The option the desktop's own push button, check box or radio button would draw with.
void initButtonOption(QStyleOptionButton& option, const ButtonCell& cell, bool isCheckBoxOrRadio)
{
    // Check boxes and radio buttons get one of three state flags, with State_NoChange for mixed,
    // and return before the flags that describe a push button's bezel.
    if (isCheckBoxOrRadio) {
        if (cell.isHighlighted())
            option.state |= QStyle::State_Sunken;
        if (cell.state() == Cell::MixedState)
            option.state |= QStyle::State_NoChange;
        else
            option.state |= cell.state() == Cell::OnState ? QStyle::State_On : QStyle::State_Off;
        return;
    }
    // The two masks together are 2 | 4 = 6. MomentaryPushInButton highlights by 6 and sinks while
    // pressed; MomentaryLightButton highlights by 8, and 8 & 6 is 0, so it is not drawn sunken.
    const bool isPushedIn = cell.isHighlighted() && (cell.highlightsBy() & (ButtonCell::PushInCellMask | ButtonCell::ChangeGrayCellMask));
    if (isPushedIn)
        option.state |= QStyle::State_Sunken;
    if (cell.state() == Cell::OnState && cell.showsStateBy() != ButtonCell::NoCellMask)
        option.state |= QStyle::State_On;
    if (!cell.isBordered())
        option.features |= QStyleOptionButton::Flat;
    else if (!isPushedIn)
        option.state |= QStyle::State_Raised;
}

} // namespace

void ButtonCell::drawWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const
{
    if (isBordered() && !isCheckBoxOrRadio())
        drawBezelWithFrame(painter, cellFrame, controlView);
    drawInteriorWithFrame(painter, cellFrame, controlView);
}

void ButtonCell::drawBezelWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) const
{
    QStyleOptionButton option;
    initStyleOption(option, frame, controlView);
    initButtonOption(option, *this, false);
    styleFor(controlView)->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, controlView);
}

void ButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const
{
    const QImage image = displayedImage();
    // A check box or radio button passes even with a null image, because drawImage paints the
    // style's indicator for it instead.
    if (isCheckBoxOrRadio() || (!image.isNull() && m_imagePosition != NoImage))
        drawImage(painter, image, imageRectForBounds(cellFrame), controlView);
    const QString title = displayedTitle();
    if (m_imagePosition != ImageOnly && !title.isEmpty())
        drawTitle(painter, title, titleRectForBounds(cellFrame), controlView);
}

QRectF ButtonCell::drawTitle(QPainter& painter, const QString& title, const QRectF& frame, QWidget* controlView) const
{
    // Attributed runs belong to the normal title; an alternate title that differs from it is drawn
    // as plain text by the style.
    if (hasAttributedTitle() && title == this->title()) {
        drawAttributedTitle(painter, frame);
        return frame;
    }
    QStyleOptionButton option;
    initStyleOption(option, frame, controlView);
    initButtonOption(option, *this, isCheckBoxOrRadio());
    option.text = title;
    // The option carries font metrics but no font, so the cell's font is given to the painter;
    // save and restore keep it out of later drawing.
    painter.save();
    painter.setFont(font());
    const QStyle::ControlElement element = m_buttonType == SwitchButton ? QStyle::CE_CheckBoxLabel
        : m_buttonType == RadioButton                                   ? QStyle::CE_RadioButtonLabel
                                                                        : QStyle::CE_PushButtonLabel;
    styleFor(controlView)->drawControl(element, &option, &painter, controlView);
    painter.restore();
    return frame;
}

void ButtonCell::drawImage(QPainter& painter, const QImage& image, const QRectF& frame, QWidget* controlView) const
{
    if (isCheckBoxOrRadio()) {
        QStyleOptionButton option;
        initStyleOption(option, frame, controlView);
        initButtonOption(option, *this, true);
        styleFor(controlView)->drawPrimitive(m_buttonType == SwitchButton ? QStyle::PE_IndicatorCheckBox
                                                                           : QStyle::PE_IndicatorRadioButton,
                                             &option, &painter, controlView);
        return;
    }
    if (image.isNull())
        return;
    painter.save();
    // Multiplying keeps any fading already on the painter: an opacity of 0.8 becomes 0.4 instead
    // of 0.5.
    if (!isEnabled() && m_imageDimsWhenDisabled)
        painter.setOpacity(painter.opacity() * 0.5);
    painter.drawImage(frame, image);
    painter.restore();
}

Cell::BackgroundStyle ButtonCell::interiorBackgroundStyle() const
{
    // Cell lightens its text colours when this is dark. Answering light lets a bordered push
    // button keep the palette's own colours, whatever background style is set on the cell.
    return isBordered() && !isCheckBoxOrRadio() ? BackgroundStyleLight : backgroundStyle();
}

QRectF ButtonCell::drawingRectForBounds(const QRectF& bounds) const
{
    if (!isBordered() || isCheckBoxOrRadio())
        return bounds;
    QStyleOptionButton option;
    initStyleOption(option, bounds, controlView());
    // This method is given no view, so styleFor(nullptr) falls back to the cell's own view and
    // then to the application's style.
    return styleFor(nullptr)->subElementRect(QStyle::SE_PushButtonContents, &option, controlView());
}

QRectF ButtonCell::imageRectForBounds(const QRectF& bounds) const
{
    if (isCheckBoxOrRadio()) {
        QStyleOptionButton option;
        initStyleOption(option, bounds, controlView());
        return styleFor(nullptr)->subElementRect(m_buttonType == SwitchButton ? QStyle::SE_CheckBoxIndicator
                                                                              : QStyle::SE_RadioButtonIndicator,
                                                 &option, controlView());
    }
    const QRectF rect = drawingRectForBounds(bounds);
    // The size is in logical pixels: a 64 by 64 image with a device pixel ratio of 2 takes 32 by
    // 32.
    const QSizeF size = displayedImage().deviceIndependentSize();
    if (m_imagePosition == NoImage || size.isEmpty())
        return {};
    QRectF imageRect(QPointF(), size);
    // Centring settles both axes, and the switch then moves one edge. In a 100 by 20 rect at the
    // origin, a 16 by 16 image starts at (42, 2), and ImageLeft moves it to (0, 2). ImageOnly and
    // ImageOverlaps stay centred.
    imageRect.moveCenter(rect.center());
    switch (m_imagePosition) {
    case ImageLeft:
        imageRect.moveLeft(rect.left());
        break;
    case ImageRight:
        imageRect.moveRight(rect.right());
        break;
    case ImageAbove:
        imageRect.moveTop(rect.top());
        break;
    case ImageBelow:
        imageRect.moveBottom(rect.bottom());
        break;
    default:
        break;
    }
    return imageRect;
}

QRectF ButtonCell::titleRectForBounds(const QRectF& bounds) const
{
    if (isCheckBoxOrRadio()) {
        QStyleOptionButton option;
        initStyleOption(option, bounds, controlView());
        return styleFor(nullptr)->subElementRect(m_buttonType == SwitchButton ? QStyle::SE_CheckBoxContents
                                                                              : QStyle::SE_RadioButtonContents,
                                                 &option, controlView());
    }
    QRectF rect = drawingRectForBounds(bounds);
    const QRectF image = imageRectForBounds(bounds);
    // Without an image, or with NoImage, the title gets the whole content area.
    if (image.isEmpty())
        return rect;
    // The title takes what is left beyond the image and a gap. With an image 16 wide at a left
    // edge of 0, ImageLeft starts the title at 16 + 4 = 20. ImageOverlaps cuts nothing, so the
    // title lies over the image.
    switch (m_imagePosition) {
    case ImageOnly:
        return {};
    case ImageLeft:
        rect.setLeft(image.right() + imageTitleSpacing);
        break;
    case ImageRight:
        rect.setRight(image.left() - imageTitleSpacing);
        break;
    case ImageAbove:
        rect.setTop(image.bottom() + imageTitleSpacing);
        break;
    case ImageBelow:
        rect.setBottom(image.top() - imageTitleSpacing);
        break;
    default:
        break;
    }
    return rect;
}

void ButtonCell::encodeWithCoder(KeyedArchiver& coder) const
{
    Cell::encodeWithCoder(coder);
    coder.encodeIntForKey(m_buttonType, buttonTypeKey);
    coder.encodeIntForKey(m_bezelStyle, bezelStyleKey);
    coder.encodeIntForKey(m_highlightsBy, highlightsByKey);
    coder.encodeIntForKey(m_showsStateBy, showsStateByKey);
    coder.encodeIntForKey(m_imagePosition, imagePositionKey);
    coder.encodeBoolForKey(m_imageDimsWhenDisabled, imageDimsWhenDisabledKey);
    if (!m_image.isNull())
        coder.encodeObjectForKey(archivedImageData(m_image), normalImageKey);
    if (!m_alternateImage.isNull())
        coder.encodeObjectForKey(archivedImageData(m_alternateImage), alternateImageKey);
    if (!m_alternateTitle.isEmpty())
        coder.encodeObjectForKey(m_alternateTitle, alternateTitleKey);
}

void ButtonCell::decodeButtonState(KeyedUnarchiver& coder)
{
    // A fresh cell supplies the fallbacks for missing scalar keys, so the defaults stay in one
    // place.
    const ButtonCell defaults;
    decodeCellState(coder);
    // Must follow decodeCellState, which sets the border too but without this default: a button
    // archive with no border entry comes out bordered.
    setBordered(decodeBoolOr(coder, QStringLiteral("NSBordered"), defaults.isBordered()));
    // Assigned directly, because setButtonType would overwrite the border just decoded for
    // switches and radios. Clamping keeps the cast on a declared type: 12 becomes 7,
    // MomentaryPushInButton.
    m_buttonType = ButtonType(std::clamp(decodeIntOr(coder, buttonTypeKey, defaults.m_buttonType), 0, 7));
    m_bezelStyle = BezelStyle(std::clamp(decodeIntOr(coder, bezelStyleKey, defaults.m_bezelStyle), 1, 14));
    // 15 is the sum of the four mask bits, so higher bits are dropped: 22 becomes 6.
    m_highlightsBy = decodeIntOr(coder, highlightsByKey, defaults.m_highlightsBy) & 15;
    m_showsStateBy = decodeIntOr(coder, showsStateByKey, defaults.m_showsStateBy) & 15;
    m_imagePosition = CellImagePosition(std::clamp(decodeIntOr(coder, imagePositionKey, defaults.m_imagePosition), 0, 6));
    m_imageDimsWhenDisabled = decodeBoolOr(coder, imageDimsWhenDisabledKey, defaults.m_imageDimsWhenDisabled);
    m_image = imageFromArchivedData(coder.decodeDataForKey(normalImageKey));
    m_alternateImage = imageFromArchivedData(coder.decodeDataForKey(alternateImageKey));
    m_alternateTitle = coder.decodeStringForKey(alternateTitleKey);
}

KeyedObject ButtonCell::initWithCoder(KeyedUnarchiver& coder)
{
    auto cell = std::make_shared<ButtonCell>();
    cell->decodeButtonState(coder);
    return cell;
}
