// The string, unit and number helpers run on worker threads too (batch creation, export): they
// must give the same answers when many threads call them at once.
#include "TRVNSMutableString_Extension.h"
#include "TRVNSNumber_Extensions.h"
#include "TRVNSObject_Extension.h"
#include "TRVNSString_Extension.h"
#include "TRVUnitConversion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts wrong answers as a plain number: each check adds 1 when a helper's result differs from
// its known value. The test starts eight threads that each run these checks 100 times and add the
// counts to one shared atomic total, so a single wrong answer in any round leaves the total above
// zero.
int mismatches()
{
    int count = 0;
    count += TRVConvertFloatUnit(TRVPointUnit, TRVMillimeterUnit, 72.0) != 25.399999618530273;
    TRVUnitType unit = -1;
    count += !searchForShortcutName(QStringLiteral("12,5 mm"), &unit) || unit != TRVMillimeterUnit;
    QString html = QString::fromUtf16(u"\u00E9\u20AC\U0001F600<");
    TRVNSMutableStringExtension::HTMLEntities(html);
    count += html != QStringLiteral("&eacute;&#8364;&#128512;&lt;");
    count += TRVBinToStr(1994, 3) != QStringLiteral("MCMXCIV");
    count += TRVElfHash("AB", 2) != 1106;
    count += TRVNSStringExtension::uniqueStringWithStringForStringArray("Item007", {"Item007", "Item 8"}) != "Item 9";
    count += TRVNSStringExtension::uniqueCopyStringWithStringForStringArray("Label", {"Label copy"}) != "Label copy 1";
    // The range covers "brown", 5 of the 11 characters allowed. The other 6 are split evenly, 3
    // before and 3 after, and the two ellipses come on top of the 11.
    count += TRVNSStringExtension::displayStringForRangeWithMaxCharacters("The quick brown fox jumps", {10, 5}, 11)
        != QString::fromUtf16(u"\u2026ck brown fo\u2026");
    return count;
}

} // namespace

TEST(FoundationThreads, HelpersAnswerAlikeOnManyThreadsAtOnce)
{
    std::atomic<int> total = 0;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 8; ++thread) {
        threads.emplace_back([&total] {
            for (int round = 0; round < 100; ++round)
                total += mismatches();
        });
    }
    // The threads write to total by reference, so they must be joined before it is read and before
    // it goes out of scope.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(total, 0);
}
