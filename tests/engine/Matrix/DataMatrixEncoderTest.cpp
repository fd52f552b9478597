#include "Barcodes/Matrix/DataMatrixEncoder.h"

#include "MatrixTestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZXing::BarcodeFormat;

std::vector<int> dataCodewords(const QByteArray& input)
{
    const auto record = makeRecord();
    int lastMode = 0;
    const auto codewords = DataMatrixEncoder::dm200encode(*record, input, &lastMode);
    if (!codewords)
        return {};
    return {codewords->begin(), codewords->end()};
}

// Encodes input and checks that zxing-cpp reads exactly its bytes back; answers the symbol size.
int roundTrip(const QByteArray& input)
{
    auto record = makeRecord();
    record->shapeOption = ZBridge::squareShapesOnly;
    const MatrixEncodeStatus status = DataMatrixEncoder::encode(input, *record);
    EXPECT_EQ(status, MatrixEncodeStatus::Encoded);
    EXPECT_EQ(record->rows, record->width);
    const TestDecode::Reading reading = readRecord(*record, BarcodeFormat::DataMatrix);
    EXPECT_TRUE(reading.isValid) << reading.error;
    EXPECT_EQ(reading.bytes, toStd(input.isEmpty() ? QByteArray("1") : input));
    return record->rows;
}

QByteArray repeated(const char* text, int count)
{
    QByteArray result;
    for (int index = 0; index < count; ++index)
        result += text;
    return result;
}

QByteArray digits(int count)
{
    QByteArray result;
    for (int index = 0; index < count; ++index)
        result += char('0' + (index * 7 + 3) % 10);
    return result;
}

// ISO/IEC 16022, Table 7: the square sizes and their data codewords.
struct SquareSize
{
    int modules;
    int dataCodewords;
};
constexpr SquareSize squareSizes[] = {
    {10, 3},   {12, 5},   {14, 8},   {16, 12},  {18, 18},   {20, 22},    {22, 30},    {24, 36},
    {26, 44},  {32, 62},  {36, 86},  {40, 114}, {44, 144},  {48, 174},   {52, 204},   {64, 280},
    {72, 368}, {80, 456}, {88, 576}, {96, 696}, {104, 816}, {120, 1050}, {132, 1304}, {144, 1558},
};

} // namespace

TEST(DataMatrixEncoder, KeepsTheCodewordsOfPublishedExamples)
{
    // ISO/IEC 16022, Annex O: digit pairs in ASCII.
    EXPECT_EQ(dataCodewords("123456"), (std::vector<int>{142, 164, 186}));
    // ISO/IEC 16022, 5.2.5: "AIMAIMAIM" as three C40 triplets after the latch.
    EXPECT_EQ(dataCodewords("AIMAIMAIM"), (std::vector<int>{230, 91, 11, 91, 11, 91, 11}));
}

TEST(DataMatrixEncoder, EncodesPublishedExamplesThatAScannerReads)
{
    EXPECT_EQ(roundTrip("123456"), 10);
    EXPECT_EQ(roundTrip("AIMAIMAIM"), 14);
    // Empty content is sent as "1" (codeword 50) in the smallest symbol.
    EXPECT_EQ(dataCodewords("1"), (std::vector<int>{50}));
    EXPECT_EQ(roundTrip(""), 10);
    // U+00E9 from its two UTF-8 bytes, here in Base256: the latch, then the length and the bytes
    // randomised by position p with 149 × p mod 255 + 1 (ISO/IEC 16022, Annex B.1).
    EXPECT_EQ(dataCodewords("\xC3\xA9"), (std::vector<int>{231, 46, 132, 0}));
    roundTrip("\xC3\xA9");
    roundTrip(repeated("\xC3\xA9\xC3\xBC\xC3\x9F", 40));
}

TEST(DataMatrixEncoder, ChoosesTheSmallestSquareSize)
{
    // 4 or 5 codewords: 12 × 12; 9 or 10: 16 × 16, never the rectangle 8 × 32.
    EXPECT_EQ(roundTrip(digits(8)), 12);
    EXPECT_EQ(roundTrip(digits(10)), 12);
    EXPECT_EQ(roundTrip(digits(18)), 16);
    EXPECT_EQ(roundTrip(digits(20)), 16);
}

TEST(DataMatrixEncoder, EverySquareSizeReadsBackAtItsCapacity)
{
    int previousCapacity = 0;
    for (const SquareSize& size : squareSizes) {
        SCOPED_TRACE(size.modules);
        // Two digits a codeword: full, and one codeword more than the next smaller size holds.
        EXPECT_EQ(roundTrip(digits(2 * size.dataCodewords)), size.modules);
        EXPECT_EQ(roundTrip(digits(2 * previousCapacity + 2)), size.modules);
        previousCapacity = size.dataCodewords;
    }
}

TEST(DataMatrixEncoder, DrawsTheFinderAndClockPatterns)
{
    auto record = makeRecord();
    record->shapeOption = ZBridge::squareShapesOnly;
    ASSERT_EQ(DataMatrixEncoder::encode(digits(100), *record), MatrixEncodeStatus::Encoded);
    const int size = record->rows;
    ASSERT_EQ(size, 32);
    for (int index = 0; index < size; ++index) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(record->isModuleSetWithYAndX(size - 1, index)); // bottom row
        EXPECT_TRUE(record->isModuleSetWithYAndX(index, 0)); // left column
        EXPECT_EQ(record->isModuleSetWithYAndX(0, index), index % 2 == 0); // top row from the left
        EXPECT_EQ(record->isModuleSetWithYAndX(size - 1 - index, size - 1),
                  index % 2 == 0); // right column from the bottom
        EXPECT_EQ(record->rowHeights[index], 1);
    }
    EXPECT_EQ(record->height, size);
}

TEST(DataMatrixEncoder, FinishesC40AfterAShiftedCharacterInAscii)
{
    // The last C40 character leaves two values that make no triplet.
    roundTrip("ABCDEFa");
    roundTrip("ABCDEFGHIJKLMNOPQRSTUVWXYZa");
    roundTrip("ABCDEF\xC3\xA9");
    roundTrip("abcdefghA");
    roundTrip("ABCDEFGH!");
}

TEST(DataMatrixEncoder, KeepsBytesOutsideTheX12AndEdifactSets)
{
    roundTrip(">>>>>>>>>>a>>>>>>>>>>");
    roundTrip("*>*>*>*>*>*>*>*>*>*>\r?*>*>*>*>*>");
    roundTrip("ABC>DEF>GHI>JKL>MNO>PQRa");
    roundTrip("@@@@@@@@@@@@@@@@@@@@a@@@@@@@@@@@@@@@@@@@@@");
    roundTrip("=+=+=+=+=+=+=+=+=+=+=+=+=+=\xC3\xA9=+=+=+=+=+=+");
}

TEST(DataMatrixEncoder, EndsEdifactWithTheUnlatch)
{
    roundTrip("@@@@@@@@@@@@@@@@@@@@@");
    roundTrip("@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@");
    roundTrip("@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@"
              "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@"
              "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@");
}

TEST(DataMatrixEncoder, RefusesDataBeyondTheLargestSymbol)
{
    // Base256: latch, two length codewords and one codeword per byte.
    EXPECT_EQ(roundTrip(repeated("\xC3\xA9", 777)), 144); // 1557 codewords

    auto record = makeRecord();
    record->shapeOption = ZBridge::squareShapesOnly;
    EXPECT_EQ(DataMatrixEncoder::encode(repeated("\xC3\xA9", 778), *record), MatrixEncodeStatus::DataTooLong);
    EXPECT_EQ(record->rows, 0);
    EXPECT_EQ(record->width, 0);
    EXPECT_FALSE(record->isModuleSetWithYAndX(0, 0));

    // 1558 digit pairs fill the largest symbol; one digit more does not fit.
    EXPECT_EQ(roundTrip(digits(3116)), 144);
    EXPECT_EQ(DataMatrixEncoder::encode(digits(3117), *record), MatrixEncodeStatus::DataTooLong);
    EXPECT_EQ(DataMatrixEncoder::encode(repeated("\xFF", 5000), *record), MatrixEncodeStatus::DataTooLong);
}

TEST(DataMatrixEncoder, WritesInAsciiAnFnc1WhereBase256WouldStart)
{
    // Bytes above 127 make the look-ahead choose Base256, which cannot hold FNC1: the encoder
    // must move on (it once latched and dropped the latch at the same place for ever).
    const QByteArray inputs[] = {"A[\xFF\xFF\xA9\xC3\xA9", "\xFF\xFF\xA9[\xFF\xFF\xA9\xC3\xA9"};
    for (const QByteArray& input : inputs) {
        SCOPED_TRACE(input.toPercentEncoding().toStdString());
        auto record = makeRecord();
        record->inputMode = ZBridge::gs1InputMode;
        ASSERT_EQ(DataMatrixEncoder::encode(input, *record), MatrixEncodeStatus::Encoded);
        const TestDecode::Reading reading = readRecord(*record, BarcodeFormat::DataMatrix);
        ASSERT_TRUE(reading.isValid) << reading.error;
        EXPECT_EQ(reading.symbologyIdentifier, "]d2");
        // The FNC1 the encoder puts first marks GS1 data; the one inside reads as a group separator.
        QByteArray expected = input;
        expected.replace('[', '\x1D');
        EXPECT_EQ(reading.bytes, toStd(expected));
    }
}

TEST(DataMatrixEncoder, RandomTextReadsBackByteExact)
{
    static const char* const alphabets[] = {
        // mixed case, digits and punctuation
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,-/:!?",
        // X12-heavy with a few strangers
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*> \r0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*> \ra#",
        // EDIFACT punctuation with a few strangers
        " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^ !\"#$%&'()*+,-./:;<=>?@[\\]^a~",
        // upper half bytes among ASCII
        "abcDEF012 \x80\x9F\xA0\xC3\xE9\xFF",
    };
    // Latin-1 letters as UTF-8
    static const char* const latinLetters[] = {"\xC3\xA9", "\xC3\xBC", "\xC3\x9F", "\xC3\x85", "\xC3\xB1", "\xC3\x87"};

    SeededRandom random(20240611);
    for (int sample = 0; sample < 480; ++sample) {
        const int kind = sample % 6;
        const int length = sample % 50 == 49 ? 300 + random.below(900) : 1 + random.below(60);
        QByteArray input;
        while (input.size() < length) {
            if (kind == 5) {
                input += char(random.below(256)); // any byte, control codes and NUL included
            } else if (kind == 4) {
                input += random.below(3) == 0 ? QByteArray(latinLetters[random.below(6)])
                                              : QByteArray(1, char('a' + random.below(26)));
            } else {
                const std::string alphabet = alphabets[kind];
                input += alphabet[std::size_t(random.below(int(alphabet.size())))];
            }
        }
        SCOPED_TRACE(input.toPercentEncoding().toStdString());
        roundTrip(input);
    }
}

TEST(DataMatrixEncoder, FillsTheLastCodewordsAfterC40AndX12)
{
    // Data ending in C40 or X12 one codeword short of a size, and exactly at it.
    for (int length = 1; length <= 40; ++length) {
        SCOPED_TRACE(length);
        roundTrip(repeated("A", length));
        roundTrip(repeated("a", length));
        roundTrip(repeated("X*", length));
    }
}

TEST(DataMatrixEncoder, EncodesTheSameSymbolOnEveryThread)
{
    const QByteArray input = "Stavelo \xC3\xA9 0123456789 ABCDEFGHIJKLMNOP >>>>>>>>";
    auto expected = makeRecord();
    DataMatrixEncoder::encode(input, *expected);
    std::vector<std::unique_ptr<ZBridge>> records;
    std::vector<std::thread> threads;
    for (int index = 0; index < 4; ++index)
        records.push_back(makeRecord());
    for (auto& record : records) {
        threads.emplace_back([&input, record = record.get()] {
            for (int round = 0; round < 20; ++round)
                DataMatrixEncoder::encode(input, *record);
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (const auto& record : records)
        EXPECT_EQ(record->modules, expected->modules);
}
