/*
 * Turns mouse events into the cell's drag protocol: a press begins tracking, each move passes a
 * horizontal step, and a release ends it. The button keeps only the last pointer position and the
 * highlight; the cell finds and resizes the pane.
 */
#include "Widgets/Controls/TRVSplitSubviewResizeButton.h"

#include "Controls/SplitPane.h"

#include <QMouseEvent>

TRVSplitSubviewResizeButton::TRVSplitSubviewResizeButton(QWidget* parent)
    : Button(parent)
{
}

std::shared_ptr<Cell> TRVSplitSubviewResizeButton::cellClass() const
{
    return std::make_shared<TRVSplitSubviewResizeButtonCell>();
}

std::shared_ptr<TRVSplitSubviewResizeButtonCell> TRVSplitSubviewResizeButton::resizeCell() const
{
    return std::dynamic_pointer_cast<TRVSplitSubviewResizeButtonCell>(cell());
}

void TRVSplitSubviewResizeButton::awakeFromNib()
{
    // Only a pane that is the direct parent counts here; otherwise the cell keeps its image
    // position, which also decides the direction of resizing.
    const auto* pane = qobject_cast<const SplitPane*>(parentWidget());
    if (const auto cell = resizeCell(); pane && cell)
        cell->setImagePosition(pane->index() == 0 ? ButtonCell::ImageRight : ButtonCell::ImageLeft);
}

void TRVSplitSubviewResizeButton::mousePressEvent(QMouseEvent* event)
{
    const auto cell = resizeCell();
    if (event->button() != Qt::LeftButton || !cell || !cell->isEnabled()) {
        event->ignore();
        return;
    }
    m_lastGlobalPosition = event->globalPosition();
    cell->beginTracking(this);
    cell->setHighlighted(true);
    update();
}

void TRVSplitSubviewResizeButton::mouseMoveEvent(QMouseEvent* event)
{
    const auto cell = resizeCell();
    if (!cell || !cell->isTracking() || !(event->buttons() & Qt::LeftButton))
        return;
    // Global coordinates are needed because the grip can move with the pane while it is being
    // dragged.
    const double deltaX = event->globalPosition().x() - m_lastGlobalPosition.x();
    m_lastGlobalPosition = event->globalPosition();
    // False means the drag is over, as after a collapse; later moves then stop at the tracking
    // check above.
    if (deltaX != 0 && !cell->continueTracking(deltaX)) {
        cell->setHighlighted(false);
        update();
    }
}

void TRVSplitSubviewResizeButton::mouseReleaseEvent(QMouseEvent* event)
{
    const auto cell = resizeCell();
    if (!cell || event->button() != Qt::LeftButton)
        return;
    cell->endTracking();
    cell->setHighlighted(false);
    update();
}
