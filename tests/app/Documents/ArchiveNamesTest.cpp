/*
 * Pins the archive format that documents and preferences depend on. One test registers the
 * archivable classes and compares the class chain of each with a fixed list; the other two load a
 * small stored document, write it out again and check the result, once byte for byte and once
 * after a font change. Registration fills a shared registry and has to come before the registry is
 * read.
 */
#include "Documents/DocumentModel.h"
#include "Labels/STVLabel.h"
#include "Measurement/TRVNumberContainer.h"

#include "Barcodes/Model/KWTDataEntry.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Every class a document can hold, with the archived class chain written for it. These names are
// in users' files and are the keys of the saved default parameters: a change here breaks both.
const QStringList goldenChains = {
    QStringLiteral("KWTDataEntry > NSObject"),
    QStringLiteral("KWTDataGroupEntry > KWTDataEntry > NSObject"),
    QStringLiteral("KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("EAN13 > UPCEANMasterCode > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("EAN8 > UPCEANMasterCode > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("EANVelocity > EAN8 > UPCEANMasterCode > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("UPC_A > UPCEANMasterCode > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("UPC_E > UPCEANMasterCode > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("EAN2 > UPCEANMasterCode > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("EAN5 > UPCEANMasterCode > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("ISBN13 > EAN13 > UPCEANMasterCode > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("ISSN > EAN13 > UPCEANMasterCode > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("ISMN > EAN13 > UPCEANMasterCode > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("Code128 > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("EAN128 > Code128 > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("EAN18 > EAN128 > Code128 > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("Code39 > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("Code39FullASCII > Code39 > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("PZN > Code39 > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("CodeTwoOfFiveIndustrial > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("CodeTwoOfFiveMatrix > CodeTwoOfFiveIndustrial > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("CodeTwoOfFiveInterleaved > CodeTwoOfFiveIndustrial > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral(
        "ITF14 > CodeTwoOfFiveInterleaved > CodeTwoOfFiveIndustrial > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral(
        "Identcode > CodeTwoOfFiveInterleaved > CodeTwoOfFiveIndustrial > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral(
        "Leitcode > CodeTwoOfFiveInterleaved > CodeTwoOfFiveIndustrial > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral(
        "OPC > CodeTwoOfFiveInterleaved > CodeTwoOfFiveIndustrial > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("Codabar > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("Code11 > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("Code93 > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("MSIPlessey > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("Telepen > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("TelepenNum > Telepen > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("Laetus > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("QR > KWTGeneric2DBarcode > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("DataMatrix > KWTGeneric2DBarcode > KWTGenericBarcode > KWTDataEntry > NSObject"),
    QStringLiteral("DocumentModel > NSObject"),
    // Label sheets and measurements, kept in the user's preferences.
    QStringLiteral("STVLabel > NSObject"),
    QStringLiteral("TRVNumberContainer > NSObject"),
};

// Uses EXPECT_TRUE because the fatal ASSERT macros need a function that returns void. If the file
// cannot be opened, the failure is recorded and the caller goes on with an empty byte array.
QByteArray fixtureBytes()
{
    QFile file(TestSupport::dataPath(QStringLiteral("app/documents/small-document.stvl")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

TEST(ArchiveNames, EveryRegisteredClassKeepsItsArchivedClassChain)
{
    // The registry lists only what has been registered, so these calls must precede classNames().
    // Labels and number containers have registration calls of their own beside the document's.
    DocumentModel::registerClass();
    STVLabel::registerArchiveClass();
    TRVNumberContainer::registerArchiveClass();
    const ClassRegistry& registry = ClassRegistry::shared();
    QStringList registered;
    for (const QString& className : registry.classNames()) {
        // The optional can be dereferenced without a check because the name was just taken from
        // the registry's own list.
        const std::optional<RegisteredClass> entry = registry.classNamed(className);
        // The chain starts with the class itself and ends at the root, joined in the form used
        // above, for example "EAN8 > UPCEANMasterCode > KWTGenericBarcode > KWTDataEntry >
        // NSObject".
        registered << entry->archiveClassChain.join(QStringLiteral(" > "));
        // What asks for a class takes each class below it too (a GS1-128 or an SSCC-18 where a
        // Code 128 is asked for).
        for (const QString& baseClassName : entry->archiveClassChain) {
            // The chain includes the class itself, so this also requires each class to count as a
            // kind of itself.
            EXPECT_TRUE(registry.isKindOfClass(className, baseClassName)) << baseClassName.toStdString();
        }
        // What an object writes for itself is what the registry reads it back as.
        const KeyedObject object = registry.makeObject(className);
        // An entry for which makeObject() returns null skips the two object checks; its chain is
        // still compared with the list at the end.
        if (object) {
            EXPECT_EQ(object->archiveClassName(), className);
        }
        // Classes outside the data entry tree, such as STVLabel, give a null pointer here and are
        // left out, as is a null object.
        if (const auto dataEntry = std::dynamic_pointer_cast<KWTDataEntry>(object)) {
            EXPECT_EQ(dataEntry->classChain(), entry->archiveClassChain);
        }
    }
    QStringList expected = goldenChains;
    // Sorting both lists makes the order of registration irrelevant. A missing, renamed,
    // additional or doubled class still fails, so a new archivable class needs its own line in
    // goldenChains.
    expected.sort();
    registered.sort();
    EXPECT_EQ(registered, expected);
}

TEST(ArchiveNames, ASmallDocumentIsWrittenBackByteForByte)
{
    const QByteArray original = fixtureBytes();
    QString error;
    const std::shared_ptr<DocumentModel> model = DocumentModel::modelWithData(original, &error);
    ASSERT_TRUE(model) << error.toStdString();
    // Reading a barcode may touch its modification date; the layout is what is pinned here.
    const QDateTime stored(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    // The dates must be put back before the model is written, and the constant must match what the
    // fixture stores, since a different date would change the bytes. The loop covers the entries
    // under the first object of the root.
    for (const KWTDataEntryPtr& entry : model->realDataRoot()->objectAtIndex(0)->subObjects())
        entry->setModificationDate(stored);
    // Comparing raw bytes also catches changes that reading back would hide, such as a different
    // order of keys or objects.
    EXPECT_EQ(model->dataRepresentation(&error), original);
}

// A font the user changed after reading is written as the new one, not as the one read.
TEST(ArchiveNames, AFontChangedAfterReadingIsWrittenAsChanged)
{
    QString error;
    const std::shared_ptr<DocumentModel> model = DocumentModel::modelWithData(fixtureBytes(), &error);
    ASSERT_TRUE(model) << error.toStdString();
    // The template argument limits the result to generic barcodes, which is what makes the
    // static_cast below valid. The predicate also leaves out add-ons.
    const KWTDataEntryList barcodes = model->realDataRoot()->filteredFlatObjectTreeWithPredicate<KWTGenericBarcode>(
        [](const KWTDataEntry& entry) { return !entry.isAddOn(); });
    ASSERT_FALSE(barcodes.empty());
    auto* barcode = static_cast<KWTGenericBarcode*>(barcodes.front().get());
    QFont changed = barcode->font();
    // Adding to the size that was read makes the new size differ from the old one whatever the
    // fixture holds, so an old font written back cannot pass unnoticed.
    changed.setPointSizeF(changed.pointSizeF() + 7);
    // font() was copied into a local variable, so the change reaches the barcode only through
    // setFont().
    barcode->setFont(changed);
    // Goes through the complete archive and back, so the check sees what was written rather than
    // the state of the model in memory.
    const std::shared_ptr<DocumentModel> read = DocumentModel::modelWithData(model->dataRepresentation(&error), &error);
    ASSERT_TRUE(read) << error.toStdString();
    const KWTDataEntryList readBarcodes = read->realDataRoot()->filteredFlatObjectTreeWithPredicate<KWTGenericBarcode>(
        [](const KWTDataEntry& entry) { return !entry.isAddOn(); });
    // The first entries of both lists are compared as the same barcode, which relies on the order
    // surviving the round trip. Equal sizes also guarantee that the second list is not empty
    // before front() is called.
    ASSERT_EQ(readBarcodes.size(), barcodes.size());
    EXPECT_EQ(static_cast<KWTGenericBarcode*>(readBarcodes.front().get())->font().pointSizeF(), changed.pointSizeF());
}
