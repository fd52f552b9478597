/*
 * Tests the outline view's handling of keys, editing, context menus and selection. The tests share
 * a small fixture tree, mostly with a new fixture per case so that no expansion or selection
 * carries over. Key presses go straight to the outline, and selected names are read back in the
 * order the outline reports them, so the row order is tested too. A recording delegate announces
 * which messages it takes, and the outline is expected to call it for those alone.
 */
#include "Outline/TRVOutlineView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Group A (a1, a2), group B (b1), leaf C, shown in an outline with A expanded.
class OutlineFixture
{
public:
    OutlineFixture()
    {
        auto* groupA = new QStandardItem(QStringLiteral("A"));
        groupA->appendRow(new QStandardItem(QStringLiteral("a1")));
        groupA->appendRow(new QStandardItem(QStringLiteral("a2")));
        auto* groupB = new QStandardItem(QStringLiteral("B"));
        groupB->appendRow(new QStandardItem(QStringLiteral("b1")));
        model.appendRow(groupA);
        model.appendRow(groupB);
        model.appendRow(new QStandardItem(QStringLiteral("C")));
        outline.setModel(&model);
        outline.setSelectionMode(QAbstractItemView::ExtendedSelection);
        outline.setHeaderHidden(true);
        outline.resize(200, 300);
        // Comes after setModel, because an index can only be expanded in a view that already shows
        // its model.
        outline.expand(item("A"));
        outline.show();
        // Without an active window the outline could not hold the keyboard focus that the editing
        // test checks.
        QApplication::setActiveWindow(&outline);
    }

    QModelIndex item(const char* name) const
    {
        // Searches from the first row through all levels and stops at one hit, so names must be
        // unique. It goes by the current text: a renamed row is no longer found under its old
        // name, and an unknown name gives an invalid index.
        return model.match(model.index(0, 0), Qt::DisplayRole, QString::fromLatin1(name), 1,
                           Qt::MatchExactly | Qt::MatchRecursive).value(0);
    }

    QStringList selectedNames() const
    {
        QStringList names;
        // Not sorted here, so the comparisons also check the order from allSelectedItems.
        for (const QModelIndex& selected : outline.allSelectedItems())
            names << selected.data().toString();
        return names;
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        // Sent directly to the outline, so it arrives whether or not the outline has the focus.
        QApplication::sendEvent(&outline, &event);
    }

    // Declared before the outline, which uses it, and so destroyed after it.
    QStandardItemModel model;
    TRVOutlineView outline;
};

class OutlineRecordingDelegate : public TRVOutlineViewDelegate
{
public:
    // The outline learns from this which of the methods below it may call; a test changes the
    // answer through the field.
    Messages implementedMessages() const override { return messages; }
    QMenu* outlineViewMenuForTableColumnItem(TRVOutlineView*, int, const QModelIndex& item) override
    {
        menuItem = item;
        return &menu;
    }
    void outlineViewDidReceiveDelete(TRVOutlineView*, QKeyEvent*) override { ++deletes; }

    // Empty at first, so a new delegate offers nothing.
    Messages messages = {};
    QMenu menu;
    QModelIndex menuItem;
    int deletes = 0;
};

} // namespace

TEST(TRVOutlineView, ArrowsExpandAndCollapseOnlyTheOneSelectedGroup)
{
    struct Case {
        const char* name;
        QStringList selected;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* watched;   // the group whose state is checked
        bool expandedAfter;
    };
    // Right opens a group only when it is the single selected row, and Left closes only the
    // selected group itself. Left on a1 therefore neither closes A nor moves the selection up to
    // it.
    const Case cases[] = {
        {"Right on a leaf", {"C"}, Qt::Key_Right, Qt::NoModifier, "B", false},
        {"Right with two rows", {"B", "C"}, Qt::Key_Right, Qt::NoModifier, "B", false},
        {"Right on a group", {"B"}, Qt::Key_Right, Qt::NoModifier, "B", true},
        {"Alt-Right opens one level", {"A"}, Qt::Key_Right, Qt::AltModifier, "A", true},
        {"Left on a leaf inside an open group", {"a1"}, Qt::Key_Left, Qt::NoModifier, "A", true},
        {"Left on a collapsed group", {"B"}, Qt::Key_Left, Qt::NoModifier, "B", false},
        {"Left on an open group", {"A"}, Qt::Key_Left, Qt::NoModifier, "A", false},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        OutlineFixture fixture;
        QModelIndexList items;
        for (const QString& name : example.selected)
            items << fixture.item(name.toLatin1().constData());
        // With false the items replace the selection; with true they are added to it.
        fixture.outline.selectItems(items, false);
        fixture.press(example.key, example.modifiers);
        EXPECT_EQ(fixture.outline.isExpanded(fixture.item(example.watched)), example.expandedAfter);
        EXPECT_EQ(fixture.selectedNames(), example.selected);   // the selection never moves
    }

    OutlineFixture deep;   // Alt-Right opens the group's own children only
    // Gives b1 a child, so that it could be expanded. A leaf would count as not expanded in any
    // case and prove nothing.
    auto* inner = new QStandardItem(QStringLiteral("inner"));
    inner->appendRow(new QStandardItem(QStringLiteral("deepest")));
    deep.model.itemFromIndex(deep.item("b1"))->appendRow(inner);
    deep.outline.selectItems({deep.item("B")}, false);
    deep.press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_TRUE(deep.outline.isExpanded(deep.item("B")));
    EXPECT_FALSE(deep.outline.isExpanded(deep.item("b1")));
}

TEST(TRVOutlineView, DeleteGoesToADelegateThatTakesIt)
{
    for (const bool delegateTakesDelete : {false, true}) {
        SCOPED_TRACE(delegateTakesDelete);
        OutlineFixture fixture;
        OutlineRecordingDelegate delegate;
        if (delegateTakesDelete)
            delegate.messages = TRVOutlineViewDelegate::DidReceiveDelete;
        fixture.outline.setDelegate(&delegate);
        fixture.outline.selectItems({fixture.item("C")}, false);
        fixture.press(Qt::Key_Backspace);
        fixture.press(Qt::Key_Delete);
        // Backspace and Delete each count once, which makes 2. Without the message the delegate
        // hears of neither.
        EXPECT_EQ(delegate.deletes, delegateTakesDelete ? 2 : 0);
        // The row is still there and selected in both cases, so the outline removes nothing by
        // itself.
        EXPECT_EQ(fixture.selectedNames(), QStringList{"C"});
    }
}

TEST(TRVOutlineView, ReturnCommitsTheEditAndKeepsTheFocusOnTheRow)
{
    OutlineFixture fixture;
    fixture.outline.setFocus();
    // Kept across the edit: renaming changes the text but moves no row, so the index stays valid,
    // whereas a search for "a1" would find nothing afterwards.
    const QModelIndex edited = fixture.item("a1");
    fixture.outline.setCurrentIndex(edited);
    fixture.outline.edit(edited);
    auto* editor = qobject_cast<QLineEdit*>(fixture.outline.indexWidget(edited));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegates queue the commit that follows Return, so the event loop must run before
    // the result is checked.
    QApplication::processEvents();

    EXPECT_EQ(edited.data().toString(), QStringLiteral("renamed"));
    EXPECT_EQ(fixture.outline.indexWidget(edited), nullptr);
    EXPECT_EQ(fixture.outline.indexWidget(fixture.item("a2")), nullptr);   // no next row opened
    EXPECT_TRUE(fixture.outline.hasFocus());
    EXPECT_EQ(fixture.selectedNames(), QStringList{"renamed"});
}

TEST(TRVOutlineView, ContextMenusComeFromTheDelegateForRowsOnly)
{
    OutlineFixture fixture;
    OutlineRecordingDelegate delegate;
    fixture.outline.setDelegate(&delegate);
    // visualRect answers in viewport coordinates, while the event is made for the outline itself,
    // so the point is mapped across.
    const QPoint onC = fixture.outline.viewport()->mapTo(&fixture.outline, fixture.outline.visualRect(fixture.item("C")).center());
    // C is the last row, so a point 100 pixels further down lies on no row.
    const QPoint belowLastRow = onC + QPoint(0, 100);
    const auto menuAt = [&](QPoint point) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, fixture.outline.mapToGlobal(point));
        return fixture.outline.menuForEvent(&event);
    };

    EXPECT_EQ(menuAt(onC), nullptr);   // the delegate does not offer menus
    delegate.messages = TRVOutlineViewDelegate::MenuForTableColumnItem;
    EXPECT_EQ(menuAt(onC), &delegate.menu);
    EXPECT_EQ(delegate.menuItem, fixture.item("C"));
    EXPECT_EQ(menuAt(belowLastRow), nullptr);

    // A right click selects nothing.
    QTest::mouseClick(fixture.outline.viewport(), Qt::RightButton, {}, fixture.outline.visualRect(fixture.item("C")).center());
    // The delegate still offers its menu at this point, and the click on C must leave the
    // selection empty all the same.
    EXPECT_TRUE(fixture.selectedNames().isEmpty());
}

TEST(TRVOutlineView, SelectionOperationsSkipItemsWithoutARow)
{
    OutlineFixture fixture;
    EXPECT_FALSE(fixture.outline.selectedItem().isValid());
    EXPECT_TRUE(fixture.outline.allSelectedItems().isEmpty());

    // b1 lies in the collapsed group B: neither expanded nor selected.
    fixture.outline.selectItems({fixture.item("C"), fixture.item("b1"), fixture.item("a1")}, false);
    EXPECT_FALSE(fixture.outline.isExpanded(fixture.item("B")));
    // C was passed first, yet a1 is listed first, because the result follows the rows from top to
    // bottom.
    EXPECT_EQ(fixture.selectedNames(), (QStringList{"a1", "C"}));

    // Adds B to the two rows selected before instead of replacing them.
    fixture.outline.selectItems({fixture.item("B")}, true);
    EXPECT_EQ(fixture.selectedNames(), (QStringList{"a1", "B", "C"}));
    // Neighbouring rows of one parent, listed in order, share a range of the selection.
    fixture.outline.selectItems({fixture.item("a1"), fixture.item("a2"), fixture.item("B"), fixture.item("C")}, false);
    EXPECT_EQ(fixture.selectedNames(), (QStringList{"a1", "a2", "B", "C"}));
    // Four rows make two ranges: a1 and a2 below A, then B and C at the top level. A range cannot
    // span two parents.
    EXPECT_EQ(fixture.outline.selectionModel()->selection().size(), 2);
    fixture.outline.selectItems({}, false);
    EXPECT_TRUE(fixture.selectedNames().isEmpty());
}

TEST(TRVOutlineView, VisitsSelectedRowsTopToBottomUntilAskedToStop)
{
    OutlineFixture fixture;
    // Single rows of one parent, selected out of order and overlapping, among rows of others.
    QItemSelectionModel* selection = fixture.outline.selectionModel();
    // Both ends must have the same parent, since one range covers rows of a single parent.
    const auto select = [&](const char* top, const char* bottom) {
        selection->select(QItemSelection(fixture.item(top), fixture.item(bottom)),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    select("C", "C");
    select("a2", "a2");
    // Covers a2 a second time; it must still be listed once.
    select("a1", "a2");
    select("A", "A");
    EXPECT_EQ(fixture.selectedNames(), (QStringList{"A", "a1", "a2", "C"}));

    QStringList visited;
    fixture.outline.visitSelectedItems([&visited](const QModelIndex& item) {
        visited << item.data().toString();
        // Returning true continues the visit. After A the list has one name, and after a1 it has
        // two, so the visit ends before a2 and C.
        return visited.size() < 2;
    });
    EXPECT_EQ(visited, (QStringList{"A", "a1"}));
}
