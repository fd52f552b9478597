#pragma once

#include "Controls/ButtonCell.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>

class QMenu;
class QWidget;

// The cell of a button that opens a menu the moment it is pressed, and acts as a plain button when
// it has no menu. The menu is not owned.
class TRVDelayedPopUpButtonCell : public ButtonCell
{
public:
    TRVDelayedPopUpButtonCell();

    std::shared_ptr<Cell> copy() const override { return std::make_shared<TRVDelayedPopUpButtonCell>(*this); }

    QMenu* menu() const { return m_menu; }
    void setMenu(QMenu* menu) { m_menu = menu; }
    bool isContinuous() const { return m_isContinuous; }
    void setContinuous(bool isContinuous) { m_isContinuous = isContinuous; }

    // Where the menu's top-left corner goes, in the coordinates of the view's window: the frame's
    // top-left corner 1 point to the right and the frame's height plus 5.5 points down.
    QPointF menuPositionForFrameInView(const QRectF& cellFrame, const QWidget* controlView) const;
    // Pops the menu up at that position as a context menu of the view.
    void showMenuForControlViewCellFrame(QWidget* controlView, const QRectF& cellFrame) const;

private:
    QPointer<QMenu> m_menu;
    bool m_isContinuous = false;
};
