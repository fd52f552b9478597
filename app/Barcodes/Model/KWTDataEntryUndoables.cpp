#include "Barcodes/Model/KWTDataEntryUndoables.h"

#include "UndoManager/UndoManager.h"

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

} // namespace

void dataEntryAddEntry(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryPtr& entry)
{
    undoManager.registerUndo([&undoManager, node, entry] { dataEntryRemoveEntry(undoManager, node, entry); }, treeOf(node));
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
    undoManager.registerUndo([&undoManager, node, entry] { dataEntryRemoveEntry(undoManager, node, entry); }, treeOf(node));
    nameStep(undoManager);
    node->insertObjectAtIndex(entry, index);
}

void dataEntryInsertEntrysAtIndex(UndoManager& undoManager, const KWTDataEntryPtr& node,
                                  const KWTDataEntryList& entries, qsizetype index)
{
    const TRVRange range{index, qsizetype(entries.size())};
    undoManager.registerUndo([&undoManager, node, range] { dataEntryRemoveEntrysInRange(undoManager, node, range); }, treeOf(node));
    nameStep(undoManager);
    node->insertObjectsAtIndex(entries, index);
}

void dataEntryRemoveEntry(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryPtr& entry)
{
    const qsizetype index = node->indexOfObject(entry.get());
    if (index >= 0) {
        undoManager.registerUndo([&undoManager, node, entry, index] {
            dataEntryInsertEntryAtIndex(undoManager, node, entry, index);
        }, treeOf(node));
        nameStep(undoManager);
    }
    node->removeObject(entry);
}

void dataEntryRemoveEntrysInRange(UndoManager& undoManager, const KWTDataEntryPtr& node, TRVRange range)
{
    const KWTDataEntryList entries = node->objectsInRange(range);
    undoManager.registerUndo([&undoManager, node, entries, range] {
        dataEntryInsertEntrysAtIndex(undoManager, node, entries, range.location);
    }, treeOf(node));
    nameStep(undoManager);
    node->removeObjectsInRange(range);
}

} // namespace KWTDataEntryUndoables
