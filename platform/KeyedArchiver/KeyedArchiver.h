#pragma once

#include "KeyedArchiver/KeyedCoding.h"
#include "PropertyList/PropertyList.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <vector>

// Writes keyed archives in the platform's layout: a binary property list with "$archiver"
// "NSKeyedArchiver", "$version" 100000, "$top" (the top-level keys) and "$objects", a table that
// begins with "$null" and in which objects refer to each other by UID. Each class is described once
// ("$classname", "$classes" up to "NSObject"). Equal strings and every KeyedObject are written once
// and referenced wherever they occur.
//
// encodeObjectForKey takes the platform's value classes as QVariant values: QString, numbers
// (bool, int, qint64, float, double), QByteArray (data), QDateTime (date), QVariantList /
// QStringList (array), QVariantMap (dictionary), QRectF (a rectangle value), PlatformColor,
// PlatformFont, KeyedObject. An invalid QVariant or a null object writes the "$null" reference.
// Arrays and dictionaries are written as the mutable classes, which readers on the platform may
// change in place.
class PlatformColor;

class KeyedArchiver
{
public:
    KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    // The archive of one object under the top-level key "root"; empty with *errorMessage set when
    // something cannot be archived (an unregistered class, a value of another type).
    static QByteArray archivedDataWithRootObject(const QVariant& rootObject, QString* errorMessage = nullptr);
    template<class T>
    static QByteArray archivedDataWithRootObject(const std::shared_ptr<T>& rootObject, QString* errorMessage = nullptr)
    {
        return archivedDataWithRootObject(keyedObjectVariant(rootObject), errorMessage);
    }

    void encodeObjectForKey(const QVariant& object, const QString& key);
    template<class T>
    void encodeObjectForKey(const std::shared_ptr<T>& object, const QString& key)
    {
        encodeObjectForKey(object ? keyedObjectVariant(object) : QVariant(), key);
    }
    // An array of objects (written as NSMutableArray).
    template<class T>
    void encodeObjectsForKey(const QList<std::shared_ptr<T>>& objects, const QString& key)
    {
        QVariantList list;
        list.reserve(objects.size());
        for (const std::shared_ptr<T>& object : objects)
            list.append(object ? keyedObjectVariant(object) : QVariant());
        encodeObjectForKey(QVariant(list), key);
    }
    void encodeBoolForKey(bool value, const QString& key);
    void encodeIntForKey(int value, const QString& key);
    void encodeInt32ForKey(qint32 value, const QString& key);
    void encodeInt64ForKey(qint64 value, const QString& key);
    // Written as a 4-byte real.
    void encodeFloatForKey(float value, const QString& key);
    void encodeDoubleForKey(double value, const QString& key);
    // Written as the text "{{x, y}, {w, h}}".
    void encodeRectForKey(const QRectF& rect, const QString& key);
    void encodeBytesForKey(const QByteArray& bytes, const QString& key);

    // Marks the archive as failed; encodedData() then answers nothing.
    void failWithError(const QString& message);
    bool hasFailed() const { return !m_error.isEmpty(); }
    QString errorMessage() const { return m_error; }

    // Ends encoding and answers the archive (empty when encoding failed).
    QByteArray encodedData(QString* errorMessage = nullptr);

private:
    PlistUID encodeValue(const QVariant& value);
    PlistUID appendObject(const QVariant& object);
    PlistUID classUid(const QString& className, const QStringList& chain);
    PlistUID encodeKeyedObject(const KeyedObject& object);
    QVariantMap encodeColor(const PlatformColor& color);
    void setValue(const QString& key, const QVariant& value);

    QVariantList m_objects;
    QVariantMap m_top;
    std::vector<QVariantMap> m_frames;   // the objects being encoded, innermost last
    QHash<QString, quint32> m_stringUids;
    QHash<QString, quint32> m_classUids;
    QHash<const KeyedCoding*, quint32> m_objectUids;
    QString m_error;
};
