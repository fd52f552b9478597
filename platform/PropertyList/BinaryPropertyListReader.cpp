/*
 * Turns the bytes of a binary property list into a table of nodes, and that table into QVariant
 * values. The parser first checks the trailer, which gives the integer widths, the object count
 * and the place of the offset table, then descends from the top object, filling one node per
 * object and a shared vector of child indexes. Strings and data stay in the input as offsets, so
 * the bytes must remain until conversion is done. Conversion checks no bounds or cycles itself and
 * relies on the parser having refused such input. The functions at the end choose between binary
 * and XML input and return finished values.
 */
#include "PropertyList/BinaryPropertyList.h"
#include "PropertyList/PropertyList.h"

#include <QDateTime>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr qint64 headerSize = 8;
constexpr qint64 trailerSize = 32;
// Seconds from 1970-01-01 to 2001-01-01, the epoch of property-list dates.
// QDateTime covers far more; this bound keeps the conversion to milliseconds exact and finite.

} // namespace

// Reads the objects reachable from the top object into the table's nodes, checking each once.
class BinaryPropertyListParser
{
public:
    BinaryPropertyListParser(QByteArrayView bytes, BinaryPropertyList* table)
        : m_bytes(bytes)
        , m_table(*table)
    {
    }

    bool read(QString* errorMessage);

private:
    using Kind = BinaryPropertyList::Kind;
    // Reading marks an object whose children are still being visited; meeting it again in that
    // state is how a cycle is found.
    enum class State : quint8 { Unread, Reading, Read };

    bool fail(const QString& message)
    {
        // The first message wins, because it is the most specific. A date cut short reports that
        // it runs past the object area, although its caller then calls fail() with "bad date
        // object".
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }
    quint64 readUnsigned(qint64 offset, int size) const;
    bool readObjectRef(qint64 offset, quint64* ref);
    bool readCount(qint64* position, int lowNibble, qint64* count);
    bool checkRange(qint64 position, qint64 count, qint64 elementSize);
    bool readObject(quint64 ref, int depth);
    bool readObjectUncached(quint64 ref, int depth);

    QByteArrayView m_bytes;
    BinaryPropertyList& m_table;
    QString m_error;
    int m_offsetIntSize = 0;
    int m_objectRefSize = 0;
    qint64 m_objectCount = 0;
    // Also the end of the object area: checkRange() measures every object against it.
    qint64 m_offsetTableOffset = 0;
    std::vector<State> m_states;
    // How many containers deep each read object reaches below itself. A shared object is read
    // once, at the depth where it is first met; met again deeper, its own depth still counts, or a
    // chain of shared containers could nest without limit.
    std::vector<quint16> m_heights;
};

// Big-endian, of any width from 1 to 8 bytes: 01 02 gives 258. There is no bounds check here, so
// the caller must have checked the range first.
quint64 BinaryPropertyListParser::readUnsigned(qint64 offset, int size) const
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(m_bytes[offset + i]);
    return value;
}

bool BinaryPropertyListParser::checkRange(qint64 position, qint64 count, qint64 elementSize)
{
    // Objects live between the header and the offset table.
    if (count < 0 || position < headerSize || position > m_offsetTableOffset)
        return fail(QStringLiteral("object runs past the end of the object area"));
    const qint64 available = m_offsetTableOffset - position;
    // Dividing the space instead of multiplying the count keeps a huge count from overflowing.
    // With 10 bytes left and elements of 4 bytes, 10 / 4 allows at most 2. A count of 0 passes
    // even at the very end of the area.
    if (elementSize > 0 && count > available / elementSize)
        return fail(QStringLiteral("object of %1 elements runs past the end of the object area").arg(count));
    return true;
}

bool BinaryPropertyListParser::readObjectRef(qint64 offset, quint64* ref)
{
    *ref = readUnsigned(offset, m_objectRefSize);
    // This check is what lets the other methods index the states, heights and nodes by reference
    // without a further test.
    if (*ref >= quint64(m_objectCount))
        return fail(QStringLiteral("object reference %1 is out of range").arg(*ref));
    return true;
}

bool BinaryPropertyListParser::readCount(qint64* position, int lowNibble, qint64* count)
{
    // Counts of 0 to 14 sit in the marker itself, and the position stays where it is. The string
    // marker 0x5F followed by 10 14 has a count of 20 instead, and the position moves two bytes
    // on, to the first character.
    if (lowNibble != 0xF) {
        *count = lowNibble;
        return true;
    }
    // A longer count follows as an integer object.
    if (!checkRange(*position, 1, 1))
        return false;
    const quint8 marker = quint8(m_bytes[*position]);
    // The high nibble must be that of an integer, and the low one gives the width as a power of
    // two: 0 to 3 stand for 1, 2, 4 and 8 bytes.
    if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
        return fail(QStringLiteral("bad count marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
    const int size = 1 << (marker & 0x0F);
    if (!checkRange(*position + 1, size, 1))
        return false;
    const quint64 value = readUnsigned(*position + 1, size);
    if (value > quint64(std::numeric_limits<qint64>::max()))
        return fail(QStringLiteral("count out of range"));
    *count = qint64(value);
    *position += 1 + size;
    return true;
}

bool BinaryPropertyListParser::read(QString* errorMessage)
{
    // Every failure leaves through here, so the caller's message is the first one recorded, even
    // when a later one is passed in. A null errorMessage is allowed.
    const auto failed = [&](const QString& message) {
        fail(message);
        if (errorMessage)
            *errorMessage = m_error;
        return false;
    };
    const qint64 size = m_bytes.size();
    // The size is tested first, so that neither the comparison nor the trailer reads below can
    // leave the data.
    if (size < headerSize + trailerSize || std::memcmp(m_bytes.data(), "bplist00", 8) != 0)
        return failed(QStringLiteral("not a binary property list, or truncated"));
    const qint64 trailer = size - trailerSize;
    m_offsetIntSize = quint8(m_bytes[trailer + 6]);
    m_objectRefSize = quint8(m_bytes[trailer + 7]);
    const quint64 objectCount = readUnsigned(trailer + 8, 8);
    const quint64 topObject = readUnsigned(trailer + 16, 8);
    const quint64 offsetTableOffset = readUnsigned(trailer + 24, 8);
    if (m_offsetIntSize < 1 || m_offsetIntSize > 8 || m_objectRefSize < 1 || m_objectRefSize > 8)
        return failed(QStringLiteral("bad integer sizes in the trailer"));
    // Bounded before the vectors below are sized by it, so a damaged trailer cannot ask for an
    // enormous allocation. The count also has to fit the quint32 indexes of the table.
    if (objectCount == 0 || objectCount > quint64(PropertyList::maximumObjectCount))
        return failed(QStringLiteral("bad object count %1").arg(objectCount));
    if (topObject >= objectCount)
        return failed(QStringLiteral("top object %1 is out of range").arg(topObject));
    if (offsetTableOffset < quint64(headerSize) || offsetTableOffset > quint64(trailer))
        return failed(QStringLiteral("offset table at %1 lies outside the file").arg(offsetTableOffset));
    // The check above keeps the difference from being negative, and the division avoids an
    // overflowing product. A table area of 10 bytes with 4-byte offsets has room for 2 objects, so
    // a count of 3 is refused.
    if (objectCount > quint64(trailer - qint64(offsetTableOffset)) / quint64(m_offsetIntSize))
        return failed(QStringLiteral("offset table runs into the trailer"));
    m_objectCount = qint64(objectCount);
    m_offsetTableOffset = qint64(offsetTableOffset);
    m_states.assign(size_t(m_objectCount), State::Unread);
    m_heights.assign(size_t(m_objectCount), 0);
    m_table.m_bytes = m_bytes;
    // Sized once for all objects and not resized while parsing: readObjectUncached() holds a
    // reference to its node across the recursion.
    m_table.m_nodes.assign(size_t(m_objectCount), BinaryPropertyList::Node{});
    m_table.m_topObject = quint32(topObject);
    if (!readObject(topObject, 0))
        return failed(m_error);
    return true;
}

bool BinaryPropertyListParser::readObject(quint64 ref, int depth)
{
    // Objects may be shared (a reference to the same string from many places); each is read once.
    // Meeting an object again while it is still being read is a cycle, which no property list holds.
    const auto tooDeep = [this] {
        return fail(QStringLiteral("containers nested deeper than %1 levels").arg(PropertyList::maximumNestingDepth));
    };
    switch (m_states[ref]) {
    // An object already read is not descended into again; its stored height stands in for the
    // walk. With a limit of 10, an object of height 3 may be met again at depth 7 but not at depth
    // 8.
    case State::Read: return depth + m_heights[ref] > PropertyList::maximumNestingDepth ? tooDeep() : true;
    case State::Reading: return fail(QStringLiteral("object %1 contains itself").arg(ref));
    case State::Unread: break;
    }
    if (depth > PropertyList::maximumNestingDepth)
        return tooDeep();
    // Set before the descent, or an array that contains itself would recurse until the depth limit
    // and be reported as nested too deeply rather than as a cycle.
    m_states[ref] = State::Reading;
    if (!readObjectUncached(ref, depth))
        return false;
    m_states[ref] = State::Read;
    return true;
}

bool BinaryPropertyListParser::readObjectUncached(quint64 ref, int depth)
{
    // Entry ref of the offset table. The reference is below the object count and read() has
    // checked that the whole table lies before the trailer, so this needs no range check.
    const quint64 offset = readUnsigned(m_offsetTableOffset + qint64(ref) * m_offsetIntSize, m_offsetIntSize);
    // The offset must be strictly below the table's start, so that at least the marker byte can be
    // read.
    if (offset < quint64(headerSize) || offset >= quint64(m_offsetTableOffset))
        return fail(QStringLiteral("object %1 has a bad offset %2").arg(ref).arg(offset));
    qint64 position = qint64(offset);
    const quint8 marker = quint8(m_bytes[position++]);
    const int high = marker >> 4;
    const int low = marker & 0x0F;
    BinaryPropertyList::Node& node = m_table.m_nodes[ref];
    // Returns true so that a case can store its node and report success in one statement.
    const auto set = [&](Kind kind, quint64 payload, quint32 count = 0) {
        node.kind = kind;
        node.payload = payload;
        node.count = count;
        return true;
    };

    switch (high) {
    case 0x0:
        if (marker == 0x08 || marker == 0x09)
            return set(Kind::Boolean, marker == 0x09 ? 1 : 0);
        return fail(QStringLiteral("unsupported object marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
    case 0x1: {
        if (low > 4)
            return fail(QStringLiteral("integer of unsupported width"));
        const int size = 1 << low;
        if (!checkRange(position, size, 1))
            return false;
        // The bits are stored as they are, and toVariant() casts them to qint64. The single byte
        // FF becomes 255, while eight bytes of FF become -1.
        if (size <= 8) {
            // One, two and four bytes are unsigned; eight are signed.
            return set(Kind::Integer, readUnsigned(position, size));
        }
        // Sixteen bytes, signed: the platform uses them for unsigned values above the 64-bit signed range.
        const qint64 highWord = qint64(readUnsigned(position, 8));
        const quint64 lowWord = readUnsigned(position + 8, 8);
        // A zero high word with the low word's top bit set is a positive number from 2^63 to 2^64
        // - 1, which qint64 cannot hold; it gets its own kind so that conversion does not make it
        // negative.
        if (highWord == 0 && lowWord > quint64(std::numeric_limits<qint64>::max()))
            return set(Kind::UnsignedInteger, lowWord);
        // The low word alone carries the value when the high word merely extends its sign: 0 above
        // a clear top bit, -1 above a set one.
        if ((highWord == 0 && lowWord <= quint64(std::numeric_limits<qint64>::max()))
            || (highWord == -1 && lowWord > quint64(std::numeric_limits<qint64>::max())))
            return set(Kind::Integer, lowWord);
        return fail(QStringLiteral("integer beyond 64 bits"));
    }
    case 0x2: {
        if (low == 2) {
            if (!checkRange(position, 4, 1))
                return false;
            return set(Kind::Float, readUnsigned(position, 4));
        }
        if (low == 3) {
            if (!checkRange(position, 8, 1))
                return false;
            return set(Kind::Double, readUnsigned(position, 8));
        }
        return fail(QStringLiteral("real of unsupported width"));
    }
    case 0x3: {
        if (marker != 0x33 || !checkRange(position, 8, 1))
            return fail(QStringLiteral("bad date object"));
        const quint64 bits = readUnsigned(position, 8);
        double seconds;
        std::memcpy(&seconds, &bits, sizeof seconds);
        // NaN and infinity are refused along with distant dates, because toVariant() casts the
        // result to an integer without checking it again.
        if (!std::isfinite(seconds) || std::fabs(seconds) > PropertyList::maximumDateSeconds)
            return fail(QStringLiteral("date out of range"));
        return set(Kind::Date, bits);
    }
    case 0x4:
    case 0x5:
    case 0x6: {
        qint64 count = 0;
        if (!readCount(&position, low, &count))
            return false;
        // The count is in units, not bytes: a UTF-16 string of 3 units takes 6 bytes.
        const qint64 unitSize = high == 0x6 ? 2 : 1;
        if (!checkRange(position, count, unitSize))
            return false;
        if (count > std::numeric_limits<quint32>::max())
            return fail(QStringLiteral("object of %1 elements runs past the end of the object area").arg(count));
        // Checked once here, so string() can decode the bytes as Latin-1, which agrees with ASCII
        // up to 0x7F.
        if (high == 0x5) {
            const char* data = m_bytes.data() + position;
            for (qint64 i = 0; i < count; ++i) {
                if (quint8(data[i]) > 0x7F)
                    return fail(QStringLiteral("non-ASCII byte in an ASCII string"));
            }
        }
        const Kind kind = high == 0x4 ? Kind::Data : high == 0x5 ? Kind::AsciiString : Kind::Utf16String;
        return set(kind, quint64(position), quint32(count));
    }
    case 0x8: {
        const int size = low + 1;
        if (!checkRange(position, size, 1))
            return false;
        if (size > 8)
            return fail(QStringLiteral("UID of unsupported width"));
        const quint64 value = readUnsigned(position, size);
        // What counts is the value, not the width: eight bytes holding 5 are accepted. The bound
        // lets uid() narrow the payload without loss.
        if (value > std::numeric_limits<quint32>::max())
            return fail(QStringLiteral("UID out of range"));
        return set(Kind::Uid, value);
    }
    case 0xA:
    case 0xD: {
        qint64 count = 0;
        if (!readCount(&position, low, &count))
            return false;
        const qint64 refsPerEntry = high == 0xD ? 2 : 1;
        // A dictionary has two references per entry, so the count is bounded before it is doubled;
        // otherwise the product could overflow before checkRange() sees it.
        if (count > std::numeric_limits<qint64>::max() / refsPerEntry
            || !checkRange(position, count * refsPerEntry, m_objectRefSize))
            return false;
        if (count > std::numeric_limits<quint32>::max())
            return fail(QStringLiteral("object of %1 elements runs past the end of the object area").arg(count));
        // The references go in one piece, so that the objects they name (read after them) cannot
        // come between them.
        std::vector<quint32>& children = m_table.m_children;
        const size_t first = children.size();
        // All keys come first, then all values, as in the file. A dictionary of 2 entries that
        // starts at first has its keys at first and first + 1 and its values at first + 2 and
        // first + 3.
        children.resize(first + size_t(count * refsPerEntry));
        set(high == 0xA ? Kind::Array : Kind::Dictionary, first, quint32(count));
        // A container reaches one level below itself, or one more than its highest child. For an
        // array holding an array holding an integer, the heights are 0 for the integer, 1 for the
        // inner array and 2 for the outer.
        quint16 height = 1;
        for (qint64 i = 0; i < count; ++i) {
            quint64 childRef;
            if (!readObjectRef(position + i * m_objectRefSize, &childRef) || !readObject(childRef, depth + 1))
                return false;
            // Indexed afresh from the vector: reading the child may have appended its own
            // references and moved the storage, so a pointer taken before the recursion would
            // dangle.
            m_table.m_children[first + size_t(i)] = quint32(childRef);
            height = std::max(height, quint16(m_heights[childRef] + 1));
            if (high == 0xA)
                continue;
            // Can only be tested after readObject(), since the key's node has no kind until then.
            if (!m_table.isString(quint32(childRef)))
                return fail(QStringLiteral("dictionary key is not a string"));
            const qint64 valuePosition = position + (count + i) * m_objectRefSize;
            if (!readObjectRef(valuePosition, &childRef) || !readObject(childRef, depth + 1))
                return false;
            m_table.m_children[first + size_t(count + i)] = quint32(childRef);
            height = std::max(height, quint16(m_heights[childRef] + 1));
        }
        // Stored before readObject() marks this object as Read, the state in which its height is
        // consulted.
        m_heights[ref] = height;
        return true;
    }
    default: return fail(QStringLiteral("unsupported object marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
    }
}

std::optional<BinaryPropertyList> BinaryPropertyList::read(QByteArrayView bytes, QString* errorMessage)
{
    BinaryPropertyList table;
    BinaryPropertyListParser parser(bytes, &table);
    if (!parser.read(errorMessage))
        return std::nullopt;
    return table;
}

QString BinaryPropertyList::string(quint32 object) const
{
    const Node& node = m_nodes[object];
    const char* data = m_bytes.data() + node.payload;
    if (node.kind == Kind::AsciiString)
        return QString::fromLatin1(data, node.count);
    if (node.kind != Kind::Utf16String)
        return {};
    // The characters are left unset because the loop fills each one. Units are stored big-endian
    // and may start at an odd offset, so they are read from bytes one by one rather than copied as
    // a block.
    QString text(node.count, Qt::Uninitialized);
    QChar* units = text.data();
    for (quint32 i = 0; i < node.count; ++i)
        units[i] = QChar(qFromBigEndian<quint16>(data + 2 * i));
    return text;
}

// The empty byObject vector selects the hash, so converting one small object costs no slot for
// every object in the table.
QVariant BinaryPropertyList::toVariant(quint32 object) const
{
    Converted converted;
    return toVariant(object, &converted);
}

// A table that was read has at least one object, so the vector is never empty here, which is how
// the private overload knows to use it.
QVariant BinaryPropertyList::toVariant() const
{
    Converted converted;
    converted.byObject.resize(m_nodes.size());
    return toVariant(m_topObject, &converted);
}

QVariant BinaryPropertyList::toVariant(quint32 object, Converted* converted) const
{
    const Node& node = m_nodes[object];
    switch (node.kind) {
    case Kind::Unread: return {};
    case Kind::Boolean: return QVariant(node.payload != 0);
    // The cast gives negative numbers back, since the payload holds their two's complement bits.
    case Kind::Integer: return QVariant(qint64(node.payload));
    case Kind::UnsignedInteger: return QVariant(node.payload);
    case Kind::Float: {
        const quint32 bits = quint32(node.payload);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return QVariant(value);
    }
    case Kind::Double: {
        double value;
        std::memcpy(&value, &node.payload, sizeof value);
        return QVariant(value);
    }
    case Kind::Date: {
        double seconds;
        std::memcpy(&seconds, &node.payload, sizeof seconds);
        // Shifts the value from the property-list epoch to 1970. Rounding is needed because the
        // product may land just below a whole millisecond, and the cast alone would cut it down to
        // the one before.
        const double milliseconds = std::round((seconds + PropertyList::referenceDateOffsetSeconds) * 1000.0);
        return QVariant(QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), Qt::UTC));
    }
    // Copies the bytes, so the value does not depend on the input staying alive.
    case Kind::Data: return QVariant(QByteArray(m_bytes.data() + node.payload, node.count));
    case Kind::AsciiString:
    case Kind::Utf16String: return QVariant(string(object));
    case Kind::Uid: return QVariant::fromValue(PlistUID{quint32(node.payload)});
    case Kind::Array:
    case Kind::Dictionary: break;
    }

    if (!converted->byObject.empty()) {
        // Converted containers are valid variants holding a list or a map, so an invalid one means
        // not converted yet. Scalars have returned above and are not kept here.
        if (converted->byObject[object].isValid())
            return converted->byObject[object];
    } else if (const auto found = converted->some.constFind(object); found != converted->some.cend()) {
        return *found;
    }
    QVariant result;
    if (node.kind == Kind::Array) {
        QVariantList list;
        list.reserve(node.count);
        for (quint32 i = 0; i < node.count; ++i)
            list.append(toVariant(element(object, i), converted));
        result = QVariant(std::move(list));
    } else {
        QVariantMap map;
        // Writers list keys in order, as a dictionary keeps them: each key then goes in at the
        // end, where it is only compared with the last one.
        QString lastKey;
        for (quint32 i = 0; i < node.count; ++i) {
            QString keyText = toVariant(key(object, i), converted).toString();
            QVariant entry = toVariant(value(object, i), converted);
            // lastKey is the greatest key so far. With keys a, c, b, the first two go in at the
            // end, while b takes the ordinary insert and leaves lastKey at c. A repeated key is
            // not greater either, so it also goes there and its value replaces the earlier one.
            if (map.isEmpty() || lastKey < keyText) {
                map.insert(map.cend(), keyText, std::move(entry));
                lastKey = std::move(keyText);
            } else {
                map.insert(keyText, std::move(entry));
            }
        }
        result = QVariant(std::move(map));
    }
    // Stored only once complete. No lookup can come for it in between, because the parser has
    // refused containers that contain themselves.
    if (!converted->byObject.empty())
        converted->byObject[object] = result;
    else
        converted->some.insert(object, result);
    return result;
}

namespace PropertyList {

bool isPlistUID(const QVariant& value)
{
    // Compares the exact type, so a plain integer is not taken for a UID even if its number would
    // fit.
    return value.metaType() == QMetaType::fromType<PlistUID>();
}

PlistUID toPlistUID(const QVariant& value)
{
    // Any other value gives a default PlistUID; a caller that must tell the two apart asks
    // isPlistUID() first.
    return isPlistUID(value) ? value.value<PlistUID>() : PlistUID{};
}

} // namespace PropertyList

std::optional<QVariant> readBinaryPropertyList(QByteArrayView bytes, QString* errorMessage)
{
    const std::optional<BinaryPropertyList> table = BinaryPropertyList::read(bytes, errorMessage);
    if (!table)
        return std::nullopt;
    // The table is dropped on return, but strings and data have been copied into the value, so it
    // needs neither the table nor the bytes.
    return table->toVariant();
}

std::optional<QVariant> readPropertyList(QByteArrayView bytes, QString* errorMessage)
{
    // Tests the prefix without the version digits: data starting with "bplist01" goes to the
    // binary reader and is refused there, rather than being parsed as XML.
    if (bytes.startsWith(QByteArrayView("bplist")))
        return readBinaryPropertyList(bytes, errorMessage);
    return readXmlPropertyList(bytes, errorMessage);
}
