/*
 * Checks four fixed-length codes drawn as Interleaved 2 of 5 (ITF-14, Identcode, Leitcode and OPC)
 * for their check digits, grouped captions and scanned digits. A table pairs each content with a
 * factory function, so one loop drives the different classes through their common base. A separate
 * test covers the quiet zones of ITF-14, which depend on the bar width.
 */
#include "Barcodes/Symbologies/ITF14.h"
#include "Barcodes/Symbologies/Identcode.h"
#include "Barcodes/Symbologies/Leitcode.h"
#include "Barcodes/Symbologies/OPC.h"

#include "Decode.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ZXing::BarcodeFormat;

using MakeBarcode = std::shared_ptr<KWTGenericBarcode> (*)();

// Each instantiation is a plain function with the same signature, so the table can store its
// address whatever class it creates.
template <class T>
std::shared_ptr<KWTGenericBarcode> makeInterleaved()
{
    return KWTDataEntry::create<T>();
}

struct FixedLengthCase {
    const char* what;
    MakeBarcode makeBarcode;
    const char* content;
    // The digit that lifts the weighted sum to the next multiple of ten: 187 gives 3, 196 gives 4
    // and 43 gives 7. For ITF-14 the sum is 3 * 25 + 22 = 97, which also gives 3.
    const char* checkDigit;
    const char* caption;
    const char* decoded;
};

// Check digits worked out by hand from each code's weights; captions grouped as the codes print.
const FixedLengthCase fixedLengthCases[] = {
    // GS1 mod 10 over 13 digits: weights 3, 1, … from the left are those from the right.
    {"ITF-14", makeInterleaved<ITF14>, "1540014128876", "3", "1 54 00141 28876 3", "15400141288763"},
    // Weights 4, 9, 4, …: 20+54+12+9+0+18+16+27+0+27+4 = 187.
    {"Identcode", makeInterleaved<Identcode>, "56310243031", "3", "56.310 243.031 3", "563102430313"},
    // Weights 4, 9, 4, …: 8+9+12+18+16+9+8+27+16+45+24+0+4 = 196.
    {"Leitcode", makeInterleaved<Leitcode>, "2132412345601", "4", "21324.123.456.01 4", "21324123456014"},
    // Digit sums of 2, 2, 6, 4, 10, 6, 14, 8, 18: 2+2+6+4+1+6+5+8+9 = 43.
    {"OPC", makeInterleaved<OPC>, "123456789", "7", "12345-6789-7", "1234567897"},
    {"OPC content beyond nine digits is cut", makeInterleaved<OPC>, "1234567891234", "7", "12345-6789-7", "1234567897"},
};

} // namespace

TEST(InterleavedTwoOfFiveCodes, CarryTheirCheckDigitsAndGroupTheirCaptions)
{
    for (const FixedLengthCase& example : fixedLengthCases) {
        SCOPED_TRACE(example.what);
        const std::shared_ptr<KWTGenericBarcode> barcode = example.makeBarcode();
        // The check digit is always carried, whatever the user's switch says.
        barcode->setCalculateChecksum(false);
        barcode->setContent(QString::fromLatin1(example.content));
        EXPECT_TRUE(barcode->calculateChecksum());
        EXPECT_EQ(barcode->checksum(), QByteArray(example.checkDigit));
        EXPECT_EQ(barcode->caption(), QString::fromLatin1(example.caption));
        // Interleaving needs an even number of digits. The contents have 13, 11, 13 and 9 digits
        // once cut, so the check digit completes the last pair and no leading 0 appears.
        EXPECT_EQ(readLinear(barcode->completeEncodedBarcode(), BarcodeFormat::ITF), example.decoded);
    }
}

TEST(ITF14, QuietZonesAreTenModulesAndAtLeastTwoAndAHalfMillimetres)
{
    // Top and bottom get half of the side margin. At 0.2 pt ten modules are only 2 pt, so the 2.5
    // mm minimum wins.
    struct QuietZoneCase {
        double barWidthPoints;
        double sidePoints;
        double topAndBottomPoints;
    };
    // 2.5 mm = 7.0866142 pt; 10 modules of 1 pt exceed it.
    for (const QuietZoneCase& example : {QuietZoneCase{0.2, 7.0866142, 3.5433071}, QuietZoneCase{1.0, 10.0, 5.0}}) {
        SCOPED_TRACE(example.barWidthPoints);
        const std::shared_ptr<ITF14> barcode = KWTDataEntry::create<ITF14>();
        barcode->setBarWidth(example.barWidthPoints);
        // The rectangle carries four margins rather than an area: x and width are the sides, y and
        // height the top and bottom.
        const QRectF quietZone = barcode->autoCalcedQuietZone();
        EXPECT_NEAR(quietZone.x(), example.sidePoints, 1e-6);
        EXPECT_NEAR(quietZone.width(), example.sidePoints, 1e-6);
        EXPECT_NEAR(quietZone.y(), example.topAndBottomPoints, 1e-6);
        EXPECT_NEAR(quietZone.height(), example.topAndBottomPoints, 1e-6);
    }
    const std::shared_ptr<ITF14> barcode = KWTDataEntry::create<ITF14>();
    EXPECT_TRUE(barcode->supportLeftLightMarginIndicators());
    EXPECT_TRUE(barcode->supportRightLightMarginIndicators());
}
