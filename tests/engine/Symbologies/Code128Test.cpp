#include "Barcodes/Symbologies/Code128.h"
#include "Barcodes/Symbologies/Code128CodeSets.h"

#include "Decode.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <thread>
#include <vector>

namespace {

using ZXing::BarcodeFormat;

struct SymbolValueCase {
    const char* what;
    const char* bytes;
    std::vector<int> values;   // start character first, without the check character
    int checkValue;            // -1: not worked out by hand
};

// Symbol values of ISO/IEC 15417 Table 1: set B 'A' = 33, '1' = 17; START A 103, START B 104,
// START C 105, CODE C 99, CODE B 100, SHIFT 98; set A control character 0x01 = 65.
const SymbolValueCase symbolValueCases[] = {
    {"letters and a short digit run stay in set B", "AB12", {104, 33, 34, 17, 18}, 19},
    {"an even digit run starts in set C", "123456", {105, 12, 34, 56}, 44},
    {"an odd leading digit run sends its last digit in set B", "12345", {105, 12, 34, 100, 21}, 54},
    {"an odd inner digit run gives its first digit to set B and switches back", "A1234567B",
     {104, 33, 17, 99, 23, 45, 67, 100, 34}, 99},
    {"lower case starts in set B without SHIFT", "abc", {104, 65, 66, 67}, 90},
    {"two digits alone are not worth set C", "12", {104, 17, 18}, -1},
    {"control characters start in set A", "\x01\x02", {103, 65, 66}, -1},
    {"a single control character among lower case is shifted", "ab\x01" "cd", {104, 65, 66, 98, 65, 67, 68}, -1},
    {"a shifted character is followed by no spurious set character", "ab\x01" "c", {104, 65, 66, 98, 65, 67}, -1},
    {"a single Latin-1 byte takes one FNC4 (CODE B in set B)", "\xE9", {104, 100, 73}, -1},
};

class Code128SymbolValues : public testing::TestWithParam<SymbolValueCase>
{
};

} // namespace

TEST_P(Code128SymbolValues, ChoosesTheCodeSets)
{
    const SymbolValueCase& example = GetParam();
    SCOPED_TRACE(example.what);
    const Code128CodeSets::Symbol symbol = Code128CodeSets::encodeCode128(QByteArrayView(example.bytes));
    EXPECT_EQ(symbol.values, example.values);
    if (example.checkValue >= 0) {
        EXPECT_EQ(symbol.checkValue(), example.checkValue);
    }
    const ModuleString modules = symbol.modules();
    EXPECT_TRUE(modules.endsWith("1100011101011"));   // the stop, widths 2331112
    EXPECT_EQ(modules.size(), qsizetype(11 * (example.values.size() + 1) + 13));
    EXPECT_EQ(TestDecode::readLinearSymbol(modules, BarcodeFormat::Code128).bytes, std::string(example.bytes));
}

INSTANTIATE_TEST_SUITE_P(Tables, Code128SymbolValues, testing::ValuesIn(symbolValueCases));

TEST(Code128, ScannersReadMixedContentAsValidated)
{
    struct Row {
        const char* content;
        const char* validated;
    };
    static constexpr char forty[] = "Stavelo Code 128: 1234567890 (x40 chars)";
    static_assert(sizeof(forty) == 41);
    const Row rows[] = {
        {"1234abc", "1234abc"},                 // even digit run at the start
        {"12345abc", "12345abc"},               // odd digit run at the start
        {"ab123456cd", "ab123456cd"},           // even run in the middle
        {"ab1234567cd", "ab1234567cd"},         // odd run in the middle
        {"Lot 4711", "Lot 4711"},               // even run at the end
        {"Lot 47110", "Lot 47110"},             // odd run at the end
        {"x", "x"},
        {"7", "7"},
        {"!\"#$%&'()*+,-./:;<>?@[\\]^_{|}~", "!\"#$%&'()*+,-./:;<>?@[\\]^_{|}~"},
        {"a=b`c\tä", "abc"},                   // characters outside the set are dropped
        {forty, forty},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.content);
        const auto barcode = KWTDataEntry::create<Code128>();
        barcode->setContent(QString::fromUtf8(row.content));
        EXPECT_EQ(barcode->validatedContentString(), QString::fromUtf8(row.validated));
        EXPECT_EQ(barcode->caption(), QString::fromUtf8(row.validated));
        EXPECT_EQ(readLinear(barcode->completeEncodedBarcode(), BarcodeFormat::Code128), std::string(row.validated));
    }
}

TEST(Code128, ReadsBackLatin1BytesThroughExtendedMode)
{
    // ISO/IEC 15417, 4.3.4.2: FNC4 shifts single characters, FNC4 FNC4 latches runs of them.
    const char* rows[] = {
        "\xC0\xC1\xC2\xC3\xC4",                       // a run of five latches
        "ab\xE0\xE1\xE2",                             // three at the end latch
        "\xC0\xC1\xC2\xC3\xC4" "ab" "\xC5\xC6\xC7\xC8\xC9",   // a short ASCII run inside is shifted back
        "\xC0\xC1\xC2\xC3\xC4" "abcdefg",             // a long ASCII run unlatches
        "\xC0\xC1\xC2\xC3\xC4" "123456" "\xC5",      // set C digits inside a latched run
        "\x81\x82\x83\x84\x85\x01\xE9",               // Latin-1 control characters in set A
    };
    for (const char* row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row)));
        const ModuleString modules = Code128CodeSets::encodeCode128(QByteArrayView(row)).modules();
        EXPECT_EQ(TestDecode::readLinearSymbol(modules, BarcodeFormat::Code128).bytes, std::string(row));
    }
}

TEST(Code128, HasNoLengthLimit)
{
    QString content;
    for (int i = 0; i < 300; ++i)
        content += QStringLiteral("a1b22c333d4444");
    const ModuleString modules = Code128CodeSets::encodeCode128(content.toLatin1()).modules();
    EXPECT_EQ(readLinear(modules, BarcodeFormat::Code128), content.toStdString());
}

TEST(Code128, EncodesOnManyThreadsAtOnce)
{
    const std::vector<QByteArray> contents = {"AB12", "123456789", "ab\x01" "cd", "Lot 47110", "x1234567y"};
    std::vector<ModuleString> expected;
    for (const QByteArray& content : contents)
        expected.push_back(Code128CodeSets::encodeCode128(content).modules());
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 500; ++round) {
                const std::size_t index = std::size_t(round + t) % contents.size();
                if (Code128CodeSets::encodeCode128(contents[index]).modules() != expected[index])
                    ++mismatches[std::size_t(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(Code128, QuietZoneIsTenModulesAndAtLeastTwoAndAHalfMillimetres)
{
    const auto barcode = KWTDataEntry::create<Code128>();
    barcode->setBarWidth(1);
    EXPECT_EQ(barcode->autoCalcedQuietZone(), QRectF(10, 5, 10, 5));
    barcode->setBarWidth(0.5);
    const double minimum = 2.5 / 25.4 * 72;
    const QRectF zone = barcode->autoCalcedQuietZone();
    EXPECT_NEAR(zone.x(), minimum, 1e-6);
    EXPECT_NEAR(zone.y(), minimum / 2, 1e-6);
    EXPECT_NEAR(zone.width(), minimum, 1e-6);
    EXPECT_NEAR(zone.height(), minimum / 2, 1e-6);
}
