/*
 * Reads and writes values by name on objects, lists, dictionaries and null alike. The
 * KeyValueCoding members look a key up in the tables of the object's class chain and run the
 * accessor found there, while the KeyValue functions choose by what a QVariant holds and hand
 * objects back to those members. The two halves call each other as a path is walked, so
 * "entry.name" may lead from an object to a list and on to its elements. A write through
 * setValueForKey is bracketed by change notifications unless the class sends its own.
 */
#include "KeyValueCoding/KeyValueCoding.h"

#include "KeyValueCoding/KeyValueObserving.h"

#include "Bundle/StringFormat.h"
#include "KeyedArchiver/PlatformFont.h"

#include <QFont>

#include <limits>

namespace {

const QString listKeyAllValues = QStringLiteral("allValues");
const QString listKeyObjectAtIndex = QStringLiteral("objectAtIndex");
const QString fontKeyDisplayName = QStringLiteral("displayName");
const QString selfKey = QStringLiteral("self");

// The first key of a path and the rest after the first dot (empty when there is none).
std::pair<QString, QString> splitKeyPath(const QString& keyPath)
{
    // Only the first dot splits: "entry.font.size" gives "entry" and "font.size". A trailing dot
    // leaves an empty rest, so "entry." is handled like "entry".
    const qsizetype dot = keyPath.indexOf(u'.');
    if (dot < 0)
        return {keyPath, QString()};
    return {keyPath.left(dot), keyPath.mid(dot + 1)};
}

bool isList(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

// Nothing, or an object pointer to nothing: key-value coding on nil answers nil.
bool isNil(const QVariant& value)
{
    // The pointer type is tested on its own because a QVariant holding an empty shared_ptr is
    // valid and does not report itself as null.
    if (value.metaType() == QMetaType::fromType<std::shared_ptr<KeyValueCoding>>())
        return !static_cast<const std::shared_ptr<KeyValueCoding>*>(value.constData())->get();
    return !value.isValid() || value.isNull();
}

} // namespace

QString KeyValueCoding::description() const
{
    return QStringLiteral("<%1: 0x%2>").arg(className()).arg(quintptr(this), 0, 16);
}

const KeyValueTable& KeyValueCoding::classKeyValueTable()
{
    // Static because derived tables keep a pointer to their base table, so it must stay at one
    // address. Having no base itself, it ends every lookup that reaches it.
    static const KeyValueTable table;
    return table;
}

QVariant KeyValueCoding::valueForKey(const QString& key) const
{
    if (const KeyValueTable::Getter* getter = keyValueTable().getter(key))
        return (*getter)(*this);
    return valueForUndefinedKey(key);
}

void KeyValueCoding::setValueForKey(const QVariant& value, const QString& key)
{
    if (const KeyValueTable::Setter* setter = keyValueTable().setter(key)) {
        // A class that answers false here notifies from its own setter; bracketing the call as
        // well would announce one change twice.
        if (!automaticallyNotifiesObserversForKey(key)) {
            (*setter)(*this, value);
            return;
        }
        willChangeValueForKey(key);
        // A setter may throw, for instance through setNilValueForKey when null is set on a number.
        // The change already announced is then abandoned instead of reported as done, and the
        // caller still gets the exception.
        try {
            (*setter)(*this, value);
        } catch (...) {
            KeyValueObserving::abandonChange(*this, key);
            throw;
        }
        didChangeValueForKey(key);
    } else
        setValueForUndefinedKey(value, key);
}

QVariant KeyValueCoding::valueForKeyPath(const QString& keyPath) const
{
    const auto [key, rest] = splitKeyPath(keyPath);
    const QVariant value = valueForKey(key);
    return rest.isEmpty() ? value : KeyValue::valueForKeyPath(value, rest);
}

void KeyValueCoding::setValueForKeyPath(const QVariant& value, const QString& keyPath)
{
    // Only the last key is written; those before it are read to reach its owner. For "entry.name"
    // this object's "entry" is fetched and "name" is set on it, and when "entry" is null nothing
    // is set.
    const auto [key, rest] = splitKeyPath(keyPath);
    if (rest.isEmpty())
        setValueForKey(value, key);
    else
        KeyValue::setValueForKeyPath(valueForKey(key), value, rest);
}

QVariant KeyValueCoding::valueForUndefinedKey(const QString& key) const
{
    throw PlatformException::undefinedKey(className(), key);
}

void KeyValueCoding::setValueForUndefinedKey(const QVariant&, const QString& key)
{
    throw PlatformException::undefinedKey(className(), key);
}

void KeyValueCoding::setNilValueForKey(const QString& key)
{
    throw PlatformException(PlatformException::invalidArgumentName,
                            QStringLiteral("%1 setNilValueForKey: could not set nil as the value for the key %2.")
                                .arg(className(), key));
}

const KeyValueTable::Getter* KeyValueTable::getter(const QString& key) const
{
    // The class's own table comes first, so a subclass entry hides the inherited one. The pointer
    // returned leads into the table's hash and is good only while that table lives unchanged.
    for (const KeyValueTable* table = this; table; table = table->m_base) {
        const auto found = table->m_getters.constFind(key);
        if (found != table->m_getters.cend())
            return &found.value();
    }
    return nullptr;
}

const KeyValueTable::Setter* KeyValueTable::setter(const QString& key) const
{
    // Searched apart from the getters: a key that a subclass redeclares as read-only still finds
    // the setter of its base.
    for (const KeyValueTable* table = this; table; table = table->m_base) {
        const auto found = table->m_setters.constFind(key);
        if (found != table->m_setters.cend())
            return &found.value();
    }
    return nullptr;
}

QStringList KeyValueTable::keys() const
{
    // A redeclared key keeps its inherited place: base keys a, b and own keys b, c give a, b, c.
    QStringList keys = m_base ? m_base->keys() : QStringList();
    for (const QString& key : m_order) {
        if (!keys.contains(key))
            keys.append(key);
    }
    return keys;
}

// Stores exactly shared_ptr<KeyValueCoding>, the one type kvcObject and kvcSharedObject compare
// against; a shared_ptr to a derived class put straight into a QVariant would not be recognised.
QVariant kvcVariant(std::shared_ptr<KeyValueCoding> object)
{
    return QVariant::fromValue(std::move(object));
}

std::shared_ptr<KeyValueCoding> kvcSharedObject(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<std::shared_ptr<KeyValueCoding>>())
        return nullptr;
    return value.value<std::shared_ptr<KeyValueCoding>>();
}

// The pointer is borrowed: it does not keep the object alive, so the QVariant or another owner
// must outlast its use. kvcSharedObject shares ownership instead.
KeyValueCoding* kvcObject(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<std::shared_ptr<KeyValueCoding>>())
        return nullptr;
    return static_cast<const std::shared_ptr<KeyValueCoding>*>(value.constData())->get();
}

namespace KeyValue {

QVariant valueForKey(const QVariant& object, const QString& key)
{
    if (key == selfKey)
        return object;
    if (const KeyValueCoding* target = kvcObject(object))
        return target->valueForKey(key);
    if (isList(object))
        return listValueForKey(object.toList(), key);
    if (object.typeId() == QMetaType::QVariantMap)
        return object.toMap().value(key);
    if (object.typeId() == QMetaType::QVariantHash)
        return object.toHash().value(key);
    if (object.typeId() == QMetaType::QFont && key == fontKeyDisplayName)
        return PlatformFont::fromFont(object.value<QFont>()).displayName();
    if (isNil(object))
        return QVariant();
    throw PlatformException::undefinedKey(className(object), key);
}

QVariant valueForKeyPath(const QVariant& object, const QString& keyPath)
{
    const auto [key, rest] = splitKeyPath(keyPath);
    if (key == selfKey)
        return rest.isEmpty() ? object : valueForKeyPath(object, rest);
    // The object gets the whole remaining path, not just its first key, so that a class overriding
    // valueForKeyPath can answer it in one go.
    if (const KeyValueCoding* target = kvcObject(object))
        return target->valueForKeyPath(keyPath);
    const QVariant value = valueForKey(object, key);
    return rest.isEmpty() ? value : valueForKeyPath(value, rest);
}

QVariant listValueForKey(const QVariantList& list, const QString& key)
{
    if (key == listKeyAllValues) {
        QStringList descriptions;
        descriptions.reserve(list.size());
        for (const QVariant& element : list)
            descriptions.append(description(element));
        return descriptions.join(u' ');
    }
    // Any key with this prefix lands here. On a list of three, "objectAtIndex2" answers the last
    // element, "objectAtIndex3" the empty string, and "objectAtIndex" without digits reads as 0
    // and answers the first.
    if (key.startsWith(listKeyObjectAtIndex)) {
        // A negative number taken as an unsigned index is past any list.
        const quint32 index = quint32(intValue(QStringView(key).mid(listKeyObjectAtIndex.size())));
        if (index < quint64(list.size()))
            return list.at(qsizetype(index));
        return QString();
    }
    // Results keep the positions of their elements: a null element contributes a null value, and
    // one that is itself a list contributes a nested list. An element that throws ends the whole
    // read.
    QVariantList values;
    values.reserve(list.size());
    for (const QVariant& element : list)
        values.append(valueForKey(element, key));
    return values;
}

void setValueForKey(const QVariant& object, const QVariant& value, const QString& key)
{
    if (KeyValueCoding* target = kvcObject(object)) {
        target->setValueForKey(value, key);
        return;
    }
    if (isList(object)) {
        // Elements are set in order, so if one throws, those before it keep the new value.
        for (const QVariant& element : object.toList())
            setValueForKey(element, value, key);
        return;
    }
    if (isNil(object))
        return;
    throw PlatformException::undefinedKey(className(object), key);
}

void setValueForKeyPath(const QVariant& object, const QVariant& value, const QString& keyPath)
{
    if (KeyValueCoding* target = kvcObject(object)) {
        target->setValueForKeyPath(value, keyPath);
        return;
    }
    // The whole path goes to each element and is not read on the list first, so
    // "objectAtIndex0.name" does not pick out one element when setting.
    if (isList(object)) {
        for (const QVariant& element : object.toList())
            setValueForKeyPath(element, value, keyPath);
        return;
    }
    // What remains is a dictionary, another plain value or null. A dictionary can still be passed
    // through: its entry is read, and if that is an object, the object is changed.
    const auto [key, rest] = splitKeyPath(keyPath);
    if (rest.isEmpty())
        setValueForKey(object, value, key);
    else
        setValueForKeyPath(valueForKey(object, key), value, rest);
}

QString description(const QVariant& value)
{
    if (const KeyValueCoding* object = kvcObject(value))
        return object->description();
    // Recursion gives nested lists their own parentheses, as in "(a, (b, c))"; an empty list reads
    // "()".
    if (isList(value)) {
        QStringList parts;
        for (const QVariant& element : value.toList())
            parts.append(description(element));
        return u'(' + parts.join(QStringLiteral(", ")) + u')';
    }
    return describeValue(value);
}

QString className(const QVariant& value)
{
    if (const KeyValueCoding* object = kvcObject(value))
        return object->className();
    return QString::fromLatin1(value.metaType().name());
}

qint32 intValue(QStringView text)
{
    qsizetype position = 0;
    while (position < text.size() && text.at(position).isSpace())
        ++position;
    bool negative = false;
    if (position < text.size() && (text.at(position) == u'+' || text.at(position) == u'-')) {
        negative = text.at(position) == u'-';
        ++position;
    }
    // One more than the largest qint32, 2147483648, because the smallest one has that magnitude.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 magnitude = 0;
    for (; position < text.size(); ++position) {
        const char16_t c = text.at(position).unicode();
        if (c < u'0' || c > u'9')
            break;
        // Clamping at each digit keeps the product far inside 64 bits however long the text is;
        // "99999999999" stops at 2147483648.
        magnitude = std::min(limit, magnitude * 10 + (c - u'0'));
    }
    // The negative side may use the full limit, down to -2147483648, while the positive side is
    // cut to 2147483647. " -12abc" gives -12.
    if (negative)
        return qint32(-magnitude);
    return qint32(std::min(magnitude, limit - 1));
}

} // namespace KeyValue
