/*
 * Fits a pop-up button into the anchored bar by supplying the anchored cell and sharing the
 * archive code of TRVAnchoredButton.
 */
#include "ButtonBar/TRVAnchoredPopUpButton.h"

#include "ButtonBar/TRVAnchoredButton.h"
#include "Widgets/Views/TRVNSView_Extension.h"

TRVAnchoredPopUpButton::TRVAnchoredPopUpButton(QWidget* parent)
    : PopUpButton(parent)
{
}

void TRVAnchoredPopUpButton::encodeWithCoder(KeyedArchiver& coder) const
{
    TRVAnchoredButton::encodeBarControlWithCoder(*this, coder);
}

KeyedObject TRVAnchoredPopUpButton::initWithCoder(KeyedUnarchiver& coder)
{
    auto button = std::make_shared<TRVAnchoredPopUpButton>();
    // The helper fills the button and hands back the inset, which is stored here.
    button->m_topAndLeftInset = TRVAnchoredButton::decodeBarControlWithCoder(*button, coder);
    return button;
}

std::shared_ptr<Cell> TRVAnchoredPopUpButton::cellClass() const
{
    return std::make_shared<TRVAnchoredPopUpButtonCell>();
}

std::shared_ptr<TRVAnchoredPopUpButtonCell> TRVAnchoredPopUpButton::anchoredCell() const
{
    // Null when the current cell is of another class, so check before use.
    return std::dynamic_pointer_cast<TRVAnchoredPopUpButtonCell>(cell());
}

QRect TRVAnchoredPopUpButton::frame() const
{
    // The height is fixed, whatever the widget's real one.
    return QRect(geometry().topLeft(), QSize(width(), 24));
}

void TRVAnchoredPopUpButton::mousePressEvent(QMouseEvent* event)
{
    // Raised first, so the button is already in front while the inherited handler runs.
    TRVNSViewExtension::bwBringToFront(this);
    PopUpButton::mousePressEvent(event);
}
