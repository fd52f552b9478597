/*
 * Connects a button widget to its cell: the cell keeps the type, state and title, while the widget
 * turns clicks into state changes and asks the style for a preferred size.
 */
#include "Controls/Button.h"

#include <QStyle>
#include <QStyleOptionButton>

Button::Button(QWidget* parent)
    : Control(parent)
{
}

std::shared_ptr<ButtonCell> Button::buttonCell() const
{
    return std::dynamic_pointer_cast<ButtonCell>(cell());
}

std::shared_ptr<Cell> Button::cellClass() const
{
    return std::make_shared<ButtonCell>();
}

bool Button::performClick(QPointF)
{
    const std::shared_ptr<ButtonCell> buttonCell = this->buttonCell();
    // A radio button is only turned on here, so a second click leaves it on instead of moving to
    // off.
    if (buttonCell && buttonCell->buttonType() == ButtonCell::RadioButton)
        buttonCell->setState(Cell::OnState);
    else if (buttonCell && buttonCell->changesStateOnClick())
        buttonCell->setState(buttonCell->nextState());
    update();
    return true;
}

QSize Button::sizeHint() const
{
    const std::shared_ptr<ButtonCell> buttonCell = this->buttonCell();
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = buttonCell ? buttonCell->displayedTitle() : QString();
    const QFontMetrics metrics(cell()->font());
    option.fontMetrics = metrics;
    QSize contents = metrics.size(Qt::TextShowMnemonic, option.text);
    // The style adds its own margins or indicator to the bare text size, so the contents type must
    // match the button type.
    QStyle::ContentsType type = QStyle::CT_PushButton;
    if (buttonCell && buttonCell->buttonType() == ButtonCell::SwitchButton)
        type = QStyle::CT_CheckBox;
    else if (buttonCell && buttonCell->buttonType() == ButtonCell::RadioButton)
        type = QStyle::CT_RadioButton;
    return style()->sizeFromContents(type, &option, contents, this);
}
