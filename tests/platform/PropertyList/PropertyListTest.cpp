/*
 * Checks that the property list code keeps both a value and its type when QVariant trees are
 * written and read in the binary and XML forms. Three kinds of evidence are combined: round trips
 * through the project's own writer and reader, exchange of files with Python as an independent
 * implementation, and inputs assembled by hand for layouts that need exact bytes. Refusals are
 * tested too, usually expecting an empty result together with a non-empty error text. The tests
 * share no state; those that exchange files each use their own temporary folder, and the small
 * helpers build values or move bytes to and from disk.
 */
#include "PropertyList/PropertyList.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QPointF>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Wraps the number in PlistUID so that the variant has a type of its own; a plain integer with the
// same value would not compare as the same kind of object.
QVariant uid(quint32 value)
{
    return QVariant::fromValue(PlistUID{value});
}

// The time specification is fixed to UTC so that expected dates do not shift with the time zone of
// the machine running the tests.
QDateTime utc(int year, int month, int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

// Python's plistlib, run on a file through tests/data/platform/plist/plist_tool.py.
QString runPlistTool(const QString& mode, const QString& path)
{
    // If the wait below times out, the destructor of this local kills the process that is still
    // running, so no interpreter outlives the call.
    QProcess python;
    python.start(QStringLiteral("python3"), {TestSupport::dataPath(QStringLiteral("platform/plist/plist_tool.py")), mode, path});
    // The wait also returns false when python3 cannot be started. ADD_FAILURE is used because the
    // fatal ASSERT macros only work in functions returning void; the test is marked as failed but
    // the caller goes on with an empty string.
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        ADD_FAILURE() << "plist_tool.py " << mode.toStdString() << " failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    // Trimming removes the line end of the printed output, so callers can compare the whole text
    // exactly.
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// The function returns a value, so it can only use the non-fatal EXPECT. A file that does not open
// marks the test as failed and still yields an empty array to the caller.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A failed ASSERT here leaves only this helper, not the test that called it. The file is flushed
// and closed when the local QFile is destroyed on return, so a process started afterwards sees all
// the bytes.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One row of the round-trip tables, used for both the binary and the XML form. The name goes into
// SCOPED_TRACE, since every row fails on the same source line and could not be told apart
// otherwise.
struct RoundTripCase {
    const char* name;
    QVariant value;
};

} // namespace

TEST(PropertyList, EveryTypeRoundTripsThroughAFreshReaderWithItsType)
{
    // The rows sit where the encoding changes. Integers need one byte up to 255, two from 256,
    // four from 65536 and eight from 2^32. A count above 14 no longer fits the low half of the
    // marker byte, hence the 26 letters, and 70000 bytes need a count wider than two bytes. The
    // musical symbol lies outside the basic plane and takes a surrogate pair in UTF-16. Dates are
    // stored relative to 2001-01-01, so the one from 1582 is negative.
    const RoundTripCase cases[] = {
        {"ascii string", QStringLiteral("EAN13")},
        {"empty string", QString()},
        {"UTF-16 string", QStringLiteral("Grüße € 𝄞")},
        {"string longer than the short count", QStringLiteral("abcdefghijklmnopqrstuvwxyz")},
        {"data", QByteArray("\x00\xff\x10", 3)},
        {"long data", QByteArray(70000, 'x')},
        {"zero", QVariant(qint64(0))},
        {"one byte boundary", QVariant(qint64(255))},
        {"two bytes", QVariant(qint64(256))},
        {"four bytes", QVariant(qint64(65536))},
        {"eight bytes", QVariant(qint64(1) << 32)},
        {"negative", QVariant(qint64(-1))},
        {"minimum", QVariant(std::numeric_limits<qint64>::min())},
        {"maximum", QVariant(std::numeric_limits<qint64>::max())},
        {"unsigned above the signed range", QVariant(std::numeric_limits<quint64>::max())},
        {"double", QVariant(0.1)},
        {"float", QVariant(0.1f)},
        {"true", QVariant(true)},
        {"false", QVariant(false)},
        {"date", QVariant(utc(2017, 2, 23, 6, 15, 58, 684))},
        {"date before the reference date", QVariant(utc(1582, 10, 15, 0, 0, 0))},
        {"UID", uid(0)},
        {"wide UID", uid(70000)},
        {"empty array", QVariantList()},
        {"empty dictionary", QVariantMap()},
        {"nested", QVariantMap{{QStringLiteral("list"), QVariantList{qint64(1), QVariantList{QStringLiteral("a"), uid(3)}}},
                               {QStringLiteral("map"), QVariantMap{{QStringLiteral("k"), 2.5f}}}}},
    };
    for (const RoundTripCase& example : cases) {
        SCOPED_TRACE(example.name);
        QString error;
        const QByteArray bytes = writeBinaryPropertyList(example.value, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(bytes.startsWith("bplist00"));
        const std::optional<QVariant> read = readBinaryPropertyList(bytes, &error);
        ASSERT_TRUE(read.has_value()) << error.toStdString();
        // The type is compared on its own because QVariant equality converts between numeric
        // types: an integer 1 equals a double 1.0, so the next check alone would miss a changed
        // type.
        EXPECT_EQ(read->metaType(), example.value.metaType());
        EXPECT_EQ(*read, example.value);
    }
}

// The reader hands integers back as qint64 when they fit, so the narrower int and uint of the
// input are not restored: int(-7) must keep its sign and uint(7) comes back as a signed 7.
TEST(PropertyList, IntAndUnsignedValuesAreWrittenAsIntegers)
{
    const std::optional<QVariant> read = readBinaryPropertyList(writeBinaryPropertyList(QVariantList{int(-7), uint(7)}));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->toList(), (QVariantList{qint64(-7), qint64(7)}));
}

TEST(PropertyList, EqualStringsAreStoredOnce)
{
    const QString word = QStringLiteral("a string that repeats");
    const QByteArray once = writeBinaryPropertyList(QVariantList{word});
    const QByteArray thrice = writeBinaryPropertyList(QVariantList{word, word, word});
    // The word is plain ASCII, which is stored with one byte per character, so its Latin-1 bytes
    // can be searched for directly in the output.
    EXPECT_EQ(thrice.count(word.toLatin1()), 1);
    // Two more array elements should cost only two more object references. The limit of 10 bytes
    // is below the 21 characters of the word, so even one additional copy would exceed it.
    EXPECT_LT(thrice.size() - once.size(), 10);
}

// Thousands of distinct numbers (the dates of a large document), each written twice: each kind
// and value is stored once and every reference finds its own.
TEST(PropertyList, ManyDistinctNumbersAreEachStoredOnce)
{
    constexpr int distinct = 3000;
    QVariantList values;
    for (int round = 0; round < 2; ++round) {
        for (int index = 0; index < distinct; ++index) {
            // The three series cannot collide: the integers are multiples of 1000003, the doubles
            // end in .5 and the floats in .25. The second round repeats exactly the same values
            // and must add references but no objects.
            values.append(qint64(index) * 1000003);
            values.append(double(index) + 0.5);
            values.append(float(index) + 0.25f);
        }
    }
    values.append(true);
    values.append(quint64(7)); // the same integer as the next
    values.append(qint64(7));
    const QByteArray bytes = writeBinaryPropertyList(values);
    const std::optional<QVariant> read = readBinaryPropertyList(bytes);
    ASSERT_TRUE(read.has_value());
    QVariantList expected = values;
    // The second to last entry went in as quint64(7). It shares its object with the signed 7 after
    // it, so both are expected back as qint64.
    expected[expected.size() - 2] = qint64(7);
    EXPECT_EQ(read->toList(), expected);
    // The object count of the trailer: the array, three numbers per index, true and one 7.
    quint64 objectCount = 0;
    // The trailer is the last 32 bytes: six unused, two size bytes, then three big-endian 8-byte
    // numbers, the first being the object count. It therefore starts 24 bytes before the end.
    for (int index = 0; index < 8; ++index)
        objectCount = (objectCount << 8) | quint8(bytes.at(bytes.size() - 24 + index));
    // With 3000 distinct indexes this is 1 + 9000 + 2 = 9003, although the array itself has 18003
    // elements.
    EXPECT_EQ(objectCount, quint64(1 + 3 * distinct + 2));
}

// The point sits inside a list, so the refusal of a nested element has to reach the top call,
// which returns no bytes at all rather than a partial list.
TEST(PropertyList, ValuesOutsideThePropertyListTypesAreRefused)
{
    QString error;
    EXPECT_TRUE(writeBinaryPropertyList(QVariantList{QVariant::fromValue(QPointF(1, 2))}, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(PropertyList, PythonReadsWhatWeWrite)
{
    const QVariantMap sample{
        {QStringLiteral("negative"), qint64(-42)},
        {QStringLiteral("minimum"), std::numeric_limits<qint64>::min()},
        {QStringLiteral("unsigned"), std::numeric_limits<quint64>::max()},
        {QStringLiteral("single"), 0.1f},
        {QStringLiteral("double"), -2.5},
        {QStringLiteral("uid"), uid(300)},
        {QStringLiteral("text"), QStringLiteral("Grüße")},
        {QStringLiteral("bytes"), QByteArray("\x00\xff", 2)},
        {QStringLiteral("when"), utc(2001, 1, 2, 0, 0, 0)},
        {QStringLiteral("nested"), QVariantList{QVariantList{true, QVariantMap{{QStringLiteral("deep"), false}}}, QVariantMap()}},
    };
    // The folder and its contents are deleted when this object is destroyed, so it has to live
    // until the tool has finished reading the path.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ours.bplist"));
    // The dump compared below puts a letter before most values to show the type Python saw, such
    // as i for integers, r for reals, h for bytes as hex and u for UIDs. A value that arrives with
    // the wrong type therefore changes the text. Non-ASCII characters appear as escapes, so ü
    // reads as \xfc.
    writeFile(path, writeBinaryPropertyList(sample));
    // A 4-byte real reads in Python as the double nearest to the float 0.1.
    EXPECT_EQ(runPlistTool(QStringLiteral("dump"), path),
              QStringLiteral("{bytes:h00ff,double:r-2.5,minimum:i-9223372036854775808,negative:i-42,"
                             "nested:[[true,{deep:false}],{}],single:r0.10000000149011612,text:sGr\\xfc\\xdfe,"
                             "uid:u300,unsigned:i18446744073709551615,when:d2001-01-02T00:00:00}"));
}

TEST(PropertyList, WeReadWhatPythonWrites)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("python.bplist"));
    // The printed text is not needed, because this mode leaves its result in the file at the path.
    // A failing tool is already reported inside the helper.
    runPlistTool(QStringLiteral("write"), path);
    QString error;
    const std::optional<QVariant> read = readBinaryPropertyList(readFile(path), &error);
    ASSERT_TRUE(read.has_value()) << error.toStdString();
    const QVariantMap map = read->toMap();
    // A key missing from the map yields an invalid QVariant, which differs from each expected
    // value, so no separate check for presence is needed.
    EXPECT_EQ(map.value(QStringLiteral("negative")), QVariant(qint64(-42)));
    EXPECT_EQ(map.value(QStringLiteral("minimum")), QVariant(std::numeric_limits<qint64>::min()));
    EXPECT_EQ(map.value(QStringLiteral("maximum")), QVariant(std::numeric_limits<qint64>::max()));
    EXPECT_EQ(map.value(QStringLiteral("unsigned")), QVariant(std::numeric_limits<quint64>::max()));
    EXPECT_EQ(map.value(QStringLiteral("wide")), QVariant(qint64(1) << 40));
    EXPECT_EQ(map.value(QStringLiteral("real")), QVariant(-2.5));
    EXPECT_EQ(map.value(QStringLiteral("flag")), QVariant(false));
    EXPECT_EQ(map.value(QStringLiteral("text")), QVariant(QStringLiteral("Grüße €")));
    EXPECT_EQ(map.value(QStringLiteral("bytes")), QVariant(QByteArray("\x00\xff\x10", 3)));
    EXPECT_EQ(map.value(QStringLiteral("when")), QVariant(utc(1999, 12, 31, 23, 59, 30)));
    EXPECT_EQ(map.value(QStringLiteral("uid")), uid(300));
    const QVariantList nested = map.value(QStringLiteral("nested")).toList();
    // This has to be fatal, because the lines below index the list without checking its length.
    ASSERT_EQ(nested.size(), 3);
    EXPECT_EQ(nested[0], (QVariantList{qint64(1), QVariantList{qint64(2), QVariantMap{{QStringLiteral("deep"), true}}}}));
    EXPECT_EQ(nested[1], QVariantMap());
    EXPECT_EQ(nested[2], QVariantList());
}

TEST(PropertyList, AFourByteRealWrittenByHandReadsAsAFloat)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("float.bplist"));
    runPlistTool(QStringLiteral("float"), path);
    const std::optional<QVariant> read = readBinaryPropertyList(readFile(path));
    ASSERT_TRUE(read.has_value());
    // The type check carries the test: toFloat would also turn a double 0.1 into 0.1f, so the
    // value alone could not show that the four-byte width was kept.
    EXPECT_EQ(read->metaType(), QMetaType::fromType<float>());
    EXPECT_EQ(read->toFloat(), 0.1f);
}

// The offset table follows from the object sizes: the dictionary starts at 8 and takes 7 bytes,
// the keys are at 15 and 17, the integers at 19, 21 and 23, and the table itself at 25 (0x19). The
// key literals are split because a hex escape takes in every hex digit after it, and both "a" and
// "b" are hex digits.
TEST(PropertyList, ADictionaryWithKeysOutOfOrderOrTwiceKeepsTheLastValueOfEach)
{
    // {"b": 1, "a": 2, "b": 3} by hand: the dictionary, the keys "b" and "a", the integers 1 to 3,
    // then the offset table and the trailer (one-byte offsets and references, six objects).
    const QByteArray bytes = QByteArray("bplist00", 8)
        + QByteArray("\xD3\x01\x02\x01\x03\x04\x05", 7) + QByteArray("\x51" "b\x51" "a", 4)
        + QByteArray("\x10\x01\x10\x02\x10\x03", 6) + QByteArray("\x08\x0F\x11\x13\x15\x17", 6)
        + QByteArray(6, '\0') + QByteArray("\x01\x01", 2) + QByteArray(7, '\0') + QByteArray(1, '\x06')
        + QByteArray(8, '\0') + QByteArray(7, '\0') + QByteArray(1, '\x19');
    QString error;
    const std::optional<QVariant> read = readBinaryPropertyList(bytes, &error);
    ASSERT_TRUE(read.has_value()) << error.toStdString();
    // The reference to "b" occurs twice, first paired with 1 and then with 3, so the later pair
    // must replace the earlier one.
    EXPECT_EQ(read->toMap(), (QVariantMap{{"a", qint64(2)}, {"b", qint64(3)}}));
}

TEST(PropertyList, DamagedFilesAreRefusedWithAnError)
{
    const QDir corpus(TestSupport::dataPath(QStringLiteral("platform/plist-damaged")));
    const QStringList files = corpus.entryList(QDir::Files);
    // Without this check a missing or empty folder would make the loop run zero times and the test
    // pass without having tried anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QString error;
        // The bytes are tried whole first and then cut to lengths 0, 7, 14 and so on. The cuts are
        // views on the same buffer, with no copy and no terminator at the cut, so the reader has
        // to go by the length of the view.
        const QByteArray bytes = readFile(corpus.filePath(file));
        EXPECT_FALSE(readBinaryPropertyList(bytes, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
        // Every shorter prefix is refused as well, never read past its end.
        for (qsizetype length = 0; length < bytes.size(); length += 7)
            EXPECT_FALSE(readBinaryPropertyList(QByteArrayView(bytes.constData(), length)).has_value());
    }
}

// The array at offset 8 has the marker A2 and refers to object 1 twice. The string is at 11 and
// the offset table at 13, which the trailer gives as 0d. A reader that refused every object it had
// already met would fail here; only an object that contains itself is a cycle.
TEST(PropertyList, SharedObjectsAreNotCycles)
{
    // Hand-assembled: an array holding the same string twice, which is sharing, not a cycle.
    const QByteArray bytes = QByteArray::fromHex("62706c6973743030" "a20101" "5161" "080b" "00000000000001010000000000000002"
                                                 "0000000000000000000000000000000d");
    QString error;
    const std::optional<QVariant> read = readBinaryPropertyList(bytes, &error);
    ASSERT_TRUE(read.has_value()) << error.toStdString();
    EXPECT_EQ(read->toList(), (QVariantList{QStringLiteral("a"), QStringLiteral("a")}));
}

// Arrays each holding the one before, all listed in the top array: each is first met just below
// the top, yet the last one nests as deep as there are arrays.
TEST(PropertyList, SharedContainersNestingTooDeepAreRefused)
{
    // The two sizes are meant to lie on either side of the nesting limit. The larger one also
    // needs three-byte references, since 200000 does not fit in two bytes.
    for (const int arrays : {100, 200000}) {
        SCOPED_TRACE(arrays);
        // Object 0 is the top array, object 1 an empty array, object j the array holding j - 1.
        const int refSize = 3;
        // Appends the lowest size bytes of the value, highest first: 0x0102 with size 3 becomes 00
        // 01 02.
        const auto bigEndian = [](QByteArray& bytes, quint64 value, int size) {
            for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
                bytes.append(char((value >> shift) & 0xFF));
        };
        QByteArray bytes("bplist00");
        std::vector<quint64> offsets;
        // Offsets are recorded just before each object is appended, so their position in the
        // vector is the object number. For 100 arrays the top array starts at 8, the empty one at
        // 314, the next at 315, and the offset table at 711.
        offsets.push_back(quint64(bytes.size()));
        // The low half F says that the count does not fit in the marker and follows as an integer
        // object; 0x12 introduces an integer of four bytes.
        bytes.append(char(0xAF));
        bytes.append(char(0x12));
        bigEndian(bytes, quint64(arrays), 4);
        for (int j = 1; j <= arrays; ++j)
            bigEndian(bytes, quint64(j), refSize);
        offsets.push_back(quint64(bytes.size()));
        bytes.append(char(0xA0));
        for (int j = 2; j <= arrays; ++j) {
            offsets.push_back(quint64(bytes.size()));
            // The marker means an array of one element, and its single reference points to the
            // object written just before. Each array thus nests one level deeper than its
            // predecessor.
            bytes.append(char(0xA1));
            bigEndian(bytes, quint64(j - 1), refSize);
        }
        const quint64 offsetTable = quint64(bytes.size());
        for (const quint64 offset : offsets)
            bigEndian(bytes, offset, 4);
        // The trailer in its fixed order: six unused bytes, the width of an offset, the width of a
        // reference, the number of objects, the top object and the position of the offset table.
        bytes.append(QByteArray(6, '\0'));
        bytes.append(char(4));
        bytes.append(char(refSize));
        bigEndian(bytes, offsets.size(), 8);
        bigEndian(bytes, 0, 8);
        bigEndian(bytes, offsetTable, 8);

        QString error;
        const std::optional<QVariant> read = readBinaryPropertyList(bytes, &error);
        // The expected outcome is taken from the limit itself, so the test follows a changed
        // constant instead of repeating its value.
        if (arrays <= PropertyList::maximumNestingDepth) {
            ASSERT_TRUE(read.has_value()) << error.toStdString();
            EXPECT_EQ(read->toList().size(), arrays);
        } else {
            EXPECT_FALSE(read.has_value());
            // Matching the text shows that the refusal is about depth; a mistake in the bytes
            // assembled above would be refused with a different message.
            EXPECT_TRUE(error.contains(QStringLiteral("nested deeper"))) << error.toStdString();
        }
    }
}

TEST(PropertyList, ReadsTheXmlForm)
{
    // The data element has line breaks and indentation around its base64 text, which the reader
    // must skip: AAEC decodes to the bytes 0, 1 and 2. The dictionary whose only key is CF$UID is
    // the XML spelling of a UID and must come back as that type, not as a map.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>text</key><string>a &amp; b</string>
    <key>negative</key><integer>-12</integer>
    <key>real</key><real>2.5</real>
    <key>yes</key><true/>
    <key>data</key><data>
    AAEC
    </data>
    <key>when</key><date>2001-01-01T00:00:00Z</date>
    <key>ref</key><dict><key>CF$UID</key><integer>7</integer></dict>
    <key>list</key><array><string>x</string><array/></array>
</dict>
</plist>)";
    QString error;
    const std::optional<QVariant> read = readPropertyList(xml, &error);
    ASSERT_TRUE(read.has_value()) << error.toStdString();
    const QVariantMap map = read->toMap();
    EXPECT_EQ(map.value(QStringLiteral("text")), QVariant(QStringLiteral("a & b")));
    EXPECT_EQ(map.value(QStringLiteral("negative")), QVariant(qint64(-12)));
    EXPECT_EQ(map.value(QStringLiteral("real")), QVariant(2.5));
    EXPECT_EQ(map.value(QStringLiteral("yes")), QVariant(true));
    EXPECT_EQ(map.value(QStringLiteral("data")), QVariant(QByteArray("\x00\x01\x02", 3)));
    EXPECT_EQ(map.value(QStringLiteral("when")), QVariant(utc(2001, 1, 1, 0, 0, 0)));
    EXPECT_EQ(map.value(QStringLiteral("ref")), uid(7));
    EXPECT_EQ(map.value(QStringLiteral("list")), (QVariantList{QStringLiteral("x"), QVariantList()}));
}

TEST(PropertyList, DamagedXmlIsRefused)
{
    // Each text breaks one rule: a key without a value, characters after a number, invalid base64,
    // a closing tag that does not match, an unknown element, and input without any markup.
    const char* damaged[] = {
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><data>!!!</data></plist>",
        "<plist><array><string>open</array></plist>",
        "<plist><unknown/></plist>",
        "not xml at all",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        QString error;
        EXPECT_FALSE(readXmlPropertyList(QByteArrayView(text), &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
    // Ten thousand arrays are opened and none is closed. The reader has to come back with a
    // refusal instead of exhausting the stack on the way down.
    QByteArray deep = "<plist>";
    for (int i = 0; i < 10000; ++i)
        deep += "<array>";
    EXPECT_FALSE(readXmlPropertyList(deep).has_value());
}

TEST(PropertyList, XmlFormRoundTripsThroughTheReader)
{
    // There is no float row, because XML has a single real element and reals come back as double;
    // the date has no milliseconds, as the XML form holds whole seconds. The carriage return must
    // be written as a character reference, since XML parsers turn a raw one into a line feed. The
    // whole double -3.0 must not return as an integer.
    const RoundTripCase cases[] = {
        {"markup characters", QStringLiteral("a < b && c > \"d\"")},
        {"UTF-16 string", QStringLiteral("Grüße € 𝄞")},
        {"tab, line feed and carriage return", QStringLiteral("a\tb\nc\r")},
        {"empty string", QString()},
        {"data over several base64 lines", QByteArray(200, '\x9c')},
        {"empty data", QByteArray()},
        {"minimum", QVariant(std::numeric_limits<qint64>::min())},
        {"unsigned above the signed range", QVariant(std::numeric_limits<quint64>::max())},
        {"double", QVariant(0.1)},
        {"whole double", QVariant(-3.0)},
        {"huge double", QVariant(1e300)},
        {"true", QVariant(true)},
        {"date", QVariant(utc(2017, 2, 23, 6, 15, 58))},
        {"UID", uid(70000)},
        {"empty array", QVariantList()},
        {"nested", QVariantMap{{QStringLiteral("list"), QVariantList{qint64(1), QVariantList{QStringLiteral("a"), false}}},
                               {QStringLiteral("map"), QVariantMap{{QStringLiteral("k"), QVariantMap()}}}}},
    };
    for (const RoundTripCase& example : cases) {
        SCOPED_TRACE(example.name);
        QString error;
        const QByteArray bytes = writeXmlPropertyList(example.value, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const std::optional<QVariant> read = readXmlPropertyList(bytes, &error);
        ASSERT_TRUE(read.has_value()) << error.toStdString() << bytes.toStdString();
        EXPECT_EQ(read->metaType(), example.value.metaType());
        EXPECT_EQ(*read, example.value);
    }
}

TEST(PropertyList, PythonReadsOurXml)
{
    const QVariantMap sample{
        {QStringLiteral("minimum"), std::numeric_limits<qint64>::min()},
        {QStringLiteral("single"), 0.1f},
        {QStringLiteral("double"), -2.5},
        {QStringLiteral("text"), QStringLiteral("<Grüße & co>")},
        {QStringLiteral("bytes"), QByteArray("\x00\xff", 2)},
        {QStringLiteral("when"), utc(2001, 1, 2, 0, 0, 0)},
        {QStringLiteral("nested"), QVariantList{QVariantList{true, QVariantMap{{QStringLiteral("deep"), false}}}, QVariantMap()}},
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ours.plist"));
    const QByteArray xml = writeXmlPropertyList(sample);
    // The declaration and document type are compared as exact text because the Python dump below
    // shows only the parsed values and would not reveal a change in the header.
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\""));
    writeFile(path, xml);
    EXPECT_EQ(runPlistTool(QStringLiteral("dump"), path),
              QStringLiteral("{bytes:h00ff,double:r-2.5,minimum:i-9223372036854775808,nested:[[true,{deep:false}],{}],"
                             "single:r0.10000000149011612,text:s<Gr\\xfc\\xdfe & co>,when:d2001-01-02T00:00:00}"));
}

TEST(PropertyList, XmlWriterRefusesWhatXmlCannotCarry)
{
    // XML 1.0 does not allow the control characters U+0007 and U+0001, not even as character
    // references. In the last row the value 1 is acceptable, so the refusal has to come from
    // checking the key.
    const QVariant refused[] = {
        QVariantList{QVariant::fromValue(QPointF(1, 2))},
        QVariantMap{{QStringLiteral("bell"), QStringLiteral("ring\aring")}},
        QVariantMap{{QStringLiteral("key\x01"), 1}},
    };
    for (const QVariant& value : refused) {
        QString error;
        EXPECT_TRUE(writeXmlPropertyList(value, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
}
