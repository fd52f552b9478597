/*
 * Writes trees of entries to keyed archives, reads them back and compares the two, including the
 * drawing measures computed from the stored values. Several tests go between writing and reading:
 * they open the archive as a property list, change or remove values in its $objects table and
 * write it again, which gives the unarchiver input that the setters would not produce. Others
 * change the tree itself so that one entry is listed twice. Classes must be registered before a
 * read, because an archive names them by string, and allowing repeated entries takes a guard
 * object that is alive during the read.
 */
#include "Barcodes/Model/BarcodeKeys.h"
#include "Barcodes/Model/KWTDataGroupEntry.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Model/ModelClasses.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "PropertyList/PropertyList.h"

#include "RecordingDelegate.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Stands for a symbology: a subclass the engine does not know.
class TestSymbology : public KWTGenericBarcode
{
public:
    // The class name given here is what the archive holds and what the tests search for. The
    // caption position of 0 below is the default that the test of missing keys expects to get
    // back.
    KWT_ENTRY_CLASS(TestSymbology, KWTGenericBarcode, "TestSymbology")
    qint32 oldVerticalCaptionPosition() const override { return 0; }
};

// Archive keys that groups and barcodes have in common.
const QStringList nodeKeys = {"subObjects", "itemName", "description", "labelColor", "cDate", "lDate"};

// A root that holds a group, which holds a barcode with an add-on. Most barcode properties are
// moved away from their defaults, so that a key lost on the way shows as a difference. The members
// stay reachable, so a test can list the same object a second time.
struct ArchivedTree
{
    KWTDataEntryPtr root = KWTDataEntry::create<KWTDataEntry>();
    std::shared_ptr<KWTDataGroupEntry> group = KWTDataEntry::create<KWTDataGroupEntry>();
    std::shared_ptr<TestSymbology> barcode = KWTDataEntry::create<TestSymbology>();
    std::shared_ptr<KWTGenericBarcode> addOn = KWTDataEntry::create<KWTGenericBarcode>();

    ArchivedTree()
    {
        // Both registrations are needed to read the tree: the first for the engine's classes, the
        // second for the test class it does not know.
        registerBarcodeClasses();
        registerEntryClass<TestSymbology>();
        group->setName("Shelf");
        group->setDescr("aisle 4");
        group->setLabelColorType(-1);
        root->addObject(group);
        group->addObject(barcode);
        barcode->setName("Tin");
        barcode->setAddOn(addOn);
        barcode->setContent("4006381333931");
        barcode->setAddOnContent("12");
        barcode->setChecksum(QByteArray("\xF5\x01", 2)); // bytes that are no UTF-8 text
        barcode->setCalculateChecksum(true);
        // One colour is CMYK and the other RGB with transparency, so that both the colour model
        // and the alpha value have to survive.
        barcode->setBarColor(QColor::fromCmykF(0.1, 0.2, 0.3, 0.4));
        barcode->setBackgroundColor(QColor::fromRgbF(0.25, 0.5, 0.75, 0.5));
        barcode->setFontSize(13);
        barcode->setBarWidth(0.1); // not exact in single precision
        barcode->setHeight(33.3);
        barcode->setFontOffset(1.7);
        barcode->setDrawCaption(false);
        barcode->setCalcQuietZone(false);
        barcode->setQuietZone(QRectF(1.5, 2.5, 3.5, 4.5));
        barcode->setShouldDrawBackground(false);
        barcode->setConvertTextToVector(true);
        barcode->setDrawLightMarginIndicators(true);
        barcode->setInfoString("net 250 g");
        barcode->setVerticalCaptionPosition(1);
        barcode->setAddOnVerticalCaptionPosition(1);
        barcode->setAddonOffset(4.1);
    }
};

// Reads a tree whose root may be any KWTDataEntry. A failure is reported here and gives null, so
// callers still check the pointer before using it.
KWTDataEntryPtr unarchive(const QByteArray& archive)
{
    QString error;
    auto root = KeyedUnarchiver::unarchivedObjectOfClass<KWTDataEntry>(archive, {"KWTDataEntry"}, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return root;
}

// The archive's object dictionaries whose class is className.
QList<QVariantMap> objectsOfClass(const QVariantMap& plist, const QString& className, QStringList* classChain = nullptr)
{
    // $objects is a flat table. An object's $class is an index into it, leading to a description
    // with the class name and the chain of base classes.
    const QVariantList objects = plist.value("$objects").toList();
    QList<QVariantMap> found;
    for (const QVariant& object : objects) {
        const QVariantMap dictionary = object.toMap();
        if (!dictionary.contains("$class"))
            continue;
        const QVariantMap classDescription =
            objects.at(PropertyList::toPlistUID(dictionary.value("$class")).value).toMap();
        // Compares the object's own class and not its bases, so a search for KWTGenericBarcode
        // does not return a TestSymbology.
        if (classDescription.value("$classname").toString() != className)
            continue;
        // The chain is written on a match, so it keeps its old contents when nothing is found.
        if (classChain)
            *classChain = classDescription.value("$classes").toStringList();
        found.append(dictionary);
    }
    return found;
}

// The computed fields that drawing relies on, of a barcode and of its add-on if it has one.
QStringList measures(const KWTGenericBarcode& barcode)
{
    QStringList fields;
    // Holds the add-on for the whole function, since the loop works with a plain pointer to it.
    const std::shared_ptr<KWTGenericBarcode> addOn = barcode.addOn();
    for (const KWTGenericBarcode* measured : {&barcode, static_cast<const KWTGenericBarcode*>(addOn.get())}) {
        if (!measured)
            continue;
        const QSizeF area = measured->workAreaSize();
        const QRectF zone = measured->quietZone();
        // Seventeen significant digits tell any two different doubles apart, so equal strings mean
        // equal values and not merely close ones.
        fields << QStringLiteral("%1 x %2, zone %3 %4 %5 %6")
                      .arg(area.width(), 0, 'g', 17)
                      .arg(area.height(), 0, 'g', 17)
                      .arg(zone.x(), 0, 'g', 17)
                      .arg(zone.y(), 0, 'g', 17)
                      .arg(zone.width(), 0, 'g', 17)
                      .arg(zone.height(), 0, 'g', 17);
        for (const double value :
             {measured->width(), measured->height(), measured->captionHeight(), measured->captionBaselinePosition(),
              measured->headlineBaselinePosition(), measured->infoTextBaselinePosition(), measured->infoTextHeight(),
              measured->fontOffset()})
            fields << QString::number(value, 'g', 17);
        fields << QStringLiteral("lights %1, vector %2, caption %3")
                      .arg(measured->drawLightMarginIndicators())
                      .arg(measured->convertTextToVector())
                      .arg(measured->verticalCaptionPosition());
    }
    return fields;
}

} // namespace

TEST(KWTDataEntryCoding, ReadBarcodeAndAddOnMeasureAsTheirSettersLeftThem)
{
    registerBarcodeClasses();
    // Values a 32-bit float holds exactly, so that what is read equals what was set. The keys that
    // the add-on shares with its parent are set on the parent only.
    struct Case
    {
        const char* name;
        double fontOffset;
        bool lights;
        bool vector;
        qint32 captionPosition;
        qint32 addOnCaptionPosition;
        const char* infoString;
    };
    const Case cases[] = {
        {"defaults", 0, false, false, 1, 0, ""},
        {"everything changed", 2.5, true, true, 0, 1, "net 250 g"},
        {"add-on caption above", 1.25, false, true, 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto barcode = KWTDataEntry::create<EAN13>();
        // Twelve digits; the thirteenth digit of an EAN-13 is its check digit.
        barcode->setContent("400638133393");
        barcode->setAddOnContent("52495");
        // Without an add-on the comparison would cover the main barcode alone and still pass.
        ASSERT_TRUE(barcode->hadAddOn());
        barcode->setBarWidth(1);
        barcode->setHeight(50);
        barcode->setFontOffset(c.fontOffset);
        barcode->setDrawLightMarginIndicators(c.lights);
        barcode->setConvertTextToVector(c.vector);
        barcode->setVerticalCaptionPosition(c.captionPosition);
        barcode->setAddOnVerticalCaptionPosition(c.addOnCaptionPosition);
        barcode->setInfoString(c.infoString);

        QString error;
        // Allowing KWTDataEntry also admits the classes derived from it, here EAN13.
        const auto read = KeyedUnarchiver::unarchivedObjectOfClass<EAN13>(
            KeyedArchiver::archivedDataWithRootObject(barcode), {"KWTDataEntry"}, &error);
        ASSERT_NE(read, nullptr) << error.toStdString();
        ASSERT_TRUE(read->hadAddOn());
        // The setters measured the first barcode step by step, the second was measured on reading.
        // The two ways must agree to the last digit.
        EXPECT_EQ(measures(*read), measures(*barcode));
    }
}

TEST(KWTDataEntryCoding, ReadBarcodesMeasureAsAFullRecalculationOfWhatWasRead)
{
    // Reading measures a barcode once, after every archived value is in place: the result must be
    // what a recalculation of the finished barcode gives, and what the barcode had when written.
    registerBarcodeClasses();
    const struct
    {
        const char* className;
        const char* content;
    } cases[] = {
        {"QR", "https://example.org/a/long/enough/path/1"}, {"DataMatrix", "SN 00000042"}, {"Code128", "ST-42"}};
    for (const auto& made : cases) {
        SCOPED_TRACE(made.className);
        // The classes are made by name through the registry, as the unarchiver does, so they need
        // the registration above.
        const auto barcode =
            std::dynamic_pointer_cast<KWTGenericBarcode>(ClassRegistry::shared().makeObject(made.className));
        ASSERT_TRUE(barcode);
        barcode->setContent(made.content);
        // 1.5 is exact in single precision, so that the archive's rounding does not enter the
        // comparison.
        barcode->setBarWidth(1.5);
        barcode->setFontSize(14);
        barcode->setInfoString("lot 7");

        QString error;
        const auto read = KeyedUnarchiver::unarchivedObjectOfClass<KWTGenericBarcode>(
            KeyedArchiver::archivedDataWithRootObject(barcode), {"KWTDataEntry"}, &error);
        ASSERT_NE(read, nullptr) << error.toStdString();
        // Taken before recalculateWorkAreaSize, which would otherwise hide a measure that reading
        // had left out.
        const QStringList asRead = measures(*read);
        EXPECT_EQ(asRead, measures(*barcode));
        read->recalculateWorkAreaSize();
        EXPECT_EQ(asRead, measures(*read));
    }
}

TEST(KWTDataEntryCoding, TreeWithAddOnRoundTripsThroughTheKeyedArchive)
{
    const ArchivedTree tree;
    QString error;
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(tree.root, &error);
    ASSERT_FALSE(archive.isEmpty()) << error.toStdString();

    const KWTDataEntryPtr root = unarchive(archive);
    ASSERT_NE(root, nullptr);
    RecordingDelegate delegate;
    // The delegate and the parent pointers are set on the finished tree, before the test relies on
    // parent() and on change messages.
    root->setDelegate(&delegate);
    root->setParentPointerForSubObjectTree();

    ASSERT_EQ(root->objectCount(), 1);
    const auto group = std::dynamic_pointer_cast<KWTDataGroupEntry>(root->objectAtIndex(0));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->name(), "Shelf");
    EXPECT_EQ(group->descr(), "aisle 4");
    EXPECT_EQ(group->labelColorType(), -1);
    // Compares the moment in milliseconds, leaving aside how the two dates represent their time
    // zone.
    EXPECT_EQ(group->creationDate().toMSecsSinceEpoch(), tree.group->creationDate().toMSecsSinceEpoch());
    EXPECT_EQ(group->parent(), root);
    const auto barcode = std::dynamic_pointer_cast<TestSymbology>(group->objectAtIndex(0));
    ASSERT_NE(barcode, nullptr);
    EXPECT_EQ(barcode->parent(), group);
    ASSERT_TRUE(barcode->hadAddOn());
    EXPECT_EQ(barcode->addOn()->addOnParent(), barcode);

    // These two are compared by name in addition to the keys in storedBarcodeKeys.
    for (const char* key : {"name", "fontSize"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(barcode->valueForKey(key), tree.barcode->valueForKey(key));
    }
    // Goes through the engine's own table of stored keys, so a key added there is tested without a
    // change here. The type of the written value decides how exact the comparison can be.
    for (const StoredBarcodeKey& key : storedBarcodeKeys()) {
        SCOPED_TRACE(key.valueKey.toStdString());
        const QVariant read = barcode->valueForKey(key.valueKey);
        const QVariant written = tree.barcode->valueForKey(key.valueKey);
        if (written.typeId() == QMetaType::Double) {   // lengths are archived in single precision
            // The written value is rounded the same way before comparing: a bar width of 0.1 comes
            // back as about 0.1000000015.
            EXPECT_EQ(read.toDouble(), double(float(written.toDouble())));
        } else if (written.typeId() == QMetaType::QColor) {
            // Compared as 16-bit channels, since the two colours need not hold their components in
            // the same form.
            EXPECT_EQ(read.value<QColor>().rgba64(), written.value<QColor>().rgba64());
        } else if (written.typeId() == QMetaType::QFont) {
            EXPECT_EQ(read.value<QFont>().pointSizeF(), written.value<QFont>().pointSizeF());
        } else {
            EXPECT_EQ(read, written);
        }
    }
    // The bar colour has to be equal as a QColor too, which includes its CMYK model; equal RGB
    // channels would not show that.
    EXPECT_EQ(barcode->barColor(), tree.barcode->barColor());
    EXPECT_EQ(barcode->barColor().spec(), QColor::Cmyk);
    EXPECT_EQ(barcode->backgroundColor().rgba64(), tree.barcode->backgroundColor().rgba64());

    // The add-on's geometry is the one an edit of its parent gives it.
    const QSizeF addOnWorkArea = barcode->addOn()->workAreaSize();
    const QRectF addOnQuietZone = barcode->addOn()->quietZone();
    // Setting the height to its own value makes the parent lay out its add-on again. If reading
    // had measured the add-on differently, its geometry would move here.
    barcode->setHeight(barcode->height());
    EXPECT_EQ(barcode->addOn()->workAreaSize(), addOnWorkArea);
    EXPECT_EQ(barcode->addOn()->quietZone(), addOnQuietZone);

    // The restored tree reports to the document again.
    delegate.clear();
    // The messages were cleared just before, so the list must hold this one change and nothing
    // from the restoring.
    barcode->setName("Can");
    EXPECT_EQ(delegate.messages, QStringList({"attributes Can"}));
}

TEST(KWTDataEntryCoding, ArchiveShowsClassChainsAndKeys)
{
    const ArchivedTree tree;
    const std::optional<QVariant> plist = readBinaryPropertyList(KeyedArchiver::archivedDataWithRootObject(tree.root));
    ASSERT_TRUE(plist.has_value());
    QStringList chain;
    const QList<QVariantMap> barcodes = objectsOfClass(plist->toMap(), "TestSymbology", &chain);
    ASSERT_EQ(barcodes.size(), 1);
    // The chain runs from the object's own class to NSObject, so the order counts as well as the
    // names.
    EXPECT_EQ(chain, QStringList({"TestSymbology", "KWTGenericBarcode", "KWTDataEntry", "NSObject"}));
    for (const QString& key : nodeKeys)
        EXPECT_TRUE(barcodes.front().contains(key)) << key.toStdString();
    for (const StoredBarcodeKey& key : storedBarcodeKeys())
        EXPECT_TRUE(barcodes.front().contains(key.archiveKey)) << key.archiveKey.toStdString();
    // Lengths are written as 32-bit reals, which is why the round trip compares them after
    // rounding.
    EXPECT_EQ(barcodes.front().value("barWidth").typeId(), QMetaType::Float);

    const QList<QVariantMap> groups = objectsOfClass(plist->toMap(), "KWTDataGroupEntry", &chain);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(chain, QStringList({"KWTDataGroupEntry", "KWTDataEntry", "NSObject"}));
    for (const QString& key : nodeKeys)
        EXPECT_TRUE(groups.front().contains(key)) << key.toStdString();
    // A group must not carry barcode keys.
    EXPECT_FALSE(groups.front().contains("content"));
    EXPECT_EQ(objectsOfClass(plist->toMap(), "KWTGenericBarcode").size(), 1); // the add-on
}

TEST(KWTDataEntryCoding, MissingKeysKeepTheValuesOfANewBarcode)
{
    const ArchivedTree tree;
    std::optional<QVariant> plist = readBinaryPropertyList(KeyedArchiver::archivedDataWithRootObject(tree.barcode));
    ASSERT_TRUE(plist.has_value());
    QVariantMap top = plist->toMap();
    QVariantList objects = top.value("$objects").toList();
    for (QVariant& object : objects) {
        QVariantMap dictionary = object.toMap();
        // The key addonOffset marks a barcode's dictionary; groups, strings and class descriptions
        // are passed over.
        if (dictionary.contains("addonOffset")) {
            for (const char* key : {"font", "barColor", "backgroundColor", "verticalCaptionPosition",
                                    "addOnCaptionPosition", "shouldDrawBackground"})
                dictionary.remove(key);
            // toMap gives a copy, so the shortened dictionary has to be stored back in the table.
            object = dictionary;
        }
    }
    top.insert("$objects", objects);
    const QByteArray archive = writeBinaryPropertyList(top);

    QString error;
    const auto barcode = KeyedUnarchiver::unarchivedObjectOfClass<TestSymbology>(archive, {"KWTDataEntry"}, &error);
    ASSERT_NE(barcode, nullptr) << error.toStdString();
    // The reference for the defaults is a new object of the same class, not a list of fixed
    // values.
    const auto fresh = KWTDataEntry::create<TestSymbology>();
    EXPECT_EQ(barcode->font(), fresh->font());
    EXPECT_EQ(barcode->barColor(), fresh->barColor());
    EXPECT_EQ(barcode->backgroundColor(), fresh->backgroundColor());
    // The tree had set this to false, so true can come only from the default.
    EXPECT_TRUE(barcode->shouldDrawBackground());
    EXPECT_EQ(barcode->verticalCaptionPosition(), 0); // the class's own default
    EXPECT_EQ(barcode->addOnVerticalCaptionPosition(), 0);
    // The keys that were left in the archive must still be read.
    EXPECT_EQ(barcode->content(), tree.barcode->content());
}

TEST(KWTDataEntryCoding, RefusesAnEntryClassThatIsNotAllowed)
{
    const ArchivedTree tree;
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(tree.root);
    QString error;
    // The root is a plain KWTDataEntry, a base of the allowed class and not derived from it, so
    // the read has to fail with a message.
    EXPECT_EQ(KeyedUnarchiver::unarchivedObjectOfClass<KWTDataEntry>(archive, {"KWTDataGroupEntry"}, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

// The archive of the tree with one key of the barcode's dictionary set to a value.
QByteArray withBarcodeValue(const ArchivedTree& tree, const char* key, const QVariant& value)
{
    // An archive that cannot be read as a property list becomes an empty map here, and the read
    // that follows then fails in the test.
    std::optional<QVariant> plist = readBinaryPropertyList(KeyedArchiver::archivedDataWithRootObject(tree.root));
    QVariantMap top = plist.value_or(QVariant()).toMap();
    QVariantList objects = top.value("$objects").toList();
    for (QVariant& object : objects) {
        QVariantMap dictionary = object.toMap();
        const QVariant classReference = dictionary.value("$class");
        // Strings, numbers and class descriptions have no class reference and are left as they
        // are.
        if (!PropertyList::isPlistUID(classReference))
            continue;
        const QVariantMap classDescription = objects.at(PropertyList::toPlistUID(classReference).value).toMap();
        // Matches the barcode's own class, so its add-on, a KWTGenericBarcode, keeps its values.
        if (classDescription.value("$classname") == QVariant(QStringLiteral("TestSymbology"))) {
            // The value is placed in the dictionary directly and not as a reference into $objects.
            dictionary.insert(key, value);
            object = dictionary;
        }
    }
    top.insert("$objects", objects);
    return writeBinaryPropertyList(top);
}

TEST(KWTDataEntryCoding, RefusesLengthsThatAreNotFinite)
{
    const ArchivedTree tree;
    struct Row
    {
        const char* key;
        // A QVariant, because one row puts text where the others put a real.
        QVariant value;
        const char* error;
    };
    // 1e39 is finite as a double but exceeds the largest float, about 3.4028e38, so it has a
    // message of its own. The rectangle is stored as text and is refused when that text is parsed.
    const Row rows[] = {
        {"barWidth", qQNaN(), "key \"barWidth\" of TestSymbology holds a real that is not finite"},
        {"height", qInf(), "key \"height\" of TestSymbology holds a real that is not finite"},
        {"fontOffset", -qInf(), "key \"fontOffset\" of TestSymbology holds a real that is not finite"},
        {"addonOffset", 1e39, "key \"addonOffset\" of TestSymbology holds a real beyond the range of a float"},
        {"quietZoneRect", QStringLiteral("{{nan, 0}, {1, 1}}"), "key \"quietZoneRect\" holds a malformed rectangle"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        QString error;
        EXPECT_EQ(KeyedUnarchiver::unarchivedObjectOfClass<KWTDataEntry>(withBarcodeValue(tree, row.key, row.value),
                                                                         {"KWTDataEntry"}, &error),
                  nullptr);
        // The full message is compared, so it has to name the key that was changed.
        EXPECT_EQ(error, QLatin1String(row.error));
    }
    // The largest float is a length like any other.
    EXPECT_NE(unarchive(withBarcodeValue(tree, "barWidth", 3.4e38)), nullptr);
}

// Entries form a tree: one listed twice, under two groups or twice under one, is refused as a
// cycle is.
TEST(KWTDataEntryCoding, RefusesAnEntryThatAppearsTwiceInTheTree)
{
    for (const bool underOneGroup : {false, true}) {
        SCOPED_TRACE(underOneGroup ? "twice under one group" : "under two groups");
        const ArchivedTree tree;
        const auto other = KWTDataEntry::create<KWTDataGroupEntry>();
        tree.root->addObject(other);
        // Either the group that already holds the barcode or a second group beside it.
        KWTDataEntry& secondParent = underOneGroup ? static_cast<KWTDataEntry&>(*tree.group) : *other;
        // The same object is inserted again, not a copy, so the archive has one object with two
        // references to it.
        secondParent.insertObjectsAtIndex({tree.barcode}, 0);
        QString error;
        EXPECT_EQ(KeyedUnarchiver::unarchivedObjectOfClass<KWTDataEntry>(
                      KeyedArchiver::archivedDataWithRootObject(tree.root), {"KWTDataEntry"}, &error),
                  nullptr);
        // In both cases the second mention is met in a group's list, so the message is the same.
        EXPECT_EQ(error,
                  QLatin1String(
                      "key \"subObjects\" of KWTDataGroupEntry holds an entry that appears twice in the entry tree"));
    }
}

// A document file's reader allows an entry that groups list more than once (it then keeps one
// place); an add-on listed again is refused even there.
TEST(KWTDataEntryCoding, AnEntryListedAgainReadsWhereAllowedUnlessABarcodeListsIt)
{
    for (const bool isAddOn : {false, true}) {
        SCOPED_TRACE(isAddOn ? "the add-on, listed again by a group" : "a barcode, listed by two groups");
        const ArchivedTree tree;
        const auto other = KWTDataEntry::create<KWTDataGroupEntry>();
        tree.root->addObject(other);
        // The add-on already belongs to the barcode, so listing it in a group gives it two roles,
        // while the barcode is merely listed by two groups.
        other->insertObjectsAtIndex({isAddOn ? KWTDataEntryPtr(tree.addOn) : KWTDataEntryPtr(tree.barcode)}, 0);
        const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(tree.root);
        // Allows repeats for as long as this object lives. It needs a name: a temporary would be
        // gone before the read below.
        const KWTDataEntry::RepeatedEntriesAllowed repeatedEntriesAllowed;
        QString error;
        const KWTDataEntryPtr root = KeyedUnarchiver::unarchivedObjectOfClass<KWTDataEntry>(archive, {"KWTDataEntry"}, &error);
        if (isAddOn) {
            EXPECT_EQ(root, nullptr);
            EXPECT_EQ(error, QLatin1String("key \"subObjects\" of KWTDataGroupEntry holds an entry that appears twice in the entry tree"));
            continue;
        }
        ASSERT_NE(root, nullptr) << error.toStdString();
        // Both groups must give the same object, not two equal ones. This read leaves both places
        // in the tree; keeping one of them is a separate step.
        EXPECT_EQ(root->objectAtIndex(0)->objectAtIndex(0), root->objectAtIndex(1)->objectAtIndex(0));
    }
}

// Forty groups below a barcode, each listed twice by the one above it: a tree of 2^39 paths through
// forty groups. Reading it where that is allowed takes each group once, never every path.
TEST(KWTDataEntryCoding, GroupsListedTwiceOverAreReadWithoutWalkingEveryPath)
{
    registerBarcodeClasses();
    constexpr int depth = 40;
    const auto root = KWTDataEntry::create<KWTDataEntry>();
    const auto barcode = KWTDataEntry::create<EAN13>();
    root->addObject(barcode);
    // Each new group goes into the one before it, which makes a single chain that starts at the
    // barcode.
    KWTDataEntryPtr node = barcode;
    for (int level = 0; level < depth; ++level) {
        const auto group = KWTDataEntry::create<KWTDataGroupEntry>();
        node->addObject(group);
        node = group;
    }
    QVariantMap top = readBinaryPropertyList(KeyedArchiver::archivedDataWithRootObject(root)).value_or(QVariant()).toMap();
    QVariantList objects = top.value("$objects").toList();
    // Follows two references, from the object to its class description, to get the class name.
    const auto classNameOf = [&objects](const QVariant& reference) {
        const QVariantMap object = objects.at(PropertyList::toPlistUID(reference).value).toMap();
        return objects.at(PropertyList::toPlistUID(object.value("$class")).value).toMap().value("$classname").toString();
    };
    const QVariantMap barcodeObject = objectsOfClass(top, "EAN13").front();
    // The barcode's own list is left alone, because a barcode that lists an entry again is refused
    // even where repeats are allowed.
    const quint64 barcodeList = PropertyList::toPlistUID(barcodeObject.value("subObjects")).value;
    for (qsizetype index = 0; index < objects.size(); ++index) {
        QVariantMap object = objects.at(index).toMap();
        const QVariantList members = object.value("NS.objects").toList();
        // What remains are lists whose one member is a group. The root's list holds the barcode
        // and the last group's list is empty, so neither is doubled.
        if (quint64(index) == barcodeList || members.size() != 1 || classNameOf(members.front()) != "KWTDataGroupEntry")
            continue;
        // Naming the same reference twice doubles the paths at this level without adding an
        // object.
        object.insert("NS.objects", QVariantList{members.front(), members.front()});
        objects[index] = object;
    }
    top.insert("$objects", objects);

    const KWTDataEntry::RepeatedEntriesAllowed repeatedEntriesAllowed;
    QString error;
    const KWTDataEntryPtr read =
        KeyedUnarchiver::unarchivedObjectOfClass<KWTDataEntry>(writeBinaryPropertyList(top), {"KWTDataEntry"}, &error);
    ASSERT_NE(read, nullptr) << error.toStdString();
    // Groups 2 to 40 are each listed twice, so 39 repeated places are reported. A walk along every
    // path would not finish in reasonable time.
    EXPECT_EQ(read->keepRepeatedEntriesAtFirstPlace().size(), size_t(depth - 1));
}

TEST(KWTDataEntryCoding, BarcodesReadWithTheSameLookShareOneFontAndWriteWhatTheyRead)
{
    registerBarcodeClasses();
    const auto root = KWTDataEntry::create<KWTDataEntry>();
    const QColor cmyk = QColor::fromCmykF(0.1, 0.2, 0.3, 0.4);
    // Two alike, one with another font size, one with another bar colour.
    const struct
    {
        double fontSize;
        QColor barColor;
    } looks[] = {{13, cmyk}, {13, cmyk}, {14, cmyk}, {13, Qt::red}};
    for (const auto& look : looks) {
        const auto barcode = KWTDataEntry::create<EAN13>();
        barcode->setContent("400638133393");
        barcode->setFontSize(look.fontSize);
        barcode->setBarColor(look.barColor);
        root->addObject(barcode);
    }
    const KWTDataEntryPtr read = unarchive(KeyedArchiver::archivedDataWithRootObject(root));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->objectCount(), 4);
    // Written before the fonts are shared, as the reference for the last check.
    const QByteArray written = KeyedArchiver::archivedDataWithRootObject(read);

    KWTGenericBarcode::shareEqualAppearances(*read);
    const auto barcode = [&read](int index) {
        return std::dynamic_pointer_cast<KWTGenericBarcode>(read->objectAtIndex(index));
    };
    // isCopyOf asks whether two fonts use the same data, which equality would not tell: equal
    // fonts can each hold their own.
    EXPECT_TRUE(barcode(1)->font().isCopyOf(barcode(0)->font()));
    EXPECT_FALSE(barcode(2)->font().isCopyOf(barcode(0)->font()));
    // The barcode with the other size keeps its own font and must not take over the first one's.
    EXPECT_EQ(barcode(2)->font().pointSizeF(), 14);
    // The other bar colour does not keep the font from being shared.
    EXPECT_TRUE(barcode(3)->font().isCopyOf(barcode(0)->font()));
    EXPECT_EQ(barcode(3)->barColor(), QColor(Qt::red));
    EXPECT_EQ(barcode(1)->barColor(), cmyk);
    // Sharing saves memory and must not show in the file, so the archive has to be the same byte
    // for byte.
    EXPECT_EQ(KeyedArchiver::archivedDataWithRootObject(read), written);
}
