#include "PropertyList/PropertyList.h"

#include <QDateTime>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr qint64 headerSize = 8;
constexpr qint64 trailerSize = 32;
// Seconds from 1970-01-01 to 2001-01-01, the epoch of property-list dates.
constexpr double referenceDateOffsetSeconds = 978307200.0;
// QDateTime covers far more; this bound keeps the conversion to milliseconds exact and finite.
constexpr double maximumDateSeconds = 1.0e14;

class BinaryReader
{
public:
    explicit BinaryReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    std::optional<QVariant> read(QString* errorMessage);

private:
    enum class State : quint8 { Unread, Reading, Read };

    bool fail(const QString& message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }
    quint64 readUnsigned(qint64 offset, int size) const;
    bool readObjectRef(qint64 offset, quint64* ref);
    bool readCount(qint64* position, int lowNibble, qint64* count);
    bool checkRange(qint64 position, qint64 count, qint64 elementSize);
    bool readObject(quint64 ref, int depth, QVariant* result);
    bool readObjectUncached(quint64 ref, int depth, QVariant* result);

    QByteArrayView m_bytes;
    QString m_error;
    int m_offsetIntSize = 0;
    int m_objectRefSize = 0;
    qint64 m_objectCount = 0;
    qint64 m_offsetTableOffset = 0;
    std::vector<State> m_states;
    std::vector<QVariant> m_cache;
};

quint64 BinaryReader::readUnsigned(qint64 offset, int size) const
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(m_bytes[offset + i]);
    return value;
}

bool BinaryReader::checkRange(qint64 position, qint64 count, qint64 elementSize)
{
    // Objects live between the header and the offset table.
    if (count < 0 || position < headerSize || position > m_offsetTableOffset)
        return fail(QStringLiteral("object runs past the end of the object area"));
    const qint64 available = m_offsetTableOffset - position;
    if (elementSize > 0 && count > available / elementSize)
        return fail(QStringLiteral("object of %1 elements runs past the end of the object area").arg(count));
    return true;
}

bool BinaryReader::readObjectRef(qint64 offset, quint64* ref)
{
    *ref = readUnsigned(offset, m_objectRefSize);
    if (*ref >= quint64(m_objectCount))
        return fail(QStringLiteral("object reference %1 is out of range").arg(*ref));
    return true;
}

bool BinaryReader::readCount(qint64* position, int lowNibble, qint64* count)
{
    if (lowNibble != 0xF) {
        *count = lowNibble;
        return true;
    }
    // A longer count follows as an integer object.
    if (!checkRange(*position, 1, 1))
        return false;
    const quint8 marker = quint8(m_bytes[*position]);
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

std::optional<QVariant> BinaryReader::read(QString* errorMessage)
{
    const auto failed = [&](const QString& message) -> std::optional<QVariant> {
        fail(message);
        if (errorMessage)
            *errorMessage = m_error;
        return std::nullopt;
    };
    const qint64 size = m_bytes.size();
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
    if (objectCount == 0 || objectCount > quint64(PropertyList::maximumObjectCount))
        return failed(QStringLiteral("bad object count %1").arg(objectCount));
    if (topObject >= objectCount)
        return failed(QStringLiteral("top object %1 is out of range").arg(topObject));
    if (offsetTableOffset < quint64(headerSize) || offsetTableOffset > quint64(trailer))
        return failed(QStringLiteral("offset table at %1 lies outside the file").arg(offsetTableOffset));
    if (objectCount > quint64(trailer - qint64(offsetTableOffset)) / quint64(m_offsetIntSize))
        return failed(QStringLiteral("offset table runs into the trailer"));
    m_objectCount = qint64(objectCount);
    m_offsetTableOffset = qint64(offsetTableOffset);
    m_states.assign(size_t(m_objectCount), State::Unread);
    m_cache.assign(size_t(m_objectCount), QVariant());

    QVariant top;
    if (!readObject(topObject, 0, &top))
        return failed(m_error);
    return top;
}

bool BinaryReader::readObject(quint64 ref, int depth, QVariant* result)
{
    // Objects may be shared (a reference to the same string from many places); each is read once.
    // Meeting an object again while it is still being read is a cycle, which no property list holds.
    switch (m_states[ref]) {
    case State::Read: *result = m_cache[ref]; return true;
    case State::Reading: return fail(QStringLiteral("object %1 contains itself").arg(ref));
    case State::Unread: break;
    }
    if (depth > PropertyList::maximumNestingDepth)
        return fail(QStringLiteral("containers nested deeper than %1 levels").arg(PropertyList::maximumNestingDepth));
    m_states[ref] = State::Reading;
    if (!readObjectUncached(ref, depth, result))
        return false;
    m_states[ref] = State::Read;
    m_cache[ref] = *result;
    return true;
}

bool BinaryReader::readObjectUncached(quint64 ref, int depth, QVariant* result)
{
    const quint64 offset = readUnsigned(m_offsetTableOffset + qint64(ref) * m_offsetIntSize, m_offsetIntSize);
    if (offset < quint64(headerSize) || offset >= quint64(m_offsetTableOffset))
        return fail(QStringLiteral("object %1 has a bad offset %2").arg(ref).arg(offset));
    qint64 position = qint64(offset);
    const quint8 marker = quint8(m_bytes[position++]);
    const int high = marker >> 4;
    const int low = marker & 0x0F;

    switch (high) {
    case 0x0:
        if (marker == 0x08 || marker == 0x09) {
            *result = QVariant(marker == 0x09);
            return true;
        }
        return fail(QStringLiteral("unsupported object marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
    case 0x1: {
        if (low > 4)
            return fail(QStringLiteral("integer of unsupported width"));
        const int size = 1 << low;
        if (!checkRange(position, size, 1))
            return false;
        if (size < 8) {
            // One, two and four bytes are unsigned.
            *result = QVariant(qint64(readUnsigned(position, size)));
        } else if (size == 8) {
            *result = QVariant(qint64(readUnsigned(position, 8)));
        } else {
            // Sixteen bytes, signed: the platform uses them for unsigned values above the 64-bit signed range.
            const qint64 highWord = qint64(readUnsigned(position, 8));
            const quint64 lowWord = readUnsigned(position + 8, 8);
            if (highWord == 0 && lowWord > quint64(std::numeric_limits<qint64>::max()))
                *result = QVariant(lowWord);
            else if ((highWord == 0 && lowWord <= quint64(std::numeric_limits<qint64>::max()))
                     || (highWord == -1 && lowWord > quint64(std::numeric_limits<qint64>::max())))
                *result = QVariant(qint64(lowWord));
            else
                return fail(QStringLiteral("integer beyond 64 bits"));
        }
        return true;
    }
    case 0x2: {
        if (low == 2) {
            if (!checkRange(position, 4, 1))
                return false;
            const quint32 bits = quint32(readUnsigned(position, 4));
            float value;
            std::memcpy(&value, &bits, sizeof value);
            *result = QVariant(value);
            return true;
        }
        if (low == 3) {
            if (!checkRange(position, 8, 1))
                return false;
            const quint64 bits = readUnsigned(position, 8);
            double value;
            std::memcpy(&value, &bits, sizeof value);
            *result = QVariant(value);
            return true;
        }
        return fail(QStringLiteral("real of unsupported width"));
    }
    case 0x3: {
        if (marker != 0x33 || !checkRange(position, 8, 1))
            return fail(QStringLiteral("bad date object"));
        const quint64 bits = readUnsigned(position, 8);
        double seconds;
        std::memcpy(&seconds, &bits, sizeof seconds);
        if (!std::isfinite(seconds) || std::fabs(seconds) > maximumDateSeconds)
            return fail(QStringLiteral("date out of range"));
        const double milliseconds = std::round((seconds + referenceDateOffsetSeconds) * 1000.0);
        *result = QVariant(QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), Qt::UTC));
        return true;
    }
    case 0x4:
    case 0x5:
    case 0x6: {
        qint64 count = 0;
        if (!readCount(&position, low, &count))
            return false;
        const qint64 unitSize = high == 0x6 ? 2 : 1;
        if (!checkRange(position, count, unitSize))
            return false;
        const char* data = m_bytes.data() + position;
        if (high == 0x4) {
            *result = QVariant(QByteArray(data, count));
        } else if (high == 0x5) {
            for (qint64 i = 0; i < count; ++i) {
                if (quint8(data[i]) > 0x7F)
                    return fail(QStringLiteral("non-ASCII byte in an ASCII string"));
            }
            *result = QVariant(QString::fromLatin1(data, count));
        } else {
            QString text(count, Qt::Uninitialized);
            for (qint64 i = 0; i < count; ++i)
                text[i] = QChar(qFromBigEndian<quint16>(data + 2 * i));
            *result = QVariant(text);
        }
        return true;
    }
    case 0x8: {
        const int size = low + 1;
        if (!checkRange(position, size, 1))
            return false;
        if (size > 8)
            return fail(QStringLiteral("UID of unsupported width"));
        const quint64 value = readUnsigned(position, size);
        if (value > std::numeric_limits<quint32>::max())
            return fail(QStringLiteral("UID out of range"));
        *result = QVariant::fromValue(PlistUID{quint32(value)});
        return true;
    }
    case 0xA:
    case 0xD: {
        qint64 count = 0;
        if (!readCount(&position, low, &count))
            return false;
        const qint64 refsPerEntry = high == 0xD ? 2 : 1;
        if (count > std::numeric_limits<qint64>::max() / refsPerEntry
            || !checkRange(position, count * refsPerEntry, m_objectRefSize))
            return false;
        if (high == 0xA) {
            QVariantList list;
            list.reserve(count);
            for (qint64 i = 0; i < count; ++i) {
                quint64 elementRef;
                QVariant element;
                if (!readObjectRef(position + i * m_objectRefSize, &elementRef)
                    || !readObject(elementRef, depth + 1, &element))
                    return false;
                list.append(element);
            }
            *result = QVariant(list);
        } else {
            QVariantMap map;
            const qint64 valuesPosition = position + count * m_objectRefSize;
            // Writers list keys in order, as a dictionary keeps them: each key then goes in at the
            // end, where it is only compared with the last one.
            QString lastKey;
            for (qint64 i = 0; i < count; ++i) {
                quint64 keyRef;
                quint64 valueRef;
                QVariant key;
                QVariant value;
                if (!readObjectRef(position + i * m_objectRefSize, &keyRef) || !readObject(keyRef, depth + 1, &key))
                    return false;
                if (key.metaType().id() != QMetaType::QString)
                    return fail(QStringLiteral("dictionary key is not a string"));
                if (!readObjectRef(valuesPosition + i * m_objectRefSize, &valueRef)
                    || !readObject(valueRef, depth + 1, &value))
                    return false;
                QString keyText = key.toString();
                if (map.isEmpty() || lastKey < keyText) {
                    map.insert(map.cend(), keyText, value);
                    lastKey = std::move(keyText);
                } else {
                    map.insert(keyText, value);
                }
            }
            *result = QVariant(map);
        }
        return true;
    }
    default: return fail(QStringLiteral("unsupported object marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
    }
}

} // namespace

namespace PropertyList {

bool isPlistUID(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<PlistUID>();
}

PlistUID toPlistUID(const QVariant& value)
{
    return isPlistUID(value) ? value.value<PlistUID>() : PlistUID{};
}

} // namespace PropertyList

std::optional<QVariant> readBinaryPropertyList(QByteArrayView bytes, QString* errorMessage)
{
    BinaryReader reader(bytes);
    return reader.read(errorMessage);
}

std::optional<QVariant> readPropertyList(QByteArrayView bytes, QString* errorMessage)
{
    if (bytes.startsWith(QByteArrayView("bplist")))
        return readBinaryPropertyList(bytes, errorMessage);
    return readXmlPropertyList(bytes, errorMessage);
}
