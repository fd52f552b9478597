/*
 * Tests the grid's geometry, data access, selection by mouse and keyboard, editing and focus
 * through a real widget fed by a recording data source. A test changes the source first and then
 * calls reloadData(), because the grid keeps the counts it was last told. Selection is held as one
 * set of columns and one of rows, together with a sticky edge for each that says which end stays
 * fixed when a range is extended. Presses, drags and keys go to the widgets as events, and the
 * resulting sets, edges, delegate notifications and stored values are compared. TableGridKeys adds
 * a larger loaded grid with the keyboard focus.
 */
#include "TableGridTestSupport.h"

#include "NotificationCenter/NotificationCenter.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using Method = TRVTableGridDataSource::Method;
using DelegateMethod = TRVTableGridDelegate::Method;

class TableGrid : public ::testing::Test
{
protected:
    TableGrid()
    {
        // The grid is not loaded here, so that a test can first set up the source and then call
        // reloadData() itself.
        grid.resize(500, 300);
        grid.setDataSource(&source);
        grid.show();
    }

    // A point of the cell, in the cell area's widget (unscrolled here).
    QPointF cellPoint(qsizetype column, qsizetype row) const
    {
        return grid.contentView()->convertToWidget(grid.contentView()->frameOfCellAtColumnRow(column, row)).center();
    }
    QWidget* cells() const { return grid.contentView(); }
    // Both ends are included. Columns and rows are set by separate calls, each of which posts its
    // own change and can be altered by the delegate, and neither resets the sticky edges.
    void selectCells(qsizetype firstColumn, qsizetype lastColumn, qsizetype firstRow, qsizetype lastRow)
    {
        grid.setSelectedColumnIndexes(TRVTableGrid::indexSetWithIndexesInRange(firstColumn, lastColumn));
        grid.setSelectedRowIndexes(TRVTableGrid::indexSetWithIndexesInRange(firstRow, lastRow));
    }
    TRVIndexSet columns() const { return *grid.selectedColumnIndexes(); }
    TRVIndexSet rows() const { return *grid.selectedRowIndexes(); }
    // As the tests below show, 0 and 1 mean that the left or right column stays fixed, and 3 and 4
    // the top or bottom row.
    std::pair<int, int> edges() const { return {grid._stickyColumn(), grid._stickyRow()}; }

    TestDataSource source;
    TRVTableGrid grid;
};

// Geometry

TEST_F(TableGrid, ColumnsAreSummedWidthsAndRowsTwentyPointsWithOpenMaximumEdges)
{
    source.methods.insert(Method::WidthForColumn);
    source.widths = {{0, 60.0f}, {1, 80.0f}, {2, 60.0f}};
    grid.reloadData();
    const TRVTableGridContentView* content = grid.contentView();

    // Column 2 starts after 60 + 80 = 140, and ten rows of 20 make every column 200 high.
    EXPECT_EQ(content->rectOfColumn(2), QRectF(140, 0, 60, 200));
    EXPECT_EQ(content->rectOfRow(3), QRectF(0, 60, 200, 20));
    // A column owns its left edge but not its right one: 140 belongs to column 2, 139.9 to column
    // 1, and 200, where the last column ends, to none.
    EXPECT_EQ(content->columnAtPoint({140, 7}), 2);
    EXPECT_EQ(content->columnAtPoint({139.9, 7}), 1);
    EXPECT_EQ(content->columnAtPoint({200, 7}), TRVTableGridNotFound);
    EXPECT_EQ(content->columnAtPoint({10, 200}), TRVTableGridNotFound);   // below the last row
    EXPECT_EQ(content->rowAtPoint({10, 59.99}), 2);
    EXPECT_EQ(content->rowAtPoint({10, 60}), 3);
    EXPECT_EQ(content->rowAtPoint({10, 200}), TRVTableGridNotFound);
}

TEST_F(TableGrid, LaysOutTheStripsAndCellsAroundTheCorner)
{
    // The headers take 40 points on the left and 19 at the top, which leaves 460 x 281 of the 500
    // x 300 grid for the cells.
    EXPECT_EQ(grid.columnHeaderView()->geometry(), QRect(40, 0, 460, 19));
    EXPECT_EQ(grid.rowHeaderView()->geometry(), QRect(0, 19, 40, 281));
    EXPECT_EQ(grid.contentView()->geometry(), QRect(40, 19, 460, 281));
    EXPECT_EQ(grid.headerRectOfCorner(), QRectF(0, 0, 40, 19));

    grid.reloadData();
    EXPECT_EQ(grid.contentView()->frame().size(), QSizeF(180, 200));
    // Column spans reach over their header; a point in the corner lies in no column and no row.
    EXPECT_EQ(grid.columnAtPoint({100, 5}), 1);
    EXPECT_EQ(grid.rowAtPoint({20, 19 + 45}), 2);
    EXPECT_EQ(grid.columnAtPoint({20, 10}), TRVTableGridNotFound);
    EXPECT_EQ(grid.rowAtPoint({20, 10}), TRVTableGridNotFound);
    EXPECT_EQ(grid.rowAtPoint({20, 19 + 200}), TRVTableGridNotFound);   // the rows end above the bottom

    source.columns = 0;
    source.methods.insert(Method::WidthForColumn);
    grid.reloadData();
    EXPECT_EQ(grid.contentView()->frame().width(), 0);
    // With no columns there is nothing to ask about, even though the data source offers widths.
    EXPECT_EQ(source.widthQuestions, 0);
}

TEST_F(TableGrid, HeaderRectanglesFollowTheScrolling)
{
    source.rows = 100;
    source.columns = 20;
    grid.reloadData();
    // Lets the scroll bars get their new ranges; a value set before that would be cut to the old
    // range.
    QApplication::sendPostedEvents();
    grid.verticalScrollBar()->setValue(30);
    grid.horizontalScrollBar()->setValue(100);

    // Header size plus the position in the cells minus the scrolled distance: 19 + 40 - 30 = 29. A
    // row header moves with vertical scrolling alone and keeps x at 0, and a column header
    // likewise keeps y at 0.
    EXPECT_EQ(grid.headerRectOfRow(2), QRectF(0, 19 + 40 - 30, 40, 20));
    EXPECT_EQ(grid.headerRectOfColumn(2), QRectF(40 + 120 - 100, 0, 60, 19));
    EXPECT_EQ(grid.frameOfCellAtColumnRow(2, 2), QRectF(40 + 120 - 100, 19 + 40 - 30, 60, 20));
    EXPECT_EQ(grid.rowAtPoint({5, 19 + 40 - 30}), 2);
}

// Data access

TEST_F(TableGrid, DefaultHeadersAreLettersGoingOnPastZAndRowNumbersFromOne)
{
    EXPECT_EQ(grid._headerStringForColumn(0), QStringLiteral("A"));
    EXPECT_EQ(grid._headerStringForColumn(25), QStringLiteral("Z"));
    // The letter is found by counting on from A in the character table, and the character after Z
    // is the bracket; there is no AA.
    EXPECT_EQ(grid._headerStringForColumn(26), QStringLiteral("["));
    EXPECT_EQ(grid._headerStringForRow(0), QStringLiteral("1"));
    EXPECT_EQ(grid._headerStringForRow(41), QStringLiteral("42"));
}

TEST_F(TableGrid, AskedWidthsAreCachedForTheGridsLifeAndMissingOnesAreSixtyUncached)
{
    EXPECT_EQ(grid._widthForColumn(3), 60.0f);
    // The standard width of 60 is not stored, so a data source that offers widths later is still
    // asked.
    EXPECT_TRUE(grid.columnWidths().isEmpty());

    source.methods.insert(Method::WidthForColumn);
    source.widths = {{3, 95.5f}};
    EXPECT_EQ(grid._widthForColumn(3), 95.5f);
    grid.reloadData();
    // This change goes unnoticed: the 95.5 given earlier is in the cache, and reloadData() does
    // not empty it.
    source.widths = {{3, 10.0f}};
    EXPECT_EQ(grid._widthForColumn(3), 95.5f);
    EXPECT_EQ(source.widthQuestions, 4);   // column 3 once, and columns 0 to 2 by the reload
}

TEST_F(TableGrid, CellsAreEditableOnlyWithAValueSetterAndTheDelegatesConsent)
{
    TestDelegate delegate;
    delegate.methods.insert(DelegateMethod::ShouldEditColumnRow);
    delegate.shouldEdit = [](qsizetype column, qsizetype) { return column != 0; };
    grid.setDelegate(&delegate);
    // Both conditions must hold. The delegate refuses column 0 though the source has a setter, and
    // below, without the setter, the delegate's consent for column 1 does not help.
    EXPECT_FALSE(grid._canEditCellAtColumnRow(0, 4));
    EXPECT_TRUE(grid._canEditCellAtColumnRow(1, 4));

    source.methods.erase(Method::SetObjectValue);
    EXPECT_FALSE(grid._canEditCellAtColumnRow(1, 4));
    // Without the setter the value is dropped silently; the caller gets no sign of it.
    grid._setObjectValueForColumnRow(QStringLiteral("lost"), 1, 4);
    EXPECT_TRUE(source.setValues.empty());
}

TEST_F(TableGrid, ANewDelegateTakesOverTheObservations)
{
    TestDelegate first;
    TestDelegate second;
    second.methods = {DelegateMethod::DidChangeSelection};
    grid.setDelegate(&first);
    // Setting the same delegate again must not register it twice, or the notification below would
    // arrive two times.
    grid.setDelegate(&first);
    NotificationCenter::defaultCenter().postNotification(TRVTableGridDidMoveRowsNotification, &grid);
    EXPECT_EQ(first.received, QStringList{TRVTableGridDidMoveRowsNotification});

    grid.setDelegate(&second);
    grid.setSelectedColumnIndexes(TRVTableGrid::indexSetWithIndexesInRange(1, 1));
    // The second delegate names the selection method alone, so this notification is not passed to
    // it, and the first one no longer listens.
    NotificationCenter::defaultCenter().postNotification(TRVTableGridDidMoveColumnsNotification, &grid);
    EXPECT_EQ(first.received, QStringList{TRVTableGridDidMoveRowsNotification});
    EXPECT_EQ(second.received, QStringList{TRVTableGridDidChangeSelectionNotification});
}

TEST_F(TableGrid, OnlyANewIndexSetObjectPostsAChange)
{
    TestDelegate delegate;
    grid.setDelegate(&delegate);
    const TRVTableGridIndexSet selection = TRVTableGrid::indexSetWithIndexesInRange(1, 2);
    grid.setSelectedColumnIndexes(selection);
    // The same object again is no change. A new object with equal contents is one, because the
    // objects are compared and not the indexes in them.
    grid.setSelectedColumnIndexes(selection);
    EXPECT_EQ(delegate.received.size(), 1);
    grid.setSelectedColumnIndexes(TRVTableGrid::indexSetWithIndexesInRange(1, 2));
    EXPECT_EQ(delegate.received.size(), 2);
}

// Mouse

TEST_F(TableGrid, ShiftPressesExtendFromTheStickyEnd)
{
    source.columns = 6;
    grid.reloadData();
    click(cells(), cellPoint(2, 4));
    click(cells(), cellPoint(3, 4), Qt::ShiftModifier);
    ASSERT_EQ(columns(), indexes(2, 3));

    const struct {
        qsizetype pressed;
        TRVIndexSet columns;
        // The fixed end is column 2 throughout. Pressing 5 gives 2 to 5; pressing 0 turns the
        // range over to 0 to 2 with its right end fixed; pressing 4 turns it back to 2 to 4.
        int edge;
    } presses[] = {{5, indexes(2, 5), 0}, {0, indexes(0, 2), 1}, {4, indexes(2, 4), 0}};
    for (const auto& step : presses) {
        click(cells(), cellPoint(step.pressed, 4), Qt::ShiftModifier);
        EXPECT_EQ(columns(), step.columns);
        EXPECT_EQ(edges().first, step.edge);
    }
    EXPECT_EQ(rows(), indexes(4, 4));

    click(cells(), cellPoint(7, 4), Qt::ShiftModifier);   // beside the cells: nothing changes
    EXPECT_EQ(columns(), indexes(2, 4));
}

TEST_F(TableGrid, AShiftPressWithoutASelectionSelectsThePressedCell)
{
    grid.reloadData();
    // With no fixed end to extend from, the shift press acts like a plain one.
    click(cells(), cellPoint(1, 6), Qt::ShiftModifier);
    EXPECT_EQ(columns(), indexes(1, 1));
    EXPECT_EQ(rows(), indexes(6, 6));
}

TEST_F(TableGrid, ADragSelectsFromThePressedCellAndKeepsTheRangeOutsideTheCells)
{
    source.columns = 5;
    grid.reloadData();
    press(cells(), cellPoint(3, 3));
    dragTo(cells(), cellPoint(1, 5));
    EXPECT_EQ(columns(), indexes(1, 3));
    EXPECT_EQ(rows(), indexes(3, 5));
    // The drag went left and down from 3, 3, so the right column and the top row are the fixed
    // ends.
    EXPECT_EQ(edges(), std::make_pair(1, 3));

    dragTo(cells(), QPointF(350, 250));   // right of the last column, below the last row
    release(cells(), QPointF(350, 250));
    EXPECT_EQ(columns(), indexes(1, 3));
    EXPECT_EQ(rows(), indexes(3, 5));
    // The ranges stay, but the column edge follows the pointer: it is now to the right of the
    // pressed column, so the left end counts as fixed.
    EXPECT_EQ(edges(), std::make_pair(0, 3));
}

TEST_F(TableGrid, HeaderPressesSelectWholeColumnsAndDragsExtendThem)
{
    source.columns = 7;
    grid.reloadData();
    TRVTableGridHeaderView* strip = grid.columnHeaderView();
    click(strip, grid.columnHeaderView()->headerRectOfColumn(4).center());
    EXPECT_EQ(columns(), indexes(4, 4));
    // A press on a column header takes all rows along, which is how a whole column is told from a
    // few selected cells.
    EXPECT_EQ(rows(), indexes(0, 9));

    press(strip, strip->headerRectOfColumn(2).center());
    dragTo(strip, strip->headerRectOfColumn(5).center());
    release(strip, strip->headerRectOfColumn(5).center());
    EXPECT_EQ(columns(), indexes(2, 5));
    EXPECT_EQ(rows(), indexes(0, 9));

    // A wholly selected column pressed and released in place selects that column alone; moved
    // 5 points, the press becomes a move and the release keeps the selection.
    click(strip, strip->headerRectOfColumn(4).center());
    EXPECT_EQ(columns(), indexes(4, 4));
    // The whole block is selected again, since the click before has reduced it to column 4.
    selectCells(2, 5, 0, 9);
    press(strip, strip->headerRectOfColumn(4).center());
    dragTo(strip, strip->headerRectOfColumn(4).center() + QPointF(5, 0));
    release(strip, strip->headerRectOfColumn(4).center() + QPointF(5, 0));
    EXPECT_EQ(columns(), indexes(2, 5));

    click(grid.rowHeaderView(), grid.rowHeaderView()->headerRectOfRow(3).center());
    EXPECT_EQ(rows(), indexes(3, 3));
    EXPECT_EQ(columns(), indexes(0, 6));
}

TEST_F(TableGrid, TheSecondPressOfADoubleClickAndShiftPressesOnHeadersChangeNothing)
{
    source.columns = 7;
    grid.reloadData();
    TRVTableGridHeaderView* strip = grid.columnHeaderView();
    // Rows refused, as the bulk-data window does, so that no column is ever wholly selected and a
    // press on a selected one would select again. The first press of the double click selects; the
    // second, dragged on, neither selects nor extends.
    TestDelegate delegate;
    delegate.methods.insert(DelegateMethod::WillSelectRows);
    delegate.willSelectRows = [](const TRVTableGridIndexSet&) { return std::make_shared<const TRVIndexSet>(); };
    grid.setDelegate(&delegate);
    click(strip, strip->headerRectOfColumn(1).center());
    ASSERT_EQ(columns(), indexes(1, 1));
    // Qt reports the second press of a double click as this event type in place of a normal press,
    // so it reaches a handler of its own.
    sendMouse(strip, QEvent::MouseButtonDblClick, strip->headerRectOfColumn(1).center(), Qt::LeftButton, Qt::LeftButton);
    dragTo(strip, strip->headerRectOfColumn(3).center());
    release(strip, strip->headerRectOfColumn(3).center());
    EXPECT_EQ(columns(), indexes(1, 1));
    // Takes the refusal of rows away again, as the selections below need all ten rows.
    grid.setDelegate(nullptr);

    // With multiple selection allowed, a shift-press on a header is left alone, also when dragged.
    selectCells(2, 5, 0, 9);
    click(strip, strip->headerRectOfColumn(0).center(), Qt::ShiftModifier);
    EXPECT_EQ(columns(), indexes(2, 5));
    press(strip, strip->headerRectOfColumn(6).center(), Qt::ShiftModifier);
    dragTo(strip, strip->headerRectOfColumn(4).center());
    release(strip, strip->headerRectOfColumn(4).center());
    EXPECT_EQ(columns(), indexes(2, 5));
    click(grid.rowHeaderView(), grid.rowHeaderView()->headerRectOfRow(7).center(), Qt::ShiftModifier);
    EXPECT_EQ(rows(), indexes(0, 9));
}

TEST_F(TableGrid, WithoutMultipleSelectionAShiftPressOnAHeaderIsAPlainPress)
{
    source.columns = 7;
    grid.reloadData();
    grid.setAllowsMultipleSelection(false);
    TRVTableGridHeaderView* strip = grid.columnHeaderView();
    selectCells(2, 5, 0, 9);
    // With multiple selection off the shift key is ignored, so this selects column 0 alone in
    // place of the block.
    click(strip, strip->headerRectOfColumn(0).center(), Qt::ShiftModifier);
    EXPECT_EQ(columns(), indexes(0, 0));
    EXPECT_EQ(rows(), indexes(0, 9));
    press(strip, strip->headerRectOfColumn(6).center(), Qt::ShiftModifier);
    dragTo(strip, strip->headerRectOfColumn(4).center());
    release(strip, strip->headerRectOfColumn(4).center());
    // Dragging over headers still extends the selection, from the pressed column 6 back to 4; the
    // setting affects shift presses and not drags.
    EXPECT_EQ(columns(), indexes(4, 6));
    click(grid.rowHeaderView(), grid.rowHeaderView()->headerRectOfRow(7).center(), Qt::ShiftModifier);
    EXPECT_EQ(rows(), indexes(7, 7));
    EXPECT_EQ(columns(), indexes(0, 6));
}

TEST_F(TableGrid, ColumnEdgesResizeByDragAndNeverBelowTheMinimum)
{
    source.methods.insert(Method::WidthForColumn);
    source.widths = {{1, 80.0f}};
    source.columns = 2;
    grid.reloadData();
    TRVTableGridHeaderView* strip = grid.columnHeaderView();
    // Drawing the strip sets up the resize zones, so it has to be drawn before they are read or
    // hovered over.
    strip->grab();
    // A zone is 5 wide and starts 2 before its boundary: 60 - 2 = 58 and 60 + 80 - 2 = 138.
    EXPECT_EQ(strip->trackingAreas(), (QList<QRectF>{{58, 0, 5, 19}, {138, 0, 5, 19}}));

    hover(strip, {40, 9});
    EXPECT_FALSE(strip->canResize());
    hover(strip, {61, 9});   // 1 pt right of the boundary: still column 0's edge
    ASSERT_TRUE(strip->canResize());
    press(strip, {61, 9});
    for (double x : {66.0, 71.0, 76.0})
        dragTo(strip, {x, 9});
    release(strip, {76, 9});
    // The width grows by the distance from the press, 76 - 61 = 15, so 60 becomes 75. The point 1
    // right of the boundary is therefore not added to the width.
    EXPECT_EQ(grid._widthForColumn(0), 75.0f);
    EXPECT_EQ(grid.contentView()->frame().width(), 155);
    EXPECT_EQ(strip->frame().width(), 155);
    EXPECT_EQ(grid.contentView()->rectOfColumn(1).x(), 75);
    EXPECT_EQ(columns(), TRVIndexSet{});   // a resize press selects nothing

    // The release lay outside every zone, so the next press selects again.
    EXPECT_FALSE(strip->canResize());
    // Sets up the zones for the new widths. The boundary at 75 now has the zone 73 to 78, which
    // holds 76.
    strip->grab();
    hover(strip, {76, 9});
    ASSERT_TRUE(strip->canResize());
    press(strip, {76, 9});
    dragTo(strip, {0, 9});
    release(strip, {0, 9});
    // The drag of 76 points to the left would give 75 - 76 = -1, and the width stops at 20; the
    // total is then 20 + 80 = 100.
    EXPECT_EQ(grid._widthForColumn(0), 20.0f);
    EXPECT_EQ(grid.contentView()->frame().width(), 100);
}

// Keyboard

class TableGridKeys : public TableGrid
{
protected:
    // Runs after the base class has built and shown the grid, so the larger source needs a reload
    // here, and the grid needs the focus to act on keys.
    void SetUp() override
    {
        source.columns = 5;
        source.rows = 8;
        grid.reloadData();
        grid.setFocus();
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&grid, key, modifiers); }
    std::pair<qsizetype, qsizetype> singleCell() const
    {
        // A -1 stands for a set that does not hold exactly one index, so an empty or longer
        // selection cannot pass for a cell.
        return {columns().size() == 1 ? *columns().begin() : -1, rows().size() == 1 ? *rows().begin() : -1};
    }
};

TEST_F(TableGridKeys, ArrowsTabAndReturnMoveTheSingleCellWithTwoNotificationsEach)
{
    TestDelegate delegate;
    grid.setDelegate(&delegate);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::pair<qsizetype, qsizetype> cell;
    } moves[] = {
        {Qt::Key_Down, Qt::NoModifier, {2, 6}},   {Qt::Key_Up, Qt::NoModifier, {2, 4}},
        {Qt::Key_Left, Qt::NoModifier, {1, 5}},   {Qt::Key_Right, Qt::NoModifier, {3, 5}},
        {Qt::Key_Tab, Qt::NoModifier, {3, 5}},    {Qt::Key_Backtab, Qt::ShiftModifier, {1, 5}},
        {Qt::Key_Return, Qt::NoModifier, {2, 6}}, {Qt::Key_Return, Qt::ShiftModifier, {2, 4}},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(testing::Message() << "key " << int(move.key) << ", modifiers " << int(move.modifiers));
        selectCells(2, 2, 5, 5);
        // Cleared after the selection, because selectCells posts two changes of its own.
        delegate.received.clear();
        key(move.key, move.modifiers);
        EXPECT_EQ(singleCell(), move.cell);
        // One for the columns and one for the rows, even though a key moves just one of them.
        EXPECT_EQ(delegate.received.size(), 2);
    }
}

TEST_F(TableGridKeys, NoMovePastABorderAndTabDoesNotWrap)
{
    const struct {
        Qt::Key key;
        std::pair<qsizetype, qsizetype> cell;
    } borders[] = {{Qt::Key_Up, {2, 0}}, {Qt::Key_Down, {2, 7}}, {Qt::Key_Left, {0, 3}}, {Qt::Key_Right, {4, 3}}, {Qt::Key_Tab, {4, 3}}};
    for (const auto& border : borders) {
        // Starts at the border cell itself; Tab in the last column neither goes to the next row
        // nor back to the first column.
        selectCells(border.cell.first, border.cell.first, border.cell.second, border.cell.second);
        key(border.key);
        EXPECT_EQ(singleCell(), border.cell);
    }
}

TEST_F(TableGridKeys, ShiftArrowsStretchAndShrinkFromTheFreeEnd)
{
    selectCells(2, 2, 3, 3);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(rows(), indexes(3, 4));
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(rows(), indexes(3, 3));

    // Starting at row 3, three steps reach row 0 and the fourth has no effect. Row 3 is now the
    // fixed end, at the bottom.
    for (int step = 0; step < 4; ++step)
        key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(rows(), indexes(0, 3));
    EXPECT_EQ(edges().second, 4);

    // The edge left by the steps above still holds for the new range, which is why Down starts
    // from row 3 and arrives at 4.
    selectCells(2, 2, 1, 3);   // bottom-anchored: a plain move starts from row 3
    key(Qt::Key_Down);
    EXPECT_EQ(singleCell(), std::make_pair(qsizetype(2), qsizetype(4)));

    selectCells(0, 0, 4, 4);
    // Column 0 cannot grow to the left, yet the press still makes the right end the fixed one.
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(columns(), indexes(0, 0));
    EXPECT_EQ(edges().first, 1);
    selectCells(2, 2, 4, 4);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(columns(), indexes(1, 2));
    EXPECT_EQ(edges().first, 1);
    key(Qt::Key_Right, Qt::ShiftModifier);   // anchored at the right: shrinks from the left
    EXPECT_EQ(columns(), indexes(2, 2));
    // From column 2 alone the first two presses reach column 4, the last of the five, and the
    // third changes nothing.
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(columns(), indexes(2, 4));
    EXPECT_EQ(edges().first, 0);
}

TEST_F(TableGridKeys, AMoveScrollsItsCellIntoView)
{
    source.rows = 100;
    grid.reloadData();
    QApplication::sendPostedEvents();
    const int visibleHeight = grid.contentView()->height();
    selectCells(0, 0, 20, 20);
    key(Qt::Key_Down);
    // The cell scrolls in by the shortest way: the bottom of row 21 at 22 * 20 = 440 is brought to
    // the lower edge of the view.
    EXPECT_EQ(grid.verticalScrollBar()->value(), 22 * 20 - visibleHeight);
    selectCells(0, 0, 3, 3);
    key(Qt::Key_Up);
    // Coming from below, row 2 is brought to the upper edge, where it starts at 40.
    EXPECT_EQ(grid.verticalScrollBar()->value(), 2 * 20);
}

TEST_F(TableGridKeys, AfterShiftReturnTheNextShiftUpMovesLeftOnce)
{
    selectCells(2, 2, 5, 5);
    key(Qt::Key_Return, Qt::ShiftModifier);
    // Shift-Return moved the cell up to row 4. The first Shift-Up after it moves the cell one
    // column left instead of extending the rows, and the second one extends them as usual.
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(singleCell(), std::make_pair(qsizetype(1), qsizetype(4)));
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(rows(), indexes(3, 4));
}

TEST_F(TableGridKeys, SelectAllAndADelegateWithoutRows)
{
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(columns(), indexes(0, 4));
    EXPECT_EQ(rows(), indexes(0, 7));

    TestDelegate delegate;
    delegate.methods.insert(DelegateMethod::WillSelectRows);
    delegate.willSelectRows = [](const TRVTableGridIndexSet&) { return std::make_shared<const TRVIndexSet>(); };
    grid.setDelegate(&delegate);
    selectCells(2, 2, 5, 5);
    // The delegate replaced the requested row by an empty set, so columns are selected but no cell
    // is.
    ASSERT_TRUE(rows().empty());
    for (Qt::Key direction : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) {
        // With no row to start from, an arrow must do nothing, even one that would move between
        // columns.
        key(direction);
        key(direction, Qt::ShiftModifier);
        EXPECT_EQ(columns(), indexes(2, 2));
    }
}

// Editing

TEST_F(TableGridKeys, DeleteClearsEverySelectedCellThenReloads)
{
    for (Qt::Key deleteKey : {Qt::Key_Backspace, Qt::Key_Delete}) {
        source.setValues.clear();
        selectCells(1, 2, 4, 5);
        // The grid is not told of the new row; it learns of it through the reload that follows the
        // clearing.
        source.rows = 9;
        key(deleteKey);
        using Cleared = std::tuple<QVariant, qsizetype, qsizetype>;
        // Each cell gets an invalid variant, column by column and from top to bottom within a
        // column.
        EXPECT_EQ(source.setValues,
                  (std::vector<Cleared>{{QVariant(), 1, 4}, {QVariant(), 1, 5}, {QVariant(), 2, 4}, {QVariant(), 2, 5}}));
        EXPECT_EQ(grid.numberOfRows(), 9);
        source.rows = 8;
    }
}

TEST_F(TableGridKeys, ADoubleClickEditsAndReturnHandsBackAString)
{
    source.values[{1, 2}] = 42;
    grid.setAllowsEditing(true);
    click(cells(), cellPoint(1, 2));
    sendMouse(cells(), QEvent::MouseButtonDblClick, cellPoint(1, 2), Qt::LeftButton, Qt::LeftButton);
    QLineEdit* editor = grid.contentView()->fieldEditor();
    ASSERT_NE(editor, nullptr);
    // The number is shown as text, and text is what comes back: the source receives the string 43
    // and has to convert it itself.
    EXPECT_EQ(editor->text(), QStringLiteral("42"));
    EXPECT_EQ(grid.contentView()->editedColumn(), 1);

    editor->setText(QStringLiteral("43"));
    QTest::keyClick(editor, Qt::Key_Return);
    using Set = std::tuple<QVariant, qsizetype, qsizetype>;
    EXPECT_EQ(source.setValues, (std::vector<Set>{{QStringLiteral("43"), 1, 2}}));
    EXPECT_EQ(grid.contentView()->fieldEditor(), nullptr);
    EXPECT_EQ(singleCell(), std::make_pair(qsizetype(1), qsizetype(2)));   // ending the edit moves nothing
}

TEST_F(TableGridKeys, ADoubleClickStartsNoEditWithoutPermissionOrValueSetter)
{
    click(cells(), cellPoint(1, 2));
    sendMouse(cells(), QEvent::MouseButtonDblClick, cellPoint(1, 2), Qt::LeftButton, Qt::LeftButton);
    // Editing by double click is off until it is allowed.
    EXPECT_EQ(grid.contentView()->fieldEditor(), nullptr);

    grid.setAllowsEditing(true);
    source.methods.erase(Method::SetObjectValue);
    // Now editing is allowed but the source cannot take a value, so again no editor opens.
    sendMouse(cells(), QEvent::MouseButtonDblClick, cellPoint(1, 2), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(grid.contentView()->fieldEditor(), nullptr);
    EXPECT_EQ(singleCell(), std::make_pair(qsizetype(1), qsizetype(2)));
}

TEST_F(TableGridKeys, TypingOpensTheEditorHoldingWhatWasTyped)
{
    source.values[{3, 1}] = QStringLiteral("old");
    selectCells(3, 4, 1, 2);   // editing takes the first cell alone
    // The typed character replaces the old value instead of being added to it. This works without
    // setAllowsEditing(), unlike the double click above.
    key(Qt::Key_X);
    QLineEdit* editor = grid.contentView()->fieldEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("x"));
    EXPECT_EQ(singleCell(), std::make_pair(qsizetype(3), qsizetype(1)));

    // A press elsewhere ends the edit and keeps what was typed.
    click(cells(), cellPoint(0, 0));
    using Set = std::tuple<QVariant, qsizetype, qsizetype>;
    EXPECT_EQ(source.setValues, (std::vector<Set>{{QStringLiteral("x"), 3, 1}}));
}

// Control-Tab leaves the grid, whose Tab moves between cells, for the control after or before it;
// a cell being edited keeps what was typed.
TEST(TableGridFocus, ControlTabLeavesTheGridForTheNextOrPreviousControl)
{
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* grid = new TRVTableGrid(&window);
    auto* after = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    // The casts give the list one common type; from three different pointer types the compiler
    // could not work it out.
    for (QWidget* view : {static_cast<QWidget*>(before), static_cast<QWidget*>(grid), static_cast<QWidget*>(after)})
        layout->addWidget(view);
    TestDataSource source;
    grid->setDataSource(&source);
    grid->setAllowsEditing(true);
    grid->reloadData();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool isEditing;
        QWidget* reached;
    } rows[] = {
        {"Control-Tab", Qt::Key_Tab, Qt::ControlModifier, false, after},
        {"Control-Shift-Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, false, before},
        {"Control-Shift-Tab as Tab with Shift", Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, false, before},
        {"Control-Tab while editing", Qt::Key_Tab, Qt::ControlModifier, true, after},
        {"Control-Shift-Tab while editing", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, true, before},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        source.setValues.clear();
        // The previous row ended in one of the line edits, so the focus has to be brought back
        // first.
        grid->setFocus();
        grid->setSelectedColumnIndexes(TRVTableGrid::indexSetWithIndexesInRange(1, 1));
        grid->setSelectedRowIndexes(TRVTableGrid::indexSetWithIndexesInRange(2, 2));
        if (row.isEditing)
            QTest::keyClick(grid, Qt::Key_X);
        // The key goes to the widget that has the focus, which is the field editor while editing
        // and the grid otherwise.
        QTest::keyClick(QApplication::focusWidget(), row.key, row.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), row.reached);
        EXPECT_EQ(*grid->selectedColumnIndexes(), indexes(1, 1));
        EXPECT_EQ(*grid->selectedRowIndexes(), indexes(2, 2));
        using Set = std::tuple<QVariant, qsizetype, qsizetype>;
        const std::vector<Set> kept =
            row.isEditing ? std::vector<Set>{{QStringLiteral("x"), 1, 2}} : std::vector<Set>();
        // Leaving while editing stores the typed text once, and leaving without an edit stores
        // nothing.
        EXPECT_EQ(source.setValues, kept);
    }
}

} // namespace
