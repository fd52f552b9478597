#include "Controls/PopUpButtonCell.h"

#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

namespace {

const QString pullsDownKey = QStringLiteral("NSPullDown");
const QString preferredEdgeKey = QStringLiteral("NSPreferredEdge");
const QString itemsKey = QStringLiteral("NSMenuItems");
const QString selectedIndexKey = QStringLiteral("NSSelectedIndex");
const QString itemTitleKey = QStringLiteral("NSTitle");
const QString itemImageKey = QStringLiteral("NSImage");
const QString itemRepresentedObjectKey = QStringLiteral("NSRepresentedObject");
const QString itemTagKey = QStringLiteral("NSTag");
const QString itemEnabledKey = QStringLiteral("NSIsDisabled");
const QString itemSeparatorKey = QStringLiteral("NSIsSeparator");

} // namespace

PopUpButtonCell::PopUpButtonCell()
{
    setButtonType(MomentaryPushInButton);
}

const PopUpButtonCell::MenuItem& PopUpButtonCell::itemAtIndex(int index) const
{
    Q_ASSERT(index >= 0 && index < numberOfItems());
    return m_items[index];
}

void PopUpButtonCell::addItemWithTitle(const QString& title, const QVariant& representedObject)
{
    // Like the platform's menu, a pop-up holds one item of each title.
    const int existing = indexOfItemWithTitle(title);
    if (existing >= 0)
        removeItemAtIndex(existing);
    MenuItem item;
    item.title = title;
    item.representedObject = representedObject;
    addItem(item);
}

void PopUpButtonCell::addItem(const MenuItem& item)
{
    insertItemAtIndex(item, numberOfItems());
}

void PopUpButtonCell::insertItemAtIndex(const MenuItem& item, int index)
{
    index = std::clamp(index, 0, numberOfItems());
    m_items.insert(index, item);
    if (m_selectedIndex >= index)
        ++m_selectedIndex;
    else if (m_selectedIndex < 0 && !m_pullsDown && !item.isSeparatorItem)
        m_selectedIndex = index;
}

void PopUpButtonCell::removeItemAtIndex(int index)
{
    if (index < 0 || index >= numberOfItems())
        return;
    m_items.removeAt(index);
    if (m_selectedIndex == index)
        m_selectedIndex = m_items.isEmpty() ? -1 : std::min(index, numberOfItems() - 1);
    else if (m_selectedIndex > index)
        --m_selectedIndex;
}

void PopUpButtonCell::removeAllItems()
{
    m_items.clear();
    m_selectedIndex = -1;
}

QStringList PopUpButtonCell::itemTitles() const
{
    QStringList titles;
    for (const MenuItem& item : m_items)
        titles.append(item.title);
    return titles;
}

int PopUpButtonCell::indexOfItemWithTitle(const QString& title) const
{
    return int(itemTitles().indexOf(title));
}

int PopUpButtonCell::indexOfItemWithTag(int tag) const
{
    for (int i = 0; i < numberOfItems(); ++i) {
        if (m_items[i].tag == tag)
            return i;
    }
    return -1;
}

int PopUpButtonCell::indexOfItemWithRepresentedObject(const QVariant& object) const
{
    for (int i = 0; i < numberOfItems(); ++i) {
        if (m_items[i].representedObject == object)
            return i;
    }
    return -1;
}

void PopUpButtonCell::selectItemAtIndex(int index)
{
    m_selectedIndex = index >= 0 && index < numberOfItems() ? index : -1;
}

bool PopUpButtonCell::selectItemWithTitle(const QString& title)
{
    const int index = indexOfItemWithTitle(title);
    selectItemAtIndex(index);
    return index >= 0;
}

QString PopUpButtonCell::titleOfSelectedItem() const
{
    const MenuItem* item = selectedItem();
    return item ? item->title : QString();
}

const PopUpButtonCell::MenuItem* PopUpButtonCell::selectedItem() const
{
    return m_selectedIndex >= 0 ? &m_items[m_selectedIndex] : nullptr;
}

QString PopUpButtonCell::displayedTitle() const
{
    if (m_pullsDown)
        return m_items.isEmpty() ? title() : m_items.first().title;
    return titleOfSelectedItem();
}

namespace {

// A pressed pop-up is a sunken combo box with its arrow active, bezel and label alike: the style
// shifts the label of a sunken box.
void initComboOption(QStyleOptionComboBox& option, const QWidget* controlView, bool isPressed)
{
    option.editable = false;
    option.frame = true;
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    if (controlView && controlView->hasFocus())
        option.state |= QStyle::State_Selected;
    option.iconSize = QSize(16, 16);
    if (isPressed) {
        option.state |= QStyle::State_Sunken | QStyle::State_On;
        option.activeSubControls = QStyle::SC_ComboBoxArrow;
    }
}

} // namespace

void PopUpButtonCell::drawWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const
{
    drawBorderAndBackgroundWithFrame(painter, cellFrame, controlView);
    drawInteriorWithFrame(painter, cellFrame, controlView);
}

void PopUpButtonCell::drawBorderAndBackgroundWithFrame(QPainter& painter, const QRectF& cellFrame,
                                                       QWidget* controlView) const
{
    QStyleOptionComboBox option;
    initStyleOption(option, cellFrame, controlView);
    initComboOption(option, controlView, isHighlighted());
    painter.save();
    painter.setPen(option.palette.color(QPalette::Text));
    styleFor(controlView)->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, controlView);
    painter.restore();
}

void PopUpButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const
{
    drawTitle(painter, displayedTitle(), cellFrame, controlView);
}

QRectF PopUpButtonCell::drawTitle(QPainter& painter, const QString& title, const QRectF& frame, QWidget* controlView) const
{
    QStyleOptionComboBox option;
    initStyleOption(option, frame, controlView);
    initComboOption(option, controlView, isHighlighted());
    option.currentText = title;
    const MenuItem* item = m_pullsDown ? (m_items.isEmpty() ? nullptr : &m_items.first()) : selectedItem();
    if (item && !item->image.isNull())
        option.currentIcon = QIcon(QPixmap::fromImage(item->image));
    painter.save();
    painter.setFont(font());
    painter.setPen(option.palette.color(QPalette::Text));
    styleFor(controlView)->drawControl(QStyle::CE_ComboBoxLabel, &option, &painter, controlView);
    painter.restore();
    return titleRectForBounds(frame);
}

QRectF PopUpButtonCell::titleRectForBounds(const QRectF& bounds) const
{
    QStyleOptionComboBox option;
    initStyleOption(option, bounds, controlView());
    initComboOption(option, controlView(), false);
    return styleFor(nullptr)->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, controlView());
}

void PopUpButtonCell::encodeWithCoder(KeyedArchiver& coder) const
{
    ButtonCell::encodeWithCoder(coder);
    coder.encodeBoolForKey(m_pullsDown, pullsDownKey);
    coder.encodeIntForKey(m_preferredEdge, preferredEdgeKey);
    coder.encodeIntForKey(m_selectedIndex, selectedIndexKey);
    QVariantList items;
    for (const MenuItem& item : m_items) {
        QVariantMap entry {{itemTitleKey, item.title}, {itemTagKey, item.tag}};
        if (!item.isEnabled)
            entry.insert(itemEnabledKey, true);
        if (item.isSeparatorItem)
            entry.insert(itemSeparatorKey, true);
        if (item.representedObject.isValid())
            entry.insert(itemRepresentedObjectKey, item.representedObject);
        if (!item.image.isNull())
            entry.insert(itemImageKey, archivedImageData(item.image));
        items.append(entry);
    }
    coder.encodeObjectForKey(items, itemsKey);
}

KeyedObject PopUpButtonCell::initWithCoder(KeyedUnarchiver& coder)
{
    auto cell = std::make_shared<PopUpButtonCell>();
    cell->decodeButtonState(coder);
    cell->m_pullsDown = coder.decodeBoolForKey(pullsDownKey);
    cell->m_preferredEdge = RectEdge(std::clamp(decodeIntOr(coder, preferredEdgeKey, MaxYEdge), 0, 3));
    for (const QVariant& value : coder.decodeArrayForKey(itemsKey)) {
        const QVariantMap entry = value.toMap();
        MenuItem item;
        item.title = entry.value(itemTitleKey).toString();
        item.tag = entry.value(itemTagKey).toInt();
        item.isEnabled = !entry.value(itemEnabledKey).toBool();
        item.isSeparatorItem = entry.value(itemSeparatorKey).toBool();
        item.representedObject = entry.value(itemRepresentedObjectKey);
        item.image = imageFromArchivedData(entry.value(itemImageKey).toByteArray());
        cell->m_items.append(item);
    }
    cell->selectItemAtIndex(decodeIntOr(coder, selectedIndexKey, -1));
    return cell;
}
