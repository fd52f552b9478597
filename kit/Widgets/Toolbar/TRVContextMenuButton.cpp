#include "Toolbar/TRVContextMenuButton.h"

#include "Toolbar/TRVContextMenuButtonCell.h"

#include <QMouseEvent>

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

void TRVContextMenuButton::mousePressEvent(QMouseEvent* event)
{
    if (!std::dynamic_pointer_cast<TRVNewContextMenuButtonCell>(cell())) {
        Button::mousePressEvent(event);
        return;
    }
    event->accept();
    if (event->button() == Qt::LeftButton && isEnabled() && cell()->isEnabled())
        sendAction(); // no tracking: the release, wherever it comes, does nothing more
}
