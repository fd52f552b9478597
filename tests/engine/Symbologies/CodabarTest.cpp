#include "Barcodes/Symbologies/Codabar.h"

#include "Decode.h"
#include "TestSupport.h"

#include <ZXing/DecodeHints.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// zxing-cpp strips the start and stop letters of Codabar unless asked to keep them.
std::string readCodabarWithStartAndStop(const ModuleString& modules)
{
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Codabar);
    hints.setReturnCodabarStartEnd(true);
    const TestDecode::Reading reading = TestDecode::readLinearSymbolWithHints(modules, hints);
    return reading.isValid ? reading.bytes : std::string();
}

std::shared_ptr<Codabar> codabarWith(const QString& content, bool withCheckCharacter)
{
    std::shared_ptr<Codabar> codabar = KWTDataEntry::create<Codabar>();
    codabar->setCalculateChecksum(withCheckCharacter);
    codabar->setContent(content);
    return codabar;
}

// Check values of the Codabar table: 0-9, '-' 10, '$' 11, ':' 12, '/' 13, '.' 14, '+' 15,
// A-D 16-19. The check character brings the sum of all encoded characters, start and stop letters
// included, to a multiple of 16.
struct CodabarCheckCase {
    const char* content;
    bool withCheckCharacter;
    const char* encoded;   // start, data, check character, stop: also the caption
};

const CodabarCheckCase codabarCheckCases[] = {
    {"A1234B", true, "A12345B"},      // 16 + 10 + 17 = 43; 48 - 43 = 5
    {"a1234b", true, "A12345B"},      // typed lower-case letters count as the capitals they become
    {"A78B", true, "A780B"},          // 16 + 15 + 17 = 48, a multiple of 16
    {"C-$:/.+1D", true, "C-$:/.+1+D"}, // 18 + 76 + 19 = 113; 128 - 113 = 15
    {"AB", true, "AB"},               // nothing between start and stop: no check character
    {"A1234B", false, "A1234B"},
};

} // namespace

TEST(Codabar, PutsTheModulo16CheckCharacterBeforeTheStopLetter)
{
    for (const CodabarCheckCase& example : codabarCheckCases) {
        SCOPED_TRACE(example.content);
        const auto codabar = codabarWith(QString::fromLatin1(example.content), example.withCheckCharacter);
        EXPECT_EQ(codabar->contentForEncoding(), QString::fromLatin1(example.encoded));
        EXPECT_EQ(codabar->caption(), QString::fromLatin1(example.encoded));
        const ModuleString modules = codabar->completeEncodedBarcode();
        if (std::string(example.encoded).size() > 3) {   // zxing-cpp wants some data between start and stop
            EXPECT_EQ(readCodabarWithStartAndStop(modules), example.encoded);
        }
    }
}

TEST(Codabar, EncodesThePatternsOfTheStandard)
{
    // Elements bar first, n narrow (one module) and W wide (two), each character followed by a
    // narrow gap: A = n n W W n W n, 1 = n n n n W W n, B = n W n W n n W.
    const auto codabar = codabarWith(QStringLiteral("A1B"), false);
    EXPECT_EQ(codabar->completeEncodedBarcode(), ModuleString("1011001001"
                                                              "0"
                                                              "101011001"
                                                              "0"
                                                              "1001001011"
                                                              "0"));
}
