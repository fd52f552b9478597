/*
 * Checks reading the end indexes of a path and deriving changed copies from a constant one.
 */
#include "TRVNSIndexPath_Extensions.h"

#include <gtest/gtest.h>

using namespace TRVNSIndexPath_Extensions;

TEST(TRVNSIndexPath_Extensions, ReadsAndChangesIndexes)
{
    const TRVIndexPath path{1, 4, 2};
    EXPECT_EQ(firstIndex(path), 1);
    EXPECT_EQ(lastIndex(path), 2);
    EXPECT_EQ(indexPathByIncrementingLastIndex(path), (TRVIndexPath{1, 4, 3}));
    EXPECT_EQ(indexPathByReplacingIndexAtPositionWithIndex(path, 1, 7), (TRVIndexPath{1, 7, 2}));
    // An empty path has no index to answer, so both ends give TRVNotFound.
    EXPECT_EQ(lastIndex({}), TRVNotFound);
    EXPECT_EQ(firstIndex({}), TRVNotFound);
}
