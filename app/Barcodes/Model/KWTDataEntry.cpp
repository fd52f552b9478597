/*
 * Keeps an ordered tree of entries in which a node shares ownership of its children and each
 * linked child refers back to its parent weakly. The reporting changes to a child list alter the
 * list first, then call textDidChange, set parent links for what was inserted, stamp the
 * modification date and finally tell the delegate found at the root. The insert and take families
 * differ mainly in whether the delegate hears of a run once or entry by entry. Other methods
 * climb, search or repair the tree without reporting.
 */
#include "Barcodes/Model/KWTDataEntry.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

using Message = KWTDataEntryDelegate::Message;

// Both dates come from one clock reading, so they are equal in a new entry. This relies on m_cDate
// being declared before m_lDate, since members are initialised in declaration order.
KWTDataEntry::KWTDataEntry()
    : m_cDate(QDateTime::currentDateTimeUtc())
    , m_lDate(m_cDate)
{
}

KWTDataEntry::~KWTDataEntry() = default;

const KeyValueTable& KWTDataEntry::classKeyValueTable()
{
    // Built once, on the first call, starting from the base class's table. The read-only keys have
    // a getter and no setter.
    static const KeyValueTable table =
        KeyValueTable::Builder<KWTDataEntry>(KeyValueCoding::classKeyValueTable())
            .key(QStringLiteral("name"), &KWTDataEntry::name, &KWTDataEntry::setName)
            .key(QStringLiteral("descr"), &KWTDataEntry::descr, &KWTDataEntry::setDescr)
            .key(QStringLiteral("labelColorType"), &KWTDataEntry::labelColorType, &KWTDataEntry::setLabelColorType)
            .key(QStringLiteral("creationDate"), &KWTDataEntry::creationDate, &KWTDataEntry::setCreationDate)
            .key(QStringLiteral("modificationDate"), &KWTDataEntry::modificationDate,
                 &KWTDataEntry::setModificationDate)
            .readOnlyKey(QStringLiteral("subObjects"), &KWTDataEntry::subObjects)
            .readOnlyKey(QStringLiteral("subObjectNames"), &KWTDataEntry::subObjectNames)
            .readOnlyKey(QStringLiteral("objectCount"), &KWTDataEntry::objectCount)
            .readOnlyKey(QStringLiteral("isAddOn"), &KWTDataEntry::isAddOn)
            .build();
    return table;
}

// Copies the subtree recursively, so the copy shares no child with the original. Name, description
// and label colour are assigned directly rather than through the setters, which would stamp the
// date and report once for each. The dates are not carried over here.
std::shared_ptr<KWTDataEntry> KWTDataEntry::copy() const
{
    KWTDataEntryPtr copy = newInstance();
    // A class that forgot KWT_ENTRY_CLASS would copy into its base class and lose its own state.
    Q_ASSERT(copy->className() == className());
    for (const KWTDataEntryPtr& child : m_subObjects)
        copy->addObject(child->copy());
    copy->m_itemName = m_itemName;
    copy->m_description = m_description;
    copy->m_labelColor = m_labelColor;
    return copy;
}

// The delegate belongs to the root, so each call climbs the whole parent chain. The result is null
// both when the root has no delegate and when its delegate does not respond to this message, so
// callers need a single test.
KWTDataEntryDelegate* KWTDataEntry::delegateFor(Message message) const
{
    KWTDataEntryDelegate* delegate = rootObject()->delegate();
    return delegate && delegate->respondsToMessage(message) ? delegate : nullptr;
}

void KWTDataEntry::setName(const QString& name)
{
    // The old value is not compared: setting the same name again still stamps the date and
    // reports.
    m_itemName = name;
    textDidChange();
    updateModficationDate();
    if (KWTDataEntryDelegate* delegate = delegateFor(Message::AttributesChangedOfDataEntry))
        delegate->attributesChangedOfDataEntry(this);
}

void KWTDataEntry::setDescr(const QString& descr)
{
    m_description = descr;
    textDidChange();
    updateModficationDate();
    if (KWTDataEntryDelegate* delegate = delegateFor(Message::AttributesChangedOfDataEntry))
        delegate->attributesChangedOfDataEntry(this);
}

void KWTDataEntry::setLabelColorType(qint32 labelColor)
{
    // Unlike the name and the description, the label colour does not call textDidChange.
    m_labelColor = labelColor;
    updateModficationDate();
    if (KWTDataEntryDelegate* delegate = delegateFor(Message::AttributesChangedOfDataEntry))
        delegate->attributesChangedOfDataEntry(this);
}

void KWTDataEntry::updateModficationDate()
{
    // Stamps this entry alone; the ancestors keep their dates.
    m_lDate = QDateTime::currentDateTimeUtc();
}

QStringList KWTDataEntry::subObjectNames() const
{
    QStringList names;
    names.reserve(objectCount());
    for (const KWTDataEntryPtr& child : m_subObjects)
        names.append(child->name());
    return names;
}

KWTDataEntryPtr KWTDataEntry::objectAtIndex(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < objectCount());
    // Where assertions are compiled out, an index out of range gives a null pointer, which the
    // caller must expect.
    if (index < 0 || index >= objectCount())
        return {};
    return m_subObjects[size_t(index)];
}

KWTDataEntryList KWTDataEntry::objectsInRange(TRVRange range) const
{
    Q_ASSERT(range.location >= 0 && range.length >= 0 && range.location + range.length <= objectCount());
    // The range may end exactly at the last child: {2, 3} needs at least five children and gives
    // those at 2, 3 and 4. An empty range at the end is valid too.
    if (range.location < 0 || range.length < 0 || range.location + range.length > objectCount())
        return {};
    return KWTDataEntryList(m_subObjects.begin() + range.location,
                            m_subObjects.begin() + range.location + range.length);
}

// Compares addresses, not contents, and looks at direct children only. The first place wins if an
// entry is listed twice; -1 means it is not a child.
qsizetype KWTDataEntry::indexOfObject(const KWTDataEntry* entry) const
{
    for (size_t index = 0; index < m_subObjects.size(); ++index) {
        if (m_subObjects[index].get() == entry)
            return qsizetype(index);
    }
    return -1;
}

void KWTDataEntry::insertObjectAtIndex(const KWTDataEntryPtr& entry, qsizetype index)
{
    Q_ASSERT(entry && index >= 0 && index <= objectCount());
    // An index equal to the count is valid and appends, which addObject relies on.
    if (!entry || index < 0 || index > objectCount())
        return;
    m_subObjects.insert(m_subObjects.begin() + index, entry);
    textDidChange();
    // weak_from_this gives an empty link unless this entry is itself held by a shared_ptr, so a
    // parent must be owned that way before it takes children.
    entry->m_parentObject = weak_from_this();
    updateModficationDate();
    if (KWTDataEntryDelegate* delegate = delegateFor(Message::DataEntryDidAddEntry))
        delegate->dataEntryDidAddEntry(this, entry);
}

void KWTDataEntry::addObject(const KWTDataEntryPtr& entry)
{
    insertObjectAtIndex(entry, objectCount());
}

// The first half of a run insertion: it changes the list and nothing else. After a true answer the
// caller must go on to didInsertRun or didInsertRunOneByOne, which set the parent links, stamp the
// date and report. The list is taken by value, so callers that still need theirs pass a copy and
// the others move it in.
bool KWTDataEntry::insertRun(KWTDataEntryList entries, qsizetype index)
{
    Q_ASSERT(index >= 0 && index <= objectCount());
    Q_ASSERT(std::none_of(entries.begin(), entries.end(), [](const KWTDataEntryPtr& entry) { return !entry; }));
    if (index < 0 || index > objectCount())
        return false;
    m_subObjects.insert(m_subObjects.begin() + index, std::make_move_iterator(entries.begin()),
                        std::make_move_iterator(entries.end()));
    textDidChange();
    return true;
}

// Relinks the whole tree below this entry, not just the run, then reports the run in a single
// message.
void KWTDataEntry::didInsertRun(const KWTDataEntryList& entries, qsizetype index)
{
    setParentPointerForSubObjectTree();
    updateModficationDate();
    if (KWTDataEntryDelegate* delegate = delegateFor(Message::DataEntryDidInsertEntrysAtIndex))
        delegate->dataEntryDidInsertEntrysAtIndex(this, entries, index);
}

void KWTDataEntry::insertObjectsAtIndex(const KWTDataEntryList& entries, qsizetype index)
{
    if (insertRun(entries, index))
        didInsertRun(entries, index);
}

void KWTDataEntry::insertObjectsTakenAtIndex(KWTDataEntryList entries, qsizetype index)
{
    // Read before the move, after which the size of the list can no longer be relied on.
    const qsizetype count = qsizetype(entries.size());
    if (!insertRun(std::move(entries), index))
        return;
    // The report lists the run as the children now hold it, made only where someone is told.
    didInsertRun(delegateFor(Message::DataEntryDidInsertEntrysAtIndex) ? objectsInRange({index, count})
                                                                        : KWTDataEntryList{},
                 index);
}

void KWTDataEntry::insertObjectsAtIndexOneByOne(const KWTDataEntryList& entries, qsizetype index)
{
    if (insertRun(entries, index))
        didInsertRunOneByOne({index, qsizetype(entries.size())}, entries);
}

void KWTDataEntry::insertObjectsTakenAtIndexOneByOne(KWTDataEntryList entries, qsizetype index)
{
    const qsizetype count = qsizetype(entries.size());
    // The reports' list, made only where someone is told.
    const KWTDataEntryList reported = delegateFor(Message::DataEntryDidAddEntry) ? entries : KWTDataEntryList{};
    if (insertRun(std::move(entries), index))
        didInsertRunOneByOne({index, count}, reported);
}

// Links the entries of the run only, leaving their subtrees and the other children alone. The
// reports go backwards: for A, B, C the delegate hears C, B, A, the order in which single
// insertions at one index would produce the run. The whole run is already in the list at the first
// report.
void KWTDataEntry::didInsertRunOneByOne(TRVRange range, const KWTDataEntryList& reported)
{
    const auto first = m_subObjects.begin() + range.location;
    for (auto entry = first; entry != first + range.length; ++entry)
        (*entry)->m_parentObject = weak_from_this();
    updateModficationDate();
    if (KWTDataEntryDelegate* delegate = delegateFor(Message::DataEntryDidAddEntry))
        for (auto entry = reported.rbegin(); entry != reported.rend(); ++entry)
            delegate->dataEntryDidAddEntry(this, *entry);
}

// Each place is an index in the finished list, not in the list as it was: with children A and B,
// the pairs (0, X) and (2, Y) give X, A, Y, B. A negative, repeated or too large place refuses the
// whole insertion.
void KWTDataEntry::insertObjectsTakenAtPlacesOneByOne(std::vector<std::pair<qsizetype, KWTDataEntryPtr>> placed)
{
    if (placed.empty())
        return;
    // Noted before the sort and the moves below, because the reports follow the caller's order and
    // the pairs give up their pointers in the merge.
    KWTDataEntryList order;
    if (delegateFor(Message::DataEntryDidAddEntry))
        for (const auto& [place, entry] : placed)
            order.push_back(entry);
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const size_t count = m_subObjects.size() + placed.size();
    // After the sort, checking the first and last place covers the range, and equal places are
    // neighbours. Distinct places within the range leave exactly one free place per existing
    // child, so the merge cannot run past the end of either list.
    const bool isValid = placed.front().first >= 0 && placed.back().first < qsizetype(count)
        && std::adjacent_find(placed.begin(), placed.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; })
            == placed.end();
    Q_ASSERT(isValid);
    if (!isValid)
        return;
    // One pass: each place takes its entry, the others the children in their order.
    KWTDataEntryList merged;
    merged.reserve(count);
    size_t next = 0;
    auto child = m_subObjects.begin();
    for (size_t place = 0; place < count; ++place) {
        if (next < placed.size() && placed[next].first == qsizetype(place))
            merged.push_back(std::move(placed[next++].second));
        else
            merged.push_back(std::move(*child++));
    }
    // The old list holds only moved-from pointers by now, so it must be replaced before anything
    // reads the children.
    m_subObjects = std::move(merged);
    textDidChange();
    for (const KWTDataEntryPtr& entry : m_subObjects)
        entry->m_parentObject = weak_from_this();
    updateModficationDate();
    if (KWTDataEntryDelegate* delegate = delegateFor(Message::DataEntryDidAddEntry))
        for (const KWTDataEntryPtr& entry : order)
            delegate->dataEntryDidAddEntry(this, entry);
}

void KWTDataEntry::addObjects(const KWTDataEntryList& entries)
{
    insertObjectsAtIndex(entries, objectCount());
}

void KWTDataEntry::removeObject(const KWTDataEntryPtr& entry)
{
    // Keep the entry alive for the message even when the list held its last reference.
    const KWTDataEntryPtr removed = entry;
    // Removes every place that holds the entry. When there is none, the date is still stamped and
    // the delegate still told.
    std::erase(m_subObjects, removed);
    textDidChange();
    updateModficationDate();
    if (KWTDataEntryDelegate* delegate = delegateFor(Message::DataEntryDidRemoveEntry))
        delegate->dataEntryDidRemoveEntry(this, removed);
}

// Takes out the children at the given indexes and answers them in the order the indexes were
// given. From A, B, C, D the indexes 3 and 1 give D, B and leave A, C. Negative, repeated or too
// large indexes give an empty list and change nothing.
KWTDataEntryList KWTDataEntry::takeObjectsAtIndexesOneByOne(const std::vector<qsizetype>& indexes)
{
    // Each index with its place in the answer, in the children's order.
    std::vector<std::pair<qsizetype, size_t>> order(indexes.size());
    for (size_t place = 0; place < indexes.size(); ++place)
        order[place] = {indexes[place], place};
    if (!std::is_sorted(order.begin(), order.end()))
        std::sort(order.begin(), order.end());
    const bool isValid = order.empty()
        || (order.front().first >= 0 && order.back().first < objectCount()
            && std::adjacent_find(order.begin(), order.end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; })
                == order.end());
    Q_ASSERT(isValid);
    // An empty request also ends here, without a new date or a report.
    if (!isValid || order.empty())
        return {};
    // One pass: each child taken moves into the answer, each kept one closes up.
    KWTDataEntryList taken(indexes.size());
    size_t next = 0;
    qsizetype kept = 0;
    for (qsizetype child = 0; child < objectCount(); ++child) {
        // order is sorted by index, so one cursor is enough to match it against the children. A
        // kept child is moved only once an earlier one has been taken.
        if (next < order.size() && order[next].first == child)
            taken[order[next++].second] = std::move(m_subObjects[size_t(child)]);
        else if (kept++ != child)
            m_subObjects[size_t(kept - 1)] = std::move(m_subObjects[size_t(child)]);
    }
    // The slots from kept onwards are leftovers of the moves and must go before the list is used
    // again.
    m_subObjects.erase(m_subObjects.begin() + kept, m_subObjects.end());
    textDidChange();
    updateModficationDate();
    if (KWTDataEntryDelegate* delegate = delegateFor(Message::DataEntryDidRemoveEntry))
        for (const KWTDataEntryPtr& entry : taken)
            delegate->dataEntryDidRemoveEntry(this, entry);
    return taken;
}

void KWTDataEntry::removeObjectsInRange(TRVRange range)
{
    // The entries taken live until the delegate has been told, then the ignored answer releases
    // them.
    takeObjectsInRange(range);
}

KWTDataEntryList KWTDataEntry::takeObjectsInRange(TRVRange range)
{
    Q_ASSERT(range.location >= 0 && range.length >= 0 && range.location + range.length <= objectCount());
    if (range.location < 0 || range.length < 0 || range.location + range.length > objectCount())
        return {};
    // The list takes the children's references over rather than sharing them: no entry is visited.
    const auto first = m_subObjects.begin() + range.location;
    const auto last = first + range.length;
    KWTDataEntryList removed(std::make_move_iterator(first), std::make_move_iterator(last));
    // The moves left null pointers in these slots; erasing them closes the gap before the delegate
    // can look at the children. An empty range passes the check above and still stamps the date
    // and reports.
    m_subObjects.erase(first, last);
    textDidChange();
    updateModficationDate();
    if (KWTDataEntryDelegate* delegate = delegateFor(Message::DataEntryDidRemoveEntryInRange))
        delegate->dataEntryDidRemoveEntryInRange(this, range, removed);
    return removed;
}

void KWTDataEntry::setParentPointerForSubObjectTree()
{
    for (const KWTDataEntryPtr& child : m_subObjects) {
        child->m_parentObject = weak_from_this();
        // Recurses once per level, so the links are set at every depth and the stack use grows
        // with the depth of the tree.
        child->setParentPointerForSubObjectTree();
    }
}

// Leaves each entry only at the place met first and answers those that had further places, each
// once. If the root lists A, B, A and B lists A as well, the root keeps A and B, B becomes empty,
// and the answer is A. Parent links are set along the way, so each kept entry points to the node
// that keeps it.
KWTDataEntryList KWTDataEntry::keepRepeatedEntriesAtFirstPlace()
{
    // Depth first on a stack of its own (groups nest a thousand levels deep). An entry met again is
    // not walked into again, so a tree that lists its entries many times over costs its places,
    // not the paths through them. Each node's list is compacted as it is walked: kept children
    // move up over the places left out, and the list is cut when the node is done.
    struct Walk
    {
        KWTDataEntry* node;
        size_t next = 0;
        size_t kept = 0;
    };
    std::vector<Walk> path{{this}};
    // Starting with this entry means that a list leading back to it is cut there instead of being
    // walked for ever.
    std::unordered_set<const KWTDataEntry*> met{this};
    std::unordered_set<const KWTDataEntry*> told;
    KWTDataEntryList repeated;
    while (!path.empty()) {
        Walk& walk = path.back();
        KWTDataEntryList& children = walk.node->m_subObjects;
        if (walk.next == children.size()) {
            // Runs after all children of the node were visited, so only places already read are
            // cut off.
            children.resize(walk.kept);
            path.pop_back();
            continue;
        }
        // A copy, not a reference: the slot may be overwritten by the compaction while the child
        // is still needed.
        const KWTDataEntryPtr child = children[walk.next++];
        if (!met.insert(child.get()).second) {
            if (told.insert(child.get()).second)
                repeated.push_back(child);
            continue;
        }
        child->m_parentObject = walk.node->weak_from_this();
        // kept cannot pass next, so this writes only to slots that have been read.
        children[walk.kept++] = child;
        // Must stay the last step: growing the vector may move its elements and leave the
        // reference walk dangling.
        path.push_back({child.get()});
    }
    // The date and the delegate are left alone, even when places were dropped.
    if (!repeated.empty())
        textDidChange();
    return repeated;
}

// Climbs until a parent link is empty; an entry without a parent is its own root.
const KWTDataEntry* KWTDataEntry::rootObject() const
{
    const KWTDataEntry* node = this;
    for (KWTDataEntryPtr parent = node->parent(); parent; parent = parent->parent())
        node = parent.get();
    return node;
}

KWTDataEntry* KWTDataEntry::rootObject()
{
    return const_cast<KWTDataEntry*>(std::as_const(*this).rootObject());
}

// Gives the path from the root down to this entry, both included. shared_from_this throws
// std::bad_weak_ptr if no shared_ptr owns this entry.
KWTDataEntryList KWTDataEntry::objectTree()
{
    KWTDataEntryList path;
    path.push_back(shared_from_this());
    for (KWTDataEntryPtr parent = this->parent(); parent; parent = parent->parent())
        path.push_back(parent);
    std::reverse(path.begin(), path.end());
    return path;
}

// An entry counts as a descendant of itself.
bool KWTDataEntry::isDescendantOfNode(const KWTDataEntry* node) const
{
    if (this == node)
        return true;
    for (KWTDataEntryPtr parent = this->parent(); parent; parent = parent->parent()) {
        if (parent.get() == node)
            return true;
    }
    return false;
}

bool KWTDataEntry::isDescendantOfNodeInArray(const KWTDataEntryList& nodes) const
{
    return std::any_of(nodes.begin(), nodes.end(),
                       [this](const KWTDataEntryPtr& node) { return isDescendantOfNode(node.get()); });
}

// Lists the matching direct children first, then the matches below each child in turn; this entry
// itself is not tested. With A holding a1 and B holding b1, the order is A, B, a1, b1. Children
// that fail the tests are still searched below.
KWTDataEntryList KWTDataEntry::filteredFlatObjectTreeWithPredicate(const Predicate& predicate,
                                                                   const KindTest& isOfClass) const
{
    KWTDataEntryList result;
    for (const KWTDataEntryPtr& child : m_subObjects) {
        if (isOfClass(*child) && predicate(*child))
            result.push_back(child);
    }
    for (const KWTDataEntryPtr& child : m_subObjects) {
        const KWTDataEntryList below = child->filteredFlatObjectTreeWithPredicate(predicate, isOfClass);
        result.insert(result.end(), below.begin(), below.end());
    }
    return result;
}

KWTDataEntryList KWTDataEntry::minimumNodeCoverFromNodesInArray(const KWTDataEntryList& nodes)
{
    // A queue of the nodes in their order, from which a node leaves at its earliest place still
    // queued. Hash lookups keep this linear in the selection, which may be a whole large document.
    // Each node's places lie side by side in one list ordered by node, then by place; a node keeps
    // only where its next queued place is and where its places end (a queue per node would cost an
    // allocation each, for a selection of every row of a large document).
    std::vector<bool> dequeued(nodes.size(), false);
    std::vector<size_t> placesByNode(nodes.size());
    std::iota(placesByNode.begin(), placesByNode.end(), size_t(0));
    // The stable sort keeps the places of one node ascending, so the next one is its earliest. For
    // nodes A, B, A with A ordered first, the list is 0, 2, 1, and A owns the positions from 0 up
    // to 2. std::less is used because a plain < on unrelated pointers has no guaranteed order.
    std::stable_sort(placesByNode.begin(), placesByNode.end(), [&nodes](size_t left, size_t right) {
        return std::less<const KWTDataEntry*>()(nodes[left].get(), nodes[right].get());
    });
    struct QueuedPlaces
    {
        size_t next;
        size_t end;
    };
    std::unordered_map<const KWTDataEntry*, QueuedPlaces> places;
    places.reserve(nodes.size());
    for (size_t at = 0; at < placesByNode.size();) {
        const KWTDataEntry* node = nodes[placesByNode[at]].get();
        size_t end = at + 1;
        while (end < placesByNode.size() && nodes[placesByNode[end]].get() == node)
            ++end;
        places.emplace(node, QueuedPlaces{at, end});
        at = end;
    }
    const auto queued = [&places](const KWTDataEntry* node) {
        const auto found = places.find(node);
        return found != places.end() && found->second.next < found->second.end;
    };
    // The node must still be queued: past its last place, next would point into the places of
    // another node.
    const auto dequeue = [&places, &dequeued, &placesByNode](const KWTDataEntry* node) {
        QueuedPlaces& nodePlaces = places.at(node);
        dequeued[placesByNode[nodePlaces.next]] = true;
        ++nodePlaces.next;
    };
    KWTDataEntryList result;
    std::unordered_set<const KWTDataEntry*> chosen;
    chosen.reserve(nodes.size());
    for (size_t front = 0; front < nodes.size(); ++front) {
        if (dequeued[front])
            continue;
        KWTDataEntryPtr node = nodes[front];
        // Climb while the direct parent was chosen too: the parent covers the node.
        for (KWTDataEntryPtr parent = node->parent(); parent && queued(parent.get()); parent = node->parent()) {
            // The parent stands in for this node, which leaves the queue without entering the
            // result: for a child followed by its parent, only the parent is chosen.
            dequeue(node.get());
            node = parent;
        }
        bool covered = false;
        // Starts at the node itself, so a second mention of a chosen node is dropped as well as
        // one below a chosen ancestor.
        for (KWTDataEntryPtr ancestor = node; ancestor && !covered; ancestor = ancestor->parent())
            covered = chosen.contains(ancestor.get());
        if (!covered) {
            result.push_back(node);
            chosen.insert(node.get());
        }
        dequeue(node.get());
    }
    return result;
}

// Drops matching direct children without stamping the date or telling the delegate. textDidChange
// is called even when nothing matched.
void KWTDataEntry::removeChildrenWithoutReporting(const std::function<bool(const KWTDataEntryPtr&)>& shouldRemove)
{
    std::erase_if(m_subObjects, shouldRemove);
    textDidChange();
}
