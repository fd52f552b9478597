#pragma once

#include "Toolbar/TRVNewContextMenuButtonCell.h"

// The small image button cell of the kit's context-menu buttons, acting at the mouse-down. Its
// type picks one of three looks: 0 a bezeled action button, 1 a bordered add-and-action button,
// 2 a borderless add button for a scroll bar.
class TRVContextMenuButtonCell : public TRVNewContextMenuButtonCell
{
public:
    TRVContextMenuButtonCell();

    std::shared_ptr<Cell> copy() const override { return std::make_shared<TRVContextMenuButtonCell>(*this); }

    // Another type changes no look and clears the image.
    void setType(qint32 type);
    bool isBezeled() const { return m_isBezeled; }
    bool isTransparent() const { return m_isTransparent; }

private:
    bool m_isBezeled = true;
    bool m_isTransparent = false;
};
