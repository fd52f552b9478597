#pragma once

#include "TRVNSArray_Extension.h"

#include "KeyedArchiver/KeyedCoding.h"

#include <QFlags>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

class TRVOutlineSourceListItem;

// Hears of every change in a tree of source list items. Only the root's delegate is asked, and
// only for the operations implementedOperations() names.
class TRVOutlineSourceListItemDelegate
{
public:
    enum Operation {
        AttributesChanged = 0x1,
        DidAddEntry = 0x2,
        DidRemoveEntry = 0x4,
    };
    Q_DECLARE_FLAGS(Operations, Operation)

    virtual ~TRVOutlineSourceListItemDelegate() = default;

    virtual Operations implementedOperations() const { return {}; }

    // The item whose title changed.
    virtual void outlineSourceListItemAttributesChanged(TRVOutlineSourceListItem* item);
    virtual void outlineSourceListItemDidAddEntryAtIndex(TRVOutlineSourceListItem* parent,
                                                         const std::shared_ptr<TRVOutlineSourceListItem>& entry,
                                                         qsizetype index);
    // The entry is no longer among the parent's children; index is where it was.
    virtual void outlineSourceListItemDidRemoveEntryAtIndex(TRVOutlineSourceListItem* parent,
                                                            const std::shared_ptr<TRVOutlineSourceListItem>& entry,
                                                            qsizetype index);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TRVOutlineSourceListItemDelegate::Operations)

// Posted on the default notification centre: object the new or removed child, user info "parent"
// the parent (a KeyedObject); the attribute notification's object is the retitled item.
inline const QString TRVOutlineSourceListItemDidAddEntryNotification =
    QStringLiteral("TRVOutlineSourceListItemDidAddEntryNotification");
inline const QString TRVOutlineSourceListItemDidRemoveEntryNotification =
    QStringLiteral("TRVOutlineSourceListItemDidRemoveEntryNotification");
inline const QString TRVOutlineSourceListItemAttributesChangedEntryNotification =
    QStringLiteral("TRVOutlineSourceListItemAttributesChangedEntryNotification");

// A ready-made node for a source list: a title, an optional identifier, icon and badge number, an
// ordered list of children and a link to the parent. Items live in std::shared_ptr (make_shared):
// a parent owns its children, while the parent and delegate links are weak, so a node that
// outlives its former parent reads as having none. Additions, removals and title changes anywhere
// in a tree reach the root's delegate and the default notification centre; a node being destroyed
// announces nothing. Trees belong to the main thread; only the identifier, icon and children
// accessors are safe to use from other threads.
class TRVOutlineSourceListItem : public KeyedCoding, public std::enable_shared_from_this<TRVOutlineSourceListItem>
{
public:
    using ItemList = QList<std::shared_ptr<TRVOutlineSourceListItem>>;

    static QString archiveName() { return QStringLiteral("TRVOutlineSourceListItem"); }

    TRVOutlineSourceListItem();
    explicit TRVOutlineSourceListItem(const QString& title);
    TRVOutlineSourceListItem(const QString& title, const QString& identifier);
    TRVOutlineSourceListItem(const TRVOutlineSourceListItem&) = delete;
    TRVOutlineSourceListItem& operator=(const TRVOutlineSourceListItem&) = delete;
    ~TRVOutlineSourceListItem() override = default;

    QString title() const { return m_title; }
    // Stores the title, then tells the root's delegate and posts the attribute notification.
    void setTitle(const QString& title);
    QString identifier() const;
    void setIdentifier(const QString& identifier);
    QImage icon() const;
    void setIcon(const QImage& icon);
    // The children in order (none until one is added or the children are enumerated).
    ItemList children() const;
    // Installs the list as it is: the parent links of its nodes are left alone.
    void setChildren(const ItemList& children);
    // A negative value means no badge.
    qint64 badgeValue() const { return m_badgeValue; }
    void setBadgeValue(qint64 badgeValue) { m_badgeValue = badgeValue; }
    std::shared_ptr<TRVOutlineSourceListItem> parent() const { return m_parent.lock(); }
    void setParent(const std::shared_ptr<TRVOutlineSourceListItem>& parent) { m_parent = parent; }
    std::shared_ptr<TRVOutlineSourceListItemDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TRVOutlineSourceListItemDelegate>& delegate) { m_delegate = delegate; }

    bool hasBadge() const { return m_badgeValue >= 0; }
    bool hasChildren() const;
    bool hasIcon() const { return !icon().isNull(); }

    // The nodes of the list that lie below no other node taken before them, climbing only chains of
    // direct parents inside the list: (grandchild, grandparent) stays as it is, (grandparent,
    // grandchild) gives (grandparent). Each node appears once.
    static ItemList minimumNodeCoverFromNodesInArray(const ItemList& nodes);

    QString archiveClassName() const override { return archiveName(); }
    // "title", "identifier", "icon" (PNG data), "children", "badgeValue"; parent and delegate stay out.
    void encodeWithCoder(KeyedArchiver& coder) const override;
    // The children come back without parent links (setParentForTree restores them); a missing
    // "badgeValue" reads as 0, which is a badge.
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);
    // Done by every constructor; safe to call more than once.
    static void registerArchiveClass();

    // A node of the same class with the title (set through setTitle, so it is announced), identifier,
    // icon, badge value and delegate of this one, without children or parent.
    std::shared_ptr<TRVOutlineSourceListItem> copy() const;

    // The top node up the parent links; this node when it has no parent.
    TRVOutlineSourceListItem* rootObject();
    qsizetype countOfChildren() const;
    // The children to walk over; creates the (empty) list when there is none.
    ItemList childEnumerator();
    // An index at or past the count raises "NSRangeException".
    std::shared_ptr<TRVOutlineSourceListItem> childAtIndex(qsizetype index) const;
    // By identity; TRVNotFound when the node is no child.
    qsizetype indexOfChild(const TRVOutlineSourceListItem* child) const;
    // The last of the children with the identifier; none when no child has it.
    std::shared_ptr<TRVOutlineSourceListItem> childWithIdentifier(const QString& identifier) const;

    // Appends or inserts (index 0 to the count; beyond raises "NSRangeException") and sets the
    // child's parent. The silent forms tell no one; the others tell the root's delegate and post
    // the add notification. A child that has a parent elsewhere stays there too.
    void silentAddChild(const std::shared_ptr<TRVOutlineSourceListItem>& child);
    void addChild(const std::shared_ptr<TRVOutlineSourceListItem>& child);
    void silentInsertChildAtIndex(const std::shared_ptr<TRVOutlineSourceListItem>& child, qsizetype index);
    void insertChildAtIndex(const std::shared_ptr<TRVOutlineSourceListItem>& child, qsizetype index);
    // Takes the child out, tells the root's delegate and posts the remove notification; the child
    // keeps its parent link. An index past the children raises "NSRangeException".
    void removeChildAtIndex(qsizetype index);
    // Does nothing for a node that is no child.
    void removeChild(const TRVOutlineSourceListItem* child);
    void removeChildren(const ItemList& children);
    // One by one from the first, each announced (at index 0).
    void removeAllChildren();

    // Sets the parent link of every node below this one.
    void setParentForTree();
    // Whether the node is this one or one of its ancestors.
    bool isDescendantOfNode(const TRVOutlineSourceListItem* node) const;
    bool isDescendantOfNodeInArray(const ItemList& nodes) const;

    // The children of class Class that match, then each child's own flat tree in child order:
    // for A (A1, A2) and B (B1), all matching, A, B, A1, A2, B1. This node is never part of it.
    template<class Class = TRVOutlineSourceListItem>
    QList<std::shared_ptr<Class>> filteredFlatObjectTreeWithPredicate(const std::type_identity_t<std::function<bool(const Class&)>>& predicate) const
    {
        const ItemList ownChildren = children();
        QList<std::shared_ptr<Class>> result;
        for (const std::shared_ptr<Class>& child : TRVNSArrayExtension::arrayWithObjectsOfClass<Class>(ownChildren)) {
            if (predicate(*child))
                result.append(child);
        }
        for (const std::shared_ptr<TRVOutlineSourceListItem>& child : ownChildren)
            result.append(child->filteredFlatObjectTreeWithPredicate<Class>(predicate));
        return result;
    }

protected:
    // A new, empty node of this node's class (for copy()).
    virtual std::shared_ptr<TRVOutlineSourceListItem> makeEmptyItem() const;

private:
    std::shared_ptr<TRVOutlineSourceListItemDelegate> rootDelegate();
    void announceChange(TRVOutlineSourceListItemDelegate::Operation operation, const QString& notificationName,
                        const std::shared_ptr<TRVOutlineSourceListItem>& child, qsizetype index);

    QString m_title;
    QString m_identifier;
    QImage m_icon;
    qint64 m_badgeValue = -1;
    std::weak_ptr<TRVOutlineSourceListItem> m_parent;
    std::weak_ptr<TRVOutlineSourceListItemDelegate> m_delegate;
    std::optional<ItemList> m_children;
    mutable std::mutex m_lock;   // guards the identifier, icon and children
};
