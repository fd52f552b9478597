#include "KeyedArchiver/KeyedArchiver.h"

#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/PlatformColor.h"
#include "KeyedArchiver/PlatformFont.h"
#include "KeyedArchiver/RectString.h"
#include "PropertyList/PropertyList.h"

#include <QDateTime>

namespace {

constexpr double referenceDateOffsetSeconds = 978307200.0;   // 1970-01-01 to 2001-01-01

QVariant ref(PlistUID uid)
{
    return QVariant::fromValue(uid);
}

// Built once per class by its caller (a function-local static): most objects find their class
// already described.
QStringList chain(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list.append(QLatin1String(name));
    return list;
}

} // namespace

KeyedArchiver::KeyedArchiver()
{
    m_objects.append(QStringLiteral("$null"));
}

QByteArray KeyedArchiver::archivedDataWithRootObject(const QVariant& rootObject, QString* errorMessage)
{
    KeyedArchiver archiver;
    archiver.encodeObjectForKey(rootObject, QStringLiteral("root"));
    return archiver.encodedData(errorMessage);
}

void KeyedArchiver::setValue(const QString& key, const QVariant& value)
{
    if (m_frames.empty())
        m_top.insert(key, value);
    else
        m_frames.back().insert(key, value);
}

void KeyedArchiver::encodeObjectForKey(const QVariant& object, const QString& key)
{
    setValue(key, ref(encodeValue(object)));
}

void KeyedArchiver::encodeBoolForKey(bool value, const QString& key)
{
    setValue(key, QVariant(value));
}

void KeyedArchiver::encodeIntForKey(int value, const QString& key)
{
    setValue(key, QVariant(qint64(value)));
}

void KeyedArchiver::encodeInt32ForKey(qint32 value, const QString& key)
{
    setValue(key, QVariant(qint64(value)));
}

void KeyedArchiver::encodeInt64ForKey(qint64 value, const QString& key)
{
    setValue(key, QVariant(value));
}

void KeyedArchiver::encodeFloatForKey(float value, const QString& key)
{
    setValue(key, QVariant(value));
}

void KeyedArchiver::encodeDoubleForKey(double value, const QString& key)
{
    setValue(key, QVariant(value));
}

void KeyedArchiver::encodeRectForKey(const QRectF& rect, const QString& key)
{
    encodeObjectForKey(QVariant(stringFromRect(rect)), key);
}

void KeyedArchiver::encodeBytesForKey(const QByteArray& bytes, const QString& key)
{
    setValue(key, QVariant(bytes));
}

void KeyedArchiver::failWithError(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
}

PlistUID KeyedArchiver::appendObject(const QVariant& object)
{
    m_objects.append(object);
    return PlistUID{quint32(m_objects.size() - 1)};
}

PlistUID KeyedArchiver::classUid(const QString& className, const QStringList& classChain)
{
    const auto found = m_classUids.constFind(className);
    if (found != m_classUids.constEnd())
        return PlistUID{found.value()};
    const PlistUID uid = appendObject(QVariantMap{{QStringLiteral("$classname"), className},
                                                  {QStringLiteral("$classes"), classChain}});
    m_classUids.insert(className, uid.value);
    return uid;
}

PlistUID KeyedArchiver::encodeKeyedObject(const KeyedObject& object)
{
    if (!object)
        return PlistUID{0};
    const auto found = m_objectUids.constFind(object.get());
    if (found != m_objectUids.constEnd())
        return PlistUID{found.value()};
    const QString className = object->archiveClassName();
    const std::optional<RegisteredClass> registered = ClassRegistry::shared().classNamed(className);
    if (!registered) {
        failWithError(QStringLiteral("the class %1 is not registered for archiving").arg(className));
        return PlistUID{0};
    }
    // The object gets its number before its contents, so that contents may refer back to it.
    const PlistUID uid = appendObject(QVariant());
    m_objectUids.insert(object.get(), uid.value);
    m_frames.emplace_back();
    object->encodeWithCoder(*this);
    QVariantMap map = std::move(m_frames.back());
    m_frames.pop_back();
    map.insert(QStringLiteral("$class"), ref(classUid(className, registered->archiveClassChain)));
    m_objects[uid.value] = map;
    return uid;
}

QVariantMap KeyedArchiver::encodeColor(const PlatformColor& color)
{
    QVariantMap map;
    map.insert(QStringLiteral("NSColorSpace"), qint64(color.colorSpace()));
    switch (color.colorSpace()) {
    case PlatformColor::ColorSpace::CalibratedRGB:
    case PlatformColor::ColorSpace::DeviceRGB:
        map.insert(QStringLiteral("NSRGB"), color.componentsArchiveText());
        break;
    case PlatformColor::ColorSpace::CalibratedWhite:
    case PlatformColor::ColorSpace::DeviceWhite:
        map.insert(QStringLiteral("NSWhite"), color.componentsArchiveText());
        break;
    case PlatformColor::ColorSpace::DeviceCMYK:
        map.insert(QStringLiteral("NSCMYK"), color.componentsArchiveText());
        break;
    case PlatformColor::ColorSpace::Catalog:
        map.insert(QStringLiteral("NSCatalogName"), ref(encodeValue(color.catalogName())));
        map.insert(QStringLiteral("NSColorName"), ref(encodeValue(color.colorName())));
        map.insert(QStringLiteral("NSColor"), ref(encodeValue(QVariant::fromValue(color.fallback().value_or(PlatformColor())))));
        break;
    }
    const QVariantMap extra = color.extraArchiveKeys();
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) {
        if (it.key() != QLatin1String("NSCustomColorSpace")) {
            map.insert(it.key(), it.value());
            continue;
        }
        // The embedded colour space: its data (the ICC profile) by reference, numbers in place.
        static const QStringList colorSpaceChain = chain({"NSColorSpace", "NSObject"});
        const PlistUID spaceUid = appendObject(QVariant());
        QVariantMap space;
        const QVariantMap keys = it.value().toMap();
        for (auto key = keys.constBegin(); key != keys.constEnd(); ++key) {
            if (key.value().metaType().id() == QMetaType::QByteArray)
                space.insert(key.key(), ref(appendObject(key.value())));
            else
                space.insert(key.key(), key.value());
        }
        space.insert(QStringLiteral("$class"), ref(classUid(QStringLiteral("NSColorSpace"), colorSpaceChain)));
        m_objects[spaceUid.value] = space;
        map.insert(it.key(), ref(spaceUid));
    }
    return map;
}

PlistUID KeyedArchiver::encodeValue(const QVariant& value)
{
    if (hasFailed() || !value.isValid())
        return PlistUID{0};
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<KeyedObject>())
        return encodeKeyedObject(value.value<KeyedObject>());

    // Plain values stand in the object table themselves.
    switch (type.id()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        const auto found = m_stringUids.constFind(text);
        if (found != m_stringUids.constEnd())
            return PlistUID{found.value()};
        const PlistUID uid = appendObject(text);
        m_stringUids.insert(text, uid.value);
        return uid;
    }
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QByteArray:
        return appendObject(value);
    case QMetaType::Int:
        return appendObject(QVariant(qint64(value.toInt())));
    case QMetaType::UInt:
        return appendObject(QVariant(qint64(value.toUInt())));
    default:
        break;
    }

    // Objects with a class: the number first, then the contents, then the class description.
    const PlistUID uid = appendObject(QVariant());
    QVariantMap map;
    QString className;
    QStringList classChain;
    if (type.id() == QMetaType::QDateTime) {
        const QDateTime date = value.toDateTime();
        if (!date.isValid()) {
            failWithError(QStringLiteral("an invalid date cannot be archived"));
            return PlistUID{0};
        }
        map.insert(QStringLiteral("NS.time"), double(date.toMSecsSinceEpoch()) / 1000.0 - referenceDateOffsetSeconds);
        className = QStringLiteral("NSDate");
        static const QStringList names = chain({"NSDate", "NSObject"});
        classChain = names;
    } else if (type.id() == QMetaType::QVariantList || type.id() == QMetaType::QStringList) {
        QVariantList refs;
        for (const QVariant& element : value.toList())
            refs.append(ref(encodeValue(element)));
        map.insert(QStringLiteral("NS.objects"), refs);
        className = QStringLiteral("NSMutableArray");
        static const QStringList names = chain({"NSMutableArray", "NSArray", "NSObject"});
        classChain = names;
    } else if (type.id() == QMetaType::QVariantMap || type.id() == QMetaType::QVariantHash) {
        const QVariantMap dictionary = value.toMap();
        QVariantList keys;
        QVariantList objects;
        for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it) {
            keys.append(ref(encodeValue(it.key())));
            objects.append(ref(encodeValue(it.value())));
        }
        map.insert(QStringLiteral("NS.keys"), keys);
        map.insert(QStringLiteral("NS.objects"), objects);
        className = QStringLiteral("NSMutableDictionary");
        static const QStringList names = chain({"NSMutableDictionary", "NSDictionary", "NSObject"});
        classChain = names;
    } else if (type.id() == QMetaType::QRectF) {
        map.insert(QStringLiteral("NS.rectval"), ref(encodeValue(stringFromRect(value.toRectF()))));
        map.insert(QStringLiteral("NS.special"), qint64(3));
        className = QStringLiteral("NSValue");
        static const QStringList names = chain({"NSValue", "NSObject"});
        classChain = names;
    } else if (type == QMetaType::fromType<PlatformColor>()) {
        map = encodeColor(value.value<PlatformColor>());
        className = QStringLiteral("NSColor");
        static const QStringList names = chain({"NSColor", "NSObject"});
        classChain = names;
    } else if (type == QMetaType::fromType<PlatformFont>()) {
        const PlatformFont font = value.value<PlatformFont>();
        map.insert(QStringLiteral("NSName"), ref(encodeValue(font.name())));
        map.insert(QStringLiteral("NSSize"), font.pointSize());
        map.insert(QStringLiteral("NSfFlags"), font.flags());
        className = QStringLiteral("NSFont");
        static const QStringList names = chain({"NSFont", "NSObject"});
        classChain = names;
    } else {
        failWithError(QStringLiteral("a value of type %1 cannot be archived").arg(QLatin1String(type.name())));
        return PlistUID{0};
    }
    map.insert(QStringLiteral("$class"), ref(classUid(className, classChain)));
    m_objects[uid.value] = map;
    return uid;
}

QByteArray KeyedArchiver::encodedData(QString* errorMessage)
{
    Q_ASSERT(m_frames.empty());
    QByteArray bytes;
    if (!hasFailed()) {
        const QVariantMap archive{
            {QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
            {QStringLiteral("$version"), qint64(100000)},
            {QStringLiteral("$top"), m_top},
            {QStringLiteral("$objects"), m_objects},
        };
        QString error;
        bytes = writeBinaryPropertyList(archive, &error);
        if (bytes.isEmpty())
            failWithError(error);
    }
    if (hasFailed() && errorMessage)
        *errorMessage = m_error;
    return hasFailed() ? QByteArray() : bytes;
}
