/*
 * Takes pictures of the grid and its cursors and checks chosen pixels against the colours expected
 * there. The fixture shows and activates a real window, since the selection is painted differently
 * with and without the keyboard focus, and grid coordinates serve directly as picture coordinates.
 * Small helpers compare colours with a tolerance, work out a tint laid over a background, and find
 * the extent of drawn text. The last test counts the questions to the data source instead, to show
 * that drawing cost depends on the visible cells.
 */
#include "TableGridTestSupport.h"

#include "TableGrid/TRVTableGridPalette.h"

#include "TestSupport.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Method = TRVTableGridDataSource::Method;

// 0.83 white, as an 8-bit channel.
constexpr int drawnGridLineGrey = 212;

// Compares the three colour channels and ignores alpha; the tolerance takes up rounding when a
// tint is blended.
bool isNearColor(QColor actual, QColor expected, int tolerance = 2)
{
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

QColor blend(QColor below, QColor above, double alpha)
{
    return QColor::fromRgbF(below.redF() * (1 - alpha) + above.redF() * alpha,
                            below.greenF() * (1 - alpha) + above.greenF() * alpha,
                            below.blueF() * (1 - alpha) + above.blueF() * alpha);
}

// The ink of dark text in a rectangle of the image.
QRect darkInk(const QImage& image, const QRect& area)
{
    // Starts null, and uniting a null rectangle with a pixel gives that pixel, so the first dark
    // pixel sets the extent. If none is found the result stays null.
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 110)
                ink = ink.united(QRect(x, y, 1, 1));
        }
    }
    return ink;
}

TEST(TRVTableGridContentView, CursorsAreAPlusWithAHotSpotAtItsCentre)
{
    const QImage selection = TRVTableGridContentView::_cellSelectionCursorImage();
    const QImage extend = TRVTableGridContentView::_cellExtendSelectionCursorImage();
    ASSERT_EQ(selection.size(), QSize(20, 20));
    // The plus reaches from 2 to 13 both ways and its bars cover pixels 7 and 8. The ring around
    // it lies one pixel further out, at 6 and 9 beside a bar and at 1 and 14 beyond its ends.
    for (QPoint bar : {QPoint(8, 2), QPoint(7, 13), QPoint(2, 7), QPoint(13, 8), QPoint(8, 8)}) {
        EXPECT_EQ(selection.pixelColor(bar), QColor(Qt::white));
        EXPECT_EQ(extend.pixelColor(bar), QColor(Qt::black));
    }
    for (QPoint ring : {QPoint(6, 2), QPoint(9, 13), QPoint(8, 1), QPoint(1, 7), QPoint(14, 8), QPoint(8, 14)}) {
        EXPECT_EQ(selection.pixelColor(ring), QColor(Qt::black));
        EXPECT_EQ(extend.pixelColor(ring), QColor(Qt::black));
    }
    EXPECT_EQ(selection.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(selection.pixelColor(19, 0).alpha(), 0);
    EXPECT_GT(selection.pixelColor(8, 15).alpha(), 0);   // the shadow below the plus

    TRVTableGrid grid;
    EXPECT_EQ(grid.contentView()->_cellSelectionCursor().hotSpot(), QPoint(8, 8));
    EXPECT_EQ(grid.contentView()->_cellExtendSelectionCursor().hotSpot(), QPoint(8, 8));
}

class TableGridDrawing : public ::testing::Test
{
protected:
    TableGridDrawing()
    {
        // Done before anything is drawn, as the title positions checked below depend on the font.
        TestSupport::loadTestFonts();
        grid.resize(500, 300);
        grid.setDataSource(&source);
        grid.show();
        grid.activateWindow();
        // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed wait
        // is reported and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&grid));
        grid.reloadData();
    }
    QImage picture() { return grid.grab().toImage(); }
    // A cell's rectangle in the grid's picture.
    QRect cellInPicture(qsizetype column, qsizetype row) const
    {
        return grid.frameOfCellAtColumnRow(column, row).toRect();
    }

    TestDataSource source;
    TRVTableGrid grid;
};

TEST_F(TableGridDrawing, PaintsTheDataSourcesColourWithLightLinesAtRightAndBottom)
{
    source.background = Qt::red;
    const QImage image = picture();
    const QRect cell = cellInPicture(1, 2);
    EXPECT_EQ(image.pixelColor(cell.center()), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(cell.right(), cell.center().y()), QColor(drawnGridLineGrey, drawnGridLineGrey, drawnGridLineGrey));
    EXPECT_EQ(image.pixelColor(cell.center().x(), cell.bottom()), QColor(drawnGridLineGrey, drawnGridLineGrey, drawnGridLineGrey));
    EXPECT_EQ(image.pixelColor(cell.left(), cell.center().y()), QColor(Qt::red));   // the left line is the neighbour's

    // An invalid colour stands for no background of the data source's own, and the cell comes out
    // white.
    source.background = QColor();
    EXPECT_EQ(picture().pixelColor(cell.center()), QColor(Qt::white));
}

TEST_F(TableGridDrawing, FramesTheSelectionWithAHandleOnlyWhileFocused)
{
    grid.setSelectedColumnIndexes(TRVTableGrid::indexSetWithIndexesInRange(1, 2));
    grid.setSelectedRowIndexes(TRVTableGrid::indexSetWithIndexesInRange(0, 1));
    grid.setFocus();
    ASSERT_TRUE(grid.hasKeyboardFocus());
    const QColor accent = TRVTableGridPalette::selectionColor();
    // Columns 1 to 2 by rows 0 to 1 span x 100 to 220 and y 19 to 59 in the grid.
    QImage image = picture();
    EXPECT_TRUE(isNearColor(image.pixelColor(100, 30), accent)) << image.pixelColor(100, 30).name().toStdString();
    EXPECT_TRUE(isNearColor(image.pixelColor(150, 19), accent));
    EXPECT_TRUE(isNearColor(image.pixelColor(150, 30), blend(Qt::white, accent, 0.2)));
    EXPECT_TRUE(isNearColor(image.pixelColor(98, 30), Qt::white));
    // The handle at 177, 37 in the cell area covers 217 to 221 and 56 to 60 in the grid, after
    // adding 40 and 19 for the headers. The pixel at 220, 59 is thus in the handle but outside the
    // selection.
    EXPECT_TRUE(isNearColor(image.pixelColor(220, 59), accent));   // the handle reaches past the corner
    EXPECT_EQ(grid.contentView()->grabHandleRect(), QRectF(177, 37, 4, 4));

    grid.clearFocus();
    ASSERT_FALSE(grid.hasKeyboardFocus());
    image = picture();
    const QColor grey = TRVTableGridPalette::inactiveSelectionColor();
    EXPECT_TRUE(isNearColor(image.pixelColor(100, 30), grey));
    EXPECT_TRUE(isNearColor(image.pixelColor(150, 30), blend(Qt::white, grey, 0.2)));
    // The same pixel without focus: the handle is gone, while the frame and tint remain in grey.
    EXPECT_TRUE(isNearColor(image.pixelColor(220, 59), Qt::white));
}

TEST_F(TableGridDrawing, LeavesTheEditedCellToTheFieldEditor)
{
    source.background = Qt::red;
    grid.setSelectedColumnIndexes(TRVTableGrid::indexSetWithIndexesInRange(1, 1));
    grid.setSelectedRowIndexes(TRVTableGrid::indexSetWithIndexesInRange(2, 2));
    grid.contentView()->editSelectedCell();
    ASSERT_NE(grid.contentView()->fieldEditor(), nullptr);
    // The hidden editor still counts as editing, so the picture shows what the grid itself paints
    // at the cell.
    grid.contentView()->fieldEditor()->hide();
    const QImage image = picture();
    // Only the selection's tint lies over the edited cell; its neighbour below shows its colour.
    EXPECT_TRUE(isNearColor(image.pixelColor(cellInPicture(1, 2).center()), blend(Qt::white, TRVTableGridPalette::selectionColor(), 0.2)));
    EXPECT_EQ(image.pixelColor(cellInPicture(1, 3).center()), QColor(Qt::red));
}

TEST_F(TableGridDrawing, TintsSelectedHeadersAndPlacesTheirTitles)
{
    grid.setSelectedColumnIndexes(TRVTableGrid::indexSetWithIndexesInRange(1, 1));
    grid.clearFocus();   // no focus ring over the headers
    const QImage image = picture();
    const QRect column0 = grid.headerRectOfColumn(0).toRect();
    const QRect column1 = grid.headerRectOfColumn(1).toRect();
    // Taken 40 points into the header, to the right of the short title, so that no text colour
    // gets into the comparison.
    const QColor plain = image.pixelColor(column0.x() + 40, 5);
    EXPECT_TRUE(isNearColor(image.pixelColor(column1.x() + 40, 5), blend(plain, TRVTableGridPalette::selectionColor(), 0.5)));

    // The grid's frame line shows through the strips along the top and left edges.
    const QRect title = darkInk(image, column0.adjusted(0, 1, 0, 0));
    EXPECT_GE(title.left() - column0.left(), 6);
    EXPECT_LE(title.left() - column0.left(), 7);
    const QRect row7 = grid.headerRectOfRow(7).toRect();   // "8", a symmetric figure
    const QRect number = darkInk(image, row7.adjusted(1, 0, 0, 0));
    // Both ends of the ink are inclusive, so 1 is added before halving: pixels 17 to 22 have their
    // middle at (17 + 22 + 1) / 2 = 20.
    EXPECT_NEAR((number.left() + number.right() + 1) / 2.0, row7.center().x() + 0.5, 1.0);
    EXPECT_NEAR((number.top() + number.bottom() + 1) / 2.0, row7.center().y() + 0.5, 2.0);
}

TEST_F(TableGridDrawing, AMillionRowGridAsksOnlyForTheVisibleCells)
{
    source.rows = 1'000'000;
    grid.reloadData();
    // The scroll bar's range has to be up to date before its maximum is read in the next line.
    QApplication::sendPostedEvents();
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    // A million rows of 20. That is more than the 16,777,215 points Qt allows a widget, so this
    // frame is a calculated size and the widget itself stays as small as its visible part.
    EXPECT_EQ(grid.contentView()->frame().height(), 20'000'000);
    // Reset after the scrolling, so that just the questions asked for this one picture are
    // counted.
    source.valueQuestions = 0;
    source.colorQuestions = 0;
    const QImage image = picture();
    // At a height of 281 this is 15 + 1 = 16 rows, as a partly visible row may show at both ends;
    // with three columns at most 48 values are asked for.
    const int visibleRows = int(std::ceil(grid.contentView()->height() / 20.0)) + 1;
    EXPECT_GT(source.valueQuestions, 0);
    EXPECT_LE(source.valueQuestions, 3 * visibleRows);
    EXPECT_EQ(source.colorQuestions, source.valueQuestions);
    EXPECT_EQ(grid.rowAtPoint({50, 299 - 1}), 999'999);
    EXPECT_LE(grid.contentView()->height(), 16'777'215);
}

} // namespace
