#include "Controls/PopUpButton.h"

#include "Bindings/BindingMarker.h"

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

const KeyValueTable& PopUpButton::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<PopUpButton>(KeyValueCoding::classKeyValueTable())
        .key(contentBinding, &PopUpButton::content, &PopUpButton::setContent)
        .key(contentObjectsBinding, &PopUpButton::contentObjects, &PopUpButton::setContentObjects)
        .key(contentValuesBinding, &PopUpButton::contentValues, &PopUpButton::setContentValues)
        .key(selectedIndexBinding, &PopUpButton::selectedIndex, &PopUpButton::setSelectedIndex)
        .build();
    return table;
}

const ExposedBindings& PopUpButton::classExposedBindings()
{
    static const ExposedBindings exposed(
        TRVBindable::classExposedBindings(),
        {contentBinding, contentObjectsBinding, contentValuesBinding, selectedIndexBinding});
    return exposed;
}

void PopUpButton::bind(const QString& binding, const QVariant& observedObject, const QString& keyPath,
                       const TRVBindingInfo& options)
{
    m_bindings.bind(binding, observedObject, keyPath, options);
}

void PopUpButton::unbind(const QString& binding)
{
    m_bindings.unbind(binding);
}

std::optional<TRVBindingInfo> PopUpButton::infoForBinding(const QString& binding) const
{
    return m_bindings.infoForBinding(binding);
}

namespace {

QVariantList listOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return value.toList();
    return {};
}

} // namespace

void PopUpButton::setContent(const QVariant& content)
{
    m_content = listOf(content);
    rebuildItems();
}

void PopUpButton::setContentObjects(const QVariant& objects)
{
    m_contentObjects = listOf(objects);
    rebuildItems();
}

void PopUpButton::setContentValues(const QVariant& values)
{
    m_contentValues = listOf(values);
    rebuildItems();
}

int PopUpButton::selectedIndex() const
{
    return popUpButtonCell()->indexOfSelectedItem();
}

void PopUpButton::setSelectedIndex(const QVariant& index)
{
    bool isNumber = false;
    const int number = BindingMarkers::isMarker(index) ? -1 : index.toInt(&isNumber);
    m_selectedIndex = isNumber ? number : -1;
    popUpButtonCell()->selectItemAtIndex(*m_selectedIndex);
    update();
}

void PopUpButton::rebuildItems()
{
    const std::shared_ptr<PopUpButtonCell> popUpCell = popUpButtonCell();
    // The first list given decides how many items there are; the others fill in what they have.
    const std::optional<QVariantList>& counted =
        m_content ? m_content : (m_contentObjects ? m_contentObjects : m_contentValues);
    const auto at = [](const std::optional<QVariantList>& list, qsizetype index) -> std::optional<QVariant> {
        if (list && index < list->size())
            return list->at(index);
        return std::nullopt;
    };
    const int previous = popUpCell->indexOfSelectedItem();
    popUpCell->removeAllItems();
    for (qsizetype index = 0; counted && index < counted->size(); ++index) {
        const QVariant object = at(m_contentObjects, index).value_or(at(m_content, index).value_or(counted->at(index)));
        const QVariant shown = at(m_contentValues, index).value_or(at(m_content, index).value_or(object));
        PopUpButtonCell::MenuItem item;
        item.title = KeyValue::description(shown);
        item.representedObject = object;
        popUpCell->addItem(item);
    }
    popUpCell->selectItemAtIndex(m_selectedIndex.value_or(previous >= 0 ? previous : 0));
    updateGeometry();
    update();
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
    QAction* selectedAction = nullptr;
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
        if (i == popUpCell->indexOfSelectedItem())
            selectedAction = action;
    }
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        cell()->setHighlighted(false);
        update();
        m_menu->deleteLater();
    });
    // A pop-up opens with its selected item over the button; a pull-down at its preferred edge.
    if (!popUpCell->pullsDown()) {
        m_menu->setMinimumWidth(width());
        m_menu->popup(mapToGlobal(QPoint(0, 0)), selectedAction);
        return true;
    }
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
    if (!popUpCell->pullsDown()) {
        willChangeValueForKey(selectedIndexBinding);
        popUpCell->selectItemAtIndex(index);
        if (m_selectedIndex)
            m_selectedIndex = index;
        didChangeValueForKey(selectedIndexBinding);
        m_bindings.setBoundValue(index, selectedIndexBinding);
    }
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
