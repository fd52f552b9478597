/*
 * Turns a graph of values and objects into a keyed archive: a binary property list with one flat
 * object table, whose members refer to each other by number. Encoding calls first fill the
 * archiver's own tables. Entries gather in one frame per open dictionary until endDictionary adds
 * the class, sorts them and moves them to m_entries. Strings, objects and class descriptions are
 * looked up before they are added, so repeats share a number. encodedData then walks the object
 * table and writes it out. The first failure is kept and leaves the result empty.
 */
#include "KeyedArchiver/KeyedArchiver.h"

#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/PlatformColor.h"
#include "KeyedArchiver/PlatformFont.h"
#include "KeyedArchiver/RectString.h"
#include "PropertyList/BinaryPropertyListWriter.h"
#include "PropertyList/PropertyList.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {


// Marks a key whose string has not been added to the property list yet.
constexpr quint32 noKeyStringRef = std::numeric_limits<quint32>::max();

// Every string inside a value: its text, an array's elements, a dictionary's keys and values.
void collectStrings(const QVariant& value, QSet<QString>* strings)
{
    switch (value.metaType().id()) {
    case QMetaType::QString: strings->insert(value.toString()); break;
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        for (const QVariant& element : value.toList())
            collectStrings(element, strings);
        break;
    // Keys count as strings too: {"a": ["b"]} adds both "a" and "b". A hash is read through a map,
    // which gives the same strings.
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            strings->insert(it.key());
            collectStrings(it.value(), strings);
        }
        break;
    }
    default: break;
    }
}

// One lasting string, so its character pointer stays the same and the address cache in keyNumber
// can recognise it.
const QString& classKey()
{
    static const QString key = QStringLiteral("$class");
    return key;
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

// The key is left for setValue or endDictionary to fill in.
KeyedArchiver::Entry KeyedArchiver::Entry::ofUid(PlistUID uid)
{
    Entry entry;
    entry.kind = Kind::Uid;
    entry.uid = uid.value;
    return entry;
}

namespace {

// Empties a table, and gives its memory back when it is far larger than what it held.
template <class Table>
void clearArchiverTable(Table& table)
{
    // Small capacities are kept for the next archive. A capacity of 10000 is given back after
    // holding 1000 elements, since 10000 is more than 4 * 1000, but kept after holding 3000.
    constexpr size_t keptCapacity = 4096;
    if (table.capacity() > keptCapacity && table.capacity() > 4 * table.size())
        Table().swap(table);
    else
        table.clear();
}

// Multiplying by a large odd number carries differences in the low bits up into the high bits, the
// ones slotFor uses. Aligned addresses, whose lowest bits are all alike, are spread out this way.
quint64 mixedKey(quint64 key)
{
    return key * 0x9E3779B97F4A7C15ull;
}

} // namespace

template <class Key>
size_t KeyedArchiver::UidTable<Key>::slotFor(Key key) const
{
    // Takes the top m_bits bits: with 1024 slots m_bits is 10, the shift is 54 and the index lies
    // in 0 to 1023. The table must not be empty, since a shift by 64 is undefined; callers check
    // that or grow it first.
    return size_t(mixedKey(key) >> (64 - m_bits));
}

// Probes slot after slot from the key's own until a free one ends the run. Keys may be mere
// hashes, so `accepts` decides whether a slot with an equal key is the wanted one, and a refusal
// goes on to the next. The loop ends because insert keeps at least half of the slots free.
template <class Key>
template <class Accept>
quint32 KeyedArchiver::UidTable<Key>::find(Key key, Accept accepts) const
{
    if (m_slots.empty())
        return notFound;
    const size_t mask = m_slots.size() - 1;
    for (size_t index = slotFor(key); m_slots[index].uid != notFound; index = (index + 1) & mask) {
        if (m_slots[index].key == key && accepts(m_slots[index].uid))
            return m_slots[index].uid;
    }
    return notFound;
}

// Does not look for an equal key, so callers try find first; two different strings with the same
// hash each get a slot. The table is at most half full: with 1024 slots, the 513th key makes 2 *
// 513 = 1026 and doubles it.
template <class Key>
void KeyedArchiver::UidTable<Key>::insert(Key key, quint32 uid)
{
    if (2 * (m_count + 1) > m_slots.size())
        grow();
    const size_t mask = m_slots.size() - 1;
    size_t index = slotFor(key);
    while (m_slots[index].uid != notFound)
        index = (index + 1) & mask;
    m_slots[index] = Slot{key, uid};
    ++m_count;
}

// A hint to the processor only; results do not depend on it.
template <class Key>
void KeyedArchiver::UidTable<Key>::prefetch(Key key) const
{
    if (!m_slots.empty())
        __builtin_prefetch(m_slots.data() + slotFor(key));
}

template <class Key>
void KeyedArchiver::UidTable<Key>::grow()
{
    // The new table is built under the name `old` and then swapped in, which leaves the previous
    // slots in `old`. Sizes start at 1024 and double, so they stay powers of two, as the mask in
    // find and insert requires.
    std::vector<Slot> old(m_slots.empty() ? size_t(1024) : 2 * m_slots.size());
    old.swap(m_slots);
    // Must be set before the slots are inserted again, because slotFor depends on it and each
    // key's place changes with the size.
    m_bits = int(std::countr_zero(m_slots.size()));
    m_count = 0;
    for (const Slot& slot : old) {
        if (slot.uid != notFound)
            insert(slot.key, slot.uid);
    }
}

template <class Key>
void KeyedArchiver::UidTable<Key>::clear()
{
    // Wiping a large table costs time for every slot, so one less than an eighth full is freed.
    // With 4096 slots, 500 keys free it (4000 < 4096) while 600 keep it.
    if (m_slots.size() > 1024 && 8 * m_count < m_slots.size()) {
        std::vector<Slot>().swap(m_slots);
        m_bits = 0;
    } else {
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
    }
    m_count = 0;
}

// The buffers an archiver borrows for its lifetime, kept between archives to save allocations. A
// table added here also needs a line in swapTables and clearing in the destructor, or one
// archive's contents would reach the next.
struct KeyedArchiver::Tables
{
    std::vector<Object> objects;
    QByteArray stringBytes;
    std::vector<Entry> entries;
    std::vector<QVariant> otherValues;
    std::vector<quint32> uidArrays;
    std::vector<quint32> objectRefs;
    UidTable<quint32> stringUids;
    UidTable<quint64> objectUids;
    std::unique_ptr<BinaryPropertyListWriter> writer;
};

// One set per thread, so borrowing needs no lock.
KeyedArchiver::Tables& KeyedArchiver::spareTables()
{
    thread_local Tables tables;
    return tables;
}

void KeyedArchiver::swapTables(Tables& tables)
{
    m_objects.swap(tables.objects);
    m_stringBytes.swap(tables.stringBytes);
    m_entries.swap(tables.entries);
    m_otherValues.swap(tables.otherValues);
    m_uidArrays.swap(tables.uidArrays);
    m_objectRefs.swap(tables.objectRefs);
    std::swap(m_stringUids, tables.stringUids);
    std::swap(m_objectUids, tables.objectUids);
    m_writer.swap(tables.writer);
}

KeyedArchiver::KeyedArchiver()
{
    // The spare tables are empty: an archiver hands them back cleared. One made while another is
    // at work (an object that archives something of its own) finds fresh ones.
    swapTables(spareTables());
    // The first object gets number 0, which is why PlistUID{0} stands for null, and for a failed
    // encoding, throughout this code.
    appendObject(QStringLiteral("$null"));
}

KeyedArchiver::~KeyedArchiver()
{
    clearArchiverTable(m_objects);
    // The same rule as clearArchiverTable, for a byte array. resize(0) keeps the memory, where
    // clear() would free it.
    if (m_stringBytes.capacity() > 4096 && m_stringBytes.capacity() > 4 * m_stringBytes.size())
        m_stringBytes = QByteArray();
    else
        m_stringBytes.resize(0);
    clearArchiverTable(m_entries);
    clearArchiverTable(m_otherValues);
    clearArchiverTable(m_uidArrays);
    clearArchiverTable(m_objectRefs);
    m_stringUids.clear();
    m_objectUids.clear();
    if (m_writer)
        m_writer->clear();
    // The tables must be empty by now. If another archiver finished while this one was at work,
    // its tables are the spare ones; they are swapped into the members and freed with them.
    swapTables(spareTables());
}

QByteArray KeyedArchiver::archivedDataWithRootObject(const QVariant& rootObject, QString* errorMessage)
{
    KeyedArchiver archiver;
    archiver.encodeObjectForKey(rootObject, QStringLiteral("root"));
    return archiver.encodedData(errorMessage);
}

quint32 KeyedArchiver::keyNumber(const QString& key)
{
    // Keys are mostly literals with a fixed address, so address and size usually find the number
    // without hashing the text. The text is compared as well, because an address can be used again
    // by another string. A key that falls on an occupied slot takes it over.
    const quintptr address = quintptr(key.constData());
    KeyCacheSlot& slot = m_keyCache[((address >> 3) ^ (address >> 11)) % std::size(m_keyCache)];
    if (slot.characters && slot.characters == key.constData() && slot.size == key.size() && m_keys[slot.key] == key)
        return slot.key;
    auto found = m_keyNumbers.constFind(key);
    if (found == m_keyNumbers.constEnd()) {
        // A key's number is its position in m_keys and stays the same for the whole archive. The
        // ranks are worked out from all known keys, so a new one makes them stale.
        found = m_keyNumbers.insert(key, quint32(m_keys.size()));
        m_keys.push_back(key);
        m_keyRanksValid = false;
    }
    slot = KeyCacheSlot{key.constData(), key.size(), found.value()};
    return found.value();
}

// At depth 0 the entry belongs to the archive's "$top" dictionary, otherwise to the innermost open
// one. A repeated key is not noticed here; sortEntries drops the earlier value.
void KeyedArchiver::setValue(const QString& key, Entry entry)
{
    entry.key = keyNumber(key);
    if (m_depth == 0)
        m_top.push_back(entry);
    else
        m_frames[m_depth - 1].push_back(entry);
}

// The value goes to m_otherValues and the entry carries its index, which keeps entries small and
// cheap to sort.
void KeyedArchiver::setOtherValue(const QString& key, const QVariant& value)
{
    Entry other;
    other.kind = Entry::Kind::Other;
    other.other = quint32(m_otherValues.size());
    m_otherValues.push_back(value);
    setValue(key, other);
}

// Copies the numbers into the shared pool and refers to them by start and count. `uids` must not
// point into m_uidArrays itself, as the insertion may move that memory.
KeyedArchiver::Entry KeyedArchiver::uidArray(const quint32* uids, size_t count)
{
    Entry array;
    array.kind = Entry::Kind::UidArray;
    array.uids.start = quint32(m_uidArrays.size());
    array.uids.count = quint32(count);
    m_uidArrays.insert(m_uidArrays.end(), uids, uids + count);
    return array;
}

// Begin, add and end calls must nest. The array's number is taken before its elements are encoded,
// and firstElement records where its elements start in the shared m_arrayElements.
KeyedArchiver::ObjectArray KeyedArchiver::beginObjectArray()
{
    // As an array in a QVariant: nothing at all once the archive has failed.
    if (hasFailed())
        return ObjectArray{PlistUID{0}, m_arrayElements.size(), true};
    const PlistUID uid = appendPlaceholder();
    beginDictionary();
    return ObjectArray{uid, m_arrayElements.size(), false};
}

void KeyedArchiver::addObjectArrayElement(const KeyedObject& object)
{
    // Elements of an inner array come and go while this one is encoded: this one's are added
    // after them, so they stay together.
    const quint32 uid = hasFailed() ? 0 : encodeKeyedObject(object).value;
    m_arrayElements.push_back(uid);
}

void KeyedArchiver::endObjectArray(const ObjectArray& array, const QString& key)
{
    // `failed` tells that no dictionary was opened at the beginning. If an element failed later,
    // the dictionary is still closed here, so that m_depth stays balanced.
    if (!array.failed) {
        setValue(QStringLiteral("NS.objects"),
                 uidArray(m_arrayElements.data() + array.firstElement, m_arrayElements.size() - array.firstElement));
        static const QStringList names = chain({"NSMutableArray", "NSArray", "NSObject"});
        endDictionary(array.uid, classUid(QStringLiteral("NSMutableArray"), names));
    }
    // Cuts the shared list back to where this array began. An inner array begun at 2 leaves 2
    // elements behind, so the outer array's next element lands right after its own.
    m_arrayElements.resize(array.firstElement);
    // Set after endDictionary, so the entry goes to the enclosing dictionary and not into the
    // array's own.
    setValue(key, Entry::ofUid(array.uid));
}

// The value is encoded completely before the key is set. Dictionaries opened on the way are closed
// again by then, and the entry lands in the one that was open at the call.
void KeyedArchiver::encodeObjectForKey(const QVariant& object, const QString& key)
{
    setValue(key, Entry::ofUid(encodeValue(object)));
}

void KeyedArchiver::encodeStringForKey(const QString& string, const QString& key)
{
    setValue(key, Entry::ofUid(hasFailed() ? PlistUID{0} : PlistUID{stringUid(string)}));
}

void KeyedArchiver::encodeObjectForKey(const PlatformColor& color, const QString& key)
{
    setValue(key, Entry::ofUid(encodeColorObject(color)));
}

void KeyedArchiver::encodeObjectForKey(const PlatformFont& font, const QString& key)
{
    setValue(key, Entry::ofUid(encodeFontObject(font)));
}

// Each call adds a new object; equal colors are not merged. As with other objects, the number
// comes first, then the contents, then the class description.
PlistUID KeyedArchiver::encodeColorObject(const PlatformColor& color)
{
    if (hasFailed())
        return PlistUID{0};
    const PlistUID uid = appendPlaceholder();
    beginDictionary();
    encodeColor(color);
    static const QStringList names = chain({"NSColor", "NSObject"});
    endDictionary(uid, classUid(QStringLiteral("NSColor"), names));
    return uid;
}

PlistUID KeyedArchiver::encodeFontObject(const PlatformFont& font)
{
    if (hasFailed())
        return PlistUID{0};
    const PlistUID uid = appendPlaceholder();
    beginDictionary();
    encodeObjectForKey(font.name(), QStringLiteral("NSName"));
    encodeDoubleForKey(font.pointSize(), QStringLiteral("NSSize"));
    encodeInt64ForKey(font.flags(), QStringLiteral("NSfFlags"));
    static const QStringList names = chain({"NSFont", "NSObject"});
    endDictionary(uid, classUid(QStringLiteral("NSFont"), names));
    return uid;
}

void KeyedArchiver::encodeBoolForKey(bool value, const QString& key)
{
    Entry entry;
    entry.kind = Entry::Kind::Bool;
    entry.boolean = value;
    setValue(key, entry);
}

void KeyedArchiver::encodeIntForKey(int value, const QString& key)
{
    encodeInt64ForKey(value, key);
}

void KeyedArchiver::encodeInt32ForKey(qint32 value, const QString& key)
{
    encodeInt64ForKey(value, key);
}

// The narrower integer calls end here too, so an entry does not show which width the caller used.
void KeyedArchiver::encodeInt64ForKey(qint64 value, const QString& key)
{
    Entry entry;
    entry.kind = Entry::Kind::Integer;
    entry.integer = value;
    setValue(key, entry);
}

// Kept apart from double, so that the value is written through addFloat and is not widened here.
void KeyedArchiver::encodeFloatForKey(float value, const QString& key)
{
    Entry entry;
    entry.kind = Entry::Kind::Float;
    entry.real32 = value;
    setValue(key, entry);
}

void KeyedArchiver::encodeDoubleForKey(double value, const QString& key)
{
    Entry entry;
    entry.kind = Entry::Kind::Double;
    entry.real64 = value;
    setValue(key, entry);
}

void KeyedArchiver::encodeRectForKey(const QRectF& rect, const QString& key)
{
    setValue(key, Entry::ofUid(rectTextUid(rect)));
}

PlistUID KeyedArchiver::rectTextUid(const QRectF& rect)
{
    if (hasFailed())
        return PlistUID{0};
    // Compared bit for bit: -0 and 0 are written differently.
    const double values[4] = {rect.x(), rect.y(), rect.width(), rect.height()};
    // A small cache that saves formatting the same rectangle again. Once full, it overwrites its
    // oldest slot. A rectangle that has dropped out still gets its former number, because
    // stringUid finds the equal text.
    for (const RectTextSlot& slot : m_rectTexts) {
        if (slot.used && std::memcmp(slot.values, values, sizeof values) == 0)
            return PlistUID{slot.uid};
    }
    const PlistUID uid = encodeValue(QVariant(stringFromRect(rect)));
    RectTextSlot& slot = m_rectTexts[m_nextRectText++ % std::size(m_rectTexts)];
    std::memcpy(slot.values, values, sizeof values);
    slot.uid = uid.value;
    slot.used = true;
    return uid;
}

QVariant KeyedArchiver::colorComponentsText(const PlatformColor& color)
{
    // The text depends on the components and alpha alone, compared bit for bit.
    const QList<double> components = color.components();
    double values[5] = {};
    // The alpha is counted along: four components and alpha fill the five places. Colors with more
    // components are formatted each time, without the cache.
    const qsizetype count = components.size() + 1;
    if (count > qsizetype(std::size(values)))
        return QVariant(color.componentsArchiveText());
    std::copy(components.begin(), components.end(), values);
    values[count - 1] = color.alpha();
    // The count has to match as well, because only that many values are compared: {0, 1} for a
    // white with alpha would otherwise match the start of {0, 1, 0, 1} for an RGB color.
    for (const ColorTextSlot& slot : m_colorTexts) {
        if (slot.count == count && std::memcmp(slot.values, values, sizeof(double) * size_t(count)) == 0)
            return slot.text;
    }
    ColorTextSlot& slot = m_colorTexts[m_nextColorText++ % std::size(m_colorTexts)];
    std::memcpy(slot.values, values, sizeof values);
    slot.count = count;
    slot.text = QVariant(color.componentsArchiveText());
    return slot.text;
}

// The bytes are written in place in the dictionary, whereas a QByteArray given to
// encodeObjectForKey becomes an object of its own that the entry refers to.
void KeyedArchiver::encodeBytesForKey(const QByteArray& bytes, const QString& key)
{
    setOtherValue(key, QVariant(bytes));
}

// The first message is kept and later ones are ignored.
void KeyedArchiver::failWithError(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
}

PlistUID KeyedArchiver::appendObject(const QVariant& object)
{
    // For an object of kind Value, `start` is the index of its value in m_otherValues, so it has
    // to be taken before the value is pushed.
    m_objects.push_back(Object{Object::Kind::Value, quint32(m_otherValues.size()), 0, 0});
    m_otherValues.push_back(object);
    return PlistUID{quint32(m_objects.size() - 1)};
}

// Reserves a number whose contents are not known yet; endDictionary fills in the range of entries.
PlistUID KeyedArchiver::appendPlaceholder()
{
    m_objects.push_back(Object{Object::Kind::Dictionary, 0, 0, 0});
    return PlistUID{quint32(m_objects.size() - 1)};
}

void KeyedArchiver::beginDictionary()
{
    // Frames are used again by later dictionaries of the same depth and keep their memory. Adding
    // one can move the others, so no reference to a frame may be held across this call.
    if (m_frames.size() == m_depth)
        m_frames.emplace_back();
    ++m_depth;
}

// Ranks and texts give the same order; comparing ranks is just quicker.
bool KeyedArchiver::keyIsBefore(quint32 key, quint32 otherKey) const
{
    return m_keyRanksValid ? m_keyRanks[key] < m_keyRanks[otherKey] : m_keys[key] < m_keys[otherKey];
}

void KeyedArchiver::sortEntries(std::vector<Entry>& entries)
{
    // With the few keys real archives have, each key's place in key order is worked out once, and
    // again only when a new key comes.
    constexpr size_t rankedKeyLimit = 256;
    // Ranks that went stale with more than 256 keys known are not rebuilt, and the insertion sort
    // further down then compares the texts.
    if (!m_keyRanksValid && m_keys.size() <= rankedKeyLimit) {
        std::vector<quint32> order(m_keys.size());
        for (quint32 key = 0; key < order.size(); ++key)
            order[key] = key;
        std::sort(order.begin(), order.end(), [this](quint32 a, quint32 b) { return m_keys[a] < m_keys[b]; });
        m_keyRanks.resize(order.size());
        // With keys 0 "b", 1 "a" and 2 "c" the order is 1, 0, 2, so key 1 gets rank 0, key 0 rank
        // 1 and key 2 rank 2.
        for (quint32 place = 0; place < order.size(); ++place)
            m_keyRanks[order[place]] = place;
        m_keyRanksValid = true;
    }
    if (m_keyRanksValid) {
        // New keys change the ranks but not the order of the keys already known, so an order found
        // once holds for the whole archive.
        size_t hash = entries.size();
        // Objects of one class tend to set the same keys in the same sequence, so the sorted order
        // found for one can serve the next. The hash is over the key numbers in the sequence in
        // which they were set.
        for (const Entry& entry : entries)
            hash = hash * 31 + entry.key;
        KeyOrderSlot& slot = m_keyOrders[hash % std::size(m_keyOrders)];
        // Different sequences can share a slot, so the keys are compared in full before its order
        // is trusted.
        const bool known = slot.keys.size() == entries.size()
            && std::equal(entries.begin(), entries.end(), slot.keys.begin(),
                          [](const Entry& entry, quint32 key) { return entry.key == key; });
        if (!known) {
            slot.keys.clear();
            slot.order.clear();
            for (quint32 place = 0; place < entries.size(); ++place) {
                slot.keys.push_back(entries[place].key);
                slot.order.push_back(place);
            }
            // Must be stable, so that of equal keys the one set later comes last. Keys a, b, a at
            // places 0, 1, 2 sort to places 0, 2, 1, and dropping the repeat leaves 2, 1.
            std::stable_sort(slot.order.begin(), slot.order.end(), [&](quint32 a, quint32 b) {
                return m_keyRanks[entries[a].key] < m_keyRanks[entries[b].key];
            });
            // A key set twice keeps its later value.
            auto kept = slot.order.begin();
            for (auto it = slot.order.begin(); it != slot.order.end(); ++it) {
                if (kept != slot.order.begin() && entries[*(kept - 1)].key == entries[*it].key)
                    *(kept - 1) = *it;
                else
                    *kept++ = *it;
            }
            slot.order.erase(kept, slot.order.end());
        }
        // The order may be shorter than the entries when a key was repeated. The swap lets both
        // buffers keep their memory for the next dictionary.
        m_sortedEntries.clear();
        for (const quint32 place : slot.order)
            m_sortedEntries.push_back(entries[place]);
        entries.swap(m_sortedEntries);
        return;
    }
    // Dictionaries are written in key order; a key set twice keeps its later value. An object has a
    // few dozen keys at most: an insertion sort, stable and without a buffer, is the quickest.
    for (size_t index = 1; index < entries.size(); ++index) {
        // Equal keys do not count as before each other, so they keep the sequence in which they
        // were set and the later value can win below.
        if (!keyIsBefore(entries[index].key, entries[index - 1].key))
            continue;
        // Copied, because shifting the larger entries up overwrites its place.
        const Entry entry = entries[index];
        size_t place = index;
        do {
            entries[place] = entries[place - 1];
            --place;
        } while (place > 0 && keyIsBefore(entry.key, entries[place - 1].key));
        entries[place] = entry;
    }
    auto kept = entries.begin();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (kept != entries.begin() && (kept - 1)->key == it->key)
            *(kept - 1) = *it;
        else
            *kept++ = *it;
    }
    entries.erase(kept, entries.end());
}

void KeyedArchiver::endDictionary(PlistUID uid, PlistUID classUid)
{
    Q_ASSERT(m_depth > 0);
    std::vector<Entry>& entries = m_frames[m_depth - 1];
    Entry classEntry = Entry::ofUid(classUid);
    // Added after the contents, so that it replaces a "$class" the contents may have set.
    classEntry.key = keyNumber(classKey());
    entries.push_back(classEntry);
    sortEntries(entries);
    // Dictionaries nested in this one were closed and stored earlier, so its entries lie together
    // in m_entries and a start and a count describe them.
    m_objects[uid.value] = Object{Object::Kind::Dictionary, quint32(m_entries.size()), quint32(entries.size()), 0};
    m_entries.insert(m_entries.end(), entries.begin(), entries.end());
    entries.clear();
    --m_depth;
}

// Describes each class name once per archive; the chain is used the first time and ignored
// afterwards. The description is stored as a plain value, with its strings in place instead of as
// references.
PlistUID KeyedArchiver::classUid(const QString& className, const QStringList& classChain)
{
    const auto found = m_classUids.constFind(className);
    if (found != m_classUids.constEnd())
        return PlistUID{found.value()};
    const PlistUID uid =
        appendObject(QVariantMap{{QStringLiteral("$classname"), className}, {QStringLiteral("$classes"), classChain}});
    m_classUids.insert(className, uid.value);
    return uid;
}

void KeyedArchiver::prefetchObject(const KeyedCoding* object) const
{
    // Eleven hints, 64 bytes apart, from 64 bytes before the object on. The object is not read,
    // and addresses past its end do no harm, as a prefetch does not fault.
    constexpr int prefetchedBytes = 640;
    for (int offset = -64; offset < prefetchedBytes; offset += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(quintptr(object) + offset));
    m_objectUids.prefetch(quint64(quintptr(object)));
}

PlistUID KeyedArchiver::encodeKeyedObject(const KeyedObject& object)
{
    if (!object)
        return PlistUID{0};
    // Objects are recognised by address, so a shared or circular reference gets the number already
    // given. The object must stay alive until encoding is over, or a new one at the same address
    // would be taken for it.
    const quint64 address = quint64(quintptr(object.get()));
    if (const quint32 found = m_objectUids.find(address, [](quint32) { return true; });
        found != UidTable<quint64>::notFound)
        return PlistUID{found};
    const QString className = object->archiveClassName();
    // A class this archive already describes is known to be registered.
    const auto described = m_classUids.constFind(className);
    // The number is copied out of the iterator, because encoding the contents may add classes to
    // m_classUids and invalidate it.
    const std::optional<quint32> describedUid =
        described != m_classUids.constEnd() ? std::optional<quint32>(described.value()) : std::nullopt;
    QStringList classChain;
    if (!describedUid) {
        // Looked up before the object gets its number, so an unregistered class leaves no
        // unfinished object in the table.
        const std::optional<RegisteredClass> registered = ClassRegistry::shared().classNamed(className);
        if (!registered) {
            failWithError(QStringLiteral("the class %1 is not registered for archiving").arg(className));
            return PlistUID{0};
        }
        classChain = registered->archiveClassChain;
    }
    // The object gets its number before its contents, so that contents may refer back to it.
    const PlistUID uid = appendPlaceholder();
    m_objectUids.insert(address, uid.value);
    beginDictionary();
    object->encodeWithCoder(*this);
    // An inner object of the same class may have described it in the meantime; classUid then finds
    // that description and does not add another.
    endDictionary(uid, describedUid ? PlistUID{*describedUid} : classUid(className, classChain));
    return uid;
}

// Writes into the dictionary that is open at the call and opens none for the color itself.
void KeyedArchiver::encodeColor(const PlatformColor& color)
{
    encodeInt64ForKey(qint64(color.colorSpace()), QStringLiteral("NSColorSpace"));
    switch (color.colorSpace()) {
    case PlatformColor::ColorSpace::CalibratedRGB:
    case PlatformColor::ColorSpace::DeviceRGB:
        setOtherValue(QStringLiteral("NSRGB"), colorComponentsText(color));
        break;
    case PlatformColor::ColorSpace::CalibratedWhite:
    case PlatformColor::ColorSpace::DeviceWhite:
        setOtherValue(QStringLiteral("NSWhite"), colorComponentsText(color));
        break;
    case PlatformColor::ColorSpace::DeviceCMYK:
        setOtherValue(QStringLiteral("NSCMYK"), colorComponentsText(color));
        break;
    case PlatformColor::ColorSpace::Catalog:
        encodeObjectForKey(color.catalogName(), QStringLiteral("NSCatalogName"));
        encodeObjectForKey(color.colorName(), QStringLiteral("NSColorName"));
        // The fallback becomes a color object of its own, encoded through this same method. A
        // catalog color without one gets a default color.
        encodeObjectForKey(QVariant::fromValue(color.fallback().value_or(PlatformColor())), QStringLiteral("NSColor"));
        break;
    }
    const QVariantMap extra = color.extraArchiveKeys();
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) {
        if (it.key() != QLatin1String("NSCustomColorSpace")) {
            // Keys other than the color space are written with their values as they stand, in
            // place.
            setOtherValue(it.key(), it.value());
            continue;
        }
        // The embedded colour space: its data (the ICC profile) by reference, numbers in place.
        static const QStringList colorSpaceChain = chain({"NSColorSpace", "NSObject"});
        const PlistUID spaceUid = appendPlaceholder();
        beginDictionary();
        const QVariantMap keys = it.value().toMap();
        for (auto key = keys.constBegin(); key != keys.constEnd(); ++key) {
            if (key.value().metaType().id() == QMetaType::QByteArray)
                setValue(key.key(), Entry::ofUid(appendObject(key.value())));
            else
                setOtherValue(key.key(), key.value());
        }
        endDictionary(spaceUid, classUid(QStringLiteral("NSColorSpace"), colorSpaceChain));
        setValue(it.key(), Entry::ofUid(spaceUid));
    }
}

void KeyedArchiver::prefetchStrings(std::initializer_list<std::reference_wrapper<const QString>> strings) const
{
    // The hash must be cut to 32 bits just as in stringUid, or the hint would go to a different
    // slot.
    for (const QString& text : strings)
        m_stringUids.prefetch(quint32(qHash(text)));
}

quint32 KeyedArchiver::stringUid(const QString& text)
{
    // Equal strings are written once. The table holds each string's hash; the string itself is
    // compared, in its written form, only when the hashes agree.
    const quint32 hash = quint32(qHash(text));
    // m_stringUids holds numbers of String objects only, so `start` is an offset into
    // m_stringBytes here.
    const quint32 found = m_stringUids.find(hash, [&](quint32 uid) {
        return BinaryPropertyListWriter::encodedStringEquals(m_stringBytes.constData() + m_objects[uid].start, text);
    });
    if (found != UidTable<quint32>::notFound)
        return found;
    const qsizetype start = m_stringBytes.size();
    BinaryPropertyListWriter::encodeString(&m_stringBytes, text);
    // Objects keep the offset and the length in 32 bits. Checking the total after the string is
    // added covers both.
    if (m_stringBytes.size() > qsizetype(std::numeric_limits<quint32>::max())) {
        failWithError(QStringLiteral("the strings of the archive are too large"));
        return 0;
    }
    m_objects.push_back(
        Object{Object::Kind::String, quint32(start), quint32(m_stringBytes.size() - start), quint32(hash)});
    const quint32 uid = quint32(m_objects.size() - 1);
    m_stringUids.insert(hash, uid);
    return uid;
}

PlistUID KeyedArchiver::encodeValue(const QVariant& value)
{
    // An invalid value becomes a reference to "$null". After a failure nothing more is added here.
    if (hasFailed() || !value.isValid())
        return PlistUID{0};
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<KeyedObject>())
        return encodeKeyedObject(value.value<KeyedObject>());

    // Plain values stand in the object table themselves.
    switch (type.id()) {
    // Reads the string in place, without a copy. Of the plain values only strings are merged; each
    // number, boolean or byte array gets an entry of its own.
    case QMetaType::QString: return PlistUID{stringUid(*static_cast<const QString*>(value.constData()))};
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QByteArray: return appendObject(value);
    // Widened to 64 bits, which holds the full range of both int and unsigned int.
    case QMetaType::Int: return appendObject(QVariant(qint64(value.toInt())));
    case QMetaType::UInt: return appendObject(QVariant(qint64(value.toUInt())));
    default: break;
    }

    // Objects with a class: the number first, then the contents, then the class description.
    const bool isDate = type.id() == QMetaType::QDateTime;
    const bool isArray = type.id() == QMetaType::QVariantList || type.id() == QMetaType::QStringList;
    const bool isDictionary = type.id() == QMetaType::QVariantMap || type.id() == QMetaType::QVariantHash;
    const bool isRect = type.id() == QMetaType::QRectF;
    if (type == QMetaType::fromType<PlatformColor>())
        return encodeColorObject(*static_cast<const PlatformColor*>(value.constData()));
    if (type == QMetaType::fromType<PlatformFont>())
        return encodeFontObject(*static_cast<const PlatformFont*>(value.constData()));
    // Types that cannot be archived, and invalid dates further down, are turned away before a
    // dictionary is opened, so that a failure leaves none open.
    if (!isDate && !isArray && !isDictionary && !isRect) {
        failWithError(QStringLiteral("a value of type %1 cannot be archived").arg(QLatin1String(type.name())));
        return PlistUID{0};
    }
    QDateTime date;
    if (isDate) {
        date = value.toDateTime();
        if (!date.isValid()) {
            failWithError(QStringLiteral("an invalid date cannot be archived"));
            return PlistUID{0};
        }
    }
    const PlistUID uid = appendPlaceholder();
    beginDictionary();
    PlistUID classDescription;
    if (isDate) {
        // Milliseconds become fractional seconds, counted from the platform's reference date: 1500
        // ms give 1.5 minus the offset.
        encodeDoubleForKey(double(date.toMSecsSinceEpoch()) / 1000.0 - PropertyList::referenceDateOffsetSeconds,
                           QStringLiteral("NS.time"));
        static const QStringList names = chain({"NSDate", "NSObject"});
        classDescription = classUid(QStringLiteral("NSDate"), names);
    } else if (isArray) {
        const QVariantList list = value.toList();
        // Gathered in a local list, because arrays among the elements add their own ranges to
        // m_uidArrays meanwhile. This array's range is stored in one piece afterwards.
        std::vector<quint32> uids;
        uids.reserve(size_t(list.size()));
        for (const QVariant& element : list)
            uids.push_back(encodeValue(element).value);
        setValue(QStringLiteral("NS.objects"), uidArray(uids.data(), uids.size()));
        static const QStringList names = chain({"NSMutableArray", "NSArray", "NSObject"});
        classDescription = classUid(QStringLiteral("NSMutableArray"), names);
    } else if (isDictionary) {
        // A map is ordered by key, so a QVariantHash is archived in the same order each time.
        const QVariantMap dictionary = value.toMap();
        std::vector<quint32> keys;
        std::vector<quint32> objects;
        keys.reserve(size_t(dictionary.size()));
        objects.reserve(size_t(dictionary.size()));
        // Key and value are encoded in turn, and both lists grow together, so keys[i] belongs to
        // objects[i]: {"a": 1, "b": 2} takes new numbers in the order "a", 1, "b", 2.
        for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it) {
            keys.push_back(encodeValue(it.key()).value);
            objects.push_back(encodeValue(it.value()).value);
        }
        setValue(QStringLiteral("NS.keys"), uidArray(keys.data(), keys.size()));
        setValue(QStringLiteral("NS.objects"), uidArray(objects.data(), objects.size()));
        static const QStringList names = chain({"NSMutableDictionary", "NSDictionary", "NSObject"});
        classDescription = classUid(QStringLiteral("NSMutableDictionary"), names);
    } else {
        setValue(QStringLiteral("NS.rectval"), Entry::ofUid(rectTextUid(value.toRectF())));
        encodeInt64ForKey(3, QStringLiteral("NS.special"));
        static const QStringList names = chain({"NSValue", "NSObject"});
        classDescription = classUid(QStringLiteral("NSValue"), names);
    }
    endDictionary(uid, classDescription);
    return uid;
}

// Only an entry of kind Other can fail, when the writer does not accept its value.
bool KeyedArchiver::writeValue(BinaryPropertyListWriter& writer, const Entry& entry, quint32* ref)
{
    switch (entry.kind) {
    case Entry::Kind::Uid: *ref = writer.addUid(entry.uid); return true;
    case Entry::Kind::Bool: *ref = writer.addBool(entry.boolean); return true;
    case Entry::Kind::Integer: *ref = writer.addInteger(entry.integer); return true;
    case Entry::Kind::Float: *ref = writer.addFloat(entry.real32); return true;
    case Entry::Kind::Double: *ref = writer.addDouble(entry.real64); return true;
    case Entry::Kind::UidArray: {
        *ref = writer.addArray();
        // The elements are written as UIDs, not as the objects they refer to, so nothing nests and
        // one buffer can serve all arrays.
        m_elementRefs.clear();
        for (quint32 index = entry.uids.start; index < entry.uids.start + entry.uids.count; ++index)
            m_elementRefs.push_back(writer.addUid(m_uidArrays[index]));
        writer.setArrayElements(*ref, m_elementRefs);
        return true;
    }
    case Entry::Kind::Other: return writer.addValue(m_otherValues[entry.other], ref);
    }
    return false;
}

bool KeyedArchiver::writeDictionary(BinaryPropertyListWriter& writer, const std::vector<Entry>& entries, size_t start,
                                    size_t count, quint32* ref)
{
    *ref = writer.addDictionary();
    // These buffers can be shared because an object inside a dictionary is just a UID here, so
    // this method does not run inside itself.
    m_keyRefs.clear();
    m_valueRefs.clear();
    const auto end = entries.begin() + qptrdiff(start + count);
    for (auto entry = entries.begin() + qptrdiff(start); entry != end; ++entry) {
        // A key's string is found in the property list once, then by its number.
        quint32& keyRef = m_keyStringRefs[entry->key];
        if (keyRef == noKeyStringRef)
            keyRef = writer.addString(m_keys[entry->key]);
        m_keyRefs.push_back(keyRef);
        quint32 valueRef;
        if (!writeValue(writer, *entry, &valueRef))
            return false;
        m_valueRefs.push_back(valueRef);
    }
    writer.setDictionaryEntries(*ref, m_keyRefs, m_valueRefs);
    return true;
}

QByteArray KeyedArchiver::encodedData(QString* errorMessage)
{
    // Every dictionary that was begun must have been ended, or its entries would still sit in a
    // frame and be missing from the table.
    Q_ASSERT(m_depth == 0);
    QByteArray bytes;
    if (!hasFailed()) {
        // The archive's own dictionary, its keys in order, written object by object straight from
        // the table: the same bytes as the property list of the whole archive as one value.
        if (!m_writer)
            m_writer = std::make_unique<BinaryPropertyListWriter>();
        BinaryPropertyListWriter& writer = *m_writer;
        // At most: the archive's own dictionary and its keys, each object, each array of
        // references, and one shared object for each UID, key and number.
        const qsizetype entryCount = qsizetype(m_entries.size() + m_top.size());
        writer.reserve(16 + 2 * qsizetype(m_objects.size()) + entryCount + qsizetype(m_keys.size()),
                       8 + qsizetype(m_objects.size()) + 2 * entryCount + qsizetype(m_uidArrays.size()));
        // The four keys and their values are filled in as the parts are written, in key order:
        // "$archiver", "$objects", "$top", "$version".
        const quint32 archive = writer.addDictionary();
        quint32 keys[4];
        quint32 values[4];
        keys[0] = writer.addString(QStringLiteral("$archiver"));
        values[0] = writer.addString(QStringLiteral("NSKeyedArchiver"));
        keys[1] = writer.addString(QStringLiteral("$objects"));
        values[1] = writer.addArray();
        // Forgets the references of an earlier run; they belong to the property list being
        // written.
        m_keyStringRefs.assign(m_keys.size(), noKeyStringRef);
        // Each string of the table other than "$null" is there once; it is shared in the property
        // list only with an equal key or a string inside another value, which are few.
        QSet<QString> sharedStrings(m_keys.begin(), m_keys.end());
        sharedStrings << QStringLiteral("$archiver") << QStringLiteral("NSKeyedArchiver") << QStringLiteral("$objects")
                      << QStringLiteral("$top") << QStringLiteral("$version");
        // The null object is stored as a plain value and not through stringUid, so an ordinary
        // string "$null" can be in the table a second time.
        sharedStrings << QStringLiteral("$null");
        // The plain values of the table and of the dictionaries: one pass over them, not over every
        // entry. (A value a later one replaced under its key is among them; counting its strings as
        // shared changes no byte, as the strings of the table are distinct.)
        for (const QVariant& value : m_otherValues)
            collectStrings(value, &sharedStrings);
        // A string of the table is looked for among them only when its hash is one of theirs.
        QSet<quint32> sharedHashes;
        // Cut to 32 bits to match the hash kept in each String object.
        for (const QString& shared : std::as_const(sharedStrings))
            sharedHashes.insert(quint32(qHash(shared)));
        std::vector<quint32>& objectRefs = m_objectRefs;
        // One reference per object, in table order, so that the position in "$objects" equals the
        // object's number.
        objectRefs.clear();
        objectRefs.reserve(m_objects.size());
        bool written = true;
        for (const Object& object : m_objects) {
            quint32 ref;
            if (object.kind == Object::Kind::Dictionary) {
                written = writeDictionary(writer, m_entries, object.start, object.count, &ref);
            } else if (object.kind == Object::Kind::String) {
                const char* encoding = m_stringBytes.constData() + object.start;
                QString text;
                // The text is decoded only when its hash is among the shared ones, and the
                // assignment inside the condition keeps it for addString. Other strings are handed
                // over in their encoded form, without a search for an equal one.
                if (sharedHashes.contains(object.hash)
                    && sharedStrings.contains(text = BinaryPropertyListWriter::decodedString(encoding)))
                    ref = writer.addString(text);
                else
                    ref = writer.addEncodedString(QByteArrayView(encoding, object.count));
            } else {
                written = writer.addValue(m_otherValues[object.start], &ref);
            }
            if (!written)
                break;
            objectRefs.push_back(ref);
        }
        if (written) {
            writer.setArrayElements(values[1], objectRefs);
            keys[2] = writer.addString(QStringLiteral("$top"));
            // The top entries never passed through endDictionary, so they are sorted and freed of
            // repeated keys here.
            sortEntries(m_top);
            written = writeDictionary(writer, m_top, 0, m_top.size(), &values[2]);
        }
        if (written) {
            keys[3] = writer.addString(QStringLiteral("$version"));
            values[3] = writer.addInteger(100000);
            writer.setDictionaryEntries(archive, keys, values);
            bytes = writer.data(archive);
        }
        // Still empty if a value was refused, or if the writer could not produce the data; either
        // way its message becomes the archive's error.
        if (bytes.isEmpty())
            failWithError(writer.errorMessage());
        // The writer keeps its memory for the next archive, not this list.
        writer.clear();
    }
    // The caller's message is left untouched on success.
    if (hasFailed() && errorMessage)
        *errorMessage = m_error;
    return hasFailed() ? QByteArray() : bytes;
}
