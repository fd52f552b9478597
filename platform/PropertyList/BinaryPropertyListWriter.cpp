#include "PropertyList/PropertyList.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QtEndian>

#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr double referenceDateOffsetSeconds = 978307200.0;

void storeBigEndian(char* bytes, quint64 value, int size)
{
    for (int index = size - 1; index >= 0; --index) {
        bytes[index] = char(value & 0xFF);
        value >>= 8;
    }
}

void appendBigEndian(QByteArray* out, quint64 value, int size)
{
    char bytes[8];
    storeBigEndian(bytes, value, size);
    out->append(bytes, size);
}

// Lengthens *out by count bytes and answers where they begin, for the caller to fill.
char* grow(QByteArray* out, qsizetype count)
{
    const qsizetype start = out->size();
    out->resize(start + count);
    return out->data() + start;
}

int bytesNeeded(quint64 value)
{
    int size = 1;
    while (size < 8 && (value >> (size * 8)) != 0)
        ++size;
    return size;
}

void appendMarkerWithCount(QByteArray* out, quint8 high, qint64 count)
{
    if (count < 15) {
        out->append(char((high << 4) | count));
        return;
    }
    out->append(char((high << 4) | 0x0F));
    if (count < (1 << 8)) {
        out->append(char(0x10));
        appendBigEndian(out, quint64(count), 1);
    } else if (count < (1 << 16)) {
        out->append(char(0x11));
        appendBigEndian(out, quint64(count), 2);
    } else if (count < (qint64(1) << 32)) {
        out->append(char(0x12));
        appendBigEndian(out, quint64(count), 4);
    } else {
        out->append(char(0x13));
        appendBigEndian(out, quint64(count), 8);
    }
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
    out.appendBigEndian(0, 8);
    out.appendBigEndian(value, 8);
    return out;
}

ScalarEncoding encodedReal(char marker, quint64 bits, int size)
{
    ScalarEncoding out;
    out.append(marker);
    out.appendBigEndian(bits, size);
    return out;
}

void appendEncodedString(QByteArray* out, const QString& text)
{
    bool isAscii = true;
    for (QChar c : text) {
        if (c.unicode() > 0x7F) {
            isAscii = false;
            break;
        }
    }
    if (isAscii) {
        appendMarkerWithCount(out, 0x5, text.size());
        const qsizetype start = out->size();
        out->resize(start + text.size());
        char* bytes = out->data() + start;
        for (qsizetype index = 0; index < text.size(); ++index)
            bytes[index] = char(text.at(index).unicode());
    } else {
        appendMarkerWithCount(out, 0x6, text.size());
        for (QChar c : text)
            appendBigEndian(out, c.unicode(), 2);
    }
}

class BinaryWriter
{
public:
    QByteArray write(const QVariant& value, QString* errorMessage);

private:
    // An object of the table: a scalar's complete encoding, kept in m_scalarBytes, or a
    // container's references, kept in m_refs.
    struct Object
    {
        quint8 containerHigh = 0; // 0 scalar, 0xA array, 0xD dictionary
        qsizetype start = 0; // in m_scalarBytes or m_refs
        qsizetype size = 0; // bytes of the encoding, or references
    };

    bool flatten(const QVariant& value, quint32* ref);
    bool addScalar(QByteArrayView encoding, quint32* ref);
    bool addScalar(const ScalarEncoding& encoding, quint32* ref)
    {
        return addScalar(QByteArrayView(encoding.bytes, encoding.size), ref);
    }
    quint32 addString(const QString& text);
    quint32 addUid(quint32 uid);
    bool fail(const QString& message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }

    quint32 addScalarObject(qsizetype start);
    quint32 addContainer(quint8 containerHigh);

    std::vector<Object> m_objects;
    QByteArray m_scalarBytes;
    std::vector<quint32> m_refs;
    QHash<QByteArray, quint32> m_scalarRefs;
    // Strings and UIDs, the bulk of a keyed archive, are shared by value: no other kind of value
    // encodes like them, so this finds what m_scalarRefs would, without encoding first.
    QHash<QString, quint32> m_stringRefs;
    QHash<quint32, quint32> m_uidRefs;
    QString m_error;
};

quint32 BinaryWriter::addScalarObject(qsizetype start)
{
    m_objects.push_back(Object{0, start, m_scalarBytes.size() - start});
    return quint32(m_objects.size() - 1);
}

bool BinaryWriter::addScalar(QByteArrayView encoding, quint32* ref)
{
    // Most numbers repeat; looking one up copies nothing.
    const auto found = m_scalarRefs.constFind(QByteArray::fromRawData(encoding.data(), encoding.size()));
    if (found != m_scalarRefs.constEnd()) {
        *ref = found.value();
        return true;
    }
    const qsizetype start = m_scalarBytes.size();
    m_scalarBytes.append(encoding);
    *ref = addScalarObject(start);
    m_scalarRefs.insert(encoding.toByteArray(), *ref);
    return true;
}

quint32 BinaryWriter::addString(const QString& text)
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

quint32 BinaryWriter::addUid(quint32 uid)
{
    const auto found = m_uidRefs.constFind(uid);
    if (found != m_uidRefs.constEnd())
        return found.value();
    const qsizetype start = m_scalarBytes.size();
    const int size = uid < (1u << 8) ? 1 : uid < (1u << 16) ? 2 : 4;
    m_scalarBytes.append(char(0x80 | (size - 1)));
    appendBigEndian(&m_scalarBytes, uid, size);
    const quint32 ref = addScalarObject(start);
    m_uidRefs.insert(uid, ref);
    return ref;
}

bool BinaryWriter::flatten(const QVariant& value, quint32* ref)
{
    const int type = value.metaType().id();
    if (value.metaType() == QMetaType::fromType<PlistUID>()) {
        *ref = addUid(value.value<PlistUID>().value);
        return true;
    }
    switch (type) {
    case QMetaType::Bool: {
        const char marker = value.toBool() ? char(0x09) : char(0x08);
        return addScalar(QByteArrayView(&marker, 1), ref);
    }
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong: return addScalar(encodedInteger(value.toLongLong()), ref);
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: return addScalar(encodedUnsigned(value.toULongLong()), ref);
    case QMetaType::Float: {
        const float real = value.toFloat();
        quint32 bits;
        std::memcpy(&bits, &real, sizeof bits);
        return addScalar(encodedReal(char(0x22), bits, 4), ref);
    }
    case QMetaType::Double: {
        const double real = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &real, sizeof bits);
        return addScalar(encodedReal(char(0x23), bits, 8), ref);
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return fail(QStringLiteral("invalid date"));
        const double seconds = double(date.toMSecsSinceEpoch()) / 1000.0 - referenceDateOffsetSeconds;
        quint64 bits;
        std::memcpy(&bits, &seconds, sizeof bits);
        return addScalar(encodedReal(char(0x33), bits, 8), ref);
    }
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        QByteArray out;
        appendMarkerWithCount(&out, 0x4, data.size());
        out.append(data);
        return addScalar(out, ref);
    }
    case QMetaType::QString: *ref = addString(value.toString()); return true;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        const quint32 own = quint32(m_objects.size());
        m_objects.push_back(Object{0xA, 0, 0});
        std::vector<quint32> refs;
        refs.reserve(list.size());
        for (const QVariant& element : list) {
            quint32 elementRef;
            if (!flatten(element, &elementRef))
                return false;
            refs.push_back(elementRef);
        }
        m_objects[own].start = qsizetype(m_refs.size());
        m_objects[own].size = qsizetype(refs.size());
        m_refs.insert(m_refs.end(), refs.begin(), refs.end());
        *ref = own;
        return true;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const QVariantMap map = value.toMap();
        const quint32 own = quint32(m_objects.size());
        m_objects.push_back(Object{0xD, 0, 0});
        std::vector<quint32> keyRefs;
        std::vector<quint32> valueRefs;
        keyRefs.reserve(size_t(map.size()) * 2);
        valueRefs.reserve(size_t(map.size()));
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            const quint32 keyRef = addString(it.key());
            quint32 valueRef;
            if (!flatten(it.value(), &valueRef))
                return false;
            keyRefs.push_back(keyRef);
            valueRefs.push_back(valueRef);
        }
        m_objects[own].start = qsizetype(m_refs.size());
        m_objects[own].size = qsizetype(keyRefs.size() + valueRefs.size());
        m_refs.insert(m_refs.end(), keyRefs.begin(), keyRefs.end());
        m_refs.insert(m_refs.end(), valueRefs.begin(), valueRefs.end());
        *ref = own;
        return true;
    }
    default:
        return fail(QStringLiteral("a value of type %1 cannot be stored in a property list")
                        .arg(QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "invalid")));
    }
}

QByteArray BinaryWriter::write(const QVariant& value, QString* errorMessage)
{
    quint32 top;
    if (!flatten(value, &top)) {
        if (errorMessage)
            *errorMessage = m_error;
        return {};
    }
    const int refSize = bytesNeeded(m_objects.size());
    QByteArray out("bplist00");
    qsizetype expectedSize = out.size() + 32 + qsizetype(m_objects.size()) * 8;
    for (const Object& object : m_objects)
        expectedSize += object.containerHigh == 0 ? object.size : 10 + object.size * refSize;
    out.reserve(expectedSize);
    std::vector<quint64> offsets;
    offsets.reserve(m_objects.size());
    for (const Object& object : m_objects) {
        offsets.push_back(quint64(out.size()));
        if (object.containerHigh == 0) {
            out.append(m_scalarBytes.constData() + object.start, object.size);
            continue;
        }
        const qint64 count = object.containerHigh == 0xD ? qint64(object.size / 2) : qint64(object.size);
        appendMarkerWithCount(&out, object.containerHigh, count);
        char* bytes = grow(&out, object.size * refSize);
        for (qsizetype index = object.start; index < object.start + object.size; ++index, bytes += refSize)
            storeBigEndian(bytes, m_refs[size_t(index)], refSize);
    }
    const quint64 offsetTableOffset = quint64(out.size());
    const int offsetSize = bytesNeeded(offsets.empty() ? 0 : offsets.back());
    char* bytes = grow(&out, qsizetype(offsets.size()) * offsetSize);
    for (quint64 offset : offsets) {
        storeBigEndian(bytes, offset, offsetSize);
        bytes += offsetSize;
    }
    out.append(QByteArray(6, '\0'));
    out.append(char(offsetSize));
    out.append(char(refSize));
    appendBigEndian(&out, m_objects.size(), 8);
    appendBigEndian(&out, top, 8);
    appendBigEndian(&out, offsetTableOffset, 8);
    return out;
}

} // namespace

QByteArray writeBinaryPropertyList(const QVariant& value, QString* errorMessage)
{
    BinaryWriter writer;
    return writer.write(value, errorMessage);
}
