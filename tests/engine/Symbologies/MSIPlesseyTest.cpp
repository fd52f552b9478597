/*
 * Checks that MSI Plessey writes each digit as four bits between its start and stop patterns, and
 * that it ignores a request for a check digit.
 */
#include "Barcodes/Symbologies/MSIPlessey.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(MSIPlessey, WritesEachDigitAsFourBitsWithoutACheckDigit)
{
    // Bits most significant first, 0 = "100" and 1 = "110"; start "110", stop "1001".
    const ModuleString expected = "110"
                                  "100100100110"   // 1 = 0001
                                  "100100110100"   // 2 = 0010
                                  "100100110110"   // 3 = 0011
                                  "100110100100"   // 4 = 0100
                                  "1001";
    // Both settings must give the same symbol, since the switch has no effect here.
    for (const bool withCheckDigit : {false, true}) {
        SCOPED_TRACE(withCheckDigit);
        const auto msi = KWTDataEntry::create<MSIPlessey>();
        msi->setCalculateChecksum(withCheckDigit);
        msi->setContent(QStringLiteral("1234"));
        EXPECT_FALSE(msi->calculateChecksum());
        EXPECT_EQ(msi->caption(), QStringLiteral("1234"));
        const ModuleString modules = msi->completeEncodedBarcode();
        // Start 3, four digits of 12 and stop 4 make 3 + 48 + 4 = 55.
        EXPECT_EQ(modules.size(), 55);
        EXPECT_EQ(modules, expected);
    }
}
