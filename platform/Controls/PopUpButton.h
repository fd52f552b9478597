#pragma once

#include "Controls/Control.h"
#include "Controls/PopUpButtonCell.h"

#include <QMenu>
#include <QPointer>



// A pop-up or pull-down button: a press opens a menu of the cell's items at the preferred edge,
// each action carrying its item's represented object; choosing one selects it (a pop-up) and
// sends the action once.
class PopUpButton : public Control
{
    Q_OBJECT

public:
    explicit PopUpButton(QWidget* parent = nullptr);
    ~PopUpButton() override;

    std::shared_ptr<PopUpButtonCell> popUpButtonCell() const;
    // The menu while it is open, else null.
    QMenu* openMenu() const { return m_menu; }
    QSize sizeHint() const override;

protected:
    std::shared_ptr<Cell> cellClass() const override;
    bool startTracking(QPointF point) override;
    bool performClick(QPointF point) override;

private:
    void onItemChosen(int index);

    QPointer<QMenu> m_menu;
};
