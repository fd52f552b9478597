/*
 * Shows that an EAN-8 read from a keyed archive has the check digit its content calls for,
 * whatever checksum the archive holds. ean8Archive writes a barcode, and its second form takes the
 * property list apart, changes the checksum entry and writes it again. The unarchiver then reads
 * each variant, and the result is compared by checksum, error text and the digits a reader finds
 * in the bars.
 */
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Barcodes/Symbologies/EAN8.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "PropertyList/PropertyList.h"

#include "Decode.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Reading a barcode touches its modification date; a fixed date keeps the bytes comparable.
const QDateTime storedDate(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);

// The archive of an EAN-8 of "1234567" whose stored "checksum" is replaced (nullopt: left out).
QByteArray ean8Archive()
{
    auto barcode = KWTDataEntry::create<EAN8>();
    barcode->setContent(QStringLiteral("1234567"));
    // The date comes after the content, so that setting the content cannot replace it.
    barcode->setModificationDate(storedDate);
    return KeyedArchiver::archivedDataWithRootObject(barcode);
}

QByteArray ean8Archive(const std::optional<QString>& storedChecksum)
{
    QVariantMap top = readBinaryPropertyList(ean8Archive())->toMap();
    QVariantList objects = top.value("$objects").toList();
    // The loop also reaches a string appended below, which converts to an empty map and is
    // skipped.
    for (qsizetype index = 0; index < objects.size(); ++index) {
        QVariantMap dictionary = objects.at(index).toMap();
        if (!dictionary.contains("checksum"))
            continue;
        if (storedChecksum) {
            // Objects in a keyed archive refer to each other by their index in $objects. The new
            // string goes to the end and the key is pointed at it, so the existing indexes stay
            // valid.
            objects.append(*storedChecksum);
            dictionary.insert("checksum", QVariant::fromValue(PlistUID{quint32(objects.size() - 1)}));
        } else {
            dictionary.remove("checksum");
        }
        // The dictionary is a copy, so the change has to be put back into the list.
        objects[index] = dictionary;
    }
    top.insert("$objects", objects);
    return writeBinaryPropertyList(top);
}

} // namespace

TEST(ArchivedChecksum, AnArchivedBarcodeRegeneratesItsCheckCharactersFromItsContent)
{
    // The unarchiver finds classes by name, so they must be registered before the first read.
    registerBarcodeClasses();
    const struct {
        const char* name;
        std::optional<QString> storedChecksum;
    } rows[] = {{"no checksum key", std::nullopt}, {"an empty checksum", QStringLiteral("")}, {"a stale checksum", QStringLiteral("9")},
                {"the right checksum", QStringLiteral("0")}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray archive = ean8Archive(row.storedChecksum);
        QString error;
        const auto barcode = KeyedUnarchiver::unarchivedObjectOfClass<EAN8>(archive, {QStringLiteral("KWTGenericBarcode")}, &error);
        ASSERT_NE(barcode, nullptr) << error.toStdString();
        // For 1234567 the weights 3 and 1 alternate from the left: 3 + 2 + 9 + 4 + 15 + 6 + 21 =
        // 60, a multiple of 10, so the check digit is 0.
        EXPECT_EQ(barcode->checksum(), "0");
        EXPECT_TRUE(barcode->validatedErrorString().isEmpty());
        EXPECT_EQ(readLinear(barcode->completeEncodedBarcode(), ZXing::BarcodeFormat::EAN8), "12345670");
    }
    // Right check characters: saved again, the archive is the same, byte for byte.
    const QByteArray right = ean8Archive();
    const auto barcode = KeyedUnarchiver::unarchivedObjectOfClass<EAN8>(right, {QStringLiteral("KWTGenericBarcode")});
    ASSERT_NE(barcode, nullptr);
    // Reading has changed the date, so it is put back before the bytes are compared.
    barcode->setModificationDate(storedDate);
    EXPECT_EQ(KeyedArchiver::archivedDataWithRootObject(barcode), right);
}
