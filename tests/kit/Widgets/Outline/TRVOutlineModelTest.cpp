#include "Outline/TRVOutlineModel.h"

#include <QSignalSpy>
#include <QTreeView>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A small tree of named nodes; nodes with children of their own list are groups.
struct Node {
    QString name;
    bool isGroup = false;
    Node* parent = nullptr;
    std::vector<Node*> children;
};

class TreeSource : public TRVOutlineDataSource
{
public:
    std::map<QString, Node> nodes;
    std::vector<Node*> roots;

    Node* add(const QString& name, bool isGroup, const QString& parentName = {})
    {
        Node& node = nodes[name];
        node.name = name;
        node.isGroup = isGroup;
        if (!parentName.isEmpty()) {
            node.parent = &nodes.at(parentName);
            node.parent->children.push_back(&node);
        } else {
            roots.push_back(&node);
        }
        return &node;
    }
    void remove(const QString& name)
    {
        Node* node = &nodes.at(name);
        auto& siblings = node->parent ? node->parent->children : roots;
        std::erase(siblings, node);
    }

    qsizetype outlineViewNumberOfChildrenOfItem(Item item) const override
    {
        return item ? qsizetype(static_cast<Node*>(item)->children.size()) : qsizetype(roots.size());
    }
    Item outlineViewChildOfItem(qsizetype index, Item item) const override
    {
        return item ? static_cast<Node*>(item)->children.at(index) : roots.at(index);
    }
    bool outlineViewIsItemExpandable(Item item) const override { return static_cast<Node*>(item)->isGroup; }
    Item outlineViewParentOfItem(Item item) const override { return static_cast<Node*>(item)->parent; }
    QVariant outlineViewObjectValueForItem(Item item) const override { return static_cast<Node*>(item)->name; }
};

class TRVOutlineModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source.add("A", true);
        source.add("a1", false, "A");
        source.add("a2", false, "A");
        source.add("x", false, "a1");   // a child of a non-group: never shown
        source.add("B", true);
        source.add("b1", false, "B");
        source.add("C", false);
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    QModelIndex at(const char* name) { return model.indexForItem(&source.nodes.at(name)); }
    QStringList selectedNames()
    {
        QStringList names;
        for (const QModelIndex& index : view.selectionModel()->selectedRows())
            names << index.data().toString();
        names.sort();
        return names;
    }

    TreeSource source;
    TRVOutlineModel model{&source};
    QTreeView view;
};

} // namespace

TEST_F(TRVOutlineModelTest, ShowsTheDataSourcesTreeWithOnlyExpandableItemsOpening)
{
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.rowCount(at("A")), 2);
    EXPECT_EQ(model.rowCount(at("a1")), 0);
    EXPECT_FALSE(at("x").isValid());
    EXPECT_EQ(at("a2").row(), 1);
    EXPECT_EQ(at("a2").parent(), at("A"));
    EXPECT_EQ(at("b1").data().toString(), QStringLiteral("b1"));
    EXPECT_FALSE(model.setData(at("C"), QStringLiteral("renamed")));
    EXPECT_EQ(at("C").data().toString(), QStringLiteral("C"));
}

TEST_F(TRVOutlineModelTest, AReloadKeepsExpansionAndSelectionByItemNotRow)
{
    view.expand(at("B"));
    view.selectionModel()->select(at("b1"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.selectionModel()->select(at("C"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QSignalSpy reports(view.selectionModel(), &QItemSelectionModel::selectionChanged);

    source.remove("A");   // every row moves up
    model.reloadData(&view);

    EXPECT_TRUE(view.isExpanded(at("B")));
    EXPECT_EQ(at("B").row(), 0);
    EXPECT_EQ(selectedNames(), QStringList({"C", "b1"}));
    EXPECT_EQ(reports.count(), 0);
}

TEST_F(TRVOutlineModelTest, ASelectionTheReloadChangesIsReported)
{
    view.selectionModel()->select(at("C"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.selectionModel()->select(at("B"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QSignalSpy reports(view.selectionModel(), &QItemSelectionModel::selectionChanged);

    source.remove("C");
    model.reloadData(&view);

    EXPECT_EQ(selectedNames(), QStringList({"B"}));
    EXPECT_EQ(reports.count(), 1);
}
