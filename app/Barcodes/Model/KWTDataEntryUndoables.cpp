#include "Barcodes/Model/KWTDataEntryUndoables.h"

#include "UndoManager/UndoManager.h"

#include <algorithm>
#include <vector>

namespace KWTDataEntryUndoables {

namespace {

// The step an undo registers carries the name of the step being undone, the step a redo registers
// the name of the step being redone, so the menu shows the same name throughout.
void nameStep(UndoManager& undoManager)
{
    undoManager.setActionName(undoManager.isUndoing() ? undoManager.undoActionName() : undoManager.redoActionName());
}

// Whether some node holds the entry now. A removal leaves the entry's parent link in place, and an
// insertion sets it, so only the node that link names can hold it; a node outside any tree (a
// removed group) holds its members all the same.
bool isHeldByANode(const KWTDataEntry& entry)
{
    const KWTDataEntryPtr parent = entry.parent();
    return parent && parent->indexOfObject(&entry) >= 0;
}

// Whether a removed entry may go back into the node: no node holds it, and the node is not the
// entry or inside it (the node may have moved into it since, in another document's history).
bool mayPutBackInto(const KWTDataEntryPtr& node, const KWTDataEntry& entry)
{
    return !isHeldByANode(entry) && !node->isDescendantOfNode(&entry);
}

// The opposite of a single insertion: the entry taken out of the node while the node holds it.
void takeOutInsertedEntry(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryPtr& entry)
{
    if (node->indexOfObject(entry.get()) >= 0)
        dataEntryRemoveEntry(undoManager, node, entry);
}

// The opposite of an insertion of a run: the run's range removed where the very entries still sit
// there, else each of them that the node still holds.
void takeOutInsertedEntrys(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryList& entries,
                           TRVRange range)
{
    if (range.location + range.length <= node->objectCount() && node->objectsInRange(range) == entries) {
        dataEntryRemoveEntrysInRange(undoManager, node, range);
        return;
    }
    for (const KWTDataEntryPtr& entry : entries)
        takeOutInsertedEntry(undoManager, node, entry);
}

// The opposite of a single removal: the entry back at its old index (the node's end where the node
// has fewer children now) while it may go back.
void putBackRemovedEntry(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryPtr& entry,
                         qsizetype index)
{
    if (mayPutBackInto(node, *entry))
        dataEntryInsertEntryAtIndex(undoManager, node, entry, std::min(index, node->objectCount()));
}

// The opposite of a removal of a range: those of its entries that may go back, as one run from the
// range's start (the node's end where the node has fewer children now).
void putBackRemovedEntrys(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryList& entries,
                          qsizetype location)
{
    KWTDataEntryList returning;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(returning),
                 [&node](const KWTDataEntryPtr& entry) { return mayPutBackInto(node, *entry); });
    if (!returning.empty())
        dataEntryInsertEntrysAtIndex(undoManager, node, returning, std::min(location, node->objectCount()));
}

bool holds(const KWTDataEntry& node, const KWTDataEntry& entry)
{
    return node.indexOfObject(&entry) >= 0;
}

// One entry of a move with the node at its other end: for the undo the node it was taken out of
// and its index there, for the redo the node it went back into.
struct MovedEntry
{
    KWTDataEntryPtr entry;
    KWTDataEntryPtr otherNode;
    qsizetype otherIndex = 0;
};

// A move as its undo or redo finds it: the node of the drop, where the run starts in it, and the
// entries in run order.
struct Move
{
    KWTDataEntryPtr node;
    qsizetype location = 0;
    std::vector<MovedEntry> entries;
    IsOpenTree isOpenTree;
};

void registerMoveBack(UndoManager& undoManager, Move move);
void registerMoveAgain(UndoManager& undoManager, Move move);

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

// The undo of a move. The entries that may go back leave the node as the run they were inserted
// as and go back one by one, last first, so that a group regains its old order. Deciding them all
// before any goes can still find an old node inside its entry when it comes to it (two entries
// whose old nodes have moved into each other): that entry stays in the node.
void moveBack(UndoManager& undoManager, const Move& move)
{
    const bool nodeIsOpen = liesInOpenTree(*move.node, move.isOpenTree);
    std::vector<const MovedEntry*> returning;
    KWTDataEntryList run;
    for (const MovedEntry& moved : move.entries) {
        if (nodeIsOpen && holds(*move.node, *moved.entry) && liesInOpenTree(*moved.otherNode, move.isOpenTree)
            && !moved.otherNode->isDescendantOfNode(moved.entry.get())) {
            returning.push_back(&moved);
            run.push_back(moved.entry);
        }
    }
    if (returning.empty())
        return;
    const KWTDataEntryList childrenBefore = move.node->subObjects();
    takeRunOutOfNode(move.node, run, move.location);
    Move again{move.node, move.location, {}, move.isOpenTree};
    for (auto moved = returning.rbegin(); moved != returning.rend(); ++moved) {
        const MovedEntry& entry = **moved;
        if (entry.otherNode->isDescendantOfNode(entry.entry.get())) {
            move.node->insertObjectAtIndex(entry.entry,
                                           indexAmongChildrenBefore(childrenBefore, *move.node, *entry.entry));
            continue;
        }
        entry.otherNode->insertObjectAtIndex(entry.entry, std::min(entry.otherIndex, entry.otherNode->objectCount()));
        again.entries.insert(again.entries.begin(), {entry.entry, entry.otherNode, 0});
    }
    if (!again.entries.empty())
        registerMoveAgain(undoManager, std::move(again));
}

// The redo of a move: the entries that may go are taken out where the undo put them, in run
// order, and inserted into the node as one run again.
void moveAgain(UndoManager& undoManager, const Move& move)
{
    if (!liesInOpenTree(*move.node, move.isOpenTree))
        return;
    Move back{move.node, 0, {}, move.isOpenTree};
    KWTDataEntryList run;
    for (const MovedEntry& moved : move.entries) {
        const qsizetype index = moved.otherNode->indexOfObject(moved.entry.get());
        if (index < 0 || !liesInOpenTree(*moved.otherNode, move.isOpenTree)
            || move.node->isDescendantOfNode(moved.entry.get()))
            continue;
        moved.otherNode->removeObject(moved.entry);
        back.entries.push_back({moved.entry, moved.otherNode, index});
        run.push_back(moved.entry);
    }
    if (run.empty())
        return;
    back.location = std::min(move.location, move.node->objectCount());
    move.node->insertObjectsAtIndex(run, back.location);
    registerMoveBack(undoManager, std::move(back));
}

void registerMoveBack(UndoManager& undoManager, Move move)
{
    undoManager.registerUndo([&undoManager, move = std::move(move)] { moveBack(undoManager, move); });
    nameStep(undoManager);
}

void registerMoveAgain(UndoManager& undoManager, Move move)
{
    undoManager.registerUndo([&undoManager, move = std::move(move)] { moveAgain(undoManager, move); });
    nameStep(undoManager);
}

} // namespace

bool liesInOpenTree(const KWTDataEntry& node, const IsOpenTree& isOpenTree)
{
    const KWTDataEntry* current = &node;
    KWTDataEntryPtr ancestor;
    while (KWTDataEntryPtr parent = current->parent()) {
        if (!holds(*parent, *current))
            return false;
        ancestor = std::move(parent);
        current = ancestor.get();
    }
    return isOpenTree && isOpenTree(*current);
}

void dataEntryMoveEntrysToIndex(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryList& entries,
                                qsizetype index, const IsOpenTree& isOpenTree)
{
    Move move{node, 0, {}, isOpenTree};
    KWTDataEntryList run;
    for (const KWTDataEntryPtr& entry : entries) {
        const KWTDataEntryPtr parent = entry->parent();
        const qsizetype from = parent ? parent->indexOfObject(entry.get()) : -1;
        if (from < 0 || node->isDescendantOfNode(entry.get()))
            continue;
        if (parent == node && from < index)
            --index;
        parent->removeObject(entry);
        move.entries.push_back({entry, parent, from});
        run.push_back(entry);
    }
    if (run.empty())
        return;
    move.location = std::clamp(index, qsizetype(0), node->objectCount());
    node->insertObjectsAtIndex(run, move.location);
    registerMoveBack(undoManager, std::move(move));
}

void dataEntryAddEntry(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryPtr& entry)
{
    undoManager.registerUndo([&undoManager, node, entry] { takeOutInsertedEntry(undoManager, node, entry); });
    nameStep(undoManager);
    node->addObject(entry);
}

void dataEntryAddEntrys(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryList& entries)
{
    dataEntryInsertEntrysAtIndex(undoManager, node, entries, node->objectCount());
}

void dataEntryInsertEntryAtIndex(UndoManager& undoManager, const KWTDataEntryPtr& node,
                                 const KWTDataEntryPtr& entry, qsizetype index)
{
    undoManager.registerUndo([&undoManager, node, entry] { takeOutInsertedEntry(undoManager, node, entry); });
    nameStep(undoManager);
    node->insertObjectAtIndex(entry, index);
}

void dataEntryInsertEntrysAtIndex(UndoManager& undoManager, const KWTDataEntryPtr& node,
                                  const KWTDataEntryList& entries, qsizetype index)
{
    const TRVRange range{index, qsizetype(entries.size())};
    undoManager.registerUndo(
        [&undoManager, node, entries, range] { takeOutInsertedEntrys(undoManager, node, entries, range); });
    nameStep(undoManager);
    node->insertObjectsAtIndex(entries, index);
}

void dataEntryRemoveEntry(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryPtr& entry)
{
    const qsizetype index = node->indexOfObject(entry.get());
    if (index >= 0) {
        undoManager.registerUndo(
            [&undoManager, node, entry, index] { putBackRemovedEntry(undoManager, node, entry, index); });
        nameStep(undoManager);
    }
    node->removeObject(entry);
}

void dataEntryRemoveEntrysInRange(UndoManager& undoManager, const KWTDataEntryPtr& node, TRVRange range)
{
    const KWTDataEntryList entries = node->objectsInRange(range);
    undoManager.registerUndo(
        [&undoManager, node, entries, range] { putBackRemovedEntrys(undoManager, node, entries, range.location); });
    nameStep(undoManager);
    node->removeObjectsInRange(range);
}

} // namespace KWTDataEntryUndoables
