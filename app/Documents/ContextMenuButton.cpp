/*
 * Configures the cell of a small image-only button without title or border, and has the button's
 * cellClass() return a newly made cell of that kind on each call.
 */
#include "Documents/ContextMenuButton.h"

#include "Preferences/TRVNamedImage.h"

ContextMenuButtonCell::ContextMenuButtonCell()
{
    setImage(TRVNamedImage::imageNamed(QStringLiteral("ButtonMiniAddContextMenu.png")));
    setTag(0);
    setButtonType(MomentaryChangeButton);
    setTitle(QString());
    setEnabled(true);
    setImagePosition(ImageOnly);
    setBordered(false);
    setHighlightsBy(PushInCellMask);
}

ContextMenuButton::ContextMenuButton(QWidget* parent)
    : TRVContextMenuButton(parent)
{
}

std::shared_ptr<Cell> ContextMenuButton::cellClass() const
{
    return std::make_shared<ContextMenuButtonCell>();
}
