/*
 * Checks inverting an index set within a range.
 */
#include "TRVNSIndexSet_Extension.h"

#include <gtest/gtest.h>

TEST(TRVNSIndexSet_Extension, InvertsWithinARange)
{
    EXPECT_EQ(TRVNSIndexSet_Extension::invertedIndexSetForRange({2, 3}, {0, 5}), (TRVIndexSet{0, 1, 4}));
    // The range covers 3, 4 and 5; 3 is taken, while 2 and 9 lie outside.
    EXPECT_EQ(TRVNSIndexSet_Extension::invertedIndexSetForRange({2, 3, 9}, {3, 3}), (TRVIndexSet{4, 5}));
    EXPECT_EQ(TRVNSIndexSet_Extension::invertedIndexSetForRange({}, {7, 0}), TRVIndexSet{});
}
