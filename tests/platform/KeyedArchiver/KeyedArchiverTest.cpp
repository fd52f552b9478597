/*
 * Checks writing and reading of keyed archives from several sides: values and object trees that
 * must come back equal, bytes that must match a stored fixture, and damaged or hostile input that
 * must be refused with a particular message. A test class registers the node types once in the
 * shared registry, and the tests then go through the archiver and the unarchiver with a list of
 * allowed class names. Where the layout itself matters, the result is read again as a plain
 * property list, or an archive is put together object by object without the archiver. The last
 * tests cover the text forms of rectangles and colour components and the naming of fonts.
 */
#include "Dispatch/Dispatch.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "KeyedArchiver/RectString.h"
#include "PropertyList/PropertyList.h"

#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

// A node that uses every coder call.
class STVTestNode : public KeyedCoding
{
public:
    QString archiveClassName() const override { return QStringLiteral("STVTestNode"); }

    // The keys must agree with those in initWithCoder. The fixture test compares the bytes that
    // come from these calls, so a change to the calls or keys here calls for a new fixture as
    // well.
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeObjectsForKey(children, QStringLiteral("children"));
        coder.encodeObjectForKey(selected, QStringLiteral("selected"));
        coder.encodeObjectForKey(name, QStringLiteral("name"));
        coder.encodeInt32ForKey(label, QStringLiteral("label"));
        coder.encodeBoolForKey(flag, QStringLiteral("flag"));
        coder.encodeInt64ForKey(big, QStringLiteral("big"));
        coder.encodeFloatForKey(width, QStringLiteral("width"));
        coder.encodeDoubleForKey(ratio, QStringLiteral("ratio"));
        coder.encodeRectForKey(frame, QStringLiteral("frame"));
        coder.encodeBytesForKey(bytes, QStringLiteral("bytes"));
        // Kept last on purpose of one test's needs: an attribute that cannot be archived makes the
        // archive fail after the children have already been written.
        coder.encodeObjectForKey(attributes, QStringLiteral("attributes"));
    }

    // Used by the registry as the decoder for this class. It builds a new node and fills it key by
    // key; the coder records a wrong type or range as its own failure, so nothing is checked here.
    static KeyedObject initWithCoder(KeyedUnarchiver& coder)
    {
        auto node = std::make_shared<STVTestNode>();
        node->children = coder.decodeObjectsOfClassForKey<STVTestNode>(QStringLiteral("children"));
        // When the archive refers to an object that is also among the children, this yields that
        // same instance, as the round-trip test verifies.
        node->selected = coder.decodeObjectOfClassForKey<STVTestNode>(QStringLiteral("selected"));
        node->name = coder.decodeStringForKey(QStringLiteral("name"));
        node->label = coder.decodeInt32ForKey(QStringLiteral("label"));
        node->flag = coder.decodeBoolForKey(QStringLiteral("flag"));
        node->big = coder.decodeInt64ForKey(QStringLiteral("big"));
        node->width = coder.decodeFloatForKey(QStringLiteral("width"));
        node->ratio = coder.decodeDoubleForKey(QStringLiteral("ratio"));
        node->frame = coder.decodeRectForKey(QStringLiteral("frame"));
        node->bytes = coder.decodeBytesForKey(QStringLiteral("bytes"));
        node->attributes = coder.decodeDictionaryForKey(QStringLiteral("attributes"));
        return node;
    }

    QList<std::shared_ptr<STVTestNode>> children;
    std::shared_ptr<STVTestNode> selected;   // not owned: refers into the tree
    QString name;
    qint32 label = 0;
    bool flag = false;
    qint64 big = 0;
    float width = 0;
    double ratio = 0;
    QRectF frame;
    QByteArray bytes;
    QVariantMap attributes;
};

// Registered like the node but absent from allowNodes. It can therefore be refused only for not
// being allowed, which is a different error from that for an unknown class.
class STVTestSecret : public KeyedCoding
{
public:
    QString archiveClassName() const override { return QStringLiteral("STVTestSecret"); }
    void encodeWithCoder(KeyedArchiver&) const override {}
};

// A node that archives another tree while it is itself being archived, and keeps those bytes.
class STVTestNesting : public KeyedCoding
{
public:
    QString archiveClassName() const override { return QStringLiteral("STVTestNesting"); }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeObjectForKey(name, QStringLiteral("name"));
        // Runs a complete second archiver while the outer one is half way through this object. The
        // name was encoded before it, so a test can see whether the outer archive's state
        // survives.
        coder.encodeBytesForKey(KeyedArchiver::archivedDataWithRootObject(inner), QStringLiteral("inner"));
    }

    QString name;
    std::shared_ptr<STVTestNode> inner;
};

// Names the classes a decode may create. Strings, colours, fonts and the like need no entry, as
// the tests that pass an empty list show.
const QStringList allowNodes{QStringLiteral("STVTestNode")};

class KeyedArchiverTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Runs once, before the first test of this class. The registry is shared by the whole
        // process, so the registrations stay in place for tests that follow.
        ClassRegistry& registry = ClassRegistry::shared();
        // The list of two names is the class chain, which is written to the archive as "$classes".
        // The last two arguments create an empty object and decode one from a coder.
        registry.registerClass({QStringLiteral("STVTestNode"), {}, {QStringLiteral("STVTestNode"), QStringLiteral("NSObject")},
                                [] { return std::make_shared<STVTestNode>(); }, &STVTestNode::initWithCoder});
        registry.registerClass({QStringLiteral("STVTestSecret"), {}, {QStringLiteral("STVTestSecret"), QStringLiteral("NSObject")},
                                [] { return std::make_shared<STVTestSecret>(); },
                                [](KeyedUnarchiver&) -> KeyedObject { return std::make_shared<STVTestSecret>(); }});
        // Applies to reading: an archive that says STVOldTestNode is decoded as STVTestNode.
        // Writing still uses the name given by archiveClassName.
        registry.setDecodeAlias(QStringLiteral("STVOldTestNode"), QStringLiteral("STVTestNode"));
        // The decoder returns an empty object, because the test of nested archives looks into the
        // property list instead of decoding this class.
        registry.registerClass({QStringLiteral("STVTestNesting"), {}, {QStringLiteral("STVTestNesting"), QStringLiteral("NSObject")},
                                [] { return std::make_shared<STVTestNesting>(); },
                                [](KeyedUnarchiver&) -> KeyedObject { return std::make_shared<STVTestNesting>(); }});
    }
};

QByteArray fixture(const QString& name)
{
    QFile file(TestSupport::dataPath(QStringLiteral("platform/keyed/") + name));
    // EXPECT because the function returns a value. If the file cannot be opened, the test is
    // marked as failed and goes on with empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// Reports a failure of either direction itself and then returns an invalid variant, so the
// caller's comparison fails as well and nothing is dereferenced.
QVariant roundTrip(const QVariant& value)
{
    QString error;
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(value, &error);
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    const std::optional<QVariant> read = KeyedUnarchiver::unarchivedObject(bytes, allowNodes, &error);
    EXPECT_TRUE(read.has_value()) << error.toStdString();
    return read.value_or(QVariant());
}

QDateTime archiverUtc(int year, int month, int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

// Assembles a binary property list object by object, as other writers may lay one out: nothing is
// shared unless the caller refers to the same object twice. ASCII strings, small integers and
// one-byte references only.
class PlistAssembler
{
public:
    // A string's marker byte has 5 in its high half and the length in its low half, so "label"
    // starts with 0x55. From 15 characters on, the low half is 0xF and the length follows as a
    // one-byte integer: "NSKeyedArchiver", with exactly 15, takes this form. One byte limits the
    // length to 255.
    int string(const char* text)
    {
        const QByteArray bytes(text);
        const QByteArray marker = bytes.size() < 15 ? QByteArray(1, char(0x50 | bytes.size()))
                                                    : QByteArray("\x5F\x10", 2) + char(bytes.size());
        return add(marker + bytes);
    }
    int integer(quint32 value)
    {
        // Marker 0x12 announces a four-byte integer, highest byte first. 100000 becomes 12 00 01
        // 86 A0.
        return add(QByteArray("\x12", 1) + char(value >> 24) + char(value >> 16) + char(value >> 8) + char(value));
    }
    // The value is a position in the archive's "$objects" array, not a number returned by this
    // class.
    int uid(quint8 value) { return add(QByteArray("\x80", 1) + char(value)); }
    // The count shares a byte with the marker, which leaves room for at most 14 elements. Two
    // elements give 0xA2 followed by two reference bytes.
    int array(const QList<int>& elements) { return add(char(0xA0 | elements.size()) + references(elements)); }
    int dictionary(const QList<int>& keys, const QList<int>& values)
    {
        // All key references come first and the value references after them, so both lists must
        // have the same length. Nothing looks for repeated keys, which is what lets a test write
        // one twice.
        return add(char(0xD0 | keys.size()) + references(keys) + references(values));
    }
    // Lays out the file in its fixed order: the eight-byte header, the objects, the table of their
    // offsets and a 32-byte trailer. The argument is the number of the outermost object.
    QByteArray bytes(int top) const
    {
        QByteArray result("bplist00");
        QByteArray offsets;
        for (const QByteArray& object : m_objects) {
            // Each offset is taken before its object is appended and is stored in two bytes, high
            // byte first. The first object lies right after the header, giving 00 08; the whole
            // must stay below 65536 bytes.
            offsets += char(result.size() >> 8);
            offsets += char(result.size());
            result += object;
        }
        const qsizetype offsetTable = result.size();
        // The trailer starts with six unused bytes, then the size of an offset, 2, and the size of
        // a reference, 1. These must match what the code above and references() write.
        result += offsets + QByteArray(6, '\0') + QByteArray("\x02\x01", 2);
        // The trailer ends with the number of objects, the top object and the position of the
        // offset table, each as eight bytes with the highest first. With the eight bytes before,
        // that makes 32.
        for (const quint64 number : {quint64(m_objects.size()), quint64(top), quint64(offsetTable)}) {
            for (int shift = 56; shift >= 0; shift -= 8)
                result += char(number >> shift);
        }
        return result;
    }

private:
    // The returned number is the object's position in the list, by which other objects refer to
    // it. Equal objects are not merged, so string("label") called twice gives two numbers.
    int add(const QByteArray& object)
    {
        m_objects.append(object);
        return int(m_objects.size() - 1);
    }
    // One byte per reference, so at most 256 objects can be addressed.
    static QByteArray references(const QList<int>& objects)
    {
        QByteArray result;
        for (const int object : objects)
            result += char(object);
        return result;
    }
    QList<QByteArray> m_objects;
};

} // namespace

TEST_F(KeyedArchiverTest, EveryValueKindRoundTrips)
{
    const PlatformColor catalog = PlatformColor::catalog(QStringLiteral("System"), QStringLiteral("controlColor"),
                                                         PlatformColor::white(0.6666666667));
    // The values are built with the exact type that reading is expected to give, such as qint64
    // for integers, because the type is compared too.
    const struct {
        const char* name;
        QVariant value;
    } cases[] = {
        {"string", QStringLiteral("Grüße")},
        {"empty string", QString(QLatin1String(""))},
        {"integer", QVariant(qint64(-5))},
        {"real", QVariant(0.25)},
        {"boolean", QVariant(true)},
        {"data", QVariant(QByteArray("\x00\x01", 2))},
        {"date", QVariant(archiverUtc(2017, 2, 23, 6, 15, 58, 684))},
        {"date before 2001", QVariant(archiverUtc(1582, 10, 15, 0, 0, 0))},
        {"array", QVariantList{QStringLiteral("a"), qint64(1), QVariantList{}}},
        {"dictionary", QVariantMap{{QStringLiteral("k"), QVariantMap{{QStringLiteral("inner"), 2.5}}}}},
        {"rectangle value", QVariant(QRectF(400, 300, 200, 300))},
        {"calibrated RGB", QVariant::fromValue(PlatformColor::rgb(0.741176486, 0.5764706135, 0.9764705896))},
        {"device RGB with alpha", QVariant::fromValue(PlatformColor::rgb(1, 0, 0, 0.5, PlatformColor::ColorSpace::DeviceRGB))},
        {"device CMYK", QVariant::fromValue(PlatformColor::cmyk(0.1, 0.2, 0.3, 0.4))},
        {"grey", QVariant::fromValue(PlatformColor::white(0, 0.8000000119))},
        {"catalog", QVariant::fromValue(catalog)},
        {"font", QVariant::fromValue(PlatformFont(QStringLiteral("Monaco"), 10))},
        {"font with flags", QVariant::fromValue(PlatformFont(QStringLiteral("LucidaGrande"), 13, 1044))},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        const QVariant read = roundTrip(example.value);
        // Checked separately because variants holding different number types can compare equal: an
        // integer that came back as a real would pass the comparison below.
        EXPECT_EQ(read.metaType(), example.value.metaType());
        EXPECT_EQ(read, example.value);
    }
}

TEST_F(KeyedArchiverTest, ObjectsRoundTripWithEveryCoderCallAndSharedReferences)
{
    auto root = std::make_shared<STVTestNode>();
    auto first = std::make_shared<STVTestNode>();
    auto second = std::make_shared<STVTestNode>();
    first->name = QStringLiteral("first");
    second->name = QStringLiteral("second");
    // The second child is reachable in two ways, through the list and as the selection, which
    // makes it the test of shared references.
    root->children = {first, second};
    root->selected = second;
    root->name = QStringLiteral("root");
    root->label = -1;
    root->flag = true;
    // Needs more than 32 bits, so a value cut to an int on the way would show.
    root->big = qint64(1) << 40;
    root->width = 0.9354f;
    root->ratio = 74.4378;
    root->frame = QRectF(2.5, -1, 100, 0.1);
    root->bytes = QByteArray("\x01\x02\x03", 3);
    root->attributes = {{QStringLiteral("ZoomPopupTag"), qint64(100)}, {QStringLiteral("RulersVisible"), true}};

    QString error;
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(root, &error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    const auto read = KeyedUnarchiver::unarchivedObjectOfClass<STVTestNode>(bytes, allowNodes, &error);
    ASSERT_TRUE(read) << error.toStdString();
    ASSERT_EQ(read->children.size(), 2);
    EXPECT_EQ(read->children[0]->name, QStringLiteral("first"));
    // The selection is the very object inside the tree, not a copy.
    EXPECT_EQ(read->selected.get(), read->children[1].get());
    EXPECT_EQ(read->name, root->name);
    EXPECT_EQ(read->label, -1);
    EXPECT_TRUE(read->flag);
    EXPECT_EQ(read->big, root->big);
    // Compared as float. The same digits as a double literal would be a slightly different number.
    EXPECT_EQ(read->width, 0.9354f);
    EXPECT_EQ(read->ratio, 74.4378);
    EXPECT_EQ(read->frame, root->frame);
    EXPECT_EQ(read->bytes, root->bytes);
    EXPECT_EQ(read->attributes, root->attributes);

    // The float is stored as a 4-byte real, the rectangle as its text.
    const QVariantMap archive = readBinaryPropertyList(bytes)->toMap();
    const QVariantList objects = archive.value(QStringLiteral("$objects")).toList();
    // Entry 0 of the table is "$null", so the root object is entry 1.
    const QVariantMap rootObject = objects.value(1).toMap();
    EXPECT_EQ(rootObject.value(QStringLiteral("width")).metaType(), QMetaType::fromType<float>());
    // The rectangle is not stored in the node's dictionary but as a reference, which has to be
    // followed to the string in the table.
    const quint32 frameUid = rootObject.value(QStringLiteral("frame")).value<PlistUID>().value;
    // With 17 significant digits 0.1 appears as 0.10000000000000001, which reads back as the same
    // double, while 2.5 and -1 are exact and stay short.
    EXPECT_EQ(objects.value(frameUid), QVariant(QStringLiteral("{{2.5, -1}, {100, 0.10000000000000001}}")));
}

TEST_F(KeyedArchiverTest, PythonSeesThePlatformLayout)
{
    auto root = std::make_shared<STVTestNode>();
    root->name = QStringLiteral("root");
    root->children = {std::make_shared<STVTestNode>()};
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("archive.bplist"));
    {
        // Limited to this block so that the file is closed, and its contents written out, before
        // the other process opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(KeyedArchiver::archivedDataWithRootObject(root));
    }
    QProcess python;
    // Uses Python's plistlib as an independent reader. The path arrives as sys.argv[1], because
    // with -c the entry before it is "-c" itself. The script follows the references by hand from
    // "$top" to the root, its class, its children and its name.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(
        "import plistlib, sys\n"
        "a = plistlib.load(open(sys.argv[1], 'rb'))\n"
        "o = a['$objects']\n"
        "print(a['$archiver'], a['$version'], sorted(a['$top']), a['$top']['root'].data, o[0])\n"
        "r = o[a['$top']['root'].data]\n"
        "print(o[r['$class'].data]['$classname'], o[r['$class'].data]['$classes'])\n"
        "c = o[r['children'].data]\n"
        "print(o[c['$class'].data]['$classes'], o[r['name'].data])\n"), path});
    // This also fails when python3 cannot be started, so the test needs it on the search path.
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The output ends with a line break, so splitting it leaves an empty last entry, hence the
    // empty string in the expected list.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).split(u'\n'),
              (QStringList{QStringLiteral("NSKeyedArchiver 100000 ['root'] 1 $null"),
                           QStringLiteral("STVTestNode ['STVTestNode', 'NSObject']"),
                           QStringLiteral("['NSMutableArray', 'NSArray', 'NSObject'] root"), QString()}));
}

// Users' files and the clipboard hold these bytes: a faster writer must write the same ones. The
// fixture pins the layout of every value kind, shared strings and references, a colour with an
// embedded colour space, and a key written twice (the later value holds).
TEST_F(KeyedArchiverTest, WritesTheSameBytesForEveryValueKind)
{
    // The extra keys are carried by the colour and written along with it. They are set here by
    // hand, in the shape that the real archives have.
    PlatformColor withSpace = PlatformColor::rgb(0.25, 0.5, 0.75);
    withSpace.setExtraArchiveKeys({{QStringLiteral("NSComponents"), QByteArray("0.25 0.5 0.75 1")},
                                   {QStringLiteral("NSCustomColorSpace"),
                                    QVariantMap{{QStringLiteral("NSICC"), QByteArray("profile", 7)},
                                                {QStringLiteral("NSID"), qint64(7)},
                                                {QStringLiteral("NSModel"), qint64(1)}}}});
    auto root = std::make_shared<STVTestNode>();
    auto first = std::make_shared<STVTestNode>();
    auto second = std::make_shared<STVTestNode>();
    first->name = QStringLiteral("first");
    second->name = QStringLiteral("name"); // equal to a key: one string serves both
    second->ratio = 0.25;
    root->children = {first, second};
    root->selected = second;
    root->name = QStringLiteral("Grüße");
    root->label = -1;
    root->flag = true;
    root->big = qint64(1) << 40;
    root->width = 0.9354f;
    root->ratio = 74.4378;
    root->frame = QRectF(2.5, -1, 100, 0.1);
    root->bytes = QByteArray("\x01\x02\x03", 3);
    // The nested list mixes number types on purpose: qint64, uint, int, float and double each have
    // to take their own way into the archive. It also holds an invalid variant and empty
    // containers.
    root->attributes = {
        {QStringLiteral("ZoomPopupTag"), qint64(100)},
        {QStringLiteral("RulersVisible"), true},
        {QStringLiteral("Values"),
         QVariantList{
             QString(QLatin1String("")), qint64(1), 2.5, 0.5f, qint64(-5), uint(300),
             QVariant(archiverUtc(2017, 2, 23, 6, 15, 58, 684)), QRectF(400, 300, 200, 300),
             QVariant::fromValue(PlatformColor::cmyk(0.1, 0.2, 0.3, 0.4)),
             QVariant::fromValue(PlatformColor::white(0, 0.8000000119)),
             QVariant::fromValue(PlatformColor::catalog(QStringLiteral("System"), QStringLiteral("controlColor"),
                                                        PlatformColor::white(0.6666666667))),
             QVariant::fromValue(withSpace),
             QVariant::fromValue(PlatformFont(QStringLiteral("LucidaGrande"), 13, 1044)),
             QStringList{QStringLiteral("first"), QStringLiteral("a")}, QVariant(), QVariantList{}, QVariantMap{}}}};

    // Used directly, and not through archivedDataWithRootObject, because several top-level keys of
    // different kinds are wanted in one archive.
    KeyedArchiver archiver;
    archiver.encodeObjectForKey(root, QStringLiteral("root"));
    // This object is already in the root's tree, so the top level has to refer to it again instead
    // of writing a copy.
    archiver.encodeObjectForKey(second, QStringLiteral("second"));
    archiver.encodeIntForKey(3, QStringLiteral("count"));
    archiver.encodeIntForKey(4, QStringLiteral("count"));
    archiver.encodeDoubleForKey(0.25, QStringLiteral("scale"));
    archiver.encodeBoolForKey(false, QStringLiteral("off"));
    archiver.encodeFloatForKey(1.5f, QStringLiteral("half"));
    archiver.encodeBytesForKey(QByteArray("\x01\x02\x03", 3), QStringLiteral("bytes"));
    archiver.encodeRectForKey(QRectF(0, 0, 1, 1), QStringLiteral("rect"));
    archiver.encodeObjectForKey(QVariant(), QStringLiteral("nothing"));
    QString error;
    // Called once all keys have been encoded; an empty result means that encoding failed, and the
    // error says why.
    const QByteArray bytes = archiver.encodedData(&error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    // Compares whole files. A difference anywhere fails, even if the archive would still decode to
    // the same values.
    EXPECT_EQ(bytes, fixture(QStringLiteral("written-every-value-kind.bplist")));
}

// The archiver writes its table straight into the property list; the result must be what the
// property-list writer makes of the same archive read back as one value, strings shared where they
// are equal: to keys, to class names, to "$null".
TEST_F(KeyedArchiverTest, AnArchiveIsThePropertyListOfItsOwnContents)
{
    auto root = std::make_shared<STVTestNode>();
    auto child = std::make_shared<STVTestNode>();
    // The texts in this tree are chosen to equal strings the archive uses for itself: the null
    // marker, class names and keys. Each must be shared with its double and still be plain text
    // where it is used as a value.
    root->name = QStringLiteral("$null");
    child->name = QStringLiteral("NSMutableArray");
    root->children = {child};
    root->attributes = {{QStringLiteral("$class"), QStringLiteral("NS.objects")},
                        {QStringLiteral("name"), QStringList{QStringLiteral("NSObject"), QStringLiteral("label")}}};
    QString error;
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(root, &error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    const std::optional<QVariant> contents = readBinaryPropertyList(bytes, &error);
    ASSERT_TRUE(contents.has_value()) << error.toStdString();
    // Reading to one value and writing it again must give the same bytes. The general writer knows
    // nothing of archives, so this ties the archiver's order of objects and its sharing to that
    // writer's.
    EXPECT_EQ(writeBinaryPropertyList(*contents), bytes);
}

TEST_F(KeyedArchiverTest, ReadsHandAssembledColoursTheRealArchivesLack)
{
    // Each row gives the stored colour and the QColor it should be drawn as, since the two are
    // derived by different steps and can fail separately.
    const struct {
        const char* file;
        PlatformColor expected;
        QColor drawn;
    } cases[] = {
        {"device-cmyk.bplist", PlatformColor::cmyk(0.1, 0.2, 0.3, 0.4), QColor::fromCmykF(0.1f, 0.2f, 0.3f, 0.4f)},
        {"device-cmyk-cymk-key.bplist", PlatformColor::cmyk(1, 0, 0, 0, 0.5), QColor::fromCmykF(1, 0, 0, 0, 0.5f)},
        {"device-white.bplist", PlatformColor::white(0.25, 1, PlatformColor::ColorSpace::DeviceWhite), QColor::fromRgbF(0.25f, 0.25f, 0.25f)},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.file);
        QString error;
        // The list of allowed classes is empty, yet colours decode: they are values and need no
        // permission.
        const std::optional<QVariant> read = KeyedUnarchiver::unarchivedObject(fixture(QLatin1String(example.file)), {}, &error);
        ASSERT_TRUE(read.has_value()) << error.toStdString();
        const PlatformColor color = read->value<PlatformColor>();
        EXPECT_EQ(color, example.expected);
        EXPECT_EQ(color.color(), example.drawn);
        // Written back under the platform's own key and in the same colour space.
        EXPECT_EQ(roundTrip(*read).value<PlatformColor>(), example.expected);
    }
    // Looks at the stored keys themselves. A reader that accepts more than one key for these
    // components, as the second row needs, would not notice if the writer chose the wrong one.
    const QByteArray cmykArchive = KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(PlatformColor::cmyk(1, 0, 0, 0, 0.5)));
    const QVariantMap colour = readBinaryPropertyList(cmykArchive)->toMap().value(QStringLiteral("$objects")).toList().value(1).toMap();
    EXPECT_EQ(colour.value(QStringLiteral("NSColorSpace")), QVariant(qint64(5)));
    // The components are followed by the alpha, which is written because it is not 1. The text has
    // 11 characters and its NUL makes 12.
    EXPECT_EQ(colour.value(QStringLiteral("NSCMYK")), QVariant(QByteArray("1 0 0 0 0.5\0", 12)));
}

TEST_F(KeyedArchiverTest, ReadsAClassUnderItsEarlierNameThroughAnAlias)
{
    QString error;
    // The allowed list has only STVTestNode and not STVOldTestNode, so an alias must be resolved
    // before the name is compared with the list.
    const auto node = KeyedUnarchiver::unarchivedObjectOfClass<STVTestNode>(fixture(QStringLiteral("alias-class-name.bplist")), allowNodes, &error);
    ASSERT_TRUE(node) << error.toStdString();
    EXPECT_EQ(node->name, QStringLiteral("renamed"));
}

// Other writers need not share equal key strings, and may list a key twice: keys are matched by
// their text, and the later of two values counts, in the binary form and in the XML form alike.
TEST_F(KeyedArchiverTest, ReadsKeysThatAreNotSharedOrListedTwice)
{
    PlistAssembler plist;
    // Two numberings meet here. The results of string() and the others are positions in the
    // property list, while uid(3) and uid(2) are positions in the "$objects" array below: 0 is
    // "$null", 1 this node, 2 "Ada" and 3 the class. The label is listed with 1 and then with 7,
    // so 7 must be read.
    const int node =
        plist.dictionary({plist.string("$class"), plist.string("name"), plist.string("label"), plist.string("label")},
                         {plist.uid(3), plist.uid(2), plist.integer(1), plist.integer(7)});
    const int nodeClass = plist.dictionary(
        {plist.string("$classname"), plist.string("$classes")},
        {plist.string("STVTestNode"), plist.array({plist.string("STVTestNode"), plist.string("NSObject")})});
    // The order is fixed by the uid() values used above and below; moving an entry would make them
    // refer to the wrong object.
    const int objects = plist.array({plist.string("$null"), node, plist.string("Ada"), nodeClass});
    const int top = plist.dictionary({plist.string("root")}, {plist.uid(1)});
    const int archive = plist.dictionary(
        {plist.string("$version"), plist.string("$objects"), plist.string("$archiver"), plist.string("$top")},
        {plist.integer(100000), objects, plist.string("NSKeyedArchiver"), top});
    const QByteArray binary = plist.bytes(archive);
    QString error;
    const std::optional<QVariant> contents = readBinaryPropertyList(binary, &error);
    ASSERT_TRUE(contents.has_value()) << error.toStdString();
    const QByteArray xml = writeXmlPropertyList(*contents);
    for (const QByteArray& bytes : {binary, xml}) {
        // The first eight bytes tell the two forms apart in a failure message.
        SCOPED_TRACE(bytes.left(8).toStdString());
        const auto read = KeyedUnarchiver::unarchivedObjectOfClass<STVTestNode>(bytes, allowNodes, &error);
        ASSERT_TRUE(read) << error.toStdString();
        EXPECT_EQ(read->name, QStringLiteral("Ada"));
        EXPECT_EQ(read->label, 7);
    }
}

TEST_F(KeyedArchiverTest, HostileArchivesAreRefusedWithAClearError)
{
    // Only a part of each message is compared, the part that names the culprit: the class, or the
    // key together with the class that holds it.
    const struct {
        const char* file;
        const char* errorPart;
    } cases[] = {
        {"hostile-unknown-class.bplist", "unknown class EvilClass"},
        {"hostile-string-where-integer.bplist", "key \"label\" of STVTestNode holds an object reference"},
        {"hostile-integer-where-object.bplist", "key \"name\" of STVTestNode holds an integer"},
        {"hostile-integer-out-of-range.bplist", "out of range"},
        {"hostile-self-cycle.bplist", "contains itself"},
        {"hostile-uid-past-end.bplist", "past the end"},
        {"hostile-disallowed-class.bplist", "STVTestSecret is not allowed"},
        {"hostile-nan-float.bplist", "key \"width\" of STVTestNode holds a real that is not finite"},
        {"hostile-infinite-double.bplist", "key \"ratio\" of STVTestNode holds a real that is not finite"},
        {"hostile-float-beyond-range.bplist", "key \"width\" of STVTestNode holds a real beyond the range of a float"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.file);
        QString error;
        // The node class is allowed here, so each file gets as far as its own defect instead of
        // being stopped at the first object.
        EXPECT_FALSE(KeyedUnarchiver::unarchivedObject(fixture(QLatin1String(example.file)), allowNodes, &error).has_value());
        // That the archive is refused is not enough. A refusal for another reason would mean the
        // check in question was never reached.
        EXPECT_TRUE(error.contains(QLatin1String(example.errorPart))) << error.toStdString();
    }
}

namespace {

// Arrays nested depth deep, each holding the next: flat in the property list, deep as objects.
QByteArray nestedArraysArchive(int depth)
{
    // For a depth of 3, the table is "$null", arrays 1, 2 and 3, and the class as entry 4. Array 1
    // holds a reference to 2, array 2 one to 3, and array 3 is empty.
    QVariantList objects{QStringLiteral("$null")};
    // Computed before the class is added. It is right only because exactly depth arrays are
    // appended after "$null" and the class comes last.
    const PlistUID arrayClass{quint32(depth + 1)};
    for (int i = 1; i <= depth; ++i) {
        QVariantList next;
        if (i < depth)
            next.append(QVariant::fromValue(PlistUID{quint32(i + 1)}));
        objects.append(QVariantMap{{QStringLiteral("NS.objects"), next}, {QStringLiteral("$class"), QVariant::fromValue(arrayClass)}});
    }
    objects.append(QVariantMap{{QStringLiteral("$classname"), QStringLiteral("NSArray")},
                               {QStringLiteral("$classes"), QStringList{QStringLiteral("NSArray"), QStringLiteral("NSObject")}}});
    return writeBinaryPropertyList(QVariantMap{
        {QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
        {QStringLiteral("$version"), qint64(100000)},
        {QStringLiteral("$top"), QVariantMap{{QStringLiteral("root"), QVariant::fromValue(PlistUID{1})}}},
        {QStringLiteral("$objects"), objects}});
}

} // namespace

TEST_F(KeyedArchiverTest, DeepNestingIsRefused)
{
    // On a stack with room for them, whatever this thread's stack holds.
    const auto read = [](int depth, QString* error) {
        // Permission to use a larger stack makes the depth limit the only thing that can refuse
        // the archive, so the result does not vary with the thread that runs the test.
        return KeyedUnarchiver::unarchivedObject(nestedArraysArchive(depth), {}, error, QStringLiteral("root"),
                                                 KeyedUnarchiver::StackRoom::LargeStackWhereNeeded);
    };
    QString error;
    EXPECT_TRUE(read(KeyedUnarchiver::maximumDepth, &error).has_value()) << error.toStdString();
    // Tries the first depth beyond the limit and one far beyond it. Together with the success at
    // the limit itself, this pins the boundary to the exact level.
    for (const int depth : {KeyedUnarchiver::maximumDepth + 1, 10000}) {
        EXPECT_FALSE(read(depth, &error).has_value());
        EXPECT_EQ(error, QStringLiteral("objects nested deeper than %1 levels").arg(KeyedUnarchiver::maximumDepth));
    }
}

// On a thread whose stack holds only a few levels, the deepest archive allowed fails instead of
// overflowing the stack, or is read on a stack of its own where the caller allows it.
TEST_F(KeyedArchiverTest, NestingDeeperThanTheThreadsStackFailsOrReadsOnALargerStack)
{
    const QByteArray archive = nestedArraysArchive(KeyedUnarchiver::maximumDepth);
    std::optional<QVariant> failed;
    std::optional<QVariant> read;
    QString error;
    QString largeStackError;
    // The stack is the unarchiver's reserve plus 128 KiB, so little is left to use before the
    // reserve is reached. The results are kept outside the function and checked afterwards, on the
    // thread of the test.
    Dispatch::runWithStackSize(KeyedUnarchiver::stackReserveBytes + 128 * 1024, [&] {
        // Without further arguments the unarchiver stays on this thread's stack, so it must stop
        // with an error that mentions the stack.
        failed = KeyedUnarchiver::unarchivedObject(archive, {}, &error);
        read = KeyedUnarchiver::unarchivedObject(archive, {}, &largeStackError, QStringLiteral("root"),
                                                 KeyedUnarchiver::StackRoom::LargeStackWhereNeeded);
    });
    EXPECT_FALSE(failed.has_value());
    EXPECT_TRUE(error.contains(QLatin1String("stack"))) << error.toStdString();
    ASSERT_TRUE(read.has_value()) << largeStackError.toStdString();
    int depth = 0;
    // Goes down through the first element of each list. The innermost list is still counted;
    // taking element 0 of it gives an invalid variant, which ends the loop. [[[]]] counts as 3.
    for (QVariant level = *read; level.metaType().id() == QMetaType::QVariantList; level = level.toList().value(0))
        ++depth;
    EXPECT_EQ(depth, KeyedUnarchiver::maximumDepth);
}

TEST_F(KeyedArchiverTest, TruncatedOrForeignDataIsRefused)
{
    const QByteArray good = KeyedArchiver::archivedDataWithRootObject(QVariant(QStringLiteral("text")));
    QString error;
    // Cuts the archive at 0, 5, 10 bytes and so on. The whole length is never tried, so each
    // attempt must fail, wherever the cut falls.
    for (qsizetype length = 0; length < good.size(); length += 5)
        EXPECT_FALSE(KeyedUnarchiver::unarchivedObject(good.left(length), {}, &error).has_value());
    // A well-formed property list without the archive's own keys, which needs an error of its own
    // and not one about damage.
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObject(writeBinaryPropertyList(QVariantMap{{QStringLiteral("a"), 1}}), {}, &error).has_value());
    EXPECT_EQ(error, QStringLiteral("not a keyed archive"));
}

// An archiver reuses the memory of the one before it: what a large, a failed, a small or a nested
// archive leaves behind must not show in the next one.
TEST_F(KeyedArchiverTest, ArchivesMadeOneAfterAnotherOrOneInsideAnotherAreUnaffectedByEachOther)
{
    // Makes a flat tree whose size depends only on the count and on the length of the prefix, so
    // that two trees can differ in content and still give archives of equal size.
    const auto tree = [](int count, const QString& prefix) {
        auto root = std::make_shared<STVTestNode>();
        for (int index = 0; index < count; ++index) {
            auto child = std::make_shared<STVTestNode>();
            child->name = prefix + QString::number(index);
            child->ratio = index + 0.5;
            child->big = index;
            // Refers to the previous child, which comes earlier in the same list. This gives
            // thousands of shared references without making the tree any deeper.
            child->selected = root->children.isEmpty() ? nullptr : root->children.back();
            root->children.append(child);
        }
        return root;
    };
    const std::shared_ptr<STVTestNode> large = tree(5000, QStringLiteral("large "));
    const std::shared_ptr<STVTestNode> small = tree(3, QStringLiteral("small "));
    QString error;
    const QByteArray largeBytes = KeyedArchiver::archivedDataWithRootObject(large, &error);
    ASSERT_FALSE(largeBytes.isEmpty()) << error.toStdString();
    // Made right after the large one, so leftovers of the 5000 nodes would show in it. The same
    // bytes serve as the reference for the comparisons further down.
    const QByteArray smallBytes = KeyedArchiver::archivedDataWithRootObject(small);
    // A list of the same size, made while the first is still held, is written elsewhere.
    const QByteArray largeCopy(largeBytes.constData(), largeBytes.size());
    // "LARGE " is as long as "large ", so the new archive has the same size with different
    // contents. If it were written into the memory of the first, largeBytes would no longer equal
    // its copy.
    const QByteArray sameSize = KeyedArchiver::archivedDataWithRootObject(tree(5000, QStringLiteral("LARGE ")));
    EXPECT_EQ(sameSize.size(), largeBytes.size());
    EXPECT_NE(sameSize, largeBytes);
    EXPECT_EQ(largeBytes, largeCopy);
    const std::optional<QVariant> largeRead = KeyedUnarchiver::unarchivedObject(largeBytes, allowNodes, &error);
    ASSERT_TRUE(largeRead.has_value()) << error.toStdString();
    const auto read = keyedObjectCast<STVTestNode>(*largeRead);
    ASSERT_TRUE(read && read->children.size() == 5000);
    EXPECT_EQ(read->children[4321]->name, QStringLiteral("large 4321"));
    EXPECT_EQ(read->children[4321]->ratio, 4321.5);
    EXPECT_EQ(read->children[4321]->selected, read->children[4320]);

    class Stranger : public KeyedCoding
    {
    public:
        QString archiveClassName() const override { return QStringLiteral("STVStranger"); }
        void encodeWithCoder(KeyedArchiver&) const override { }
    };
    auto failing = tree(2000, QStringLiteral("failing "));
    // The node encodes its children before its attributes, so 2000 of them have been dealt with
    // when the unregistered class is met. The failure thus leaves a well-filled archiver behind.
    failing->attributes = {
        {QStringLiteral("stranger"), QVariant::fromValue(KeyedObject(std::make_shared<Stranger>()))}};
    EXPECT_TRUE(KeyedArchiver::archivedDataWithRootObject(failing).isEmpty());

    auto nesting = std::make_shared<STVTestNesting>();
    nesting->name = QStringLiteral("outer");
    nesting->inner = small;
    const QByteArray nestingBytes = KeyedArchiver::archivedDataWithRootObject(nesting, &error);
    ASSERT_FALSE(nestingBytes.isEmpty()) << error.toStdString();
    // Read as a plain property list, since the registered decoder for the nesting class does not
    // restore its fields.
    const std::optional<QVariant> nestingRead = readBinaryPropertyList(nestingBytes);
    ASSERT_TRUE(nestingRead.has_value());
    const QVariantList objects = nestingRead->toMap().value(QStringLiteral("$objects")).toList();
    // The position of the root object is looked up in "$top" and not assumed; the size is checked
    // before it is used as an index.
    const PlistUID rootUid = PropertyList::toPlistUID(
        nestingRead->toMap().value(QStringLiteral("$top")).toMap().value(QStringLiteral("root")));
    ASSERT_LT(qsizetype(rootUid.value), objects.size());
    const QVariantMap outer = objects[rootUid.value].toMap();
    // The archive made inside the other must equal the one made on its own, so the outer
    // archiver's contents do not leak inwards.
    EXPECT_EQ(outer.value(QStringLiteral("inner")).toByteArray(), smallBytes);
    const PlistUID nameUid = PropertyList::toPlistUID(outer.value(QStringLiteral("name")));
    ASSERT_LT(qsizetype(nameUid.value), objects.size());
    // And the reverse: the name encoded before the inner archive was made is still found where the
    // outer one refers to it.
    EXPECT_EQ(objects[nameUid.value].toString(), QStringLiteral("outer"));

    // Repeated after the failure and the nesting, both must give the bytes they gave at first.
    EXPECT_EQ(KeyedArchiver::archivedDataWithRootObject(small), smallBytes);
    EXPECT_EQ(KeyedArchiver::archivedDataWithRootObject(large), largeBytes);
}

// Equal strings are found again by their written form, whatever its length or characters, and
// written once; strings that differ only late or in one character stay apart.
TEST_F(KeyedArchiverTest, EqualStringsOfEveryFormAreWrittenOnce)
{
    // 303 characters long, with the final "d" at index 302. The variant below replaces just that
    // one, so the two differ only in their last character.
    const QString longAscii = QString(300, u'x') + QStringLiteral("end");
    // Contains characters outside ASCII, which a binary property list stores as UTF-16 and not as
    // single bytes.
    const QString wide = QStringLiteral("Grüße aus Köln, ") + QString(20, QChar(0x4E2D));
    // "fifteen chars!!" has the 15 characters at which the length no longer fits into the marker
    // byte. Its neighbour ends in "!?", so the two have equal length and differ at the end.
    const QStringList strings{QString(),        QStringLiteral("a"), QStringLiteral("fifteen chars!!"),
                              longAscii,        wide,                QString(longAscii).replace(302, 1, u'D'),
                              wide + u'\u00E9', QStringLiteral("fifteen chars!?")};
    QVariantList values;
    // Eight different strings in three rounds make 24 values. The later rounds must find the
    // strings of the first one again.
    for (int round = 0; round < 3; ++round) {
        for (const QString& text : strings)
            values.append(text);
    }
    QString error;
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(QVariant(values), &error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    const std::optional<QVariant> read = KeyedUnarchiver::unarchivedObject(bytes, {}, &error);
    ASSERT_TRUE(read.has_value()) << error.toStdString();
    EXPECT_EQ(read->toList(), values);
    const QVariantList objects = readBinaryPropertyList(bytes)->toMap().value(QStringLiteral("$objects")).toList();
    // Counts in the raw table, because the decoded list would look the same if each string had
    // been written three times.
    for (const QString& text : strings)
        EXPECT_EQ(objects.count(QVariant(text)), 1) << text.toStdString();
}

TEST_F(KeyedArchiverTest, UnregisteredClassesAreNotArchived)
{
    // Local to this test and never registered, so the archiver has no class chain to write for it.
    class Stranger : public KeyedCoding
    {
    public:
        QString archiveClassName() const override { return QStringLiteral("STVStranger"); }
        void encodeWithCoder(KeyedArchiver&) const override {}
    };
    QString error;
    EXPECT_TRUE(KeyedArchiver::archivedDataWithRootObject(std::make_shared<Stranger>(), &error).isEmpty());
    // The message has to name the class, which tells the caller what is left to register.
    EXPECT_TRUE(error.contains(QLatin1String("STVStranger"))) << error.toStdString();
}

TEST(RectString, WritesAndReadsThePlatformForm)
{
    EXPECT_EQ(stringFromRect(QRectF(400, 300, 200, 300)), QStringLiteral("{{400, 300}, {200, 300}}"));
    EXPECT_EQ(rectFromString(u"{{5, 5}, {174, 96}}"), QRectF(5, 5, 174, 96));
    // Also accepts the form without blanks after the commas, with all 17 digits kept.
    EXPECT_EQ(rectFromString(u"{{146.33333333333337,728.33333333333337},{135.66666666666663,69.666666666666629}}"),
              QRectF(146.33333333333337, 728.33333333333337, 135.66666666666663, 69.666666666666629));
    // A missing number or anything after the last brace makes the whole text invalid; no part of
    // the rectangle is returned.
    EXPECT_FALSE(rectFromString(u"{{1, 2}, {3}}").has_value());
    EXPECT_FALSE(rectFromString(u"{{1, 2}, {3, 4}} trailing").has_value());
}

TEST(RectString, ReadsEveryNumberAsTheGeneralConversionDoes)
{
    // Plain numbers take a quicker way than the others; both must give the same values.
    const char* const numbers[] = {
        "0",  "-0", "7",  "-12.5", "0.10000000000000001", "1e-05", "2.5E+300", "123456789012345678901",
        "4.9406564584124654e-324", "1e400", "+3", ".5", "5.", "-", "1e", "1.2.3", "1e+", "--1", "00012.50",
    };
    for (const char* number : numbers) {
        SCOPED_TRACE(number);
        // Only x varies, so acceptance of the rectangle depends on this one number.
        const QString text = QStringLiteral("{{%1, 0}, {0, 0}}").arg(QLatin1String(number));
        bool ok = false;
        const double general = QString::fromLatin1(number).toDouble(&ok);
        const std::optional<QRectF> rect = rectFromString(text);
        // The rectangle must be accepted exactly when QString's conversion accepts the number and
        // the result is finite. An infinite value is refused even where the conversion itself
        // succeeds.
        ASSERT_EQ(rect.has_value(), ok && std::isfinite(general));
        if (rect) {
            EXPECT_EQ(rect->x(), general);
            // Needed for "-0": minus zero equals zero, so the comparison above would not notice a
            // lost sign.
            EXPECT_EQ(std::signbit(rect->x()), std::signbit(general));
        }
    }
}

TEST(RectString, WritesNumbersAsPrintfDoes)
{
    // Rectangles carry 17 significant digits and colour components 10, in printf's "%g" form.
    const double values[] = {0, -0.0, 0.5, 0.1, 1.0 / 3, 1e-05, 2.5e-7, 1e16, 1e21, 123456789012345678.0,
                             9999999999.5, 5e-324, -1234.5678, 72.0 / 25.4};
    for (const double value : values) {
        SCOPED_TRACE(value);
        char expected[64];
        std::snprintf(expected, sizeof expected, "{{%.17g, 1}, {2, 3}}", value);
        EXPECT_EQ(stringFromRect(QRectF(value, 1, 2, 3)), QString::fromLatin1(expected));
        std::snprintf(expected, sizeof expected, "%.10g 0.25 1", value);
        // The NUL is added by hand, as the conversion from a C string stops before it. The alpha
        // is 1 here and therefore not part of the text.
        EXPECT_EQ(PlatformColor::rgb(value, 0.25, 1).componentsArchiveText(), QByteArray(expected) + '\0');
    }
}

TEST(PlatformColor, ComponentTextHasTenDigitsAlphaOnlyWhenNotOneAndANul)
{
    EXPECT_EQ(PlatformColor::rgb(0.1568627451, 0.1647058824, 0.2117647059).componentsArchiveText(),
              QByteArray("0.1568627451 0.1647058824 0.2117647059\0", 39));
    // A grey colour has one component, so the second number is the alpha, written because it is
    // not 1.
    EXPECT_EQ(PlatformColor::white(0, 0.8000000119).componentsArchiveText(), QByteArray("0 0.8000000119\0", 15));
    EXPECT_EQ(PlatformColor::rgb(1.0 / 3, 0, 0).componentsArchiveText(), QByteArray("0.3333333333 0 0\0", 17));
    EXPECT_EQ(PlatformColor::parseComponentsArchiveText("0.5 0.25\0"), (QList<double>{0.5, 0.25}));
    // A comma is no decimal point here, whatever the user's locale, and the whole text is refused.
    EXPECT_FALSE(PlatformColor::parseComponentsArchiveText("0,5 1").has_value());
    // The colour space follows the QColor's own model: made from CMYK, it is not turned into RGB.
    EXPECT_EQ(PlatformColor::fromColor(QColor::fromCmykF(0, 1, 0, 0)).colorSpace(), PlatformColor::ColorSpace::DeviceCMYK);
}

TEST(PlatformFont, NamesAFontByFamilyAndStyleWithoutItsFoundry)
{
    // The blanks of the family are dropped, a foundry in square brackets goes with the blank
    // before it, and the style follows a hyphen. A regular font gets no suffix, so "DejaVu Sans"
    // gives "DejaVuSans" and its bold "DejaVuSans-Bold".
    const struct {
        const char* family;
        bool bold;
        const char* name;
    } rows[] = {
        {"DejaVu Sans", false, "DejaVuSans"},
        {"DejaVu Sans", true, "DejaVuSans-Bold"},
        {"Nimbus Sans [urw]", true, "NimbusSans-Bold"},
    };
    for (const auto& row : rows) {
        QFont font(QString::fromLatin1(row.family), 12);
        font.setBold(row.bold);
        EXPECT_EQ(PlatformFont::fromFont(font).name(), QString::fromLatin1(row.name)) << row.family;
    }
}
