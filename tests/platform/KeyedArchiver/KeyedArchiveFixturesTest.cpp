// Real archives written by the platform's own archiver (../shared/fixtures/keyed, see its README),
// read when that folder is present. Each row checks a few facts given by the fixtures' description
// and dumps, not by our own output.
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "PropertyList/PropertyList.h"

#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Stands in for any class of a foreign archive: keeps every key's value as read.
class InspectedObject : public KeyedCoding
{
public:
    // Gives back the name found in the archive, so one C++ class can represent many archived ones.
    QString archiveClassName() const override { return className; }
    // Writes nothing, as these objects are only ever read here. The write-back check further down
    // therefore leaves out trees that contain one.
    void encodeWithCoder(KeyedArchiver&) const override {}

    QString className;
    QVariantMap values;
};

// Called for a class the registry does not know; the returned function then decodes an object of
// it.
KeyedDecodeFunction inspect(const QString& className, const QStringList&)
{
    // The name is captured by value, because the function runs after this call has returned and
    // its reference argument may be gone.
    return [className](KeyedUnarchiver& coder) -> KeyedObject {
        auto object = std::make_shared<InspectedObject>();
        object->className = className;
        // Asks the coder which keys the object has instead of knowing them beforehand. Decoding a
        // value may lead to further unknown objects, which come through this same handler.
        for (const QString& key : coder.allKeys())
            object->values.insert(key, coder.decodeValueForKey(key));
        return object;
    };
}

// Everything reachable from a value, depth first.
void collect(const QVariant& value, QVariantList* all)
{
    // Appended before its children, so a parent precedes its contents in the result. No record of
    // visited objects is kept: one that is referred to twice is listed twice, and the walk ends
    // only because decoded trees have no cycles.
    all->append(value);
    // Tried before the containers, since an inspected object keeps its children in its own map and
    // not in the variant.
    if (auto object = keyedObjectCast<InspectedObject>(value)) {
        for (const QVariant& child : object->values)
            collect(child, all);
    } else if (value.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant& child : value.toList())
            collect(child, all);
    } else if (value.metaType().id() == QMetaType::QVariantMap) {
        for (const QVariant& child : value.toMap())
            collect(child, all);
    }
}

template<class T>
QList<T> allOf(const QVariant& root)
{
    QVariantList all;
    collect(root, &all);
    QList<T> found;
    for (const QVariant& value : all) {
        // Compares the exact type and converts nothing. Looking for qint64 thus skips a real or a
        // boolean that could be turned into one.
        if (value.metaType() == QMetaType::fromType<T>())
            found.append(value.value<T>());
    }
    return found;
}

// An object of another kind and a key that is absent both give an invalid variant, so calls can be
// nested, as in field(field(x, "a"), "b"), without checks in between.
QVariant field(const QVariant& object, const char* key)
{
    const auto inspected = keyedObjectCast<InspectedObject>(object);
    return inspected ? inspected->values.value(QLatin1String(key)) : QVariant();
}

// Fixed to UTC so that the expected dates do not shift with the time zone of the machine.
QDateTime fixtureUtc(int year, int month, int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

// The object numbered uid in an archive's table, decoded as if it were the root. Interface-builder
// files hold back links (superview, next responder) that make cycles, which the unarchiver refuses
// by design; their colours and fonts are read one by one this way.
using ObjectAt = std::function<QVariant(quint32 uid)>;

ObjectAt objectsOf(const QByteArray& archive)
{
    // Holds its own copy of the archive, which is implicitly shared and therefore cheap, so the
    // function does not depend on the caller's variable.
    return [archive](quint32 uid) {
        QVariantMap plist = readPropertyList(archive).value_or(QVariant()).toMap();
        // Replaces the whole "$top" dictionary by one entry and leaves the object table as it was.
        // For objectAt(50), decoding starts at object 50 and touches only what that object refers
        // to, never the window or view that holds it.
        plist.insert(QStringLiteral("$top"), QVariantMap{{QStringLiteral("root"), QVariant::fromValue(PlistUID{uid})}});
        QString error;
        // No classes are allowed by name and no handler is set, so this works for strings,
        // colours, fonts and other value classes, but not for an arbitrary object of the file.
        const std::optional<QVariant> object = KeyedUnarchiver::unarchivedObject(writeBinaryPropertyList(plist), {}, &error);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
        // return one. On failure the caller gets an invalid variant and its own comparison fails
        // too.
        EXPECT_TRUE(object.has_value()) << "object " << uid << ": " << error.toStdString();
        return object.value_or(QVariant());
    };
}

// The two optional members select what the test does with a file. Without a topKey, the check
// receives an invalid root and works through objectAt; without a check, the archive must be
// refused as containing itself.
struct FixtureRow {
    const char* file;
    const char* topKey;   // nullptr: the facts are about single objects only
    std::function<void(const QVariant& root, const ObjectAt& objectAt)> check;
};

// An ASSERT inside one of these checks leaves only that function. The test then goes on with the
// write-back step and the next row.
const FixtureRow fixtureRows[] = {
    {"alucard-color-p3-components.icc-zeroed.bplist", "root", [](const QVariant& root, const ObjectAt& objectAt) {
         // The components used for the colour and the "NSComponents" text are two different sets
         // of numbers here, 0.998 against 0.996 for the first one. The text must survive among the
         // extra keys and not replace the components.
         const PlatformColor color = root.value<PlatformColor>();
         EXPECT_EQ(color.colorSpace(), PlatformColor::ColorSpace::CalibratedRGB);
         EXPECT_EQ(color.components(), (QList<double>{0.9980455637, 0.9817044735, 0.9048281908}));
         EXPECT_EQ(color.alpha(), 1.0);
         const QVariantMap extra = color.extraArchiveKeys();
         EXPECT_EQ(extra.value(QStringLiteral("NSComponents")), QVariant(QByteArray("0.9960784316 0.9843137264 0.9294117689 1")));
         const QVariantMap space = extra.value(QStringLiteral("NSCustomColorSpace")).toMap();
         EXPECT_EQ(space.value(QStringLiteral("NSSpaceID")), QVariant(qint64(12)));
         EXPECT_EQ(space.value(QStringLiteral("NSICC")).toByteArray().size(), 536);
     }},
    {"bpylist-circular_archive.plist", "root", nullptr},   // refused: object 1 contains itself
    {"bpylist-complex_archive.plist", "root", [](const QVariant& root, const ObjectAt& objectAt) {
         // The class name contains a dot and must be kept whole.
         EXPECT_EQ(keyedObjectCast<InspectedObject>(root)->className, QStringLiteral("crap.Foo"));
         EXPECT_EQ(field(root, "title"), QVariant(QStringLiteral("yo")));
         EXPECT_EQ(field(root, "count"), QVariant(qint64(42)));
         EXPECT_EQ(field(root, "active"), QVariant(true));
         EXPECT_EQ(field(root, "categories"), (QVariantList{QStringLiteral("banana"), QStringLiteral("apple")}));
         EXPECT_EQ(field(root, "metadata"), (QVariantMap{{QStringLiteral("fruit"), QStringLiteral("kiwi")},
                                                         {QStringLiteral("veg"), QStringLiteral("asparagus")}}));
     }},
    {"bpylist-date_archive.plist", "root", [](const QVariant& root, const ObjectAt& objectAt) {
         EXPECT_EQ(field(root, "title"), QVariant(QStringLiteral("hello")));
         // 2017-02-23T06:15:58.684097Z, kept to the millisecond.
         EXPECT_EQ(field(root, "stamp"), QVariant(fixtureUtc(2017, 2, 23, 6, 15, 58, 684)));
     }},
    {"bpylist-fullChangeLog.bplist", "root", [](const QVariant& root, const ObjectAt& objectAt) {
         EXPECT_EQ(field(root, "tableID"), QVariant(QStringLiteral("fullChangeLog")));
         EXPECT_FALSE(field(root, "replyColumns").isValid());   // UID 0 is "$null"
         EXPECT_EQ(field(root, "rowHeader"), QVariant(qint64(2)));
         const QVariantList columns = field(root, "columns").toList();
         // Guards the indexes 5 and 6 used below.
         ASSERT_EQ(columns.size(), 7);
         EXPECT_EQ(keyedObjectCast<InspectedObject>(columns[5])->className, QStringLiteral("JNStreamTableUInt8Column"));
         EXPECT_EQ(field(field(columns[6], "keyColumn"), "stopValue"), QVariant(QString(QLatin1String(""))));
     }},
    {"cocotron-NSColorPanel-keyedobjects.nib", nullptr, [](const QVariant&, const ObjectAt& objectAt) {
         EXPECT_EQ(objectAt(50), QVariant::fromValue(PlatformFont(QStringLiteral("LucidaGrande"), 13, 1044)));
         EXPECT_EQ(objectAt(111), QVariant::fromValue(PlatformFont(QStringLiteral("Helvetica"), 10, 16)));
         // A catalog colour carries its names together with a plain colour to fall back on, and
         // the latter is what color() yields: white 1 becomes Qt::white.
         const PlatformColor textBackground = objectAt(100).value<PlatformColor>();
         EXPECT_EQ(textBackground, PlatformColor::catalog(QStringLiteral("System"), QStringLiteral("textBackgroundColor"),
                                                          PlatformColor::white(1)));
         EXPECT_EQ(textBackground.color(), QColor(Qt::white));
         // The first argument is the grey level and the second the alpha, so this is black at 80
         // percent, while the next colour is an opaque dark grey.
         EXPECT_EQ(objectAt(123).value<PlatformColor>(), PlatformColor::white(0, 0.8000000119));
         EXPECT_EQ(objectAt(112).value<PlatformColor>(), PlatformColor::white(0.3333000243));
     }},
    {"cocotron-NSColorPickerColorList-keyedobjects.nib", nullptr, [](const QVariant&, const ObjectAt& objectAt) {
         EXPECT_EQ(objectAt(16), QVariant::fromValue(PlatformFont(QStringLiteral("LucidaGrande"), 12, 16)));
         EXPECT_EQ(objectAt(62).value<PlatformColor>(),
                   PlatformColor::catalog(QStringLiteral("System"), QStringLiteral("textBackgroundColor"), PlatformColor::white(1)));
         EXPECT_EQ(objectAt(67).value<PlatformColor>(), PlatformColor::white(0, 0.80000001));
     }},
    {"cocotron-NSSystemInfoPanel-keyedobjects.nib", nullptr, [](const QVariant&, const ObjectAt& objectAt) {
         EXPECT_EQ(objectAt(121), QVariant::fromValue(PlatformFont(QStringLiteral("LucidaGrande"), 10, 2843)));
         EXPECT_EQ(objectAt(34), QVariant::fromValue(PlatformFont(QStringLiteral("LucidaGrande-Bold"), 14, 16)));
         EXPECT_EQ(objectAt(76).value<PlatformColor>(), PlatformColor::rgb(0, 0, 1));
         EXPECT_EQ(objectAt(93).value<PlatformColor>(), PlatformColor::white(0, 0));
         EXPECT_EQ(objectAt(71).value<PlatformColor>(),
                   PlatformColor::catalog(QStringLiteral("System"), QStringLiteral("selectedTextColor"), PlatformColor::white(0)));
         EXPECT_EQ(objectAt(3), QVariant(QStringLiteral("NSSystemInfoPanel")));   // an NSMutableString
         EXPECT_EQ(objectAt(58), QVariant(QString(QLatin1String(""))));
     }},
    {"dracula-color-calibrated-rgb.bplist", "root", [](const QVariant& root, const ObjectAt& objectAt) {
         const PlatformColor color = root.value<PlatformColor>();
         EXPECT_EQ(color, PlatformColor::rgb(0.741176486, 0.5764706135, 0.9764705896));
         // The length is given because the text ends in a NUL that belongs to it: 37 characters
         // and the NUL make 38. Without the length, the literal would be cut at that NUL.
         EXPECT_EQ(color.componentsArchiveText(), QByteArray("0.741176486 0.5764706135 0.9764705896\0", 38));
     }},
    {"dracula-color-device-rgb.bplist", "root", [](const QVariant& root, const ObjectAt& objectAt) {
         const PlatformColor color = root.value<PlatformColor>();
         EXPECT_EQ(color.colorSpace(), PlatformColor::ColorSpace::DeviceRGB);
         EXPECT_EQ(color.componentsArchiveText(), QByteArray("0.1568627451 0.1647058824 0.2117647059\0", 39));
         EXPECT_EQ(color.color(), QColor::fromRgbF(0.1568627451f, 0.1647058824f, 0.2117647059f));
     }},
    {"dracula-font-sfmono.bplist", "root", [](const QVariant& root, const ObjectAt& objectAt) {
         EXPECT_EQ(root.value<PlatformFont>(), PlatformFont(QStringLiteral("SFMono-Regular"), 12, 16));
     }},
    {"goios-nsvalue.bin", "root", [](const QVariant& root, const ObjectAt& objectAt) {
         // A QMap returns its keys in ascending order, so the expected list is sorted and does not
         // reflect the order in the file.
         EXPECT_EQ(root.toMap().keys(), (QStringList{QStringLiteral("ObjectType"), QStringLiteral("Value")}));
         // Searches the whole decoded tree, so the fact holds at whatever depth the rectangle
         // lies.
         EXPECT_TRUE(allOf<QRectF>(root).contains(
             QRectF(146.33333333333337, 728.33333333333337, 135.66666666666663, 69.666666666666629)));
         EXPECT_TRUE(allOf<QByteArray>(root).contains(
             QByteArray::fromHex("1341000010d41b0501000000cf00000000000000")));
         EXPECT_TRUE(allOf<qint64>(root).contains(1000));
     }},
    {"scf-DateIntervalFormatter-Default.archive", "root", [](const QVariant& root, const ObjectAt& objectAt) {
         // Compares the complete list, which also proves that the archive yields no second date.
         EXPECT_EQ(allOf<QDateTime>(root), (QList<QDateTime>{fixtureUtc(1582, 10, 15, 0, 0, 0)}));
         const QVariant timeZone = field(root, "NS.timeZone");
         EXPECT_EQ(field(timeZone, "NS.name"), QVariant(QStringLiteral("GMT")));
         // "TZif" is the signature at the start of compiled time zone data, so this shows that the
         // bytes came through from their beginning.
         EXPECT_TRUE(field(timeZone, "NS.data").toByteArray().startsWith("TZif"));
     }},
    {"scf-NSKeyedUnarchiver-RectTest.plist", "root", [](const QVariant& root, const ObjectAt& objectAt) {
         EXPECT_EQ(root, QVariant(QRectF(400, 300, 200, 300)));
     }},
    {"scf-NSMutableAttributedString.archive", "root", [](const QVariant& root, const ObjectAt& objectAt) {
         EXPECT_EQ(field(root, "NSString"), QVariant(QStringLiteral("0123456789")));
         const QVariantList attributes = field(root, "NSAttributes").toList();
         ASSERT_EQ(attributes.size(), 4);
         EXPECT_EQ(attributes[0], QVariantMap());
         EXPECT_EQ(attributes[1], (QVariantMap{{QStringLiteral("Size"), qint64(123)}, {QStringLiteral("Font"), QStringLiteral("Helvetica")}}));
         // Two runs with equal attributes must decode to equal dictionaries, whether or not the
         // archive stores them once.
         EXPECT_EQ(attributes[3], attributes[2]);
         EXPECT_EQ(field(root, "NSAttributeInfo"), QVariant(QByteArray::fromHex("010001010402020101030100")));
     }},
};

} // namespace

TEST(KeyedArchiveFixtures, RealArchivesDecode)
{
    // Only a missing folder skips the test. Once it is found, an empty path for a single file is a
    // failure.
    if (TestSupport::sharedFixturesPath(QStringLiteral("keyed")).isEmpty())
        GTEST_SKIP() << "the shared fixtures are not beside the project";
    for (const FixtureRow& row : fixtureRows) {
        SCOPED_TRACE(row.file);
        const QString path = TestSupport::sharedFixturesPath(QStringLiteral("keyed/") + QLatin1String(row.file));
        ASSERT_FALSE(path.isEmpty());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();

        // Here the root is never decoded, since it would lead into the back links; the check picks
        // out single objects.
        if (!row.topKey) {
            row.check(QVariant(), objectsOf(bytes));
            continue;
        }
        KeyedUnarchiver unarchiver(bytes, {});
        // Must be set before decoding starts, as classes are looked up on the way. The static
        // unarchivedObject offers no place for it, hence the unarchiver made by hand.
        unarchiver.setUnknownClassHandler(&inspect);
        const QVariant root = unarchiver.decodeObjectForKey(QLatin1String(row.topKey));
        // Decoding reports trouble through the unarchiver's state, not through the returned value,
        // so the state is read after the call.
        if (!row.check) {
            EXPECT_TRUE(unarchiver.hasFailed());
            EXPECT_TRUE(unarchiver.errorMessage().contains(QLatin1String("contains itself"))) << unarchiver.errorMessage().toStdString();
            continue;
        }
        ASSERT_FALSE(unarchiver.hasFailed()) << unarchiver.errorMessage().toStdString();
        row.check(root, objectsOf(bytes));

        // What is made of value classes alone writes back and reads again unchanged.
        QVariantList all;
        collect(root, &all);
        // An inspected object would be written without its values, so a tree containing one cannot
        // come back equal. The rectangle and the single colours and fonts pass this test; the
        // "crap.Foo" archive does not.
        if (std::none_of(all.begin(), all.end(), [](const QVariant& value) { return isKeyedObject(value); })) {
            QString error;
            // The same error string serves writing and reading, so the message below covers a
            // failure of either.
            const std::optional<QVariant> again = KeyedUnarchiver::unarchivedObject(
                KeyedArchiver::archivedDataWithRootObject(root, &error), {}, &error);
            ASSERT_TRUE(again.has_value()) << error.toStdString();
            EXPECT_EQ(*again, root);
        }
    }
}

TEST(KeyedArchiveFixtures, ForeignClassesAreRefusedWithoutAHandler)
{
    const QString path = TestSupport::sharedFixturesPath(QStringLiteral("keyed/cocotron-NSColorPanel-keyedobjects.nib"));
    if (path.isEmpty())
        GTEST_SKIP() << "the shared fixtures are not beside the project";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString error;
    // Names the file's own top-level key, as this archive does not use "root". Without a handler,
    // decoding has to stop at the first class it does not know.
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObject(file.readAll(), {}, &error, QStringLiteral("IB.objectdata")).has_value());
    EXPECT_EQ(error, QStringLiteral("unknown class NSIBObjectData"));
}
