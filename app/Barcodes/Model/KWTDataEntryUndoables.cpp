#include "Barcodes/Model/KWTDataEntryUndoables.h"

#include "UndoManager/UndoManager.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace KWTDataEntryUndoables {

namespace {

using WeakEntry = std::weak_ptr<KWTDataEntry>;

// Registers the opposite of a change. The step an undo registers carries the name of the step
// being undone, the step a redo registers the name of the step being redone, so the menu shows the
// same name throughout.
void registerOpposite(UndoManager& undoManager, UndoManager::Action opposite)
{
    undoManager.registerUndo(std::move(opposite));
    undoManager.setActionName(undoManager.isUndoing() ? undoManager.undoActionName() : undoManager.redoActionName());
}

bool holds(const KWTDataEntry& node, const KWTDataEntry& entry)
{
    return node.indexOfObject(&entry) >= 0;
}

// Whether some node holds the entry now. A removal leaves the entry's parent link in place, and an
// insertion sets it, so only the node that link names can hold it; a node outside any tree (a
// removed group) holds its members all the same.
bool isHeldByANode(const KWTDataEntry& entry)
{
    const KWTDataEntryPtr parent = entry.parent();
    return parent && holds(*parent, entry);
}

bool isOpen(const KWTDataEntryPtr& node, const OpenTrees& openTrees)
{
    return node && accessToNode(*node, openTrees) == TreeAccess::Open;
}

// What an entry holds through its groups, by identity, add-ons aside: they are part of their
// barcodes. Kept as runs of the entries' unique numbers, so that a record of a large group costs
// little and keeps no entry, nor its memory, alive; an entry that no longer exists is none that the
// entry can hold now.
class HeldEntries
{
public:
    explicit HeldEntries(std::vector<quint64> numbers)
    {
        std::sort(numbers.begin(), numbers.end());
        for (const quint64 number : numbers) {
            if (!m_runs.empty() && m_runs.back().second + 1 == number)
                m_runs.back().second = number;
            else
                m_runs.emplace_back(number, number);
        }
    }
    bool contains(quint64 number) const
    {
        const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), number,
                                            [](quint64 value, const std::pair<quint64, quint64>& run) { return value < run.first; });
        return after != m_runs.begin() && std::prev(after)->second >= number;
    }

private:
    std::vector<std::pair<quint64, quint64>> m_runs;   // first and last number of each run
};

template <class Visit>
void visitHeldEntries(const KWTDataEntry& entry, const Visit& visit)
{
    std::vector<const KWTDataEntry*> nodes{&entry};
    while (!nodes.empty()) {
        const KWTDataEntry* node = nodes.back();
        nodes.pop_back();
        for (const KWTDataEntryPtr& child : node->subObjects()) {
            if (child->isAddOn())
                continue;
            visit(*child);
            nodes.push_back(child.get());
        }
    }
}

HeldEntries heldEntriesOf(const KWTDataEntry& entry)
{
    std::vector<quint64> numbers;
    visitHeldEntries(entry, [&numbers](const KWTDataEntry& child) { numbers.push_back(child.uniqueNumber()); });
    return HeldEntries(std::move(numbers));
}

bool holdsOnly(const KWTDataEntry& entry, const HeldEntries& heldThen)
{
    bool holdsOther = false;
    visitHeldEntries(entry, [&](const KWTDataEntry& child) { holdsOther = holdsOther || !heldThen.contains(child.uniqueNumber()); });
    return !holdsOther;
}

// An entry a removal took out of its node, with what it held then. The step is its only holder.
struct RemovedEntry
{
    KWTDataEntryPtr entry;
    HeldEntries held;
};
using RemovedEntries = std::vector<RemovedEntry>;

// An entry an insertion put into its node, with what it held then. The step can take it out again
// only while it lies in an open tree, which holds it, so the step holds it weakly: one that has
// gone on into a document that closed goes with that document's tree.
struct InsertedEntry
{
    WeakEntry entry;
    HeldEntries held;
};
using InsertedEntries = std::vector<InsertedEntry>;

// The entries with what each holds now, as a step records them (RemovedEntries or InsertedEntries).
template <class StepEntries>
StepEntries stepEntriesOf(const KWTDataEntryList& entries)
{
    StepEntries recorded;
    for (const KWTDataEntryPtr& entry : entries)
        recorded.push_back({entry, heldEntriesOf(*entry)});
    return recorded;
}

// A step acts on one entry, with the single-entry operations, or on a run of entries.
enum class StepKind { Entry, Run };

void registerTakeOut(UndoManager& undoManager, const KWTDataEntryPtr& node, InsertedEntries entries, TRVRange range,
                     StepKind kind, const OpenTrees& openTrees);
void registerPutBack(UndoManager& undoManager, const KWTDataEntryPtr& node, RemovedEntries entries,
                     qsizetype location, StepKind kind, const OpenTrees& openTrees);

// The plain removals: the range's or the entry's opposite registered, then the tree changed.
void removeRange(UndoManager& undoManager, const KWTDataEntryPtr& node, TRVRange range, const OpenTrees& openTrees)
{
    registerPutBack(undoManager, node, stepEntriesOf<RemovedEntries>(node->objectsInRange(range)), range.location, StepKind::Run,
                    openTrees);
    node->removeObjectsInRange(range);
}

void removeOne(UndoManager& undoManager, const KWTDataEntryPtr& node, RemovedEntry entry, const OpenTrees& openTrees)
{
    const qsizetype index = node->indexOfObject(entry.entry.get());
    const KWTDataEntryPtr removed = entry.entry;
    registerPutBack(undoManager, node, {std::move(entry)}, index, StepKind::Entry, openTrees);
    node->removeObject(removed);
}

// The opposite of an insertion: those of its entries that may go are taken out, by the run's range
// where the very entries all still sit there, else one by one. An entry that no longer exists lies
// in no open tree.
void takeOutInsertedEntrys(UndoManager& undoManager, const WeakEntry& weakNode, const InsertedEntries& entries,
                           TRVRange range, StepKind kind, const OpenTrees& openTrees)
{
    const KWTDataEntryPtr node = weakNode.lock();
    if (!isOpen(node, openTrees))
        return;
    KWTDataEntryList inserted;
    for (const InsertedEntry& entry : entries)
        inserted.push_back(entry.entry.lock());
    // A run still in place is found in one pass, not by a search of the node for each entry.
    const bool sitsAsRun = kind == StepKind::Run && range.location + range.length <= node->objectCount()
        && node->objectsInRange(range) == inserted;
    RemovedEntries taken;
    for (size_t index = 0; index < entries.size(); ++index) {
        const KWTDataEntryPtr& entry = inserted[index];
        if (entry && (sitsAsRun || holds(*node, *entry)) && holdsOnly(*entry, entries[index].held))
            taken.push_back({entry, heldEntriesOf(*entry)});
    }
    if (taken.empty())
        return;
    if (sitsAsRun && taken.size() == entries.size()) {
        removeRange(undoManager, node, range, openTrees);
        return;
    }
    for (RemovedEntry& entry : taken)
        removeOne(undoManager, node, std::move(entry), openTrees);
}

// The opposite of a removal: those of its entries that may go back, as one run from the old
// location (the node's end where the node has fewer children now).
void putBackRemovedEntrys(UndoManager& undoManager, const WeakEntry& weakNode, const RemovedEntries& entries,
                          qsizetype location, StepKind kind, const OpenTrees& openTrees)
{
    const KWTDataEntryPtr node = weakNode.lock();
    if (!isOpen(node, openTrees))
        return;
    InsertedEntries returning;
    KWTDataEntryList run;
    for (const RemovedEntry& entry : entries) {
        if (!isHeldByANode(*entry.entry) && !node->isDescendantOfNode(entry.entry.get())) {
            // Taken out again only while it holds no more than when it was removed.
            returning.push_back({entry.entry, entry.held});
            run.push_back(entry.entry);
        }
    }
    if (run.empty())
        return;
    location = std::min(location, node->objectCount());
    registerTakeOut(undoManager, node, std::move(returning), {location, qsizetype(run.size())}, kind, openTrees);
    if (kind == StepKind::Entry)
        node->insertObjectAtIndex(run.front(), location);
    else
        node->insertObjectsAtIndex(run, location);
}

void registerTakeOut(UndoManager& undoManager, const KWTDataEntryPtr& node, InsertedEntries entries, TRVRange range,
                     StepKind kind, const OpenTrees& openTrees)
{
    registerOpposite(undoManager,
                     [&undoManager, weakNode = WeakEntry(node), entries = std::move(entries), range, kind, openTrees] {
                         takeOutInsertedEntrys(undoManager, weakNode, entries, range, kind, openTrees);
                     });
}

void registerPutBack(UndoManager& undoManager, const KWTDataEntryPtr& node, RemovedEntries entries,
                     qsizetype location, StepKind kind, const OpenTrees& openTrees)
{
    registerOpposite(undoManager,
                     [&undoManager, weakNode = WeakEntry(node), entries = std::move(entries), location, kind, openTrees] {
                         putBackRemovedEntrys(undoManager, weakNode, entries, location, kind, openTrees);
                     });
}

// One entry of a move with the node at its other end: for the undo the node it was taken out of
// and its index there, for the redo the node it went back into. Whether the move brought it from
// another tree decides where it may go back while its document throws its changes away. The step
// finds the entry only in the node at one end or the other, which holds it while it lies in an
// open tree, so the step holds it weakly.
struct MovedEntry
{
    WeakEntry entry;
    WeakEntry otherNode;
    qsizetype otherIndex = 0;
    bool isFromAnotherTree = false;
};

// A move as its undo or redo finds it: the node of the drop, where the run starts in it, and the
// entries in run order.
struct Move
{
    WeakEntry node;
    qsizetype location = 0;
    std::vector<MovedEntry> entries;
    OpenTrees openTrees;
};

// An entry of a move that its undo or redo has found may go, with the node at its other end and
// its index there.
struct DecidedEntry
{
    KWTDataEntryPtr entry;
    KWTDataEntryPtr otherNode;
    qsizetype otherIndex = 0;
    bool isFromAnotherTree = false;
};

void registerMoveBack(UndoManager& undoManager, Move move);
void registerMoveAgain(UndoManager& undoManager, Move move);

// The ways back that pass through trees thrown away. When a document throwing its changes away
// undoes a move whose entry has gone on into another open tree, the entry stays there, and where
// the undo would have put it is kept here, under the entry and the node it was to leave. A later
// undo of the move that took it on, finding its own way back closed, follows these instead, so
// that the entry passes back through any number of documents that threw their changes away.
// Weak throughout, compared by owner: a way still matches once its node has gone, and keeps nothing
// alive. Shared by every document's steps, which all run on the main thread.
struct WayBack
{
    WeakEntry node;
    qsizetype index = 0;
};

class WaysBack
{
public:
    static WaysBack& shared()
    {
        static WaysBack ways;
        return ways;
    }

    void note(const KWTDataEntryPtr& entry, const WeakEntry& leftNode, WayBack way)
    {
        m_ways[{entry, leftNode}] = std::move(way);
        // Ways of entries that no longer exist can never be asked for again.
        if (m_ways.size() >= 2 * m_sizeAfterSweep) {
            std::erase_if(m_ways, [](const auto& way) { return way.first.entry.expired(); });
            m_sizeAfterSweep = std::max<size_t>(m_ways.size(), 64);
        }
    }

    // Where the ways noted for the entry lead from the node, followed until one ends in an open
    // tree (a return into another one counts too: the entry came from there); none where they end
    // elsewhere, come round to a node met before, or lead into the entry itself.
    std::optional<WayBack> follow(const KWTDataEntryPtr& entry, const WeakEntry& from, const OpenTrees& openTrees) const
    {
        std::vector<WeakEntry> met{from};
        const auto isMet = [&met](const WeakEntry& node) {
            return std::any_of(met.begin(), met.end(), [&node](const WeakEntry& metNode) { return isSameOwner(metNode, node); });
        };
        for (;;) {
            const auto way = m_ways.find({entry, met.back()});
            if (way == m_ways.end() || isMet(way->second.node))
                return std::nullopt;
            met.push_back(way->second.node);
            if (const KWTDataEntryPtr node = way->second.node.lock()) {
                const TreeAccess access = accessToNode(*node, openTrees);
                if (access == TreeAccess::Open || access == TreeAccess::ReturnsOnly) {
                    if (node->isDescendantOfNode(entry.get()))
                        return std::nullopt;
                    return way->second;
                }
            }
        }
    }

private:
    struct Key
    {
        WeakEntry entry;
        WeakEntry leftNode;
    };
    struct KeyLess
    {
        bool operator()(const Key& a, const Key& b) const
        {
            return isSameOwner(a.entry, b.entry) ? a.leftNode.owner_before(b.leftNode) : a.entry.owner_before(b.entry);
        }
    };
    // Weak references compared by what they refer to, also once it has gone.
    static bool isSameOwner(const WeakEntry& a, const WeakEntry& b) { return !a.owner_before(b) && !b.owner_before(a); }

    std::map<Key, WayBack, KeyLess> m_ways;
    size_t m_sizeAfterSweep = 64;
};

// The run taken out of the node: by its range where it sits there whole, else entry by entry.
void takeRunOutOfNode(const KWTDataEntryPtr& node, const KWTDataEntryList& run, qsizetype location)
{
    const TRVRange range{location, qsizetype(run.size())};
    if (range.location + range.length <= node->objectCount() && node->objectsInRange(range) == run) {
        node->removeObjectsInRange(range);
        return;
    }
    for (const KWTDataEntryPtr& entry : run)
        node->removeObject(entry);
}

// Where the entry goes back among the node's children that it came after before.
qsizetype indexAmongChildrenBefore(const KWTDataEntryList& childrenBefore, const KWTDataEntry& node,
                                   const KWTDataEntry& entry)
{
    qsizetype index = 0;
    for (const KWTDataEntryPtr& child : childrenBefore) {
        if (child.get() == &entry)
            break;
        if (holds(node, *child))
            ++index;
    }
    return std::min(index, node.objectCount());
}

// Where the undo of a move puts an entry that the drop node still holds: its old node, when that
// lies in an open document's tree (while the document throws its changes away, in another one
// only if the entry came from there); when the old node has gone or its tree is closed or thrown
// away, where the ways noted for it lead. None where the entry stays in the node.
std::optional<DecidedEntry> wayBackOf(const KWTDataEntryPtr& entry, const MovedEntry& moved, const OpenTrees& openTrees)
{
    const KWTDataEntryPtr oldNode = moved.otherNode.lock();
    const TreeAccess access = oldNode ? accessToNode(*oldNode, openTrees) : TreeAccess::Closed;
    std::optional<WayBack> way;
    if (access == TreeAccess::Open || (access == TreeAccess::ReturnsOnly && moved.isFromAnotherTree))
        way = WayBack{oldNode, moved.otherIndex};
    else if (access != TreeAccess::ReturnsOnly)
        way = WaysBack::shared().follow(entry, moved.otherNode, openTrees);
    const KWTDataEntryPtr node = way ? way->node.lock() : nullptr;
    if (!node || node->isDescendantOfNode(entry.get()))
        return std::nullopt;
    return DecidedEntry{entry, node, way->index, moved.isFromAnotherTree};
}

// The undo of a move. The entries that may go back leave the node as the run they were inserted
// as and go back one by one, last first, so that a group regains its old order. Deciding them all
// before any goes can still find an old node inside its entry when it comes to it (two entries
// whose old nodes have moved into each other): that entry stays in the node.
void moveBack(UndoManager& undoManager, const Move& move)
{
    const KWTDataEntryPtr node = move.node.lock();
    if (!isOpen(node, move.openTrees))
        return;
    std::vector<DecidedEntry> returning;
    KWTDataEntryList run;
    for (const MovedEntry& moved : move.entries) {
        const KWTDataEntryPtr entry = moved.entry.lock();
        if (!entry)
            continue;
        if (!holds(*node, *entry)) {
            // Gone on into another open tree while this document throws its changes away: the
            // entry stays there, and its way back passes on to the move that took it there.
            if (accessToNode(*entry, move.openTrees) == TreeAccess::ReturnsOnly)
                WaysBack::shared().note(entry, move.node, {moved.otherNode, moved.otherIndex});
            continue;
        }
        if (std::optional<DecidedEntry> decided = wayBackOf(entry, moved, move.openTrees)) {
            returning.push_back(std::move(*decided));
            run.push_back(entry);
        }
    }
    if (returning.empty())
        return;
    const KWTDataEntryList childrenBefore = node->subObjects();
    takeRunOutOfNode(node, run, move.location);
    Move again{node, move.location, {}, move.openTrees};
    for (auto entry = returning.rbegin(); entry != returning.rend(); ++entry) {
        if (entry->otherNode->isDescendantOfNode(entry->entry.get())) {
            node->insertObjectAtIndex(entry->entry, indexAmongChildrenBefore(childrenBefore, *node, *entry->entry));
            continue;
        }
        entry->otherNode->insertObjectAtIndex(entry->entry, std::min(entry->otherIndex, entry->otherNode->objectCount()));
        again.entries.insert(again.entries.begin(), {entry->entry, entry->otherNode, 0, entry->isFromAnotherTree});
    }
    if (!again.entries.empty())
        registerMoveAgain(undoManager, std::move(again));
}

// The redo of a move: every entry is decided where the undo left them all, then those that may go
// are taken out where the undo put them, in run order, and inserted into the node as one run again.
// None of them lies above the node, so taking the others out moves none of them.
void moveAgain(UndoManager& undoManager, const Move& move)
{
    const KWTDataEntryPtr node = move.node.lock();
    if (!isOpen(node, move.openTrees))
        return;
    std::vector<DecidedEntry> going;
    for (const MovedEntry& moved : move.entries) {
        const KWTDataEntryPtr entry = moved.entry.lock();
        const KWTDataEntryPtr from = moved.otherNode.lock();
        if (entry && from && holds(*from, *entry) && isOpen(from, move.openTrees)
            && !node->isDescendantOfNode(entry.get()))
            going.push_back({entry, from, 0, moved.isFromAnotherTree});
    }
    if (going.empty())
        return;
    Move back{node, 0, {}, move.openTrees};
    KWTDataEntryList run;
    for (const DecidedEntry& entry : going) {
        // Counted after the entries before it in the run left, as the undo puts them back last first.
        const qsizetype index = entry.otherNode->indexOfObject(entry.entry.get());
        entry.otherNode->removeObject(entry.entry);
        back.entries.push_back({entry.entry, entry.otherNode, index, entry.isFromAnotherTree});
        run.push_back(entry.entry);
    }
    back.location = std::min(move.location, node->objectCount());
    node->insertObjectsAtIndex(run, back.location);
    registerMoveBack(undoManager, std::move(back));
}

void registerMoveBack(UndoManager& undoManager, Move move)
{
    registerOpposite(undoManager, [&undoManager, move = std::move(move)] { moveBack(undoManager, move); });
}

void registerMoveAgain(UndoManager& undoManager, Move move)
{
    registerOpposite(undoManager, [&undoManager, move = std::move(move)] { moveAgain(undoManager, move); });
}

} // namespace

TreeAccess accessToNode(const KWTDataEntry& node, const OpenTrees& openTrees)
{
    const KWTDataEntry* current = &node;
    KWTDataEntryPtr ancestor;
    while (KWTDataEntryPtr parent = current->parent()) {
        if (!holds(*parent, *current))
            return TreeAccess::Closed;
        ancestor = std::move(parent);
        current = ancestor.get();
    }
    return openTrees ? openTrees(*current) : TreeAccess::Closed;
}

void dataEntryMoveEntrysToIndex(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryList& entries,
                                qsizetype index, const OpenTrees& openTrees)
{
    // Which tree each entry comes from, before any of them leaves its place.
    const KWTDataEntry* dropTree = node->rootObject();
    std::vector<bool> isFromAnotherTree;
    for (const KWTDataEntryPtr& entry : entries)
        isFromAnotherTree.push_back(entry->rootObject() != dropTree);
    Move move{node, 0, {}, openTrees};
    KWTDataEntryList run;
    for (size_t entryIndex = 0; entryIndex < entries.size(); ++entryIndex) {
        const KWTDataEntryPtr& entry = entries[entryIndex];
        const KWTDataEntryPtr parent = entry->parent();
        const qsizetype from = parent ? parent->indexOfObject(entry.get()) : -1;
        if (from < 0 || node->isDescendantOfNode(entry.get()))
            continue;
        if (parent == node && from < index)
            --index;
        parent->removeObject(entry);
        move.entries.push_back({entry, parent, from, isFromAnotherTree[entryIndex]});
        run.push_back(entry);
    }
    if (run.empty())
        return;
    move.location = std::clamp(index, qsizetype(0), node->objectCount());
    node->insertObjectsAtIndex(run, move.location);
    registerMoveBack(undoManager, std::move(move));
}

void dataEntryAddEntry(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryPtr& entry,
                       const OpenTrees& openTrees)
{
    registerTakeOut(undoManager, node, stepEntriesOf<InsertedEntries>({entry}), {node->objectCount(), 1}, StepKind::Entry, openTrees);
    node->addObject(entry);
}

void dataEntryAddEntrys(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryList& entries,
                        const OpenTrees& openTrees)
{
    dataEntryInsertEntrysAtIndex(undoManager, node, entries, node->objectCount(), openTrees);
}

void dataEntryInsertEntryAtIndex(UndoManager& undoManager, const KWTDataEntryPtr& node,
                                 const KWTDataEntryPtr& entry, qsizetype index, const OpenTrees& openTrees)
{
    registerTakeOut(undoManager, node, stepEntriesOf<InsertedEntries>({entry}), {index, 1}, StepKind::Entry, openTrees);
    node->insertObjectAtIndex(entry, index);
}

void dataEntryInsertEntrysAtIndex(UndoManager& undoManager, const KWTDataEntryPtr& node,
                                  const KWTDataEntryList& entries, qsizetype index, const OpenTrees& openTrees)
{
    registerTakeOut(undoManager, node, stepEntriesOf<InsertedEntries>(entries), {index, qsizetype(entries.size())}, StepKind::Run,
                    openTrees);
    node->insertObjectsAtIndex(entries, index);
}

void dataEntryRemoveEntry(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryPtr& entry,
                          const OpenTrees& openTrees)
{
    if (node->indexOfObject(entry.get()) >= 0)
        removeOne(undoManager, node, {entry, heldEntriesOf(*entry)}, openTrees);
    else
        node->removeObject(entry);
}

void dataEntryRemoveEntrysInRange(UndoManager& undoManager, const KWTDataEntryPtr& node, TRVRange range,
                                  const OpenTrees& openTrees)
{
    removeRange(undoManager, node, range, openTrees);
}

} // namespace KWTDataEntryUndoables
