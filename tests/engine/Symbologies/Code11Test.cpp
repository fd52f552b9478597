#include "Barcodes/Symbologies/Code11.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Weights 1 to 10 from the rightmost character, repeating, '-' counting 10; the sum mod 11 is the
// check character, 10 written as '-'.
struct Code11CheckCase {
    const char* content;
    char checkCharacter;
};

const Code11CheckCase code11CheckCases[] = {
    {"123-45", '5'},        // 5·1 + 4·2 + 10·3 + 3·4 + 2·5 + 1·6 = 71, 71 mod 11 = 5
    {"-", '-'},             // 10
    {"10000000000", '1'},   // the eleventh character from the right weighs 1 again
};

} // namespace

TEST(Code11, AlwaysCarriesTheModulo11CheckCharacter)
{
    for (const Code11CheckCase& example : code11CheckCases) {
        SCOPED_TRACE(example.content);
        const auto code11 = KWTDataEntry::create<Code11>();
        code11->setCalculateChecksum(false);
        code11->setContent(QString::fromLatin1(example.content));
        EXPECT_TRUE(code11->calculateChecksum());
        EXPECT_EQ(code11->checksum(), QByteArray(1, example.checkCharacter));
        EXPECT_EQ(code11->caption(), QString::fromLatin1(example.content));
    }
}

TEST(Code11, SeparatesTheCharactersByANarrowSpace)
{
    // USD-8 elements bar first, n narrow (one module), W wide (two): start/stop n n W W n,
    // 1 = W n n n W, 2 = n W n n W, 3 = W W n n n, - = n n W n n, 4 = n n W n W, 5 = W n W n n.
    const auto code11 = KWTDataEntry::create<Code11>();
    code11->setContent(QStringLiteral("123-45"));
    EXPECT_EQ(code11->completeEncodedBarcode(), ModuleString("1011001" "0"
                                                             "1101011" "0" "1001011" "0" "1100101" "0"
                                                             "101101" "0" "1011011" "0" "1101101" "0"
                                                             "1101101" "0"   // the check character 5
                                                             "1011001"));
}
