/*
 * Checks the helper functions for tree nodes and tree controllers, and two table view helpers that
 * fit columns and pass on delete keys. Item is key-value coded content: the controller reads its
 * "children" and "isLeaf" keys and makes a node for each object. The fixture loads a fixed tree of
 * nine items, and the tests name places in it by index path, where {1, 2} is the third child of
 * the second top-level item. The table tests need no fixture and build their own models.
 */
#include "Extensions/TRVNSTreeController.h"
#include "Extensions/TRVNSTreeNode_Extensions.h"
#include "Extensions/TRVTableViewExtension.h"
#include "Extensions/TRVTableViewExtensionCat.h"

#include "KeyValueCoding/KeyValueCoding.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

using namespace TRVNSTreeNode_Extensions;
using namespace TRVNSTreeController;
using Path = QList<qsizetype>;

namespace {

// A content object: a named group of children, or a leaf.
class Item : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(Item)
    Item(QString name, bool isLeaf) : m_name(std::move(name)), m_isLeaf(isLeaf) {}
    QString name() const { return m_name; }
    bool isLeaf() const { return m_isLeaf; }
    std::vector<std::shared_ptr<Item>> children() const { return m_children; }
    // Collects the items below this one depth first, a parent before its children, by calling
    // itself on each child. A leaf has no children and ends the recursion, so the children must
    // not form a cycle.
    std::vector<std::shared_ptr<Item>> descendants() const
    {
        std::vector<std::shared_ptr<Item>> all;
        for (const auto& child : m_children) {
            all.push_back(child);
            for (const auto& below : child->descendants())
                all.push_back(below);
        }
        return all;
    }
    // Public because group() fills it after the item is made.
    std::vector<std::shared_ptr<Item>> m_children;

private:
    QString m_name;
    bool m_isLeaf;
};

// Publishes the getters under the string keys the controller is told to use. The table is a static
// local, so it is built once, on the first call, starting from the base class's table.
const KeyValueTable& Item::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<Item>(KeyValueCoding::classKeyValueTable())
        .readOnlyKey(QStringLiteral("name"), &Item::name)
        .readOnlyKey(QStringLiteral("isLeaf"), &Item::isLeaf)
        .readOnlyKey(QStringLiteral("children"), &Item::children)
        .readOnlyKey(QStringLiteral("descendants"), &Item::descendants)
        .build();
    return table;
}

std::shared_ptr<Item> group(const QString& name, std::vector<std::shared_ptr<Item>> children)
{
    auto item = std::make_shared<Item>(name, false);
    item->m_children = std::move(children);
    return item;
}

std::shared_ptr<Item> leaf(const QString& name)
{
    return std::make_shared<Item>(name, true);
}

// Turns nodes into the names of their items, so that whole results can be compared at once. The
// nodes must not be null and must represent an Item.
QStringList names(const QList<std::shared_ptr<TreeNode>>& nodes)
{
    QStringList result;
    for (const auto& node : nodes)
        result.append(kvcObjectAs<Item>(node->representedObject())->name());
    return result;
}

// Top level: 0 a leaf, 1 a group of three leaves, 2 a group of two leaves, 3 a leaf.
class TreeControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The items are kept here as well as in the controller, because the lookup tests compare
        // objects by identity and need the very same ones.
        items = {leaf(QStringLiteral("t0")),
                 group(QStringLiteral("t1"), {leaf(QStringLiteral("t1.0")), leaf(QStringLiteral("t1.1")), leaf(QStringLiteral("t1.2"))}),
                 group(QStringLiteral("t2"), {leaf(QStringLiteral("t2.0")), leaf(QStringLiteral("t2.1"))}),
                 leaf(QStringLiteral("t3"))};
        QVariantList content;
        for (const auto& item : items)
            content.append(kvcVariant(item));
        controller.setContent(content);
    }
    std::vector<std::shared_ptr<Item>> items;
    // Both names must match keys in Item's table.
    TreeController controller{QStringLiteral("children"), QStringLiteral("isLeaf")};
};

} // namespace

TEST(TRVNSTreeNode_Extensions, DescendantsComeDepthFirstAndSplitIntoGroupsAndLeaves)
{
    // The item of every node made here says it is a leaf. Groups and leaves are therefore told
    // apart by setLeaf() on the node: "A" counts as a group in spite of its item.
    const auto node = [](const char* name) { return std::make_shared<TreeNode>(kvcVariant(leaf(QString::fromLatin1(name)))); };
    auto root = node("root");
    auto a = node("A");
    auto a1 = node("A1");
    auto b = node("B");
    a->setLeaf(false);
    a1->setLeaf(true);
    b->setLeaf(true);
    root->appendChildNode(a);
    a->appendChildNode(a1);
    root->appendChildNode(b);
    // The root itself is not among its descendants.
    EXPECT_EQ(names(descendants(*root)), (QStringList{"A", "A1", "B"}));
    EXPECT_EQ(names(groupDescendants(*root)), (QStringList{"A"}));
    EXPECT_EQ(names(leafDescendants(*root)), (QStringList{"A1", "B"}));
    EXPECT_TRUE(descendants(*b).isEmpty());
    // A node counts as its own sibling, which is why siblings() of "A" below contains "A" as well.
    EXPECT_TRUE(isSiblingOfNode(*a, *a));
    EXPECT_TRUE(isSiblingOfNode(*a, *b));
    // The two nodes have different parents: "A1" is below "A", and "B" is below the root.
    EXPECT_FALSE(isSiblingOfNode(*a1, *b));
    EXPECT_TRUE(isDescendantOfNode(*a1, *root));
    // "A1" is no sibling of "A", so this holds through the descendant half of the test.
    EXPECT_TRUE(isSiblingOfOrDescendantOfNode(*a1, *a));
    EXPECT_EQ(names(siblings(*a)), (QStringList{"A", "B"}));
    // Without a parent there are no siblings, not even the node itself.
    EXPECT_TRUE(siblings(*root).isEmpty());
}

TEST_F(TreeControllerTest, NextChildPathsFollowTheLastChild)
{
    // For a group this is the place after its last child: item 1 has children 0 to 2, so the next
    // is {1, 3}.
    EXPECT_EQ(nextChildIndexPath(*nodeAtIndexPath(controller, {1})), (Path{1, 3}));
    // For a leaf the place is at the end of the group around it: {2} has two children, which gives
    // {2, 2}. The adjacent path is the one directly after the leaf, {2, 1}.
    EXPECT_EQ(nextChildIndexPath(*nodeAtIndexPath(controller, {2, 0})), (Path{2, 2}));
    EXPECT_EQ(adjacentIndexPath(*nodeAtIndexPath(controller, {2, 0})), (Path{2, 1}));
}

TEST_F(TreeControllerTest, TheInsertionPlaceFollowsTheSelection)
{
    // With nothing or several items selected the place is the end of the top level, {4}. A
    // selected group takes the new item as its first child. For the leaf {2, 1} the place is {2,
    // 2}, which is both right after it and the end of its group.
    const struct {
        const char* name;
        QList<Path> selection;
        Path place;
    } rows[] = {
        {"nothing selected", {}, {4}},
        {"a group", {{2}}, {2, 0}},
        {"a leaf in a group", {{2, 1}}, {2, 2}},
        {"several", {{0}, {3}}, {4}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        controller.setSelectionIndexPaths(row.selection);
        EXPECT_EQ(indexPathForInsertion(controller), row.place);
    }
}

TEST_F(TreeControllerTest, SelectingTheParentLeavesItAlone)
{
    controller.setSelectionIndexPaths({{2, 1}});
    selectParentFromSelection(controller);
    EXPECT_EQ(controller.selectionIndexPaths(), (QList<Path>{{2}}));
    // {2} is at the top level and has no parent to select, so the selection becomes empty.
    selectParentFromSelection(controller);
    EXPECT_TRUE(controller.selectionIndexPaths().isEmpty());
    selectParentFromSelection(controller);   // nothing selected: nothing happens
    EXPECT_TRUE(controller.selectionIndexPaths().isEmpty());
}

TEST_F(TreeControllerTest, LookupsGoByIdentityAndSkipStrangers)
{
    const auto stranger = leaf(QStringLiteral("t3"));   // equal name, another object
    // The paths come in the order of the objects asked for, and the stranger leaves no gap: three
    // objects give two paths.
    EXPECT_EQ(indexPathsToObjects(controller, {kvcVariant(items[3]), kvcVariant(stranger), kvcVariant(items[1]->m_children[2])}),
              (QList<Path>{{3}, {1, 2}}));
    EXPECT_FALSE(treeNodeForObject(controller, kvcVariant(stranger)));
    EXPECT_FALSE(indexPathToObject(controller, kvcVariant(stranger)));
    EXPECT_FALSE(nodeAtIndexPath(controller, {9}));
    // {3} is the last top-level item, so nothing follows it.
    EXPECT_FALSE(nextSiblingOfNodeAtIndexPath(controller, {3}));
    EXPECT_EQ(names({nextSiblingOfNode(controller, *nodeAtIndexPath(controller, {1, 0}))}), (QStringList{"t1.1"}));
    EXPECT_EQ(names(rootNodes(controller)), (QStringList{"t0", "t1", "t2", "t3"}));
    EXPECT_EQ(names(flattenedNodes(controller)), (QStringList{"t0", "t1", "t1.0", "t1.1", "t1.2", "t2", "t2.0", "t2.1", "t3"}));
    // One leaf, a group with three children, a group with two and another leaf: 1 + 4 + 3 + 1 = 9.
    EXPECT_EQ(flattenedContent(controller).size(), 9);
    controller.setSelectionIndexPaths({{1}});
    selectNone(controller);
    EXPECT_TRUE(controller.selectionIndexPaths().isEmpty());
}

TEST(TRVTableViewExtensionCat, ColumnsFitTheirWidestCellWithinTheHeaderLimits)
{
    QTableView table;
    QStandardItemModel model(0, 2);
    table.setModel(&model);
    table.setColumnWidth(1, 77);
    TRVTableViewExtensionCat::adjustWidthForTableColumns(&table, {0, 5});   // 5 is not a column of the table
    // Without rows there is no cell to measure and the header's minimum decides. Column 1 was not
    // in the list and keeps its 77.
    EXPECT_EQ(table.columnWidth(0), table.horizontalHeader()->minimumSectionSize());
    EXPECT_EQ(table.columnWidth(1), 77);

    model.appendRow({new QStandardItem(QStringLiteral("a rather long cell text")), new QStandardItem});
    TRVTableViewExtensionCat::adjustWidthForTableColumns(&table, {0});
    const QModelIndex cell = model.index(0, 0);
    QStyleOptionViewItem option;
    option.initFrom(&table);
    // The expected width comes from the table's own delegate and style option, so the test does
    // not depend on the font in use.
    EXPECT_EQ(table.columnWidth(0), std::max(table.horizontalHeader()->minimumSectionSize(),
                                             table.itemDelegateForIndex(cell)->sizeHint(option, cell).width()));
}

namespace {

// Records the keys it is handed. The table takes a plain QObject as its delegate, so whether the
// delegate has this method is found out from the object itself.
class DeleteCatcher : public QObject, public TRVTableViewDeleteEventDelegate
{
public:
    void tableViewDidReceiveDeleteEvent(TRVTableViewExtension*, QKeyEvent* event) override { keys.append(event->key()); }
    QList<int> keys;
};

} // namespace

TEST(TRVTableViewExtension, DeleteKeysReachADelegateThatTakesThem)
{
    TRVTableViewExtension table;
    QStandardItemModel model(3, 1);
    table.setModel(&model);
    DeleteCatcher catcher;
    table.setDelegate(&catcher);
    QTest::keyClick(&table, Qt::Key_Backspace);
    // A modifier does not stop the key from being passed on, while the letter after it never
    // reaches the delegate.
    QTest::keyClick(&table, Qt::Key_Delete, Qt::ShiftModifier);
    QTest::keyClick(&table, Qt::Key_A);
    EXPECT_EQ(catcher.keys, (QList<int>{Qt::Key_Backspace, Qt::Key_Delete}));

    QObject plain;   // a delegate without the method: the standard handling
    table.setDelegate(&plain);
    QTest::keyClick(&table, Qt::Key_Backspace);
    // Still the two keys from before: the replaced catcher gets nothing more.
    EXPECT_EQ(catcher.keys.size(), 2);
}
