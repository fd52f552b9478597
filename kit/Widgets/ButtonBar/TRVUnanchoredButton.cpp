/*
 * Reuses the anchored button with another cell and a fixed reported height.
 */
#include "ButtonBar/TRVUnanchoredButton.h"

#include "ButtonBar/TRVUnanchoredButtonCell.h"

TRVUnanchoredButton::TRVUnanchoredButton(QWidget* parent)
    : TRVAnchoredButton(parent)
{
}

std::shared_ptr<Cell> TRVUnanchoredButton::cellClass() const
{
    return std::make_shared<TRVUnanchoredButtonCell>();
}

QRect TRVUnanchoredButton::frame() const
{
    // The origin is in the parent's coordinates; the height ignores the widget's real one.
    return QRect(geometry().topLeft(), QSize(width(), 22));
}

KeyedObject TRVUnanchoredButton::initWithCoder(KeyedUnarchiver& coder)
{
    auto button = std::make_shared<TRVUnanchoredButton>();
    button->decodeButtonWithCoder(coder);
    return button;
}
