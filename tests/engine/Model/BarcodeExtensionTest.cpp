#include "Barcodes/Model/BarcodeExtension.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace BarcodeExtension;

namespace {

struct PatternCase
{
    const char* source;
    const char* input;
    const char* expected;
};

} // namespace

TEST(BarcodeExtension, SwapHandednessComplementsEveryModule)
{
    constexpr PatternCase cases[] = {
        // Digit 0 in number set A and in set C (ISO/IEC 15420, Table 1).
        {"EAN set A -> C, digit 0", "0001101", "1110010"},
        {"EAN set A -> C, digit 9", "0001011", "1110100"},
        {"empty", "", ""},
        // Anything that is not a space module counts as a bar.
        {"other characters", "0x1", "100"},
    };
    for (const PatternCase& row : cases) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(swapHandedness(row.input), QByteArray(row.expected));
    }
}

TEST(BarcodeExtension, SwapParityIsTheMirroredComplement)
{
    constexpr PatternCase cases[] = {
        // Set B is set C read backwards (ISO/IEC 15420, Table 1).
        {"EAN set A -> B, digit 0", "0001101", "0100111"},
        {"EAN set A -> B, digit 5", "0110001", "0111001"},
        {"empty", "", ""},
    };
    for (const PatternCase& row : cases) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(swapParity(row.input), QByteArray(row.expected));
    }
}

TEST(BarcodeExtension, ExpandWidthPatternAlternatesBarsAndSpaces)
{
    constexpr PatternCase cases[] = {
        {"bar 2 space 1 bar 1 space 1", "2111", "11010"},
        {"ends on a bar", "212", "11011"},
        // A zero is an element of no width: it only switches back to bars.
        {"zero-width space", "1021", "1110"},
        {"widths above 4 add nothing", "151", "11"},
        // Code 128 value 0 and the stop pattern (ISO/IEC 15417, Table 1).
        {"Code 128 value 0", "212222", "11011001100"},
        {"Code 128 stop", "2331112", "1100011101011"},
        {"empty", "", ""},
    };
    for (const PatternCase& row : cases) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(expandWidthPattern(row.input), QByteArray(row.expected));
    }
}
