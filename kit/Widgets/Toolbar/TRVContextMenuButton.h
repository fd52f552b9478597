#pragma once

#include "Controls/Button.h"

class TRVContextMenuButtonCell;

// A small image button whose action goes out at the mouse-down, even when the mouse is then
// released elsewhere; its target typically pops a menu up. Its cell (TRVNewContextMenuButtonCell
// and its kind) acts at the mouse-down.
class TRVContextMenuButton : public Button
{
    Q_OBJECT

public:
    explicit TRVContextMenuButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    std::shared_ptr<Cell> cellClass() const override;
};
