#include "Controls/PopUpButton.h"

#include <QMenu>
#include <QStyle>
#include <QStyleOptionComboBox>

PopUpButton::PopUpButton(QWidget* parent)
    : Control(parent)
{
}

PopUpButton::~PopUpButton()
{
    delete m_menu;
}

std::shared_ptr<PopUpButtonCell> PopUpButton::popUpButtonCell() const
{
    return std::dynamic_pointer_cast<PopUpButtonCell>(cell());
}

std::shared_ptr<Cell> PopUpButton::cellClass() const
{
    return std::make_shared<PopUpButtonCell>();
}

bool PopUpButton::startTracking(QPointF)
{
    const std::shared_ptr<PopUpButtonCell> popUpCell = popUpButtonCell();
    if (!popUpCell || m_menu)
        return false;
    m_menu = new QMenu(this);
    // A pull-down's first item is its title, not a choice.
    for (int i = popUpCell->pullsDown() ? 1 : 0; i < popUpCell->numberOfItems(); ++i) {
        const PopUpButtonCell::MenuItem& item = popUpCell->itemAtIndex(i);
        if (item.isSeparatorItem) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(item.title);
        if (!item.image.isNull())
            action->setIcon(QIcon(QPixmap::fromImage(item.image)));
        action->setData(item.representedObject);
        action->setEnabled(item.isEnabled);
        action->setCheckable(!popUpCell->pullsDown());
        action->setChecked(i == popUpCell->indexOfSelectedItem());
        connect(action, &QAction::triggered, this, [this, i] { onItemChosen(i); });
    }
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        cell()->setHighlighted(false);
        update();
        m_menu->deleteLater();
    });
    const QSize menuSize = m_menu->sizeHint();
    QPoint origin;
    switch (popUpCell->preferredEdge()) {
    case PopUpButtonCell::MinXEdge: origin = QPoint(-menuSize.width(), 0); break;
    case PopUpButtonCell::MaxXEdge: origin = QPoint(width(), 0); break;
    case PopUpButtonCell::MinYEdge: origin = QPoint(0, -menuSize.height()); break;
    case PopUpButtonCell::MaxYEdge: origin = QPoint(0, height()); break;
    }
    m_menu->popup(mapToGlobal(origin));
    return true;
}

bool PopUpButton::performClick(QPointF)
{
    return false;   // the chosen item sends the action
}

void PopUpButton::onItemChosen(int index)
{
    const std::shared_ptr<PopUpButtonCell> popUpCell = popUpButtonCell();
    if (!popUpCell->pullsDown())
        popUpCell->selectItemAtIndex(index);
    update();
    sendAction();
}

QSize PopUpButton::sizeHint() const
{
    const std::shared_ptr<PopUpButtonCell> popUpCell = popUpButtonCell();
    QStyleOptionComboBox option;
    option.initFrom(this);
    const QFontMetrics metrics(cell()->font());
    int textWidth = 0;
    for (const QString& title : popUpCell->itemTitles())
        textWidth = std::max(textWidth, metrics.horizontalAdvance(title));
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(textWidth, metrics.height()), this);
}
