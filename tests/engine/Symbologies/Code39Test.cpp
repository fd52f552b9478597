/*
 * Encodes content as Code 39, full ASCII Code 39 and PZN, and checks the text, check characters
 * and bars that come out. The cases build a barcode, ask it for its caption and module string, and
 * hand the modules to zxing-cpp, so an independent decoder judges the encoder. Reading the same
 * modules plainly shows which characters are really in the bars, while the two reading options
 * show what a scanner makes of them. The tables hold input beside results worked out by hand, and
 * SCOPED_TRACE names the row that fails.
 */
#include "Barcodes/Symbologies/Code39.h"
#include "Barcodes/Symbologies/Code39FullASCII.h"
#include "Barcodes/Symbologies/PZN.h"

#include "Decode.h"
#include "TestSupport.h"

#include <ZXing/DecodeHints.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZXing::BarcodeFormat;

// Both switches off gives the raw characters of the symbol. Callers name the fields in designated
// initialisers, which must follow the order of declaration, so fullASCII has to stay before
// checkCharacter.
struct Code39ReadOptions {
    bool fullASCII = false;         // read +A as 'a', %V as '@', …
    bool checkCharacter = false;    // verify and strip the mod-43 check character
};

// zxing-cpp reads Code 39 plain by default; the full ASCII and check-character readings need
// their options.
std::string readCode39(const ModuleString& modules, Code39ReadOptions options)
{
    ZXing::DecodeHints hints;
    hints.setFormats(BarcodeFormat::Code39);
    hints.setTryCode39ExtendedMode(options.fullASCII);
    hints.setValidateCode39CheckSum(options.checkCharacter);
    const TestDecode::Reading reading = TestDecode::readLinearSymbolWithHints(modules, hints);
    // A failed reading turns into an empty string, which cannot match the non-empty text the tests
    // expect.
    return reading.isValid ? reading.bytes : std::string();
}

// Returns the concrete type rather than the base class, so that tests can reach members such as
// contentForEncoding() without a cast.
template <class T>
std::shared_ptr<T> barcodeWith(const QString& content, bool withCheckCharacter)
{
    std::shared_ptr<T> barcode = KWTDataEntry::create<T>();
    barcode->setCalculateChecksum(withCheckCharacter);
    barcode->setContent(content);
    return barcode;
}

// Check characters worked out by hand from the check values of ISO/IEC 16388 (0-9, A-Z = 10-35,
// '-' 36, '.' 37, space 38, '$' 39, '/' 40, '+' 41, '%' 42; sum mod 43).
struct Code39CheckCase {
    // The text as typed, then as the model accepts it ("abc" becomes "ABC"), then the character
    // the accepted text must produce.
    const char* content;
    const char* validated;
    char checkCharacter;
};

const Code39CheckCase code39CheckCases[] = {
    {"abc", "ABC", 'X'},            // 10 + 11 + 12 = 33
    {"%", "%", '%'},                // 42
    {"Z4", "Z4", '$'},              // 35 + 4 = 39
    {"CODE 39", "CODE 39", 'R'},    // 12 + 24 + 13 + 14 + 38 + 3 + 9 = 113, 113 mod 43 = 27
    {"A-1.B/2+$", "A-1.B/2+$", '2'},  // 10 + 36 + 1 + 37 + 11 + 40 + 2 + 41 + 39 = 217, mod 43 = 2
};

} // namespace

TEST(Code39, AddsTheModulo43CheckCharacterThatAScannerVerifies)
{
    for (const Code39CheckCase& example : code39CheckCases) {
        SCOPED_TRACE(example.content);
        const auto barcode = barcodeWith<Code39>(QString::fromLatin1(example.content), true);
        const std::string validated = example.validated;
        EXPECT_EQ(barcode->checksum(), QByteArray(1, example.checkCharacter));
        EXPECT_EQ(barcode->caption(), QString::fromStdString(validated + example.checkCharacter));
        // "ABC" gives 13 * (3 + 1 + 2) = 78 modules.
        const ModuleString modules = barcode->completeEncodedBarcode();
        // 13 modules a character, the gap included, for start, data, check character and stop.
        EXPECT_EQ(modules.size(), qsizetype(13 * (validated.size() + 1 + 2)));
        EXPECT_EQ(readCode39(modules, {}), validated + example.checkCharacter);
        // To a plain reading the check character is ordinary data, so it stays at the end; with
        // the option on, the decoder verifies it and strips it. Both results come from the same
        // modules.
        EXPECT_EQ(readCode39(modules, {.checkCharacter = true}), validated);
    }
}

TEST(Code39, EncodesThePatternsOfTheStandard)
{
    // ISO/IEC 16388 with wide elements two modules wide: '*' = nbWsnbnsWbnsWbnsnb, 'A' = WbnsnbnsnbWsnbnsWb,
    // each followed by the narrow gap.
    const auto barcode = barcodeWith<Code39>(QStringLiteral("A"), false);
    EXPECT_EQ(barcode->completeEncodedBarcode(), ModuleString("1001011011010"
                                                              "1101010010110"
                                                              "1001011011010"));
}

TEST(Code39, DropsTheStartStopCharacterFromTheContent)
{
    // '*' frames the symbol as start and stop, so one inside the data would end it early. It is
    // dropped without an error and its neighbours close up.
    const auto barcode = barcodeWith<Code39>(QStringLiteral("AB*CD"), false);
    EXPECT_EQ(barcode->validatedContentString(), QStringLiteral("ABCD"));
    EXPECT_FALSE(barcode->allowedCharacterSet().contains(u'*'));
    EXPECT_FALSE(barcode->humanReadableAllowedCharacterSet().contains(u'*'));
    EXPECT_EQ(readCode39(barcode->completeEncodedBarcode(), {}), "ABCD");
}

namespace {

// The text as typed and the plain Code 39 characters that stand for it in the bars; 'a' takes two
// of them, "+A".
struct ExpansionCase {
    const char* text;
    const char* expanded;
};

// The full ASCII table of ISO/IEC 16388.
const ExpansionCase expansionCases[] = {
    {"a@b", "+A%V+B"},
    {"/", "/O"},
    {"*", "/J"},
    {"Hello, World!", "H+E+L+L+O/L W+O+R+L+D/A"},
    {"!\"#$%&'()*+,-./:;<>?@[\\]^_{|}~", "/A/B/C/D/E/F/G/H/I/J/K/L-./O/Z%F%G%I%J%V%K%L%M%N%O%P%Q%R%S"},
};

} // namespace

TEST(Code39FullASCII, ExpandsWhatCode39LacksAndReadsBackAsTyped)
{
    for (const ExpansionCase& example : expansionCases) {
        SCOPED_TRACE(example.text);
        const auto barcode = barcodeWith<Code39FullASCII>(QString::fromLatin1(example.text), true);
        // The check character is not part of this string, although it is switched on.
        EXPECT_EQ(barcode->contentForEncoding(), QString::fromLatin1(example.expanded));
        const ModuleString modules = barcode->completeEncodedBarcode();
        // Both options are needed: without checkCharacter the check character would trail the
        // text. For "/" the bars hold "/O" and 40 + 24 = 64, 64 mod 43 = 21, which is 'L'.
        EXPECT_EQ(readCode39(modules, {.fullASCII = true, .checkCharacter = true}), example.text);
    }
}

TEST(Code39FullASCII, ComputesTheCheckCharacterOnTheExpandedText)
{
    // +A%V+B: 41 + 10 + 42 + 31 + 41 + 11 = 176, 176 mod 43 = 4. The caption shows the text as typed.
    const auto barcode = barcodeWith<Code39FullASCII>(QStringLiteral("a@b"), true);
    EXPECT_EQ(barcode->checksum(), QByteArray("4"));
    EXPECT_EQ(barcode->caption(), QStringLiteral("a@b4"));
    // A plain reading leaves the shift pairs unfolded and so proves that the check character
    // follows the expanded text.
    EXPECT_EQ(readCode39(barcode->completeEncodedBarcode(), {}), "+A%V+B4");
}

TEST(Code39FullASCII, DropsTheCharactersItHasNoSequenceFor)
{
    const auto barcode = barcodeWith<Code39FullASCII>(QStringLiteral("x=y`z\u00e9"), false);
    EXPECT_EQ(barcode->validatedContentString(), QStringLiteral("xyz"));
}

namespace {

struct PZNCase {
    // The caption spells out "PZN - ", whereas the bars carry just the dash in front of the
    // digits.
    const char* content;
    const char* caption;
    const char* decoded;   // a '-' leads the data of a PZN symbol
};

// Weights 1 to 7 from the left, mod 11; 10 gives 'A'.
const PZNCase pznCases[] = {
    {"1234567", "PZN - 12345678", "-12345678"},   // 1 + 4 + 9 + 16 + 25 + 36 + 49 = 140, mod 11 = 8
    {"2000009", "PZN - 2000009A", "-2000009A"},   // 2 + 63 = 65, mod 11 = 10
};

} // namespace

TEST(PZN, PrintsTheModulo11CheckCharacterAfterADash)
{
    for (const PZNCase& example : pznCases) {
        SCOPED_TRACE(example.content);
        const auto barcode = barcodeWith<PZN>(QString::fromLatin1(example.content), false);
        // The helper asked for no check character, yet PZN keeps it switched on.
        EXPECT_TRUE(barcode->calculateChecksum());
        EXPECT_EQ(barcode->caption(), QString::fromLatin1(example.caption));
        EXPECT_EQ(readCode39(barcode->completeEncodedBarcode(), {}), example.decoded);
    }
}
