#include "Barcodes/Matrix/ZBridge.h"

#include "MatrixTestSupport.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(record->modules[0][0], 1 << 6);
    EXPECT_EQ(record->modules[0][1], 1 << 0);
    EXPECT_TRUE(record->isModuleSetWithYAndX(0, 6));
    EXPECT_TRUE(record->isModuleSetWithYAndX(0, 7));
    EXPECT_FALSE(record->isModuleSetWithYAndX(0, 5));
    EXPECT_FALSE(record->isModuleSetWithYAndX(1, 6));

    record->zUnsetModuleWithYAndX(0, 6);
    EXPECT_FALSE(record->isModuleSetWithYAndX(0, 6));
    EXPECT_TRUE(record->isModuleSetWithYAndX(0, 7));
}

TEST(ZBridge, AddressesTheLastModuleOfTheLargestMatrix)
{
    const auto record = makeRecord();
    record->zSetModuleWithYAndX(177, 1000);
    EXPECT_EQ(record->modules[177][142], 1 << 6);
    EXPECT_TRUE(record->isModuleSetWithYAndX(177, 1000));
    EXPECT_FALSE(record->isModuleSetWithYAndX(178, 0));
    EXPECT_FALSE(record->isModuleSetWithYAndX(0, 1001));
}
