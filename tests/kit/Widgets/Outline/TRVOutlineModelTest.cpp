/*
 * Tests the model that presents a data source's tree to a Qt view, first with a plain QTreeView
 * and then with the outline view for drag and drop. The source hands out node pointers as items,
 * and a null item stands for the top level. The reload tests change the source first and then call
 * reloadData with the view, after which expansion and selection must still belong to the same
 * items. The drag tests send Qt's drag events to the viewport and compare what the source was
 * asked with what it accepted.
 */
#include "Outline/TRVOutlineModel.h"

#include "Outline/TRVOutlineView.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTreeView>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A small tree of named nodes; nodes with children of their own list are groups.
struct Node {
    QString name;
    // Decides whether the node can be opened, independently of whether it has children.
    bool isGroup = false;
    // Null for a top-level node; otherwise points into the source's map.
    Node* parent = nullptr;
    std::vector<Node*> children;
};

class TreeSource : public TRVOutlineDataSource
{
public:
    // Owns the nodes. A std::map keeps its elements in place as others are added, so the pointers
    // used as items, parents and children stay valid.
    std::map<QString, Node> nodes;
    std::vector<Node*> roots;

    // The parent must have been added before, since at() throws for an unknown name. Without a
    // parent name the node joins the top level.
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
    // Takes the node out of its parent's list, or out of the roots, but leaves it in the map.
    // Pointers to it, and its own children, therefore remain valid after the removal.
    void remove(const QString& name)
    {
        Node* node = &nodes.at(name);
        auto& siblings = node->parent ? node->parent->children : roots;
        std::erase(siblings, node);
    }

    qsizetype outlineViewNumberOfChildrenOfItem(Item item) const override
    {
        // Null asks for the top level, so the roots are counted instead of a node's children.
        return item ? qsizetype(static_cast<Node*>(item)->children.size()) : qsizetype(roots.size());
    }
    Item outlineViewChildOfItem(qsizetype index, Item item) const override
    {
        return item ? static_cast<Node*>(item)->children.at(index) : roots.at(index);
    }
    // Reads the flag and not the child list: a1 has the child x but still cannot be opened. Here
    // and in the two methods below the item must not be null.
    bool outlineViewIsItemExpandable(Item item) const override { return static_cast<Node*>(item)->isGroup; }
    Item outlineViewParentOfItem(Item item) const override { return static_cast<Node*>(item)->parent; }
    QVariant outlineViewObjectValueForItem(Item item) const override { return static_cast<Node*>(item)->name; }
};

class TRVOutlineModelTest : public ::testing::Test
{
protected:
    // Fills the source before the view is attached, so the view starts with the finished tree.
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
    // Looks the index up anew at each call, so it is also right after a reload has moved the rows.
    // An unknown name throws.
    QModelIndex at(const char* name) { return model.indexForItem(&source.nodes.at(name)); }
    QStringList selectedNames()
    {
        QStringList names;
        for (const QModelIndex& index : view.selectionModel()->selectedRows())
            names << index.data().toString();
        // Sorted, so the tests do not depend on the order in which the selection lists its rows.
        // Capitals come first, hence "C" before "b1".
        names.sort();
        return names;
    }

    // The model points to the source and the view to the model, so this order of declaration
    // destroys the view first and the source last.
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
    // x hangs below a1, which cannot be opened, so the model has no index for it.
    EXPECT_FALSE(at("x").isValid());
    EXPECT_EQ(at("a2").row(), 1);
    EXPECT_EQ(at("a2").parent(), at("A"));
    EXPECT_EQ(at("b1").data().toString(), QStringLiteral("b1"));
    // TreeSource overrides nothing that stores a value, so the edit is refused and the old name
    // stays.
    EXPECT_FALSE(model.setData(at("C"), QStringLiteral("renamed")));
    EXPECT_EQ(at("C").data().toString(), QStringLiteral("C"));
}

TEST_F(TRVOutlineModelTest, AReloadKeepsExpansionAndSelectionByItemNotRow)
{
    view.expand(at("B"));
    view.selectionModel()->select(at("b1"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.selectionModel()->select(at("C"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Created after the selections above, so it counts just the signals sent by the reload.
    QSignalSpy reports(view.selectionModel(), &QItemSelectionModel::selectionChanged);

    source.remove("A");   // every row moves up
    model.reloadData(&view);

    EXPECT_TRUE(view.isExpanded(at("B")));
    // B moves from row 1 to row 0. Had the state been kept by row number, the expansion would now
    // be on C.
    EXPECT_EQ(at("B").row(), 0);
    EXPECT_EQ(selectedNames(), QStringList({"C", "b1"}));
    // The same items are still selected, so listeners must hear nothing although their rows
    // changed.
    EXPECT_EQ(reports.count(), 0);
}

TEST_F(TRVOutlineModelTest, RowsThatNeverExpandStayClosedWhenEverythingExpands)
{
    view.expandAll();
    EXPECT_TRUE(view.isExpanded(at("A")));
    EXPECT_FALSE(view.isExpanded(at("a1")));
    EXPECT_FALSE(view.isExpanded(at("C")));
    EXPECT_TRUE(model.flags(at("a1")).testFlag(Qt::ItemNeverHasChildren));
    EXPECT_FALSE(model.flags(at("B")).testFlag(Qt::ItemNeverHasChildren));

    // A reload must bring back the open groups without opening a1, whose child list is not empty.
    model.reloadData(&view);
    EXPECT_TRUE(view.isExpanded(at("A")));
    EXPECT_TRUE(view.isExpanded(at("B")));
    EXPECT_FALSE(view.isExpanded(at("a1")));
}

TEST_F(TRVOutlineModelTest, ASelectionTheReloadChangesIsReported)
{
    view.selectionModel()->select(at("C"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.selectionModel()->select(at("B"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QSignalSpy reports(view.selectionModel(), &QItemSelectionModel::selectionChanged);

    source.remove("C");
    model.reloadData(&view);

    EXPECT_EQ(selectedNames(), QStringList({"B"}));
    // C was selected and is gone, so the selection really shrank. That is reported once, not once
    // for each step of the reload.
    EXPECT_EQ(reports.count(), 1);
}

namespace {

// Records what the outline proposes; refuses drops onto "C".
class DropRecordingSource : public TreeSource
{
public:
    QStringList proposals;
    QStringList accepted;
    bool writes = true;
    QStringList written;

    bool outlineViewWriteItemsToPasteboard(const QList<Item>& items, QMimeData* pasteboard) override
    {
        // The names are recorded even when the write is then refused through the flag below.
        for (Item item : items)
            written << static_cast<Node*>(item)->name;
        // The data is empty because the tests look only at the type name.
        pasteboard->setData(QStringLiteral("x-rows"), QByteArray());
        return writes;
    }
    Qt::DropAction outlineViewValidateDrop(const QMimeData*, Item item, qsizetype childIndex) override
    {
        proposals << describe(item, childIndex);
        // The item is checked for null first, since a drop between top-level rows has no item.
        return item && static_cast<Node*>(item)->name == QLatin1String("C") ? Qt::IgnoreAction : Qt::MoveAction;
    }
    bool outlineViewAcceptDrop(const QMimeData*, Item item, qsizetype childIndex) override
    {
        accepted << describe(item, childIndex);
        return true;
    }
    static QString describe(Item item, qsizetype childIndex)
    {
        // Gives texts such as "top 1" for a place among the roots or "B -1" for a drop onto B
        // itself, where -1 means no child position.
        return (item ? static_cast<Node*>(item)->name : QStringLiteral("top")) + QLatin1Char(' ') + QString::number(childIndex);
    }
};

} // namespace

TEST(TRVOutlineModelDragAndDrop, DropsAreProposedByItemAndChildIndexAndAcceptedOnlyWhenValid)
{
    DropRecordingSource source;
    source.add("A", true);
    source.add("a1", false, "A");
    source.add("a2", false, "A");
    source.add("B", true);
    source.add("C", true);
    TRVOutlineView outline;
    TRVOutlineModel model(&source, &outline);
    outline.setModel(&model);
    outline.setSelectionMode(QAbstractItemView::ExtendedSelection);
    outline.resize(200, 300);
    // Opened before the points are computed, since a1 and a2 have no rectangle while A is closed.
    outline.expand(model.indexForItem(&source.nodes.at("A")));
    outline.registerForDraggedTypes({QStringLiteral("x-rows")});
    outline.show();
    const auto rect = [&](const char* name) { return outline.visualRect(model.indexForItem(&source.nodes.at(name))); };
    // Plays a whole drag in the order Qt delivers it: enter, move, drop. It gives up when the
    // enter event is refused, as no further events would follow then. The points are in viewport
    // coordinates, which is also what visualRect returns.
    const auto drop = [&](const QMimeData& pasteboard, QPoint point) {
        QDragEnterEvent enter(point, Qt::MoveAction, &pasteboard, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(outline.viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(point, Qt::MoveAction, &pasteboard, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(outline.viewport(), &move);
        QDropEvent dropped(point, Qt::MoveAction, &pasteboard, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(outline.viewport(), &dropped);
        return dropped.isAccepted();
    };
    QMimeData rows;
    rows.setData(QStringLiteral("x-rows"), QByteArray());

    // One pixel inside a row's upper or lower edge means between rows; the centre means onto the
    // row. Just below the top of a2, which is row 1 of A, gives "A 1", and just above its bottom
    // gives "A 2".
    const struct {
        const char* name;
        QPoint point;
        const char* proposal;
        bool accepted;
    } cases[] = {
        {"above a top-level row", rect("B").topLeft() + QPoint(20, 1), "top 1", true},
        {"onto a group", rect("B").center(), "B -1", true},
        {"between members", rect("a2").topLeft() + QPoint(40, 1), "A 1", true},
        {"below the last member", rect("a2").bottomLeft() + QPoint(40, -1), "A 2", true},
        {"onto a row the data source refuses", rect("C").center(), "C -1", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        source.proposals.clear();
        source.accepted.clear();
        EXPECT_EQ(drop(rows, row.point), row.accepted);
        ASSERT_FALSE(source.proposals.isEmpty());
        // Compares the last proposal, because the source may be asked more than once during the
        // three events.
        EXPECT_EQ(source.proposals.back(), QString::fromLatin1(row.proposal));
        // A refused place must not reach the accept call at all, so the list has to be empty
        // there.
        EXPECT_EQ(source.accepted, row.accepted ? QStringList{QString::fromLatin1(row.proposal)} : QStringList());
    }

    // A pasteboard without a registered type is turned away before the data source is asked.
    QMimeData text;
    text.setText(QStringLiteral("B"));
    source.proposals.clear();
    EXPECT_FALSE(drop(text, rect("B").center()));
    EXPECT_TRUE(source.proposals.isEmpty());

    // A drag writes the selected rows in row order, and only starts when the data source agrees.
    outline.selectItems({model.indexForItem(&source.nodes.at("C")), model.indexForItem(&source.nodes.at("a1"))}, false);
    // The drag is prepared but not started, so the test can look at its data without entering a
    // drag loop.
    const std::unique_ptr<QDrag> drag = outline.dragOfSelectedItems();
    ASSERT_NE(drag, nullptr);
    // C was passed before a1, so the order here comes from the rows and not from the call.
    EXPECT_EQ(source.written, (QStringList{"a1", "C"}));
    EXPECT_EQ(TRVOutlineView::draggingSource(drag->mimeData()), &outline);
    // These rows were put together by hand and not by an outline's drag, so no source is found for
    // them.
    EXPECT_EQ(TRVOutlineView::draggingSource(&rows), nullptr);
    source.writes = false;
    EXPECT_EQ(outline.dragOfSelectedItems(), nullptr);
}
