/*
 * Checks the tree items of a source list: adding, removing and looking up children, badges,
 * copying, archiving and parent links. A change made anywhere in a tree is reported in two ways,
 * to the delegate of the root item and as a notification, so the helpers record both: one delegate
 * writes its calls as strings, and a log keeps the notifications of one name. The silent way of
 * adding builds a tree without such reports, and tests use it where the setup must not show up in
 * the records.
 */
#include "SourceList/TRVOutlineSourceListItem.h"

#include "KeyValueCoding/PlatformException.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "NotificationCenter/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

using SourceItem = TRVOutlineSourceListItem;
using ItemPointer = std::shared_ptr<SourceItem>;

ItemPointer item(const char* title)
{
    return std::make_shared<SourceItem>(QString::fromLatin1(title));
}

// Records the delegate calls as "add parent child index" and "remove parent child index".
class ItemRecordingDelegate : public TRVOutlineSourceListItemDelegate
{
public:
    // The flags match the callbacks overridden below.
    Operations implementedOperations() const override { return DidAddEntry | DidRemoveEntry | AttributesChanged; }
    void outlineSourceListItemAttributesChanged(SourceItem* node) override { calls.append("title " + node->title()); }
    void outlineSourceListItemDidAddEntryAtIndex(SourceItem* parent, const ItemPointer& entry, qsizetype index) override
    {
        calls.append(QStringLiteral("add %1 %2 %3").arg(parent->title(), entry->title()).arg(index));
    }
    void outlineSourceListItemDidRemoveEntryAtIndex(SourceItem* parent, const ItemPointer& entry, qsizetype index) override
    {
        calls.append(QStringLiteral("remove %1 %2 %3").arg(parent->title(), entry->title()).arg(index));
    }
    // In order of arrival, so that tests can compare the whole sequence and also notice surplus
    // calls.
    QStringList calls;
};

// Collects the notifications of one name while it lives.
class NotificationLog
{
public:
    explicit NotificationLog(const QString& name)
        : m_observer(NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [this](const Notification& notification) { notifications.append(notification); }))
    {
    }
    // Declared before m_observer, so the list exists when the observer is registered and is
    // destroyed after it.
    QList<Notification> notifications;

private:
    NotificationObserver m_observer;
};

QStringList titles(const QList<ItemPointer>& items)
{
    QStringList result;
    for (const ItemPointer& node : items)
        result.append(node->title());
    return result;
}

} // namespace

TEST(TRVOutlineSourceListItem, ABadgeValueOfZeroIsABadge)
{
    SourceItem node;
    EXPECT_FALSE(node.hasBadge());
    node.setBadgeValue(0);
    // Having no badge is a state of its own and cannot be expressed by the number 0.
    EXPECT_TRUE(node.hasBadge());
}

TEST(TRVOutlineSourceListItem, AddingTwoLevelsDownTellsTheRootsDelegateAndPostsOnce)
{
    auto delegate = std::make_shared<ItemRecordingDelegate>();
    const ItemPointer root = item("root");
    const ItemPointer group = item("group");
    const ItemPointer parent = item("parent");
    root->setDelegate(delegate);
    root->silentAddChild(group);
    group->silentAddChild(parent);
    parent->silentAddChild(item("first"));
    group->setDelegate(std::make_shared<ItemRecordingDelegate>());   // not the root's: never asked

    // Started once the tree is built, so it holds only what addChild posts.
    NotificationLog added(TRVOutlineSourceListItemDidAddEntryNotification);
    const ItemPointer child = item("child");
    parent->addChild(child);

    // The index is 1 because "first" already holds 0. The call names the direct parent, although
    // the delegate belongs to the root two levels up.
    EXPECT_EQ(delegate->calls, QStringList {"add parent child 1"});
    ASSERT_EQ(added.notifications.size(), 1);
    // The notification's object is the child itself; its parent travels in the user info.
    EXPECT_EQ(added.notifications.first().object, child.get());
    EXPECT_EQ(keyedObjectCast<SourceItem>(added.notifications.first().userInfo.value("parent")), parent);
}

TEST(TRVOutlineSourceListItem, RemovingAllChildrenRemovesEachFromTheFront)
{
    auto delegate = std::make_shared<ItemRecordingDelegate>();
    const ItemPointer root = item("root");
    root->setDelegate(delegate);
    for (const char* title : {"a", "b", "c"})
        root->silentAddChild(item(title));
    NotificationLog removed(TRVOutlineSourceListItemDidRemoveEntryNotification);

    root->removeAllChildren();

    // The index is 0 each time, because the rest move up: once "a" is gone, "b" is at 0. Removal
    // from the back would report 2, 1, 0.
    EXPECT_EQ(delegate->calls, (QStringList {"remove root a 0", "remove root b 0", "remove root c 0"}));
    EXPECT_EQ(removed.notifications.size(), 3);
    EXPECT_EQ(root->countOfChildren(), 0);
}

TEST(TRVOutlineSourceListItem, ArchiveRoundTripLeavesParentsUnsetUntilAsked)
{
    const ItemPointer root = std::make_shared<SourceItem>(QStringLiteral("root"), QStringLiteral("r"));
    const ItemPointer child = item("child");
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    child->setIcon(icon);
    child->setBadgeValue(12);
    root->addChild(child);
    child->addChild(item("grandchild"));

    QString error;
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(root, &error);
    // Empty bytes mean that archiving failed, and the error string then goes into the test's
    // message.
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    const auto decoded = KeyedUnarchiver::unarchivedObjectOfClass<SourceItem>(bytes, {SourceItem::archiveName()}, &error);
    ASSERT_TRUE(decoded) << error.toStdString();

    EXPECT_EQ(decoded->identifier(), "r");
    // A missing badge key reads as 0, which is a badge, so the archive has to record the absence
    // of a badge for this to hold.
    EXPECT_FALSE(decoded->hasBadge());
    const ItemPointer decodedChild = decoded->childAtIndex(0);
    EXPECT_EQ(decodedChild->title(), "child");
    EXPECT_EQ(decodedChild->badgeValue(), 12);
    EXPECT_EQ(decodedChild->icon().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(decodedChild->childAtIndex(0)->title(), "grandchild");
    // Decoding restores the links from parent to child only. Until setParentForTree() is called, a
    // decoded item cannot find its way up to the root.
    EXPECT_EQ(decodedChild->parent(), nullptr);
    EXPECT_EQ(decodedChild->childAtIndex(0)->parent(), nullptr);

    // One call on the root sets the links at each level, here for the child and the grandchild.
    decoded->setParentForTree();
    EXPECT_EQ(decodedChild->parent(), decoded);
    EXPECT_EQ(decodedChild->childAtIndex(0)->parent(), decodedChild);
}

// An archive written before badges were stored: the missing key reads as 0, which is a badge.
TEST(TRVOutlineSourceListItem, AnArchiveWithoutBadgeValueGivesBadgeZero)
{
    class OldItem : public SourceItem
    {
    public:
        // Writes the title alone, so the decoder finds no badge value and no children. Nothing
        // else is overridden, which lets the bytes decode as a plain SourceItem.
        void encodeWithCoder(KeyedArchiver& coder) const override
        {
            coder.encodeObjectForKey(QVariant(title()), QStringLiteral("title"));
        }
    };
    auto old = std::make_shared<OldItem>();
    old->setTitle(QStringLiteral("old"));
    const auto decoded = KeyedUnarchiver::unarchivedObjectOfClass<SourceItem>(
        KeyedArchiver::archivedDataWithRootObject(old), {SourceItem::archiveName()});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->badgeValue(), 0);
    EXPECT_TRUE(decoded->hasBadge());
    // Missing children read as an empty list and do not make decoding fail.
    EXPECT_FALSE(decoded->hasChildren());
}

TEST(TRVOutlineSourceListItem, ACopyHasNoChildrenAndKeepsTheDelegate)
{
    auto delegate = std::make_shared<ItemRecordingDelegate>();
    const ItemPointer original = std::make_shared<SourceItem>(QStringLiteral("original"), QStringLiteral("id"));
    original->setBadgeValue(3);
    original->silentAddChild(item("child"));
    original->setDelegate(delegate);
    // Created after the original is complete, so the one notification counted below comes from
    // copy().
    NotificationLog retitled(TRVOutlineSourceListItemAttributesChangedEntryNotification);

    const ItemPointer copy = original->copy();

    EXPECT_EQ(copy->title(), "original");
    EXPECT_EQ(copy->identifier(), "id");
    EXPECT_EQ(copy->badgeValue(), 3);
    EXPECT_FALSE(copy->hasChildren());
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->delegate(), delegate);
    EXPECT_TRUE(delegate->calls.isEmpty());   // the title is set before the delegate
    // Setting the copy's title posts even without a delegate, while the identifier and the badge
    // add no post of their own.
    ASSERT_EQ(retitled.notifications.size(), 1);
    EXPECT_EQ(retitled.notifications.first().object, copy.get());
}

TEST(TRVOutlineSourceListItem, MinimumNodeCoverClimbsOnlyChainsOfDirectParents)
{
    const ItemPointer root = item("R");
    const ItemPointer grandparent = item("P");
    const ItemPointer middle = item("M");
    const ItemPointer grandchild = item("G");
    root->addChild(grandparent);
    grandparent->addChild(middle);
    middle->addChild(grandchild);

    // The tree is a single chain, R, P, M, G. G does not climb, because its direct parent M is not
    // in the input, and it is already in the result when P is reached. The result therefore
    // depends on the input order.
    EXPECT_EQ(titles(SourceItem::minimumNodeCoverFromNodesInArray({grandchild, grandparent})), (QStringList {"G", "P"}));
    // With P taken first, G is recognised as its descendant, even across the missing M, and is
    // left out.
    EXPECT_EQ(titles(SourceItem::minimumNodeCoverFromNodesInArray({grandparent, grandchild})), (QStringList {"P"}));
    // G gives way to its parent M, which is in the input; M itself and the repeated G then add
    // nothing.
    EXPECT_EQ(titles(SourceItem::minimumNodeCoverFromNodesInArray({grandchild, middle, grandchild})), (QStringList {"M"}));
}

TEST(TRVOutlineSourceListItem, FlatTreeListsChildrenBeforeTheirDescendants)
{
    const ItemPointer root = item("root");
    const ItemPointer a = item("A");
    const ItemPointer b = item("B");
    root->addChild(a);
    root->addChild(b);
    a->addChild(item("A1"));
    a->addChild(item("A2"));
    b->addChild(item("B1"));

    // The root is not part of its own list. Both of its children come first, then those of A, then
    // those of B.
    EXPECT_EQ(titles(root->filteredFlatObjectTreeWithPredicate([](const SourceItem&) { return true; })),
              (QStringList {"A", "B", "A1", "A2", "B1"}));
    // A and B fail the test, yet their children are found: a rejected item is left out without
    // cutting off its subtree.
    EXPECT_EQ(titles(root->filteredFlatObjectTreeWithPredicate(
                  [](const SourceItem& node) { return node.title().endsWith('1'); })),
              (QStringList {"A1", "B1"}));
}

TEST(TRVOutlineSourceListItem, ChildLookupsByIdentityAndIdentifier)
{
    const ItemPointer root = item("root");
    const ItemPointer first = std::make_shared<SourceItem>(QStringLiteral("first"), QStringLiteral("same"));
    const ItemPointer second = std::make_shared<SourceItem>(QStringLiteral("second"), QStringLiteral("same"));
    root->addChild(first);
    root->addChild(second);
    const ItemPointer stranger = item("stranger");

    // When two children share an identifier, the later one is returned.
    EXPECT_EQ(root->childWithIdentifier(QStringLiteral("same")), second);
    EXPECT_EQ(root->childWithIdentifier(QStringLiteral("other")), nullptr);
    // Not found is the largest index value and not -1, so a test for a negative result would miss
    // it.
    EXPECT_EQ(root->indexOfChild(stranger.get()), std::numeric_limits<qsizetype>::max());
    // An item counts as its own descendant.
    EXPECT_TRUE(second->isDescendantOfNode(second.get()));
    EXPECT_TRUE(second->isDescendantOfNode(root.get()));
    EXPECT_FALSE(root->isDescendantOfNode(second.get()));
    EXPECT_EQ(second->rootObject(), root.get());

    // Removing an item that is not a child is ignored and raises nothing.
    root->removeChild(stranger.get());
    EXPECT_EQ(root->countOfChildren(), 2);
}

TEST(TRVOutlineSourceListItem, IndicesOutsideTheChildrenRaiseTheRangeException)
{
    const ItemPointer root = item("root");
    root->addChild(item("only"));
    // True only for a PlatformException with the range name; one with another name gives false,
    // and an exception of another type passes through and fails the test.
    const auto raisesRange = [](const std::function<void()>& operation) {
        try {
            operation();
        } catch (const PlatformException& exception) {
            return exception.name() == PlatformException::rangeName;
        }
        return false;
    };
    EXPECT_TRUE(raisesRange([&] { root->childAtIndex(1); }));
    EXPECT_TRUE(raisesRange([&] { root->removeChildAtIndex(1); }));
    // With one child, inserting at 2 would leave a gap and raises, while index 1, equal to the
    // count, appends.
    EXPECT_TRUE(raisesRange([&] { root->insertChildAtIndex(item("late"), 2); }));
    EXPECT_FALSE(raisesRange([&] { root->insertChildAtIndex(item("last"), 1); }));
    // The count is the first child plus the one valid insertion, so the refused calls changed
    // nothing.
    EXPECT_EQ(root->countOfChildren(), 2);
}

// The removed child keeps its parent link, which reads as none once the former parent is gone:
// retitling it then reaches no delegate of the old tree.
TEST(TRVOutlineSourceListItem, ARemovedChildOutlivingItsParentHasNoParent)
{
    auto delegate = std::make_shared<ItemRecordingDelegate>();
    ItemPointer root = item("root");
    root->setDelegate(delegate);
    const ItemPointer child = item("child");
    root->addChild(child);
    root->removeChild(child.get());
    EXPECT_EQ(child->parent(), root);

    // Frees the former parent. The child's link does not keep it alive, which is why parent() can
    // read as null below.
    root.reset();
    // Drops the calls recorded for adding and removing, so an empty list at the end speaks for the
    // new title alone. The test still holds the delegate, so a call would be recorded.
    delegate->calls.clear();
    child->setTitle(QStringLiteral("renamed"));
    EXPECT_EQ(child->parent(), nullptr);
    // Without a living parent, the child is the root of its own tree.
    EXPECT_EQ(child->rootObject(), child.get());
    EXPECT_TRUE(delegate->calls.isEmpty());
}
