/*
 * Checks that Laetus turns a whole number from 3 to 131070 into narrow and wide bars, refuses
 * numbers outside that range, and keeps a quiet zone of fixed physical size. Each case sets the
 * content on a new object and then compares the validated text, the error state and the modules.
 */
#include "Barcodes/Symbologies/Laetus.h"

#include "TestSupport.h"
#include "TRVUnitConversion.h"

#include <gtest/gtest.h>

namespace {

// A narrow bar is 1 module, a wide bar 3, with 2 light modules between bars. Read from the right,
// the n-th bar (from 0) is worth 2^n when narrow and 2^(n+1) when wide.
constexpr const char* sixteenWideBars = "111001110011100111001110011100111001110011100111001110011100111001110011100111";

struct ValueCase {
    const char* content;
    const char* validated;
    const char* modules;
};

// The modules hold neither start and stop patterns nor quiet zones, just bars and the gaps between
// them: sixteen wide bars take 16 * 3 + 15 * 2 = 78 modules.
const ValueCase valueCases[] = {
    {"3", "3", "1001"},                  // 2 + 1
    {"4", "4", "100111"},                // 2 + 2
    {"1234", "1234",                     // N N W W N W N N W W: 512 + 256 + 256 + 128 + 32 + 32 + 8 + 4 + 4 + 2
     "10010011100111001001110010010011100111"},
    {"12a3", "123", "111001110011100111001001"},   // W W W W N N: 64 + 32 + 16 + 8 + 2 + 1
    {"131070", "131070", sixteenWideBars},         // 2^17 - 2
};

} // namespace

TEST(Laetus, WritesTheNumberAsNarrowAndWideBars)
{
    for (const ValueCase& example : valueCases) {
        SCOPED_TRACE(example.content);
        const auto laetus = KWTDataEntry::create<Laetus>();
        laetus->setContent(QString::fromLatin1(example.content));
        EXPECT_EQ(laetus->validatedContentString(), QString::fromLatin1(example.validated));
        EXPECT_TRUE(laetus->validatedErrorString().isEmpty());
        EXPECT_EQ(laetus->caption(), QString::fromLatin1(example.validated));
        EXPECT_EQ(laetus->completeEncodedBarcode(), ModuleString(example.modules));
    }
}

TEST(Laetus, RefusesNumbersOutsideItsRange)
{
    // The first two lie one step outside the range at either end. The third is too long for a
    // 64-bit integer and must be refused rather than wrap round to a number in range.
    for (const char* content : {"2", "131071", "99999999999999999999999999"}) {
        SCOPED_TRACE(content);
        const auto laetus = KWTDataEntry::create<Laetus>();
        laetus->setContent(QString::fromLatin1(content));
        EXPECT_EQ(laetus->validatedContentString(), QString());
        EXPECT_EQ(laetus->validatedErrorKey(), QStringLiteral("LaetusContentError"));
        EXPECT_TRUE(laetus->completeEncodedBarcode().isEmpty());
        // Refusal empties the validated text but leaves what the user typed in place.
        EXPECT_EQ(laetus->content(), QString::fromLatin1(content));
    }
}

TEST(Laetus, KeepsFiveMillimetreQuietZonesWhateverTheModuleWidth)
{
    // Millimetres to points, 72 to the inch: about 14.17 pt.
    const double fiveMillimetres = 5 * 72 / 25.4;
    for (const double moduleWidth : {0.5, 2.0}) {
        SCOPED_TRACE(moduleWidth);
        const auto laetus = KWTDataEntry::create<Laetus>();
        laetus->setContent(QStringLiteral("1234"));
        laetus->setBarWidth(moduleWidth);
        laetus->setCalcQuietZone(true);
        EXPECT_NEAR(laetus->quietZoneLeft(), fiveMillimetres, 1e-4);
        EXPECT_NEAR(laetus->quietZoneRight(), fiveMillimetres, 1e-4);
        EXPECT_EQ(laetus->quietZoneTop(), 0);
        EXPECT_EQ(laetus->quietZoneBottom(), 0);
    }
}
