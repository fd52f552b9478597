#include "Barcodes/Symbologies/CodeTwoOfFiveIndustrial.h"
#include "Barcodes/Symbologies/CodeTwoOfFiveInterleaved.h"
#include "Barcodes/Symbologies/CodeTwoOfFiveMatrix.h"

#include "Decode.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ZXing::BarcodeFormat;

using MakeBarcode = std::shared_ptr<KWTGenericBarcode> (*)();

template <class T>
std::shared_ptr<KWTGenericBarcode> makeTwoOfFive()
{
    return KWTDataEntry::create<T>();
}

std::shared_ptr<KWTGenericBarcode> barcodeWith(MakeBarcode makeBarcode, const char* content, bool withCheckDigit)
{
    std::shared_ptr<KWTGenericBarcode> barcode = makeBarcode();
    barcode->setCalculateChecksum(withCheckDigit);
    barcode->setContent(QString::fromLatin1(content));
    return barcode;
}

// Module strings written out from the two-of-five element tables (narrow = 1 module, wide = 3):
// Industrial start WWN bars, stop WNW bars, every bar followed by a narrow space; Matrix start
// and stop "1111101010"; Interleaved start narrow bar-space-bar-space, stop wide bar, narrow
// space, narrow bar (ISO/IEC 16390).
struct ModuleCase {
    const char* what;
    MakeBarcode makeBarcode;
    const char* content;
    bool withCheckDigit;
    const char* checkDigit;
    const char* caption;
    const char* modules;
};

const ModuleCase moduleCases[] = {
    {"Industrial 123: weights 3, 1, 3 give 14, check digit 6", makeTwoOfFive<CodeTwoOfFiveIndustrial>, "123", true, "6",
     "1236",
     "1110111010"                                                                  // start
     "11101010101110" "10111010101110" "11101110101010" "10111011101010"          // 1 2 3 6
     "1110101110"},                                                                // stop
    {"Matrix 123 shares the family's check digit", makeTwoOfFive<CodeTwoOfFiveMatrix>, "123", true, "6", "1236",
     "1111101010" "1110101110" "1000101110" "1110001010" "1000111010" "1111101010"},
    {"Interleaved 12 without a check digit: one pair", makeTwoOfFive<CodeTwoOfFiveInterleaved>, "12", false, "", "12",
     "1010"
     "111" "0" "1" "000" "1" "0" "1" "0" "111" "000"   // bars of 1 (WNNNW), spaces of 2 (NWNNW)
     "11101"},
    {"validation drops what is no digit", makeTwoOfFive<CodeTwoOfFiveIndustrial>, "1a-2", false, "", "12",
     "1110111010" "11101010101110" "10111010101110" "1110101110"},
};

} // namespace

TEST(CodeTwoOfFive, EncodesTheDigitTables)
{
    for (const ModuleCase& example : moduleCases) {
        SCOPED_TRACE(example.what);
        const std::shared_ptr<KWTGenericBarcode> barcode =
            barcodeWith(example.makeBarcode, example.content, example.withCheckDigit);
        EXPECT_EQ(barcode->checksum(), QByteArray(example.checkDigit));
        EXPECT_EQ(barcode->caption(), QString::fromLatin1(example.caption));
        EXPECT_EQ(barcode->completeEncodedBarcode(), ModuleString(example.modules));
    }
}

namespace {

struct InterleavedCase {
    const char* what;
    const char* content;
    bool withCheckDigit;
    const char* caption;
    const char* decoded;   // what a scanner reads: the leading 0 of an odd count included
};

const InterleavedCase interleavedCases[] = {
    // An even count is weighted 3, 1, 3, 1 from the left: 18, check digit 2; five digits then get a 0 in front.
    {"1234 with its check digit", "1234", true, "12342", "012342"},
    // An odd count: the same weights as ISO/IEC 16390's 3, 1 from the right (sum 33).
    {"12345 with its check digit", "12345", true, "123457", "123457"},
    {"six digits without a check digit", "908172", false, "908172", "908172"},
    {"five digits without a check digit get a leading 0", "90817", false, "90817", "090817"},
};

} // namespace

TEST(CodeTwoOfFiveInterleaved, PairsDigitsThatAScannerReads)
{
    for (const InterleavedCase& example : interleavedCases) {
        SCOPED_TRACE(example.what);
        const std::shared_ptr<KWTGenericBarcode> barcode =
            barcodeWith(makeTwoOfFive<CodeTwoOfFiveInterleaved>, example.content, example.withCheckDigit);
        EXPECT_EQ(barcode->caption(), QString::fromLatin1(example.caption));
        EXPECT_EQ(readLinear(barcode->completeEncodedBarcode(), BarcodeFormat::ITF), example.decoded);
    }
}

TEST(CodeTwoOfFive, SwitchingTheCheckDigitOffRemovesIt)
{
    const std::shared_ptr<KWTGenericBarcode> barcode = barcodeWith(makeTwoOfFive<CodeTwoOfFiveInterleaved>, "12345", true);
    barcode->setCalculateChecksum(false);
    EXPECT_EQ(barcode->caption(), QStringLiteral("12345"));
    EXPECT_EQ(readLinear(barcode->completeEncodedBarcode(), BarcodeFormat::ITF), "012345");
}

TEST(CodeTwoOfFive, EmptyContentHasNoCheckDigit)
{
    const std::shared_ptr<KWTGenericBarcode> barcode = barcodeWith(makeTwoOfFive<CodeTwoOfFiveIndustrial>, "", true);
    EXPECT_TRUE(barcode->checksum().isEmpty());
    EXPECT_EQ(barcode->completeEncodedBarcode(), ModuleString("1110111010" "1110101110"));
}
