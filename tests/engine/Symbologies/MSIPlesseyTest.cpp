#include "Barcodes/Symbologies/MSIPlessey.h"

#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <utility>

TEST(MSIPlessey, WritesEachDigitAsFourBitsWithoutACheckDigit)
{
    // Bits most significant first, 0 = "100" and 1 = "110"; start "110", stop "1001".
    const ModuleString expected = "110"
                                  "100100100110"   // 1 = 0001
                                  "100100110100"   // 2 = 0010
                                  "100100110110"   // 3 = 0011
                                  "100110100100"   // 4 = 0100
                                  "1001";
    for (const bool withCheckDigit : {false, true}) {
        SCOPED_TRACE(withCheckDigit);
        const auto msi = KWTDataEntry::create<MSIPlessey>();
        msi->setCalculateChecksum(withCheckDigit);
        msi->setContent(QStringLiteral("1234"));
        EXPECT_FALSE(msi->calculateChecksum());
        EXPECT_EQ(msi->caption(), QStringLiteral("1234"));
        const ModuleString modules = msi->completeEncodedBarcode();
        EXPECT_EQ(modules.size(), 55);
        EXPECT_EQ(modules, expected);
    }
}

TEST(MSIPlessey, RegistersTheFamilyWithDisplayNames)
{
    registerBarcodeClasses();
    const std::pair<const char*, const char*> displayNames[] = {
        {"MSIPlessey", "MSI Plessey"}, {"Telepen", "Telepen"}, {"TelepenNum", "Telepen numeric"}};
    for (const auto& [name, displayName] : displayNames) {
        SCOPED_TRACE(name);
        const std::optional<RegisteredClass> registered = ClassRegistry::shared().classNamed(QString::fromLatin1(name));
        ASSERT_TRUE(registered.has_value());
        const auto barcode =
            std::dynamic_pointer_cast<KWTGenericBarcode>(ClassRegistry::shared().makeObject(registered->className));
        ASSERT_NE(barcode, nullptr);
        EXPECT_EQ(barcode->className(), QString::fromLatin1(name));
        EXPECT_EQ(barcode->barcodeName(), KWTGenericBarcode::engineString(registered->displayNameKey));
        EXPECT_EQ(barcode->barcodeName(), QString::fromLatin1(displayName));
    }
}
