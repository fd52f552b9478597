/*
 * Supplies the barcode that the clipboard and drag tests copy, and the check of the live-link data
 * that comes back. The check parses the property list, compares its fixed entries, unarchives the
 * barcode stored under appData and compares that with the original attribute by attribute.
 * makeBarcode also registers the barcode classes, so it has to run before expectLinkBackDataOf can
 * unarchive anything.
 */
#include "CopiedBarcode.h"

#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "PropertyList/PropertyList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace CopiedBarcode {

std::shared_ptr<KWTGenericBarcode> makeBarcode()
{
    registerBarcodeClasses();
    auto barcode = KWTDataEntry::create<EAN13>();
    QFont font(TestSupport::loadTestFonts());
    font.setPointSizeF(10);
    barcode->setFont(font);
    barcode->setName(QStringLiteral("Shelf label"));
    // Twelve digits; the thirteenth, 7, is the check digit that the scanned text ends with.
    barcode->setContent(QStringLiteral("590123412345"));
    // 0.4 has no exact 4-byte representation, unlike 42.5, so this value shows the loss of
    // precision that the comparison of lengths must allow for.
    barcode->setBarWidth(0.4);
    barcode->setHeight(42.5);
    barcode->setInfoString(QStringLiteral("aisle 4"));
    barcode->setDrawLightMarginIndicators(true);
    barcode->setBarColor(QColor(20, 40, 120));
    return barcode;
}

// A failing ASSERT leaves just this function; the calling test carries on after it.
void expectLinkBackDataOf(const QByteArray& propertyList, const KWTGenericBarcode& copied)
{
    // The clipboard carries property lists as XML, as the desktop platform's pasteboard does.
    EXPECT_TRUE(propertyList.startsWith("<?xml")) << propertyList.left(40).toStdString();
    QString error;
    const std::optional<QVariant> read = readPropertyList(propertyList, &error);
    ASSERT_TRUE(read.has_value()) << error.toStdString();
    const QVariantMap data = read->toMap();

    // Client applications read these keys; the identifier is the one of resources/Info.plist.in, the
    // process name the one the test main gives the application.
    EXPECT_EQ(data.value("bundleId"), QVariant(QStringLiteral("org.stavelo.Stavelo")));
    EXPECT_EQ(data.value("serverName"), QVariant(QStringLiteral("Stavelo")));
    EXPECT_EQ(data.value("version"), QVariant(QStringLiteral("A")));
    EXPECT_EQ(data.value("serverAppName"), QVariant(QStringLiteral("stavelo")));
    EXPECT_EQ(data.value("refresh"), QVariant(0.0));
    EXPECT_FALSE(data.contains("ApplicationURL"));   // no link URL is configured
    EXPECT_FALSE(data.contains("serverActionKey"));
    // Checks the stored type first, because toByteArray would also convert a string without
    // complaint.
    ASSERT_EQ(data.value("appData").metaType(), QMetaType::fromType<QByteArray>());

    // Accepts the class names known to the shared registry and asks for the base class. The
    // concrete class is therefore checked separately below.
    const auto barcode = KeyedUnarchiver::unarchivedObjectOfClass<KWTGenericBarcode>(
        data.value("appData").toByteArray(), ClassRegistry::shared().classNames(), &error);
    ASSERT_NE(barcode, nullptr) << error.toStdString();
    EXPECT_EQ(barcode->className(), "EAN13");
    const QStringList sameKeys = {"name", "content", "checksum", "calculateChecksum", "drawCaption", "calcQuietZone",
                                  "quietZone", "shouldDrawBackground", "convertTextToVector",
                                  "drawLightMarginIndicators", "infoString", "verticalCaptionPosition", "fontSize"};
    for (const QString& key : sameKeys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(barcode->valueForKey(key), copied.valueForKey(key));
    }
    // Archives keep lengths as 4-byte reals.
    for (const char* key : {"barWidth", "height", "fontOffset"}) {
        SCOPED_TRACE(key);
        // Narrows the original to float and back before comparing: 0.4 returns as about
        // 0.400000006, which would not equal the double 0.4.
        EXPECT_EQ(barcode->valueForKey(key).toDouble(), double(float(copied.valueForKey(key).toDouble())));
    }
    // Compares the colour components, since QColor's own equality also depends on the colour model
    // it is stored in.
    EXPECT_EQ(barcode->barColor().rgba64(), copied.barColor().rgba64());
    EXPECT_EQ(barcode->backgroundColor().rgba64(), copied.backgroundColor().rgba64());
}

} // namespace CopiedBarcode
