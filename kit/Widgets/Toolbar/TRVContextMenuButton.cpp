/*
 * Supplies TRVContextMenuButtonCell as the button's cell, which sends the action at the
 * mouse-down, and a fixed size hint.
 */
#include "Toolbar/TRVContextMenuButton.h"

#include "Toolbar/TRVContextMenuButtonCell.h"

TRVContextMenuButton::TRVContextMenuButton(QWidget* parent)
    : Button(parent)
{
}

std::shared_ptr<Cell> TRVContextMenuButton::cellClass() const
{
    return std::make_shared<TRVContextMenuButtonCell>();
}

QSize TRVContextMenuButton::sizeHint() const
{
    return QSize(22, 20);
}
