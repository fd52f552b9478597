/*
 * Joins a toolbar item to a pop-up button that serves as its view. Menu and shown image live in
 * the button's cell, while label, action and tool tip go through the base item and are passed on
 * to the button where it needs them. setImage() prepares two sizes in advance, and validate()
 * picks between them when the toolbar's size mode has changed.
 */
#include "Toolbar/TRVContextMenuToolbarItem.h"

#include "Toolbar/TRVDelayedPopUpButton.h"
#include "Toolbar/TRVDelayedPopUpButtonCell.h"
#include "Toolbar/TRVToolbar.h"

#include <QAction>
#include <QMenu>

TRVContextMenuToolbarItem::TRVContextMenuToolbarItem(const QString& itemIdentifier)
    : TRVToolbarItem(itemIdentifier)
    , m_button(new TRVDelayedPopUpButton)
{
    m_button->setGeometry(0, 0, int(regularImagePoints), int(regularImagePoints));
    const std::shared_ptr<TRVDelayedPopUpButtonCell> cell = popupCell();
    cell->setButtonType(ButtonCell::MomentaryChangeButton);
    cell->setBordered(false);
    cell->setImagePosition(ButtonCell::ImageOnly);
    // The button sends its action only for a quick click; from here it takes the same path as a
    // click on an ordinary toolbar item.
    connect(m_button, &Control::actionSent, this, &TRVToolbarItem::sendAction);
    setView(m_button);
    setButtonSide(int(regularImagePoints));
}

void TRVContextMenuToolbarItem::setButtonSide(int side)
{
    m_button->setFixedSize(side, side);
    // Equal minimum and maximum sizes make the toolbar fix the view's size, and a square one is
    // lined up with the images of the other items.
    setMinSize(QSizeF(side, side));
    setMaxSize(QSizeF(side, side));
}

TRVContextMenuToolbarItem::~TRVContextMenuToolbarItem()
{
    // The button may already have gone with a parent widget; the QPointer is null then and the
    // delete does nothing.
    delete m_button;
}

std::shared_ptr<TRVDelayedPopUpButtonCell> TRVContextMenuToolbarItem::popupCell() const
{
    return m_button ? m_button->popupCell() : nullptr;
}

void TRVContextMenuToolbarItem::setMenu(QMenu* menu)
{
    popupCell()->setMenu(menu);
    // The label is copied into this action, so a later change of label needs another setMenu() to
    // reach the text-only form.
    auto form = std::make_unique<QAction>(label());
    form->setShortcut(QKeySequence());
    form->setMenu(menu);
    setMenuFormRepresentation(std::move(form));
}

QMenu* TRVContextMenuToolbarItem::menu() const
{
    return popupCell()->menu();
}

QString TRVContextMenuToolbarItem::action() const
{
    return TRVToolbarItem::action();
}

void TRVContextMenuToolbarItem::setAction(const QString& action)
{
    TRVToolbarItem::setAction(action);
    // The button must know whether there is an action: with one, a quick click sends it, without
    // one, the click opens the menu.
    m_button->setHasAction(!action.isEmpty());
}

QImage TRVContextMenuToolbarItem::resizedImage(const QImage& image, double points)
{
    if (image.isNull())
        return {};
    // At least two pixels per point: 32 points of an image at ratio 1 become 64 pixels, at ratio 3
    // they become 96. A 100 by 50 image scales to 64 by 32 pixels, since the aspect ratio is kept.
    const qreal ratio = std::max<qreal>(image.devicePixelRatio(), 2);
    const int pixels = int(std::lround(points * ratio));
    QImage resized = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    resized.setDevicePixelRatio(ratio);
    return resized;
}

void TRVContextMenuToolbarItem::setImage(const QImage& image)
{
    m_regularImage = resizedImage(image, regularImagePoints);
    m_smallImage = resizedImage(image, smallImagePoints);
    // Before the item is in a toolbar there is no size mode, and the 32-point image is used.
    const bool small = toolbar() && toolbar()->sizeMode() == TRVToolbar::SizeModeSmall;
    popupCell()->setImage(small ? m_smallImage : m_regularImage);
    m_button->update();
    TRVToolbarItem::setImage(m_regularImage);
}

QImage TRVContextMenuToolbarItem::image() const
{
    return popupCell()->image();
}

void TRVContextMenuToolbarItem::setToolTip(const QString& toolTip)
{
    TRVToolbarItem::setToolTip(toolTip);
    m_button->setToolTip(toolTip);
}

void TRVContextMenuToolbarItem::validate()
{
    if (TRVToolbar* toolbar = this->toolbar()) {
        const double width = image().deviceIndependentSize().width();
        const bool isSmall = toolbar->sizeMode() == TRVToolbar::SizeModeSmall;
        // Compares the width in points, so a swap happens only after a change of mode: 32 is not
        // 24 in a small toolbar, and 24 gives way in a regular one.
        if (isSmall && width != smallImagePoints)
            popupCell()->setImage(m_smallImage);
        else if (!isSmall && width == smallImagePoints)
            popupCell()->setImage(m_regularImage);
        // The button takes the size of the image shown, so that it sits level with the other items.
        const int side = int(isSmall ? smallImagePoints : regularImagePoints);
        // Fixed sizes are set again only when the side differs, which spares a new layout at each
        // validation.
        if (m_button->size() != QSize(side, side))
            setButtonSide(side);
        m_button->update();
    }
    TRVToolbarItem::validate();
}
