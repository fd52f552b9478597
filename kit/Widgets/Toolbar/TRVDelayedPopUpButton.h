#pragma once

#include "Controls/Button.h"

class TRVDelayedPopUpButtonCell;

// A button whose menu opens as soon as it is pressed (below the button). A click that is already
// released when the button looks sends the button's action instead, and a button without a menu
// is an ordinary button. When such a click comes and the button has no action, the menu opens
// after all, so that a quick click is never lost.
class TRVDelayedPopUpButton : public Button
{
    Q_OBJECT

public:
    explicit TRVDelayedPopUpButton(QWidget* parent = nullptr);

    std::shared_ptr<TRVDelayedPopUpButtonCell> popupCell() const;
    // Whether the action signal has a receiver; set by whoever gives the button its action.
    bool hasAction() const { return m_hasAction; }
    void setHasAction(bool hasAction) { m_hasAction = hasAction; }

protected:
    std::shared_ptr<Cell> cellClass() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The wait for the release has ended with none: the menu opens.
    void pressWaitEnded();

    bool m_hasAction = false;
    bool m_waitingForRelease = false;
};
