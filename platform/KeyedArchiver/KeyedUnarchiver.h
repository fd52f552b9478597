#pragma once

#include "KeyedArchiver/KeyedCoding.h"
#include "KeyedArchiver/PlatformColor.h"
#include "KeyedArchiver/PlatformFont.h"
#include "PropertyList/BinaryPropertyList.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QRectF>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

// Reads keyed archives (binary or XML property lists in the platform's layout) written by
// KeyedArchiver or by the platform itself. Archives come from outside (files, clipboard, other
// programs) and are not trusted:
//   - only classes the caller allows are built: registered classes (ClassRegistry) that are, or
//     derive from, a name in allowedClasses; the platform's value classes (strings, numbers,
//     arrays, dictionaries, dates, data, colours, fonts, rectangle values) are always allowed;
//   - every key is type-checked: a string where a number belongs, a number where an object
//     belongs, fails the archive;
//   - an object that contains itself (directly or further down) fails the archive; an object
//     referred to from several places is decoded once and shared;
//   - nesting deeper than maximumDepth, and more objects than maximumObjectCount, fail the archive,
//     and so does nesting deeper than the rest of the decoding thread's stack holds (see
//     StackRoom), so that no archive overflows the stack;
// The first problem is kept as the error message; the result is then discarded as a whole, so a
// refused archive changes nothing. The archive's bytes must outlive the unarchiver.
//
// Values come back as KeyedArchiver writes them: QString, qint64 / double / float / bool,
// QByteArray, QDateTime (UTC), QVariantList, QVariantMap, QRectF, PlatformColor, PlatformFont and
// KeyedObject. The "$null" reference reads as an invalid QVariant.
class KeyedUnarchiver
{
public:
    // Deep enough for objects nested 1,000 levels that each keep their members in an array (two
    // archive objects a level), with a few levels more below the innermost.
    static constexpr int maximumDepth = 2048;
    static constexpr qint64 maximumObjectCount = 4 * 1024 * 1024;
    // The stack kept free for decoding one object and the calls it makes, more where a sanitizer
    // makes every frame larger.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr std::size_t stackReserveBytes = 1024 * 1024;
#else
    static constexpr std::size_t stackReserveBytes = 256 * 1024;
#endif
    // A stack with room for maximumDepth levels, sanitizers included.
    static constexpr std::size_t largeStackBytes = 64 * 1024 * 1024;

    // Where an archive nested deeper than the calling thread's stack holds is decoded: nowhere
    // (it fails), or once more on a thread of its own with a stack of largeStackBytes, for callers
    // whose classes may be made on another thread (never widgets or other QObjects).
    enum class StackRoom { CallingThread, LargeStackWhereNeeded };

    KeyedUnarchiver(QByteArrayView archive, const QStringList& allowedClasses);
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    // The object under a top-level key ("root" for archivedDataWithRootObject), or nothing with
    // *errorMessage set. An archive whose top-level key is missing or "$null" fails too.
    static std::optional<QVariant> unarchivedObject(QByteArrayView archive, const QStringList& allowedClasses,
                                                    QString* errorMessage = nullptr,
                                                    const QString& topLevelKey = QStringLiteral("root"),
                                                    StackRoom room = StackRoom::CallingThread);
    template <class T>
    static std::shared_ptr<T> unarchivedObjectOfClass(QByteArrayView archive, const QStringList& allowedClasses,
                                                      QString* errorMessage = nullptr,
                                                      StackRoom room = StackRoom::CallingThread)
    {
        std::shared_ptr<T> object;
        const bool isDecoded = decodeArchive(archive, allowedClasses, room, errorMessage, [&](KeyedUnarchiver& unarchiver) {
            object = unarchiver.decodeObjectOfClassForKey<T>(QStringLiteral("root"));
            if (!object && !unarchiver.hasFailed())
                unarchiver.failWithError(QStringLiteral("the archive holds no root object"));
        });
        if (!isDecoded)
            object = nullptr;
        return object;
    }

    bool hasFailed() const { return !m_error.isEmpty(); }
    // Whether the archive failed because it nests deeper than the rest of the thread's stack holds.
    bool hasRunOutOfStack() const { return m_hasRunOutOfStack; }
    QString errorMessage() const { return m_error; }
    // For decode functions that find the data unacceptable: fails the whole archive.
    void failWithError(const QString& message);

    // A substitute decode function for a class name that no registered class covers, asked once per
    // name (the platform unarchiver's delegate does the same). Answering an empty function refuses
    // the class. For inspecting foreign archives.
    using UnknownClassHandler =
        std::function<KeyedDecodeFunction(const QString& className, const QStringList& classChain)>;
    void setUnknownClassHandler(UnknownClassHandler handler) { m_unknownClassHandler = std::move(handler); }

    // Keys of the object being decoded (of the top level outside any object).
    bool containsValueForKey(const QString& key) const;
    QStringList allKeys() const;
    // The archived class name of the object being decoded.
    QString currentClassName() const;
    // Keyed archives carry no class versions: every class reports the platform's "not found" answer,
    // which is larger than any version a class compares it with.
    static constexpr qint64 classVersionNotFound = std::numeric_limits<qint64>::max();
    qint64 versionForClassName(const QString&) const { return classVersionNotFound; }

    QVariant decodeObjectForKey(const QString& key);
    // The value under a key whatever its kind: a scalar as stored, a reference as its object. For
    // inspecting archives whose classes are not known in advance.
    QVariant decodeValueForKey(const QString& key);
    template <class T>
    std::shared_ptr<T> decodeObjectOfClassForKey(const QString& key)
    {
        const QVariant value = decodeObjectForKey(key);
        if (!value.isValid())
            return nullptr;
        std::shared_ptr<T> object = keyedObjectCast<T>(value);
        if (!object)
            failWrongType(key, "an object of another class");
        return object;
    }
    // An array whose elements are all objects of class T ("$null" elements are refused).
    template <class T>
    QList<std::shared_ptr<T>> decodeObjectsOfClassForKey(const QString& key)
    {
        QList<std::shared_ptr<T>> objects;
        for (const QVariant& element : decodeArrayForKey(key)) {
            std::shared_ptr<T> object = keyedObjectCast<T>(element);
            if (!object) {
                failWrongType(key, "an array element of another class");
                return {};
            }
            objects.append(object);
        }
        return objects;
    }
    // Typed object values: a missing key or "$null" answers an empty value; another type fails.
    QString decodeStringForKey(const QString& key);
    QVariantList decodeArrayForKey(const QString& key);
    QVariantMap decodeDictionaryForKey(const QString& key);
    QDateTime decodeDateForKey(const QString& key);
    QByteArray decodeDataForKey(const QString& key);
    std::optional<PlatformColor> decodeColorForKey(const QString& key);
    std::optional<PlatformFont> decodeFontForKey(const QString& key);

    // Scalars: a missing key answers 0 / false / an empty value; another type, an integer outside
    // the asked range, or a real that is not finite (for a float: not finite as a float) fails.
    bool decodeBoolForKey(const QString& key);
    int decodeIntForKey(const QString& key);
    qint32 decodeInt32ForKey(const QString& key);
    qint64 decodeInt64ForKey(const QString& key);
    float decodeFloatForKey(const QString& key);
    double decodeDoubleForKey(const QString& key);
    QRectF decodeRectForKey(const QString& key);
    QByteArray decodeBytesForKey(const QString& key);

private:
    // Runs decode with an unarchiver of the archive, and once more with a fresh one on a thread
    // with a stack of largeStackBytes where the first ran out of stack and the room allows. False,
    // with *errorMessage set, when the archive failed.
    static bool decodeArchive(QByteArrayView archive, const QStringList& allowedClasses, StackRoom room,
                              QString* errorMessage, const std::function<void(KeyedUnarchiver&)>& decode);

    enum class State : quint8 { Unread, Reading, Read };
    static constexpr quint32 noObject = std::numeric_limits<quint32>::max();
    struct Frame
    {
        quint32 object = noObject; // the dictionary of the object's keys
        QString className;
    };

    // What an archived class object says, and how its objects are decoded, worked out once for all
    // objects of the class.
    struct ClassDescription
    {
        enum class Kind : quint8 { Unknown, ValueClass, Coded };
        QString archivedName; // empty when the class object names no class
        QStringList classChain;
        Kind kind = Kind::Unknown;
        QString className; // the registered class the archived name stands for
        KeyedDecodeFunction decode;
        QString refusal; // why objects of the class are not read
    };

    void failWrongType(const QString& key, const char* found);
    ClassDescription& classDescription(quint32 classUid);
    void resolveClass(ClassDescription* description);
    QVariant rawValue(const QString& key) const;
    quint32 keyId(quint32 keyObject) const;
    quint32 valueObject(quint32 dictionary, const QString& key) const;
    QVariant valueForKey(quint32 dictionary, const QString& key) const;
    quint32 archivedObject(quint32 uid) const { return m_plist->element(m_objectsArray, uid); }
    std::optional<qint64> integerForKey(const QString& key, qint64 minimum, qint64 maximum);
    std::optional<double> realForKey(const QString& key);
    QVariant decodeReference(const QVariant& reference, const QString& key);
    QVariant decodeUid(quint32 uid);
    QVariant decodeUidUncached(quint32 uid);
    QVariant decodeClassObject(quint32 object, ClassDescription& description);
    QVariant decodeInlineOrReference(quint32 object, const QString& key);
    QVariant decodeValueClass(quint32 object, const QString& className, bool* isValueClass);
    QVariant decodeColor(quint32 object);
    QVariant decodeFont(quint32 object);
    bool isAllowed(const QString& className) const;

    QByteArray m_convertedArchive; // an XML archive in the binary form
    std::optional<BinaryPropertyList> m_plist;
    quint32 m_objectsArray = noObject; // the "$objects" array
    quint32 m_objectCount = 0;
    // Keys are compared by number: each distinct key text has one, found once per key object.
    mutable QHash<QString, quint32> m_keyIds;
    mutable std::vector<QString> m_keyTexts; // by key number
    mutable std::vector<quint32> m_keyIdOfObject;
    // Keys asked for as string literals, whose text never moves, by where their text is.
    struct LiteralKey
    {
        const QChar* text = nullptr;
        qsizetype size = 0;
        quint32 id = 0;
    };
    mutable std::array<LiteralKey, 256> m_literalKeys{};
    QStringList m_allowedClasses;
    std::vector<State> m_states;
    std::vector<QVariant> m_decoded;
    std::vector<Frame> m_frames; // m_frames[0] is the top level
    std::unordered_map<quint32, ClassDescription> m_classDescriptions; // by class UID; entries stay put
    QHash<QString, KeyedDecodeFunction> m_substitutes;
    UnknownClassHandler m_unknownClassHandler;
    int m_depth = 0;
    bool m_hasRunOutOfStack = false;
    QString m_error;
};
