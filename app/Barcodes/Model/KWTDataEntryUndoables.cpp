#include "Barcodes/Model/KWTDataEntryUndoables.h"

#include "UndoManager/UndoManager.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// A move as its entries note it: the step that last put them where they are. Its undo notes each
// of its entries as undone, and where it left one elsewhere, the way back it would have taken. A move
// also carries what the entries it moves hold: each entry inside them that an earlier move had put
// where it is notes, in that earlier move, that this one carried it there. A move lives while an
// entry notes it or a step names it (as the place one of its entries came from), and what it noted
// with it; what its undo has undone lives on while an earlier move notes it as a carrier. All of it
// runs on the main thread.
class KWTDataEntryPlacement
{
public:
    struct WayBack
    {
        std::weak_ptr<KWTDataEntry> node;
        qsizetype index = 0;
        // What had put the entry into that node: the way goes on from there while that move has
        // itself been undone and no move that carried the entry there stands. Always an older
        // move, so a way ends.
        std::shared_ptr<KWTDataEntryPlacement> placement;
    };

    // The move's undo has undone it for the entry, which goes on from here along the way.
    void noteWayBack(quint64 entry, WayBack way)
    {
        m_undone->insert(entry);
        m_waysBack.insert_or_assign(entry, std::move(way));
    }
    void forgetWayBack(quint64 entry) { m_waysBack.erase(entry); }
    void noteCarried(quint64 entry, const KWTDataEntryPlacement& carrier, quint64 group)
    {
        m_carriers[entry].push_back({carrier.m_undone, group});
    }
    // Where the entry goes on from the place this move put it: none while the move stands, or a
    // move that carried the entry from there inside a group stands (the entry is where that one
    // put the group).
    const WayBack* wayOnFrom(quint64 entry) const
    {
        const auto way = m_waysBack.find(entry);
        if (way == m_waysBack.end())
            return nullptr;
        if (const auto carriers = m_carriers.find(entry); carriers != m_carriers.end())
            for (const auto& [undone, group] : carriers->second)
                if (!undone->contains(group))
                    return nullptr;
        return &way->second;
    }

private:
    // What a later move carried the entry with: what that move's undo has undone (kept apart from
    // the move, so that no move keeps a later one alive and none outlives its use), and the group.
    using Undone = std::unordered_set<quint64>;
    struct Carrier
    {
        std::shared_ptr<const Undone> undone;
        quint64 group = 0;
    };
    std::shared_ptr<Undone> m_undone = std::make_shared<Undone>();
    std::unordered_map<quint64, WayBack> m_waysBack;
    std::unordered_map<quint64, std::vector<Carrier>> m_carriers;
};

namespace KWTDataEntryUndoables {

namespace {

using WeakEntry = std::weak_ptr<KWTDataEntry>;
using PlacementPtr = std::shared_ptr<KWTDataEntryPlacement>;
using WayBack = KWTDataEntryPlacement::WayBack;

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

bool isOpen(TreeAccess access)
{
    return access == TreeAccess::Open || access == TreeAccess::ThrowingAway;
}

// Whether entries may go into a tree: an open one, or while this document throws its changes
// away, another open document's.
bool isReceiving(TreeAccess access)
{
    return isOpen(access) || access == TreeAccess::ReturnsOnly;
}

bool isOpen(const KWTDataEntryPtr& node, const OpenTrees& openTrees)
{
    return node && isOpen(accessToNode(*node, openTrees));
}

// Weak references compared by what they refer to, also once it has gone.
bool isSameNode(const WeakEntry& a, const WeakEntry& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

// The node's children that have the numbers, in the numbers' order; null for a number that no
// child has. One pass over the node, however many numbers.
KWTDataEntryList childrenNumbered(const KWTDataEntry& node, const std::vector<quint64>& numbers)
{
    KWTDataEntryList found(numbers.size());
    std::unordered_map<quint64, size_t> positions;
    positions.reserve(numbers.size());
    for (size_t position = 0; position < numbers.size(); ++position)
        positions.emplace(numbers[position], position);
    for (const KWTDataEntryPtr& child : node.subObjects())
        if (const auto position = positions.find(child->uniqueNumber()); position != positions.end())
            found[position->second] = child;
    return found;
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
            visit(child);
            nodes.push_back(child.get());
        }
    }
}

HeldEntries heldEntriesOf(const KWTDataEntry& entry)
{
    std::vector<quint64> numbers;
    visitHeldEntries(entry, [&numbers](const KWTDataEntryPtr& child) { numbers.push_back(child->uniqueNumber()); });
    return HeldEntries(std::move(numbers));
}

bool holdsOnly(const KWTDataEntry& entry, const HeldEntries& heldThen)
{
    bool holdsOther = false;
    visitHeldEntries(entry, [&](const KWTDataEntryPtr& child) { holdsOther = holdsOther || !heldThen.contains(child->uniqueNumber()); });
    return !holdsOther;
}

// The move carries what the entry holds: each entry inside it that an earlier move put where it is
// notes the carrier there.
void noteCarriedEntries(const KWTDataEntry& entry, const PlacementPtr& carrier)
{
    visitHeldEntries(entry, [&](const KWTDataEntryPtr& inner) {
        if (const PlacementPtr& placement = inner->placement())
            placement->noteCarried(inner->uniqueNumber(), *carrier, entry.uniqueNumber());
    });
}

// An entry a removal took out of its node, with what it held then. The step is its only holder.
struct RemovedEntry
{
    KWTDataEntryPtr entry;
    HeldEntries held;
};
using RemovedEntries = std::vector<RemovedEntry>;

// An entry an insertion put into its node, with what it held then. The step can take it out again
// only while the node, in an open tree, holds it, so it keeps the entry's number alone: one that has
// gone on into a document that closed goes with that document's tree.
struct InsertedEntry
{
    InsertedEntry(const KWTDataEntryPtr& entry, HeldEntries heldThen)
        : number(entry->uniqueNumber())
        , held(std::move(heldThen))
    {
    }
    quint64 number = 0;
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
// where the very entries all still sit there, else one by one.
void takeOutInsertedEntrys(UndoManager& undoManager, const WeakEntry& weakNode, const InsertedEntries& entries,
                           TRVRange range, StepKind kind, const OpenTrees& openTrees)
{
    const KWTDataEntryPtr node = weakNode.lock();
    if (!isOpen(node, openTrees))
        return;
    std::vector<quint64> numbers;
    for (const InsertedEntry& entry : entries)
        numbers.push_back(entry.number);
    const KWTDataEntryList inserted = childrenNumbered(*node, numbers);
    bool sitsAsRun = kind == StepKind::Run && range.location + range.length <= node->objectCount();
    for (qsizetype index = 0; sitsAsRun && index < range.length; ++index)
        sitsAsRun = node->objectAtIndex(range.location + index) == inserted[size_t(index)];
    RemovedEntries taken;
    for (size_t index = 0; index < entries.size(); ++index) {
        const KWTDataEntryPtr& entry = inserted[index];
        if (entry && holdsOnly(*entry, entries[index].held))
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

// The entries that documents throwing their changes away have put back into other documents'
// trees, kept weakly until the discard is over: a later undo of the same discard may undo a move
// that had carried one there, or had put it where a removal took it from, and then it, or what it
// holds, lies where no standing move put it.
class ReturnedEntries
{
public:
    static ReturnedEntries& shared()
    {
        static ReturnedEntries returned;
        return returned;
    }
    void note(const KWTDataEntryPtr& entry)
    {
        // Those gone meanwhile are dropped when the list is full, before it grows: a discard that
        // gives back many entries notes each at a constant cost.
        if (m_entries.size() == m_entries.capacity())
            std::erase_if(m_entries, [](const WeakEntry& returned) { return returned.expired(); });
        m_entries.push_back(entry);
    }
    KWTDataEntryList take()
    {
        KWTDataEntryList entries;
        for (const WeakEntry& returned : std::exchange(m_entries, {}))
            if (KWTDataEntryPtr entry = returned.lock())
                entries.push_back(std::move(entry));
        return entries;
    }

private:
    std::vector<WeakEntry> m_entries;
};

// The opposite of a removal: those of its entries that may go back, as one run from the old
// location (the node's end where the node has fewer children now). While the document throws its
// changes away, they go back into their node in another document's tree too, as a move's entries do.
void putBackRemovedEntrys(UndoManager& undoManager, const WeakEntry& weakNode, const RemovedEntries& entries,
                          qsizetype location, StepKind kind, const OpenTrees& openTrees)
{
    const KWTDataEntryPtr node = weakNode.lock();
    const TreeAccess access = node ? accessToNode(*node, openTrees) : TreeAccess::Closed;
    if (!isReceiving(access))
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
    if (access == TreeAccess::ReturnsOnly)
        for (const KWTDataEntryPtr& entry : run)
            ReturnedEntries::shared().note(entry);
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

// One entry of a move, by its unique number, with the node at its other end: for the undo the node
// it was taken out of, its index there and what had put it there; for the redo the node it went
// back into.
struct MovedEntry
{
    quint64 number = 0;
    WeakEntry otherNode;
    qsizetype otherIndex = 0;
    PlacementPtr placement;
};

// The entries of a move in run order, kept as runs of consecutive unique numbers that share the
// rest: a selection of thousands of barcodes moved out of one group costs one run, and nothing of
// an entry that went on into a document that closed stays alive.
class MovedEntries
{
public:
    void append(MovedEntry entry)
    {
        if (!m_runs.empty()) {
            Run& last = m_runs.back();
            if (last.first.number + last.count == entry.number && isSameNode(last.first.otherNode, entry.otherNode)
                && last.first.otherIndex == entry.otherIndex && last.first.placement == entry.placement) {
                ++last.count;
                return;
            }
        }
        m_runs.push_back({std::move(entry), 1});
    }
    bool isEmpty() const { return m_runs.empty(); }
    std::vector<MovedEntry> entries() const
    {
        std::vector<MovedEntry> entries;
        for (const Run& run : m_runs)
            for (quint64 offset = 0; offset < run.count; ++offset)
                entries.push_back(
                    {run.first.number + offset, run.first.otherNode, run.first.otherIndex, run.first.placement});
        return entries;
    }

private:
    struct Run
    {
        MovedEntry first;
        quint64 count = 0;
    };
    std::vector<Run> m_runs;
};

// Entries a move put into one node: the run of the drop, and for a redo also each inner entry that
// the undo had sent on its way, back into the group it left.
struct MovePart
{
    WeakEntry node;
    qsizetype location = 0; // where the entries start in the node
    MovedEntries entries;
};

// A move as its undo or redo finds it. An undo's move carries its own placement: what its entries
// note while they lie where the move put them.
struct Move
{
    std::vector<MovePart> parts;
    PlacementPtr placement;
    OpenTrees openTrees;
};

void registerMoveBack(UndoManager& undoManager, Move move);
void registerMoveAgain(UndoManager& undoManager, Move move);

// Where an entry's way back ends: on from each place whose move has been undone without taking the
// entry back, and from which no standing move carried it on, to where that undo would have put it.
WayBack endOfWayBack(quint64 entry, WayBack way)
{
    while (way.placement) {
        const WayBack* next = way.placement->wayOnFrom(entry);
        if (!next)
            break;
        way = *next;
    }
    return way;
}

// The node where the way ends, if the entry may go there: it lies in an open tree (while the
// document throws its changes away, another document's too) and outside the entry.
KWTDataEntryPtr receivingNode(const KWTDataEntry& entry, const WayBack& end, const OpenTrees& openTrees)
{
    KWTDataEntryPtr node = end.node.lock();
    if (!node || node->isDescendantOfNode(&entry))
        return nullptr;
    return isReceiving(accessToNode(*node, openTrees)) ? node : nullptr;
}

// An inner entry sent along its way: the group it left, its index there and the node it went into.
struct SentEntry
{
    KWTDataEntryPtr entry;
    KWTDataEntryPtr group;
    qsizetype index = 0;
    KWTDataEntryPtr into;
};

// Visits every entry below the top, inner ones first, whose placing move has been undone, with the
// group that holds it and the end of its way back.
template <class Visit>
void visitEntriesWithUndonePlacement(const KWTDataEntry& top, const Visit& visit)
{
    // Each entry comes after the group that holds it; backwards, inner ones come first.
    KWTDataEntryList below;
    visitHeldEntries(top, [&below](const KWTDataEntryPtr& entry) { below.push_back(entry); });
    for (auto entry = below.rbegin(); entry != below.rend(); ++entry) {
        const PlacementPtr& placement = (*entry)->placement();
        const WayBack* way = placement ? placement->wayOnFrom((*entry)->uniqueNumber()) : nullptr;
        const KWTDataEntryPtr group = (*entry)->parent();
        if (way && group && holds(*group, **entry) && (*entry)->isDescendantOfNode(&top))
            visit(*entry, group, endOfWayBack((*entry)->uniqueNumber(), *way));
    }
}

// Moves the entry out of its group into the node at the index (clamped).
void moveEntry(const KWTDataEntryPtr& entry, const KWTDataEntryPtr& group, const KWTDataEntryPtr& into, qsizetype index)
{
    group->removeObject(entry);
    into->insertObjectAtIndex(entry, std::min(index, into->objectCount()));
}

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

// An entry of a part that its undo found in the part's node, with the first place of its way back
// and where that way ends.
struct FoundEntry
{
    KWTDataEntryPtr entry;
    size_t position = 0; // in the part's run
    WayBack first;
    WayBack end;
};

// The part of an undo that puts an entry back, noted for its redo.
void noteSentEntry(const SentEntry& sent, std::vector<MovePart>& parts)
{
    MovePart part{sent.group, sent.index, {}};
    part.entries.append({sent.entry->uniqueNumber(), sent.into, 0, nullptr});
    parts.push_back(std::move(part));
}

// Decides the entries inside the entry, inner ones first, that lie where no standing move put them:
// their placing move has been undone and no standing move has carried them on since. Each goes
// along its way where a node may receive it. One whose way ends nowhere open stays where it is, but
// in another document's tree, while documents throw their changes away, it goes with what is
// thrown away rather than stay there as a copy of what a closed document's file holds; so do those
// inside an entry that goes on into another document. The tree thrown away itself receives nothing,
// so what goes on from it goes into another document. Answers those that went on, for a redo to
// put back.
enum class InnerEntries { InTheTree, InAnotherTree, InTheTreeThrownAway };
std::vector<SentEntry> decideInnerEntries(const KWTDataEntry& entry, InnerEntries where, const OpenTrees& openTrees);

// Decides one such entry, which its group holds, with the end of its way back (as above).
std::optional<SentEntry> decideEntry(const KWTDataEntryPtr& entry, const KWTDataEntryPtr& holder, const WayBack& end,
                                     InnerEntries where, const OpenTrees& openTrees)
{
    const KWTDataEntryPtr receiving = receivingNode(*entry, end, openTrees);
    if (!receiving) {
        if (where == InnerEntries::InAnotherTree)
            holder->removeObject(entry);
        return std::nullopt;
    }
    const qsizetype index = holder->indexOfObject(entry.get());
    moveEntry(entry, holder, receiving, end.index);
    entry->setPlacement(end.placement);
    if (where == InnerEntries::InTheTreeThrownAway || accessToNode(*receiving, openTrees) == TreeAccess::ReturnsOnly)
        decideInnerEntries(*entry, InnerEntries::InAnotherTree, openTrees);
    return SentEntry{entry, holder, index, receiving};
}

std::vector<SentEntry> decideInnerEntries(const KWTDataEntry& entry, InnerEntries where, const OpenTrees& openTrees)
{
    std::vector<SentEntry> sent;
    visitEntriesWithUndonePlacement(
        entry, [&](const KWTDataEntryPtr& inner, const KWTDataEntryPtr& holder, const WayBack& end) {
            if (std::optional<SentEntry> decided = decideEntry(inner, holder, end, where, openTrees))
                sent.push_back(std::move(*decided));
        });
    return sent;
}

// The undo of one part of a move. Every entry is decided before any goes: one that the node holds,
// in an open tree, goes back along its way where a node may receive it; any other stays, and the
// move keeps where it would have gone back. While this document throws its changes away, its own
// tree gives up only entries that lie where this move put them, and another document's tree only
// those that, besides, no standing move carried on from the node since; one of these whose way ends
// nowhere open goes with what is thrown away. The entries that go leave the node as the run they
// were inserted as and go back one by one, last first, so that a group regains its old order.
// Deciding them all before any goes can still find an old node inside its entry when it comes to
// it (two entries whose old nodes have moved into each other): that entry stays in the node. A move
// carries what the entries it moved held then, and its undo carries that back; the inner entries
// that lie where no standing move put them are decided (decideInnerEntries) in each entry that goes
// back or stays, and an entry that stays is then decided again, since its way may have led inside
// one of them.
void moveBackPart(const MovePart& part, const Move& move, Move& again)
{
    const std::vector<MovedEntry> moved = part.entries.entries();
    const KWTDataEntryPtr node = part.node.lock();
    const TreeAccess nodeAccess = node ? accessToNode(*node, move.openTrees) : TreeAccess::Closed;
    const bool isAnotherTree = nodeAccess == TreeAccess::ReturnsOnly;
    KWTDataEntryList held(moved.size());
    if (isReceiving(nodeAccess)) {
        std::vector<quint64> numbers;
        for (const MovedEntry& entry : moved)
            numbers.push_back(entry.number);
        held = childrenNumbered(*node, numbers);
    }
    // Every entry's way back is noted before any is decided: a move that carried what one of them
    // holds no longer stands for it.
    for (const MovedEntry& entry : moved)
        move.placement->noteWayBack(entry.number, {entry.otherNode, entry.otherIndex, entry.placement});
    std::vector<FoundEntry> returning;
    std::vector<FoundEntry> staying;
    std::vector<SentEntry> sent;
    for (size_t position = 0; position < moved.size(); ++position) {
        const WayBack first{moved[position].otherNode, moved[position].otherIndex, moved[position].placement};
        if (!held[position])
            continue;
        if (nodeAccess == TreeAccess::ThrowingAway && held[position]->placement() != move.placement)
            continue;
        if (isAnotherTree
            && (held[position]->placement() != move.placement || !move.placement->wayOnFrom(moved[position].number))) {
            // Put there by a later move, a save, or carried on by a standing move: the entry stays,
            // and what it holds is decided anew.
            for (const SentEntry& inner :
                 decideInnerEntries(*held[position], InnerEntries::InAnotherTree, move.openTrees))
                sent.push_back(inner);
            continue;
        }
        FoundEntry found{held[position], position, first, endOfWayBack(moved[position].number, first)};
        if (receivingNode(*found.entry, found.end, move.openTrees)) {
            returning.push_back(std::move(found));
        } else if (isAnotherTree) {
            decideInnerEntries(*found.entry, InnerEntries::InAnotherTree, move.openTrees);
            node->removeObject(found.entry);
        } else {
            staying.push_back(std::move(found));
        }
    }
    std::vector<std::optional<MovedEntry>> goneBack(moved.size());
    for (const FoundEntry& entry : returning) {
        const KWTDataEntryPtr into = entry.end.node.lock();
        const bool isIntoAnotherTree = accessToNode(*into, move.openTrees) == TreeAccess::ReturnsOnly;
        for (const SentEntry& inner :
             decideInnerEntries(*entry.entry, isIntoAnotherTree ? InnerEntries::InAnotherTree : InnerEntries::InTheTree,
                                move.openTrees))
            sent.push_back(inner);
    }
    if (!returning.empty()) {
        const KWTDataEntryList childrenBefore = node->subObjects();
        KWTDataEntryList run;
        for (const FoundEntry& entry : returning)
            run.push_back(entry.entry);
        takeRunOutOfNode(node, run, part.location);
        for (auto entry = returning.rbegin(); entry != returning.rend(); ++entry) {
            const KWTDataEntryPtr into = entry->end.node.lock();
            if (!into || into->isDescendantOfNode(entry->entry.get())) {
                node->insertObjectAtIndex(entry->entry, indexAmongChildrenBefore(childrenBefore, *node, *entry->entry));
                staying.push_back(*entry);
                continue;
            }
            into->insertObjectAtIndex(entry->entry, std::min(entry->end.index, into->objectCount()));
            entry->entry->setPlacement(entry->end.placement);
            move.placement->forgetWayBack(entry->entry->uniqueNumber());
            goneBack[entry->position] = MovedEntry{entry->entry->uniqueNumber(), into, 0, nullptr};
            if (accessToNode(*into, move.openTrees) == TreeAccess::ReturnsOnly)
                ReturnedEntries::shared().note(entry->entry);
        }
    }
    for (const FoundEntry& entry : staying)
        for (const SentEntry& inner : decideInnerEntries(*entry.entry, InnerEntries::InTheTree, move.openTrees))
            sent.push_back(inner);
    for (const FoundEntry& entry : staying) {
        const KWTDataEntryPtr into = receivingNode(*entry.entry, entry.end, move.openTrees);
        if (!into || !holds(*node, *entry.entry))
            continue;
        node->removeObject(entry.entry);
        into->insertObjectAtIndex(entry.entry, std::min(entry.end.index, into->objectCount()));
        entry.entry->setPlacement(entry.end.placement);
        move.placement->forgetWayBack(entry.entry->uniqueNumber());
        goneBack[entry.position] = MovedEntry{entry.entry->uniqueNumber(), into, 0, nullptr};
    }
    MovePart redo{part.node, part.location, {}};
    for (std::optional<MovedEntry>& entry : goneBack)
        if (entry)
            redo.entries.append(std::move(*entry));
    if (!redo.entries.isEmpty())
        again.parts.push_back(std::move(redo));
    for (const SentEntry& inner : sent)
        noteSentEntry(inner, again.parts);
}

void moveBack(UndoManager& undoManager, const Move& move)
{
    Move again{{}, nullptr, move.openTrees};
    for (const MovePart& part : move.parts)
        moveBackPart(part, move, again);
    if (!again.parts.empty())
        registerMoveAgain(undoManager, std::move(again));
}

// Takes the entry out of the node it is in, at the index, for a move whose placement it takes: the
// part notes where it came from and what had put it there.
void takeOutForMove(const KWTDataEntryPtr& entry, const KWTDataEntryPtr& from, qsizetype index,
                    const PlacementPtr& placement, MovePart& part, KWTDataEntryList& run)
{
    from->removeObject(entry);
    part.entries.append({entry->uniqueNumber(), from, index, entry->placement()});
    entry->setPlacement(placement);
    noteCarriedEntries(*entry, placement);
    run.push_back(entry);
}

// Inserts what a move took out into the part's node as one run at the location; the move keeps the
// part unless it moved nothing.
void insertRunOfMove(const KWTDataEntryList& run, qsizetype location, MovePart part, Move& move)
{
    if (run.empty())
        return;
    part.location = location;
    part.node.lock()->insertObjectsAtIndex(run, location);
    move.parts.push_back(std::move(part));
}

// The redo of one part: every entry is decided where the undo left them all, then those that may go
// are taken out where the undo put them, in run order, and inserted into the node as one run again.
// None of them lies above the node, so taking the others out moves none of them.
void moveAgainPart(const MovePart& part, Move& back)
{
    const KWTDataEntryPtr node = part.node.lock();
    if (!isOpen(node, back.openTrees))
        return;
    const std::vector<MovedEntry> moved = part.entries.entries();
    // Each node the undo put entries into is searched once for all of them.
    std::vector<std::pair<KWTDataEntryPtr, std::vector<size_t>>> positionsByNode;
    for (size_t position = 0; position < moved.size(); ++position) {
        const KWTDataEntryPtr from = moved[position].otherNode.lock();
        if (!isOpen(from, back.openTrees))
            continue;
        const auto same = std::find_if(positionsByNode.begin(), positionsByNode.end(),
                                       [&from](const auto& byNode) { return byNode.first == from; });
        if (same == positionsByNode.end())
            positionsByNode.push_back({from, {position}});
        else
            same->second.push_back(position);
    }
    std::vector<std::pair<KWTDataEntryPtr, KWTDataEntryPtr>> going(moved.size()); // the entry and where it is
    for (const auto& [from, positions] : positionsByNode) {
        std::vector<quint64> numbers;
        for (const size_t position : positions)
            numbers.push_back(moved[position].number);
        const KWTDataEntryList found = childrenNumbered(*from, numbers);
        for (size_t index = 0; index < positions.size(); ++index)
            if (found[index] && !node->isDescendantOfNode(found[index].get()))
                going[positions[index]] = {found[index], from};
    }
    MovePart backPart{node, 0, {}};
    KWTDataEntryList run;
    for (const auto& [entry, from] : going) {
        if (!entry)
            continue;
        // Counted after the entries before it in the run left, as the undo puts them back last first.
        takeOutForMove(entry, from, from->indexOfObject(entry.get()), back.placement, backPart, run);
    }
    insertRunOfMove(run, std::min(part.location, node->objectCount()), std::move(backPart), back);
}

void moveAgain(UndoManager& undoManager, const Move& move)
{
    Move back{{}, std::make_shared<KWTDataEntryPlacement>(), move.openTrees};
    for (const MovePart& part : move.parts)
        moveAgainPart(part, back);
    if (!back.parts.empty())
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
    Move move{{}, std::make_shared<KWTDataEntryPlacement>(), openTrees};
    MovePart part{node, 0, {}};
    KWTDataEntryList run;
    for (const KWTDataEntryPtr& entry : entries) {
        const KWTDataEntryPtr parent = entry->parent();
        const qsizetype from = parent ? parent->indexOfObject(entry.get()) : -1;
        if (from < 0 || node->isDescendantOfNode(entry.get()))
            continue;
        if (parent == node && from < index)
            --index;
        takeOutForMove(entry, parent, from, move.placement, part, run);
    }
    insertRunOfMove(run, std::clamp(index, qsizetype(0), node->objectCount()), std::move(part), move);
    if (!move.parts.empty())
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

void noteSavedTree(const KWTDataEntry& root)
{
    std::vector<const KWTDataEntry*> nodes{&root};
    while (!nodes.empty()) {
        const KWTDataEntry* node = nodes.back();
        nodes.pop_back();
        for (const KWTDataEntryPtr& child : node->subObjects()) {
            child->setPlacement(nullptr);
            nodes.push_back(child.get());
        }
    }
}

void giveBackEntriesOfThrownAwayTree(const KWTDataEntry& root, const OpenTrees& openTrees)
{
    decideInnerEntries(root, InnerEntries::InTheTreeThrownAway, openTrees);
    // What the discard put back into other documents is decided again, with all it holds, now that
    // all its steps are undone.
    for (const KWTDataEntryPtr& entry : ReturnedEntries::shared().take()) {
        // The walk up finds an entry that its parent does not hold in no tree.
        const KWTDataEntryPtr holder = entry->parent();
        if (!holder || !isReceiving(accessToNode(*entry, openTrees)))
            continue;
        decideInnerEntries(*entry, InnerEntries::InAnotherTree, openTrees);
        const PlacementPtr& placement = entry->placement();
        if (const WayBack* way = placement ? placement->wayOnFrom(entry->uniqueNumber()) : nullptr)
            decideEntry(entry, holder, endOfWayBack(entry->uniqueNumber(), *way), InnerEntries::InAnotherTree, openTrees);
    }
}

} // namespace KWTDataEntryUndoables
