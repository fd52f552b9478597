#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

class KeyedArchiver;
class KeyedUnarchiver;

// An object that keyed archives (document files, clipboard and live-link data) can hold. The
// archive names it by archiveClassName(); the class must be registered in ClassRegistry, which
// gives its class chain for writing and its decode function for reading. Decode functions build a
// fresh object from the unarchiver's keys; when they meet bad data they may simply return what
// they have: the unarchiver records the first error (wrong type under a key, an unknown or
// disallowed class, a cycle) and discards the whole result.
//
// Example, an entry with a name, a label and children:
//
//   class KWTDataEntry : public KeyedCoding
//   {
//   public:
//       QString archiveClassName() const override { return QStringLiteral("KWTDataEntry"); }
//       void encodeWithCoder(KeyedArchiver& coder) const override
//       {
//           coder.encodeObjectsForKey(m_subObjects, QStringLiteral("subObjects"));
//           coder.encodeObjectForKey(m_itemName, QStringLiteral("itemName"));
//           coder.encodeInt32ForKey(m_labelColor, QStringLiteral("labelColor"));
//           coder.encodeObjectForKey(m_cDate, QStringLiteral("cDate"));
//       }
//       static KeyedObject initWithCoder(KeyedUnarchiver& coder)
//       {
//           auto entry = std::make_shared<KWTDataEntry>();
//           entry->m_subObjects = coder.decodeObjectsOfClassForKey<KWTDataEntry>(QStringLiteral("subObjects"));
//           entry->m_itemName = coder.decodeStringForKey(QStringLiteral("itemName"));
//           entry->m_labelColor = coder.decodeInt32ForKey(QStringLiteral("labelColor"));
//           entry->m_cDate = coder.decodeDateForKey(QStringLiteral("cDate"));
//           return entry;
//       }
//       QList<std::shared_ptr<KWTDataEntry>> m_subObjects;
//       QString m_itemName;
//       qint32 m_labelColor = 0;
//       QDateTime m_cDate;
//   };
//
//   // once, before the first archive is read or written:
//   ClassRegistry::shared().registerClass({QStringLiteral("KWTDataEntry"), {},
//       {QStringLiteral("KWTDataEntry"), QStringLiteral("NSObject")},
//       [] { return std::make_shared<KWTDataEntry>(); }, &KWTDataEntry::initWithCoder});
//
//   QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(root, &error);
//   auto copy = KeyedUnarchiver::unarchivedObjectOfClass<KWTDataEntry>(bytes, {QStringLiteral("KWTDataEntry")}, &error);
//
// The same object encoded under several keys is written once and read back as one object, so a
// key may refer to an object that another key owns (a selected entry inside the tree).
class KeyedCoding
{
public:
    virtual ~KeyedCoding() = default;

    virtual QString archiveClassName() const = 0;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

// How objects travel inside QVariant values (arrays, dictionaries, decoded objects).
using KeyedObject = std::shared_ptr<KeyedCoding>;
Q_DECLARE_METATYPE(KeyedObject)

// Builds an object from the unarchiver positioned on its keys.
using KeyedDecodeFunction = std::function<KeyedObject(KeyedUnarchiver&)>;

template<class T>
QVariant keyedObjectVariant(const std::shared_ptr<T>& object)
{
    return QVariant::fromValue(KeyedObject(object));
}

inline bool isKeyedObject(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<KeyedObject>();
}

// The object in a QVariant as T, or null when it holds no object or one of another class.
template<class T>
std::shared_ptr<T> keyedObjectCast(const QVariant& value)
{
    if (!isKeyedObject(value))
        return nullptr;
    return std::dynamic_pointer_cast<T>(value.value<KeyedObject>());
}

// Whether a number keeps its value, give or take rounding, when archived as a 32-bit float (the
// form lengths take in archives): finite, and within the range of a float.
inline bool isFiniteAsFloat(double value)
{
    return std::isfinite(value) && std::fabs(value) <= double(std::numeric_limits<float>::max());
}
