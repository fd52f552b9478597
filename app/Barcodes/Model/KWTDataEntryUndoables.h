#pragma once

#include "Barcodes/Model/KWTDataEntry.h"
#include "FileAccess/FileAccess.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class UndoManager;

// The undoable structure edits of a document's entry tree. Each command registers its opposite
// with the document's undo manager, names the step after the step being undone or redone, and then
// performs the plain tree operation, whose delegate message updates the window. The opposite of an
// opposite is the first command again, so undo and redo alternate while they can act, and every
// step acts on the very entries it took out of the tree (never copies). The caller names the user's
// step afterwards and opens an undo group when one gesture runs several commands.
//
// A step undoes what it did to its entries, not to positions: a move between documents is recorded
// in one document's history, and other histories may move the same entries on, remove them or
// close the document that holds them before that step is undone. So each opposite decides each of
// its entries when it runs: it acts only on nodes that lie in open documents' trees, found by
// walking parent links up to a root whose standing only the application knows (OpenTrees).
// - The opposite of an insertion (undo of a creation, redo of a removal) takes an entry out only
//   while the node holds it and the entry holds nothing, through its groups, that it did not hold
//   when it was put there (for a removal, when it was removed). An add-on is part of its barcode.
// - The opposite of a removal (undo of a removal, redo of a creation) puts an entry back, at its old
//   index or the node's end, only while no node holds it and the node does not lie inside it; while
//   the document throws its changes away, into a node in another open document's tree too.
// - A move is one step, whose undo and redo decide every entry before any goes: the entry goes
//   back whole (out of the node that holds it and into its old node) or stays where it is.
// An entry that fails the rule stays where it is, and a step that can do nothing registers no
// opposite, so it leaves the history.
//
// Moves keep a way back for every entry. Each entry notes the step that put it where it is
// (KWTDataEntry::placement): a move, the insertion that made it, or its document's file as read or
// saved; and the return (an Undo's, or a discard's) that put it there, if one did. Each move notes,
// for each of its entries, the node it took the entry from, its index there and what had put it there.
// A move also carries what its entries hold, and notes so, as one record, for the steps that had put
// those inner entries where they are. When the undo of a move leaves an entry where it is, the move
// notes that way back instead. An entry's way runs back from where it is, place by place, to the
// newest read or save of a file that held it: where each return took it from, where each step took it
// from. Nothing that moves an entry forgets the way it came by, but a way keeps each place once, at its
// newest occurrence: the Undo of a move lets go of the earlier return on the way of an entry it gives
// back where that return only leads again to the two places of the move (a barcode dragged out and
// given back again and again keeps its newest return, not one a cycle). For the undo of a move, a place
// counts while the step that put the entry there stands, or a standing move has carried it on from
// there inside a group; its way back ends at the first place that counts, or where a file held it.
//
// Where several documents' histories meet, one function decides an entry (decide): the undo of a move
// for its own entries, the entries inside a group that goes back or stays, and a tree thrown away
// before it goes. Its rule, in the order its parts win:
// 1. No crash, and the trees stay trees: each end is checked again at the moment the entry goes
//    (the node still exists, lies in a tree that may receive it and not inside the entry); an entry
//    that fails then stays where it is.
// 2. No entry is lost. What a place on an entry's way counts as, wherever a part walks a way:
//    - a place inside the entry is passed over; a node in a tree kept open counts as itself;
//    - a removed group that a removal step of an open document holds (a group removed inside a
//      group removed later, through every removal above it) counts as itself where the entry lay in
//      it when that removal last ran, so that undoing the removal brings both back; else as the top
//      level of the document whose history holds the removal, where the user sees it; a removal of
//      a history being thrown away gives no place. Nothing else puts an entry into a removed group:
//      the entries of a removal that a discard undoes go back into their node there where they lay
//      in it when that removal ran, the others to that top level while the document is kept open;
//    - at the end of a discard, a group of a tree a Revert replaced, or of a closed document whose
//      file a window has read again, counts as the group at the same path of that window (its top
//      level where there is none), unless the entry still lay there when that document's own
//      discard threw the tree away; where that window's file holds the entry, nothing is brought
//      back (the window shows the file's copy), and a closed file further back that holds it wins;
//    - anything else does not count, and the walk goes on.
//    The undo of a move takes an entry where its way ends if that lies in a tree that may receive it
//    (while a document throws its changes away, another open document's too); else it stays where
//    it is. An entry of a tree thrown away whose way ends nowhere it may go goes to the newest place
//    on its way that counts, or with the tree where a closed file holds it with all it holds. What an
//    earlier discard returned into a tree thrown away and still lies there goes back where that
//    return took it from, if that lies open, with what it holds.
//    A discard takes nothing out of a document it keeps open that lay there when it began, but where
//    the entry's way ends where a closed document's file, as last read or saved with the entry there,
//    still holds it (keeping it would make a copy). A file that its document has read anew (Revert)
//    counts as holding none of what left it, and a file that anyone wrote since the read or save
//    holds none of what left the tree; a document that has thrown its changes away writes nothing.
//    The exemption: a new entry (no file ever held it) whose making this discard or an earlier one
//    threw away, and that no standing move of a document kept open carried, goes with the changes
//    thrown away, from the trees thrown away and from where the discard put it elsewhere.
//    A discard ends with one check (DiscardCheck) that nothing it puts at risk is lost, whatever the
//    parts above did: each such entry goes, one way for all, to the newest place that counts.
// 3. Documents that throw their changes away one after another give the same files in whatever
//    order they do it, where (2) allows it. It does not where a new entry whose making one discard
//    threw away lay in a document kept open when another began: that document keeps it.
//
// Steps keep the entries they find only in a tree by their unique numbers, never by reference: an
// entry that went on into a document that closed goes with that document's tree, and the step keeps
// a few bytes of it. The nodes they act on they hold weakly; a weak reference keeps the node's own
// storage (made in one piece with its reference counts) until the step goes, but nothing the node
// holds. Only the opposite of a removal holds its entries: it is their only holder. Within one
// document everything is where the step left it, so each opposite does exactly what the plain
// commands would.
namespace KWTDataEntryUndoables {

// How the steps of a document's history may treat a tree when they run.
enum class TreeAccess {
    // No open document's tree: left alone.
    Closed,
    // Another open document's tree while this document throws its changes away: entries may go
    // back into it; none leaves it but what lies there where no standing move put it.
    ReturnsOnly,
    // An open document's tree.
    Open,
    // A tree whose document has thrown its changes away and is about to close with it: left alone.
    ThrownAway,
    // The document's own tree while it throws its changes away: open, but a move's undo takes back
    // only entries that lie where that move put them (a later move, a save or a return to a place
    // that stands may have put them there since).
    ThrowingAway,
};
// Answers for the root of a tree; a caller hands in what its document knows of open documents, and
// names the tree of the document whose history holds the step: a step notes its document by that
// tree as it is when the step runs (a Redo, with what its step captured), not by the tree its node
// lies in, which another document may have carried on.
class OpenTrees
{
public:
    using Access = std::function<TreeAccess(const KWTDataEntry& root)>;
    using OwnTree = std::function<KWTDataEntryPtr()>;

    OpenTrees() = default;
    template <class F>
    static constexpr bool isAccess =
        !std::is_same_v<std::decay_t<F>, OpenTrees> && std::is_invocable_r_v<TreeAccess, const F&, const KWTDataEntry&>;
    template <class F, class = std::enable_if_t<isAccess<F>>>
    OpenTrees(F access, OwnTree ownTree = {})
        : m_access(std::move(access))
        , m_ownTree(std::move(ownTree))
    {
    }

    TreeAccess operator()(const KWTDataEntry& root) const { return m_access(root); }
    explicit operator bool() const { return bool(m_access); }
    // The tree of the document whose history holds the step, as it is now; null where the caller
    // names none (the step then goes by the tree its node lies in).
    KWTDataEntryPtr ownTree() const { return m_ownTree ? m_ownTree() : nullptr; }

private:
    Access m_access;
    OwnTree m_ownTree;
};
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
// move.
// Undoing the step takes an entry that the node still holds, in an open tree, back along its way
// (see above), starting at its old node and index (clamped). While the document throws its changes
// away, entries may go back into the other open documents' trees; they leave those only where one
// of this document's moves put them and no standing move carried them on since, and its own tree
// only where one of its moves put them; such an entry is decided by the rule above. In an entry
// that goes back or stays, each inner entry that lies where no standing step put it is decided too;
// an entry that stays is then decided again, since its way may have led inside one of them.
// Redoing it moves each entry into the node again while the node it went back into still holds it,
// the node is not inside it, and both lie in open documents; an inner entry that the undo sent on
// goes back into the group it left, at its index, on the same terms. Any other entry stays where it
// is, and a step that moves nothing leaves the history.
void dataEntryMoveEntrysToIndex(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryList& entries,
                                qsizetype index, const OpenTrees& openTrees);

// A document's file as a read or save of it left it: its path and the file's identity then.
struct FileStamp
{
    QString path;
    FileAccess::FileIdentity identity;
};
// Whether the file at the stamp's path still has the stamp's identity. The engine reads no file: a
// discard hands this in, and it is asked at most once per read or save in that discard.
using IsFileUnchanged = std::function<bool(const FileStamp& file)>;

// The document's file now holds the tree as it is (it was read or saved): every entry in it lies
// where that file holds it, as far as a way back is concerned, and no entry in it is new any more.
// The file holds it only while it keeps the stamp's identity: any later write of it, by any
// document or program, leaves it holding none of what left the tree. What it held at the same
// tree's earlier reads and saves it no longer holds. The ways that steps still name for their
// entries stay. A document with no file (untitled, or edited for another application) passes no
// stamp: no file holds its entries.
void noteSavedTree(KWTDataEntry& root, const std::optional<FileStamp>& file);
// The document has read its file anew into another tree, in place of this one (Revert): that file's
// entries lie open there now, so the file no longer counts as holding the entries that ways lead
// to it from this tree's reads and saves, which then stay wherever they are.
void noteFileReadAnew(const KWTDataEntry& replacedRoot);

// Before a tree thrown away with its document's changes goes (Don't Save, Revert, Quit), once every
// document of the discard has undone its steps: every entry in it that lies where no standing step
// put it is decided by the rule above, inner entries first; and what the discard put back into other
// documents' trees is decided again, since a later undo of the same discard may have undone the move
// that had carried it there.
// openTrees answers for the tree going as thrown away; it registers no step. Once what it returns has
// gone back, the entries of the tree are decided again until none goes: their ways may end there. The
// first call of a discard gives back every tree the discard throws away, in the order the trees were
// made, whichever document asks first (what one gives back may decide where another's entries go);
// the later calls for the same discard do nothing.
void giveBackEntriesOfThrownAwayTree(const KWTDataEntry& root, const OpenTrees& openTrees);

// One discard (Don't Save, Revert, or the documents of a Quit together), from before any of its steps
// is undone until every tree it throws away has given back. Made first, it notes (a) each entry of
// the documents the discard keeps open, with its node and index; (b) each entry the discard puts into
// another document's tree, with where it went, the document whose tree that was, and what it holds;
// (c) each entry of a tree it throws away that lies where no read or save of that tree's file put it
// (another document's step, a return or a move put it there since), each entry its undo of a removal
// puts back into such a tree, and each entry its undo of a removal cannot put back into an open tree,
// with all it holds. Its end (keepWhatWouldBeLost) checks that nothing the rule decided loses any of
// them, whatever the rule's parts did. One at a time, on the main thread; the file question is asked
// for the discard's file tests while it lives.
class DiscardCheck
{
public:
    DiscardCheck(const std::vector<KWTDataEntryPtr>& keptRoots, const std::vector<KWTDataEntryPtr>& thrownAwayRoots,
                 IsFileUnchanged isFileUnchanged);
    ~DiscardCheck();
    DiscardCheck(const DiscardCheck&) = delete;
    DiscardCheck& operator=(const DiscardCheck&) = delete;

    // Every noted entry lies in an open tree, in a closed document's file that holds it, or in a
    // removed group that a removal step of an open document holds through every removed group above
    // it. One that does not goes, groups before their members, first to the node it lay in when noted
    // while that lies in a document kept open ((a) where it lay, (b) where the discard put it, (c)
    // where the discard has put that node into such a document since); then to the newest place on
    // the whole way it came by that counts, back to where a file held it: where each return took it
    // from, where each step took it from, whether or not the step stands and whether or not its
    // history is still open, a place counting where it lies in a document kept open, in the window
    // that read the file of a tree a Revert replaced or that closed (the group at the same path in
    // that file, or that window's top level; nothing where that window's file holds the entry, which
    // it shows), or in a removed group as the rule above says; at last, for (a) and (b), to the top
    // level of the document it lay in or was put into while that is kept. One that its tree's own file
    // held when last read or saved stays, as that file holds it. Where there is none it goes with the
    // tree; one that finds none is asked again once others have come back, since they may hold its
    // place. What goes into one node from one return or move keeps its order: a run comes back as it
    // was. Each leaves where it lay by a return that keeps the way it came by, for a later discard.
    // The exemption of the rule (a new entry whose making was thrown away) is not brought back.
    // Answers how many entries came back. One walk down each tree kept open marks what lies there;
    // each noted entry that lies elsewhere walks its way, once a pass, and a pass runs again only
    // while the one before brought something back.
    size_t keepWhatWouldBeLost(const OpenTrees& openTrees);

    struct Record;

private:
    std::unique_ptr<Record> m_record;
};

} // namespace KWTDataEntryUndoables
