/*
 * Tests a source list widget through its public calls, simulated mouse and key input, painted
 * pixels and its item model. A tree of nodes answers the list as data source, and a recording
 * delegate notes what it is told. Both carry a set of operation flags that tells the list which
 * optional calls they take part in, so a test changes behaviour by choosing flags. Expectations
 * are mostly row numbers in the flattened tree, which hold while both groups are open.
 */
#include "SourceList/TRVOutlineSourceList.h"
#include "SourceList/TRVOutlineSourceListItem.h"

#include "Controls/Cell.h"
#include "Controls/WindowState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ListItem = TRVOutlineSourceList::Item;
using ListNode = TRVOutlineSourceListItem;

// Answers a source list from a tree of items: groups "Library" (Books, Music) and "Stores"
// (Shop, Market), so the rows are Library 0, Books 1, Music 2, Stores 3, Shop 4, Market 5.
class TreeDataSource : public QObject, public TRVOutlineSourceListDataSource
{
public:
    // The root has no row of its own; its two children are the groups. Parents hold their children
    // by shared pointer, so the raw pointers handed out as items stay valid while the tree is
    // unchanged.
    TreeDataSource()
        : root(std::make_shared<ListNode>(QStringLiteral("root")))
    {
        const std::pair<const char*, std::vector<const char*>> groups[] = {{"Library", {"Books", "Music"}},
                                                                            {"Stores", {"Shop", "Market"}}};
        for (const auto& [group, children] : groups) {
            auto groupNode = std::make_shared<ListNode>(QString::fromLatin1(group));
            root->addChild(groupNode);
            for (const char* child : children)
                groupNode->addChild(std::make_shared<ListNode>(QString::fromLatin1(child)));
        }
    }

    // A negative child asks for the group itself: node(1) is Stores and node(1, 0) is Shop. The
    // result is the same pointer the list uses as its item, so tests can compare the two directly.
    ListNode* node(int group, int child = -1) const
    {
        const auto groupNode = root->childAtIndex(group);
        return child < 0 ? groupNode.get() : groupNode->childAtIndex(child).get();
    }

    Operations implementedDataSourceOperations() const override { return operations; }
    qsizetype sourceListNumberOfChildrenOfItem(TRVOutlineSourceList*, ListItem item) override
    {
        return nodeOf(item)->countOfChildren();
    }
    ListItem sourceListChildOfItem(TRVOutlineSourceList*, qsizetype index, ListItem item) override
    {
        return nodeOf(item)->childAtIndex(index).get();
    }
    QVariant sourceListObjectValueForItem(TRVOutlineSourceList*, ListItem item) override { return nodeOf(item)->title(); }
    bool sourceListIsItemExpandable(TRVOutlineSourceList*, ListItem item) override { return nodeOf(item)->hasChildren(); }
    bool sourceListItemHasBadge(TRVOutlineSourceList*, ListItem item) override { return nodeOf(item)->hasBadge(); }
    qint64 sourceListBadgeValueForItem(TRVOutlineSourceList*, ListItem item) override
    {
        return nodeOf(item)->badgeValue();
    }

    // Public so that a test can change the claimed operations after the list has been built.
    // Without BadgeValueForItem an item keeps its badge, but the list no longer uses the node's
    // number.
    Operations operations = ItemHasBadge | BadgeValueForItem;
    std::shared_ptr<ListNode> root;

private:
    // A null item stands for the root, so the number of children of null is 2, the two groups.
    ListNode* nodeOf(ListItem item) const { return item ? static_cast<ListNode*>(item) : root.get(); }
};

// Records the notifications it hears and keeps the groups always expanded when asked to.
class ListRecordingDelegate : public QObject, public TRVOutlineSourceListDelegate
{
public:
    // The overrides below exist whatever the flags say, so a call the list should not have made
    // shows up as an extra entry in heard.
    explicit ListRecordingDelegate(Operations implemented)
        : operations(implemented)
    {
    }
    Operations implementedDelegateOperations() const override { return operations; }
    // Matters just when IsGroupAlwaysExpanded is among the flags; without it the groups start
    // closed.
    bool sourceListIsGroupAlwaysExpanded(TRVOutlineSourceList*, ListItem) override { return true; }
    void sourceListSelectionIsChanging(const Notification&) override { heard.append("selection changing"); }
    void sourceListSelectionDidChange(const Notification&) override { heard.append("selection changed"); }
    void sourceListItemWillExpand(const Notification&) override { heard.append("will expand"); }
    void sourceListItemDidExpand(const Notification&) override { heard.append("did expand"); }
    void sourceListItemWillCollapse(const Notification&) override { heard.append("will collapse"); }
    void sourceListItemDidCollapse(const Notification&) override { heard.append("did collapse"); }
    void sourceListDeleteKeyPressedOnRows(const Notification& notification) override
    {
        heard.append("delete");
        deletedRows = notification.userInfo.value("rows").value<TRVIndexSet>();
    }

    Operations operations;
    // Kept in order of arrival, so tests check the sequence of notifications too.
    QStringList heard;
    TRVIndexSet deletedRows;
};

// A list as loaded from an interface file, with the groups always expanded.
class SourceListFixture
{
public:
    // The shown window gives clicks real row rectangles to aim at. Activation and focus put the
    // list in the state in which a user would type.
    SourceListFixture()
        : delegate(ListRecordingDelegate::IsGroupAlwaysExpanded | ListRecordingDelegate::DeleteKeyPressedOnRows)
        , list(TRVOutlineSourceList::Origin::InterfaceFile, &delegate, &dataSource)
    {
        list.resize(240, 200);
        list.show();
        QApplication::setActiveWindow(&list);
        list.setFocus();
    }

    void press(int key)
    {
        QTest::keyClick(&list, Qt::Key(key));
    }

    // The order of these members matters: the list takes pointers to the other two, so they are
    // built before it and destroyed after it.
    TreeDataSource dataSource;
    ListRecordingDelegate delegate;
    TRVOutlineSourceList list;
};

// grab() paints the widget at once, so the colour shows the current state without waiting for a
// paint event. The point is in widget coordinates and serves as a pixel index, which agrees at a
// device pixel ratio of one.
QColor pixelAt(QWidget* widget, QPointF point)
{
    return widget->grab().toImage().pixelColor(point.toPoint());
}

} // namespace

TEST(TRVOutlineSourceList, GroupsTakeRowsZeroAndThreeAndAreNeverSelected)
{
    SourceListFixture fixture;
    TRVOutlineSourceList& list = fixture.list;
    ASSERT_EQ(list.numberOfRows(), 6);
    EXPECT_TRUE(list.isGroupItem(list.itemAtRow(0)));
    EXPECT_TRUE(list.isGroupItem(list.itemAtRow(3)));
    EXPECT_FALSE(list.isGroupItem(list.itemAtRow(1)));

    // The Stores heading leaves the selection empty, while the same click one row lower selects
    // Shop. The first result therefore comes from the kind of row and not from a click that
    // missed.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.rectOfRow(3).center().toPoint());
    EXPECT_TRUE(list.selectedRowIndexes().empty());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.rectOfRow(4).center().toPoint());
    EXPECT_EQ(list.selectedRowIndexes(), TRVIndexSet {4});

    // With false the new rows replace the old selection, so row 4 drops out. The group is filtered
    // from the request without rejecting the rest: {0, 1, 2} becomes {1, 2}.
    list.selectRowIndexesByExtendingSelection({0, 1, 2}, false);
    EXPECT_EQ(list.selectedRowIndexes(), (TRVIndexSet {1, 2}));
}

TEST(TRVOutlineSourceList, AReloadWithoutEmptySelectionSelectsTheFirstItem)
{
    SourceListFixture fixture;
    fixture.list.setAllowsEmptySelection(false);
    // Row 0 is a group, so the first row that can be selected is 1.
    fixture.list.reloadData();
    EXPECT_EQ(fixture.list.selectedRowIndexes(), TRVIndexSet {1});
    // An empty request would leave nothing selected, so the list keeps row 1.
    fixture.list.selectRowIndexesByExtendingSelection({}, false);
    EXPECT_EQ(fixture.list.selectedRowIndexes(), TRVIndexSet {1});
}

TEST(TRVOutlineSourceList, ArrowKeysStepOverGroupsAndStopAtTheEnds)
{
    // Down from row 2 lands on 4, because row 3 is the Stores group. Up from row 1 meets the group
    // at 0 with nothing selectable beyond it, so the selection stays where it was instead of
    // becoming empty.
    const struct {
        const char* name;
        int from;
        int key;
        int expected;
    } cases[] = {
        {"down over the group", 2, Qt::Key_Down, 4},
        {"up onto the first group", 1, Qt::Key_Up, 1},
        {"down past the last row", 5, Qt::Key_Down, 5},
        {"up over the group", 4, Qt::Key_Up, 2},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        // A fresh list for each case keeps one key press from setting the start of the next.
        SourceListFixture fixture;
        fixture.list.selectRowIndexesByExtendingSelection({example.from}, false);
        fixture.press(example.key);
        EXPECT_EQ(fixture.list.selectedRowIndexes(), TRVIndexSet {example.expected});
    }
}

TEST(TRVOutlineSourceList, DeleteAnnouncesTheSelectedRows)
{
    for (int key : {int(Qt::Key_Delete), int(Qt::Key_Backspace)}) {
        SourceListFixture fixture;
        fixture.press(key);
        EXPECT_TRUE(fixture.delegate.heard.isEmpty());   // nothing selected: the key is the outline's

        fixture.list.selectRowIndexesByExtendingSelection({1, 2}, false);
        fixture.press(key);
        // The delegate does not claim the selection notifications, so selecting the rows above
        // adds no entry.
        EXPECT_EQ(fixture.delegate.heard, QStringList {"delete"});
        EXPECT_EQ(fixture.delegate.deletedRows, (TRVIndexSet {1, 2}));
        // Library still has both children: the list announces the rows and leaves the removal to
        // the delegate.
        EXPECT_EQ(fixture.dataSource.root->childAtIndex(0)->countOfChildren(), 2);
    }
}

// Qt passes a key event that a widget ignores on to its parent. Watching the parent shows that the
// list declined the shortcut, which an empty selection alone could not prove.
TEST(TRVOutlineSourceList, SelectAllSelectsNothingAndPassesTheShortcutOn)
{
    QWidget window;
    int shortcutsSeen = 0;
    class KeyCatcher : public QObject
    {
    public:
        explicit KeyCatcher(int* seen) : m_seen(seen) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll))
                ++*m_seen;
            // Returning false lets the event continue, so the filter counts without changing
            // delivery.
            return false;
        }
        int* m_seen;
    } catcher(&shortcutsSeen);
    // The filter sits on the window and not on the list, so it sees the key after the list has
    // passed it on.
    window.installEventFilter(&catcher);
    TreeDataSource dataSource;
    ListRecordingDelegate delegate(ListRecordingDelegate::IsGroupAlwaysExpanded);
    auto* list = new TRVOutlineSourceList(TRVOutlineSourceList::Origin::InterfaceFile, &delegate, &dataSource, &window);
    window.show();
    QApplication::setActiveWindow(&window);
    list->setFocus();

    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    // The direct call must select nothing either. It sends no key event, so the count stays at 1.
    list->selectAll();

    EXPECT_TRUE(list->selectedRowIndexes().empty());
    EXPECT_EQ(shortcutsSeen, 1);
}

// A badge is 14 high and as wide as its bold digits plus 10, but at least 22 wide.
TEST(TRVOutlineSourceList, BadgeSizesFollowTheNumber)
{
    SourceListFixture fixture;
    QFont bold = Cell::systemFontForControlSize(Cell::SmallControlSize);
    bold.setBold(true);
    const QFontMetricsF metrics(bold);
    // A digit narrower than 12 stays below 22 once the 10 is added, so the size for row 1 tests
    // the minimum width. With a wider font that expectation would not hold.
    ASSERT_LT(metrics.horizontalAdvance(QStringLiteral("7")), 12);

    fixture.dataSource.node(0, 0)->setBadgeValue(7);
    fixture.dataSource.node(0, 1)->setBadgeValue(12345);
    EXPECT_EQ(fixture.list.sizeOfBadgeAtRow(1), QSizeF(22, 14));
    EXPECT_EQ(fixture.list.sizeOfBadgeAtRow(2), QSizeF(metrics.horizontalAdvance(QStringLiteral("12345")) + 10, 14));
    // Shop was given no badge value, and an item without a badge has an empty size.
    EXPECT_TRUE(fixture.list.sizeOfBadgeAtRow(4).isEmpty());

    // A badge without a value shows the largest number.
    fixture.dataSource.operations = TreeDataSource::ItemHasBadge;
    // The node still holds 7, so this result shows that the list stops asking for the value once
    // the flag is gone.
    EXPECT_EQ(fixture.list.badgeValueForItem(fixture.dataSource.node(0, 0)), 9223372036854775807LL);
    EXPECT_EQ(fixture.list.sizeOfBadgeAtRow(1).width(),
              metrics.horizontalAdvance(QStringLiteral("9223372036854775807")) + 10);
}

TEST(TRVOutlineSourceList, ThePillIsBlueInTheMainWindowAndGreyOtherwise)
{
    SourceListFixture fixture;
    fixture.dataSource.node(1, 0)->setBadgeValue(7);
    fixture.list.viewport()->update();
    const QRectF row = fixture.list.rectOfRow(4);
    // The pill for one digit is 22 wide and ends 5 before the row's right edge. The point is 24
    // left of that edge, 3 inside the pill, where the fill shows and not the digit.
    const QPointF insidePill(row.right() - 5 - 22 + 3, row.center().y());

    // The override fixes the main-window state by hand, so both colours can be checked without
    // real window activation.
    fixture.list.windowState()->setOverride(true);
    EXPECT_EQ(pixelAt(fixture.list.viewport(), insidePill), QColor(152, 168, 202));
    fixture.list.windowState()->setOverride(false);
    EXPECT_EQ(pixelAt(fixture.list.viewport(), insidePill), QColor(180, 180, 180));

    // A list in another window than the main one is blue too, as long as the application is active
    // and has a visible main window.
    fixture.list.windowState()->setOverride(std::nullopt);
    QWidget mainWindow;
    mainWindow.resize(100, 100);
    mainWindow.show();
    QApplication::setActiveWindow(&mainWindow);
    // Guards the premise: if the list were in the active window, the blue below would say nothing
    // about lists in other windows.
    ASSERT_FALSE(fixture.list.isActiveWindow());
    EXPECT_EQ(pixelAt(fixture.list.viewport(), insidePill), QColor(152, 168, 202));
    // With no active window the application does not count as active, so a visible main window is
    // not enough.
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(pixelAt(fixture.list.viewport(), insidePill), QColor(180, 180, 180));
}

// A size too high for the row is reduced in proportion: 40 by 20 in a row of 16 is scaled by 16/20
// to 32 by 16. A size that fits, such as 16 by 16 in a row of 20, is not enlarged.
TEST(TRVOutlineSourceList, IconSizesShrinkToTheRowHeight)
{
    const struct {
        double rowHeight;
        QSizeF asked;
        QSizeF stored;
    } cases[] = {
        {20, QSizeF(32, 32), QSizeF(20, 20)},
        {16, QSizeF(40, 20), QSizeF(32, 16)},
        {20, QSizeF(16, 16), QSizeF(16, 16)},
    };
    for (const auto& example : cases) {
        TRVOutlineSourceList list;
        // Set before the icon size, so that the icon is measured against the height in the table
        // and not the default.
        list.setRowHeight(example.rowHeight);
        list.setIconSize(example.asked);
        EXPECT_EQ(list.iconSize(), example.stored);
    }
}

TEST(TRVOutlineSourceList, AnAlwaysExpandedGroupHasNoTriangleAndStaysOpen)
{
    SourceListFixture fixture;
    TRVOutlineSourceList& list = fixture.list;
    // The group's cell starts at 7 and its outline cell is empty, so no triangle is shown. Items
    // one level down start at one indentation plus 18.
    EXPECT_EQ(list.frameOfCellAtColumnRow(0, 0).x(), 7);
    EXPECT_TRUE(list.frameOfOutlineCellAtRow(0).isEmpty());
    EXPECT_EQ(list.frameOfCellAtColumnRow(0, 1).x(), list.indentationPerLevel() + 18);

    // An x of 8 is just inside the group's cell, near the left edge where a triangle would usually
    // be.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(8, int(list.rectOfRow(0).center().y())));
    EXPECT_TRUE(list.isItemExpanded(list.itemAtRow(0)));
    EXPECT_EQ(list.numberOfRows(), 6);
}

TEST(TRVOutlineSourceList, ADelegateHearsOnlyWhatItImplementsAndOnlyWhileItIsTheDelegate)
{
    TreeDataSource dataSource;
    // Without IsGroupAlwaysExpanded the groups start closed and can be collapsed, unlike in the
    // fixture.
    ListRecordingDelegate delegate(ListRecordingDelegate::SelectionDidChange);
    TRVOutlineSourceList list(TRVOutlineSourceList::Origin::InterfaceFile, &delegate, &dataSource);
    list.show();

    // Opening Library makes Books row 1, which the selection below needs. The expansion, the
    // selection in progress and the Delete key go unheard because their flags are not set.
    list.expandItem(dataSource.node(0));
    list.selectRowIndexesByExtendingSelection({1}, false);
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(delegate.heard, QStringList {"selection changed"});

    ListRecordingDelegate other(ListRecordingDelegate::SelectionDidChange | ListRecordingDelegate::ItemWillCollapse);
    list.setDelegate(&other);
    // The selected Books row disappears with its group, so the collapse also changes the
    // selection. The new delegate did not claim the notification after a collapse, so that one is
    // absent.
    list.collapseItem(dataSource.node(0));
    EXPECT_EQ(delegate.heard, QStringList {"selection changed"});
    EXPECT_EQ(other.heard, (QStringList {"will collapse", "selection changed"}));
}

// The constructor accepts a plain QObject, so a data source without the interface is found at run
// time and not by the compiler.
TEST(TRVOutlineSourceList, ANonConformingDataSourceGivesAnEmptyListAndALogLine)
{
    QStringList warnings;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the local
    // list. It reaches it through this static pointer instead.
    static QStringList* captured = nullptr;
    captured = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg)
            captured->append(message);
    });
    QObject stranger;
    stranger.setObjectName(QStringLiteral("stranger"));
    TRVOutlineSourceList list(TRVOutlineSourceList::Origin::InterfaceFile, nullptr, &stranger);
    // Restored before the checks, so that later warnings are not appended to a list that has gone
    // out of scope.
    qInstallMessageHandler(previous);

    EXPECT_EQ(list.numberOfRows(), 0);
    ASSERT_FALSE(warnings.isEmpty());
    // The address in the message varies between runs, so the text is compared at its start and
    // end.
    EXPECT_TRUE(warnings.first().startsWith("TRVOutlineSourceList: Datasource <QObject: 0x"));
    EXPECT_TRUE(warnings.first().endsWith("> is not conform to protocol <TRVOutlineSourceListDataSource>"));
}

TEST(TRVOutlineSourceList, APlainListIsNotItsOwnDataSourceOrDelegate)
{
    TreeDataSource dataSource;
    TRVOutlineSourceList list;
    // On a list built without the InterfaceFile origin this leaves the reported data source null
    // and the rows at 0.
    list.setDataSource(&dataSource);
    EXPECT_EQ(list.dataSource(), nullptr);
    EXPECT_EQ(list.delegate(), nullptr);
    EXPECT_EQ(list.iconSize(), QSizeF(0, 0));
    EXPECT_EQ(list.numberOfRows(), 0);

    TRVOutlineSourceList loaded(TRVOutlineSourceList::Origin::InterfaceFile, nullptr, &dataSource);
    // The loaded list reports itself as data source, although its rows come from the object passed
    // in.
    EXPECT_EQ(loaded.dataSource(), &loaded);
    EXPECT_EQ(loaded.iconSize(), QSizeF(16, 16));
    // No delegate holds the groups open, so the two headings are the rows counted.
    EXPECT_EQ(loaded.numberOfRows(), 2);
}

namespace {

// Remembers what it drew and whether it was highlighted then.
class RecordingCell : public Cell
{
public:
    QString archiveClassName() const override { return QStringLiteral("RecordingCell"); }
    // A copy carries its own record, so anything drawn through a copy would be missing from the
    // cell the test holds.
    std::shared_ptr<Cell> copy() const override { return std::make_shared<RecordingCell>(*this); }
    void drawWithFrame(QPainter&, const QRectF& cellFrame, QWidget*) const override
    {
        drawn.append(title());
        lastFrame = cellFrame;
    }
    // Mutable because drawing is const. Titles add up over all paints, while the frame is that of
    // the last draw.
    mutable QStringList drawn;
    mutable QRectF lastFrame;
};

// Hands out one shared cell for all rows, so the list must load it with an item's value before
// drawing that row.
class CellDelegate : public ListRecordingDelegate
{
public:
    CellDelegate()
        : ListRecordingDelegate(IsGroupAlwaysExpanded | DataCellForItem | WillDisplayCellForItem | ShouldTrackCellForItem)
    {
    }
    std::shared_ptr<Cell> sourceListDataCellForItem(TRVOutlineSourceList*, ListItem) override { return cell; }
    void sourceListWillDisplayCellForItem(TRVOutlineSourceList*, Cell* shown, ListItem) override
    {
        // Adds 1 if the cell about to be shown is this delegate's own object and 0 otherwise, so
        // the total checks identity as well as the number of calls.
        touched += shown == cell.get();
    }
    bool sourceListShouldTrackCellForItem(TRVOutlineSourceList* list, Cell*, ListItem item) override
    {
        return list->rowForItem(item) == 2;
    }
    std::shared_ptr<RecordingCell> cell = std::make_shared<RecordingCell>();
    int touched = 0;
};

} // namespace

TEST(TRVOutlineSourceList, ADelegatesCellDrawsTheRowsAndMayTrackThePointer)
{
    TreeDataSource dataSource;
    CellDelegate delegate;
    TRVOutlineSourceList list(TRVOutlineSourceList::Origin::InterfaceFile, &delegate, &dataSource);
    list.resize(240, 200);
    list.show();
    // Forces a paint now. The record grows with each paint, so the exact six titles also require
    // that each row has been drawn once so far.
    list.grab();
    EXPECT_EQ(delegate.cell->drawn, (QStringList {"Library", "Books", "Music", "Stores", "Shop", "Market"}));
    EXPECT_EQ(delegate.touched, 6);
    // Rows are drawn from top to bottom, so the last frame belongs to Market in row 5.
    EXPECT_EQ(delegate.cell->lastFrame, list.frameOfCellAtColumnRow(0, 5));

    // Row 2's cell tracks the press instead of selecting; row 1's does not.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, list.rectOfRow(2).center().toPoint());
    EXPECT_TRUE(delegate.cell->isHighlighted());
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, list.rectOfRow(2).center().toPoint());
    EXPECT_FALSE(delegate.cell->isHighlighted());
    EXPECT_TRUE(list.selectedRowIndexes().empty());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.rectOfRow(1).center().toPoint());
    EXPECT_EQ(list.selectedRowIndexes(), TRVIndexSet {1});
}

namespace {

// Null items are recorded too, so a request over empty space can be told from no request.
class MenuDelegate : public ListRecordingDelegate
{
public:
    MenuDelegate()
        : ListRecordingDelegate(IsGroupAlwaysExpanded | MenuForEventItem)
    {
    }
    QMenu* sourceListMenuForEventItem(TRVOutlineSourceList*, QContextMenuEvent*, ListItem item) override
    {
        askedFor.append(item);
        // The menu is a member of the delegate, so the list borrows the pointer and must not
        // delete it.
        return item ? &menu : nullptr;
    }
    QList<ListItem> askedFor;
    QMenu menu;
};

} // namespace

TEST(TRVOutlineSourceList, TheContextMenuComesFromTheDelegateForTheItemUnderThePointer)
{
    TreeDataSource dataSource;
    MenuDelegate delegate;
    delegate.menu.addAction(QStringLiteral("Rename"));
    TRVOutlineSourceList list(TRVOutlineSourceList::Origin::InterfaceFile, &delegate, &dataSource);
    list.resize(240, 200);
    list.show();

    const QPoint overRow1 = list.rectOfRow(1).center().toPoint();
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, overRow1);
    QContextMenuEvent overItem(QContextMenuEvent::Mouse, overRow1, list.viewport()->mapToGlobal(overRow1));
    QApplication::sendEvent(list.viewport(), &overItem);
    // Closed so that the menu is not still open as a popup when the second event arrives.
    delegate.menu.close();
    // Near the bottom of the 200-high list, under the last row, so the delegate is asked with a
    // null item.
    const QPoint belowRows(10, 190);
    QContextMenuEvent overNothing(QContextMenuEvent::Mouse, belowRows, list.viewport()->mapToGlobal(belowRows));
    QApplication::sendEvent(list.viewport(), &overNothing);

    EXPECT_EQ(delegate.askedFor, (QList<ListItem> {dataSource.node(0, 0), nullptr}));
    EXPECT_TRUE(list.selectedRowIndexes().empty());
}

namespace {

// Drags the titles of its items as text, and takes drops on the "Stores" group only.
class DragDataSource : public TreeDataSource
{
public:
    // Added to the inherited badge flags; the test withdraws them later by assigning the field
    // anew.
    DragDataSource() { operations |= WriteItemsToPasteboard | ValidateDrop | AcceptDrop | DraggingEnded; }
    bool sourceListWriteItemsToPasteboard(TRVOutlineSourceList*, const QList<ListItem>& items, QMimeData* pasteboard) override
    {
        QStringList titles;
        for (ListItem item : items)
            titles.append(static_cast<ListNode*>(item)->title());
        pasteboard->setText(titles.join(','));
        // One Market among the items refuses the whole drag, even though the text has been written
        // by then.
        return !titles.contains(QStringLiteral("Market"));
    }
    Qt::DropAction sourceListValidateDropProposedItemProposedChildIndex(TRVOutlineSourceList*,
                                                                       const TRVOutlineSourceListDraggingInfo&,
                                                                       ListItem item, qsizetype) override
    {
        // The child index is ignored, so a drop on Stores and one between its children are both
        // accepted.
        return item == node(1) ? Qt::MoveAction : Qt::IgnoreAction;
    }
    bool sourceListAcceptDropItemChildIndex(TRVOutlineSourceList*, const TRVOutlineSourceListDraggingInfo& info,
                                            ListItem item, qsizetype childIndex) override
    {
        // Passing both strings to one arg() call replaces them together, so a percent sign in the
        // dragged text is not taken for the title's place.
        dropped.append(QStringLiteral("%1 on %2 at %3")
                           .arg(info.draggingPasteboard->text(), static_cast<ListNode*>(item)->title())
                           .arg(childIndex));
        return true;
    }
    void sourceListDraggingEnded(TRVOutlineSourceList*, const TRVOutlineSourceListDraggingInfo&) override
    {
        ++draggingEnded;
    }
    QStringList dropped;
    int draggingEnded = 0;
};

// Lets the test end a drag the way the window system does.
class DropTargetList : public TRVOutlineSourceList
{
public:
    using TRVOutlineSourceList::TRVOutlineSourceList;
    using TRVOutlineSourceList::dragLeaveEvent;
};

} // namespace

TEST(TRVOutlineSourceList, DragAndDropGoToTheDataSourcesDragOperations)
{
    DragDataSource dataSource;
    ListRecordingDelegate delegate(ListRecordingDelegate::IsGroupAlwaysExpanded);
    DropTargetList list(TRVOutlineSourceList::Origin::InterfaceFile, &delegate, &dataSource);
    QAbstractItemModel* model = list.model();
    // Model indexes count within a parent, unlike the flattened rows used elsewhere: Books is row
    // 0 under Library and Market is row 1 under Stores.
    const QModelIndex books = model->index(0, 0, model->index(0, 0));
    const QModelIndex stores = model->index(1, 0);
    const QModelIndex market = model->index(1, 0, stores);

    EXPECT_TRUE(model->flags(books).testFlag(Qt::ItemIsDragEnabled));
    // mimeData() gives ownership to the caller, hence the unique pointer.
    std::unique_ptr<QMimeData> dragged(model->mimeData({books}));
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->text(), "Books");
    EXPECT_EQ(model->mimeData({market}), nullptr);

    // Row 1 under Stores is the gap between Shop and Market, while -1 means a drop on the item
    // itself. The data source receives that -1 unchanged.
    EXPECT_TRUE(model->canDropMimeData(dragged.get(), Qt::MoveAction, 1, 0, stores));
    EXPECT_FALSE(model->canDropMimeData(dragged.get(), Qt::MoveAction, -1, 0, books));
    EXPECT_TRUE(model->dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, stores));
    EXPECT_EQ(dataSource.dropped, QStringList {"Books on Stores at -1"});

    QDragLeaveEvent leave;
    list.dragLeaveEvent(&leave);
    EXPECT_EQ(dataSource.draggingEnded, 1);

    // Without the operations nothing drags and nothing drops.
    dataSource.operations = TreeDataSource::ItemHasBadge;
    EXPECT_FALSE(model->flags(books).testFlag(Qt::ItemIsDragEnabled));
    EXPECT_EQ(model->mimeData({books}), nullptr);
    // The same data and position were accepted above, so the refusal comes from the missing flags.
    EXPECT_FALSE(model->canDropMimeData(dragged.get(), Qt::MoveAction, 1, 0, stores));
}
