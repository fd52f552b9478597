#include "Barcodes/Registry/BarcodeClassRegistry.h"

#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Bundle/Bundle.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Entry
{
    const char* className;      // "" marks the boundary between two groups
    const char* displayNameKey; // in the "BarcodeStrings" table
};

// The program's barcode-type order and each class's display-name key, as the menus show them.
constexpr Entry expectedEntries[] = {
    {"EAN13", "EAN13"},
    {"EAN128", "EAN128"},
    {"EAN18", "EAN18"},
    {"EAN8", "EAN8"},
    {"EAN5", "EAN5"},
    {"EAN2", "EAN2"},
    {"EANVelocity", "EANVelocity"},
    {"", ""},
    {"ISBN13", "ISBN13"},
    {"ISSN", "ISSN"},
    {"ISMN", "ISMN"},
    {"", ""},
    {"UPC_A", "UPCA"},
    {"UPC_E", "UPCE"},
    {"", ""},
    {"PZN", "CodePZN"},
    {"Laetus", "CodeLaetus"},
    {"ITF14", "ITF14"},
    {"", ""},
    {"Identcode", "Identcode"},
    {"Leitcode", "Leitcode"},
    {"", ""},
    {"CodeTwoOfFiveInterleaved", "Code2/5Interleaved"},
    {"CodeTwoOfFiveIndustrial", "Code2/5Industrial"},
    {"CodeTwoOfFiveMatrix", "Code2/5Matrix"},
    {"Codabar", "Codabar"},
    {"Code11", "Code11"},
    {"", ""},
    {"MSIPlessey", "MSIPlessey"},
    {"Telepen", "TelepenASCII"},
    {"TelepenNum", "TelepenNUM"},
    {"OPC", "OPC"},
    {"", ""},
    {"Code39", "Code39"},
    {"Code39FullASCII", "Code39FullASCII"},
    {"Code93", "Code93"},
    {"Code128", "Code128"},
    {"", ""},
    {"QR", "QR"},
    {"DataMatrix", "DataMatrix"},
};

} // namespace

TEST(BarcodeClassRegistry, ListsTheClassesInMenuOrderWithGroupBoundaries)
{
    QStringList expected;
    for (const Entry& entry : expectedEntries)
        expected.append(QString::fromLatin1(entry.className));
    EXPECT_EQ(barcodeClassNames(), expected);
    EXPECT_EQ(&barcodeClassNames(), &barcodeClassNames());
}

TEST(BarcodeClassRegistry, EveryRegisteredClassIsMadeByNameAndHasADisplayName)
{
    registerBarcodeClasses();
    registerBarcodeClasses(); // a second call must change nothing
    const ClassRegistry& registry = ClassRegistry::shared();
    for (const Entry& entry : expectedEntries) {
        const QString className = QString::fromLatin1(entry.className);
        if (className.isEmpty())
            continue;
        SCOPED_TRACE(entry.className);
        const std::optional<RegisteredClass> registered = registry.classNamed(className);
        ASSERT_TRUE(registered);
        EXPECT_EQ(registered->displayNameKey, QString::fromLatin1(entry.displayNameKey));
        const auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(registry.makeObject(className));
        ASSERT_TRUE(barcode);
        EXPECT_EQ(barcode->className(), className);
        const QString displayName = barcode->barcodeName();
        EXPECT_FALSE(displayName.isEmpty());
        // Some display names equal their keys, so a missing key is told by a default of its own.
        const QString missing = QStringLiteral("\u2205 missing");
        const QString tableText = Bundle::mainBundle().localizedString(
            QString::fromLatin1(entry.displayNameKey), QStringLiteral("BarcodeStrings"), missing);
        EXPECT_NE(tableText, missing) << "no entry in BarcodeStrings";
        EXPECT_EQ(displayName, tableText);
    }
}
