#include "Decode.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

// The oracle itself: a published module string must read back through every overload.
TEST(DecodeHelper, ReadsAPublishedLinearSymbol)
{
    // GS1 General Specifications, Figure 5.1-1.
    const char* modules = "10101100010110011001001101111010011101011100101010101000010001001001000111010011100101010000101";
    EXPECT_EQ(readLinear(modules, ZXing::BarcodeFormat::EAN13), "4512345678906");
    EXPECT_EQ(readLinear(QByteArray(modules), ZXing::BarcodeFormat::EAN13), "4512345678906");
    EXPECT_EQ(readLinear(QString::fromLatin1(modules), ZXing::BarcodeFormat::EAN13), "4512345678906");
    EXPECT_EQ(readLinear(std::string(modules).replace(40, 1, "0"), ZXing::BarcodeFormat::EAN13), "");
}
