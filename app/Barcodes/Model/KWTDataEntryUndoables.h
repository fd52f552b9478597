#pragma once

#include "Barcodes/Model/KWTDataEntry.h"

#include <functional>

class UndoManager;

// The undoable structure edits of a document's entry tree. Each command registers its opposite
// with the document's undo manager, names the step after the step being undone or redone, and then
// performs the plain tree operation, whose delegate message updates the window. The opposite of an
// opposite is the first command again, so undo and redo alternate while they can act, and every
// step holds the very entries it took out of the tree (never copies). The caller names the user's
// step afterwards and opens an undo group when one gesture runs several commands.
//
// A step undoes what it did to its entries, not to positions: a move between documents is recorded
// in one document's history, and other histories may move the same entries on, remove them or
// close the document that holds them before that step is undone. So each opposite decides each of
// its entries when it runs, by one rule: it acts only on nodes that lie in open documents' trees,
// found by walking parent links up to a root whose standing only the application knows (OpenTrees).
// - The opposite of an insertion (undo of a creation, redo of a removal) takes an entry out only
//   while the node holds it and the entry holds nothing, through its groups, that it did not hold
//   when it was put there (for a removal, when it was removed). An add-on is part of its barcode.
// - The opposite of a removal (undo of a removal, redo of a creation) puts an entry back, at its old
//   index or the node's end, only while no node holds it and the node does not lie inside it.
// - A move is one step, whose undo and redo decide every entry before any goes: the entry goes
//   back whole (out of the node that holds it and into its old node) or stays where it is.
// An entry that fails the rule stays where it is, and a step that can do nothing registers no
// opposite, so it leaves the history. Steps hold the nodes they act on weakly, and so do the
// opposites that find their entries only in a node (an insertion's, both halves of a move): a node
// or entry that only a step still refers to lies in no open document, and a closed document's tree
// stays with nobody. Only the opposite of a removal holds its entries: it is their only holder.
// A way back may pass through a tree thrown away: when a document throwing its changes away finds
// that an entry one of its moves brought in has gone on into another open tree, the entry stays
// there, and the undo of the move that took it on (by a discard or by Undo) puts it where this
// one would have, once its own old node has gone or lies in a closed or thrown-away tree.
// Within one document everything is where the step left it, so each opposite does exactly what
// the plain commands would.
namespace KWTDataEntryUndoables {

// How the steps of a document's history may treat a tree when they run.
enum class TreeAccess {
    Closed,        // no open document's tree: left alone
    ReturnsOnly,   // another open document's tree while this document throws its changes away:
                   // only entries that a move brought from another tree go back into it
    Open,          // an open document's tree
    ThrownAway,    // a tree whose document has thrown its changes away and is about to close
                   // with it: left alone, and a way back into it passes on
};
// Answers for the root of a tree; a caller hands in what its document knows of open documents.
using OpenTrees = std::function<TreeAccess(const KWTDataEntry& root)>;
// The tree the node lies in, for the steps: the walk up its parent links, each parent listing the
// node, ends at a root that openTrees answers for; Closed where a link breaks.
TreeAccess accessToNode(const KWTDataEntry& node, const OpenTrees& openTrees);

void dataEntryAddEntry(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryPtr& entry,
                       const OpenTrees& openTrees);
// Appends the entries after the node's current children.
void dataEntryAddEntrys(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryList& entries,
                        const OpenTrees& openTrees);
void dataEntryInsertEntryAtIndex(UndoManager& undoManager, const KWTDataEntryPtr& node,
                                 const KWTDataEntryPtr& entry, qsizetype index, const OpenTrees& openTrees);
void dataEntryInsertEntrysAtIndex(UndoManager& undoManager, const KWTDataEntryPtr& node,
                                  const KWTDataEntryList& entries, qsizetype index, const OpenTrees& openTrees);
// An entry that is not a child of the node registers no step (it could not be put back anywhere).
void dataEntryRemoveEntry(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryPtr& entry,
                          const OpenTrees& openTrees);
void dataEntryRemoveEntrysInRange(UndoManager& undoManager, const KWTDataEntryPtr& node, TRVRange range,
                                  const OpenTrees& openTrees);

// Takes each entry out of the node that holds it and inserts them all into the node as one run at
// the index (an index in the node counts the entries taken out of it before it, as a drop's does),
// as one step. Entries that no node holds, and entries that the node lies inside, stay out of the
// move. Undoing the step puts an entry back into its old node at its old index (clamped) only when
// the node still holds it, its old node is not inside it, and both lie in open documents; while the
// document throws its changes away, an entry whose move brought it from another tree goes back
// into that tree too. Where the old node has gone or its tree is closed or thrown away, the entry
// goes where the discards that passed it on would have put it, if that lies in an open tree.
// Redoing it moves an entry into the node again only when the node it went back into still holds
// it, the node is not inside it, and both lie in open documents. Any other entry stays where it
// is, and a step that moves nothing leaves the history.
void dataEntryMoveEntrysToIndex(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryList& entries,
                                qsizetype index, const OpenTrees& openTrees);

} // namespace KWTDataEntryUndoables
