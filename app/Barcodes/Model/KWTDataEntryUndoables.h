#pragma once

#include "Barcodes/Model/KWTDataEntry.h"

class UndoManager;

// The undoable structure edits of a document's entry tree. Each command registers its opposite
// with the document's undo manager, names the step after the step being undone or redone, and then
// performs the plain tree operation, whose delegate message updates the window. The opposite of an
// opposite is the first command again, so undo and redo alternate without limit, and every step
// holds the very entries (never copies) and names the tree it reaches into (its root) as its
// target. The caller names the user's step afterwards and opens an
// undo group when one gesture runs several commands.
//
// A step undoes what it did to its entries, not to positions: a move between documents records
// both of its steps in one document's history, and the other document's history may move the same
// entries on before that history is undone. So the opposite of an insertion takes out of the node
// only those of its entries that the node still holds (by their range when they all still sit
// there), and the opposite of a removal puts an entry back, at its old index or the node's end,
// only while no node holds it and the node does not lie inside it. An entry that has moved on
// stays where it is. Within one history everything is where the step left it, so each opposite
// does exactly what the plain command would.
namespace KWTDataEntryUndoables {

void dataEntryAddEntry(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryPtr& entry);
// Appends the entries after the node's current children.
void dataEntryAddEntrys(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryList& entries);
void dataEntryInsertEntryAtIndex(UndoManager& undoManager, const KWTDataEntryPtr& node,
                                 const KWTDataEntryPtr& entry, qsizetype index);
void dataEntryInsertEntrysAtIndex(UndoManager& undoManager, const KWTDataEntryPtr& node,
                                  const KWTDataEntryList& entries, qsizetype index);
// An entry that is not a child of the node registers no step (it could not be put back anywhere).
void dataEntryRemoveEntry(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryPtr& entry);
void dataEntryRemoveEntrysInRange(UndoManager& undoManager, const KWTDataEntryPtr& node, TRVRange range);

} // namespace KWTDataEntryUndoables
