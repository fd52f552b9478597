#pragma once

#include "Barcodes/Model/KWTDataEntry.h"

#include <functional>

class UndoManager;

// The undoable structure edits of a document's entry tree. Each command registers its opposite
// with the document's undo manager, names the step after the step being undone or redone, and then
// performs the plain tree operation, whose delegate message updates the window. The opposite of an
// opposite is the first command again, so undo and redo alternate without limit, and every step
// holds the very entries (never copies). The caller names the user's step afterwards and opens an
// undo group when one gesture runs several commands.
//
// A step undoes what it did to its entries, not to positions: a move between documents is recorded
// in one document's history, and other histories may move the same entries on, remove them or
// close the document that holds them before that step is undone. So the opposite of an insertion
// takes out of the node only those of its entries that the node still holds (by their range when
// they all still sit there), and the opposite of a removal puts an entry back, at its old index or
// the node's end, only while no node holds it and the node does not lie inside it.
//
// A move is one step, whose undo and redo decide each entry when they run: the entry goes back
// whole (out of the node that holds it and into its old node) or stays where it is, never half.
// Where a node lies is found then, by walking its parent links up to a root; which roots are open
// documents' trees only the application knows, and it says so through IsOpenTree. Within one
// document everything is where the step left it, so each opposite does exactly what the plain
// commands would.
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

// Answers whether the root is the root of the entry tree of a document that is open now.
using IsOpenTree = std::function<bool(const KWTDataEntry& root)>;
// Whether the node lies in an open document's tree: the walk up its parent links, each parent
// listing the node, ends at a root that isOpenTree accepts.
bool liesInOpenTree(const KWTDataEntry& node, const IsOpenTree& isOpenTree);

// Takes each entry out of the node that holds it and inserts them all into the node as one run at
// the index (an index in the node counts the entries taken out of it before it, as a drop's does),
// as one step. Entries that no node holds, and entries that the node lies inside, stay out of the
// move. Undoing the step puts an entry back into its old node at its old index (clamped) only when
// the node still holds it, its old node is not inside it, and both lie in open documents; redoing
// it moves an entry into the node again only when the node it went back into still holds it, the
// node is not inside it, and both lie in open documents. Any other entry stays where it is, and a
// step that moves nothing leaves the history.
void dataEntryMoveEntrysToIndex(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryList& entries,
                                qsizetype index, const IsOpenTree& isOpenTree);

} // namespace KWTDataEntryUndoables
