#pragma once

#include "Toolbar/TRVDelayedPopUpButton.h"
#include "Toolbar/TRVToolbarItem.h"

#include <QPointer>

class QMenu;
class TRVDelayedPopUpButtonCell;

// A toolbar item whose view is a 32-point button that opens the item's menu at once when pressed.
// Its image comes in a 32-point size and a 24-point copy for small toolbars; in a text-only toolbar
// it shows as its label with the menu as a submenu.
class TRVContextMenuToolbarItem : public TRVToolbarItem
{
    Q_OBJECT

public:
    static constexpr double regularImagePoints = 32;
    static constexpr double smallImagePoints = 24;

    explicit TRVContextMenuToolbarItem(const QString& itemIdentifier);
    ~TRVContextMenuToolbarItem() override;

    TRVDelayedPopUpButton* button() const { return m_button; }
    std::shared_ptr<TRVDelayedPopUpButtonCell> popupCell() const;

    // Not owned. Builds the menu form from the current label, so set the label first.
    void setMenu(QMenu* menu);
    QMenu* menu() const;
    QString action() const override;
    void setAction(const QString& action) override;

    // The image becomes the 32-point image; a 24-point copy becomes the small one.
    void setImage(const QImage& image) override;
    // The image the button shows now.
    QImage image() const override;
    QImage regularImage() const { return m_regularImage; }
    QImage smallImage() const { return m_smallImage; }
    void setToolTip(const QString& toolTip) override;

    // Swaps in the image of the toolbar's size, then enables the item.
    void validate() override;

    // The image at a side of that many points, at the image's own pixel density (at least 2).
    static QImage resizedImage(const QImage& image, double points);

private:
    // The button and the item a square of that many points.
    void setButtonSide(int side);

    QPointer<TRVDelayedPopUpButton> m_button;
    QImage m_regularImage;
    QImage m_smallImage;
};
