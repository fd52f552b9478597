/*
 * Delivers change notices for key paths from one process-wide registry of observations. An
 * observation is linked to the objects its path passes through, so a change on one of them finds
 * it through byObject. A change is bracketed by two calls: announce evaluates the path and pushes
 * the old value on the observation's pending list, then complete pops it, links the rest of the
 * path anew and sends the notice with the new value. Links and pending values are touched with the
 * mutex held.
 */
#include "KeyValueCoding/KeyValueObserving.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// One registration: the observer, the path from its root object, and the object each key of the
// path is observed on (null where the path ends early).
struct Observation
{
    KeyValueObserver* observer = nullptr;
    KeyValueCoding* root = nullptr;
    QString keyPath;
    QStringList keys;
    unsigned options = 0;
    void* context = nullptr;
    // Sized once to the number of keys, so index i here belongs to keys[i]: for "font.size",
    // links[0] is the root and links[1] the object that "font" answered. The pointers are not
    // owned; ~KeyValueCoding clears them.
    std::vector<KeyValueCoding*> links;
    // Cleared by remove and not set again. Link lists copied earlier can still hold the
    // observation, which is why send looks here first.
    bool active = true;
    // What the path answered when a change was announced, innermost announcement last.
    QList<KeyValueChange> pending;
};

using ObservationPointer = std::shared_ptr<Observation>;

struct Link
{
    // Shared, so the observation outlives its removal while a copied list of links is still being
    // walked.
    ObservationPointer observation;
    qsizetype index;
};

// All observations of the process. Notices are sent without the lock held, each observation checked
// for being still active first.
struct Registry
{
    // Recursive, because getters and the didBegin/didEnd hooks run with the lock held and may come
    // back to the registry on the same thread.
    QRecursiveMutex mutex;
    // One entry for each link that is not null. An object reached twice by one path has two
    // entries, told apart by their index.
    QMultiHash<const KeyValueCoding*, Link> byObject;
    QMultiHash<const KeyValueObserver*, ObservationPointer> byObserver;
    // Read without the lock, so that changes and destructors cost next to nothing while nobody
    // observes.
    std::atomic<qsizetype> count = 0;
};

Registry& registry()
{
    static Registry* const shared = new Registry;   // outlives every static object that observes
    return *shared;
}

QVariant pathValue(const Observation& observation)
{
    if (!observation.root)
        return {};
    // A path that raises a PlatformException counts as having no value; the notice still goes out,
    // with an invalid QVariant.
    try {
        return observation.root->valueForKeyPath(observation.keyPath);
    } catch (const PlatformException&) {
        return {};
    }
}

// The part of the path that the object at the index is observed for.
QString keyPathFrom(const Observation& observation, qsizetype index)
{
    // For "a.b.c" and index 1 this gives "b.c".
    return observation.keys.mid(index).join(u'.');
}

// Unlinks the path from `from` to its end and keeps the links before it. The caller holds the
// lock. Each slot is set to null before the object's hook runs, so a nested call finds that link
// already gone.
void detachFrom(Observation& observation, qsizetype from)
{
    Registry& shared = registry();
    for (qsizetype index = from; index < qsizetype(observation.links.size()); ++index) {
        KeyValueCoding* object = observation.links[size_t(index)];
        observation.links[size_t(index)] = nullptr;
        if (!object)
            continue;
        // The object may carry other observations, or this one at another index, so both must
        // match before an entry is erased.
        for (auto it = shared.byObject.find(object); it != shared.byObject.end() && it.key() == object;) {
            if (it->observation.get() == &observation && it->index == index)
                it = shared.byObject.erase(it);
            else
                ++it;
        }
        object->didEndObservingKeyPath(keyPathFrom(observation, index));
    }
}

// Observes each key of the path from `from` on, on the object the path reaches there.
void attachFrom(const ObservationPointer& observation, qsizetype from)
{
    Registry& shared = registry();
    // Old links go first, so attaching again after a change cannot leave the observation linked
    // twice at one index.
    detachFrom(*observation, from);
    for (qsizetype index = from; index < observation->keys.size(); ++index) {
        KeyValueCoding* object = observation->root;
        if (index > 0) {
            KeyValueCoding* previous = observation->links[size_t(index - 1)];
            if (!previous)
                return;
            try {
                object = kvcObject(previous->valueForKey(observation->keys.at(index - 1)));
            } catch (const PlatformException&) {
                object = nullptr;
            }
        }
        // The path ends early here and the later slots stay null. When the preceding key changes,
        // complete calls this again and the path may then reach further.
        if (!object)
            return;
        observation->links[size_t(index)] = object;
        shared.byObject.insert(object, Link{observation, index});
        object->didBeginObservingKeyPath(keyPathFrom(*observation, index));
    }
}

// The caller holds the lock. The flag is cleared before the hooks in detachFrom run, so a nested
// removal returns at once and the count drops by one only.
void remove(const ObservationPointer& observation)
{
    Registry& shared = registry();
    if (!observation->active)
        return;
    observation->active = false;
    detachFrom(*observation, 0);
    shared.byObserver.remove(observation->observer, observation);
    --shared.count;
}

// Whether a change of `changed` on the object changes `key`, directly or through dependent keys.
bool affects(const KeyValueCoding& object, const QString& changed, const QString& key, int depth = 0)
{
    if (key == changed)
        return true;
    // Dependent keys may name each other in a circle. At depth 9 a key is still compared but no
    // longer expanded, which ends the search.
    if (depth > 8)
        return false;
    for (const QString& affecting : object.keyPathsForValuesAffectingValueForKey(key))
        if (affects(object, changed, affecting, depth + 1))
            return true;
    return false;
}

QList<Link> linksFor(const KeyValueCoding& object, const QString& key)
{
    Registry& shared = registry();
    // A copy is returned, so callers can walk it unlocked while notices add or remove
    // observations.
    QList<Link> found;
    if (shared.count.load() == 0)
        return found;
    QMutexLocker locker(&shared.mutex);
    for (auto it = shared.byObject.constFind(&object); it != shared.byObject.cend() && it.key() == &object; ++it)
        if (it->observation->active && affects(object, key, it->observation->keys.at(it->index)))
            found.append(*it);
    return found;
}

QVariant elementsAt(const QVariant& list, const QList<qsizetype>& indexes)
{
    const QVariantList elements = list.toList();
    QVariantList picked;
    // Indexes outside the list are skipped, so the result can be shorter than the indexes. For [a,
    // b, c] and indexes 0 and 2 it is [a, c].
    for (const qsizetype index : indexes)
        if (index >= 0 && index < elements.size())
            picked.append(elements.at(index));
    return picked;
}

void send(const Observation& observation, const KeyValueChange& change)
{
    {
        // The lock covers the check alone and is released before the observer runs, so the
        // observer may change values or registrations itself.
        QMutexLocker locker(&registry().mutex);
        if (!observation.active)
            return;
    }
    KeyValueChange delivered = change;
    if (!(observation.options & KeyValueObservingOptions::Old))
        delivered.oldValue = QVariant();
    // A prior notice carries no new value even with New set, as the change has yet to happen.
    if (!(observation.options & KeyValueObservingOptions::New) || delivered.isPrior)
        delivered.newValue = QVariant();
    observation.observer->observeValueForKeyPath(observation.keyPath, observation.root, delivered, observation.context);
}

// An indexed change reaches an observation as such only where the changed key ends its path; keys
// that depend on it, and paths that go on past it, see a new value.
bool isIndexedOnLastKey(const Link& link, KeyValueChangeKind kind, const QString& key)
{
    // An insertion into "items" reaches an observation of "items" as an insertion, but one of
    // "items.name" as a setting, because "items" is index 0 of its 2 keys.
    return kind != KeyValueChangeKind::Setting && link.index == link.observation->keys.size() - 1
        && link.observation->keys.at(link.index) == key;
}

void announce(KeyValueCoding& object, KeyValueChangeKind kind, const QList<qsizetype>& indexes, const QString& key)
{
    for (const Link& link : linksFor(object, key)) {
        KeyValueChange change;
        if (isIndexedOnLastKey(link, kind, key)) {
            change.kind = kind;
            change.indexes = indexes;
            // Elements about to be removed or replaced must be read now, while the list still
            // holds them. An insertion has no old elements.
            if (kind != KeyValueChangeKind::Insertion)
                change.oldValue = elementsAt(pathValue(*link.observation), indexes);
        } else {
            change.oldValue = pathValue(*link.observation);
        }
        {
            QMutexLocker locker(&registry().mutex);
            // Kept as a stack, since a setter may announce a second change before the first is
            // completed; complete takes the last entry, so the calls must nest.
            link.observation->pending.append(change);
        }
        if (link.observation->options & KeyValueObservingOptions::Prior) {
            KeyValueChange prior = change;
            prior.isPrior = true;
            send(*link.observation, prior);
        }
    }
}

void complete(KeyValueCoding& object, KeyValueChangeKind kind, const QList<qsizetype>& indexes, const QString& key)
{
    for (const Link& link : linksFor(object, key)) {
        KeyValueChange change;
        {
            // An observation registered between the two calls has nothing pending and keeps an
            // empty old value. The links after the changed key are renewed before the observer is
            // told, so later changes on the new object are heard.
            QMutexLocker locker(&registry().mutex);
            if (!link.observation->pending.isEmpty())
                change = link.observation->pending.takeLast();
            // An earlier notice of this change may have ended the observation.
            if (link.observation->active && link.index + 1 < link.observation->keys.size())
                attachFrom(link.observation, link.index + 1);
        }
        if (isIndexedOnLastKey(link, kind, key)) {
            change.kind = kind;
            change.indexes = indexes;
            if (kind != KeyValueChangeKind::Removal)
                change.newValue = elementsAt(pathValue(*link.observation), indexes);
        } else {
            change.kind = KeyValueChangeKind::Setting;
            change.indexes.clear();
            change.newValue = pathValue(*link.observation);
        }
        send(*link.observation, change);
    }
}

} // namespace

KeyValueObserver::~KeyValueObserver()
{
    Registry& shared = registry();
    if (shared.count.load() == 0)
        return;
    QMutexLocker locker(&shared.mutex);
    // values() returns a copy, which lets remove erase from byObserver during the loop.
    for (const ObservationPointer& observation : shared.byObserver.values(this))
        remove(observation);
}

KeyValueCoding::~KeyValueCoding()
{
    Registry& shared = registry();
    if (shared.count.load() == 0)
        return;
    QMutexLocker locker(&shared.mutex);
    const QList<Link> links = shared.byObject.values(this);
    // Unlinked first, so that dropping the observations tells nothing to the object in teardown.
    for (const Link& link : links)
        link.observation->links[size_t(link.index)] = nullptr;
    // Losing its root ends an observation. One that merely passes through this object stays
    // registered, linked up to the key before.
    for (const Link& link : links) {
        if (link.index == 0)
            remove(link.observation);
        else
            detachFrom(*link.observation, link.index + 1);
    }
    // detachFrom skips slots that are null, so this object's own entries are still in the table
    // and go here together.
    shared.byObject.remove(this);
}

void KeyValueCoding::addObserver(KeyValueObserver* observer, const QString& keyPath, unsigned options, void* context)
{
    Q_ASSERT(observer && !keyPath.isEmpty());
    if (!observer || keyPath.isEmpty())
        return;
    auto observation = std::make_shared<Observation>();
    observation->observer = observer;
    observation->root = this;
    observation->keyPath = keyPath;
    observation->keys = keyPath.split(u'.');
    observation->options = options;
    observation->context = context;
    observation->links.resize(size_t(observation->keys.size()), nullptr);
    {
        Registry& shared = registry();
        QMutexLocker locker(&shared.mutex);
        ++shared.count;
        shared.byObserver.insert(observer, observation);
        attachFrom(observation, 0);
    }
    // Sent after the lock is released. The value arrives only if New is set as well, because send
    // filters it like any other notice.
    if (options & KeyValueObservingOptions::Initial) {
        KeyValueChange change;
        change.newValue = pathValue(*observation);
        send(*observation, change);
    }
}

// Removes at most one registration per call, so an observer added twice must be removed twice. A
// null context matches any context.
void KeyValueCoding::removeObserver(KeyValueObserver* observer, const QString& keyPath, void* context)
{
    Registry& shared = registry();
    QMutexLocker locker(&shared.mutex);
    for (const ObservationPointer& observation : shared.byObserver.values(observer)) {
        if (observation->root == this && observation->keyPath == keyPath && (!context || observation->context == context)) {
            remove(observation);
            return;
        }
    }
}

// Must be paired with didChangeValueForKey for the same key, or with abandonChange; otherwise the
// stored old value stays pending and is taken by a later change.
void KeyValueCoding::willChangeValueForKey(const QString& key)
{
    announce(*this, KeyValueChangeKind::Setting, {}, key);
}

void KeyValueCoding::didChangeValueForKey(const QString& key)
{
    complete(*this, KeyValueChangeKind::Setting, {}, key);
}

// The indexes of a removal refer to the list as it is at this call, those of an insertion to the
// list as it is at didChange.
void KeyValueCoding::willChange(KeyValueChangeKind kind, const QList<qsizetype>& indexes, const QString& key)
{
    announce(*this, kind, indexes, key);
}

void KeyValueCoding::didChange(KeyValueChangeKind kind, const QList<qsizetype>& indexes, const QString& key)
{
    complete(*this, kind, indexes, key);
}

namespace KeyValueObserving {

// Takes back what announce stored and sends nothing. A prior notice already delivered is not
// recalled.
void abandonChange(KeyValueCoding& object, const QString& key)
{
    const QList<Link> links = linksFor(object, key);
    QMutexLocker locker(&registry().mutex);
    for (const Link& link : links)
        if (!link.observation->pending.isEmpty())
            link.observation->pending.removeLast();
}

// Counts links, so an object in the middle of a path counts too, and one that a path reaches twice
// counts twice.
qsizetype observationCount(const KeyValueCoding& object)
{
    QMutexLocker locker(&registry().mutex);
    return registry().byObject.count(&object);
}

} // namespace KeyValueObserving
