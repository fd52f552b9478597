/*
 * Holds the registry of barcode classes to a fixed table of expected class names, their order and
 * their display names. One test compares the published list with the table, group boundaries
 * included. The other registers the classes, then follows each name through the shared registry to
 * a live object and on to its text in the string table, so that the different routes to a display
 * name must agree. Rows with an empty class name stand for boundaries and have no class behind
 * them.
 */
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
    const char* displayName;    // the class's barcodeName, as the menus show it
};

// The program's barcode-type order, each class's display-name key and its display name.
constexpr Entry expectedEntries[] = {
    {"EAN13", "EAN13", "EAN-13"},
    {"EAN128", "EAN128", "GS1-128"},
    {"EAN18", "EAN18", "SSCC-18"},
    {"EAN8", "EAN8", "EAN-8"},
    {"EAN5", "EAN5", "EAN-5"},
    {"EAN2", "EAN2", "EAN-2"},
    {"EANVelocity", "EANVelocity", "EAN Velocity"},
    {"", "", ""},
    {"ISBN13", "ISBN13", "ISBN-13"},
    {"ISSN", "ISSN", "ISSN"},
    {"ISMN", "ISMN", "ISMN"},
    {"", "", ""},
    {"UPC_A", "UPCA", "UPC-A"},
    {"UPC_E", "UPCE", "UPC-E"},
    {"", "", ""},
    {"PZN", "CodePZN", "PZN"},
    {"Laetus", "CodeLaetus", "Laetus pharmacode"},
    {"ITF14", "ITF14", "ITF-14"},
    {"", "", ""},
    {"Identcode", "Identcode", "Identcode"},
    {"Leitcode", "Leitcode", "Leitcode"},
    {"", "", ""},
    {"CodeTwoOfFiveInterleaved", "Code2/5Interleaved", "Interleaved 2 of 5"},
    {"CodeTwoOfFiveIndustrial", "Code2/5Industrial", "Industrial 2 of 5"},
    {"CodeTwoOfFiveMatrix", "Code2/5Matrix", "Matrix 2 of 5"},
    {"Codabar", "Codabar", "Codabar"},
    {"Code11", "Code11", "Code 11"},
    {"", "", ""},
    {"MSIPlessey", "MSIPlessey", "MSI Plessey"},
    {"Telepen", "TelepenASCII", "Telepen"},
    {"TelepenNum", "TelepenNUM", "Telepen numeric"},
    {"OPC", "OPC", "OPC"},
    {"", "", ""},
    {"Code39", "Code39", "Code 39"},
    {"Code39FullASCII", "Code39FullASCII", "Code 39 Full ASCII"},
    {"Code93", "Code93", "Code 93"},
    {"Code128", "Code128", "Code 128"},
    {"", "", ""},
    {"QR", "QR", "QR Code"},
    {"DataMatrix", "DataMatrix", "Data Matrix ECC 200"},
};

} // namespace

// The empty names go into the expected list too, so a boundary that is missing or moved fails the
// comparison just as a misplaced class does.
TEST(BarcodeClassRegistry, ListsTheClassesInMenuOrderWithGroupBoundaries)
{
    QStringList expected;
    for (const Entry& entry : expectedEntries)
        expected.append(QString::fromLatin1(entry.className));
    EXPECT_EQ(barcodeClassNames(), expected);
    // Addresses are compared here, not contents: both calls must hand out a reference to the same
    // list rather than build a new one.
    EXPECT_EQ(&barcodeClassNames(), &barcodeClassNames());
}

TEST(BarcodeClassRegistry, EveryRegisteredClassIsMadeByNameAndHasADisplayName)
{
    registerBarcodeClasses();
    registerBarcodeClasses(); // a second call must change nothing
    const ClassRegistry& registry = ClassRegistry::shared();
    for (const Entry& entry : expectedEntries) {
        const QString className = QString::fromLatin1(entry.className);
        // Boundary rows name no class, so looking them up would end the test at the assertion
        // below.
        if (className.isEmpty())
            continue;
        SCOPED_TRACE(entry.className);
        const std::optional<RegisteredClass> registered = registry.classNamed(className);
        // The optional is dereferenced further down, so the test has to stop here when the name is
        // not registered.
        ASSERT_TRUE(registered);
        EXPECT_EQ(registered->displayNameKey, QString::fromLatin1(entry.displayNameKey));
        // The cast gives null both when no object was made and when the object is not a
        // KWTGenericBarcode; either way the test stops before the pointer is used.
        const auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(registry.makeObject(className));
        ASSERT_TRUE(barcode);
        EXPECT_EQ(barcode->className(), className);
        EXPECT_TRUE(registered->archiveClassChain.contains(QStringLiteral("KWTGenericBarcode")));
        const QString displayName = barcode->barcodeName();
        EXPECT_EQ(displayName, QString::fromUtf8(entry.displayName));
        EXPECT_EQ(symbologyName(className), displayName);
        // Some display names equal their keys, so a missing key is told by a default of its own.
        const QString missing = QStringLiteral("\u2205 missing");
        const QString tableText = Bundle::mainBundle().localizedString(
            QString::fromLatin1(entry.displayNameKey), QStringLiteral("BarcodeStrings"), missing);
        EXPECT_NE(tableText, missing) << "no entry in BarcodeStrings";
        EXPECT_EQ(displayName, tableText);
    }
    // A name that belongs to no class comes back unchanged, not as an empty string.
    EXPECT_EQ(symbologyName(QStringLiteral("NoSuchClass")), QStringLiteral("NoSuchClass"));
}
