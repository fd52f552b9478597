/*
 * Covers the record that carries options to the matrix encoders and modules back from them.
 * Modules are addressed by row and column and kept seven to a byte, in rows of bytesPerRow bytes
 * that are added as writes reach them. packRows shortens the rows for keeping, and the next write
 * brings back the full width. Reads outside the stored matrix answer false and do not enlarge it.
 */
#include "Barcodes/Matrix/ZBridge.h"

#include "MatrixTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

TEST(ZBridge, StartsWithTheInitialOptionsAndAnEmptyMatrix)
{
    const auto record = makeRecord();
    EXPECT_EQ(record->eccLevel, -1);
    EXPECT_EQ(record->shapeOption, 928);
    EXPECT_EQ(record->textFlag, 1);
    EXPECT_EQ(record->rows, 0);
    EXPECT_EQ(record->width, 0);
    EXPECT_EQ(record->height, 0);
    EXPECT_FALSE(record->isModuleSetWithYAndX(0, 0));
}

TEST(ZBridge, KeepsSevenModulesToAByte)
{
    const auto record = makeRecord();
    record->zSetModuleWithYAndX(0, 6);
    record->zSetModuleWithYAndX(0, 7);
    // The byte is the column divided by 7 and the bit is the remainder: column 6 is bit 6 of byte
    // 0, column 7 is bit 0 of byte 1.
    EXPECT_EQ(record->modules[0], 1 << 6);
    EXPECT_EQ(record->modules[1], 1 << 0);
    EXPECT_TRUE(record->isModuleSetWithYAndX(0, 6));
    EXPECT_TRUE(record->isModuleSetWithYAndX(0, 7));
    EXPECT_FALSE(record->isModuleSetWithYAndX(0, 5));
    EXPECT_FALSE(record->isModuleSetWithYAndX(1, 6));

    // Clearing one module must leave its neighbour in the next byte alone.
    record->zUnsetModuleWithYAndX(0, 6);
    EXPECT_FALSE(record->isModuleSetWithYAndX(0, 6));
    EXPECT_TRUE(record->isModuleSetWithYAndX(0, 7));
}

TEST(ZBridge, AddressesTheLastModuleOfTheLargestMatrix)
{
    const auto record = makeRecord();
    record->zSetModuleWithYAndX(177, 1000);
    // Column 1000 is 142 * 7 + 6, so it is bit 6 of byte 142 in its row.
    EXPECT_EQ(record->modules[177 * ZBridge::bytesPerRow + 142], 1 << 6);
    EXPECT_TRUE(record->isModuleSetWithYAndX(177, 1000));
    // One row or one column beyond the limit reads as not set.
    EXPECT_FALSE(record->isModuleSetWithYAndX(178, 0));
    EXPECT_FALSE(record->isModuleSetWithYAndX(0, 1001));
}

TEST(ZBridge, KeepsRoomForTheRowsItHasOnly)
{
    const auto record = makeRecord();
    EXPECT_TRUE(record->modules.empty());
    record->zSetModuleWithYAndX(2, 20);
    // A write to row 2 makes room for rows 0 to 2, each at full width.
    EXPECT_EQ(record->modules.size(), size_t(3 * ZBridge::bytesPerRow));
    EXPECT_FALSE(record->isModuleSetWithYAndX(3, 20));
    EXPECT_FALSE(record->isModuleSetWithYAndX(120, 0));
    // Clearing a module in a row that is not stored has nothing to change, so it must not add
    // rows.
    record->zUnsetModuleWithYAndX(5, 0);
    EXPECT_EQ(record->modules.size(), size_t(3 * ZBridge::bytesPerRow));
    EXPECT_TRUE(record->isModuleSetWithYAndX(2, 20));
    record->clearMatrix();
    EXPECT_TRUE(record->modules.empty());
    EXPECT_FALSE(record->isModuleSetWithYAndX(2, 20));
}

TEST(ZBridge, SetsARowFromCellsAndKeepsTheModulesAfterThem)
{
    const auto record = makeRecord();
    // Column 0 is set beforehand and its cell, 0x10, has bit 0 clear, so the row write has to
    // clear modules as well as set them.
    record->zSetModuleWithYAndX(2, 0);
    // Columns 9 and 13 share byte 1 with columns 7 and 8, which the nine cells do cover. The write
    // therefore has to merge into that byte instead of replacing it.
    record->zSetModuleWithYAndX(2, 9);
    record->zSetModuleWithYAndX(2, 13);
    // Bit 0 of each cell is the colour; the other bits do not count.
    const std::uint8_t cells[] = {0x10, 1, 0, 0x21, 1, 0, 0, 1, 0x11};
    record->setRowFromCells(2, cells, 9);
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(record->isModuleSetWithYAndX(2, x), (cells[x] & 1) != 0) << x;
    EXPECT_TRUE(record->isModuleSetWithYAndX(2, 9));
    EXPECT_TRUE(record->isModuleSetWithYAndX(2, 13));
    // The rows above and below must not be touched.
    EXPECT_FALSE(record->isModuleSetWithYAndX(1, 1));
    EXPECT_FALSE(record->isModuleSetWithYAndX(3, 1));
}

TEST(ZBridge, PackedRowsReadTheSameAndUnpackForTheNextWrite)
{
    const auto record = makeRecord();
    const int marks[][2] = {{0, 0}, {0, 20}, {3, 13}, {4, 6}};
    for (const auto& mark : marks)
        record->zSetModuleWithYAndX(mark[0], mark[1]);
    record->packRows();
    // Column 20 is bit 6 of byte 2: three bytes a row are enough.
    EXPECT_EQ(record->keptBytesPerRow(), 3);
    EXPECT_EQ(record->modules.size(), size_t(5 * 3));
    // Goes one row and nine columns past what is kept, since three bytes hold columns 0 to 20, so
    // reads beyond a packed row are covered too.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool marked = std::any_of(std::begin(marks), std::end(marks),
                                            [&](const auto& mark) { return mark[0] == y && mark[1] == x; });
            EXPECT_EQ(record->isModuleSetWithYAndX(y, x), marked) << y << ',' << x;
        }

    // Column 40 would be in byte 5, outside a packed row of three bytes, so the rows have to be
    // widened before the write.
    record->zSetModuleWithYAndX(1, 40);
    record->zUnsetModuleWithYAndX(0, 20);
    EXPECT_EQ(record->keptBytesPerRow(), ZBridge::bytesPerRow);
    EXPECT_TRUE(record->isModuleSetWithYAndX(1, 40));
    // A mark made before packing must still be in its place after the rows are widened.
    EXPECT_TRUE(record->isModuleSetWithYAndX(3, 13));
    EXPECT_FALSE(record->isModuleSetWithYAndX(0, 20));

    record->clearMatrix();
    // Packing an empty matrix must be harmless and leave it ready for the next write.
    record->packRows();
    EXPECT_TRUE(record->modules.empty());
    EXPECT_FALSE(record->isModuleSetWithYAndX(0, 0));
    record->zSetModuleWithYAndX(2, 2);
    EXPECT_TRUE(record->isModuleSetWithYAndX(2, 2));
}
