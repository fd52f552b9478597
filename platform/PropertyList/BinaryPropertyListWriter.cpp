/*
 * Turns a tree of QVariant values into the bytes of a binary property list. Adding a value appends
 * an entry to m_objects and answers its index, the reference by which containers name it; scalar
 * bytes gather in m_scalarBytes and the references held by containers in m_refs. Lookup tables let
 * a repeated number, string or UID answer the reference it already has. A container is added first
 * and given its references afterwards, and data() then measures and writes header, objects, offset
 * table and trailer. An error is remembered, and data() answers an empty array until clear()
 * forgets it.
 */
#include "PropertyList/BinaryPropertyListWriter.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Marks an entry of the dense UID table that has no object yet; 0 cannot serve, because it is the
// reference of the first object.
constexpr quint32 noUidRef = std::numeric_limits<quint32>::max();

// Fills from the last byte backwards, so 300 in 2 bytes becomes 01 2C. Bytes of the value above
// size are dropped without notice: the caller picks a size that holds it.
void storeBigEndian(char* bytes, quint64 value, int size)
{
    for (int index = size - 1; index >= 0; --index) {
        bytes[index] = char(value & 0xFF);
        value >>= 8;
    }
}

void appendBigEndian(QByteArray* out, quint64 value, int size)
{
    // Limits size to 8, the width of the value itself.
    char bytes[8];
    storeBigEndian(bytes, value, size);
    out->append(bytes, size);
}

// The answer can be any width from 1 to 8, not just a power of two: 255 gives 1, 256 gives 2 and
// 70000 gives 3. That suits references and offsets, whose widths the trailer states in bytes.
int bytesNeeded(quint64 value)
{
    int size = 1;
    // The test of size comes first because shifting a 64-bit value by 64 bits is undefined.
    while (size < 8 && (value >> (size * 8)) != 0)
        ++size;
    return size;
}

// The bytes of the integer that follows the marker of a container or string of 15 elements or more.
int countSize(qint64 count)
{
    // Only 1, 2, 4 and 8 are possible, since the integer marker holds the width as a power of two.
    return count < (1 << 8) ? 1 : count < (1 << 16) ? 2 : count < (qint64(1) << 32) ? 4 : 8;
}

// The marker of a container or string of count elements, with the count that follows it when it
// does not fit the marker; answers the end of what was written.
char* storeMarkerWithCount(char* out, quint8 high, qint64 count)
{
    if (count < 15) {
        *out++ = char((high << 4) | count);
        return out;
    }
    *out++ = char((high << 4) | 0x0F);
    // The low half of the marker is now 15, which says that an integer object with the count
    // follows. An array of 300 elements starts AF 11 01 2C: the low half of 11 is the exponent 1,
    // for 2 bytes.
    const int size = countSize(count);
    *out++ = char(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3));
    storeBigEndian(out, quint64(count), size);
    return out + size;
}

// Must agree with what storeMarkerWithCount writes, because data() sizes its buffer with this and
// then writes with the other. For 300 elements both come to 4 bytes.
int markerSize(qint64 count)
{
    return count < 15 ? 1 : 2 + countSize(count);
}

void appendMarkerWithCount(QByteArray* out, quint8 high, qint64 count)
{
    // The longest case is the marker, the integer marker and a count of 8 bytes.
    char bytes[10];
    out->append(bytes, storeMarkerWithCount(bytes, high, count) - bytes);
}

// The complete encoding of a number, a date or a boolean: at most a marker and 16 bytes.
struct ScalarEncoding
{
    char bytes[17];
    int size = 0;

    void append(char byte) { bytes[size++] = byte; }
    void appendBigEndian(quint64 value, int count)
    {
        storeBigEndian(bytes + size, value, count);
        size += count;
    }
};

// The shorter forms are unsigned, so 200 is 10 C8 and needs no second byte to stay positive. A
// negative value needs the 8-byte form: -1 is 13 followed by eight FF bytes.
ScalarEncoding encodedInteger(qint64 value)
{
    ScalarEncoding out;
    // Non-negative values take the smallest of 1, 2 or 4 unsigned bytes; everything else 8 signed bytes.
    if (value < 0 || value >= (qint64(1) << 32)) {
        out.append(char(0x13));
        out.appendBigEndian(quint64(value), 8);
    } else if (value < (1 << 8)) {
        out.append(char(0x10));
        out.appendBigEndian(quint64(value), 1);
    } else if (value < (1 << 16)) {
        out.append(char(0x11));
        out.appendBigEndian(quint64(value), 2);
    } else {
        out.append(char(0x12));
        out.appendBigEndian(quint64(value), 4);
    }
    return out;
}

ScalarEncoding encodedUnsigned(quint64 value)
{
    if (value <= quint64(std::numeric_limits<qint64>::max()))
        return encodedInteger(qint64(value));
    // Above the signed 64-bit range the platform writes a 16-byte signed integer.
    ScalarEncoding out;
    out.append(char(0x14));
    // The upper half is zero, so the 16-byte signed number stays positive even though the top bit
    // of the lower half is set.
    out.appendBigEndian(0, 8);
    out.appendBigEndian(value, 8);
    return out;
}

// Takes the bit pattern of a floating-point number, not its value. The marker and size have to
// match: 4 bytes for 0x22, 8 for 0x23 and for the dates of 0x33.
ScalarEncoding encodedReal(char marker, quint64 bits, int size)
{
    ScalarEncoding out;
    out.append(marker);
    out.appendBigEndian(bits, size);
    return out;
}

// Where a number is first looked for in a table of 2^tableBits slots.
size_t numberSlot(quint8 kind, quint64 bits, int tableBits)
{
    // The slot is taken from the top bits of the product, so tableBits must lie between 1 and 64.
    // Mixing in the kind sets apart numbers of different kinds that share the same bits, such as
    // the integer 1 and true.
    return size_t(((bits ^ (quint64(kind) << 56)) * 0x9E3779B97F4A7C15ull) >> (64 - tableBits));
}

void appendEncodedString(QByteArray* out, const QString& text)
{
    // One character above 0x7F puts the whole string into the two-byte form.
    bool isAscii = true;
    for (QChar c : text) {
        if (c.unicode() > 0x7F) {
            isAscii = false;
            break;
        }
    }
    if (isAscii) {
        // For ASCII the count is both characters and bytes: "abc" becomes 53 61 62 63.
        appendMarkerWithCount(out, 0x5, text.size());
        const qsizetype start = out->size();
        out->resize(start + text.size());
        // The pointer is taken after the resize, which may move the array.
        char* bytes = out->data() + start;
        for (qsizetype index = 0; index < text.size(); ++index)
            bytes[index] = char(text.at(index).unicode());
    } else {
        // The count is in UTF-16 units, not bytes, so a character outside the basic plane counts
        // as two. The single letter é becomes 61 00 E9.
        appendMarkerWithCount(out, 0x6, text.size());
        for (QChar c : text)
            appendBigEndian(out, c.unicode(), 2);
    }
}

// Where the characters of an encoded string object begin, how many there are, and whether they
// are one byte each (ASCII) or two (UTF-16, big-endian).
struct EncodedString
{
    qsizetype start = 0;
    qsizetype count = 0;
    bool isAscii = true;
};

// Reads back the marker that storeMarkerWithCount wrote. The caller must pass the start of a
// complete string object, as only the marker tells how long it is.
EncodedString parseEncodedString(const char* bytes)
{
    EncodedString parsed;
    parsed.isAscii = (quint8(bytes[0]) >> 4) == 0x5;
    parsed.count = quint8(bytes[0]) & 0x0F;
    parsed.start = 1;
    if (parsed.count == 0x0F) {
        // The low half of the integer marker is the exponent of its width: 5F 10 14 gives a width
        // of 1, a count of 20 and characters from byte 3 on.
        const int size = 1 << (quint8(bytes[1]) & 0x0F);
        parsed.count = 0;
        for (int index = 0; index < size; ++index)
            parsed.count = (parsed.count << 8) | quint8(bytes[2 + index]);
        parsed.start = 2 + size;
    }
    return parsed;
}

} // namespace

// Keeps the first message, since later errors may only follow from it. The result is false so that
// a caller can fail and return in one statement.
bool BinaryPropertyListWriter::fail(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
    return false;
}

// Registers the bytes from start to the end of m_scalarBytes as one object, so they must have been
// appended just before, with nothing else after them.
quint32 BinaryPropertyListWriter::addScalarObject(qsizetype start)
{
    const qsizetype size = m_scalarBytes.size() - start;
    // A value of 1 GiB, or 4 GiB of values: no document comes near them.
    if (size > qsizetype(Object::sizeLimit) || start > qsizetype(std::numeric_limits<quint32>::max()))
        fail(QStringLiteral("a value is too large for a property list"));
    // An object is added even after a failure, so the reference answered still names an entry; the
    // recorded error keeps data() from writing it. The mask keeps the size out of the top two
    // bits, where addContainer puts the kind of container.
    m_objects.push_back(Object{quint32(start), quint32(size) & Object::sizeLimit});
    return quint32(m_objects.size() - 1);
}

// Shared by dates, data and the largest unsigned integers. The encoding begins with its marker, so
// equal contents of different types do not meet in the table.
quint32 BinaryPropertyListWriter::addScalar(QByteArrayView encoding)
{
    // Most numbers repeat; looking one up copies nothing.
    const auto found = m_scalarRefs.constFind(QByteArray::fromRawData(encoding.data(), encoding.size()));
    if (found != m_scalarRefs.constEnd())
        return found.value();
    const qsizetype start = m_scalarBytes.size();
    m_scalarBytes.append(encoding);
    const quint32 ref = addScalarObject(start);
    // The key is a copy of its own, because the encoding may lie in a local buffer or in
    // m_encoding, which the next data value overwrites.
    m_scalarRefs.insert(encoding.toByteArray(), ref);
    return ref;
}

// Looks the text up before encoding it, so a repeated dictionary key costs one hash lookup and
// adds no bytes.
quint32 BinaryPropertyListWriter::addString(const QString& text)
{
    const auto found = m_stringRefs.constFind(text);
    if (found != m_stringRefs.constEnd())
        return found.value();
    const qsizetype start = m_scalarBytes.size();
    appendEncodedString(&m_scalarBytes, text);
    const quint32 ref = addScalarObject(start);
    m_stringRefs.insert(text, ref);
    return ref;
}

// Neither searches nor fills m_stringRefs: calling it twice with the same bytes makes two objects.
// A caller that wants one object must keep the reference itself.
quint32 BinaryPropertyListWriter::addEncodedString(QByteArrayView encoding)
{
    const qsizetype start = m_scalarBytes.size();
    m_scalarBytes.append(encoding);
    return addScalarObject(start);
}

void BinaryPropertyListWriter::encodeString(QByteArray* out, const QString& text)
{
    appendEncodedString(out, text);
}

// Compares unit by unit without building a QString. The differing counts are ruled out first,
// which also keeps the loop inside text.
bool BinaryPropertyListWriter::encodedStringEquals(const char* bytes, const QString& text)
{
    const EncodedString parsed = parseEncodedString(bytes);
    if (parsed.count != text.size())
        return false;
    const char* characters = bytes + parsed.start;
    const QChar* textCharacters = text.constData();
    for (qsizetype index = 0; index < parsed.count; ++index) {
        const char16_t character = parsed.isAscii
            ? char16_t(quint8(characters[index]))
            : char16_t((quint8(characters[2 * index]) << 8) | quint8(characters[2 * index + 1]));
        if (textCharacters[index].unicode() != character)
            return false;
    }
    return true;
}

QString BinaryPropertyListWriter::decodedString(const char* bytes)
{
    const EncodedString parsed = parseEncodedString(bytes);
    // The characters start out uninitialized; the loop below sets all of them.
    QString text(parsed.count, Qt::Uninitialized);
    const char* characters = bytes + parsed.start;
    for (qsizetype index = 0; index < parsed.count; ++index)
        text[index] =
            QChar(parsed.isAscii ? char16_t(quint8(characters[index]))
                                 : char16_t((quint8(characters[2 * index]) << 8) | quint8(characters[2 * index + 1])));
    return text;
}

quint32 BinaryPropertyListWriter::addUid(quint32 uid)
{
    // A keyed archive refers to each of its objects, numbered from 0: a table indexed by the UID
    // finds them, as long as the numbers stay within the size of the list.
    const bool isDense = uid < m_denseUidRefs.size() || qsizetype(uid) <= 2 * qsizetype(m_objects.size()) + 1024;
    if (isDense) {
        // Growing at least twofold keeps a run of ascending UIDs from resizing the table at each
        // step. New entries are filled with noUidRef, which the lookup below relies on.
        if (uid >= m_denseUidRefs.size())
            m_denseUidRefs.resize(std::max<size_t>(size_t(uid) + 1, 2 * m_denseUidRefs.size()), noUidRef);
        if (m_denseUidRefs[uid] != noUidRef)
            return m_denseUidRefs[uid];
    } else if (const auto found = m_uidRefs.constFind(uid); found != m_uidRefs.constEnd()) {
        return found.value();
    }
    const qsizetype start = m_scalarBytes.size();
    const int size = uid < (1u << 8) ? 1 : uid < (1u << 16) ? 2 : 4;
    // The low half of a UID marker is its byte count less one, unlike the exponent of an integer
    // marker: UID 300 becomes 81 01 2C.
    m_scalarBytes.append(char(0x80 | (size - 1)));
    appendBigEndian(&m_scalarBytes, uid, size);
    const quint32 ref = addScalarObject(start);
    // isDense still holds the answer from before the object was added, so the reference goes to
    // the table that was searched, and the dense one already reaches uid.
    if (isDense)
        m_denseUidRefs[uid] = ref;
    else
        m_uidRefs.insert(uid, ref);
    return ref;
}

// Open addressing with linear probing: start at the hashed slot and step on until the number or an
// empty slot turns up. Kind 0 means empty, so a caller must pass a nonzero kind. Numbers are
// compared by bits, which keeps 0.0 and -0.0 apart and lets a NaN find itself.
quint32 BinaryPropertyListWriter::addNumber(quint8 kind, quint64 bits)
{
    // The numbers of a keyed archive repeat from object to object; each distinct one (a date, a
    // measure) is looked up by value, before any encoding is built.
    const size_t mask = m_numbers.size() - 1;
    size_t index = numberSlot(kind, bits, m_numberBits);
    // Ends because at least half of the slots are kept empty.
    while (m_numbers[index].kind != 0) {
        const NumberSlot& slot = m_numbers[index];
        if (slot.kind == kind && slot.bits == bits)
            return slot.ref;
        index = (index + 1) & mask;
    }
    ScalarEncoding encoding;
    switch (kind) {
    // A boolean is the marker alone, with no bytes after it.
    case numberKindBool: encoding.append(bits ? char(0x09) : char(0x08)); break;
    case numberKindInteger: encoding = encodedInteger(qint64(bits)); break;
    case numberKindFloat: encoding = encodedReal(char(0x22), bits, 4); break;
    default: encoding = encodedReal(char(0x23), bits, 8); break;
    }
    const qsizetype start = m_scalarBytes.size();
    m_scalarBytes.append(encoding.bytes, encoding.size);
    const quint32 ref = addScalarObject(start);
    // The index is the empty slot where the search ended. It has to be filled before the table
    // grows, since growing gives the numbers new places.
    m_numbers[index] = NumberSlot{bits, ref, kind};
    // With 1024 slots, the 513th distinct number doubles the table.
    if (++m_numberCount * 2 > m_numbers.size())
        growNumbers();
    return ref;
}

void BinaryPropertyListWriter::growNumbers()
{
    std::vector<NumberSlot> old(m_numbers.size() * 2);
    // After the swap m_numbers is the empty table of twice the size and old holds the numbers to
    // move. m_numberBits goes up with it, so that slots are computed for the new length.
    old.swap(m_numbers);
    ++m_numberBits;
    const size_t mask = m_numbers.size() - 1;
    for (const NumberSlot& slot : old) {
        if (slot.kind == 0)
            continue;
        size_t index = numberSlot(slot.kind, slot.bits, m_numberBits);
        // No comparison is needed here: the numbers in the old table are already distinct, so any
        // empty slot will do.
        while (m_numbers[index].kind != 0)
            index = (index + 1) & mask;
        m_numbers[index] = slot;
    }
}

quint32 BinaryPropertyListWriter::addBool(bool value)
{
    return addNumber(numberKindBool, value ? 1 : 0);
}

quint32 BinaryPropertyListWriter::addInteger(qint64 value)
{
    return addNumber(numberKindInteger, quint64(value));
}

quint32 BinaryPropertyListWriter::addFloat(float value)
{
    // Copying the bytes yields the bit pattern without converting the value. A float keeps its own
    // kind, so 1.0f and 1.0 become separate objects of 4 and 8 bytes.
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return addNumber(numberKindFloat, bits);
}

quint32 BinaryPropertyListWriter::addDouble(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return addNumber(numberKindDouble, bits);
}

// Only saves reallocations. A dictionary needs two references for each entry, one for the key and
// one for the value.
void BinaryPropertyListWriter::reserve(qsizetype objectCount, qsizetype referenceCount)
{
    m_objects.reserve(size_t(objectCount));
    m_refs.reserve(size_t(referenceCount));
}

namespace {

// Empties a table, and gives its memory back when it is far larger than what it held.
template <class Table>
void clearWriterTable(Table& table)
{
    constexpr size_t keptCapacity = 4096;
    if (size_t(table.capacity()) > keptCapacity && size_t(table.capacity()) > 4 * size_t(table.size()))
        Table().swap(table);
    else
        table.clear();
}

} // namespace

// Makes the writer ready for another list, after which references answered earlier no longer hold.
// m_output is left alone so that data() can reuse its memory.
void BinaryPropertyListWriter::clear()
{
    // Taken before m_objects is emptied, because the limit for the dense UID table below depends
    // on it.
    const size_t objectCount = m_objects.size();
    clearWriterTable(m_objects);
    clearWriterTable(m_refs);
    if (m_scalarBytes.capacity() > 4096 && m_scalarBytes.capacity() > 4 * m_scalarBytes.size())
        m_scalarBytes = QByteArray();
    else
        m_scalarBytes.resize(0);
    // The stored references index the old m_objects; an entry left behind would point a new value
    // at the wrong object.
    m_scalarRefs.clear();
    m_stringRefs.clear();
    m_uidRefs.clear();
    // Which UIDs the dense table covers depends on its length: it starts empty again, as in a new
    // writer, so that the same list is written the same way.
    if (m_denseUidRefs.capacity() > 4 * objectCount + 1024)
        std::vector<quint32>().swap(m_denseUidRefs);
    else
        m_denseUidRefs.clear();
    // A table of 4096 slots that held 500 numbers goes back to 1024, as 500 * 8 = 4000 is below
    // 4096. This spares later lists from wiping a large table for a few numbers.
    if (m_numberCount * 8 < m_numbers.size() && m_numberBits > 10) {
        m_numberBits = 10;
        m_numbers.assign(size_t(1) << m_numberBits, NumberSlot{});
    } else {
        std::fill(m_numbers.begin(), m_numbers.end(), NumberSlot{});
    }
    m_numberCount = 0;
    m_encoding.resize(0);
    m_error.clear();
}

// Must be called before the references of the container are appended, as it answers where they
// will begin. The 0 after a failure is harmless, since data() writes nothing once an error is set.
quint32 BinaryPropertyListWriter::containerStart()
{
    if (m_refs.size() > std::numeric_limits<quint32>::max()) {
        fail(QStringLiteral("a property list has too many references"));
        return 0;
    }
    return quint32(m_refs.size());
}

// Counts references, not entries: a dictionary of 3 entries has a size of 6, which data() halves
// again for the marker.
quint32 BinaryPropertyListWriter::containerSize(size_t refCount)
{
    if (refCount > Object::sizeLimit) {
        fail(QStringLiteral("a container is too large for a property list"));
        return 0;
    }
    return quint32(refCount);
}

quint32 BinaryPropertyListWriter::addContainer(quint8 containerHigh)
{
    // The top two bits hold the kind, 1 for an array and 2 for a dictionary, and are 0 for a
    // scalar. Start and size stay 0 until the references are set; a container left like that is
    // written as an empty one.
    m_objects.push_back(Object{0, quint32(containerHigh == 0xA ? 1 : 2) << 30});
    return quint32(m_objects.size() - 1);
}

// Gives the array its number before its elements exist, so a parent comes before its newly added
// children in the list. The elements follow through setArrayElements.
quint32 BinaryPropertyListWriter::addArray()
{
    return addContainer(0xA);
}

quint32 BinaryPropertyListWriter::addDictionary()
{
    return addContainer(0xD);
}

// The references of one container must lie side by side in m_refs, so they are handed over
// together, once the elements have been added.
void BinaryPropertyListWriter::setArrayElements(quint32 array, std::span<const quint32> elementRefs)
{
    Q_ASSERT(m_objects[array].containerHigh() == 0xA);
    m_objects[array].start = containerStart();
    m_objects[array].setSize(containerSize(elementRefs.size()));
    m_refs.insert(m_refs.end(), elementRefs.begin(), elementRefs.end());
}

void BinaryPropertyListWriter::setDictionaryEntries(quint32 dictionary, std::span<const quint32> keyRefs,
                                                    std::span<const quint32> valueRefs)
{
    Q_ASSERT(m_objects[dictionary].containerHigh() == 0xD && keyRefs.size() == valueRefs.size());
    m_objects[dictionary].start = containerStart();
    m_objects[dictionary].setSize(containerSize(keyRefs.size() + valueRefs.size()));
    // All keys come first and then all values in the same order, as the format wants it: entries a
    // to 1 and b to 2 are stored as a, b, 1, 2.
    m_refs.insert(m_refs.end(), keyRefs.begin(), keyRefs.end());
    m_refs.insert(m_refs.end(), valueRefs.begin(), valueRefs.end());
}

// Adds the value and, through recursion, whatever it contains. When it answers false, ref is not
// set and the objects added so far remain, but the recorded error stops data() from writing them.
bool BinaryPropertyListWriter::addValue(const QVariant& value, quint32* ref)
{
    const int type = value.metaType().id();
    // Tested outside the switch because the type id of PlistUID is assigned at run time and cannot
    // be a case label.
    if (value.metaType() == QMetaType::fromType<PlistUID>()) {
        *ref = addUid(value.value<PlistUID>().value);
        return true;
    }
    switch (type) {
    case QMetaType::Bool: *ref = addBool(value.toBool()); return true;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong: *ref = addInteger(value.toLongLong()); return true;
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        // Within the signed range an unsigned value is written as the integer it equals.
        const quint64 unsignedValue = value.toULongLong();
        if (unsignedValue <= quint64(std::numeric_limits<qint64>::max())) {
            *ref = addInteger(qint64(unsignedValue));
            return true;
        }
        const ScalarEncoding encoding = encodedUnsigned(unsignedValue);
        *ref = addScalar(QByteArrayView(encoding.bytes, encoding.size));
        return true;
    }
    case QMetaType::Float: *ref = addFloat(value.toFloat()); return true;
    case QMetaType::Double: *ref = addDouble(value.toDouble()); return true;
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return fail(QStringLiteral("invalid date"));
        // Dates are stored as seconds from the reference date of property lists, not from 1970.
        // Dividing as a double keeps the milliseconds: 1500 ms counts as 1.5 s before the offset
        // is taken off.
        const double seconds = double(date.toMSecsSinceEpoch()) / 1000.0 - PropertyList::referenceDateOffsetSeconds;
        quint64 bits;
        std::memcpy(&bits, &seconds, sizeof bits);
        // Goes through addScalar rather than addDouble, so that the marker 0x33 tells a date from
        // a plain number with the same bits.
        const ScalarEncoding encoding = encodedReal(char(0x33), bits, 8);
        *ref = addScalar(QByteArrayView(encoding.bytes, encoding.size));
        return true;
    }
    case QMetaType::QByteArray: {
        // Encoded into storage kept between values: most data values are found again.
        const QByteArray& data = *static_cast<const QByteArray*>(value.constData());
        m_encoding.resize(0);
        // Data of 20 bytes begins 4F 10 14, and the bytes follow directly.
        appendMarkerWithCount(&m_encoding, 0x4, data.size());
        m_encoding.append(data);
        *ref = addScalar(m_encoding);
        return true;
    }
    case QMetaType::QString: *ref = addString(*static_cast<const QString*>(value.constData())); return true;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        const quint32 own = addArray();
        // Collected locally because a nested container appends its own references to m_refs while
        // the elements are being added.
        std::vector<quint32> refs;
        refs.reserve(list.size());
        for (const QVariant& element : list) {
            quint32 elementRef;
            if (!addValue(element, &elementRef))
                return false;
            refs.push_back(elementRef);
        }
        setArrayElements(own, refs);
        *ref = own;
        return true;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        // A hash becomes a map here, so entries are written in key order and the output does not
        // depend on the order of the hash.
        const QVariantMap map = value.toMap();
        const quint32 own = addDictionary();
        std::vector<quint32> keyRefs;
        std::vector<quint32> valueRefs;
        keyRefs.reserve(size_t(map.size()));
        valueRefs.reserve(size_t(map.size()));
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            const quint32 keyRef = addString(it.key());
            quint32 valueRef;
            if (!addValue(it.value(), &valueRef))
                return false;
            keyRefs.push_back(keyRef);
            valueRefs.push_back(valueRef);
        }
        setDictionaryEntries(own, keyRefs, valueRefs);
        *ref = own;
        return true;
    }
    default:
        return fail(QStringLiteral("a value of type %1 cannot be stored in a property list")
                        .arg(QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "invalid")));
    }
}

// Changes only m_output, so more objects can be added and the list written again. The array
// answered is empty after an error; a successful one holds at least the header and trailer.
QByteArray BinaryPropertyListWriter::data(quint32 top)
{
    if (!m_error.isEmpty())
        return {};
    // The exact size first: the list is then written in place, each object's offset into the
    // table that follows the objects as the object is written.
    const int refSize = bytesNeeded(m_objects.size());
    constexpr qsizetype headerSize = 8;
    constexpr qsizetype trailerSize = 32;
    qsizetype objectsEnd = headerSize;
    // Objects are laid out in index order, so the last one has the largest offset, and its width
    // is enough for the whole offset table.
    qsizetype lastOffset = 0;
    for (const Object& object : m_objects) {
        lastOffset = objectsEnd;
        if (object.containerHigh() == 0) {
            objectsEnd += object.size();
        } else {
            const qint64 count = object.containerHigh() == 0xD ? qint64(object.size() / 2) : qint64(object.size());
            objectsEnd += markerSize(count) + qsizetype(object.size()) * refSize;
        }
    }
    const int offsetSize = bytesNeeded(quint64(lastOffset));
    // A list holding only the integer 5 takes 8 bytes of header, 2 for the object, 1 for its
    // offset and 32 of trailer, 43 in all.
    const qsizetype size = objectsEnd + qsizetype(m_objects.size()) * offsetSize + trailerSize;
    // The last list's memory is reused when nobody else holds that list any more (and it is large
    // enough); otherwise, or when it is far too large, the list gets memory of its own.
    if (m_output.isDetached() && m_output.capacity() >= size && m_output.capacity() <= 4 * size + 4096)
        m_output.resize(size);
    else
        m_output = QByteArray(size, Qt::Uninitialized);
    QByteArray& out = m_output;
    char* const begin = out.data();
    std::memcpy(begin, "bplist00", headerSize);
    char* bytes = begin + headerSize;
    char* offset = begin + objectsEnd;
    for (const Object& object : m_objects) {
        storeBigEndian(offset, quint64(bytes - begin), offsetSize);
        offset += offsetSize;
        if (object.containerHigh() == 0) {
            // For a scalar, start is a byte position in m_scalarBytes; for a container, below, it
            // is an index into m_refs.
            std::memcpy(bytes, m_scalarBytes.constData() + object.start, object.size());
            bytes += object.size();
            continue;
        }
        const qint64 count = object.containerHigh() == 0xD ? qint64(object.size() / 2) : qint64(object.size());
        bytes = storeMarkerWithCount(bytes, object.containerHigh(), count);
        const quint32* ref = m_refs.data() + object.start;
        for (const quint32* end = ref + object.size(); ref != end; ++ref, bytes += refSize)
            storeBigEndian(bytes, *ref, refSize);
    }
    Q_ASSERT(bytes == begin + objectsEnd);
    // The loop has moved offset past the last table entry, to the first byte of the trailer. The
    // trailer is six zero bytes, the two widths, then the object count, the top reference and the
    // position of the offset table, 8 bytes each.
    std::memset(offset, 0, 6);
    offset[6] = char(offsetSize);
    offset[7] = char(refSize);
    storeBigEndian(offset + 8, m_objects.size(), 8);
    storeBigEndian(offset + 16, top, 8);
    storeBigEndian(offset + 24, quint64(objectsEnd), 8);
    return out;
}

QByteArray writeBinaryPropertyList(const QVariant& value, QString* errorMessage)
{
    BinaryPropertyListWriter writer;
    quint32 top;
    QByteArray bytes;
    if (writer.addValue(value, &top))
        bytes = writer.data(top);
    // Emptiness alone signals failure, whether a value was refused or data() found an error. On
    // success errorMessage is left untouched, and it may be null.
    if (bytes.isEmpty() && errorMessage)
        *errorMessage = writer.errorMessage();
    return bytes;
}
