#include "ButtonBar/TRVAnchoredPopUpButton.h"

#include "ButtonBar/TRVAnchoredButtonBar.h"
#include "Widgets/Views/TRVNSView_Extension.h"

TRVAnchoredPopUpButton::TRVAnchoredPopUpButton(QWidget* parent)
    : PopUpButton(parent)
    , m_topAndLeftInset(TRVAnchoredButtonBar::wasBorderedBar() ? QPointF(0, 0) : QPointF(1, 1))
{
}

std::shared_ptr<Cell> TRVAnchoredPopUpButton::cellClass() const
{
    return std::make_shared<TRVAnchoredPopUpButtonCell>();
}

std::shared_ptr<TRVAnchoredPopUpButtonCell> TRVAnchoredPopUpButton::anchoredCell() const
{
    return std::dynamic_pointer_cast<TRVAnchoredPopUpButtonCell>(cell());
}

QRect TRVAnchoredPopUpButton::frame() const
{
    return QRect(geometry().topLeft(), QSize(width(), 24));
}

void TRVAnchoredPopUpButton::mousePressEvent(QMouseEvent* event)
{
    TRVNSViewExtension::bwBringToFront(this);
    PopUpButton::mousePressEvent(event);
}
