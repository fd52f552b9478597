/*
 * Keeps a tree of titled nodes, archives it and reports its changes. A change made through
 * setTitle or the announcing add, insert and remove methods is stored first, then goes to
 * announceChange, which climbs the weak parent links to the root, calls its delegate and posts a
 * notification. The identifier, icon and child list are read and written under m_lock, which is
 * released before announcing, so listeners may query the node. After setChildren or decoding,
 * setParentForTree has to run before changes deeper down can reach the root's delegate.
 */
#include "SourceList/TRVOutlineSourceListItem.h"

#include "TRVRange.h"

#include "Controls/Cell.h"
#include "KeyValueCoding/PlatformException.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "NotificationCenter/NotificationCenter.h"

namespace {

const QString titleKey = QStringLiteral("title");
const QString identifierKey = QStringLiteral("identifier");
const QString iconKey = QStringLiteral("icon");
const QString childrenKey = QStringLiteral("children");
const QString badgeValueKey = QStringLiteral("badgeValue");
const QString parentKey = QStringLiteral("parent");

// Takes the number of valid indexes and prints the last of them: index 3 with a count of 3 reads
// "index 3 beyond bounds [0 .. 2]", and a count of 0 gives [0 .. -1].
[[noreturn]] void raiseRange(const char* operation, qsizetype index, qsizetype count)
{
    throw PlatformException(PlatformException::rangeName,
                            QStringLiteral("-[TRVOutlineSourceListItem %1]: index %2 beyond bounds [0 .. %3]")
                                .arg(QLatin1String(operation))
                                .arg(index)
                                .arg(count - 1));
}

} // namespace

// The three default handlers do nothing, so a delegate overrides only the ones it names in
// implementedOperations().
void TRVOutlineSourceListItemDelegate::outlineSourceListItemAttributesChanged(TRVOutlineSourceListItem* item)
{
    Q_UNUSED(item)
}

void TRVOutlineSourceListItemDelegate::outlineSourceListItemDidAddEntryAtIndex(
    TRVOutlineSourceListItem* parent, const std::shared_ptr<TRVOutlineSourceListItem>& entry, qsizetype index)
{
    Q_UNUSED(parent)
    Q_UNUSED(entry)
    Q_UNUSED(index)
}

void TRVOutlineSourceListItemDelegate::outlineSourceListItemDidRemoveEntryAtIndex(
    TRVOutlineSourceListItem* parent, const std::shared_ptr<TRVOutlineSourceListItem>& entry, qsizetype index)
{
    Q_UNUSED(parent)
    Q_UNUSED(entry)
    Q_UNUSED(index)
}

TRVOutlineSourceListItem::TRVOutlineSourceListItem()
{
    registerArchiveClass();
}

TRVOutlineSourceListItem::TRVOutlineSourceListItem(const QString& title)
    : TRVOutlineSourceListItem()
{
    // Already posts the attribute notification, while the node has neither a delegate nor a parent
    // and no shared_ptr owns it yet.
    setTitle(title);
}

TRVOutlineSourceListItem::TRVOutlineSourceListItem(const QString& title, const QString& identifier)
    : TRVOutlineSourceListItem(title)
{
    setIdentifier(identifier);
}

void TRVOutlineSourceListItem::setTitle(const QString& title)
{
    // Stored before announcing, so a listener that reads title() gets the new one. An equal title
    // is announced as well.
    m_title = title;
    announceChange(TRVOutlineSourceListItemDelegate::AttributesChanged,
                   TRVOutlineSourceListItemAttributesChangedEntryNotification, nullptr, 0);
}

QString TRVOutlineSourceListItem::identifier() const
{
    std::lock_guard locker(m_lock);
    return m_identifier;
}

// Announces nothing and accepts an identifier that a sibling already has; childWithIdentifier then
// finds the later sibling.
void TRVOutlineSourceListItem::setIdentifier(const QString& identifier)
{
    std::lock_guard locker(m_lock);
    m_identifier = identifier;
}

QImage TRVOutlineSourceListItem::icon() const
{
    std::lock_guard locker(m_lock);
    return m_icon;
}

void TRVOutlineSourceListItem::setIcon(const QImage& icon)
{
    std::lock_guard locker(m_lock);
    m_icon = icon;
}

TRVOutlineSourceListItem::ItemList TRVOutlineSourceListItem::children() const
{
    std::lock_guard locker(m_lock);
    return m_children.value_or(ItemList());
}

void TRVOutlineSourceListItem::setChildren(const ItemList& children)
{
    std::lock_guard locker(m_lock);
    // Even an empty argument makes the list present, so it is archived as an empty list instead of
    // null.
    m_children = children;
}

bool TRVOutlineSourceListItem::hasChildren() const
{
    return countOfChildren() > 0;
}

// Each round takes the first queued node, climbs while its direct parent is also queued, and keeps
// the node it ends on unless the cover already holds it or an ancestor. For (A1, A, A2) with A the
// parent of both, A1 climbs to A, A enters the cover and leaves the queue, and A2 is then dropped
// as a descendant of A, which gives (A). The nodes must not be null.
TRVOutlineSourceListItem::ItemList TRVOutlineSourceListItem::minimumNodeCoverFromNodesInArray(const ItemList& nodes)
{
    using TRVNSArrayExtension::containsObjectIdenticalTo;
    ItemList queue = nodes;
    ItemList cover;
    const auto removeIdentical = [&queue](const std::shared_ptr<TRVOutlineSourceListItem>& node) {
        queue.removeIf([&node](const auto& element) { return element == node; });
    };
    while (!queue.isEmpty()) {
        std::shared_ptr<TRVOutlineSourceListItem> node = queue.takeFirst();
        for (auto parent = node->parent(); parent && containsObjectIdenticalTo(queue, parent); parent = node->parent()) {
            removeIdentical(node);
            node = parent;
        }
        if (!node->isDescendantOfNodeInArray(cover))
            cover.append(node);
        removeIdentical(node);
    }
    return cover;
}

void TRVOutlineSourceListItem::encodeWithCoder(KeyedArchiver& coder) const
{
    // A null string is archived as an invalid QVariant, while an empty but non-null one stays a
    // string.
    coder.encodeObjectForKey(m_title.isNull() ? QVariant() : QVariant(m_title), titleKey);
    const QString ownIdentifier = identifier();
    coder.encodeObjectForKey(ownIdentifier.isNull() ? QVariant() : QVariant(ownIdentifier), identifierKey);
    const QImage ownIcon = icon();
    coder.encodeObjectForKey(ownIcon.isNull() ? QVariant() : QVariant(Cell::archivedImageData(ownIcon)), iconKey);
    std::optional<ItemList> ownChildren;
    {
        std::lock_guard locker(m_lock);
        // Copied so that the lock is not held while the children are encoded.
        ownChildren = m_children;
    }
    if (ownChildren)
        coder.encodeObjectsForKey(*ownChildren, childrenKey);
    else
        coder.encodeObjectForKey(QVariant(), childrenKey);
    coder.encodeInt64ForKey(m_badgeValue, badgeValueKey);
}

KeyedObject TRVOutlineSourceListItem::initWithCoder(KeyedUnarchiver& coder)
{
    auto item = std::make_shared<TRVOutlineSourceListItem>();
    item->setTitle(coder.decodeStringForKey(titleKey));
    item->setIdentifier(coder.decodeStringForKey(identifierKey));
    item->setIcon(Cell::imageFromArchivedData(coder.decodeDataForKey(iconKey)));
    // A null entry, written for a node whose list was absent, skips setChildren and leaves the
    // list absent here too.
    if (coder.containsValueForKey(childrenKey) && coder.decodeObjectForKey(childrenKey).isValid())
        item->setChildren(coder.decodeObjectsOfClassForKey<TRVOutlineSourceListItem>(childrenKey));
    item->setBadgeValue(coder.decodeInt64ForKey(badgeValueKey));
    return item;
}

void TRVOutlineSourceListItem::registerArchiveClass()
{
    static std::once_flag registered;
    // Constructors come through here for each node, but call_once registers the class once, even
    // with several threads creating nodes.
    std::call_once(registered, [] {
        ClassRegistry::shared().registerClass({archiveName(), {}, {archiveName(), QStringLiteral("NSObject")},
                                               [] { return KeyedObject(std::make_shared<TRVOutlineSourceListItem>()); },
                                               &TRVOutlineSourceListItem::initWithCoder});
    });
}

std::shared_ptr<TRVOutlineSourceListItem> TRVOutlineSourceListItem::makeEmptyItem() const
{
    return std::make_shared<TRVOutlineSourceListItem>();
}

std::shared_ptr<TRVOutlineSourceListItem> TRVOutlineSourceListItem::copy() const
{
    std::shared_ptr<TRVOutlineSourceListItem> item = makeEmptyItem();
    item->setTitle(m_title);
    item->setIdentifier(identifier());
    item->setIcon(icon());
    item->setBadgeValue(m_badgeValue);
    // Set last: the setTitle above then finds no delegate on the parentless copy and only posts
    // its notification.
    item->m_delegate = m_delegate;
    return item;
}

TRVOutlineSourceListItem* TRVOutlineSourceListItem::rootObject()
{
    TRVOutlineSourceListItem* node = this;
    for (auto parent = node->parent(); parent; parent = node->parent())
        node = parent.get();
    return node;
}

qsizetype TRVOutlineSourceListItem::countOfChildren() const
{
    std::lock_guard locker(m_lock);
    return m_children ? m_children->size() : 0;
}

TRVOutlineSourceListItem::ItemList TRVOutlineSourceListItem::childEnumerator()
{
    std::lock_guard locker(m_lock);
    // Makes an absent list present, so a node once enumerated archives an empty list rather than
    // null.
    if (!m_children)
        m_children.emplace();
    return *m_children;
}

std::shared_ptr<TRVOutlineSourceListItem> TRVOutlineSourceListItem::childAtIndex(qsizetype index) const
{
    const ItemList ownChildren = children();
    if (index < 0 || index >= ownChildren.size())
        raiseRange("childAtIndex:", index, ownChildren.size());
    return ownChildren.at(index);
}

qsizetype TRVOutlineSourceListItem::indexOfChild(const TRVOutlineSourceListItem* child) const
{
    const ItemList ownChildren = children();
    for (qsizetype index = 0; index < ownChildren.size(); ++index) {
        if (ownChildren.at(index).get() == child)
            return index;
    }
    return TRVNotFound;
}

std::shared_ptr<TRVOutlineSourceListItem> TRVOutlineSourceListItem::childWithIdentifier(const QString& identifier) const
{
    const ItemList ownChildren = children();
    // Walks backwards over a copy, so of two children with the same identifier the later one wins.
    // QString treats null and empty as equal, so an empty identifier matches children that never
    // got one.
    for (auto child = ownChildren.crbegin(); child != ownChildren.crend(); ++child) {
        if ((*child)->identifier() == identifier)
            return *child;
    }
    return nullptr;
}

void TRVOutlineSourceListItem::silentAddChild(const std::shared_ptr<TRVOutlineSourceListItem>& child)
{
    silentInsertChildAtIndex(child, countOfChildren());
}

void TRVOutlineSourceListItem::addChild(const std::shared_ptr<TRVOutlineSourceListItem>& child)
{
    silentAddChild(child);
    announceChange(TRVOutlineSourceListItemDelegate::DidAddEntry, TRVOutlineSourceListItemDidAddEntryNotification,
                   child, countOfChildren() - 1);
}

void TRVOutlineSourceListItem::silentInsertChildAtIndex(const std::shared_ptr<TRVOutlineSourceListItem>& child,
                                                        qsizetype index)
{
    Q_ASSERT(child);
    {
        std::lock_guard locker(m_lock);
        // Counted directly because countOfChildren() would lock the non-recursive m_lock a second
        // time.
        const qsizetype count = m_children ? m_children->size() : 0;
        // The count itself is a valid position, meaning append, hence count + 1: with 3 children,
        // index 5 reports [0 .. 3]. Checking before emplace() leaves an absent list absent on
        // failure.
        if (index < 0 || index > count)
            raiseRange("insertChild:atIndex:", index, count + 1);
        if (!m_children)
            m_children.emplace();
        m_children->insert(index, child);
    }
    // weak_from_this() is empty unless a shared_ptr owns this node; the child would then read as
    // having no parent.
    child->m_parent = weak_from_this();
}

void TRVOutlineSourceListItem::insertChildAtIndex(const std::shared_ptr<TRVOutlineSourceListItem>& child,
                                                  qsizetype index)
{
    silentInsertChildAtIndex(child, index);
    announceChange(TRVOutlineSourceListItemDelegate::DidAddEntry, TRVOutlineSourceListItemDidAddEntryNotification,
                   child, index);
}

void TRVOutlineSourceListItem::removeChildAtIndex(qsizetype index)
{
    // Declared outside the locked block so that the removed node stays alive until the delegate
    // and the observers have been told.
    std::shared_ptr<TRVOutlineSourceListItem> child;
    {
        std::lock_guard locker(m_lock);
        const qsizetype count = m_children ? m_children->size() : 0;
        if (index < 0 || index >= count)
            raiseRange("removeChildAtIndex:", index, count);
        child = m_children->takeAt(index);
    }
    announceChange(TRVOutlineSourceListItemDelegate::DidRemoveEntry,
                   TRVOutlineSourceListItemDidRemoveEntryNotification, child, index);
}

void TRVOutlineSourceListItem::removeChild(const TRVOutlineSourceListItem* child)
{
    const qsizetype index = indexOfChild(child);
    if (index != TRVNotFound)
        removeChildAtIndex(index);
}

void TRVOutlineSourceListItem::removeChildren(const ItemList& children)
{
    for (const std::shared_ptr<TRVOutlineSourceListItem>& child : children)
        removeChild(child.get());
}

void TRVOutlineSourceListItem::removeAllChildren()
{
    // children() hands over a copy, so the removals do not shift the list being walked.
    removeChildren(children());
}

void TRVOutlineSourceListItem::setParentForTree()
{
    // This node's own parent link is left alone. The recursion ends at nodes without children, so
    // no node may lie below itself.
    for (const std::shared_ptr<TRVOutlineSourceListItem>& child : children()) {
        child->m_parent = weak_from_this();
        child->setParentForTree();
    }
}

bool TRVOutlineSourceListItem::isDescendantOfNode(const TRVOutlineSourceListItem* node) const
{
    if (node == this)
        return true;
    for (auto ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        if (ancestor.get() == node)
            return true;
    }
    return false;
}

bool TRVOutlineSourceListItem::isDescendantOfNodeInArray(const ItemList& nodes) const
{
    return std::any_of(nodes.cbegin(), nodes.cend(), [this](const auto& node) { return isDescendantOfNode(node.get()); });
}

std::shared_ptr<TRVOutlineSourceListItemDelegate> TRVOutlineSourceListItem::rootDelegate()
{
    return rootObject()->delegate();
}

void TRVOutlineSourceListItem::announceChange(TRVOutlineSourceListItemDelegate::Operation operation,
                                              const QString& notificationName,
                                              const std::shared_ptr<TRVOutlineSourceListItem>& child, qsizetype index)
{
    // The shared_ptr keeps the delegate alive through the call. The default
    // implementedOperations() is empty, so a delegate that does not override it is not called
    // here.
    if (const auto delegate = rootDelegate(); delegate && delegate->implementedOperations().testFlag(operation)) {
        switch (operation) {
        case TRVOutlineSourceListItemDelegate::AttributesChanged:
            delegate->outlineSourceListItemAttributesChanged(this);
            break;
        case TRVOutlineSourceListItemDelegate::DidAddEntry:
            delegate->outlineSourceListItemDidAddEntryAtIndex(this, child, index);
            break;
        case TRVOutlineSourceListItemDelegate::DidRemoveEntry:
            delegate->outlineSourceListItemDidRemoveEntryAtIndex(this, child, index);
            break;
        }
    }
    // A null child marks an attribute change, whose notification carries the node itself and no
    // user info.
    if (!child) {
        NotificationCenter::defaultCenter().postNotification(notificationName, this);
        return;
    }
    QVariantMap userInfo;
    // The notification's object is the child, so observers learn the parent from here; the entry
    // is left out when no shared_ptr owns this node.
    if (const auto self = weak_from_this().lock())
        userInfo.insert(parentKey, keyedObjectVariant(self));
    NotificationCenter::defaultCenter().postNotification(notificationName, child.get(), userInfo);
}
