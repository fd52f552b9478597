/*
 * Decides between menu and action for one press of the left button. The press sets a waiting flag
 * and queues a zero timer; whichever comes first, the release or the timer, clears the flag and
 * settles the press. Without a menu, or when nothing is waiting, events go on to the plain button.
 */
#include "Toolbar/TRVDelayedPopUpButton.h"

#include "Toolbar/TRVDelayedPopUpButtonCell.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

TRVDelayedPopUpButton::TRVDelayedPopUpButton(QWidget* parent)
    : Button(parent)
{
}

std::shared_ptr<Cell> TRVDelayedPopUpButton::cellClass() const
{
    return std::make_shared<TRVDelayedPopUpButtonCell>();
}

std::shared_ptr<TRVDelayedPopUpButtonCell> TRVDelayedPopUpButton::popupCell() const
{
    // Null when the button has been given a cell of another kind, in which case a press is handled
    // as a plain button's.
    return std::dynamic_pointer_cast<TRVDelayedPopUpButtonCell>(cell());
}

void TRVDelayedPopUpButton::mousePressEvent(QMouseEvent* event)
{
    const std::shared_ptr<TRVDelayedPopUpButtonCell> cell = popupCell();
    if (!cell || !cell->menu() || event->button() != Qt::LeftButton || !isEnabled()) {
        Button::mousePressEvent(event);
        return;
    }
    // A wait of no time for the release: events already queued (a click released at once) come
    // first, otherwise the menu opens now.
    m_waitingForRelease = true;
    cell->setHighlighted(true);
    update();
    event->accept();
    // With this button as context, the call is dropped if the button is destroyed first.
    QTimer::singleShot(0, this, &TRVDelayedPopUpButton::pressWaitEnded);
}

void TRVDelayedPopUpButton::pressWaitEnded()
{
    // The release came first and has already dealt with the press.
    if (!m_waitingForRelease)
        return;
    m_waitingForRelease = false;
    const std::shared_ptr<TRVDelayedPopUpButtonCell> cell = popupCell();
    // The highlight ends before the menu opens, so the button does not stay pressed under it.
    cell->setHighlighted(false);
    update();
    cell->showMenuForControlViewCellFrame(this, QRectF(rect()));
}

void TRVDelayedPopUpButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_waitingForRelease) {
        Button::mouseReleaseEvent(event);
        return;
    }
    m_waitingForRelease = false;
    const std::shared_ptr<TRVDelayedPopUpButtonCell> cell = popupCell();
    cell->setHighlighted(false);
    update();
    // A release outside the button cancels the click: neither action nor menu.
    if (!rect().contains(event->position().toPoint()))
        return;
    if (m_hasAction)
        sendAction();
    else
        cell->showMenuForControlViewCellFrame(this, QRectF(rect()));
}
