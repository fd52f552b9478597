#include "Barcodes/Model/KWTDataEntryUndoables.h"

#include "UndoManager/UndoManager.h"

#include <algorithm>

namespace KWTDataEntryUndoables {

namespace {

// The step an undo registers carries the name of the step being undone, the step a redo registers
// the name of the step being redone, so the menu shows the same name throughout.
void nameStep(UndoManager& undoManager)
{
    undoManager.setActionName(undoManager.isUndoing() ? undoManager.undoActionName() : undoManager.redoActionName());
}

// Every step names the tree it reaches into, so that it can be dropped when that tree goes away.
const void* treeOf(const KWTDataEntryPtr& node)
{
    return node->rootObject();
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

} // namespace

void dataEntryAddEntry(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryPtr& entry)
{
    undoManager.registerUndo([&undoManager, node, entry] { takeOutInsertedEntry(undoManager, node, entry); },
                             treeOf(node));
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
    undoManager.registerUndo([&undoManager, node, entry] { takeOutInsertedEntry(undoManager, node, entry); },
                             treeOf(node));
    nameStep(undoManager);
    node->insertObjectAtIndex(entry, index);
}

void dataEntryInsertEntrysAtIndex(UndoManager& undoManager, const KWTDataEntryPtr& node,
                                  const KWTDataEntryList& entries, qsizetype index)
{
    const TRVRange range{index, qsizetype(entries.size())};
    undoManager.registerUndo(
        [&undoManager, node, entries, range] { takeOutInsertedEntrys(undoManager, node, entries, range); },
        treeOf(node));
    nameStep(undoManager);
    node->insertObjectsAtIndex(entries, index);
}

void dataEntryRemoveEntry(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryPtr& entry)
{
    const qsizetype index = node->indexOfObject(entry.get());
    if (index >= 0) {
        undoManager.registerUndo(
            [&undoManager, node, entry, index] { putBackRemovedEntry(undoManager, node, entry, index); }, treeOf(node));
        nameStep(undoManager);
    }
    node->removeObject(entry);
}

void dataEntryRemoveEntrysInRange(UndoManager& undoManager, const KWTDataEntryPtr& node, TRVRange range)
{
    const KWTDataEntryList entries = node->objectsInRange(range);
    undoManager.registerUndo(
        [&undoManager, node, entries, range] { putBackRemovedEntrys(undoManager, node, entries, range.location); },
        treeOf(node));
    nameStep(undoManager);
    node->removeObjectsInRange(range);
}

} // namespace KWTDataEntryUndoables
