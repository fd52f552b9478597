/*
 * Looks up attribute runs in small strings in two ways: by attribute and object, where a different
 * object of the same type must not match, and by attribute alone inside a given range. Each test
 * builds its own storage, and a lookup without a result is compared with one shared range of
 * length 0.
 */
#include "TRVNSTextStorage_Extensions.h"

#include "TestSupport.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace TRVNSTextStorageExtensions;

namespace {

const QString marker = QStringLiteral("marker");
const QString storageBold = QStringLiteral("bold");
constexpr TextRange notFound {TextRange::notFound, 0};

} // namespace

TEST(TRVNSTextStorageExtensions, FindsRunsOfTheVeryObject)
{
    QObject first, second, lookalike;
    AttributedString storage(QStringLiteral("aaabbbccc"));
    storage.addAttributeValueRange(marker, QVariant::fromValue(&first), {0, 6});
    storage.addAttributeValueRange(storageBold, true, {0, 3});
    storage.addAttributeValueRange(marker, QVariant::fromValue(&second), {6, 3});

    EXPECT_EQ(longestRangeForAttributeWithObjectStartAtIndex(storage, marker, QVariant::fromValue(&first), 0),
              (TextRange {0, 6}));
    EXPECT_EQ(rangeForAttributeWithObjectStartAtIndex(storage, marker, QVariant::fromValue(&first), 0),
              (TextRange {0, 3}));   // the bold run ends the plain run
    // The start index is where the search begins, not where the run must lie: from 0 it still
    // reaches the run at 6.
    EXPECT_EQ(longestRangeForAttributeWithObjectStartAtIndex(storage, marker, QVariant::fromValue(&second), 0),
              (TextRange {6, 3}));
    EXPECT_EQ(longestRangeForAttributeWithObjectStartAtIndex(storage, marker, QVariant::fromValue(&lookalike), 0),
              notFound);
    // Index 9 equals the string's length, so no character is left to search.
    EXPECT_EQ(rangeForAttributeWithObjectStartAtIndex(storage, marker, QVariant::fromValue(&first), 9), notFound);
}

TEST(TRVNSTextStorageExtensions, FindsTheFirstRunOfAnAttributeInARange)
{
    AttributedString storage(QStringLiteral("plain bold plain"));
    storage.addAttributeValueRange(storageBold, true, {6, 4});
    // Results are clipped to the searched range: bold covers 6 to 9 and {2, 6} ends after 7, which
    // leaves characters 6 and 7.
    EXPECT_EQ(rangeForAttributeInRange(storage, storageBold, {2, 6}), (TextRange {6, 2}));
    EXPECT_EQ(rangeForAttributeInRange(storage, storageBold, {8, 8}), (TextRange {8, 2}));
    EXPECT_EQ(rangeForAttributeInRange(storage, storageBold, {0, 6}), notFound);
    EXPECT_EQ(rangeForAttributeInRange(storage, storageBold, {11, 5}), notFound);
}
