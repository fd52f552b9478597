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

void appendBigEndian(QByteArray* out, quint64 value, int size)
{
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        out->append(char((value >> shift) & 0xFF));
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

QByteArray encodedInteger(qint64 value)
{
    QByteArray out;
    // Non-negative values take the smallest of 1, 2 or 4 unsigned bytes; everything else 8 signed bytes.
    if (value < 0 || value >= (qint64(1) << 32)) {
        out.append(char(0x13));
        appendBigEndian(&out, quint64(value), 8);
    } else if (value < (1 << 8)) {
        out.append(char(0x10));
        appendBigEndian(&out, quint64(value), 1);
    } else if (value < (1 << 16)) {
        out.append(char(0x11));
        appendBigEndian(&out, quint64(value), 2);
    } else {
        out.append(char(0x12));
        appendBigEndian(&out, quint64(value), 4);
    }
    return out;
}

QByteArray encodedUnsigned(quint64 value)
{
    if (value <= quint64(std::numeric_limits<qint64>::max()))
        return encodedInteger(qint64(value));
    // Above the signed 64-bit range the platform writes a 16-byte signed integer.
    QByteArray out;
    out.append(char(0x14));
    appendBigEndian(&out, 0, 8);
    appendBigEndian(&out, value, 8);
    return out;
}

QByteArray encodedString(const QString& text)
{
    QByteArray out;
    bool isAscii = true;
    for (QChar c : text) {
        if (c.unicode() > 0x7F) {
            isAscii = false;
            break;
        }
    }
    if (isAscii) {
        appendMarkerWithCount(&out, 0x5, text.size());
        out.append(text.toLatin1());
    } else {
        appendMarkerWithCount(&out, 0x6, text.size());
        for (QChar c : text)
            appendBigEndian(&out, c.unicode(), 2);
    }
    return out;
}

class BinaryWriter
{
public:
    QByteArray write(const QVariant& value, QString* errorMessage);

private:
    struct Object
    {
        QByteArray scalar;       // the complete encoding of a scalar
        quint8 containerHigh = 0; // 0xA array, 0xD dictionary
        std::vector<quint32> refs;
    };

    bool flatten(const QVariant& value, quint32* ref);
    bool addScalar(QByteArray encoding, quint32* ref);
    bool fail(const QString& message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }

    std::vector<Object> m_objects;
    QHash<QByteArray, quint32> m_scalarRefs;
    QString m_error;
};

bool BinaryWriter::addScalar(QByteArray encoding, quint32* ref)
{
    const auto found = m_scalarRefs.constFind(encoding);
    if (found != m_scalarRefs.constEnd()) {
        *ref = found.value();
        return true;
    }
    *ref = quint32(m_objects.size());
    m_scalarRefs.insert(encoding, *ref);
    m_objects.push_back(Object{std::move(encoding), 0, {}});
    return true;
}

bool BinaryWriter::flatten(const QVariant& value, quint32* ref)
{
    const int type = value.metaType().id();
    if (value.metaType() == QMetaType::fromType<PlistUID>()) {
        const quint32 uid = value.value<PlistUID>().value;
        QByteArray out;
        const int size = uid < (1u << 8) ? 1 : uid < (1u << 16) ? 2 : 4;
        out.append(char(0x80 | (size - 1)));
        appendBigEndian(&out, uid, size);
        return addScalar(out, ref);
    }
    switch (type) {
    case QMetaType::Bool:
        return addScalar(QByteArray(1, value.toBool() ? char(0x09) : char(0x08)), ref);
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return addScalar(encodedInteger(value.toLongLong()), ref);
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return addScalar(encodedUnsigned(value.toULongLong()), ref);
    case QMetaType::Float: {
        const float real = value.toFloat();
        quint32 bits;
        std::memcpy(&bits, &real, sizeof bits);
        QByteArray out(1, char(0x22));
        appendBigEndian(&out, bits, 4);
        return addScalar(out, ref);
    }
    case QMetaType::Double: {
        const double real = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &real, sizeof bits);
        QByteArray out(1, char(0x23));
        appendBigEndian(&out, bits, 8);
        return addScalar(out, ref);
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return fail(QStringLiteral("invalid date"));
        const double seconds = double(date.toMSecsSinceEpoch()) / 1000.0 - referenceDateOffsetSeconds;
        quint64 bits;
        std::memcpy(&bits, &seconds, sizeof bits);
        QByteArray out(1, char(0x33));
        appendBigEndian(&out, bits, 8);
        return addScalar(out, ref);
    }
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        QByteArray out;
        appendMarkerWithCount(&out, 0x4, data.size());
        out.append(data);
        return addScalar(out, ref);
    }
    case QMetaType::QString:
        return addScalar(encodedString(value.toString()), ref);
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        const quint32 own = quint32(m_objects.size());
        m_objects.push_back(Object{{}, 0xA, {}});
        std::vector<quint32> refs;
        refs.reserve(list.size());
        for (const QVariant& element : list) {
            quint32 elementRef;
            if (!flatten(element, &elementRef))
                return false;
            refs.push_back(elementRef);
        }
        m_objects[own].refs = std::move(refs);
        *ref = own;
        return true;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const QVariantMap map = value.toMap();
        const quint32 own = quint32(m_objects.size());
        m_objects.push_back(Object{{}, 0xD, {}});
        std::vector<quint32> keyRefs;
        std::vector<quint32> valueRefs;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            quint32 keyRef;
            quint32 valueRef;
            if (!flatten(QVariant(it.key()), &keyRef) || !flatten(it.value(), &valueRef))
                return false;
            keyRefs.push_back(keyRef);
            valueRefs.push_back(valueRef);
        }
        keyRefs.insert(keyRefs.end(), valueRefs.begin(), valueRefs.end());
        m_objects[own].refs = std::move(keyRefs);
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
    std::vector<quint64> offsets;
    offsets.reserve(m_objects.size());
    for (const Object& object : m_objects) {
        offsets.push_back(quint64(out.size()));
        if (object.containerHigh == 0) {
            out.append(object.scalar);
            continue;
        }
        const qint64 count = object.containerHigh == 0xD ? qint64(object.refs.size() / 2) : qint64(object.refs.size());
        appendMarkerWithCount(&out, object.containerHigh, count);
        for (quint32 elementRef : object.refs)
            appendBigEndian(&out, elementRef, refSize);
    }
    const quint64 offsetTableOffset = quint64(out.size());
    const int offsetSize = bytesNeeded(offsets.empty() ? 0 : offsets.back());
    for (quint64 offset : offsets)
        appendBigEndian(&out, offset, offsetSize);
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
