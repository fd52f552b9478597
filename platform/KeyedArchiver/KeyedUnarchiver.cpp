/*
 * Reads objects back from a keyed archive: a property list whose "$top" dictionary names the roots
 * and whose "$objects" array holds the objects, which refer to one another by index. The
 * constructor checks the header and sizes the per-object tables; after that, key lookups go to the
 * top entry of m_frames, which is "$top" at first and the object being built while its decode
 * function runs. References pass through decodeUid, which remembers finished objects, and then
 * reach a built-in value class or a decode function that calls the key methods again for nested
 * objects. The first error is kept, and the decode methods then return empty values, so a caller
 * can check once at the end.
 */
#include "KeyedArchiver/KeyedUnarchiver.h"

#include "Dispatch/Dispatch.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/RectString.h"
#include "PropertyList/PropertyList.h"

#include <cmath>
#include <limits>

namespace {


// Picks the values that decodeColor may keep as extra keys. Object references are turned away
// because a reference is an index into this archive's object table and means nothing outside it.
bool isPlainValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: return true;
    default: return false;
    }
}

bool isArchivedNumber(const QVariant& value)
{
    const int type = value.metaType().id();
    return type == QMetaType::LongLong || type == QMetaType::ULongLong || type == QMetaType::Float
        || type == QMetaType::Double;
}

const char* describe(const QVariant& value)
{
    // References are tested first because the switch has no case for them.
    if (PropertyList::isPlistUID(value))
        return "an object reference";
    switch (value.metaType().id()) {
    case QMetaType::QString: return "a string";
    case QMetaType::QByteArray: return "data";
    case QMetaType::Bool: return "a boolean";
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return "an integer";
    case QMetaType::Float:
    case QMetaType::Double: return "a real";
    case QMetaType::QVariantList: return "an array";
    case QMetaType::QVariantMap: return "a dictionary";
    default: return "a value of another kind";
    }
}

} // namespace

KeyedUnarchiver::KeyedUnarchiver(QByteArrayView archive, const QStringList& allowedClasses)
    : m_allowedClasses(allowedClasses)
{
    // The bottom frame must exist before anything can fail: the key methods read m_frames.back()
    // without checking for an empty list, and they may be called on an unarchiver whose
    // constructor returned early.
    m_frames.push_back(Frame{});
    QString error;
    QByteArrayView bytes = archive;
    if (!archive.startsWith(QByteArrayView("bplist"))) {
        // An XML archive (the clipboard's form) is read through the binary form: one reader checks both.
        const std::optional<QVariant> plist = readXmlPropertyList(archive, &error);
        // The converted bytes go into a member because "bytes" is only a view and is used after
        // this block ends.
        if (plist)
            m_convertedArchive = writeBinaryPropertyList(*plist, &error);
        // Either step may have failed: parsing leaves no value, and writing leaves an empty array.
        // Both report through the same error text.
        if (!plist || m_convertedArchive.isEmpty()) {
            failWithError(QStringLiteral("not a keyed archive: %1").arg(error));
            return;
        }
        bytes = m_convertedArchive;
    }
    m_plist = BinaryPropertyList::read(bytes, &error);
    if (!m_plist) {
        failWithError(QStringLiteral("not a keyed archive: %1").arg(error));
        return;
    }
    // This must come before the first key lookup, since keyId indexes the table by property-list
    // object number. The value noObject marks a key string that has no number yet.
    m_keyIdOfObject.assign(m_plist->objectCount(), noObject);
    const quint32 root = m_plist->topObject();
    const bool isDictionary = m_plist->kind(root) == BinaryPropertyList::Kind::Dictionary;
    // A missing key reads as an invalid QVariant, which differs from the expected value, so
    // absence and a wrong value fail alike. The dictionary test stands first because key lookups
    // need a dictionary.
    if (!isDictionary
        || valueForKey(root, QStringLiteral("$archiver")) != QVariant(QStringLiteral("NSKeyedArchiver"))) {
        failWithError(QStringLiteral("not a keyed archive"));
        return;
    }
    if (valueForKey(root, QStringLiteral("$version")) != QVariant(qint64(100000))) {
        failWithError(QStringLiteral("unsupported keyed-archive version"));
        return;
    }
    const quint32 top = valueObject(root, QStringLiteral("$top"));
    const quint32 objects = valueObject(root, QStringLiteral("$objects"));
    if (top == noObject || objects == noObject || m_plist->kind(top) != BinaryPropertyList::Kind::Dictionary
        || m_plist->kind(objects) != BinaryPropertyList::Kind::Array) {
        failWithError(QStringLiteral("keyed archive without \"$top\" or \"$objects\""));
        return;
    }
    const quint32 objectCount = m_plist->count(objects);
    // The limit also bounds the two tables sized from this count below, one state and one decoded
    // value for each object.
    if (objectCount == 0 || objectCount > maximumObjectCount) {
        failWithError(QStringLiteral("keyed archive with %1 objects").arg(objectCount));
        return;
    }
    m_objectsArray = objects;
    m_objectCount = objectCount;
    m_states.assign(objectCount, State::Unread);
    m_decoded.assign(objectCount, QVariant());
    // The frame receives "$top" last, after all checks have passed, so an archive refused earlier
    // never exposes its keys.
    m_frames.front().object = top;
}

// Returns the object under topLevelKey, or nullopt with the reason in errorMessage. A caller that
// gets a value can rely on it being valid, because an empty result is turned into an error here.
std::optional<QVariant> KeyedUnarchiver::unarchivedObject(QByteArrayView archive, const QStringList& allowedClasses,
                                                          QString* errorMessage, const QString& topLevelKey,
                                                          StackRoom room)
{
    QVariant object;
    // decodeArchive may call this function twice, so it assigns the result afresh instead of
    // adding to what an earlier run left.
    const bool isDecoded = decodeArchive(archive, allowedClasses, room, errorMessage, [&](KeyedUnarchiver& unarchiver) {
        object = unarchiver.decodeObjectForKey(topLevelKey);
        // A missing key and a reference to the null object both give an invalid value without an
        // error; without this test they would count as success.
        if (!object.isValid() && !unarchiver.hasFailed())
            unarchiver.failWithError(QStringLiteral("the archive holds nothing under \"%1\"").arg(topLevelKey));
    });
    return isDecoded ? std::optional<QVariant>(object) : std::nullopt;
}

// Runs the decode function on a fresh unarchiver and reports whether it ended without an error.
// The errorMessage pointer may be null and is written only on failure. The function must tolerate
// a second call, since a run that exhausts the stack may be repeated from the start.
bool KeyedUnarchiver::decodeArchive(QByteArrayView archive, const QStringList& allowedClasses, StackRoom room,
                                    QString* errorMessage, const std::function<void(KeyedUnarchiver&)>& decode)
{
    QString error;
    bool hasRunOutOfStack = false;
    // Each run builds its own unarchiver, so no half-read states carry over, and it overwrites
    // both results, so the stack error of a first run disappears when the second succeeds.
    const auto run = [&] {
        KeyedUnarchiver unarchiver(archive, allowedClasses);
        decode(unarchiver);
        hasRunOutOfStack = unarchiver.hasRunOutOfStack();
        error = unarchiver.errorMessage();
    };
    run();
    // The larger stack is used only after the ordinary run has failed for lack of room, so shallow
    // archives do not pay for it. The locals are captured by reference and read right afterwards,
    // so the call has to finish the run before it returns.
    if (hasRunOutOfStack && room == StackRoom::LargeStackWhereNeeded)
        Dispatch::runWithStackSize(largeStackBytes, run);
    if (!error.isEmpty() && errorMessage)
        *errorMessage = error;
    return error.isEmpty();
}

// Later errors are usually consequences of the first, so they do not replace it. A non-empty
// m_error is also what marks the failure, so the message passed in must not be empty.
void KeyedUnarchiver::failWithError(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
}

// Names the key together with the class being decoded, as in: key "itemName" of KWTDataEntry holds
// data. At the top level there is no class name, so the archive itself is named.
void KeyedUnarchiver::failWrongType(const QString& key, const char* found)
{
    const QString owner = currentClassName().isEmpty() ? QStringLiteral("the archive") : currentClassName();
    failWithError(QStringLiteral("key \"%1\" of %2 holds %3").arg(key, owner, QLatin1String(found)));
}

// True also for a key that refers to the null object, which decodeObjectForKey reports as an
// invalid value just like a missing key. This method tells the two apart.
bool KeyedUnarchiver::containsValueForKey(const QString& key) const
{
    return m_frames.back().object != noObject && valueObject(m_frames.back().object, key) != noObject;
}

// The names pass through a QVariantMap, so they come sorted and without repeats, not in archive
// order. "$class" is dropped because it belongs to the archive format and not to the object's own
// data.
QStringList KeyedUnarchiver::allKeys() const
{
    if (m_frames.back().object == noObject)
        return {};
    QStringList keys = m_plist->toVariant(m_frames.back().object).toMap().keys();
    keys.removeAll(QStringLiteral("$class"));
    return keys;
}

QString KeyedUnarchiver::currentClassName() const
{
    return m_frames.back().className;
}

// Gives the stored value without following references, and an invalid QVariant when the key is
// missing or no object is current.
QVariant KeyedUnarchiver::rawValue(const QString& key) const
{
    return m_frames.back().object == noObject ? QVariant() : valueForKey(m_frames.back().object, key);
}

// Gives equal key texts the same small number, so that dictionaries can be searched by comparing
// integers. The number is cached per key object, and the text is read and hashed once for each
// such object.
quint32 KeyedUnarchiver::keyId(quint32 keyObject) const
{
    quint32& id = m_keyIdOfObject[keyObject];
    if (id == noObject) {
        const QString text = m_plist->string(keyObject);
        auto found = m_keyIds.constFind(text);
        if (found == m_keyIds.cend()) {
            found = m_keyIds.insert(text, quint32(m_keyTexts.size()));
            m_keyTexts.push_back(text);
        }
        id = *found;
    }
    return id;
}

quint32 KeyedUnarchiver::valueObject(quint32 dictionary, const QString& key) const
{
    // Writers share equal key strings as one object, so the keys of most dictionaries were met
    // before; a key text never met may still be among the keys of this one, which are numbered
    // first. A key listed twice counts with its later value.
    quint32 id = noObject;
    // Keys are mostly string literals, whose text stays where it is: the address finds the key's
    // number without hashing the text, and one comparison confirms it.
    const bool isLiteral = !key.data_ptr().isMutable() && !key.isNull();
    // Literals that fall into the same slot replace one another, which costs a hash lookup the
    // next time but does not change the answer.
    LiteralKey& literal = m_literalKeys[(quintptr(key.constData()) >> 3) % m_literalKeys.size()];
    // The order matters: the number in the slot is used as an index only after address and size
    // match. The final text comparison is needed because an address alone does not prove that the
    // text there is still the same.
    if (isLiteral && literal.text == key.constData() && literal.size == key.size() && m_keyTexts[literal.id] == key) {
        id = literal.id;
    } else {
        auto found = m_keyIds.constFind(key);
        if (found == m_keyIds.cend()) {
            // Numbering the keys of this dictionary settles the question: if the text is still
            // unknown afterwards, the dictionary cannot contain it. Failed lookups are not
            // remembered, since another dictionary may bring the key later.
            for (quint32 i = 0; i < m_plist->count(dictionary); ++i)
                keyId(m_plist->key(dictionary, i));
            found = m_keyIds.constFind(key);
            if (found == m_keyIds.cend())
                return noObject;
        }
        id = *found;
        if (isLiteral)
            literal = LiteralKey{key.constData(), key.size(), id};
    }
    // Searching from the end makes the later entry win: with the keys a, b, a, a search for a
    // stops at index 2. The decrement inside the condition also handles an empty dictionary, where
    // an unsigned count minus one would wrap around.
    for (quint32 i = m_plist->count(dictionary); i-- > 0;) {
        if (keyId(m_plist->key(dictionary, i)) == id)
            return m_plist->value(dictionary, i);
    }
    return noObject;
}

QVariant KeyedUnarchiver::valueForKey(quint32 dictionary, const QString& key) const
{
    const quint32 object = valueObject(dictionary, key);
    return object == noObject ? QVariant() : m_plist->toVariant(object);
}

// A class passes when it is one of the allowed classes or descends from one according to the
// registry, so listing a base class admits its registered subclasses. An empty list admits none.
bool KeyedUnarchiver::isAllowed(const QString& className) const
{
    const ClassRegistry& registry = ClassRegistry::shared();
    for (const QString& allowed : m_allowedClasses) {
        if (registry.isKindOfClass(className, allowed))
            return true;
    }
    return false;
}

QVariant KeyedUnarchiver::decodeReference(const QVariant& reference, const QString& key)
{
    if (!PropertyList::isPlistUID(reference)) {
        failWrongType(key, describe(reference));
        return {};
    }
    return decodeUid(PropertyList::toPlistUID(reference).value);
}

// Turns an index of the object table into a decoded value. Index 0 is the null object and gives an
// invalid QVariant without an error. An object referred to from several places is built on the
// first visit and then returned from m_decoded, so all holders share one instance.
QVariant KeyedUnarchiver::decodeUid(quint32 uid)
{
    if (hasFailed() || uid == 0)
        return {};
    if (uid >= m_objectCount) {
        failWithError(QStringLiteral("reference %1 lies past the end of the object table").arg(uid));
        return {};
    }
    // The Reading state catches cycles: if object 5 refers to 7 and 7 refers back to 5, then 5 is
    // still Reading when it is met again. Without this the recursion would go on until the depth
    // limit.
    switch (m_states[uid]) {
    case State::Read: return m_decoded[uid];
    case State::Reading: failWithError(QStringLiteral("object %1 contains itself").arg(uid)); return {};
    case State::Unread: break;
    }
    // The test comes before the increment, so exactly maximumDepth objects may be open at once and
    // the next nested one fails.
    if (m_depth >= maximumDepth) {
        failWithError(QStringLiteral("objects nested deeper than %1 levels").arg(maximumDepth));
        return {};
    }
    // Frames of decode functions differ in size, so the depth limit alone cannot tell whether the
    // stack suffices. The separate flag lets decodeArchive distinguish this error, which a larger
    // stack may cure, from damage in the archive.
    if (Dispatch::remainingStackBytes() < stackReserveBytes) {
        m_hasRunOutOfStack = true;
        failWithError(QStringLiteral("objects nested deeper than the stack of this thread holds"));
        return {};
    }
    ++m_depth;
    m_states[uid] = State::Reading;
    const QVariant value = decodeUidUncached(uid);
    --m_depth;
    // After a failure the state stays Reading and nothing is cached, so a partly built object is
    // not handed out.
    if (hasFailed())
        return {};
    m_states[uid] = State::Read;
    m_decoded[uid] = value;
    return value;
}

// Does the work for decodeUid, which must have checked the index and marked the object as being
// read. A dictionary is decoded by its class; arrays and other kinds standing directly in the
// table are refused, because archived arrays are objects with a class of their own.
QVariant KeyedUnarchiver::decodeUidUncached(quint32 uid)
{
    const quint32 object = archivedObject(uid);
    switch (m_plist->kind(object)) {
    case BinaryPropertyList::Kind::Dictionary: break;
    case BinaryPropertyList::Kind::Boolean:
    case BinaryPropertyList::Kind::Integer:
    case BinaryPropertyList::Kind::UnsignedInteger:
    case BinaryPropertyList::Kind::Float:
    case BinaryPropertyList::Kind::Double:
    case BinaryPropertyList::Kind::Data:
    case BinaryPropertyList::Kind::AsciiString:
    case BinaryPropertyList::Kind::Utf16String:
        return m_plist->toVariant(object); // strings, numbers and data stand in the table themselves
    default:
        failWithError(QStringLiteral("object %1 is %2, not an object")
                          .arg(uid)
                          .arg(QLatin1String(describe(m_plist->toVariant(object)))));
        return {};
    }
    const quint32 classReference = valueObject(object, QStringLiteral("$class"));
    const bool isReference =
        classReference != noObject && m_plist->kind(classReference) == BinaryPropertyList::Kind::Uid;
    // Zero serves as "no class": it stands for a "$class" that is missing or no reference, and it
    // is also the index of the null object, which cannot describe a class.
    const quint32 classUid = isReference ? m_plist->uid(classReference) : 0;
    if (classUid == 0 || classUid >= m_objectCount) {
        failWithError(QStringLiteral("object %1 has no valid class").arg(uid));
        return {};
    }
    ClassDescription& description = classDescription(classUid);
    if (description.archivedName.isEmpty()) {
        failWithError(QStringLiteral("object %1 has no class name").arg(uid));
        return {};
    }
    return decodeClassObject(object, description);
}

// Returns an entry with an empty name when the class object is no dictionary or has no string
// under "$classname"; the caller reports that. The caller keeps the reference while nested objects
// add further entries, so the container must not move its entries on insertion.
KeyedUnarchiver::ClassDescription& KeyedUnarchiver::classDescription(quint32 classUid)
{
    // Every object of a class refers to the same class object: its name and chain are read once.
    const auto [found, isNew] = m_classDescriptions.try_emplace(classUid);
    ClassDescription& description = found->second;
    if (!isNew)
        return description;
    const quint32 object = archivedObject(classUid);
    if (m_plist->kind(object) == BinaryPropertyList::Kind::Dictionary) {
        const QVariant className = valueForKey(object, QStringLiteral("$classname"));
        if (className.metaType().id() == QMetaType::QString)
            description.archivedName = className.toString();
        for (const QVariant& name : valueForKey(object, QStringLiteral("$classes")).toList())
            description.classChain.append(name.toString());
    }
    return description;
}

// Decides once per class object how its instances are built, storing either a decode function or a
// refusal message. A registered decode function comes first, then a substitute for the archived
// name, then the handler for unknown classes.
void KeyedUnarchiver::resolveClass(ClassDescription* description)
{
    const QString& archivedName = description->archivedName;
    description->kind = ClassDescription::Kind::Coded;
    description->className = ClassRegistry::shared().classNameForArchivedName(archivedName);
    const std::optional<RegisteredClass> registered = ClassRegistry::shared().classNamed(description->className);
    if (registered && registered->decode) {
        // A registered class outside the allowed list is refused at once, without trying a
        // substitute or the handler. The check uses the registry's name, which may differ from the
        // name in the archive.
        if (!isAllowed(description->className)) {
            description->refusal = QStringLiteral("the class %1 is not allowed here").arg(description->className);
            return;
        }
        description->decode = registered->decode;
    } else if (m_substitutes.contains(archivedName)) {
        description->decode = m_substitutes.value(archivedName);
    } else if (m_unknownClassHandler) {
        description->decode = m_unknownClassHandler(archivedName, description->classChain);
        // The answer is stored even when it is empty, so the handler is asked once per class name,
        // including when two class objects carry the same name.
        m_substitutes.insert(archivedName, description->decode);
    }
    if (!description->decode)
        description->refusal = QStringLiteral("unknown class %1").arg(archivedName);
}

// For fields that may be stored in place or as a reference to a table entry. A missing key and a
// null reference both give an invalid value, which callers detect by checking the type.
QVariant KeyedUnarchiver::decodeInlineOrReference(quint32 object, const QString& key)
{
    const QVariant value = valueForKey(object, key);
    if (PropertyList::isPlistUID(value))
        return decodeUid(PropertyList::toPlistUID(value).value);
    return value;
}

// Value classes are tried first by their archived name, so they need no entry in the registry or
// in the allowed list. Once a class is known to be coded, its later instances skip those name
// comparisons.
QVariant KeyedUnarchiver::decodeClassObject(quint32 object, ClassDescription& description)
{
    if (description.kind != ClassDescription::Kind::Coded) {
        bool isValueClass = false;
        const QVariant value = decodeValueClass(object, description.archivedName, &isValueClass);
        if (isValueClass) {
            description.kind = ClassDescription::Kind::ValueClass;
            return hasFailed() ? QVariant() : value;
        }
        resolveClass(&description);
    }
    if (!description.refusal.isEmpty()) {
        failWithError(description.refusal);
        return {};
    }
    // The frame makes this object the one whose keys the decode function sees. Nested objects push
    // and pop their own frames during the call, so this one is on top again whenever the function
    // continues.
    m_frames.push_back(Frame{object, description.archivedName});
    const KeyedObject result = description.decode(*this);
    m_frames.pop_back();
    // The error is checked before the result, because a decode function may return a partly filled
    // object after bad data, and that object must be dropped.
    if (hasFailed())
        return {};
    if (!result) {
        failWithError(QStringLiteral("an object of class %1 could not be read").arg(description.className));
        return {};
    }
    return QVariant::fromValue(result);
}

// Handles the classes that become plain Qt or platform values. The flag isValueClass tells "not
// one of these classes" from "one of these, but damaged": in the second case it stays true and an
// error is recorded.
QVariant KeyedUnarchiver::decodeValueClass(quint32 object, const QString& className, bool* isValueClass)
{
    *isValueClass = true;
    const auto missing = [&](const char* key) {
        failWithError(QStringLiteral("%1 without \"%2\"").arg(className, QLatin1String(key)));
        return QVariant();
    };
    if (className == QLatin1String("NSString") || className == QLatin1String("NSMutableString")) {
        const QVariant text = decodeInlineOrReference(object, QStringLiteral("NS.string"));
        return text.metaType().id() == QMetaType::QString ? text : missing("NS.string");
    }
    // Sets are read like arrays, as a list in archive order, and duplicates are not removed.
    if (className == QLatin1String("NSArray") || className == QLatin1String("NSMutableArray")
        || className == QLatin1String("NSSet") || className == QLatin1String("NSMutableSet")) {
        const quint32 objects = valueObject(object, QStringLiteral("NS.objects"));
        if (objects == noObject || m_plist->kind(objects) != BinaryPropertyList::Kind::Array)
            return missing("NS.objects");
        QVariantList list;
        list.reserve(m_plist->count(objects));
        for (quint32 i = 0; i < m_plist->count(objects); ++i) {
            const quint32 element = m_plist->element(objects, i);
            if (m_plist->kind(element) != BinaryPropertyList::Kind::Uid) {
                failWithError(QStringLiteral("%1 element is not an object reference").arg(className));
                return {};
            }
            // A null element is appended as an invalid QVariant, so the elements after it keep
            // their positions.
            list.append(decodeUid(m_plist->uid(element)));
            if (hasFailed())
                return {};
        }
        return list;
    }
    if (className == QLatin1String("NSDictionary") || className == QLatin1String("NSMutableDictionary")) {
        const quint32 keys = valueObject(object, QStringLiteral("NS.keys"));
        const quint32 objects = valueObject(object, QStringLiteral("NS.objects"));
        const auto isArray = [&](quint32 value) {
            return value != noObject && m_plist->kind(value) == BinaryPropertyList::Kind::Array;
        };
        // Keys and objects are parallel arrays paired by index, so unequal counts would leave
        // entries without a partner.
        if (!isArray(keys) || !isArray(objects) || m_plist->count(keys) != m_plist->count(objects)) {
            failWithError(QStringLiteral("%1 without matching \"NS.keys\" and \"NS.objects\"").arg(className));
            return {};
        }
        QVariantMap map;
        for (quint32 i = 0; i < m_plist->count(keys); ++i) {
            const quint32 keyReference = m_plist->element(keys, i);
            const quint32 objectReference = m_plist->element(objects, i);
            if (m_plist->kind(keyReference) != BinaryPropertyList::Kind::Uid
                || m_plist->kind(objectReference) != BinaryPropertyList::Kind::Uid) {
                failWithError(QStringLiteral("%1 entry is not an object reference").arg(className));
                return {};
            }
            const QVariant key = decodeUid(m_plist->uid(keyReference));
            if (hasFailed())
                return {};
            if (key.metaType().id() != QMetaType::QString) {
                failWithError(QStringLiteral("%1 key is not a string").arg(className));
                return {};
            }
            const QVariant value = decodeUid(m_plist->uid(objectReference));
            if (hasFailed())
                return {};
            // A key that occurs twice keeps its later value. The map sorts by key, so the
            // archive's order is lost.
            map.insert(key.toString(), value);
        }
        return map;
    }
    if (className == QLatin1String("NSDate")) {
        const QVariant time = valueForKey(object, QStringLiteral("NS.time"));
        const double seconds = time.toDouble();
        if (!isArchivedNumber(time) || !std::isfinite(seconds) || std::fabs(seconds) > PropertyList::maximumDateSeconds)
            return missing("NS.time");
        // The offset moves the time from the archive's reference date to the Unix epoch. Rounding
        // once, after both are combined, gives the nearest millisecond, where a bare cast would
        // cut off the fraction.
        return QDateTime::fromMSecsSinceEpoch(qint64(std::round((seconds + PropertyList::referenceDateOffsetSeconds) * 1000.0)),
                                              Qt::UTC);
    }
    if (className == QLatin1String("NSData") || className == QLatin1String("NSMutableData")) {
        const QVariant data = decodeInlineOrReference(object, QStringLiteral("NS.data"));
        return data.metaType().id() == QMetaType::QByteArray ? data : missing("NS.data");
    }
    if (className == QLatin1String("NSValue")) {
        if (valueForKey(object, QStringLiteral("NS.special")) != QVariant(qint64(3))) {
            failWithError(QStringLiteral("NSValue of a kind other than a rectangle"));
            return {};
        }
        const std::optional<QRectF> rect =
            rectFromString(decodeInlineOrReference(object, QStringLiteral("NS.rectval")).toString());
        return rect ? QVariant(*rect) : missing("NS.rectval");
    }
    if (className == QLatin1String("NSColor"))
        return decodeColor(object);
    if (className == QLatin1String("NSFont"))
        return decodeFont(object);
    *isValueClass = false;
    return {};
}

// Reads a colour by its colour-space number, which decides the keys that hold the components.
// Remaining keys with plain values are collected as extras on the colour. Problems inside the
// switch mostly just leave the colour unset, and one check after it reports them.
QVariant KeyedUnarchiver::decodeColor(quint32 object)
{
    const QVariant spaceValue = valueForKey(object, QStringLiteral("NSColorSpace"));
    const qint64 spaceNumber = spaceValue.toLongLong();
    if (spaceValue.metaType().id() != QMetaType::LongLong) {
        failWithError(QStringLiteral("NSColor without \"NSColorSpace\""));
        return {};
    }
    // Takes the first listed key that holds data or text, so with both CMYK spellings present
    // "NSCMYK" wins. Without any match the empty result goes on to the parser.
    const auto componentsText = [&](std::initializer_list<const char*> keys) -> QByteArray {
        for (const char* key : keys) {
            const QVariant text = decodeInlineOrReference(object, QLatin1String(key));
            const int type = text.metaType().id();
            if (type == QMetaType::QByteArray || type == QMetaType::QString)
                return text.toByteArray();
        }
        return {};
    };
    std::optional<PlatformColor> color;
    QStringList knownKeys{QStringLiteral("$class"), QStringLiteral("NSColorSpace")};
    // The keys are recorded as known even if parsing fails or only one spelling is present, so
    // none of them is stored a second time among the extras.
    const auto plain = [&](PlatformColor::ColorSpace space, std::initializer_list<const char*> keys) {
        for (const char* key : keys)
            knownKeys.append(QLatin1String(key));
        if (const auto values = PlatformColor::parseComponentsArchiveText(componentsText(keys)))
            color = PlatformColor::fromArchivedComponents(space, *values);
    };
    switch (spaceNumber) {
    case 1:
    // The archive's number is cast straight to the enum, so the values of
    // PlatformColor::ColorSpace for these spaces must stay equal to the archived numbers.
    case 2: plain(PlatformColor::ColorSpace(spaceNumber), {"NSRGB"}); break;
    case 3:
    case 4: plain(PlatformColor::ColorSpace(spaceNumber), {"NSWhite"}); break;
    case 5:
        // Writers disagree on the spelling of this key.
        plain(PlatformColor::ColorSpace::DeviceCMYK, {"NSCMYK", "NSCYMK"});
        break;
    case 6: {
        knownKeys << QStringLiteral("NSCatalogName") << QStringLiteral("NSColorName") << QStringLiteral("NSColor");
        const QVariant catalogName = decodeInlineOrReference(object, QStringLiteral("NSCatalogName"));
        const QVariant colorName = decodeInlineOrReference(object, QStringLiteral("NSColorName"));
        // A catalog colour carries an ordinary colour to fall back on. It is an object of its own,
        // decoded through decodeUid, so chains of catalog colours come under the cycle and depth
        // checks.
        const QVariant fallback = decodeInlineOrReference(object, QStringLiteral("NSColor"));
        if (hasFailed())
            return {};
        if (catalogName.metaType().id() == QMetaType::QString && colorName.metaType().id() == QMetaType::QString
            && fallback.metaType() == QMetaType::fromType<PlatformColor>())
            color =
                PlatformColor::catalog(catalogName.toString(), colorName.toString(), fallback.value<PlatformColor>());
        break;
    }
    default:
        failWithError(QStringLiteral("NSColor in colour space %1, which is not supported").arg(spaceNumber));
        return {};
    }
    if (hasFailed())
        return {};
    if (!color) {
        failWithError(QStringLiteral("NSColor with missing or malformed components"));
        return {};
    }

    // Keys of newer writers (the NSComponents form) are kept for writing back.
    QVariantMap extra;
    const quint32 count = m_plist->count(object);
    for (quint32 i = 0; i < count; ++i) {
        // A key listed twice counts with its later value.
        const quint32 id = keyId(m_plist->key(object, i));
        bool isRepeated = false;
        // Equal texts share a number, so comparing numbers finds repeats. With the keys NSRGB, X,
        // X the entry at index 1 is skipped in favour of the one at index 2.
        for (quint32 later = i + 1; later < count && !isRepeated; ++later)
            isRepeated = keyId(m_plist->key(object, later)) == id;
        const QString key = m_keyTexts[id];
        if (isRepeated || knownKeys.contains(key))
            continue;
        const QVariant value = m_plist->toVariant(m_plist->value(object, i));
        if (isPlainValue(value)) {
            extra.insert(key, value);
        } else if (key == QLatin1String("NSCustomColorSpace") && PropertyList::isPlistUID(value)) {
            const quint32 uid = PropertyList::toPlistUID(value).value;
            // An unusable reference is passed over without an error, since the colour itself is
            // already complete and only an extra is lost.
            if (uid == 0 || uid >= m_objectCount)
                continue;
            QVariantMap space;
            // The colour space is copied one level deep from the raw table instead of being
            // decoded, so its class need not be known. References inside it are replaced by the
            // values they point to, and whatever is not plain after that is left out.
            const QVariantMap spaceObject = m_plist->toVariant(archivedObject(uid)).toMap();
            for (auto entry = spaceObject.constBegin(); entry != spaceObject.constEnd(); ++entry) {
                QVariant entryValue = entry.value();
                if (PropertyList::isPlistUID(entryValue)) {
                    const quint32 valueUid = PropertyList::toPlistUID(entryValue).value;
                    entryValue = valueUid < m_objectCount ? m_plist->toVariant(archivedObject(valueUid)) : QVariant();
                }
                if (entry.key() != QLatin1String("$class") && isPlainValue(entryValue))
                    space.insert(entry.key(), entryValue);
            }
            extra.insert(key, space);
        }
    }
    color->setExtraArchiveKeys(extra);
    return QVariant::fromValue(*color);
}

// Name and size are required, the flags optional. Flags of the wrong type are still an error, so
// the default applies only when the key is absent.
QVariant KeyedUnarchiver::decodeFont(quint32 object)
{
    const QVariant name = decodeInlineOrReference(object, QStringLiteral("NSName"));
    const QVariant size = valueForKey(object, QStringLiteral("NSSize"));
    const QVariant flags = valueForKey(object, QStringLiteral("NSfFlags"));
    if (hasFailed())
        return {};
    if (name.metaType().id() != QMetaType::QString || !isArchivedNumber(size) || !std::isfinite(size.toDouble())
        || (flags.isValid() && flags.metaType().id() != QMetaType::LongLong)) {
        failWithError(QStringLiteral("NSFont with a missing or malformed name, size or flags"));
        return {};
    }
    const qint64 fontFlags = flags.isValid() ? flags.toLongLong() : PlatformFont::namedFontFlags;
    return QVariant::fromValue(PlatformFont(name.toString(), size.toDouble(), fontFlags));
}

// Expects a reference under the key. A missing key gives an invalid value without an error, so
// decode functions can read archives that lack it; the typed methods below rely on this to return
// their empty values.
QVariant KeyedUnarchiver::decodeObjectForKey(const QString& key)
{
    if (hasFailed() || m_frames.back().object == noObject)
        return {};
    const quint32 reference = valueObject(m_frames.back().object, key);
    if (reference == noObject)
        return {};
    if (m_plist->kind(reference) == BinaryPropertyList::Kind::Uid)
        return decodeUid(m_plist->uid(reference));
    // Only values stored in place get here, and decodeReference records the wrong-type error that
    // names what was found.
    return decodeReference(m_plist->toVariant(reference), key);
}

// Accepts whatever the key holds, in place or by reference, for callers that do not know the type
// beforehand. References are followed directly under the key and one level inside an array;
// containers nested deeper keep theirs unresolved.
QVariant KeyedUnarchiver::decodeValueForKey(const QString& key)
{
    if (hasFailed())
        return {};
    const QVariant value = rawValue(key);
    if (PropertyList::isPlistUID(value))
        return decodeUid(PropertyList::toPlistUID(value).value);
    if (value.metaType().id() == QMetaType::QVariantList) {
        // Arrays of references stored in place (as some writers do for their own keys).
        QVariantList list;
        for (const QVariant& element : value.toList())
            list.append(PropertyList::isPlistUID(element) ? decodeUid(PropertyList::toPlistUID(element).value)
                                                          : element);
        return hasFailed() ? QVariant() : QVariant(list);
    }
    return value;
}

// A missing key or null reference gives an empty string without an error, while an object of
// another type fails the whole archive. The array, dictionary, date and data methods follow the
// same pattern.
QString KeyedUnarchiver::decodeStringForKey(const QString& key)
{
    const QVariant value = decodeObjectForKey(key);
    if (!value.isValid())
        return {};
    if (value.metaType().id() != QMetaType::QString) {
        failWrongType(key, "an object that is not a string");
        return {};
    }
    return value.toString();
}

QVariantList KeyedUnarchiver::decodeArrayForKey(const QString& key)
{
    const QVariant value = decodeObjectForKey(key);
    if (!value.isValid())
        return {};
    if (value.metaType().id() != QMetaType::QVariantList) {
        failWrongType(key, "an object that is not an array");
        return {};
    }
    return value.toList();
}

QVariantMap KeyedUnarchiver::decodeDictionaryForKey(const QString& key)
{
    const QVariant value = decodeObjectForKey(key);
    if (!value.isValid())
        return {};
    if (value.metaType().id() != QMetaType::QVariantMap) {
        failWrongType(key, "an object that is not a dictionary");
        return {};
    }
    return value.toMap();
}

QDateTime KeyedUnarchiver::decodeDateForKey(const QString& key)
{
    const QVariant value = decodeObjectForKey(key);
    if (!value.isValid())
        return {};
    if (value.metaType().id() != QMetaType::QDateTime) {
        failWrongType(key, "an object that is not a date");
        return {};
    }
    return value.toDateTime();
}

QByteArray KeyedUnarchiver::decodeDataForKey(const QString& key)
{
    const QVariant value = decodeObjectForKey(key);
    if (!value.isValid())
        return {};
    if (value.metaType().id() != QMetaType::QByteArray) {
        failWrongType(key, "an object that is not data");
        return {};
    }
    return value.toByteArray();
}

// Returns an optional, unlike the methods above, so that an absent colour is not confused with a
// default one.
std::optional<PlatformColor> KeyedUnarchiver::decodeColorForKey(const QString& key)
{
    const QVariant value = decodeObjectForKey(key);
    if (!value.isValid())
        return std::nullopt;
    if (value.metaType() != QMetaType::fromType<PlatformColor>()) {
        failWrongType(key, "an object that is not a colour");
        return std::nullopt;
    }
    return value.value<PlatformColor>();
}

std::optional<PlatformFont> KeyedUnarchiver::decodeFontForKey(const QString& key)
{
    const QVariant value = decodeObjectForKey(key);
    if (!value.isValid())
        return std::nullopt;
    if (value.metaType() != QMetaType::fromType<PlatformFont>()) {
        failWrongType(key, "an object that is not a font");
        return std::nullopt;
    }
    return value.value<PlatformFont>();
}

// Reads a number stored in place and keeps it within the bounds given. Nullopt means either a
// missing key or a recorded error; callers turn both into 0. The maximum must not be negative,
// because it is converted to unsigned for one comparison.
std::optional<qint64> KeyedUnarchiver::integerForKey(const QString& key, qint64 minimum, qint64 maximum)
{
    const QVariant value = rawValue(key);
    if (hasFailed() || !value.isValid())
        return std::nullopt;
    qint64 number = 0;
    switch (value.metaType().id()) {
    case QMetaType::Bool: number = value.toBool() ? 1 : 0; break;
    case QMetaType::LongLong: number = value.toLongLong(); break;
    case QMetaType::ULongLong:
        // The comparison is made unsigned and before the cast, because a value above the qint64
        // range would turn negative and could slip past the final check.
        if (value.toULongLong() > quint64(maximum)) {
            failWithError(QStringLiteral("key \"%1\" holds an integer out of range").arg(key));
            return std::nullopt;
        }
        number = qint64(value.toULongLong());
        break;
    case QMetaType::Float:
    case QMetaType::Double: {
        // The fraction is cut before the range test, so with 32-bit bounds 2147483647.9 becomes
        // 2147483647 and is accepted, and -7.9 becomes -7.
        const double real = std::trunc(value.toDouble());
        // double(maximum) rounds up to 2^63 for the largest qint64, so a real of exactly 2^63
        // passes here although the cast could not hold it; the test after this one returns the
        // maximum for it instead.
        if (!std::isfinite(real) || real < double(minimum) || real > double(maximum)) {
            failWithError(QStringLiteral("key \"%1\" holds a number out of range").arg(key));
            return std::nullopt;
        }
        // Converting exactly: the bounds of qint64 are not exact doubles.
        if (real >= 9.2233720368547758e18)
            return maximum;
        number = qint64(real);
        break;
    }
    default: failWrongType(key, describe(value)); return std::nullopt;
    }
    // Booleans and signed integers have not been checked yet at this point, and unsigned ones only
    // against the maximum.
    if (number < minimum || number > maximum) {
        failWithError(QStringLiteral("key \"%1\" holds an integer out of range").arg(key));
        return std::nullopt;
    }
    return number;
}

// Also accepts integers, and booleans as 0 or 1. It lets NaN and infinities through;
// decodeDoubleForKey refuses them.
std::optional<double> KeyedUnarchiver::realForKey(const QString& key)
{
    const QVariant value = rawValue(key);
    if (hasFailed() || !value.isValid())
        return std::nullopt;
    if (!isArchivedNumber(value) && value.metaType().id() != QMetaType::Bool) {
        failWrongType(key, describe(value));
        return std::nullopt;
    }
    return value.toDouble();
}

bool KeyedUnarchiver::decodeBoolForKey(const QString& key)
{
    return integerForKey(key, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()).value_or(0) != 0;
}

int KeyedUnarchiver::decodeIntForKey(const QString& key)
{
    return decodeInt32ForKey(key);
}

qint32 KeyedUnarchiver::decodeInt32ForKey(const QString& key)
{
    return qint32(
        integerForKey(key, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()).value_or(0));
}

qint64 KeyedUnarchiver::decodeInt64ForKey(const QString& key)
{
    return integerForKey(key, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()).value_or(0);
}

// Tests the range before narrowing, because a finite double such as 1e39 does not fit a float.
// Loss of precision, as with 0.1, is accepted.
float KeyedUnarchiver::decodeFloatForKey(const QString& key)
{
    const double value = decodeDoubleForKey(key);
    if (!isFiniteAsFloat(value)) {
        failWrongType(key, "a real beyond the range of a float");
        return 0;
    }
    return float(value);
}

double KeyedUnarchiver::decodeDoubleForKey(const QString& key)
{
    const double value = realForKey(key).value_or(0);
    // Lengths and positions are numbers to compute with: NaN and infinities are damage.
    if (!std::isfinite(value)) {
        failWrongType(key, "a real that is not finite");
        return 0;
    }
    return value;
}

// The rectangle is text, stored in place or as a referenced string. A missing key gives an empty
// rectangle, but text that cannot be parsed is an error, so damage does not pass for an empty
// rectangle.
QRectF KeyedUnarchiver::decodeRectForKey(const QString& key)
{
    const QVariant raw = rawValue(key);
    if (hasFailed() || !raw.isValid())
        return {};
    const QVariant text = PropertyList::isPlistUID(raw) ? decodeUid(PropertyList::toPlistUID(raw).value) : raw;
    if (hasFailed())
        return {};
    if (text.metaType().id() != QMetaType::QString) {
        failWrongType(key, describe(text));
        return {};
    }
    const std::optional<QRectF> rect = rectFromString(text.toString());
    if (!rect) {
        failWithError(QStringLiteral("key \"%1\" holds a malformed rectangle").arg(key));
        return {};
    }
    return *rect;
}

// Reads data stored in place under the key, whereas decodeDataForKey expects a reference to a data
// object. A reference found here is therefore reported as the wrong type.
QByteArray KeyedUnarchiver::decodeBytesForKey(const QString& key)
{
    const QVariant value = rawValue(key);
    if (hasFailed() || !value.isValid())
        return {};
    if (value.metaType().id() != QMetaType::QByteArray) {
        failWrongType(key, describe(value));
        return {};
    }
    return value.toByteArray();
}
