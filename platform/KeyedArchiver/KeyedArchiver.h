#pragma once

#include "KeyedArchiver/KeyedCoding.h"
#include "PropertyList/PropertyList.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <concepts>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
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
class BinaryPropertyListWriter;
class PlatformColor;
class PlatformFont;

class KeyedArchiver
{
public:
    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    // The archive of one object under the top-level key "root"; empty with *errorMessage set when
    // something cannot be archived (an unregistered class, a value of another type).
    static QByteArray archivedDataWithRootObject(const QVariant& rootObject, QString* errorMessage = nullptr);
    template <class T>
    static QByteArray archivedDataWithRootObject(const std::shared_ptr<T>& rootObject, QString* errorMessage = nullptr)
    {
        return archivedDataWithRootObject(keyedObjectVariant(rootObject), errorMessage);
    }

    void encodeObjectForKey(const QVariant& object, const QString& key);
    // The same as passing these values in a QVariant, without wrapping each one. Only a QString
    // itself takes the first form: what merely converts to one is still wrapped as before.
    template <class T>
    requires std::same_as<T, QString>
    void encodeObjectForKey(const T& string, const QString& key) { encodeStringForKey(string, key); }
    void encodeObjectForKey(const PlatformColor& color, const QString& key);
    void encodeObjectForKey(const PlatformFont& font, const QString& key);
    template <class T>
    void encodeObjectForKey(const std::shared_ptr<T>& object, const QString& key)
    {
        encodeObjectForKey(object ? keyedObjectVariant(object) : QVariant(), key);
    }
    // An array of objects (written as NSMutableArray): a QList of them or any other range. The
    // elements are archived one by one, without a list of variants made first.
    template <class Range>
    void encodeObjectsForKey(const Range& objects, const QString& key)
    {
        const ObjectArray array = beginObjectArray();
        const auto end = std::end(objects);
        for (auto element = std::begin(objects); element != end; ++element) {
            // The objects of a large document lie apart on the heap: the next one is brought into
            // the cache while this one is archived.
            if (const auto next = std::next(element); next != end && *next)
                prefetchObject(static_cast<const KeyedCoding*>(std::to_address(*next)));
            addObjectArrayElement(*element ? KeyedObject(*element) : KeyedObject());
        }
        endObjectArray(array, key);
    }
    // The strings an object is about to archive: where each is looked up is fetched ahead, so the
    // lookups of a large document do not wait for memory one after the other.
    void prefetchStrings(std::initializer_list<std::reference_wrapper<const QString>> strings) const;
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
    // A value an object holds under a key: a reference, a number, or (rarely) another property-list
    // value. The archive keeps these, sixteen bytes each, instead of a tree of QVariant
    // dictionaries, and writes them straight into the property list.
    struct Entry
    {
        enum class Kind : quint8 { Uid, Bool, Integer, Float, Double, UidArray, Other };
        quint32 key = 0; // in m_keys
        Kind kind = Kind::Uid;
        union {
            quint32 uid;
            bool boolean;
            qint64 integer = 0;
            float real32;
            double real64;
            quint32 other; // in m_otherValues
            struct
            {
                quint32 start;
                quint32 count;
            } uids; // in m_uidArrays
        };

        static Entry ofUid(PlistUID uid);
    };
    // An object of the table: a plain value (in m_otherValues), a string (its encoding in
    // m_stringBytes, and the low bits of its hash) or a dictionary (in m_entries, in key order).
    struct Object
    {
        enum class Kind : quint8 { Value, String, Dictionary };
        Kind kind = Kind::Value;
        quint32 start = 0;
        quint32 count = 0;
        quint32 hash = 0;
    };
    // Keys are few and repeat for every object: each is stored once, found again by where its
    // characters are (most keys are literals) before by its value.
    struct KeyCacheSlot
    {
        const QChar* characters = nullptr;
        qsizetype size = 0;
        quint32 key = 0;
    };
    // The few rectangles and colours a large document repeats (the same quiet zone, black on
    // white): their texts are made once, and a rectangle's text is found in the table by its value.
    struct RectTextSlot
    {
        double values[4] = {};
        quint32 uid = 0;
        bool used = false;
    };
    struct ColorTextSlot
    {
        double values[5] = {};
        qsizetype count = -1;
        QVariant text;
    };

    // The order a run of keys sorts into, remembered: objects of one class set the same keys in
    // the same order.
    struct KeyOrderSlot
    {
        std::vector<quint32> keys;
        std::vector<quint32> order; // the places, in the run, of the entries kept, in key order
    };

    // Numbers found by a key (an address, or the hash of a string whose equality the caller
    // checks): open addressing, at most half full, no allocation per entry. A 32-bit key keeps a
    // slot at 8 bytes, so a large table touches half the memory.
    template <class Key>
    class UidTable
    {
    public:
        static constexpr quint32 notFound = 0xFFFFFFFF;
        // The number of the first entry under key that matches accepts, or notFound.
        template <class Accept>
        quint32 find(Key key, Accept accepts) const;
        void insert(Key key, quint32 uid);
        // Brings the slot where key would be found into the cache, ahead of find or insert.
        void prefetch(Key key) const;
        // Empties the table; it keeps its memory unless it held far fewer entries than it has room for.
        void clear();

    private:
        struct Slot
        {
            Key key = 0;
            quint32 uid = notFound; // notFound: empty
        };
        size_t slotFor(Key key) const;
        void grow();
        std::vector<Slot> m_slots;
        size_t m_count = 0;
        int m_bits = 0;
    };

    // The tables of an archive that grow with the document, kept between the archives a thread
    // makes: saving a large document again then reuses their memory instead of fresh pages.
    struct Tables;
    static Tables& spareTables();
    void swapTables(Tables& tables);
    quint32 stringUid(const QString& text);

    void encodeStringForKey(const QString& string, const QString& key);
    // An array being archived: its number, and where its elements begin in m_arrayElements.
    struct ObjectArray
    {
        PlistUID uid;
        size_t firstElement = 0;
        bool failed = false;
    };
    // The first lines of an object (and the reference count in front of it) and its place in the
    // table of archived objects, fetched ahead.
    void prefetchObject(const KeyedCoding* object) const;
    ObjectArray beginObjectArray();
    void addObjectArrayElement(const KeyedObject& object);
    void endObjectArray(const ObjectArray& array, const QString& key);
    PlistUID encodeValue(const QVariant& value);
    PlistUID encodeColorObject(const PlatformColor& color);
    PlistUID encodeFontObject(const PlatformFont& font);
    PlistUID appendObject(const QVariant& object);
    PlistUID appendPlaceholder();
    void beginDictionary();
    void endDictionary(PlistUID uid, PlistUID classUid);
    PlistUID classUid(const QString& className, const QStringList& chain);
    PlistUID encodeKeyedObject(const KeyedObject& object);
    void encodeColor(const PlatformColor& color);
    PlistUID rectTextUid(const QRectF& rect);
    QVariant colorComponentsText(const PlatformColor& color);
    quint32 keyNumber(const QString& key);
    void setValue(const QString& key, Entry entry);
    void setOtherValue(const QString& key, const QVariant& value);
    Entry uidArray(const quint32* uids, size_t count);
    void sortEntries(std::vector<Entry>& entries);
    bool keyIsBefore(quint32 key, quint32 otherKey) const;

    bool writeDictionary(BinaryPropertyListWriter& writer, const std::vector<Entry>& entries, size_t start,
                         size_t count, quint32* ref);
    bool writeValue(BinaryPropertyListWriter& writer, const Entry& entry, quint32* ref);

    std::vector<Object> m_objects;
    std::vector<Entry> m_entries;
    std::vector<QVariant> m_otherValues;
    // The strings of the table as they are written: each document string is read once, when it
    // is archived, and not again when the list is written.
    QByteArray m_stringBytes;
    std::vector<quint32> m_uidArrays;
    std::vector<Entry> m_top;
    // The dictionaries being filled, innermost last; kept between objects so that their storage
    // is reused.
    std::vector<std::vector<Entry>> m_frames;
    size_t m_depth = 0;
    std::vector<QString> m_keys;
    QHash<QString, quint32> m_keyNumbers;
    KeyCacheSlot m_keyCache[256];
    std::vector<quint32> m_keyRanks; // each key's place in key order, while there are few keys
    bool m_keyRanksValid = false;
    KeyOrderSlot m_keyOrders[32];
    std::vector<Entry> m_sortedEntries;
    std::vector<quint32> m_keyStringRefs; // while writing: each key's string in the property list
    std::vector<quint32> m_keyRefs;
    std::vector<quint32> m_valueRefs;
    std::vector<quint32> m_elementRefs;
    std::vector<quint32> m_objectRefs;
    std::vector<quint32> m_arrayElements; // of the arrays being archived, innermost last
    std::unique_ptr<BinaryPropertyListWriter> m_writer;
    UidTable<quint32> m_stringUids;
    QHash<QString, quint32> m_classUids;
    UidTable<quint64> m_objectUids;
    RectTextSlot m_rectTexts[4];
    size_t m_nextRectText = 0;
    ColorTextSlot m_colorTexts[4];
    size_t m_nextColorText = 0;
    QString m_error;
};
