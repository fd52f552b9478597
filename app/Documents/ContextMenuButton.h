#pragma once

#include "Toolbar/TRVContextMenuButton.h"
#include "Toolbar/TRVNewContextMenuButtonCell.h"

// The cell of the document's small add button: the "ButtonMiniAddContextMenu" image, no border,
// and the action sent at the mouse-down.
class ContextMenuButtonCell : public TRVNewContextMenuButtonCell
{
public:
    ContextMenuButtonCell();

    std::shared_ptr<Cell> copy() const override { return std::make_shared<ContextMenuButtonCell>(*this); }
};

// A small image button whose action goes out at the mouse-down; its target shows a menu.
class ContextMenuButton : public TRVContextMenuButton
{
    Q_OBJECT

public:
    explicit ContextMenuButton(QWidget* parent = nullptr);

protected:
    std::shared_ptr<Cell> cellClass() const override;
};
