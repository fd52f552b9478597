#include "Barcodes/Symbologies/Code93.h"

#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Barcodes/Symbologies/Codabar.h"
#include "Decode.h"
#include "TestSupport.h"

#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ZXing::BarcodeFormat;

std::shared_ptr<Code93> code93With(const QString& content)
{
    std::shared_ptr<Code93> code93 = KWTDataEntry::create<Code93>();
    code93->setContent(content);
    return code93;
}

// Values of AIM USS-93: 0-9, A-Z = 10-35, '-' 36, '.' 37, space 38, '$' 39, '/' 40, '+' 41,
// '%' 42, the shifts ($) (%) (/) (+) 43-46. C weighs 1 to 20 from the right, K 1 to 15 over the
// data and C; both mod 47.
struct Code93CheckCase {
    const char* content;
    QByteArray checkCharacters;
};

const Code93CheckCase code93CheckCases[] = {
    // C: 3·1 + 9·2 + 29·3 + 28·4 + 14·5 + 29·6 = 464, mod 47 = 41 ('+');
    // K: 41·1 + 3·2 + 9·3 + 29·4 + 28·5 + 14·6 + 29·7 = 617, mod 47 = 6.
    {"TEST93", "+6"},
    // C: 41·1 + 1·2 = 43, the shift ($); K: 43·1 + 41·2 + 1·3 = 128, mod 47 = 34 ('Y').
    {"1+", QByteArray("\xF5Y", 2)},
};

} // namespace

TEST(Code93, AddsCheckCharactersCAndKThatAScannerVerifies)
{
    for (const Code93CheckCase& example : code93CheckCases) {
        SCOPED_TRACE(example.content);
        const auto code93 = code93With(QString::fromLatin1(example.content));
        EXPECT_EQ(code93->checksum(), example.checkCharacters);
        EXPECT_EQ(code93->caption(), QString::fromLatin1(example.content));
        const ModuleString modules = code93->completeEncodedBarcode();
        // Nine modules for start, each character, C, K and stop, and the termination bar.
        EXPECT_EQ(modules.size(), qsizetype(9 * (qstrlen(example.content) + 4) + 1));
        EXPECT_EQ(readLinear(modules, BarcodeFormat::Code93), example.content);   // zxing-cpp checks C and K
    }
}

TEST(Code93, RestartsTheWeightsOfLongContent)
{
    // 25 characters: C's weights start again on the 21st character from the right, K's on the 16th.
    const char* content = "CODE 93/$ SYMBOL+WITH 25%";
    const auto code93 = code93With(QString::fromLatin1(content));
    EXPECT_EQ(readLinear(code93->completeEncodedBarcode(), BarcodeFormat::Code93), content);
}

TEST(Code93, EncodesThePatternsOfTheStandard)
{
    // '*' = 1 1 1 1 4 1 and 'A' = 2 1 1 1 1 3 (bar first), the stop with its termination bar.
    // A: C = 10, K = 10·1 + 10·2 = 30 ('U' = 2 2 1 1 2 1).
    const auto code93 = code93With(QStringLiteral("A"));
    EXPECT_EQ(code93->completeEncodedBarcode(), ModuleString("101011110"
                                                             "110101000"
                                                             "110101000"
                                                             "110010110"
                                                             "101011110"
                                                             "1"));
}

TEST(Code93, KeepsShiftCheckCharactersAsBytesThroughTheArchive)
{
    registerBarcodeClasses();
    const auto code93 = code93With(QStringLiteral("1+"));
    QString error;
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(code93, &error);
    ASSERT_FALSE(archive.isEmpty()) << error.toStdString();
    const auto restored = KeyedUnarchiver::unarchivedObjectOfClass<Code93>(archive, {"KWTDataEntry"}, &error);
    ASSERT_NE(restored, nullptr) << error.toStdString();
    EXPECT_EQ(restored->checksum(), QByteArray("\xF5Y", 2));
    EXPECT_EQ(readLinear(restored->completeEncodedBarcode(), BarcodeFormat::Code93), "1+");
}
