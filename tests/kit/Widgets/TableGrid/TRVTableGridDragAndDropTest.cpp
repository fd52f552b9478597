/*
 * Drives the grid's drag and drop with made-up events and checks where columns and rows land,
 * which markers are shown and what a drag carries. MovingDataSource permits each move and records
 * it, while the fixture builds the archived index sets and the points to drop them on. Entering
 * starts the autoscroll timer, moving sets the drop boundary, and dropping or leaving clears both.
 * The data source's set of methods decides whether moves are possible at all, so some tests take
 * entries out of it. The last test covers the archive format alone.
 */
#include "TableGridTestSupport.h"

#include "NotificationCenter/NotificationCenter.h"
#include "TRVArchivedIndexSet.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Method = TRVTableGridDataSource::Method;

// A data source that lets whole columns and rows move, and records what it was asked to move.
class MovingDataSource : public TestDataSource
{
public:
    // The grid treats an optional method as present when it is named in this set; overriding it is
    // not enough. Six columns leave room to move two of them in both directions.
    MovingDataSource()
    {
        methods.insert({Method::WriteColumnsToPasteboard, Method::WriteRowsToPasteboard, Method::CanMoveColumns,
                        Method::MoveColumns, Method::CanMoveRows, Method::MoveRows});
        columns = 6;
    }
    std::vector<std::pair<TRVIndexSet, qsizetype>> moves;

    bool tableGridWriteColumnsWithIndexesToPasteboard(TRVTableGrid*, const TRVIndexSet&, QMimeData* data) override
    {
        // Written so that a test can see that the data source's own content survives next to the
        // archived indexes.
        data->setText(QStringLiteral("the data source's own"));
        return true;
    }
    bool tableGridWriteRowsWithIndexesToPasteboard(TRVTableGrid*, const TRVIndexSet&, QMimeData*) override
    {
        return true;
    }
    // Accepts any target, so the choice of boundary is left wholly to the grid.
    bool tableGridCanMoveColumnsToIndex(TRVTableGrid*, const TRVIndexSet&, qsizetype) override { return true; }
    bool tableGridMoveColumnsToIndex(TRVTableGrid*, const TRVIndexSet& moved, qsizetype index) override
    {
        moves.emplace_back(moved, index);
        return true;
    }
    bool tableGridCanMoveRowsToIndex(TRVTableGrid*, const TRVIndexSet&, qsizetype) override { return true; }
    bool tableGridMoveRowsToIndex(TRVTableGrid*, const TRVIndexSet& moved, qsizetype index) override
    {
        moves.emplace_back(moved, index);
        return true;
    }
};

class TableGridDragAndDrop : public ::testing::Test
{
protected:
    TableGridDragAndDrop()
    {
        grid.resize(600, 300);
        grid.setDataSource(&source);
        // An empty list adds no types of the caller's, but the call itself is needed: a grid that
        // never made it does not accept its own column and row drags.
        grid.registerForDraggedTypes({});
        grid.reloadData();
        grid.show();
    }

    // Puts the range, both ends included, into the same archive that the grid's own drags carry.
    // Drag events merely point at this data, so the caller must keep it until the last event has
    // been sent.
    std::unique_ptr<QMimeData> moveData(const QString& type, qsizetype first, qsizetype last)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(type, TRVArchivedIndexSet::archivedData(indexes(first, last)));
        return data;
    }
    // A point of the cell area (in its widget) over the boundary side of the column or row.
    QPointF overColumn(qsizetype column, double fraction = 0.25) const
    {
        // A quarter of the way in, the nearest edge is the left one, so the drop boundary has the
        // column's own number: column 4 starts at 240, and 240 + 15 is nearer to 240 than to 300.
        const QRectF rect = cells()->rectOfColumn(column);
        return cells()->convertToWidget(QRectF(rect.x() + rect.width() * fraction, 30, 1, 1)).topLeft();
    }
    QPointF overRow(qsizetype row, double fraction = 0.25) const
    {
        // The same for rows: row 5 starts at 100, and 100 + 5 is nearer to its top than to its
        // bottom at 120.
        const QRectF rect = cells()->rectOfRow(row);
        return cells()->convertToWidget(QRectF(10, rect.y() + rect.height() * fraction, 1, 1)).topLeft();
    }
    // Enter, move and drop at the point; answers whether the drop was accepted.
    bool dropAt(const QMimeData& data, QPointF point)
    {
        // The three events come in the order of a real drag, because the earlier ones set up the
        // state that the drop uses and clears.
        QDragEnterEvent enter(point.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cells(), &enter);
        QDragMoveEvent move(point.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cells(), &move);
        QDropEvent drop(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cells(), &drop);
        return drop.isAccepted();
    }
    TRVTableGridContentView* cells() const { return grid.contentView(); }

    // Declared before the grid and so destroyed after it, since the grid holds a pointer to it.
    MovingDataSource source;
    TRVTableGrid grid;
};

QList<qint64> listOf(const QVariant& value)
{
    // A missing key gives an invalid variant and so an empty list, which makes the comparison fail
    // instead of stopping the test.
    QList<qint64> list;
    for (const QVariant& index : value.toList())
        list.append(index.toLongLong());
    return list;
}

} // namespace

TEST_F(TableGridDragAndDrop, DroppedColumnsAndRowsEndUpSelectedWhereTheyLanded)
{
    const struct
    {
        const char* name;
        QString type;
        // The target is a boundary counted before the move. Columns 1 and 2 dropped at 4 leave two
        // gaps to its left and so land at 4 - 2 = 2; columns 3 and 4 dropped at 1 have nothing to
        // subtract and land at 1.
        qsizetype first, last, target;
        qsizetype newFirst, newLast;
    } cases[] = {
        {"columns 1-2 at 4", TRVTableGridColumnDataType, 1, 2, 4, 2, 3},
        {"columns 3-4 at 1", TRVTableGridColumnDataType, 3, 4, 1, 1, 2},
        {"rows 0-1 at 5", TRVTableGridRowDataType, 0, 1, 5, 3, 4},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        source.moves.clear();
        const bool isRows = row.type == TRVTableGridRowDataType;
        // Declared before the observer whose callback writes to it, so it is destroyed later.
        QVariantMap posted;
        NotificationObserver observer = NotificationCenter::defaultCenter().addObserver(
            isRows ? TRVTableGridDidMoveRowsNotification : TRVTableGridDidMoveColumnsNotification, &grid,
            [&posted](const Notification& notification) { posted = notification.userInfo; });
        const auto data = moveData(row.type, row.first, row.last);
        EXPECT_TRUE(dropAt(*data, isRows ? overRow(row.target) : overColumn(row.target)));

        ASSERT_EQ(source.moves.size(), 1u);
        // The data source gets the target as it was dropped, not yet corrected for the moved
        // items.
        EXPECT_EQ(source.moves.front(), std::make_pair(indexes(row.first, row.last), row.target));
        EXPECT_EQ(isRows ? *grid.selectedRowIndexes() : *grid.selectedColumnIndexes(),
                  indexes(row.newFirst, row.newLast));
        const QString prefix = isRows ? QStringLiteral("Rows") : QStringLiteral("Columns");
        EXPECT_EQ(listOf(posted.value(QStringLiteral("Old") + prefix)), (QList<qint64>{row.first, row.last}));
        EXPECT_EQ(listOf(posted.value(QStringLiteral("New") + prefix)), (QList<qint64>{row.newFirst, row.newLast}));
        // A finished drop must leave no marker and no running timer behind, or the next drag would
        // start from old state.
        EXPECT_EQ(cells()->dropColumn(), TRVTableGridNotFound);
        EXPECT_EQ(cells()->dropRow(), TRVTableGridNotFound);
        EXPECT_FALSE(cells()->isAutoscrollTimerRunning());
    }
}

TEST_F(TableGridDragAndDrop, TheDropBoundaryIsTheNearestEdge)
{
    // Points here are in the grid's coordinates. A column of 60 is split at 30 and a row of 20 at
    // 10, and the exact middle counts for the far edge.
    const QRectF column = grid.rectOfColumn(2);
    ASSERT_EQ(column.width(), 60.0);
    EXPECT_EQ(grid._dropColumnForPoint({column.x() + 29.9, 30}), 2);
    EXPECT_EQ(grid._dropColumnForPoint({column.x() + 30, 30}), 3);
    const QRectF last = grid.rectOfColumn(5);
    // Past the middle of the last column the answer is 6, the boundary after it, which is one more
    // than the highest column index.
    EXPECT_EQ(grid._dropColumnForPoint({last.x() + 45, 30}), 6);
    EXPECT_EQ(grid._dropColumnForPoint({last.right() + 1, 30}), TRVTableGridNotFound);
    const QRectF row = grid.rectOfRow(4);
    EXPECT_EQ(grid._dropRowForPoint({50, row.y() + 9.9}), 4);
    EXPECT_EQ(grid._dropRowForPoint({50, row.y() + 10}), 5);
}

TEST_F(TableGridDragAndDrop, MarkersSitOnTheBoundaryOrInsideTheCell)
{
    const double height = cells()->frame().height();
    cells()->_setDraggingColumnOrRow(true);
    cells()->_setDropColumn(0);
    // The marker is 4 wide and centred on the boundary, so at boundary 0 it starts at -2. Six
    // columns have boundaries 0 to 6; for 7 there is no marker.
    EXPECT_EQ(cells()->dropMarkerRect(), QRectF(-2, 0, 4, height));
    cells()->_setDropColumn(6);
    const QRectF last = cells()->rectOfColumn(5);
    EXPECT_EQ(cells()->dropMarkerRect(), QRectF(last.right() - 2, 0, 4, height));
    cells()->_setDropColumn(7);
    EXPECT_TRUE(cells()->dropMarkerRect().isNull());

    // A cell of frame {60, 40, 60, 20}: its marker stays inside the grid lines.
    cells()->_setDraggingColumnOrRow(false);
    cells()->_setDropColumn(1);
    cells()->_setDropRow(2);
    EXPECT_EQ(cells()->dropMarkerRect(), QRectF(60, 40, 59, 19));
    source.methods.insert(Method::WidthForColumn);
    // The marker's size follows the column's width: 80 - 1 = 79, with column 0 still 60 wide in
    // front of it.
    source.widths = {{1, 80.0f}};
    TRVTableGrid wide;
    wide.setDataSource(&source);
    wide.reloadData();
    wide.contentView()->_setDropColumn(1);
    wide.contentView()->_setDropRow(2);
    EXPECT_EQ(wide.contentView()->dropMarkerRect(), QRectF(60, 40, 79, 19));
}

TEST_F(TableGridDragAndDrop, WithoutTheMoveMethodsNothingIsMarkedOrDropped)
{
    // Taken out after the grid was set up and loaded, so the grid has to look at the set during
    // the drag itself.
    source.methods.erase(Method::CanMoveColumns);
    source.methods.erase(Method::MoveColumns);
    const auto data = moveData(TRVTableGridColumnDataType, 1, 2);
    const QPointF point = overColumn(4);
    QDragEnterEvent enter(point.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cells(), &enter);
    QDragMoveEvent move(point.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cells(), &move);
    EXPECT_FALSE(move.isAccepted());
    EXPECT_TRUE(cells()->dropMarkerRect().isNull());
    QDropEvent drop(point, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cells(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_TRUE(source.moves.empty());
    EXPECT_TRUE(grid.selectedColumnIndexes()->empty());
}

TEST_F(TableGridDragAndDrop, LeavingClearsTheMarkersAndStopsTheTimer)
{
    const auto data = moveData(TRVTableGridColumnDataType, 1, 2);
    const QPointF point = overColumn(4);
    QDragEnterEvent enter(point.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cells(), &enter);
    EXPECT_TRUE(cells()->isAutoscrollTimerRunning());
    QDragMoveEvent move(point.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cells(), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(cells()->dropColumn(), 4);
    EXPECT_FALSE(cells()->dropMarkerRect().isNull());
    QDragLeaveEvent leave;
    QApplication::sendEvent(cells(), &leave);
    EXPECT_EQ(cells()->dropColumn(), TRVTableGridNotFound);
    EXPECT_TRUE(cells()->dropMarkerRect().isNull());
    EXPECT_FALSE(cells()->isAutoscrollTimerRunning());
}

TEST_F(TableGridDragAndDrop, AGridWithoutRegisteredTypesRefusesItsOwnDrags)
{
    TRVTableGrid fresh;
    fresh.setDataSource(&source);
    fresh.reloadData();
    // Its data source permits moves just like the fixture's; what it lacks is the call to
    // registerForDraggedTypes.
    EXPECT_FALSE(fresh.contentView()->acceptDrops());
    const auto data = moveData(TRVTableGridColumnDataType, 1, 2);
    QDropEvent drop(QPointF(200, 30), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fresh.contentView(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_TRUE(source.moves.empty());
}

TEST_F(TableGridDragAndDrop, TheDragCarriesTheArchivedSelectionAndAnImageOfIt)
{
    grid.setSelectedColumnIndexes(TRVTableGrid::indexSetWithIndexesInRange(1, 2));
    // All rows are selected too, which makes columns 1 and 2 wholly selected columns.
    grid.setSelectedRowIndexes(TRVTableGrid::indexSetWithIndexesInRange(0, source.rows - 1));
    // The caller owns the returned data, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(grid._dragDataForSelectedColumns());
    ASSERT_TRUE(data);
    EXPECT_EQ(TRVArchivedIndexSet::unarchivedIndexSet(data->data(TRVTableGridColumnDataType)), indexes(1, 2));
    EXPECT_EQ(data->text(), QStringLiteral("the data source's own"));

    const QImage image = grid._imageForSelectedColumns().toImage();
    EXPECT_EQ(image.width(), 60 + 60 + 1);
    EXPECT_EQ(image.height(), int(grid.rectOfColumn(1).height()));
    // The picture is drawn at 0.7 opacity, so that what lies below a drag stays visible; the
    // tolerance covers the rounding to 8 bits.
    EXPECT_NEAR(image.pixelColor(image.width() / 2, image.height() / 2).alphaF(), 0.7, 0.01);

    source.methods.erase(Method::WriteColumnsToPasteboard);
    EXPECT_EQ(grid._dragDataForSelectedColumns(), nullptr);
    // No event is needed, because without data from the data source no drag is started.
    EXPECT_FALSE(grid._dragColumnsWithEvent(nullptr));
}

TEST(TRVArchivedIndexSet, ReadsBackSetsOfSeveralRangesAndRefusesDamagedData)
{
    // The empty set, a single index, and three separate ranges with a large index among them.
    for (const TRVIndexSet& set : {TRVIndexSet{}, TRVIndexSet{7}, TRVIndexSet{0, 1, 2, 200, 201, 100000}}) {
        const QByteArray data = TRVArchivedIndexSet::archivedData(set);
        EXPECT_EQ(TRVArchivedIndexSet::unarchivedIndexSet(data), set);
    }
    // Data that cannot be read gives no value, which callers can tell from a readable but empty
    // set.
    EXPECT_EQ(TRVArchivedIndexSet::unarchivedIndexSet(QByteArray("bplist00 not really")), std::nullopt);
}
