/*
 * Checks how whole numbers are written in a numbering style chosen by a type code, and how numeric
 * QVariants are told from others. The QVariant form reduces its value to an unsigned 64-bit number
 * first.
 */
#include "TRVNSNumber_Extensions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(TRVNSNumberExtensions, WritesNumbersAsDecimalLettersAndRomanNumerals)
{
    // Type 0 writes decimals, 1 and 2 upper and lower case letters, 3 and 4 upper and lower case
    // Roman numerals. Letters have no zero digit: 702 = 26 * 26 + 26 is "ZZ" and 703 = 676 + 26 +
    // 1 is "AAA". Roman numerals reach 4999, and 5000 gives "NUL", as zero does.
    const struct {
        quint64 value;
        int type;
        const char* expected;
    } rows[] = {
        {0, 0, "NUL"}, {0, 3, "NUL"},
        {7, 0, "7"}, {18446744073709551615ull, 0, "18446744073709551615"},
        {1, 1, "A"}, {26, 1, "Z"}, {27, 1, "AA"}, {702, 1, "ZZ"}, {703, 1, "AAA"}, {27, 2, "aa"},
        {1994, 3, "MCMXCIV"}, {49, 3, "XLIX"}, {1888, 3, "MDCCCLXXXVIII"}, {3999, 3, "MMMCMXCIX"},
        {14, 4, "xiv"}, {4999, 3, "MMMMCMXCIX"}, {5000, 3, "NUL"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.value << " type " << row.type);
        EXPECT_EQ(TRVBinToStr(row.value, row.type), row.expected);
    }
    // An unknown type answers a null string, not "NUL".
    EXPECT_TRUE(TRVBinToStr(3, 5).isNull());
}

TEST(TRVNSNumberExtensions, UsesTheUnsignedWholeValueOfANumber)
{
    // The fraction is cut off, not rounded: 3.9 counts as 3.
    EXPECT_EQ(TRVNSNumberExtensions::numberToStringWithType(QVariant(3.9), 3), "III");
    EXPECT_EQ(TRVNSNumberExtensions::numberToStringWithType(QVariant(28), 1), "AB");
    // A negative value wraps around, so -1 becomes 2^64 - 1.
    EXPECT_EQ(TRVNSNumberExtensions::numberToStringWithType(QVariant(-1), 0), "18446744073709551615");
}

TEST(TRVNSNumberExtensions, TellsNumbersWithBooleansCountedAsAsked)
{
    using TRVNSNumberExtensions::Booleans;
    // The two modes differ for the bool row alone; a text holding digits is not a number in
    // either.
    const struct {
        const char* name;
        QVariant value;
        bool isNumberWithBooleans;
        bool isNumberWithoutBooleans;
    } rows[] = {
        {"bool", QVariant(true), true, false},
        {"int", QVariant(0), true, true},
        {"unsigned short", QVariant::fromValue(ushort(7)), true, true},
        {"unsigned long long", QVariant::fromValue(Q_UINT64_C(18446744073709551615)), true, true},
        {"float", QVariant(2.5f), true, true},
        {"double", QVariant(2.5), true, true},
        {"text of a number", QVariant(QStringLiteral("1")), false, false},
        {"nothing", QVariant(), false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TRVNSNumberExtensions::isNumber(row.value, Booleans::AreNumbers), row.isNumberWithBooleans);
        EXPECT_EQ(TRVNSNumberExtensions::isNumber(row.value, Booleans::AreNotNumbers), row.isNumberWithoutBooleans);
    }
}
