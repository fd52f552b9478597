#include "Barcodes/Symbologies/Code128CodeSets.h"
#include "Barcodes/Symbologies/EAN128.h"
#include "Barcodes/Symbologies/EAN18.h"

#include "Decode.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

namespace {

using ZXing::BarcodeFormat;

struct GS1Case {
    const char* what;
    const char* content;
    const char* caption;
    const char* reduced;   // the validated string, '[' for each FNC1 separator
    const char* scanned;   // what a scanner transmits after "]C1": GS (0x1D) for each separator
};

// GS1 General Specifications: (01) GTIN and (00) SSCC have a fixed length and need no separator;
// (10) batch and (21) serial have a variable length and need one when another element follows.
const GS1Case gs1Cases[] = {
    {"fixed-length (01) then variable (10)", "[01]12345678901231[10]ABC", "(01)12345678901231(10)ABC",
     "011234567890123110ABC", "011234567890123110ABC"},
    {"parentheses typed instead of brackets", "(01)12345678901231(10)ABC", "(01)12345678901231(10)ABC",
     "011234567890123110ABC", "011234567890123110ABC"},
    {"separator after variable-length (10)", "[10]ABC[21]XYZ", "(10)ABC(21)XYZ", "10ABC[21XYZ",
     "10ABC\x1D" "21XYZ"},
    {"odd digit runs on both sides of a separator", "[10]123[21]5", "(10)123(21)5", "10123[215",
     "10123\x1D" "215"},
    {"even digit runs on both sides of a separator", "[10]1234[21]56", "(10)1234(21)56", "101234[2156",
     "101234\x1D" "2156"},
    {"letters, then a separator, then (01)", "[21]abc[01]12345678901231", "(21)abc(01)12345678901231",
     "21abc[0112345678901231", "21abc\x1D" "0112345678901231"},
};

class GS1128Rows : public testing::TestWithParam<GS1Case>
{
};

} // namespace

TEST_P(GS1128Rows, ScannersReadTheElementStringAsGS1)
{
    const GS1Case& example = GetParam();
    SCOPED_TRACE(example.what);
    const auto barcode = KWTDataEntry::create<EAN128>();
    barcode->setContent(QString::fromUtf8(example.content));
    EXPECT_EQ(barcode->validatedContentString(), QString::fromUtf8(example.reduced));
    EXPECT_EQ(barcode->validatedErrorKey(), QString());
    EXPECT_EQ(barcode->caption(), QString::fromUtf8(example.caption));
    const TestDecode::Reading reading =
        TestDecode::readLinearSymbol(barcode->completeEncodedBarcode(), BarcodeFormat::Code128);
    EXPECT_EQ(reading.symbologyIdentifier, "]C1");
    EXPECT_EQ(reading.bytes, std::string(example.scanned));
}

INSTANTIATE_TEST_SUITE_P(Tables, GS1128Rows, testing::ValuesIn(gs1Cases));

TEST(EAN128, SendsFnc1AfterTheStartAndOnlyAfterVariableLengthElements)
{
    // START C, FNC1, nine digit pairs, CODE B, 'A' 'B' 'C' (ISO/IEC 15417 Table 1); check value 27.
    const Code128CodeSets::Symbol symbol = Code128CodeSets::encodeGS1128("011234567890123110ABC");
    EXPECT_EQ(symbol.values, (std::vector<int>{105, 102, 1, 12, 34, 56, 78, 90, 12, 31, 10, 100, 33, 34, 35}));
    EXPECT_EQ(symbol.checkValue(), 27);

    // An odd run at the start gives its last digit to set B, a later one its first.
    EXPECT_EQ(Code128CodeSets::encodeGS1128("10123[215").values,
              (std::vector<int>{105, 102, 10, 12, 100, 19, 102, 18, 99, 15}));
}

TEST(EAN128, DrawsNoSymbolForAnInvalidElementString)
{
    const auto barcode = KWTDataEntry::create<EAN128>();
    barcode->setContent(QStringLiteral("01234"));
    EXPECT_EQ(barcode->completeEncodedBarcode(), ModuleString());
    EXPECT_EQ(barcode->validatedErrorKey(), QStringLiteral("GS1AIStartError"));
}

TEST(EAN128, KeepsItsContentLimitOfEightyCharacters)
{
    const auto barcode = KWTDataEntry::create<EAN128>();
    const QString longest = QStringLiteral("[91]") + QString(76, u'X');
    barcode->setContent(longest);
    EXPECT_EQ(barcode->validatedContentString(), QStringLiteral("91") + QString(76, u'X'));
    barcode->setContent(longest + u'Y');
    EXPECT_EQ(barcode->validatedContentString(), QStringLiteral("91") + QString(76, u'X'));
}

TEST(EAN18, AddsTheApplicationIdentifierAndTheCheckDigit)
{
    struct Row {
        const char* content;
        const char* elementString;   // GS1 mod-10 check digit worked out by hand
    };
    const Row rows[] = {
        {"00614141123456789", "[00]006141411234567890"},   // GS1 General Specifications, SSCC example
        {"12345", "[00]123450000000000007"},               // padded on the right
        {"0061-4141 1234567899", "[00]006141411234567890"}, // non-digits removed, cut to 17
        {"", "[00]000000000000000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.content);
        const auto barcode = KWTDataEntry::create<EAN18>();
        barcode->setContent(QString::fromUtf8(row.content));
        const QString elementString = QString::fromUtf8(row.elementString);
        EXPECT_EQ(barcode->contentForValidation(), elementString);
        EXPECT_EQ(barcode->caption(), QString(elementString).replace(u'[', u'(').replace(u']', u')'));
        const TestDecode::Reading reading =
            TestDecode::readLinearSymbol(barcode->completeEncodedBarcode(), BarcodeFormat::Code128);
        EXPECT_EQ(reading.symbologyIdentifier, "]C1");
        EXPECT_EQ(reading.bytes, elementString.mid(1, 2).toStdString() + elementString.mid(4).toStdString());
    }
}

TEST(EAN18, EncodesThePublishedSSCCAsTenDigitPairs)
{
    const auto barcode = KWTDataEntry::create<EAN18>();
    barcode->setContent(QStringLiteral("00614141123456789"));
    EXPECT_EQ(barcode->caption(), QStringLiteral("(00)006141411234567890"));
    const Code128CodeSets::Symbol symbol = Code128CodeSets::encodeGS1128(barcode->validatedContentString().toUtf8());
    EXPECT_EQ(symbol.values, (std::vector<int>{105, 102, 0, 0, 61, 41, 41, 12, 34, 56, 78, 90}));
    EXPECT_EQ(symbol.checkValue(), 30);
}
